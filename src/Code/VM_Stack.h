// Internals shared by the VM's source files: raw stack access, the string
// table behind string handles, the side tables of call and with-loop
// records, and the instruction handlers.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Platform/Inline.h"
#include "Variable/Variable_Class.h"

// Unaligned-safe access to stack slots and operands.
template <typename T>
inline T VM_Load(const void* p) {
  T v;
  memcpy(&v, p, sizeof(T));
  return v;
}
template <typename T>
inline void VM_Store(void* p, T v) {
  memcpy(p, &v, sizeof(T));
}

// A 16-byte value slot: {int32 kind, uint32 string handle, double real}.
inline void VM_StoreValueReal(uint8_t* p, double d) {
  VM_Store<int32_t>(p, VALUE_REAL);
  VM_Store<uint32_t>(p + 4, 0);
  VM_Store<double>(p + 8, d);
}
inline void VM_StoreValueString(uint8_t* p, uint32_t handle) {
  VM_Store<int32_t>(p, VALUE_STRING);
  VM_Store<uint32_t>(p + 4, handle);
  VM_Store<double>(p + 8, 0.0);
}

// The string table.  A handle is a slot index + 1 in the low 22 bits and the
// slot's generation in the high 10, so a stale or forged handle is seen as
// invalid instead of reaching another string.  Handle 0 is the null string.
// Each string remembers the invocation that owns it, so that strings left
// on a stack that is discarded are released with it.
namespace VMStrings {

// Takes ownership of a memory-manager block (null gives handle 0).
uint32_t Make(char* text);
// A fresh copy of text (null stays null).
uint32_t MakeCopy(const char* text);
// The string of a handle without taking it (null for 0 or an invalid handle).
const char* Peek(uint32_t handle);
// Hands the string to the caller and frees the handle.
char* Take(uint32_t handle);
// Releases the string and the handle.
void Release(uint32_t handle);
// Releases every string still owned by invocation depth.
void ReleaseDepth(int32_t depth);
// Live strings (tests).
int32_t LiveCount();

}  // namespace VMStrings

// Caller state saved by a script call (its pc is where the caller goes on),
// one per call record on the stack, in the same order.
struct VMCallState {
  CVariableList* locals;
  int32_t callBase;
  int32_t pc;
  int32_t argCount;
  uint32_t callerArgumentsLive;  // g_ArgumentsLive of the caller's window
  // Size of the with-instance side table at the call, and self and other,
  // kept only when the callee's code may run a with-loop (which changes
  // them); -1 when it cannot, and they are as they were when it returns.
  int32_t withMark;
  CInstance* self;
  CInstance* other;
  // The caller's code: its script (null for the code the invocation was
  // started with) and buffer, from which the rest of the frame's code
  // fields follow (VM_SetFrameCode); and, when the callee's code is other
  // code, whether it may run a with-loop.
  CCode* script;
  VMBuffer* codeBuffer;
  bool codeHasWith;
  // The caller's internal form (its entries and cache places) when it
  // called from it, null otherwise; good for the return while no table has
  // been made or released since (g_VMXEpoch is still epoch).
  int32_t callerLocalSlots;
  uint32_t epoch;
  const struct VMXOp* callerOps;
};
// Whether a call switched the frame to other code than its caller's, the
// code running one level up (the callee) being of script and buffer.
inline bool VM_CodeSwitched(const VMCallState& s, const CCode* script, const VMBuffer* buffer) {
  return s.script != script || s.codeBuffer != buffer;
}
// The frame's code fields for the code of a script (null: the code the
// invocation was started with) in buffer.
FORCE_INLINE inline void VM_SetFrameCode(VMFrame* f, CCode* script, VMBuffer* buffer) {
  f->script = script;
  f->codeBuffer = buffer;
  f->code = buffer->data;
  f->codeSize = buffer->data != nullptr ? (buffer->size & ~3) : 0;
}
// The name, debug lines and source text of the code a frame runs, or of
// a script's code (null: the code the invocation was started with).
inline const char* VM_CodeName(const VMFrame* f, const CCode* script) {
  return script != nullptr ? script->name : f->entryName;
}
inline VMBuffer* VM_CodeDebugLines(const VMFrame* f, const CCode* script) {
  return script != nullptr ? script->debugInfo : f->entryDebugLines;
}
inline const char* VM_CodeSourceText(const VMFrame* f, const CCode* script) {
  return script != nullptr ? script->sourceText : f->entrySourceText;
}
// The call states of the open script calls, innermost last.  Entries keep
// their storage when popped, and a push hands out an entry without
// clearing it (the call fills every field).
class VMCallStack {
 public:
  size_t size() const { return count_; }
  VMCallState& back() { return entries_[count_ - 1]; }
  VMCallState& operator[](size_t i) { return entries_[i]; }
  VMCallState& Push() {
    if (count_ == capacity_) {
      entries_.resize(entries_.size() * 2 + 16);
      capacity_ = entries_.size();
    }
    return entries_[count_++];
  }
  void pop_back() { --count_; }

 private:
  std::vector<VMCallState> entries_;
  size_t count_ = 0;
  size_t capacity_ = 0;
};
extern VMCallStack g_VMCallStates;
// Instances named by with-loop records; a record word holds index + 1.
extern std::vector<CInstance*> g_VMWithInstances;
extern int32_t g_VMDepth;

// Stops the running code: the error path and silent errors end here.
void VM_StopFrame(VMFrame* frame);

// Instruction handlers: each takes the frame, the instruction word, the
// stack top and the operand address, and gives the new stack top.
uint8_t* VM_DoArithmetic(VMFrame* frame, uint32_t word, uint8_t* sp);
uint8_t* VM_DoCompare(VMFrame* frame, uint32_t word, uint8_t* sp);
uint8_t* VM_DoConv(VMFrame* frame, uint32_t word, uint8_t* sp);
uint8_t* VM_DoNeg(VMFrame* frame, uint32_t word, uint8_t* sp);
uint8_t* VM_DoNot(VMFrame* frame, uint32_t word, uint8_t* sp);
uint8_t* VM_DoCall(VMFrame* frame, uint32_t word, uint8_t* sp, const uint8_t* operand);
uint8_t* VM_DoRet(VMFrame* frame, uint32_t word, uint8_t* sp);
uint8_t* VM_DoExit(VMFrame* frame, uint32_t word, uint8_t* sp);
// Locals lists by depth (VM_GetLocals makes and reuses them); the next
// one, the reused list of the depth taken inline when it is there and
// empty.
extern std::vector<CVariableList*>* g_VMLocalsPool;
inline CVariableList* VM_NextLocals() {
  const std::vector<CVariableList*>* pool = g_VMLocalsPool;
  const int32_t depth = g_VMLocalsDepth;
  if (pool != nullptr && static_cast<uint32_t>(depth) < pool->size()) {  // (a negative depth is not)
    CVariableList* list = (*pool)[static_cast<size_t>(depth)];
    if (list != nullptr && list->count == 0) {
      g_VMLocalsDepth = depth + 1;
      return list;
    }
  }
  return VM_GetLocals();
}

// A new memory-manager block holding a then b (null counts as empty): the
// text of a string addition.
char* VM_JoinText(const char* a, const char* b);
// Out-of-line forms of VM_EnterScript and VM_LeaveScript (VM_ScriptCall.h).
uint8_t* VM_CallScript(VMFrame* frame, uint8_t* sp, int32_t n, int32_t index);
uint8_t* VM_ReturnFromScript(VMFrame* frame, uint8_t* sp, const uint8_t* value, int32_t valueSize);
// The argument slots of a script call that a stopped run leaves open: the
// call's window is cleared and the caller's, whose live slots were
// callerLive, is the slots again.
void VM_UnwindArguments(uint32_t callerLive);
uint8_t* VM_DoPushEnv(VMFrame* frame, uint32_t word, uint8_t* sp);
uint8_t* VM_DoPopEnv(VMFrame* frame, uint32_t word, uint8_t* sp);

// Bytes of live stack above sp for this invocation (its initial top minus sp).
inline int64_t VM_StackUsed(const VMFrame* frame, const uint8_t* sp) { return (frame->stackEnd - 16) - sp; }
