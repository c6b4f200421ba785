// Script calls and their returns.  Every script call runs through here: the
// call and ret instructions, and the dispatch loop, which takes them in
// place, so the whole of a call is inline where it matters.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Stack.h"
#include "Code/VM_Translate.h"
#include "Platform/Inline.h"
#include "Platform/MemoryManager.h"

// The 300-byte script call record takes its place on the stack (so the
// stack grows and overflows as with the caller's state in it), but the
// caller's state is kept in g_VMCallStates: nothing reads the record's
// words, so a call does not write them.  Its last 16 bytes are where the
// return value lands.
constexpr int32_t kVMRecordValue = kVMCallRecordSize - 16;

// The windows of argument slots by call level, linked up and down: the
// first is the slots of code that no script call runs; each script call of
// the VM runs one level up.  Windows above the running one hold real 0 in
// every slot.  Adds the window of the next level up.
ArgumentWindow* VM_AddArgumentWindow();

// Puts real 0 into the slots of live (one bit each) of a window: inline
// while the slots hold no strings, whose release is out of line.
void VM_ClearSlotsWithStrings(CValue* window, uint32_t live);
FORCE_INLINE inline void VM_ClearSlots(CValue* window, uint32_t live) {
  for (live &= 0xFFFFu; live != 0; live &= live - 1) {
    CValue& slot = window[__builtin_ctz(live)];
    if (__builtin_expect(slot.str != nullptr, 0)) {
      VM_ClearSlotsWithStrings(window, live);
      return;
    }
    slot.kind = VALUE_REAL;
    slot.val = 0.0;
  }
}

// Scripts found through the lookup, by index.  The script table does not
// change while code runs, so an entry holds for the outermost run it was
// found in (VM_ForgetScripts starts a new generation).
struct alignas(32) VMCachedScript {
  CCode* code;
  const char* name;
  uint32_t generation;
};
extern std::vector<VMCachedScript> g_VMScriptCache;
extern uint32_t g_VMScriptGeneration;

// Through the lookup, keeping what it finds.
bool VM_LookUpScript(int32_t index, CCode** code, const char** name);
inline bool VM_FindScript(int32_t index, CCode** code, const char** name) {
  if (static_cast<uint32_t>(index) < g_VMScriptCache.size()) {
    const VMCachedScript& hit = g_VMScriptCache[static_cast<uint32_t>(index)];
    if (hit.generation == g_VMScriptGeneration) {
      *code = hit.code;
      *name = hit.name;
      return true;
    }
  }
  return VM_LookUpScript(index, code, name);
}

// A call that runs nothing: the usual error when there is no such script;
// either way the arguments go and a real 0 takes the result's place.
uint8_t* VM_CallWithoutScript(VMFrame* frame, uint8_t* sp, int32_t n, bool exists);
// Pops n argument values, releasing their strings.
uint8_t* VM_DropArguments(uint8_t* sp, int32_t n);
void VM_TraceScriptCall(const char* name);

// Back to the window of the level below, whose live slots are callerLive:
// the running window's slots that may be in use become real 0.
FORCE_INLINE inline void VM_LeaveArgumentWindow(uint32_t callerLive) {
  ArgumentWindow* window = g_Arguments.Window();
  VM_ClearSlots(window->slots, g_ArgumentsLive);
  g_Arguments.slots = window->down->slots;
  g_ArgumentsLive = callerLive;
}

// The script a call of script `index` runs: true with its code and name
// when it has code to run; otherwise false, *exists telling whether there
// is such a script at all.
FORCE_INLINE inline bool VM_FindCallee(int32_t index, CCode** code, const char** name,
                                       bool* exists) {
  *code = nullptr;
  *name = nullptr;
  *exists = VM_FindScript(index, code, name);
  return *exists && *code != nullptr && (*code)->code != nullptr;
}

// The window of the next call level up (all real 0).
FORCE_INLINE inline CValue* VM_NextArgumentWindow() {
  ArgumentWindow* up = g_Arguments.Window()->up;
  if (__builtin_expect(up == nullptr, 0)) up = VM_AddArgumentWindow();
  return up->slots;
}

// Where the internal form goes on after a call or a return that switched
// the frame to other code: that code's entries and cache places, when the
// switch has them at hand (null entries: the loop finds the table itself).
struct VMXResume {
  const VMXOp* ops = nullptr;
  int32_t localSlots = 0;
};

// The call of a script with code (VM_FindCallee) whose kept arguments are
// in the window of the next level up already, the stack top being where
// its arguments were: pushes the call record, and the script's window
// becomes the slots and its code the frame's (self and other stay).  A
// call from the internal form names the caller's entries and cache places
// (callerOps), which its return goes back to, and is told the callee's
// (*entered) when the code changes.
FORCE_INLINE inline void VM_SwitchToScript(VMFrame* f, uint8_t*& sp, CCode* code, const char* name,
                                           CValue* window, int32_t kept, int32_t returnPc,
                                           const VMXOp* callerOps = nullptr,
                                           int32_t callerLocalSlots = 0,
                                           VMXResume* entered = nullptr) {
  if (g_TraceEnabled) VM_TraceScriptCall(name);

  // The call record.
  sp -= kVMCallRecordSize;
  VMCallState& state = g_VMCallStates.Push();
  // The caller's context, field by field: the frame's fields were written
  // one by one (by the last call's switch, say), and wider loads would have
  // to wait for those writes to finish.
  state.locals = f->locals;
  state.callBase = f->callBase;
  state.pc = returnPc;
  state.argCount = g_VMArgCount;
  CCode* const callerScript = f->script;
  VMBuffer* const callerBuffer = f->codeBuffer;
  state.script = callerScript;
  state.codeBuffer = callerBuffer;
  state.callerArgumentsLive = g_ArgumentsLive;
  state.callerOps = callerOps;
  state.callerLocalSlots = callerLocalSlots;
  state.epoch = g_VMXEpoch;

  // The script's window becomes the slots; only its arguments may be
  // other than real 0.
  g_Arguments.slots = window;
  g_ArgumentsLive = (1u << kept) - 1;

  VMBuffer* buffer = code->code;
  if (buffer->address == 0) buffer->AssignAddress(0);
  f->pc = 0;
  g_VMArgCount = kept;
  // The script's code becomes the frame's, unless it is the code running
  // already (a script calling itself): then every field stays as it is.
  bool hasWith;
  if (__builtin_expect(code != callerScript || buffer != callerBuffer, 0)) {
    VM_SetFrameCode(f, code, buffer);
    // Code that never names a local takes no locals list (the return sees
    // the null list and gives none back); anything that might look at one
    // finds none, as it would find an empty list.
    const VMXTable* table = VM_CodeTable(buffer);
    f->locals = table == nullptr || table->usesLocals ? VM_NextLocals() : nullptr;
    state.codeHasWith = f->codeHasWith;
    f->codeHasWith = hasWith = table == nullptr || table->usesWith;
    if (entered != nullptr && table != nullptr) {
      entered->ops = table->ops.data();
      entered->localSlots = table->localSlots;
    }
  } else {
    // The caller runs the same code, entered by a call as well: it took a
    // list exactly when this call must.
    if (f->locals != nullptr) f->locals = VM_NextLocals();
    hasWith = f->codeHasWith;
  }
  if (hasWith) {
    state.withMark = static_cast<int32_t>(g_VMWithInstances.size());
    state.self = f->self;
    state.other = f->other;
  } else {
    state.withMark = -1;
  }
  f->callBase = static_cast<int32_t>(f->stackEnd - sp);  // the call record (where the return finds it)
  ++f->callDepth;
}

// The call of code that has bytecode (a script's, or a script-coded
// extension function's) with n values on the stack as its arguments: the
// frame switches to it.  A call from the internal form names the caller's
// entries and cache places (see VM_SwitchToScript).
FORCE_INLINE inline void VM_EnterCode(VMFrame* f, uint8_t*& sp, int32_t n, CCode* code,
                                      const char* name, const VMXOp* callerOps = nullptr,
                                      int32_t callerLocalSlots = 0,
                                      VMXResume* entered = nullptr) {
  // The call's arguments move into the window of the next level up (its
  // slots beyond them hold real 0); there are 16 slots: the arguments
  // beyond them are dropped.
  const int32_t kept = n < kArgumentSlots ? n : kArgumentSlots;
  CValue* const window = VM_NextArgumentWindow();
  for (CValue *slot = window, *end = window + kept; slot != end; ++slot, sp += 16) {
    slot->kind = VM_Load<int32_t>(sp);
    slot->val = VM_Load<double>(sp + 8);
    if (slot->kind == VALUE_STRING) slot->str = VMStrings::Take(VM_Load<uint32_t>(sp + 4));
  }
  if (n > kept) sp = VM_DropArguments(sp, n - kept);
  VM_SwitchToScript(f, sp, code, name, window, kept, f->pc, callerOps, callerLocalSlots, entered);
}

// A call of script `index` with n values on the stack as its arguments
// (call.i of a script id, the stack holding at least n values): the frame
// switches to the script (true), or, when there is no such script, the
// usual error and a real 0 in place of the result.
FORCE_INLINE inline bool VM_EnterScript(VMFrame* f, uint8_t*& sp, int32_t n, int32_t index,
                                        const VMXOp* callerOps = nullptr,
                                        int32_t callerLocalSlots = 0,
                                        VMXResume* entered = nullptr) {
  CCode* code;
  const char* name;
  bool exists;
  if (!VM_FindCallee(index, &code, &name, &exists)) {
    sp = VM_CallWithoutScript(f, sp, n, exists);
    return false;
  }
  VM_EnterCode(f, sp, n, code, name, callerOps, callerLocalSlots, entered);
  return true;
}

// Whether a return goes back to a caller of this run (otherwise the code
// ends).
FORCE_INLINE inline bool VM_InScriptCall(const VMFrame* f) {
  // Each call of this run has its state above the frame's mark (a stopped
  // run's depth is 0).
  return f->callDepth > 0;
}

// The return from the innermost script call (VM_InScriptCall): the
// caller's state and argument slots come back; the stack top is where the
// returned value goes, in place of the call's record.  A return in the
// internal form is told where the caller goes on (*resumed) when the code
// changes and the caller's entries are still good.
FORCE_INLINE inline uint8_t* VM_BackToCaller(VMFrame* f, VMXResume* resumed = nullptr) {
  const VMCallState& s = g_VMCallStates.back();
  // The script's call record: nothing but calls and returns, which come in
  // pairs, moves the frame's call base.
  uint8_t* record = f->stackEnd - f->callBase;
  --f->callDepth;
  if (__builtin_expect(VM_CodeSwitched(s, f->script, f->codeBuffer), 0)) {
    VM_SetFrameCode(f, s.script, s.codeBuffer);
    f->codeHasWith = s.codeHasWith;
    if (resumed != nullptr && s.epoch == g_VMXEpoch) {
      resumed->ops = s.callerOps;
      resumed->localSlots = s.callerLocalSlots;
    }
  }
  if (f->locals != nullptr) --g_VMLocalsDepth;  // the script's list, if it took one
  f->locals = s.locals;
  f->callBase = s.callBase;
  f->pc = s.pc;
  g_VMArgCount = s.argCount;
  if (s.withMark >= 0) {
    // A return from inside a with-loop leaves its records behind.
    f->self = s.self;
    f->other = s.other;
    if (g_VMWithInstances.size() != static_cast<size_t>(s.withMark))
      g_VMWithInstances.resize(static_cast<size_t>(s.withMark));
  }

  // The script's window goes back to real 0 and the caller's slots, as it
  // left them, are the slots again.
  const uint32_t callerLive = s.callerArgumentsLive;
  g_VMCallStates.pop_back();
  VM_LeaveArgumentWindow(callerLive);
  return record + kVMRecordValue;
}

// The return from the innermost script call with the value of valueSize
// bytes at value (none: a real 0): the caller's state and argument slots
// come back, and the value takes the place of the call's record.  Outside
// any call of this run the code ends.
FORCE_INLINE inline uint8_t* VM_LeaveScript(VMFrame* f, uint8_t* sp, const uint8_t* value,
                                            int32_t valueSize, VMXResume* resumed = nullptr) {
  if (!VM_InScriptCall(f)) {
    f->callDepth = 0;
    f->pc = f->codeSize;
    return sp;
  }
  // The value may lie where the record is (code that emptied the stack
  // past its own part), so it is copied out first.  A value is read in the
  // pieces it was written in (kind, handle, real), which lets the loads
  // take the stores' data directly.
  uint8_t returned[16] = {0};
  int32_t kind = 0;
  uint32_t handle = 0;
  double real = 0;
  if (value != nullptr) {
    if (valueSize == 16) {
      kind = VM_Load<int32_t>(value);
      handle = VM_Load<uint32_t>(value + 4);
      real = VM_Load<double>(value + 8);
    } else {
      memcpy(returned, value, static_cast<size_t>(valueSize));
    }
  }
  sp = VM_BackToCaller(f, resumed);
  if (value == nullptr)
    VM_StoreValueReal(sp, 0.0);
  else if (valueSize == 16) {
    VM_Store<int32_t>(sp, kind);
    VM_Store<uint32_t>(sp + 4, handle);
    VM_Store<double>(sp + 8, real);
  } else
    memcpy(sp, returned, static_cast<size_t>(valueSize));
  return sp;
}
