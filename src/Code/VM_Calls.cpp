// The VM's control instructions: calls of built-ins, scripts and extension
// functions, ret and exit with the return from a script, and the with-loop
// over instances (pushenv and popenv).
#include <cstring>
#include <vector>

#include "Base/Console.h"
#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_Stack.h"
#include "Extension/Extension_Services.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Main.h"

namespace {

// Layout of the 300-byte script call record, from its lowest address: ten
// words naming the caller's state (the native pointers through the index of
// its entry in g_VMCallStates), then the 16 saved argument slots as 16-byte
// values, the last of which is where the return value lands.
constexpr int32_t kRecordReturnPc = 0;
constexpr int32_t kRecordState = 4;  // self, other, code buffer, code size, debug lines, source, name
constexpr int32_t kRecordArgCount = 32;
constexpr int32_t kRecordCallBase = 36;
constexpr int32_t kRecordLocals = 40;
constexpr int32_t kRecordArguments = 44;
constexpr int32_t kRecordValue = kVMCallRecordSize - 16;
static_assert(kRecordArguments + 16 * kArgumentSlots == kVMCallRecordSize);

bool CheckUsed(VMFrame* f, const uint8_t* sp, int64_t bytes) {
  if (bytes >= 0 && VM_StackUsed(f, sp) >= bytes) return true;
  VM_Error(f, "Stack underflow");
  return false;
}

// Real 0: kind real, no string, all-zero bits (so -0 is not).
inline bool IsRealZero(const CValue& slot) {
  uint64_t bits;
  memcpy(&bits, &slot.val, 8);
  return (static_cast<uint64_t>(static_cast<uint32_t>(slot.kind)) | bits | reinterpret_cast<uintptr_t>(slot.str)) == 0;
}

// The argument slots that hold anything but real 0, one bit per slot; only
// the slots of g_ArgumentsLive can, and it becomes exact.
uint32_t NonZeroArguments() {
  uint32_t mask = 0;
  for (uint32_t m = g_ArgumentsLive & 0xFFFFu; m != 0; m &= m - 1) {
    const int i = __builtin_ctz(m);
    if (!IsRealZero(g_Arguments[i])) mask |= 1u << i;
  }
  g_ArgumentsLive = mask;
  return mask;
}

// Puts back the argument slots of a call record (see VM_RestoreArguments);
// inline, as every script's return runs it.
__attribute__((always_inline)) inline void RestoreSlots(const uint8_t* record, uint32_t saved, uint32_t dirty) {
  for (uint32_t m = saved | dirty; m != 0; m &= m - 1) {
    const int i = __builtin_ctz(m);
    CValue& argument = g_Arguments[i];
    if (argument.str != nullptr) {
      MemoryManager::Free(argument.str);
      argument.str = nullptr;
    }
    if ((saved >> i) & 1) {
      const uint8_t* slot = record + kRecordArguments + i * 16;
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

// Pops n argument values, releasing their strings.
uint8_t* DropArguments(uint8_t* sp, int32_t n) {
  for (int32_t k = 0; k < n; ++k, sp += 16)
    if (VM_Load<int32_t>(sp) == VALUE_STRING) VMStrings::Release(VM_Load<uint32_t>(sp + 4));
  return sp;
}

uint8_t* PushResult(uint8_t* sp, CValue& result) {
  sp -= 16;
  VM_Store<int32_t>(sp, result.kind);
  VM_Store<uint32_t>(sp + 4, result.kind == VALUE_STRING ? VMStrings::Make(result.ReleaseString()) : 0u);
  VM_Store<double>(sp + 8, result.val);
  result.Free();
  return sp;
}

// Moves n stack arguments into values (their strings move with them) and
// pops them.
uint8_t* TakeArguments(uint8_t* sp, int32_t n, CValue* args) {
  for (int32_t k = 0; k < n; ++k, sp += 16) {
    args[k].kind = VM_Load<int32_t>(sp);
    args[k].val = VM_Load<double>(sp + 8);
    args[k].str = args[k].kind == VALUE_STRING ? VMStrings::Take(VM_Load<uint32_t>(sp + 4)) : nullptr;
  }
  return sp;
}

// Calls a handler of the built-in table or an extension function.
template <typename Call>
uint8_t* CallNative(uint8_t* sp, int32_t n, Call call) {
  CValue local[kArgumentSlots];
  std::vector<CValue> many;
  CValue* args = local;
  if (n > kArgumentSlots) {
    many.resize(static_cast<size_t>(n));
    args = many.data();
  }
  sp = TakeArguments(sp, n, args);
  CValue result;
  call(result, args);
  for (int32_t k = 0; k < n; ++k) args[k].Free();
  return PushResult(sp, result);
}

}  // namespace

uint8_t* VM_CallScript(VMFrame* f, uint8_t* sp, int32_t n, int32_t index) {
  CCode* code = nullptr;
  const char* name = nullptr;
  if (g_VMScriptLookup == nullptr || !g_VMScriptLookup(index, &code, &name)) {
    VM_Error(f, "call to non-existent script\n");
    sp = DropArguments(sp, n);
    CValue zero;
    return PushResult(sp, zero);
  }
  if (code == nullptr || code->code == nullptr) {
    sp = DropArguments(sp, n);
    CValue zero;
    return PushResult(sp, zero);
  }
  if (g_TraceEnabled) g_DebugConsole->Output("script call = %s\n", name != nullptr ? name : "");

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
    if (IsRealZero(slot)) continue;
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
  sp = DropArguments(sp + kept * 16, n - kept);

  // The call record.
  sp -= kVMCallRecordSize;
  const int32_t stateIndex = static_cast<int32_t>(g_VMCallStates.size());
  const uint32_t stateWord = static_cast<uint32_t>(stateIndex) + 1;
  VMCallState& state = g_VMCallStates.emplace_back();
  state.self = f->self;
  state.other = f->other;
  state.codeBuffer = f->codeBuffer;
  state.debugLines = f->debugLines;
  state.sourceText = f->sourceText;
  state.name = f->name;
  state.locals = f->locals;
  state.returnPc = f->pc;
  state.argCount = g_VMArgCount;
  state.callBase = f->callBase;
  state.recordPos = static_cast<int32_t>(f->stackEnd - sp);
  state.withMark = static_cast<int32_t>(g_VMWithInstances.size());
  state.savedArguments = savedMask;
  VM_Store<int32_t>(sp + kRecordReturnPc, f->pc);
  for (int32_t w = kRecordState; w < kRecordArgCount; w += 4) VM_Store<uint32_t>(sp + w, stateWord);
  VM_Store<int32_t>(sp + kRecordArgCount, g_VMArgCount);
  VM_Store<int32_t>(sp + kRecordCallBase, f->callBase);
  VM_Store<uint32_t>(sp + kRecordLocals, stateWord);
  // Only the saved slots are written: the others are real 0, which is how
  // the return and the unwinding of a stopped run put them back.
  for (uint32_t m = savedMask; m != 0; m &= m - 1) {
    const int i = __builtin_ctz(m);
    uint8_t* d = sp + kRecordArguments + i * 16;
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

uint8_t* VM_DoCall(VMFrame* f, uint32_t word, uint8_t* sp, const uint8_t* operand) {
  if (VM_Type1(word) != eVMT_Int) {
    VM_Error(f, "DoCall :: Execution Engine type error");
    return sp;
  }
  int32_t n = VM_Immediate(word);
  if (n < 0) n = 0;
  const int32_t id = VM_Load<int32_t>(operand);
  if (!CheckUsed(f, sp, static_cast<int64_t>(n) * 16)) return sp;

  if (id >= SCRIPT_ID_BASE && id < EXTENSION_ID_BASE) return VM_CallScript(f, sp, n, id - SCRIPT_ID_BASE);
  if (id >= EXTENSION_ID_BASE) {
    return CallNative(sp, n, [&](CValue& result, CValue* args) {
      Extension_CallExternal(id - EXTENSION_ID_BASE, n, args, &result);
    });
  }
  if (id < 0 || id >= g_FunctionCount || g_FunctionTable[id].handler == nullptr) {
    VM_Error(f, "call to non-existent function\n");
    sp = DropArguments(sp, n);
    CValue zero;
    return PushResult(sp, zero);
  }
  const FunctionEntry& row = g_FunctionTable[id];
  if (g_TraceEnabled) g_DebugConsole->Output("func call = %s\n", row.name);
  CInstance* self = f->self;
  CInstance* other = f->other;
  return CallNative(sp, n, [&](CValue& result, CValue* args) { row.handler(result, self, other, n, args); });
}

void VM_RestoreArguments(const uint8_t* record, uint32_t saved, uint32_t dirty) { RestoreSlots(record, saved, dirty); }

uint8_t* VM_ReturnFromScript(VMFrame* f, uint8_t* sp, const uint8_t* value, int32_t valueSize) {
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
  f->self = s.self;
  f->other = s.other;
  f->codeBuffer = s.codeBuffer;
  f->code = s.codeBuffer != nullptr ? s.codeBuffer->data : nullptr;
  f->codeSize = (s.codeBuffer != nullptr && s.codeBuffer->data != nullptr) ? (s.codeBuffer->size & ~3) : 0;
  f->pc = s.returnPc;
  f->debugLines = s.debugLines;
  f->sourceText = s.sourceText;
  f->name = s.name;
  f->callBase = s.callBase;
  f->locals = s.locals;
  g_VMArgCount = s.argCount;
  --g_VMLocalsDepth;
  g_VMWithInstances.resize(static_cast<size_t>(s.withMark));

  // Slots the call saved come back from the record; slots the script left
  // other than real 0 become real 0 again; the rest are real 0 on both
  // sides.
  uint8_t* record = f->stackEnd - s.recordPos;
  const uint32_t savedArguments = s.savedArguments;
  g_VMCallStates.pop_back();
  RestoreSlots(record, savedArguments, NonZeroArguments());
  // Every slot is now as the caller left it: real 0 outside its saved ones.
  g_ArgumentsLive = savedArguments;
  sp = record + kRecordValue;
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

uint8_t* VM_DoRet(VMFrame* f, uint32_t word, uint8_t* sp) {
  if (f->callDepth == 0) {
    f->pc = f->codeSize;
    return sp;
  }
  int size = VM_SlotSize(static_cast<int>(VM_Type1(word)));
  if (!CheckUsed(f, sp, size)) return sp;
  return VM_ReturnFromScript(f, sp, sp, size);
}

uint8_t* VM_DoExit(VMFrame* f, uint32_t word, uint8_t* sp) {
  if (f->callDepth == 0) {
    // The code ends; what it left on the stack (values, with-loop records)
    // is discarded rather than handed out as its result.
    f->pc = f->codeSize;
    return f->stackEnd - 16;
  }
  return VM_ReturnFromScript(f, sp, nullptr, 0);
}

// ---------------------------------------------------------------------------
// with-loops

namespace {

bool Collect(CInstance* instance, void*) {
  g_VMWithInstances.push_back(instance);
  return true;
}

inline uint8_t* PushWord(uint8_t* sp, uint32_t w) {
  sp -= 4;
  VM_Store<uint32_t>(sp, w);
  return sp;
}

// A record word naming an entry of this invocation's with-instance table.
bool ResolveWith(const VMFrame* f, uint32_t handle, size_t* index) {
  if (handle == 0) return false;
  size_t i = handle - 1;
  if (i < static_cast<size_t>(f->withMark) || i >= g_VMWithInstances.size()) return false;
  *index = i;
  return true;
}

}  // namespace

uint8_t* VM_DoPushEnv(VMFrame* f, uint32_t word, uint8_t* sp) {
  if (!CheckUsed(f, sp, 4)) return sp;
  const int32_t selector = VM_Load<int32_t>(sp);
  sp += 4;
  if (selector == eVMInst_Global) {
    VM_Error(f, "Cannot use global in with statement");
    return sp;
  }
  if (selector == eVMInst_Local) {
    VM_Error(f, "Cannot use local in with statement");
    return sp;
  }
  const int32_t target = f->pc - 4 + VM_BranchCount(word) * 4;

  const size_t savedSelf = g_VMWithInstances.size();
  g_VMWithInstances.push_back(f->self);
  g_VMWithInstances.push_back(f->other);
  sp = PushWord(sp, static_cast<uint32_t>(savedSelf) + 1);
  sp = PushWord(sp, static_cast<uint32_t>(savedSelf) + 2);

  const size_t base = g_VMWithInstances.size();
  CInstance* const self = f->self;
  CInstance* const other = f->other;
  if (selector == eVMInst_Self || selector == eVMInst_GlobalOrSelf) {
    f->other = self;
    g_VMWithInstances.push_back(self);
  } else if (selector == eVMInst_Other) {
    f->other = self;
    g_VMWithInstances.push_back(other);
  } else if (selector == eVMInst_All || selector >= 0) {
    f->other = self;
    Variable_GetInstanceSeam()->forEachTarget(selector, Collect, nullptr);
  }
  const size_t count = g_VMWithInstances.size() - base;

  if (count == 0) {
    sp = PushWord(sp, 0);
    f->pc = target;
  } else if (count == 1) {
    f->self = g_VMWithInstances[base];
    g_VMWithInstances.pop_back();
    sp = PushWord(sp, 0);
  } else if (count == 2) {
    f->self = g_VMWithInstances[base];
    sp = PushWord(sp, 0);
    sp = PushWord(sp, static_cast<uint32_t>(base) + 2);
  } else {
    // Visited from the last collected to the first: the array holds a null
    // end mark and the others in collection order.
    f->self = g_VMWithInstances[base + count - 1];
    for (size_t k = count - 1; k >= 1; --k) g_VMWithInstances[base + k] = g_VMWithInstances[base + k - 1];
    g_VMWithInstances[base] = nullptr;
    sp = PushWord(sp, static_cast<uint32_t>(base) + 1);
    sp = PushWord(sp, static_cast<uint32_t>(count));
    sp = PushWord(sp, 0xFFFFFFFFu);
  }
  return sp;
}

uint8_t* VM_DoPopEnv(VMFrame* f, uint32_t word, uint8_t* sp) {
  const bool drop = ((word >> 16) & 0xFF) == 0xF0;
  const int32_t target = f->pc - 4 + VM_BranchCount(word) * 4;
  if (!CheckUsed(f, sp, 12)) return sp;
  const uint32_t top = VM_Load<uint32_t>(sp);
  size_t i;
  if (top == 0xFFFFFFFFu) {
    if (!CheckUsed(f, sp, 20)) return sp;
    int32_t position = VM_Load<int32_t>(sp + 4);
    size_t array;
    if (!ResolveWith(f, VM_Load<uint32_t>(sp + 8), &array)) {
      VM_Error(f, "DoPopEnv :: Execution Error - malformed with record");
      return sp;
    }
    if (!drop) {
      --position;
      if (position >= 0 && array + static_cast<size_t>(position) < g_VMWithInstances.size() &&
          g_VMWithInstances[array + static_cast<size_t>(position)] != nullptr) {
        VM_Store<int32_t>(sp + 4, position);
        f->self = g_VMWithInstances[array + static_cast<size_t>(position)];
        f->pc = target;
        return sp;
      }
    }
    sp += 12;
  } else if (top != 0) {
    if (!drop) {
      if (!ResolveWith(f, top, &i)) {
        VM_Error(f, "DoPopEnv :: Execution Error - malformed with record");
        return sp;
      }
      f->self = g_VMWithInstances[i];
      f->pc = target;
      return sp + 4;
    }
    sp += 4;
    if (!CheckUsed(f, sp, 12)) return sp;
    sp += 4;
  } else {
    sp += 4;
  }
  // The end of the loop: self and other come back and the record goes.
  size_t savedOther, savedSelf;
  if (!ResolveWith(f, VM_Load<uint32_t>(sp), &savedOther) || !ResolveWith(f, VM_Load<uint32_t>(sp + 4), &savedSelf)) {
    VM_Error(f, "DoPopEnv :: Execution Error - malformed with record");
    return sp;
  }
  f->other = g_VMWithInstances[savedOther];
  f->self = g_VMWithInstances[savedSelf];
  g_VMWithInstances.resize(savedSelf);
  return sp + 8;
}
