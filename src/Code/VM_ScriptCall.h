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
#include "Platform/MemoryManager.h"

// Layout of the 300-byte script call record, from its lowest address: ten
// words naming the caller's state (the native pointers through the index of
// its entry in g_VMCallStates), then the 16 saved argument slots as 16-byte
// values, the last of which is where the return value lands.
constexpr int32_t kVMRecordReturnPc = 0;
constexpr int32_t kVMRecordState = 4;  // self, other, code buffer, code size, debug lines, source, name
constexpr int32_t kVMRecordArgCount = 32;
constexpr int32_t kVMRecordCallBase = 36;
constexpr int32_t kVMRecordLocals = 40;
constexpr int32_t kVMRecordArguments = 44;
constexpr int32_t kVMRecordValue = kVMCallRecordSize - 16;
static_assert(kVMRecordArguments + 16 * kArgumentSlots == kVMCallRecordSize);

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

// Real 0: kind real, no string, all-zero bits (so -0 is not).
inline bool VM_IsRealZero(const CValue& slot) {
  uint64_t bits;
  memcpy(&bits, &slot.val, 8);
  return (static_cast<uint64_t>(static_cast<uint32_t>(slot.kind)) | bits | reinterpret_cast<uintptr_t>(slot.str)) == 0;
}

// Puts back the argument slots of a call record: the slots of `saved` from
// the record, the other slots of `dirty` as real 0.
__attribute__((always_inline)) inline void VM_RestoreSlots(const uint8_t* record, uint32_t saved, uint32_t dirty) {
  for (uint32_t m = saved | dirty; m != 0; m &= m - 1) {
    const int i = __builtin_ctz(m);
    CValue& argument = g_Arguments[i];
    if (argument.str != nullptr) {
      MemoryManager::Free(argument.str);
      argument.str = nullptr;
    }
    if ((saved >> i) & 1) {
      const uint8_t* slot = record + kVMRecordArguments + i * 16;
      argument.kind = VM_Load<int32_t>(slot);
      argument.val = VM_Load<double>(slot + 8);
      const uint32_t handle = VM_Load<uint32_t>(slot + 4);
      if (handle != 0) argument.str = VMStrings::Take(handle);
    } else {
      argument.kind = VALUE_REAL;
      argument.val = 0.0;
    }
  }
}

// A call of script `index` with n values on the stack as its arguments
// (call.i of a script id, the stack holding at least n values): the frame
// switches to the script, or, when there is no such script, the usual
// error and a real 0 in place of the result.
__attribute__((always_inline)) inline uint8_t* VM_EnterScript(VMFrame* f, uint8_t* sp, int32_t n, int32_t index) {
  CCode* code = nullptr;
  const char* name = nullptr;
  if (!VM_FindScript(index, &code, &name)) return VM_CallWithoutScript(f, sp, n, false);
  if (code == nullptr || code->code == nullptr) return VM_CallWithoutScript(f, sp, n, true);
  if (g_TraceEnabled) VM_TraceScriptCall(name);

  // The caller's argument slots are set aside (their strings as handles)
  // and the call's arguments move into them; the slots beyond the
  // arguments become real 0.  There are 16 slots: the arguments beyond
  // them are dropped.  Only slots that hold something other than real 0
  // are saved; the record's other slots are left as they are, and the
  // return puts real 0 back in them.
  const int32_t kept = n < kArgumentSlots ? n : kArgumentSlots;
  uint32_t savedMask = 0;
  // Only the slots of savedMask are filled.  Kept field by field: copies
  // of whole slots would read them back wider than they were written.
  int32_t savedKind[kArgumentSlots];
  uint32_t savedHandle[kArgumentSlots];
  double savedVal[kArgumentSlots];
  for (uint32_t m = g_ArgumentsLive & 0xFFFFu; m != 0; m &= m - 1) {
    const int i = __builtin_ctz(m);
    CValue& slot = g_Arguments[i];
    if (VM_IsRealZero(slot)) continue;
    savedMask |= 1u << i;
    uint32_t handle = 0;
    if (slot.str != nullptr) {
      if (slot.kind == VALUE_STRING)
        handle = VMStrings::Make(slot.str);
      else
        MemoryManager::Free(slot.str);
      slot.str = nullptr;
    }
    savedKind[i] = slot.kind;
    savedHandle[i] = handle;
    savedVal[i] = slot.val;
    slot.kind = VALUE_REAL;
    slot.val = 0.0;
  }
  // Now only the call's arguments may be other than real 0.
  g_ArgumentsLive = (1u << kept) - 1;
  for (int32_t i = 0; i < kept; ++i) {
    CValue& slot = g_Arguments[i];
    const uint8_t* a = sp + i * 16;
    slot.kind = VM_Load<int32_t>(a);
    slot.val = VM_Load<double>(a + 8);
    if (slot.kind == VALUE_STRING) slot.str = VMStrings::Take(VM_Load<uint32_t>(a + 4));
  }
  sp += kept * 16;
  if (n > kept) sp = VM_DropArguments(sp, n - kept);

  // The call record.
  sp -= kVMCallRecordSize;
  const uint32_t stateWord = static_cast<uint32_t>(g_VMCallStates.size()) + 1;
  VMCallState& state = g_VMCallStates.Push();
  static_cast<VMCodeContext&>(state) = *f;
  state.argCount = g_VMArgCount;
  state.recordPos = static_cast<int32_t>(f->stackEnd - sp);
  state.withMark = static_cast<int32_t>(g_VMWithInstances.size());
  state.savedArguments = savedMask;
  VM_Store<int32_t>(sp + kVMRecordReturnPc, f->pc);
  for (int32_t w = kVMRecordState; w < kVMRecordArgCount; w += 4) VM_Store<uint32_t>(sp + w, stateWord);
  VM_Store<int32_t>(sp + kVMRecordArgCount, g_VMArgCount);
  VM_Store<int32_t>(sp + kVMRecordCallBase, f->callBase);
  VM_Store<uint32_t>(sp + kVMRecordLocals, stateWord);
  // Only the saved slots are written: the others are real 0, which is how
  // the return and the unwinding of a stopped run put them back.
  for (uint32_t m = savedMask; m != 0; m &= m - 1) {
    const int i = __builtin_ctz(m);
    uint8_t* d = sp + kVMRecordArguments + i * 16;
    VM_Store<int32_t>(d, savedKind[i]);
    VM_Store<uint32_t>(d + 4, savedHandle[i]);
    VM_Store<double>(d + 8, savedVal[i]);
  }

  // Switch the frame to the script; self and other stay.
  VMBuffer* buffer = code->code;
  if (buffer->address == 0) buffer->AssignAddress(0);
  f->pc = 0;
  g_VMArgCount = kept;
  f->codeBuffer = buffer;
  f->code = buffer->data;
  f->codeSize = buffer->data != nullptr ? (buffer->size & ~3) : 0;
  f->debugLines = code->debugInfo;
  f->sourceText = code->sourceText;
  f->name = code->name;
  f->callBase = state.recordPos;
  f->locals = VM_NextLocals();
  ++f->callDepth;
  return sp;
}

// The return from the innermost script call with the value of valueSize
// bytes at value (none: a real 0): the caller's state and argument slots
// come back, and the value takes the place of the call's record.  Outside
// any call of this run the code ends.
__attribute__((always_inline)) inline uint8_t* VM_LeaveScript(VMFrame* f, uint8_t* sp, const uint8_t* value,
                                                              int32_t valueSize) {
  if (f->callDepth <= 0 || static_cast<int32_t>(g_VMCallStates.size()) <= f->callStateMark) {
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

  const VMCallState& s = g_VMCallStates.back();
  --f->callDepth;
  static_cast<VMCodeContext&>(*f) = s;
  f->code = s.codeBuffer != nullptr ? s.codeBuffer->data : nullptr;
  f->codeSize = (s.codeBuffer != nullptr && s.codeBuffer->data != nullptr) ? (s.codeBuffer->size & ~3) : 0;
  g_VMArgCount = s.argCount;
  --g_VMLocalsDepth;
  if (g_VMWithInstances.size() != static_cast<size_t>(s.withMark))
    g_VMWithInstances.resize(static_cast<size_t>(s.withMark));

  // Slots the call saved come back from the record; the other slots the
  // script may have used become real 0 again; the rest are real 0 on both
  // sides.
  uint8_t* record = f->stackEnd - s.recordPos;
  const uint32_t savedArguments = s.savedArguments;
  g_VMCallStates.pop_back();
  VM_RestoreSlots(record, savedArguments, g_ArgumentsLive & 0xFFFFu);
  // Every slot is now as the caller left it: real 0 outside its saved ones.
  g_ArgumentsLive = savedArguments;
  sp = record + kVMRecordValue;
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
