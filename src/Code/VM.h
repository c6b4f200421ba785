// The virtual machine: runs one piece of bytecode for a self and an other
// instance and hands back the value it leaves.  Scripts called by the code
// run inside the same invocation on the same stack, each call saving its
// caller in a 300-byte record on that stack.
//
// The stack keeps the slot sizes that stored bytecode relies on (real 8,
// int 4, long 8, bool 4, string 4, value 16).  Strings on the stack are
// 32-bit handles into the VM's string table; the native pointers of
// with-loop records live in a side table that the stack words index, and
// the caller state of a call record in one of its own (g_VMCallStates).
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

class CCode;
class CInstance;
class CVariableList;
class IBuffer;
class VMBuffer;

struct VMFrame {
  CVariableList* locals;       // selector -7
  CInstance* self;
  CInstance* other;
  VMBuffer* codeBuffer;
  int32_t callBase;            // innermost call record, as its distance from the block's end
  int32_t pc;                  // byte offset of the next instruction
  // The script whose code runs (its code buffer and code words are the
  // fields here; its debug lines, source text and name are its own, see
  // VM_FrameName); null for the code the invocation was started with.
  CCode* script;
  // The debug lines, source text and name of the code the invocation was
  // started with.
  VMBuffer* entryDebugLines;
  const char* entrySourceText;
  const char* entryName;
  bool codeHasWith;            // whether the running code may run a with-loop (its table's usesWith)
  uint8_t* stackBase;          // lowest address of the stack block
  const uint32_t* code;        // first word of the running code (of codeBuffer)
  int32_t codeSize;
  int32_t stackSize;           // bytes in the stack block
  int32_t operandSize;         // operand bytes of the last instruction that had one
  int32_t callDepth;           // script calls active in this invocation

  // Bookkeeping of this invocation: the end of the stack block, and where the
  // side tables stood when it started.
  uint8_t* stackEnd;
  uint8_t* heapBlock;          // the grown stack block, when it had to grow
  int32_t callStateMark;
  int32_t withMark;
  int32_t localsDepthAtEntry;
  int32_t depth;               // nesting level of this invocation
};

extern VMFrame* g_VMCurrentFrame;
extern int32_t g_VMArgCount;
extern int32_t g_VMLocalsDepth;
extern bool g_TraceEnabled;  // "-trace", owned by the command line
extern uint8_t g_VMSilentErrors;
extern double g_MathEpsilon;
extern uint8_t g_VMBreakPending;
extern uint8_t g_VMStepLine;
extern const char* g_VMStepSourceText;
extern int32_t g_VMStepLineNumber;

constexpr int32_t kVMStackInitial = 16384;
constexpr int32_t kVMStackLimit = 131072;
constexpr int32_t kVMCallRecordSize = 300;

// Runs code from offset 0.  The value the code leaves on the stack, if any,
// is moved into result (which may be null).
void VM_Exec(const char* name, CInstance* self, CInstance* other, VMBuffer* code, CValue* result,
             VMBuffer* debugLines, const char* sourceText);
// The locals list for the next depth.
CVariableList* VM_GetLocals();
// The VM's error exit: fatal report and end of the program, or, while
// g_VMSilentErrors is set, only the end of the running code.
void VM_Error(VMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Installs the VM's hooks into the error reporter and clears the breakpoints.
void VM_Init();
// Module finaliser: releases the locals lists kept for reuse.
void VM_Free();

// Scripts are reached through the script table, which installs this lookup:
// false when no script has the index; otherwise the script's code (null when
// it has none) and name.
extern bool (*g_VMScriptLookup)(int32_t index, CCode** code, const char** name);
// Drops what calls have found through the lookup: the script table or the
// lookup changed.  Every outermost run starts afresh too.
void VM_ForgetScripts();

// Breakpoints: 256 slots over synthetic code addresses.
struct VMBreakpoint {
  int32_t savedWord;
  int64_t address;  // -1 when the slot is free
};
extern VMBreakpoint g_Breakpoints[256];
void VM_ClearBreakpoints();
int32_t VM_ResetBreakpoints();
int32_t VM_AddBreakpoint(uint32_t address);
int32_t VM_RemoveBreakpoint(uint32_t address);
void VM_ArmBreakpoints();
void VM_DisarmBreakpoints();

// Physics state of an instance for the debugger state record; the physics
// subsystem installs it.  False when the instance has no physics body.
struct VMPhysicsDebugState {
  bool active, fixedRotation, bullet, dynamic, kinematic, asleep;
  double angularVelocityDegrees, angleDegrees, inertia, mass;
};
extern bool (*g_VMPhysicsDebugState)(CInstance* instance, VMPhysicsDebugState* out);
void VM_WriteDebugState(IBuffer* buffer);
