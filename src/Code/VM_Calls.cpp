// The VM's control instructions: calls of built-ins, scripts and extension
// functions, ret and exit with the return from a script, and the with-loop
// over instances (pushenv and popenv).
#include <cstring>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_ScriptCall.h"
#include "Code/VM_Stack.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Main.h"

namespace {

// A negative size fails as an underflow too. On failure VM_Error stops the frame (or ends the
// process when errors are not silent), and callers return the unchanged sp, so nothing is popped.
bool CheckUsed(VMFrame* f, const uint8_t* sp, int64_t bytes) {
  if (bytes >= 0 && VM_StackUsed(f, sp) >= bytes) return true;
  VM_Error(f, "Stack underflow");
  return false;
}

// A stack value is 16 bytes: kind at +0, string-table handle at +4 (0 for non-strings), real at
// +8. The result's string moves into the table rather than being copied, and Free then drops
// whatever the result still holds.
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
  // args[0] is the item on top, and each step goes 16 bytes deeper, so 3 arguments pop 48 bytes.
  // Take empties each handle, so the arguments own their strings from here on.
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
  // Up to kArgumentSlots values fit in this array; a longer call uses the vector instead, so any
  // count fits.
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
  // The arguments' strings are freed here after the handler returns, not by the handler.
  for (int32_t k = 0; k < n; ++k) args[k].Free();
  return PushResult(sp, result);
}

}  // namespace

// Script lookups by script index, each stamped with the generation that was current when it was
// stored.
std::vector<VMCachedScript> g_VMScriptCache;
uint32_t g_VMScriptGeneration = 1;

void VM_ForgetScripts() { ++g_VMScriptGeneration; }

// Resolves through the g_VMScriptLookup hook; with no hook or a failed lookup it returns false and
// leaves the cache as it was. Only indices 0 to 65535 are recorded, and the vector grows to fit:
// index 9 on an empty cache makes it 10 entries long, while index 70000 or -1 is resolved but not
// stored.
bool VM_LookUpScript(int32_t index, CCode** code, const char** name) {
  if (g_VMScriptLookup == nullptr || !g_VMScriptLookup(index, code, name)) return false;
  constexpr int32_t kCacheLimit = 1 << 16;  // script indices beyond it are looked up every time
  if (index >= 0 && index < kCacheLimit) {
    if (static_cast<size_t>(index) >= g_VMScriptCache.size()) g_VMScriptCache.resize(static_cast<size_t>(index) + 1);
    g_VMScriptCache[static_cast<size_t>(index)] = {*code, *name, g_VMScriptGeneration};
  }
  return true;
}

// Releases the string handle of each of the n 16-byte values and returns sp past them.
uint8_t* VM_DropArguments(uint8_t* sp, int32_t n) {
  for (int32_t k = 0; k < n; ++k, sp += 16)
    if (VM_Load<int32_t>(sp) == VALUE_STRING) VMStrings::Release(VM_Load<uint32_t>(sp + 4));
  return sp;
}

namespace {

// A call that runs nothing: its arguments go, a real 0 takes their place.
uint8_t* PushZeroForCall(uint8_t* sp, int32_t n) {
  sp = VM_DropArguments(sp, n);
  CValue zero;
  return PushResult(sp, zero);
}

}  // namespace

// An unknown target reports the error, but a script that exists without code gives the 0 quietly.
// With silent errors the frame stops, and the 0 is still pushed.
uint8_t* VM_CallWithoutScript(VMFrame* f, uint8_t* sp, int32_t n, bool exists) {
  if (!exists) VM_Error(f, "call to non-existent script\n");
  return PushZeroForCall(sp, n);
}

void VM_TraceScriptCall(const char* name) { g_DebugConsole->Output("script call = %s\n", name != nullptr ? name : ""); }

// VM_EnterScript switches into the callee's code within this frame, so the arguments stay in place
// and sp comes back unchanged.
uint8_t* VM_CallScript(VMFrame* f, uint8_t* sp, int32_t n, int32_t index) {
  VM_EnterScript(f, sp, n, index);
  return sp;
}

uint8_t* VM_DoCall(VMFrame* f, uint32_t word, uint8_t* sp, const uint8_t* operand) {
  if (VM_Type1(word) != eVMT_Int) {
    VM_Error(f, "DoCall :: Execution Engine type error");
    return sp;
  }
  // The immediate is the argument count, and a negative count is taken as 0. The 4-byte operand is
  // the function id. Ids from SCRIPT_ID_BASE up to EXTENSION_ID_BASE are scripts (SCRIPT_ID_BASE +
  // 7 calls script 7), ids from EXTENSION_ID_BASE up are extensions, and the rest index the
  // built-in table.
  int32_t n = VM_Immediate(word);
  if (n < 0) n = 0;
  const int32_t id = VM_Load<int32_t>(operand);
  if (!CheckUsed(f, sp, static_cast<int64_t>(n) * 16)) return sp;

  if (id >= SCRIPT_ID_BASE && id < EXTENSION_ID_BASE) return VM_CallScript(f, sp, n, id - SCRIPT_ID_BASE);
  if (id >= EXTENSION_ID_BASE) {
    const int32_t index = id - EXTENSION_ID_BASE;
    // A script-coded function is entered like a script: its code runs in
    // this frame with the arguments in a window of slots of its own.
    if (g_ExtensionCalls.isScript != nullptr && g_ExtensionCalls.isScript(index)) {
      CCode* code = g_ExtensionCalls.getCode != nullptr ? g_ExtensionCalls.getCode(index) : nullptr;
      // A script-coded extension without code acts like a call that runs nothing, with no error.
      if (code == nullptr || code->code == nullptr) return PushZeroForCall(sp, n);
      VM_EnterCode(f, sp, n, code, code->name);
      return sp;
    }
    return CallNative(sp, n, [&](CValue& result, CValue* args) {
      // Without the callExternal hook nothing is called, and the default-constructed result is
      // pushed.
      if (g_ExtensionCalls.callExternal != nullptr) g_ExtensionCalls.callExternal(index, n, args, &result);
    });
  }
  // Negative ids, ids past the table and rows without a handler all report the error and push 0.
  if (id < 0 || id >= g_FunctionCount || g_FunctionTable[id].handler == nullptr) {
    VM_Error(f, "call to non-existent function\n");
    return PushZeroForCall(sp, n);
  }
  const FunctionEntry& row = g_FunctionTable[id];
  if (g_TraceEnabled) g_DebugConsole->Output("func call = %s\n", row.name);
  // Copied before the call, so the handler gets the frame's instances as they stood when the call
  // was made.
  CInstance* self = f->self;
  CInstance* other = f->other;
  return CallNative(sp, n, [&](CValue& result, CValue* args) { row.handler(result, self, other, n, args); });
}

// The new window is linked above the current one and returned; nothing in this file frees it.
ArgumentWindow* VM_AddArgumentWindow() {
  // Kept for the whole run, like the locals lists: all real 0 when unused.
  ArgumentWindow* window = g_Arguments.Window();
  window->up = new ArgumentWindow;
  window->up->down = window;
  return window->up;
}

void VM_ClearSlotsWithStrings(CValue* window, uint32_t live) {
  // live has one bit per slot, 16 slots at most. Each pass takes the lowest set bit and then
  // clears it, so live 0x5 resets slots 0 and 2 only.
  for (live &= 0xFFFFu; live != 0; live &= live - 1) {
    CValue& slot = window[__builtin_ctz(live)];
    if (slot.str != nullptr) {
      MemoryManager::Free(slot.str);
      slot.str = nullptr;
    }
    slot.kind = VALUE_REAL;
    slot.val = 0.0;
  }
}

void VM_UnwindArguments(uint32_t callerLive) {
  g_ArgumentsLive = 0xFFFFu;  // whatever ran last may have written any slot
  VM_LeaveArgumentWindow(callerLive);
}

uint8_t* VM_ReturnFromScript(VMFrame* f, uint8_t* sp, const uint8_t* value, int32_t valueSize) {
  return VM_LeaveScript(f, sp, value, valueSize);
}

uint8_t* VM_DoRet(VMFrame* f, uint32_t word, uint8_t* sp) {
  // At the outermost level ret ends the code: pc moves to the end and the value stays on the
  // stack, where VM_Exec reads it as the result.
  if (f->callDepth == 0) {
    f->pc = f->codeSize;
    return sp;
  }
  // The returned value's size comes from type1: 16 bytes for a .v return, 8 for .d. That many
  // bytes must be on the stack.
  int size = VM_SlotSize(static_cast<int>(VM_Type1(word)));
  if (!CheckUsed(f, sp, size)) return sp;
  return VM_ReturnFromScript(f, sp, sp, size);
}

uint8_t* VM_DoExit(VMFrame* f, uint32_t word, uint8_t* sp) {
  if (f->callDepth == 0) {
    // The code ends; what it left on the stack (values, with-loop records)
    // is discarded rather than handed out as its result.
    f->pc = f->codeSize;
    // VM_Exec reads a result only when sp lies below stackEnd - 16, so this reset leaves exit with
    // no result.
    return f->stackEnd - 16;
  }
  return VM_ReturnFromScript(f, sp, nullptr, 0);
}

// ---------------------------------------------------------------------------
// with-loops

namespace {

// Called for each instance the selector names. Each one is appended to the with-instance table,
// and returning true never stops the walk.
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
  // The selector is popped before either error is reported.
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
  // Targets count words from the instruction itself, since pc is already 4 past it. With pc 40 and
  // a count of -3, the target is 36 - 12 = 24.
  const int32_t target = f->pc - 4 + VM_BranchCount(word) * 4;

  // The record begins with handles to the saved self and other, stored as table entries. The
  // loop's end uses them to restore both and to cut the table back to this size.
  const size_t savedSelf = g_VMWithInstances.size();
  g_VMWithInstances.push_back(f->self);
  g_VMWithInstances.push_back(f->other);
  sp = PushWord(sp, static_cast<uint32_t>(savedSelf) + 1);
  sp = PushWord(sp, static_cast<uint32_t>(savedSelf) + 2);

  const size_t base = g_VMWithInstances.size();
  CInstance* const self = f->self;
  CInstance* const other = f->other;
  // Each selector that can collect sets other to the former self. Noone and any other negative
  // selector collect nothing, so the body is skipped.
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

  // The loop word is 0, which marks that no instance is left, and control jumps to target.
  if (count == 0) {
    sp = PushWord(sp, 0);
    f->pc = target;
  } else if (count == 1) {
    // A single instance is held in self alone, so its table entry is dropped again.
    f->self = g_VMWithInstances[base];
    g_VMWithInstances.pop_back();
    sp = PushWord(sp, 0);
  } else if (count == 2) {
    // With two instances, self is the first, and the second's handle sits above a 0. The next
    // popenv switches to the second and pops its handle; the one after that finds the 0.
    f->self = g_VMWithInstances[base];
    sp = PushWord(sp, 0);
    sp = PushWord(sp, static_cast<uint32_t>(base) + 2);
  } else {
    // Visited from the last collected to the first: the array holds a null
    // end mark and the others in collection order.
    f->self = g_VMWithInstances[base + count - 1];
    for (size_t k = count - 1; k >= 1; --k) g_VMWithInstances[base + k] = g_VMWithInstances[base + k - 1];
    g_VMWithInstances[base] = nullptr;
    // From the top, the record is the 0xFFFFFFFF mark, the position count and the array's handle.
    // With i0, i1, i2 the array becomes null, i0, i1 and self is i2. Popenv counts the position
    // down from 3, visiting i1, then i0, and stops at the null.
    sp = PushWord(sp, static_cast<uint32_t>(base) + 1);
    sp = PushWord(sp, static_cast<uint32_t>(count));
    sp = PushWord(sp, 0xFFFFFFFFu);
  }
  return sp;
}

uint8_t* VM_DoPopEnv(VMFrame* f, uint32_t word, uint8_t* sp) {
  // Type bits 16-23 equal to 0xF0 mark a popenv that leaves the loop at once instead of moving on
  // to the next instance.
  const bool drop = ((word >> 16) & 0xFF) == 0xF0;
  const int32_t target = f->pc - 4 + VM_BranchCount(word) * 4;
  if (!CheckUsed(f, sp, 12)) return sp;
  const uint32_t top = VM_Load<uint32_t>(sp);
  size_t i;
  // The top word tells which form pushenv built: 0xFFFFFFFF for an array walk, a handle for a
  // second instance still to visit, or 0 for none left.
  if (top == 0xFFFFFFFFu) {
    if (!CheckUsed(f, sp, 20)) return sp;
    int32_t position = VM_Load<int32_t>(sp + 4);
    size_t array;
    if (!ResolveWith(f, VM_Load<uint32_t>(sp + 8), &array)) {
      VM_Error(f, "DoPopEnv :: Execution Error - malformed with record");
      return sp;
    }
    if (!drop) {
      // The position is decremented first, so the walk ends when it reaches index 0, the null
      // mark.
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
    // Leaving early with a second instance still pending skips both its handle and the 0 beneath
    // it.
    sp += 4;
  } else {
    sp += 4;
  }
  // The end of the loop: self and other come back and the record goes.
  size_t savedOther, savedSelf;
  // sp now points at the saved other's handle, with the saved self's handle 4 bytes deeper.
  if (!ResolveWith(f, VM_Load<uint32_t>(sp), &savedOther) || !ResolveWith(f, VM_Load<uint32_t>(sp + 4), &savedSelf)) {
    VM_Error(f, "DoPopEnv :: Execution Error - malformed with record");
    return sp;
  }
  f->other = g_VMWithInstances[savedOther];
  f->self = g_VMWithInstances[savedSelf];
  // Cutting the table back to the saved self's index drops both saved entries and every instance
  // this loop collected.
  g_VMWithInstances.resize(savedSelf);
  return sp + 8;
}
