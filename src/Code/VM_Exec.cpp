// The VM's entry, stack, dispatch loop and the instructions that move data:
// push, pop, dup, popz, branches and break.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Variable/Code_Variable.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_FastPaths.h"
#include "Code/VM_ScriptCall.h"
#include "Code/VM_Stack.h"
#include "Code/VM_Translate.h"
#include "Platform/Console.h"
#include "Platform/Inline.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

VMFrame* g_VMCurrentFrame = nullptr;
int32_t g_VMArgCount = 0;
int32_t g_VMLocalsDepth = 0;
std::vector<CVariableList*>* g_VMLocalsPool = nullptr;
uint8_t g_VMSilentErrors = 0;
double g_MathEpsilon = 1e-05;
uint8_t g_VMBreakPending = 0;
uint8_t g_VMStepLine = 0;
const char* g_VMStepSourceText = nullptr;
int32_t g_VMStepLineNumber = 0;
bool (*g_VMScriptLookup)(int32_t index, CCode** code, const char** name) = nullptr;

VMCallStack g_VMCallStates;
std::vector<CInstance*> g_VMWithInstances;
int32_t g_VMDepth = 0;

namespace {

// Bytes beyond the block's end that an instruction may touch before the
// dispatch loop sees that the stack was emptied past its start.
constexpr int32_t kGuard = 64;
constexpr int32_t kRoomNeeded = 1024;
// The internal form runs only while this much room is left: a combined
// entry checks the room once it is done, and none goes deeper than
// kVMXStackSlack below its start on the way, so every stack check the
// instructions would make one by one (which may end the code with "Stack
// overflow...") is met by the head, which runs them one by one near the
// end of the stack.
constexpr int32_t kXRoomNeeded = kRoomNeeded + kVMXStackSlack;

// Locals lists by depth, reused from one invocation to the next and
// released by VM_Free.  The vector is made on first use and never
// destroyed, so a run of code during program exit still finds it.
std::vector<CVariableList*>& LocalsPool() {
  if (g_VMLocalsPool == nullptr) g_VMLocalsPool = new std::vector<CVariableList*>();
  return *g_VMLocalsPool;
}

}  // namespace

// ---------------------------------------------------------------------------
// The string table

namespace VMStrings {
namespace {

struct Entry {
  char* text;
  uint32_t generation;
  int32_t nextFree;  // -2 while in use
  int32_t owner;     // invocation depth
};

constexpr uint32_t kIndexBits = 22;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

std::vector<Entry> g_Entries;
int32_t g_FreeHead = -1;
int32_t g_Live = 0;

inline Entry* Resolve(uint32_t handle) {
  uint32_t index = (handle & kIndexMask) - 1;
  if (handle == 0 || index >= g_Entries.size()) return nullptr;
  Entry* e = &g_Entries[index];
  if (e->nextFree != -2 || e->generation != (handle >> kIndexBits)) return nullptr;
  return e;
}

void FreeEntry(Entry* e) {
  e->text = nullptr;
  e->generation = (e->generation + 1) & ((1u << (32 - kIndexBits)) - 1);
  e->nextFree = g_FreeHead;
  g_FreeHead = static_cast<int32_t>(e - g_Entries.data());
  --g_Live;
}

}  // namespace

uint32_t Make(char* text) {
  if (text == nullptr) return 0;
  int32_t index;
  if (g_FreeHead >= 0) {
    index = g_FreeHead;
    g_FreeHead = g_Entries[static_cast<size_t>(index)].nextFree;
  } else {
    if (g_Entries.size() >= kIndexMask) {
      // Out of handles: the string cannot be held; it reads as null.
      MemoryManager::Free(text);
      return 0;
    }
    g_Entries.push_back(Entry{nullptr, 0, -1, 0});
    index = static_cast<int32_t>(g_Entries.size() - 1);
  }
  Entry& e = g_Entries[static_cast<size_t>(index)];
  e.text = text;
  e.nextFree = -2;
  e.owner = g_VMDepth;
  ++g_Live;
  return (static_cast<uint32_t>(index) + 1) | (e.generation << kIndexBits);
}

uint32_t MakeCopy(const char* text) {
  if (text == nullptr) return 0;
  size_t len = strlen(text);
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  memcpy(copy, text, len + 1);
  return Make(copy);
}

const char* Peek(uint32_t handle) {
  Entry* e = Resolve(handle);
  return e != nullptr ? e->text : nullptr;
}

char* Take(uint32_t handle) {
  Entry* e = Resolve(handle);
  if (e == nullptr) return nullptr;
  char* text = e->text;
  FreeEntry(e);
  return text;
}

void Release(uint32_t handle) {
  Entry* e = Resolve(handle);
  if (e == nullptr) return;
  MemoryManager::Free(e->text);
  FreeEntry(e);
}

void ReleaseDepth(int32_t depth) {
  if (g_Live == 0) return;
  for (Entry& e : g_Entries) {
    if (e.nextFree == -2 && e.owner >= depth) {
      MemoryManager::Free(e.text);
      FreeEntry(&e);
    }
  }
}

int32_t LiveCount() { return g_Live; }

}  // namespace VMStrings

// ---------------------------------------------------------------------------
// Locals, errors, hooks

CVariableList* VM_GetLocals() {
  if (g_VMLocalsDepth < 0) g_VMLocalsDepth = 0;
  std::vector<CVariableList*>& pool = LocalsPool();
  if (static_cast<size_t>(g_VMLocalsDepth) < pool.size()) {
    // The common case: the list of this depth exists (and is usually empty).
    CVariableList* list = pool[static_cast<size_t>(g_VMLocalsDepth)];
    if (list != nullptr) {
      if (list->count != 0) list->Clear();
      ++g_VMLocalsDepth;
      return list;
    }
  }
  while (static_cast<size_t>(g_VMLocalsDepth) >= pool.size()) pool.push_back(nullptr);
  CVariableList*& list = pool[static_cast<size_t>(g_VMLocalsDepth)];
  if (list == nullptr)
    list = new CVariableList();
  else if (list->count != 0)
    list->Clear();
  ++g_VMLocalsDepth;
  return list;
}

void VM_StopFrame(VMFrame* frame) {
  frame->callDepth = 0;
  frame->pc = frame->codeSize;
}

void VM_Error(VMFrame* frame, const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (!g_VMSilentErrors) {
    Error_ReportRunTime(message, true);
    Error_ExitProcess(-1);
    // Only a test's exit hook returns here: the code stops as below.
  } else {
    g_ErrorLatch = 1;
  }
  if (frame != nullptr) VM_StopFrame(frame);
}

namespace {

void PositionOf(VMBuffer* debugLines, const char* sourceText, int32_t pc, const char* name, ErrorCodePosition* out) {
  const VMDebugInfo* entry = VM_FindDebugInfo(debugLines, pc);
  out->name = name != nullptr ? name : "";
  out->line = VM_GetSourceLine(entry, sourceText);
  out->lineText = VM_GetSourceText(entry, sourceText);
}

bool HookCurrentFrame(ErrorCodePosition* out) {
  VMFrame* f = g_VMCurrentFrame;
  if (f == nullptr) return false;
  PositionOf(VM_CodeDebugLines(f, f->script), VM_CodeSourceText(f, f->script), f->pc, VM_CodeName(f, f->script), out);
  return true;
}

int32_t HookCallDepth() { return g_VMCurrentFrame != nullptr ? g_VMCurrentFrame->callDepth : 0; }

bool HookCallRecord(int32_t index, ErrorCodePosition* out) {
  VMFrame* f = g_VMCurrentFrame;
  if (f == nullptr || index < 0 || index >= f->callDepth) return false;
  const int64_t top = static_cast<int64_t>(f->callStateMark) + f->callDepth;  // the frame's level
  int64_t at = top - 1 - index;
  if (at < 0 || top > static_cast<int64_t>(g_VMCallStates.size())) return false;
  const VMCallState& s = g_VMCallStates[static_cast<size_t>(at)];
  if (s.codeBuffer == nullptr) return false;
  PositionOf(VM_CodeDebugLines(f, s.script), VM_CodeSourceText(f, s.script), s.pc, VM_CodeName(f, s.script), out);
  return true;
}

CVariableList* ListOf(ErrorVariableList which) {
  VMFrame* f = g_VMCurrentFrame;
  switch (which) {
    case ERROR_VARS_LOCAL: return f != nullptr ? f->locals : nullptr;
    case ERROR_VARS_SELF:
      return (f != nullptr && f->self != nullptr) ? Variable_GetInstanceSeam()->ownVariables(f->self) : nullptr;
    default: return g_GlobalVariables;
  }
}

bool HookHasVariables(ErrorVariableList which) {
  CVariableList* list = ListOf(which);
  return list != nullptr && list->count > 0;
}

void HookDumpVariables(ErrorVariableList which, tagIConsole* console) {
  CVariableList* list = ListOf(which);
  if (list != nullptr) list->Dump(console);
}

bool HookSilent() { return g_VMSilentErrors != 0; }

bool g_HooksInstalled = false;

void InstallHooks() {
  g_ErrorHooks.currentFrame = HookCurrentFrame;
  g_ErrorHooks.callDepth = HookCallDepth;
  g_ErrorHooks.callRecord = HookCallRecord;
  g_ErrorHooks.hasVariables = HookHasVariables;
  g_ErrorHooks.dumpVariables = HookDumpVariables;
  g_ErrorHooks.silentErrors = HookSilent;
  g_HooksInstalled = true;
}

}  // namespace

void VM_Init() {
  InstallHooks();
  VM_ClearBreakpoints();
}

void VM_Free() {
  // Only between runs of code: a list still in use stays.
  if (g_VMDepth != 0) return;
  std::vector<CVariableList*>& pool = LocalsPool();
  for (CVariableList* list : pool) delete list;
  pool.clear();
  pool.shrink_to_fit();
  g_VMLocalsDepth = 0;
}

// ---------------------------------------------------------------------------
// Stack

namespace {

// Makes room for need more bytes below sp (and always the 1024 the loop
// keeps), growing the block by 16384 bytes at a time with every position
// kept: the contents stay at the end of the block and all positions are
// distances from that end.  False after "Stack overflow...".
bool EnsureRoom(VMFrame* f, uint8_t*& sp, int64_t need) {
  if (need < kRoomNeeded) need = kRoomNeeded;
  if (sp - f->stackBase >= need) return true;
  int64_t used = f->stackEnd + kGuard - sp;
  int64_t size = f->stackSize;
  while (size - (used - kGuard) < need) {
    if (size >= kVMStackLimit) {
      VM_Error(f, "Stack overflow...");
      return false;
    }
    size += kVMStackInitial;
  }
  uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<int>(size + kGuard), true));
  uint8_t* end = block + size;
  memcpy(end + kGuard - used, sp, static_cast<size_t>(used));
  if (f->heapBlock != nullptr) MemoryManager::Free(f->heapBlock);
  f->heapBlock = block;
  f->stackBase = block;
  f->stackEnd = end;
  f->stackSize = static_cast<int32_t>(size);
  sp = end + kGuard - used;
  return true;
}

bool CheckUsed(VMFrame* f, const uint8_t* sp, int64_t bytes) {
  if (bytes >= 0 && VM_StackUsed(f, sp) >= bytes) return true;
  VM_Error(f, "Stack underflow");
  return false;
}

// The instance value and array index of a variable reference, taken from
// the immediate or the stack.
struct VarTarget {
  int32_t instance;
  int32_t arrayIndex;
  int32_t id;
};

uint8_t* PopTarget(uint32_t word, uint32_t ref, uint8_t* sp, VarTarget* t) {
  t->arrayIndex = 0;
  if ((ref & kVarRefNoIndex) == 0) {
    t->arrayIndex = VM_Load<int32_t>(sp);
    sp += 4;
  }
  if ((ref & kVarRefImmediate) == 0) {
    t->instance = VM_Load<int32_t>(sp);
    sp += 4;
  } else {
    t->instance = (ref & kVarRefInstanceId) != 0 ? static_cast<int32_t>(word & 0xFFFF) : VM_Immediate(word);
  }
  if ((ref & kVarRefInstanceId) != 0) t->instance = Num::Add32(t->instance, 100000);
  t->id = static_cast<int32_t>(ref & kVarRefIdMask);
  return sp;
}

// The error of a variable read that failed.
void ReportPushFailure(VMFrame* f, int32_t instance, int32_t id, int32_t arrayIndex) {
  const VariableIndexError& e = g_VariableIndexError;
  if (e.failed)
    VM_Error(f, "Push :: Execution Error - Variable Index [%d,%d] out of range [%d,%d] - %d.%s(%d,%d)", e.row,
             e.column, e.rowCount, e.cellCount, instance, Code_Variable_FullName(id), id, arrayIndex);
  else
    VM_Error(f, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", instance, Code_Variable_FullName(id), id,
             arrayIndex);
}

// Pushes a value read from a variable (its string moves to the stack).
inline uint8_t* PushValue(uint8_t* sp, CValue& value) {
  sp -= 16;
  VM_Store<int32_t>(sp, value.kind);
  VM_Store<uint32_t>(sp + 4, value.kind == VALUE_STRING ? VMStrings::Make(value.ReleaseString()) : 0u);
  VM_Store<double>(sp + 8, value.val);
  return sp;
}

uint8_t* PushVariable(VMFrame* f, uint32_t word, uint8_t* sp, uint32_t ref) {
  VarTarget t{};
  sp = PopTarget(word, ref, sp, &t);
  CValue value;
  bool ok;
  g_VariableIndexError.failed = 0;
  switch (t.instance) {
    case eVMInst_Local: ok = f->locals != nullptr && f->locals->GetValue(t.id, t.arrayIndex, &value); break;
    case eVMInst_Noone: ok = true; break;
    case eVMInst_GlobalOrSelf:
      ok = Variable_IsGlobalDefined(t.id) ? Variable_GetGlobal(t.id, t.arrayIndex, &value)
                                          : Variable_GetInstance(f->self, t.id, t.arrayIndex, &value);
      break;
    case eVMInst_Self: ok = Variable_GetInstance(f->self, t.id, t.arrayIndex, &value); break;
    case eVMInst_Other: ok = Variable_GetInstance(f->other, t.id, t.arrayIndex, &value); break;
    case eVMInst_Global: ok = Variable_GetGlobal(t.id, t.arrayIndex, &value); break;
    default: ok = Variable_GetForTarget(t.instance, t.id, t.arrayIndex, &value); break;
  }
  if (!ok) {
    ReportPushFailure(f, t.instance, t.id, t.arrayIndex);
    return sp;
  }
  return PushValue(sp, value);
}

// The error of a variable store that failed.
void ReportPopFailure(VMFrame* f, int32_t id) {
  if (g_VariableIndexError.failed)
    VM_Error(f, "Pop :: Execution Error - Variable index out of range %s", Code_Variable_FullName(id));
  else
    VM_Error(f, "Pop :: Execution Error - Variable set problem %s", Code_Variable_FullName(id));
}

uint8_t* PopVariable(VMFrame* f, uint32_t word, uint8_t* sp, uint32_t ref) {
  const int t1 = static_cast<int>(VM_Type1(word));
  const int t2 = static_cast<int>(VM_Type2(word));
  VarTarget t{};
  if (t1 == eVMT_Variable) sp = PopTarget(word, ref, sp, &t);

  // The value as a CValue that borrows the stack's string.
  CValue value;
  uint32_t handle = 0;
  switch (t2) {
    case eVMT_Double: value.val = VM_Load<double>(sp); sp += 8; break;
    case eVMT_Int: value.val = VM_Load<int32_t>(sp); sp += 4; break;
    case eVMT_Long: value.val = static_cast<double>(VM_Load<int64_t>(sp)); sp += 8; break;
    case eVMT_Bool: value.val = sp[0] != 0 ? 1.0 : 0.0; sp += 4; break;
    case eVMT_Variable:
      value.kind = VM_Load<int32_t>(sp);
      handle = VM_Load<uint32_t>(sp + 4);
      value.val = VM_Load<double>(sp + 8);
      sp += 16;
      break;
    case eVMT_String:
      value.kind = VALUE_STRING;
      handle = VM_Load<uint32_t>(sp);
      sp += 4;
      break;
    default:
      VM_Error(f, "Pop :: Execution Engine");
      return sp;
  }
  if (value.kind == VALUE_STRING) value.str = const_cast<char*>(VMStrings::Peek(handle));
  if (t1 == eVMT_Int) sp = PopTarget(word, ref, sp, &t);

  bool ok = true;
  g_VariableIndexError.failed = 0;
  switch (t.instance) {
    case eVMInst_Local:
      if (f->locals != nullptr) f->locals->SetValue(t.id, t.arrayIndex, &value);
      else ok = false;
      break;
    case eVMInst_GlobalOrSelf:
      if (Variable_IsGlobalDefined(t.id)) Variable_SetGlobal(t.id, t.arrayIndex, &value);
      else ok = Variable_SetInstance(f->self, t.id, t.arrayIndex, &value);
      break;
    case eVMInst_Self: ok = Variable_SetInstance(f->self, t.id, t.arrayIndex, &value); break;
    case eVMInst_Other: ok = Variable_SetInstance(f->other, t.id, t.arrayIndex, &value); break;
    case eVMInst_Global: Variable_SetGlobal(t.id, t.arrayIndex, &value); break;
    case eVMInst_Noone: break;
    default: ok = Variable_SetForTarget(t.instance, t.id, t.arrayIndex, &value); break;
  }
  value.str = nullptr;  // borrowed
  VMStrings::Release(handle);
  if (!ok || g_VariableIndexError.failed) ReportPopFailure(f, t.id);
  return sp;
}

// pop.e: moves the top item (of type2) n bytes deeper, then moves the top.
uint8_t* PopMove(VMFrame* f, uint32_t word, uint8_t* sp) {
  const int size = VM_SlotSize(static_cast<int>(VM_Type2(word)));
  const int32_t n = static_cast<int8_t>(word & 0xFF) * 4;
  const int32_t move = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
  if (n < 0 || !CheckUsed(f, sp, static_cast<int64_t>(size) + n)) {
    if (n < 0) VM_Error(f, "Pop :: Execution Error - Instruction malformed");
    return sp;
  }
  if (size > 0 && n > 0) {
    uint8_t item[16];
    memcpy(item, sp, static_cast<size_t>(size));
    memmove(sp, sp + size, static_cast<size_t>(n));
    memcpy(sp + n, item, static_cast<size_t>(size));
  }
  if (move > 0 && !CheckUsed(f, sp, move)) return sp;
  if (move < 0 && !EnsureRoom(f, sp, -static_cast<int64_t>(move))) return sp;
  return sp + move;
}

uint8_t* Dup(VMFrame* f, uint32_t word, uint8_t* sp) {
  const int type = static_cast<int>(VM_Type1(word));
  const int size = VM_SlotSize(type);
  const int64_t copies = static_cast<int64_t>(VM_Immediate(word)) + 1;
  if (size == 0 || copies <= 0) return sp;
  if (type == eVMT_Variable || type == eVMT_String) {
    if (!CheckUsed(f, sp, size) || !EnsureRoom(f, sp, copies * size + kRoomNeeded)) return sp;
    uint8_t item[16];
    memcpy(item, sp, static_cast<size_t>(size));
    bool isString = type == eVMT_String || VM_Load<int32_t>(item) == VALUE_STRING;
    uint32_t handle = VM_Load<uint32_t>(type == eVMT_String ? item : item + 4);
    for (int64_t k = 0; k < copies; ++k) {
      sp -= size;
      memcpy(sp, item, static_cast<size_t>(size));
      if (isString) {
        uint32_t copy = VMStrings::MakeCopy(VMStrings::Peek(handle));
        VM_Store<uint32_t>(type == eVMT_String ? sp : sp + 4, copy);
      }
    }
    return sp;
  }
  const int64_t block = copies * size;
  if (!CheckUsed(f, sp, block) || !EnsureRoom(f, sp, block + kRoomNeeded)) return sp;
  memmove(sp - block, sp, static_cast<size_t>(block));
  return sp - block;
}

uint8_t* Popz(uint32_t word, uint8_t* sp) {
  switch (VM_Type1(word)) {
    case eVMT_Double:
    case eVMT_Long: return sp + 8;
    case eVMT_Float:
    case eVMT_Int:
    case eVMT_Bool: return sp + 4;
    case eVMT_String: VMStrings::Release(VM_Load<uint32_t>(sp)); return sp + 4;
    case eVMT_Variable:
      if (VM_Load<int32_t>(sp) == VALUE_STRING) VMStrings::Release(VM_Load<uint32_t>(sp + 4));
      return sp + 16;
    default: return sp;
  }
}

uint8_t* Push(VMFrame* f, uint32_t word, uint8_t* sp, const uint8_t* operand) {
  switch (VM_Type1(word)) {
    case eVMT_Double:
    case eVMT_Long:
      sp -= 8;
      memcpy(sp, operand, 8);
      return sp;
    case eVMT_Float:  // a 4-byte operand, pushed as a 4-byte item
    case eVMT_Int:
    case eVMT_Bool:
      sp -= 4;
      memcpy(sp, operand, 4);
      return sp;
    case eVMT_Error:
      sp -= 4;
      VM_Store<int32_t>(sp, VM_Immediate(word));
      return sp;
    case eVMT_String: {
      int32_t index = VM_Load<int32_t>(operand);
      bool valid = false;
      const VMStringPool* pool = f->codeBuffer != nullptr ? f->codeBuffer->strings : nullptr;
      const char* text = pool != nullptr ? pool->Get(index, &valid) : nullptr;
      if (!valid) {
        VM_Error(f, "Push :: Execution Error - String index %d out of range", index);
        return sp;
      }
      sp -= 4;
      VM_Store<uint32_t>(sp, VMStrings::MakeCopy(text));
      return sp;
    }
    case eVMT_Variable: return PushVariable(f, word, sp, VM_Load<uint32_t>(operand));
    default: return sp;
  }
}

// The handler family of each opcode: one dense switch in the loop.
enum : uint8_t {
  kNone, kConv, kArithmetic, kNeg, kNot, kCompare, kPop, kDup, kRet, kExit, kPopz,
  kB, kBranchIf, kPushEnv, kPopEnv, kPush, kCall, kBreak,
};
struct DispatchTable {
  uint8_t entries[256];
  constexpr DispatchTable() : entries() {
    entries[eOp_Conv] = kConv;
    for (int op : {eOp_Mul, eOp_Div, eOp_Rem, eOp_Mod, eOp_Add, eOp_Sub, eOp_And, eOp_Or, eOp_Xor, eOp_Shl, eOp_Shr})
      entries[op] = kArithmetic;
    entries[eOp_Neg] = kNeg;
    entries[eOp_Not] = kNot;
    for (int op : {eOp_Slt, eOp_Sle, eOp_Seq, eOp_Sne, eOp_Sge, eOp_Sgt}) entries[op] = kCompare;
    entries[eOp_Pop] = kPop;
    entries[eOp_Dup] = kDup;
    entries[eOp_Ret] = kRet;
    entries[eOp_Exit] = kExit;
    entries[eOp_Popz] = kPopz;
    entries[eOp_B] = kB;
    entries[eOp_Bt] = kBranchIf;
    entries[eOp_Bf] = kBranchIf;
    entries[eOp_PushEnv] = kPushEnv;
    entries[eOp_PopEnv] = kPopEnv;
    entries[eOp_Push] = kPush;
    entries[eOp_Call] = kCall;
    entries[eOp_Break] = kBreak;
  }
  uint8_t operator[](uint32_t op) const { return entries[op & 0xFF]; }
};
constexpr DispatchTable kDispatch;

// The source line of the frame's position, for line stepping.
int32_t LineOf(VMFrame* f) {
  return VM_GetSourceLine(VM_FindDebugInfo(VM_CodeDebugLines(f, f->script), f->pc), VM_CodeSourceText(f, f->script));
}

using namespace VMFast;

// The internal form of the frame's code, when it may be used: not while
// line stepping, a pending break or re-arming of breakpoints needs the head
// at every instruction.
inline const VMXOp* TranslationFor(const VMFrame* f, bool rearm) {
  if ((g_VMStepLine | g_VMBreakPending) || rearm || f->codeBuffer == nullptr || f->code != f->codeBuffer->data)
    return nullptr;
  return VM_Translation(f->codeBuffer);
}

// The span of stack tops that leave at least `room` bytes: sp is fine when
// stackBase + room <= sp <= stackTop, one unsigned comparison of
// sp - stackBase - room against the span.
inline uintptr_t StackSpan(const VMFrame* f, int32_t room = kRoomNeeded) {
  const intptr_t span = (f->stackEnd - 16 - f->stackBase) - room;
  return span < 0 ? 0 : static_cast<uintptr_t>(span);
}

// Runs one decoded instruction other than break.  f->pc is already past the
// instruction and its operand; branches and calls move it.  Everything that
// may read or change the frame goes through it, so the callers bring their
// own copies of the frame's fields up to date afterwards.
__attribute__((noinline)) uint8_t* StepInstruction(VMFrame* f, uint32_t word, const uint8_t* operand, uint8_t* sp) {
  const uint32_t opcode = word >> 24;
  switch (kDispatch[opcode]) {
    case kConv: return FastConv(word, sp) ? sp : VM_DoConv(f, word, sp);
    case kArithmetic: return FastArithmetic(word, sp) ? sp : VM_DoArithmetic(f, word, sp);
    case kNeg: return VM_DoNeg(f, word, sp);
    case kNot: return VM_DoNot(f, word, sp);
    case kCompare: return FastCompare(word, sp) ? sp : VM_DoCompare(f, word, sp);
    case kPop: {
      const uint32_t t1 = VM_Type1(word);
      if (t1 == eVMT_Variable && FastPopVariable(f, word, operand, sp)) return sp;
      if (t1 == eVMT_Variable || t1 == eVMT_Int) return PopVariable(f, word, sp, VM_Load<uint32_t>(operand));
      if (t1 == eVMT_Error) return PopMove(f, word, sp);
      VM_Error(f, "Pop :: Execution Error - Instruction malformed");
      return sp;
    }
    case kDup: return Dup(f, word, sp);
    case kRet: return VM_DoRet(f, word, sp);
    case kExit: return VM_DoExit(f, word, sp);
    case kPopz:
      if (VM_Type1(word) == eVMT_Variable && VM_Load<int32_t>(sp) != VALUE_STRING) return sp + 16;
      return Popz(word, sp);
    case kB: f->pc = f->pc - 4 + VM_BranchCount(word) * 4; return sp;
    case kBranchIf: {
      const bool truth = sp[0] != 0;
      if (truth == (opcode == eOp_Bt)) f->pc = f->pc - 4 + VM_BranchCount(word) * 4;
      return sp + 4;
    }
    case kPushEnv: return VM_DoPushEnv(f, word, sp);
    case kPopEnv: return VM_DoPopEnv(f, word, sp);
    case kPush:
      if (VM_Type1(word) == eVMT_Variable && FastPushVariable(f, word, operand, sp)) return sp;
      return Push(f, word, sp, operand);
    case kCall: return VM_DoCall(f, word, sp, operand);
    default: return sp;  // opcodes without a handler do nothing
  }
}

// The float field of self that built-in variable id gives as it is, when
// its row names one; else null (the getter is called).
FORCE_INLINE inline const float* BuiltinField(CInstance* self, int32_t id) {
  if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(g_BuiltinVariableCount) || self == nullptr) return nullptr;
  const int32_t field = g_BuiltinVariables[id].field;
  if (field < 0) return nullptr;
  return reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(self) + field);
}

// Entries that reach further than the combined ones; out of line, so that
// the loop's own values keep their registers.

// These give the new stack top, or null when they did nothing (the loop's
// stack top never has its address taken, so that it stays in a register).

// A built-in variable of self: its getter, as the usual push calls it.
// Null after the usual error (the frame is stopped or goes on silently).
__attribute__((noinline)) uint8_t* PushBuiltin(VMFrame* f, const VMXOp* xop, uint8_t* sp) {
  CValue value;
  g_VariableIndexError.failed = 0;
  if (!Variable_GetInstance(f->self, xop->a.var.id, 0, &value)) {
    ReportPushFailure(f, xop->a.var.selector, xop->a.var.id, 0);
    return nullptr;
  }
  return PushValue(sp, value);
}

}  // namespace

namespace VMFast {

__attribute__((noinline)) bool LocalCache::Refill(uint32_t mask) {
  bool found = false;
  if (list == nullptr) return false;
  for (uint32_t places = mask & missingPlaces; places != 0; places &= places - 1) {
    const int32_t slot = __builtin_ctz(places);
    VariableNode* node = list->Find(ids[slot]);
    if (node != nullptr) {
      Fill(slot, &node->value);
      found = true;
    }
  }
  return found;
}

}  // namespace VMFast

namespace {

// Finds the script a call entry calls (for the outermost run, and the leaf
// entry of its table as it is now): false when there is none with code,
// having changed nothing in the window of the next call level.
__attribute__((noinline)) bool FindCallee(const VMXOp* xop, int32_t index) {
  CCode* callee;
  const char* name;
  bool exists;
  if (!VM_FindCallee(index, &callee, &name, &exists)) return false;
  const VMXTable* table = VM_CodeTable(callee->code);
  xop->callee = callee;
  xop->calleeName = name;
  xop->calleeGeneration = g_VMScriptGeneration;
  xop->calleeLeaf = table != nullptr ? table->leaf : nullptr;
  xop->calleeEpoch = g_VMXEpoch;
  return true;
}

__attribute__((noinline)) uint8_t* CallEntry(VMFrame* f, const VMXOp* xop, uint8_t* sp) {
  const uint32_t id = static_cast<uint32_t>(xop->raw);
  f->pc = xop->next;
  return VM_DoCall(f, xop->word, sp, reinterpret_cast<const uint8_t*>(&id));
}

__attribute__((noinline)) uint8_t* PushRef(const VMFrame* f, const VMXOp* xop, uint8_t* sp) {
  const uint32_t ref = static_cast<uint32_t>(xop->raw);
  return FastPushVariable(f, xop->word, reinterpret_cast<const uint8_t*>(&ref), sp) ? sp : nullptr;
}

__attribute__((noinline)) uint8_t* PopRef(const VMFrame* f, const VMXOp* xop, uint8_t* sp) {
  const uint32_t ref = static_cast<uint32_t>(xop->raw);
  return FastPopVariable(f, xop->word, reinterpret_cast<const uint8_t*>(&ref), sp) ? sp : nullptr;
}

__attribute__((noinline)) uint8_t* Arithmetic(uint32_t word, uint8_t* sp) {
  return FastArithmetic(word, sp) ? sp : nullptr;
}

__attribute__((noinline)) uint8_t* Compare(uint32_t word, uint8_t* sp) {
  return FastCompare(word, sp) ? sp : nullptr;
}

__attribute__((noinline)) uint8_t* Conv(uint32_t word, uint8_t* sp) { return FastConv(word, sp) ? sp : nullptr; }

// The passes of a counted loop whose whole body is one element entry (see
// VMXOp::loopBody): the counter steps by k while it stays below bound
// (within e), and is written back on each pass, as is what the pass
// stores.  True when the loop is done; false when a pass needs the entry's
// single step (nothing of that pass is done then).  The counter and the sum
// stay in registers.
//
// elements[b] = value on each pass (the counter's real when value is the
// counter).
template <typename Find>
FORCE_INLINE inline bool LoopStorePasses(const Find& find, const CValue* value, CValue* counter,
                                         double k, double bound, double e) {
  double v = counter->val;
  for (;;) {
    CValue* element = find(v);
    // (element 0 of the counter's own array is the counter: the single step)
    if (element == nullptr || element == counter || element->str != nullptr) return false;
    if (value == counter) {
      element->kind = VALUE_REAL;
      element->val = v;
    } else {
      element->kind = value->kind;
      element->val = value->val;
    }
    v = v + k;
    counter->val = v;
    if (!(v - bound < -e)) return true;
  }
}
FORCE_INLINE inline bool LoopStore(VariableNode* node, const VMXOperand& b, const CValue* value,
                                   CValue* counter, double k, double bound, double e) {
  if (b.indexIsVar == kVMXIndexVariable)
    return LoopStorePasses([node](double v) { return ExistingElement(node, Num::TruncToInt32(v)); }, value, counter,
                           k, bound, e);
  const VMXIndex worked = *b.workedIndex;
  return LoopStorePasses([node, &worked](double v) { return LoopElement(node, worked, v); }, value, counter, k,
                         bound, e);
}

// sum = sum op elements[b] on each pass (op: 0 add, 1 sub, 2 mul).
template <int OP, typename Find>
FORCE_INLINE inline bool LoopSumPasses(const Find& find, CValue* sum, CValue* counter, double k,
                                       double bound, double e) {
  double s = sum->val, v = counter->val;
  for (;;) {
    const CValue* element = find(v);
    if (element == nullptr || !IsPlainReal(element)) return false;
    s = OP == 0 ? s + element->val : OP == 1 ? s - element->val : s * element->val;
    sum->val = s;
    v = v + k;
    counter->val = v;
    if (!(v - bound < -e)) return true;
  }
}
template <int OP>
FORCE_INLINE inline bool LoopSum(VariableNode* node, const VMXOperand& b, CValue* sum, CValue* counter,
                                 double k, double bound, double e) {
  if (b.indexIsVar == kVMXIndexVariable)
    return LoopSumPasses<OP>([node](double v) { return ExistingElement(node, Num::TruncToInt32(v)); }, sum, counter,
                             k, bound, e);
  const VMXIndex worked = *b.workedIndex;
  return LoopSumPasses<OP>([node, &worked](double v) { return LoopElement(node, worked, v); }, sum, counter, k,
                           bound, e);
}

// A counted loop whose whole body is the entry xop (VMXOp::loopBody) run
// to its end (true, the counter past its bound), or up to a pass that
// needs the entry's single step (false); nothing is done when the values
// involved are not what the loop takes (false).  Out of the dispatch loop,
// which keeps its registers for the common entries.
//
// elements[b] = a (any plain variable).
__attribute__((noinline)) bool StoreLoop(const VMFrame* f, LocalCache& locals, const VMXOp* xop) {
  const VMXOp* step = xop->nextOp;
  CValue* counter = CachedLocal(locals, step->dest);
  const CValue* value = PlainValue(f, locals, xop->a.var);
  VariableNode* node = PlainNode(f, locals, xop->b.var);
  if (!IsPlainReal(counter) || value == nullptr || value->str != nullptr || node == nullptr) return false;
  double bound;
  std::memcpy(&bound, &step->raw, sizeof bound);
  return LoopStore(node, xop->b, value, counter, step->b.constant, bound, g_MathEpsilon);
}
// dest = dest op elements[b] (dest a local).
template <int OP>
__attribute__((noinline)) bool SumLoop(const VMFrame* f, LocalCache& locals, const VMXOp* xop) {
  const VMXOp* step = xop->nextOp;
  CValue* sum = CachedLocal(locals, xop->dest);
  CValue* counter = CachedLocal(locals, step->dest);
  VariableNode* node = PlainNode(f, locals, xop->b.var);
  if (!IsPlainReal(sum) || !IsPlainReal(counter) || sum == counter || node == nullptr) return false;
  double bound;
  std::memcpy(&bound, &step->raw, sizeof bound);
  return LoopSum<OP>(node, xop->b, sum, counter, step->b.constant, bound, g_MathEpsilon);
}

// Runs the frame's code through its internal form from f->pc for as long as
// the entries take their short ways; returns, with f->pc at the instruction
// to run, when an instruction needs the usual decoding, at the end of the
// code, or when the stack needs the head's attention.  A function of its
// own, so that its few live values stay in registers.  Without merged
// vector moves: the frame's fields are written one by one and read back
// soon after, and a wide load of narrower stores waits for them to finish.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-gcse", "no-tree-slp-vectorize")))
#endif
__attribute__((noinline)) uint8_t* RunTranslated(VMFrame* f, uint8_t* sp, const VMXOp* xops) {
#define X_OPS(name) &&name##_add, &&name##_sub, &&name##_mul
#define X_CMPS(name) &&name##_lt, &&name##_le, &&name##_eq, &&name##_ne, &&name##_ge, &&name##_gt
  static const void* const kTargets[] = {
      &&x_decode, &&x_end, &&x_push4, &&x_push8, &&x_push_var, &&x_pop_var, &&x_arith, &&x_compare,
      &&x_branch, &&x_branch_if, &&x_conv, &&x_popz, &&x_push_ref, &&x_pop_ref, &&x_push_builtin, &&x_call, &&x_ret, X_OPS(x_bin_push), X_OPS(x_bin_top), X_OPS(x_bin_store), X_OPS(x_top_store),
      X_CMPS(x_compare_jump), &&x_chain, X_CMPS(x_store_compare_jump_add), X_CMPS(x_store_compare_jump_sub), X_CMPS(x_store_compare_jump_mul),
      X_OPS(x_value_arith), &&x_string_append, &&x_push_element, &&x_pop_element, &&x_store_element,
      &&x_call_script, &&x_call_with_var, X_OPS(x_call_with), &&x_return_var, X_OPS(x_return_arith), X_OPS(x_return_bin),
      X_CMPS(x_builtin_compare_jump), X_OPS(x_builtin_store), &&x_call_args,
      X_CMPS(x_loop_step_add), X_CMPS(x_loop_step_sub), X_CMPS(x_loop_step_mul), X_OPS(x_bin_store_element),
      X_OPS(x_bin_store_constant), X_OPS(x_bin_store_variable), X_CMPS(x_compare_jump_constant),
      X_CMPS(x_compare_jump_variable), &&x_store_element_local,
  };
#undef X_OPS
#undef X_CMPS
  static_assert(sizeof(kTargets) / sizeof(kTargets[0]) == eVMX_Count);
  // Called without a frame: hands out the handlers for the tables.
  if (f == nullptr) {
    g_VMXHandlers = kTargets;
    return nullptr;
  }
  int32_t pc = f->pc;
  const uint32_t* code = f->code;
  int32_t codeSize = f->codeSize;
  uint8_t* stackBase = f->stackBase;
  uintptr_t stackSpan = StackSpan(f, kXRoomNeeded);
  const VMXOp* xop;
  static const int8_t kOperandSizes[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Code without cached locals leaves the cache unused (and marked as for
  // no list, so that nothing in it is trusted later).
  int32_t localSlots = f->codeBuffer->translation->localSlots;
  LocalCache locals;
  // The value a built-in variable's getter fills (it holds no string
  // between uses: a string goes onto the stack).
  CValue builtin;
  // Where a call or a return goes on (VM_SwitchToScript, VM_BackToCaller).
  VMXResume resume;
  locals.list = nullptr;
  locals.owner = nullptr;
  locals.missing = g_VMXMissingLocal;
  locals.missingPlaces = 0;
  locals.SeeSelf(f->self);
  if (localSlots > 0) locals.Reset(f->locals, f->codeBuffer->translation);


  // The next entry, an entry of the table (which ends with an entry that
  // leads out), so never outside the code.  The stack bounds are the
  // head's to deal with: X_NEXT checks them after entries that move the
  // stack pointer, X_GO follows entries that leave it where it was.  The
  // position of the entry being run is its place in the table.
#define X_GO(to)             \
  do {                       \
    xop = (to);              \
    goto* xop->handler;      \
  } while (0)
#define X_NEXT_TO(to)                                                                               \
  do {                                                                                              \
    if (__builtin_expect(static_cast<uintptr_t>(sp - stackBase) - kXRoomNeeded > stackSpan, 0)) {   \
      xop = (to);                                                                                   \
      goto x_end;                                                                                   \
    }                                                                                               \
    X_GO(to);                                                                                       \
  } while (0)
#define X_NEXT() X_NEXT_TO(xop->nextOp)
  // A conditional branch of entry `from`: a real branch on the condition
  // rather than a selected pointer, so that the next entry's loads need
  // not wait for the condition (the branch is predicted; a selected
  // pointer would be a dependency).
#define X_BRANCH(taken, from)          \
  do {                                 \
    if (taken) X_GO((from)->targetOp); \
    X_GO((from)->nextOp);              \
  } while (0)
#define X_PC() (static_cast<int32_t>(xop - xops) * 4)
  // Done with an entry that may be the whole body of a counted loop: when
  // the entry at next is the loop's step (a LoopStep of add and <, back to
  // this entry), the step is taken here, saving a dispatch per pass;
  // otherwise, or when the counter holds no real, the entry at next runs.
#define X_GO_STEPPING()                                                             \
  do {                                                                              \
    const VMXOp* step_ = xop->nextOp;                                               \
    if (step_->kind == eVMX_LoopStep && step_->targetOp == xop) {                   \
      CValue* counter_ = CachedLocal(locals, step_->dest);                          \
      if (IsPlainReal(counter_)) {                                                  \
        const double v_ = counter_->val + step_->b.constant;                        \
        counter_->val = v_;                                                         \
        double bound_;                                                              \
        std::memcpy(&bound_, &step_->raw, sizeof bound_);                           \
        if (v_ - bound_ < -g_MathEpsilon) X_GO(xop);                                \
        X_GO(step_->nextOp);                                                        \
      }                                                                             \
    }                                                                               \
    X_GO(step_);                                                                    \
  } while (0)
  // The reals of the entry's plain variable a and operand b, as l and r;
  // the usual way when either is not a real.
#define X_READ_AB(l, r)                                                    \
  const double* l##At = PlainReal(f, locals, xop->a.var);                 \
  const double* r##At = l##At != nullptr ? OperandReal(f, locals, xop->b) : nullptr; \
  if (r##At == nullptr) goto x_decode;                                    \
  const double l = *l##At, r = *r##At
  // The same when b is known to be a number constant, or a plain variable
  // (the entries specialised by b's form).
#define X_READ_A_CONSTANT(l, r)                                            \
  const double* l##At = PlainReal(f, locals, xop->a.var);                 \
  if (l##At == nullptr) goto x_decode;                                    \
  const double l = *l##At, r = xop->b.constant
#define X_READ_A_VARIABLE(l, r)                                            \
  const double* l##At = PlainReal(f, locals, xop->a.var);                 \
  const double* r##At = l##At != nullptr ? PlainReal(f, locals, xop->b.var) : nullptr; \
  if (r##At == nullptr) goto x_decode;                                    \
  const double l = *l##At, r = *r##At
  // The frame runs other code now (a script call or return): its table
  // (the locals cache then follows, X_FOLLOW_LOCALS).
#define X_ENTER_CODE()                                          \
  do {                                                          \
    xops = TranslationFor(f, false);                            \
    if (xops == nullptr) return sp;                             \
    code = f->code;                                             \
    codeSize = f->codeSize;                                     \
    localSlots = f->codeBuffer->translation->localSlots;        \
  } while (0)
  // The same after a call or return that told where the code goes on
  // (resume), when no other code ran in between.
#define X_RESUME_CODE()                                         \
  do {                                                          \
    if (__builtin_expect(resume.ops == nullptr, 0)) {           \
      X_ENTER_CODE();                                           \
    } else {                                                    \
      xops = resume.ops;                                        \
      code = f->code;                                           \
      codeSize = f->codeSize;                                   \
      localSlots = resume.localSlots;                           \
    }                                                           \
  } while (0)
  // The locals cache follows the frame's locals list and code (code
  // without cache places leaves it unused, and as it was: a return to the
  // code that filled it finds it still good).
#define X_FOLLOW_LOCALS()                                                        \
  do {                                                                           \
    if (localSlots > 0 && (f->locals != locals.list || locals.owner != xops))    \
      locals.Reset(f->locals, f->codeBuffer->translation);                      \
  } while (0)

  if (static_cast<uintptr_t>(sp - stackBase) - kXRoomNeeded > stackSpan) return sp;
  X_GO(xops + (pc >> 2));

// Each short way either finishes its whole sequence or leaves everything as
// it was and hands the first instruction to the usual decoding (x_decode),
// pc still at that instruction.
x_end:
  f->pc = X_PC();
  return sp;
x_decode: {
  // A local the entry names may have been made since its place was filled
  // with the missing mark: then the entry runs again.
  if (__builtin_expect((xop->localMask & locals.missingPlaces) != 0, 0) && locals.Refill(xop->localMask))
    X_GO(xop);
  pc = X_PC();
  // One instruction the usual way, without leaving: the head is needed
  // only for breakpoints and an operand cut off by the end of the code.
  const uint32_t word = code[pc >> 2];
  const uint32_t opcode = word >> 24;
  const uint8_t* operand = nullptr;
  int32_t next = pc + 4;
  if ((opcode & 0x40) != 0) {
    operand = reinterpret_cast<const uint8_t*>(code) + next;
    next += kOperandSizes[VM_Type1(word)];
  }
  if (opcode == eOp_Break || next > codeSize ||
      __builtin_expect(static_cast<uintptr_t>(sp - stackBase) - kXRoomNeeded > stackSpan, 0)) {
    f->pc = pc;
    return sp;
  }
  f->pc = next;
  sp = StepInstruction(f, word, operand, sp);
  goto x_after_step;
}
x_after_step: {
  // After anything that may have changed the frame: a call or return
  // switches code, an error stops it, a handler may grow the stack or
  // start line stepping.
  pc = f->pc;
  g_VMCurrentFrame = f;
  locals.SeeSelf(f->self);  // self may be another now
  if (f->code != code) X_ENTER_CODE();
  X_FOLLOW_LOCALS();
  if (g_VMStepLine | g_VMBreakPending | g_VMBreakpointsArmed) return sp;
  stackBase = f->stackBase;
  stackSpan = StackSpan(f, kXRoomNeeded);
  // Branch targets and return positions come from the code or the frame;
  // anything outside the code (or the stack) is the head's.
  if (static_cast<uint32_t>(pc) > static_cast<uint32_t>(codeSize) || (pc & 3) != 0) return sp;
  xop = xops + (pc >> 2);
  X_NEXT_TO(xop);
}
x_push4:
  sp -= 4;
  VM_Store<uint32_t>(sp, static_cast<uint32_t>(xop->raw));
  X_NEXT();
x_push8:
  sp -= 8;
  VM_Store<uint64_t>(sp, xop->raw);
  X_NEXT();
x_push_var: {
  const CValue* value = PlainValue(f, locals, xop->a.var);
  if (value == nullptr || value->str != nullptr) goto x_decode;
  sp -= 16;
  VM_Store<int32_t>(sp, value->kind);
  VM_Store<uint32_t>(sp + 4, 0u);
  VM_Store<double>(sp + 8, value->val);
  X_NEXT();
}
x_pop_var: {
  const int32_t kind = VM_Load<int32_t>(sp);
  const uint32_t handle = VM_Load<uint32_t>(sp + 4);
  if (kind != VALUE_STRING && handle != 0) goto x_decode;
  CValue* element = StoreValue(f, locals, xop->dest);
  if (element == nullptr) goto x_decode;
  // The variable takes the popped string over instead of a copy.
  StoreOwned(element, kind, VM_Load<double>(sp + 8), handle != 0 ? VMStrings::Take(handle) : nullptr);
  sp += 16;
  X_NEXT();
}
x_arith: {
  uint8_t* top = Arithmetic(xop->word, sp);
  if (top == nullptr) goto x_decode;
  sp = top;
  X_NEXT();
}
x_compare: {
  uint8_t* top = Compare(xop->word, sp);
  if (top == nullptr) goto x_decode;
  sp = top;
  X_NEXT();
}
x_branch:
  X_GO(xop->targetOp);
x_conv: {
  uint8_t* top = Conv(xop->word, sp);
  if (top == nullptr) goto x_decode;
  sp = top;
  X_NEXT();
}
x_popz:
  // Everything but strings, whose handles the usual path releases.
  switch (VM_Type1(xop->word)) {
    case eVMT_Variable:
      if (VM_Load<int32_t>(sp) == VALUE_STRING) goto x_decode;
      sp += 16;
      break;
    case eVMT_Double:
    case eVMT_Long: sp += 8; break;
    case eVMT_Float:
    case eVMT_Int:
    case eVMT_Bool: sp += 4; break;
    default: goto x_decode;
  }
  X_NEXT();
x_call:
  // A call of a built-in or extension function (or a malformed call): the
  // usual way, and the step after deals with what it changed.
  sp = CallEntry(f, xop, sp);
  goto x_after_step;
x_call_script: {
  // A script call goes straight into the script; its own table (unless the
  // script calls itself) and the locals are all that is new: nothing that
  // runs in a call changes the stepping state or the stack block.  A call
  // without a script to run goes on with the step after.
  const int32_t n = xop->count;
  if (__builtin_expect(VM_StackUsed(f, sp) < static_cast<int64_t>(n) * 16, 0)) goto x_decode;  // the usual error
  f->pc = xop->next;
  resume.ops = nullptr;
  if (!VM_EnterScript(f, sp, n, static_cast<int32_t>(xop->raw), xops, localSlots, &resume)) goto x_after_step;
  goto x_entered;
}
// A script called with one argument, a plain variable's value or a real
// worked out from two operands, or with plain operands as its arguments
// (x_call_args), which go straight into the script's slots.  Anything else
// (a string among them, a variable or an element that is not there, a call
// that runs no script) goes the usual way.  The entry keeps the script the
// lookup found for the outermost run.
//
// A script whose code only returns a value worked out from its arguments,
// variables of self or global ones and constants (its table's leaf entry)
// gives that value without the switch to its code and back, which would
// leave everything else as it was: unless a trace is written, or the stack
// might have to grow or overflow on the way.
#define X_FIND_CALLEE(INDEX)                                                                                  \
  do {                                                                                                        \
    if (__builtin_expect(xop->calleeGeneration != g_VMScriptGeneration || xop->calleeEpoch != g_VMXEpoch, 0) && \
        !FindCallee(xop, (INDEX)))                                                                            \
      goto x_decode;                                                                                          \
  } while (0)
// The call, the window of the script's slots filled (X_FIND_CALLEE first).
#define X_CALL_SCRIPT(COUNT)                                                                                  \
  do {                                                                                                        \
    if (xop->calleeLeaf != nullptr && !g_TraceEnabled &&                                                      \
        sp - stackBase >= kXRoomNeeded + kVMCallRecordSize) {                                                 \
      int32_t kind;                                                                                           \
      double real;                                                                                            \
      if (LeafResult(f, locals, xop->calleeLeaf, window, &kind, &real)) {                                     \
        for (int32_t k = 0; k < (COUNT); ++k) {                                                               \
          window[k].kind = VALUE_REAL;                                                                        \
          window[k].val = 0.0;                                                                                \
        }                                                                                                     \
        sp -= 16;                                                                                             \
        VM_Store<int32_t>(sp, kind);                                                                          \
        VM_Store<uint32_t>(sp + 4, 0u);                                                                       \
        VM_Store<double>(sp + 8, real);                                                                       \
        X_NEXT();                                                                                             \
      }                                                                                                       \
    }                                                                                                         \
    resume.ops = nullptr;                                                                                     \
    VM_SwitchToScript(f, sp, xop->callee, xop->calleeName, window, (COUNT), xop->next, xops, localSlots,     \
                      &resume);                                                                               \
    goto x_entered;                                                                                           \
  } while (0)
#define X_CALL_WITH(label, VALUE)                                      \
  label : {                                                            \
    int32_t kind = VALUE_REAL;                                         \
    double real;                                                       \
    VALUE;                                                             \
    X_FIND_CALLEE(static_cast<int32_t>(xop->raw));                     \
    CValue* window = VM_NextArgumentWindow();                          \
    window[0].kind = kind;                                             \
    window[0].val = real;                                              \
    X_CALL_SCRIPT(1);                                                  \
  }
#define X_CALL_WITH_ARITH(label, OPER)                                                                  \
  X_CALL_WITH(label, X_READ_AB(l, r);                                                                                \
              real = l OPER r)
  X_CALL_WITH(x_call_with_var, const CValue* value = PlainValue(f, locals, xop->a.var);
              if (value == nullptr || value->str != nullptr) goto x_decode; kind = value->kind; real = value->val)
  X_CALL_WITH_ARITH(x_call_with_add, +)
  X_CALL_WITH_ARITH(x_call_with_sub, -)
  X_CALL_WITH_ARITH(x_call_with_mul, *)
#undef X_CALL_WITH_ARITH
#undef X_CALL_WITH
x_call_args: {
  const VMXCallArgs* call = reinterpret_cast<const VMXCallArgs*>(static_cast<uintptr_t>(xop->raw));
  const int32_t n = call->count;
  int32_t kinds[kVMXCallArgsMax];
  double reals[kVMXCallArgsMax];
  for (int32_t k = 0; k < n; ++k)
    if (!ArgumentValue(f, locals, call->args[k], &kinds[k], &reals[k])) goto x_decode;
  X_FIND_CALLEE(call->script);
  CValue* window = VM_NextArgumentWindow();
  for (int32_t k = 0; k < n; ++k) {
    window[k].kind = kinds[k];
    window[k].val = reals[k];
  }
  X_CALL_SCRIPT(n);
}
#undef X_CALL_SCRIPT
#undef X_FIND_CALLEE
x_entered:
  // Into the script: only its code (unless the script calls itself), its
  // table and the locals are new (no other code ran: g_VMCurrentFrame is
  // still this frame, and the stepping state is as it was).
  if (f->code != code) X_RESUME_CODE();
  X_FOLLOW_LOCALS();
  X_NEXT_TO(xops);
x_ret: {
  f->pc = xop->next;
  const int32_t depth = f->callDepth;
  const int size = xop->count;
  if (depth == 0 || VM_StackUsed(f, sp) < size) {
    sp = VM_DoRet(f, xop->word, sp);  // the end of the code, or the usual error
    goto x_after_step;
  }
  resume.ops = nullptr;
  sp = size == 16 ? VM_LeaveScript(f, sp, sp, 16, &resume) : VM_ReturnFromScript(f, sp, sp, size);
  if (f->callDepth != depth - 1) goto x_after_step;
  goto x_returned;
}
// A plain variable's value, or the sum, difference or product of the two
// reals on top, returned from a script call; anything else (or a return
// that ends the code) goes the usual way.
x_return_var: {
  const CValue* value = PlainValue(f, locals, xop->a.var);
  if (value == nullptr || value->str != nullptr || !VM_InScriptCall(f)) goto x_decode;
  const int32_t kind = value->kind;
  const double real = value->val;
  resume.ops = nullptr;
  sp = VM_BackToCaller(f, &resume);
  VM_Store<int32_t>(sp, kind);
  VM_Store<uint32_t>(sp + 4, 0u);
  VM_Store<double>(sp + 8, real);
  goto x_returned;
}
// The sum, difference or product of two reals returned: the two values on
// top (op.v.v; ret.v), or a plain variable and an operand (push a; push b;
// op; ret.v).  READ(l, r) defines the two reals (or leaves the entry).
#define X_RETURN_REAL(label, READ, OPER)      \
  label : {                                   \
    if (!VM_InScriptCall(f)) goto x_decode;   \
    READ(l, r);                               \
    const double real = l OPER r;             \
    resume.ops = nullptr;                     \
    sp = VM_BackToCaller(f, &resume);         \
    VM_StoreValueReal(sp, real);              \
    goto x_returned;                          \
  }
#define X_READ_TOP_TWO(l, r)                                                                                    \
  if ((VM_Load<int32_t>(sp) | VM_Load<int32_t>(sp + 16)) != VALUE_REAL || VM_StackUsed(f, sp) < 32) goto x_decode; \
  const double l = VM_Load<double>(sp + 24), r = VM_Load<double>(sp + 8)
  X_RETURN_REAL(x_return_arith_add, X_READ_TOP_TWO, +)
  X_RETURN_REAL(x_return_arith_sub, X_READ_TOP_TWO, -)
  X_RETURN_REAL(x_return_arith_mul, X_READ_TOP_TWO, *)
  X_RETURN_REAL(x_return_bin_add, X_READ_AB, +)
  X_RETURN_REAL(x_return_bin_sub, X_READ_AB, -)
  X_RETURN_REAL(x_return_bin_mul, X_READ_AB, *)
#undef X_READ_TOP_TWO
#undef X_RETURN_REAL
x_returned:
  // Back in the caller: nothing ran but the return, so only the code, its
  // table and the locals may differ.  The value lies where the call's
  // arguments began: the stack is no deeper than before the call.
  if (f->code != code) X_RESUME_CODE();
  X_FOLLOW_LOCALS();
  if (__builtin_expect(f->self != locals.self, 0)) locals.SeeSelf(f->self);
  pc = f->pc;
  if (static_cast<uint32_t>(pc) > static_cast<uint32_t>(codeSize) || (pc & 3) != 0) return sp;
  X_GO(xops + (pc >> 2));
x_push_builtin:
  f->pc = xop->next;
  {
    uint8_t* top = PushBuiltin(f, xop, sp);
    if (top == nullptr) goto x_after_step;
    sp = top;
  }
  X_NEXT();
x_push_ref: {
  uint8_t* top = PushRef(f, xop, sp);
  if (top == nullptr) goto x_decode;
  sp = top;
  X_NEXT();
}
x_pop_ref: {
  uint8_t* top = PopRef(f, xop, sp);
  if (top == nullptr) goto x_decode;
  sp = top;
  X_NEXT();
}
x_branch_if: {
  const bool truth = sp[0] != 0;
  sp += 4;
  // A real branch, as in X_BRANCH.
  if (truth) X_NEXT_TO(xop->targetOp);
  X_NEXT_TO(xop->nextOp);
}

// push a; push b; op: a value holding a op b.
#define X_BIN_PUSH(label, OPER)                                                          \
  label : {                                                                              \
    X_READ_AB(l, r);     \
    sp -= 16;                                                                            \
    VM_StoreValueReal(sp, l OPER r);                                                     \
    X_NEXT();                                                                            \
  }
  X_BIN_PUSH(x_bin_push_add, +)
  X_BIN_PUSH(x_bin_push_sub, -)
  X_BIN_PUSH(x_bin_push_mul, *)

// push b; op on the real value on top.
#define X_BIN_TOP(label, OPER)                                                           \
  label : {                                                                              \
    const double* rAt = VM_Load<int32_t>(sp) == VALUE_REAL ? OperandReal(f, locals, xop->b) : nullptr; \
    if (rAt == nullptr) goto x_decode;                                                   \
    const double r = *rAt;                                                               \
    VM_Store<double>(sp + 8, VM_Load<double>(sp + 8) OPER r);                            \
    VM_Store<uint32_t>(sp + 4, 0u);                                                      \
    X_GO(xop->nextOp);                                                                            \
  }
  X_BIN_TOP(x_bin_top_add, +)
  X_BIN_TOP(x_bin_top_sub, -)
  X_BIN_TOP(x_bin_top_mul, *)

// push a; push b; op; pop dest (READ: how b is read).
#define X_BIN_STORE(label, OPER, READ)                                                              \
  label : {                                                                                         \
    READ(l, r);                                                                                     \
    const double v = l OPER r;                                                                      \
    CValue* dest = RealStoreValue(f, locals, xop->dest);                                            \
    if (dest == nullptr) goto x_decode;                                                             \
    StoreReal(dest, v);                                                                             \
    X_GO(xop->nextOp);                                                                                       \
  }
  X_BIN_STORE(x_bin_store_add, +, X_READ_AB)
  X_BIN_STORE(x_bin_store_sub, -, X_READ_AB)
  X_BIN_STORE(x_bin_store_mul, *, X_READ_AB)
  X_BIN_STORE(x_bin_store_constant_add, +, X_READ_A_CONSTANT)
  X_BIN_STORE(x_bin_store_constant_sub, -, X_READ_A_CONSTANT)
  X_BIN_STORE(x_bin_store_constant_mul, *, X_READ_A_CONSTANT)
  X_BIN_STORE(x_bin_store_variable_add, +, X_READ_A_VARIABLE)
  X_BIN_STORE(x_bin_store_variable_sub, -, X_READ_A_VARIABLE)
  X_BIN_STORE(x_bin_store_variable_mul, *, X_READ_A_VARIABLE)

// The same with an array element as b.  When the entry is the whole body
// of a counted loop summing elements into a local (s += a[i]; i += k;
// i < n), the loop runs here with the sum and the counter in registers
// (both written back on each pass) for as long as every element it reaches
// holds a plain real; anything else takes the single step.
#define X_BIN_STORE_ELEMENT(label, OPER, OPNUM)                                                            \
  label : {                                                                                         \
    if (xop->loopBody && SumLoop<OPNUM>(f, locals, xop)) X_GO(xop->nextOp->nextOp);                 \
    const double* lAt = PlainReal(f, locals, xop->a.var);                                           \
    const CValue* element = lAt != nullptr ? OperandElement(f, locals, xop->b) : nullptr;           \
    if (element == nullptr || !IsPlainReal(element)) goto x_decode;                                 \
    const double v = *lAt OPER element->val;                                                        \
    CValue* dest = RealStoreValue(f, locals, xop->dest);                                            \
    if (dest == nullptr) goto x_decode;                                                             \
    StoreReal(dest, v);                                                                             \
    X_GO_STEPPING();                                                                                \
  }
  X_BIN_STORE_ELEMENT(x_bin_store_element_add, +, 0)
  X_BIN_STORE_ELEMENT(x_bin_store_element_sub, -, 1)
  X_BIN_STORE_ELEMENT(x_bin_store_element_mul, *, 2)
#undef X_BIN_STORE_ELEMENT

// op on the two real values on top; pop dest.
#define X_TOP_STORE(label, OPER)                                                                     \
  label : {                                                                                          \
    if (VM_Load<int32_t>(sp) != VALUE_REAL || VM_Load<int32_t>(sp + 16) != VALUE_REAL) goto x_decode; \
    const double v = VM_Load<double>(sp + 24) OPER VM_Load<double>(sp + 8);                         \
    CValue* dest = RealStoreValue(f, locals, xop->dest);                                             \
    if (dest == nullptr) goto x_decode;                                                              \
    StoreReal(dest, v);                                                                              \
    sp += 32;                                                                                        \
    X_NEXT();                                                                                        \
  }
  X_TOP_STORE(x_top_store_add, +)
  X_TOP_STORE(x_top_store_sub, -)
  X_TOP_STORE(x_top_store_mul, *)

// push a; push b; compare; bt/bf.  Numbers within g_MathEpsilon are equal.
// READ(l, r) defines the two reals (or leaves the entry).
#define X_COMPARE_JUMP(label, READ, CONDITION) \
  label : {                                    \
    READ(l, r);                                \
    const double diff = l - r;                 \
    const double e = g_MathEpsilon;            \
    X_BRANCH(CONDITION, xop);                  \
  }
// An entry M(label, arg, condition) for each of the six comparisons, in
// the order of their opcodes; the condition holds of diff and e.
#define X_EACH_COMPARISON(M, name, arg)           \
  M(name##_lt, arg, diff < -e)                    \
  M(name##_le, arg, diff <= e)                    \
  M(name##_eq, arg, -e < diff && diff < e)        \
  M(name##_ne, arg, diff < -e || diff > e)        \
  M(name##_ge, arg, diff >= -e)                   \
  M(name##_gt, arg, diff > e)
  X_EACH_COMPARISON(X_COMPARE_JUMP, x_compare_jump, X_READ_AB)
  X_EACH_COMPARISON(X_COMPARE_JUMP, x_compare_jump_constant, X_READ_A_CONSTANT)
  X_EACH_COMPARISON(X_COMPARE_JUMP, x_compare_jump_variable, X_READ_A_VARIABLE)

// A built-in variable of self (its getter called once) with an operand:
// compared and branched on, or combined and stored into a built-in through
// its setter.  When the built-in holds no real, or the operand is not one,
// the push of the built-in is done (as the usual path does it) and the
// entry after it carries on.
// (A built-in whose row names the instance's float field it gives is read
// from the field, without the getter's call.)
#define X_READ_BUILTIN(l, r)                                                                  \
  f->pc = X_PC() + 8; /* past the push.v */                                                 \
  g_VariableIndexError.failed = 0;                                                          \
  double l;                                                                                 \
  if (const float* field = BuiltinField(f->self, xop->a.var.id); field != nullptr) {        \
    l = static_cast<double>(*field);                                                        \
  } else {                                                                                  \
    if (!Variable_GetBuiltin(f->self, xop->a.var.id, 0, &builtin)) {                        \
      ReportPushFailure(f, xop->a.var.selector, xop->a.var.id, 0);                          \
      goto x_after_step;                                                                    \
    }                                                                                       \
    if (builtin.kind != VALUE_REAL || builtin.str != nullptr) {                             \
      sp = PushValue(sp, builtin);                                                          \
      X_NEXT_TO(xops + (f->pc >> 2));                                                       \
    }                                                                                       \
    l = builtin.val;                                                                        \
  }                                                                                         \
  const double* l##Operand = OperandReal(f, locals, xop->b);                \
  if (l##Operand == nullptr) {                                              \
    sp -= 16;                                                               \
    VM_StoreValueReal(sp, l);                                               \
    X_NEXT_TO(xops + (f->pc >> 2));                                         \
  }                                                                         \
  const double r = *l##Operand
  X_EACH_COMPARISON(X_COMPARE_JUMP, x_builtin_compare_jump, X_READ_BUILTIN)
#define X_BUILTIN_STORE(label, OPER)                                         \
  label : {                                                                  \
    X_READ_BUILTIN(l, r);                                                       \
    f->pc = xop->next;                                                       \
    builtin.kind = VALUE_REAL;                                               \
    builtin.val = l OPER r;                                                  \
    g_VariableIndexError.failed = 0;                                         \
    if (!Variable_SetBuiltin(f->self, xop->dest.id, 0, &builtin) || g_VariableIndexError.failed) { \
      ReportPopFailure(f, xop->dest.id);                                     \
      goto x_after_step;                                                     \
    }                                                                        \
    X_GO(xop->nextOp);                                                       \
  }
  X_BUILTIN_STORE(x_builtin_store_add, +)
  X_BUILTIN_STORE(x_builtin_store_sub, -)
  X_BUILTIN_STORE(x_builtin_store_mul, *)
#undef X_BUILTIN_STORE
#undef X_READ_BUILTIN

x_chain: {
  // A whole assignment; nothing is written unless every read is a plain
  // real, so the fallback runs the first instruction as if nothing
  // happened.
  const VMXChain* chain = reinterpret_cast<const VMXChain*>(static_cast<uintptr_t>(xop->raw));
  const double* first = PlainReal(f, locals, chain->first);
  if (first == nullptr) goto x_decode;
  double r = *first;
  const uint8_t* step = chain->ops;
  const VMXOperand* operand = chain->operands;
  // The steps in order, entered at the count (at most kVMXChainMax).
  static_assert(kVMXChainMax == 6);
#define X_CHAIN_STEP()                                                                          \
  do {                                                                                          \
    const double* xAt = &operand->constant;                                                     \
    if (__builtin_expect(operand->form != kVMXConstant, 0) && (xAt = PlainReal(f, locals, operand->var)) == nullptr) \
      goto x_decode;                                                                            \
    const double x = *xAt;                                                                      \
    if (*step == eOp_Add)                                                                       \
      r += x;                                                                                   \
    else if (*step == eOp_Sub)                                                                  \
      r -= x;                                                                                   \
    else                                                                                        \
      r *= x;                                                                                   \
    ++operand;                                                                                  \
    ++step;                                                                                     \
  } while (0)
  switch (chain->count) {
    case 6: X_CHAIN_STEP(); [[fallthrough]];
    case 5: X_CHAIN_STEP(); [[fallthrough]];
    case 4: X_CHAIN_STEP(); [[fallthrough]];
    case 3: X_CHAIN_STEP(); [[fallthrough]];
    case 2: X_CHAIN_STEP(); [[fallthrough]];
    default: X_CHAIN_STEP(); break;
  }
#undef X_CHAIN_STEP
  if (chain->outerOp != 0) {
    const double* outerAt = PlainReal(f, locals, chain->outer);
    if (outerAt == nullptr) goto x_decode;
    const double outer = *outerAt;
    switch (chain->outerOp) {
      case eOp_Add: r = outer + r; break;
      case eOp_Sub: r = outer - r; break;
      default: r = outer * r; break;
    }
  }
  CValue* dest = RealStoreValue(f, locals, xop->dest);
  if (dest == nullptr) goto x_decode;
  StoreReal(dest, r);
  X_GO(xop->nextOp);
}

// push a; push b; op; pop dest; then the compare-and-branch entry that
// follows, which reads dest: the value just stored.
#define X_STORE_COMPARE_JUMP(label, OPER, CONDITION)                                                \
  label : {                                                                                         \
    X_READ_AB(l, r);                                                                                \
    const double v = l OPER r;                                                                      \
    CValue* dest = RealStoreValue(f, locals, xop->dest);                                            \
    if (dest == nullptr) goto x_decode;                                                             \
    StoreReal(dest, v);                                                                             \
    const VMXOp* test = xop->nextOp;                                                                \
    const double* boundAt = OperandReal(f, locals, test->b);                                        \
    if (boundAt == nullptr) X_GO(test);                                                             \
    const double bound = *boundAt;                                                                  \
    const double diff = v - bound;                                                                  \
    const double e = g_MathEpsilon;                                                                 \
    X_BRANCH(CONDITION, test);                                                                      \
  }
  X_EACH_COMPARISON(X_STORE_COMPARE_JUMP, x_store_compare_jump_add, +)
  X_EACH_COMPARISON(X_STORE_COMPARE_JUMP, x_store_compare_jump_sub, -)
  X_EACH_COMPARISON(X_STORE_COMPARE_JUMP, x_store_compare_jump_mul, *)

// The same for a local with a cache place stepped by a constant and tested
// against a constant (the step of a counted loop): the local is read and
// written in place, the bound is the entry's own.
#define X_LOOP_STEP(label, OPER, CONDITION)                                        \
  label : {                                                                        \
    CValue* value = CachedLocal(locals, xop->dest);                                \
    if (!IsPlainReal(value)) goto x_decode; /* (the missing mark is no real) */    \
    const double v = value->val OPER xop->b.constant;                              \
    value->val = v;                                                                \
    double bound;                                                                  \
    std::memcpy(&bound, &xop->raw, sizeof bound);                                  \
    const double diff = v - bound;                                                 \
    const double e = g_MathEpsilon;                                                \
    X_BRANCH(CONDITION, xop);                                                      \
  }
  X_EACH_COMPARISON(X_LOOP_STEP, x_loop_step_add, +)
  X_EACH_COMPARISON(X_LOOP_STEP, x_loop_step_sub, -)
  X_EACH_COMPARISON(X_LOOP_STEP, x_loop_step_mul, *)
#undef X_LOOP_STEP
#undef X_EACH_COMPARISON

// A string variable and a string constant joined into a variable: the
// text is built once, straight into the variable, instead of copied onto
// the stack and off it again.  Anything but a string variable (and a
// string index the code has) goes the usual way.
x_string_append: {
  const CValue* value = PlainValue(f, locals, xop->a.var);
  if (value == nullptr || value->kind != VALUE_STRING || value->str == nullptr) goto x_decode;
  const VMStringPool* pool = f->codeBuffer->strings;
  bool valid = false;
  const char* text = pool != nullptr ? pool->Get(static_cast<int32_t>(static_cast<uint32_t>(xop->raw)), &valid) : nullptr;
  if (!valid) goto x_decode;
  CValue* dest = StoreValue(f, locals, xop->dest);
  if (dest == nullptr) goto x_decode;
  // Joined before the store frees what dest held (which may be the source).
  StoreOwned(dest, VALUE_STRING, 0.0, VM_JoinText(value->str, text));
  X_GO(xop->nextOp);
}

// An array element: pushed when it exists and holds no string; a value
// without a string stored into it (StoreElement).  Strings go the usual way.
x_push_element: {
  const CValue* element = OperandElement(f, locals, xop->b);
  if (element == nullptr || element->str != nullptr) goto x_decode;
  sp -= 16;
  VM_Store<int32_t>(sp, element->kind);
  VM_Store<uint32_t>(sp + 4, 0u);
  VM_Store<double>(sp + 8, element->val);
  X_NEXT();
}
x_pop_element:
  if (VM_Load<uint32_t>(sp + 4) != 0 || !StoreElement(f, locals, xop->b, VM_Load<int32_t>(sp), VM_Load<double>(sp + 8)))
    goto x_decode;
  sp += 16;
  X_NEXT();
x_store_element: {
  // The whole body of a counted loop: the loop runs here while the
  // elements it reaches exist and hold no string (as for the locals'
  // entry below).
  if (xop->loopBody && StoreLoop(f, locals, xop)) X_GO(xop->nextOp->nextOp);
  const CValue* value = PlainValue(f, locals, xop->a.var);
  if (value == nullptr || value->str != nullptr || !StoreElement(f, locals, xop->b, value->kind, value->val))
    goto x_decode;
  X_GO_STEPPING();
}
// The same when the value, the array and the index are locals with cache
// places.  When the entry is the whole body of a counted loop whose counter
// is the index (a[i] = x; i += k; i < n), the loop runs in StoreLoop for as
// long as every element it reaches exists and holds no string; anything
// else takes the single step below.
x_store_element_local: {
  const VMXOp* step = xop->nextOp;
  CValue* value = CachedLocal(locals, xop->a.var);
  CValue* at = CachedLocal(locals, xop->b.index);
  CValue* array = CachedLocal(locals, xop->b.var);
  if (xop->loopBody && StoreLoop(f, locals, xop)) X_GO(step->nextOp);
  if (value->str != nullptr || !IsPlainReal(at)) goto x_decode;  // (the missing mark holds a string)
  const int32_t kind = value->kind;
  const double real = value->val;
  const int32_t index = Num::TruncToInt32(at->val);
  CValue* element = array != locals.missing ? ExistingElement(NodeOf(array), index) : nullptr;
  if (__builtin_expect(element == nullptr, 0)) {
    if (!StoreElement(f, locals, xop->b, kind, real)) goto x_decode;
  } else {
    StoreOwned(element, kind, real, nullptr);
  }
  // The step of the loop this entry is the body of, when it is one: the
  // store came first (the counter may be the element it wrote).
  if (step->kind == eVMX_LoopStep && step->targetOp == xop) {
    CValue* counter = CachedLocal(locals, step->dest);
    if (IsPlainReal(counter)) {
      const double v = counter->val + step->b.constant;
      counter->val = v;
      double bound;
      std::memcpy(&bound, &step->raw, sizeof bound);
      if (v - bound < -g_MathEpsilon) goto x_store_element_local;
      X_GO(step->nextOp);
    }
  }
  X_GO(step);
}

// add, sub or mul of the two values on top, both reals.
#define X_VALUE_ARITH(label, OPER)                                                          \
  label : {                                                                                 \
    if ((VM_Load<int32_t>(sp) | VM_Load<int32_t>(sp + 16)) != VALUE_REAL) goto x_decode;    \
    VM_StoreValueReal(sp + 16, VM_Load<double>(sp + 24) OPER VM_Load<double>(sp + 8));      \
    sp += 16;                                                                               \
    X_NEXT();                                                                               \
  }
  X_VALUE_ARITH(x_value_arith_add, +)
  X_VALUE_ARITH(x_value_arith_sub, -)
  X_VALUE_ARITH(x_value_arith_mul, *)

#undef X_VALUE_ARITH
#undef X_STORE_COMPARE_JUMP
#undef X_BIN_PUSH
#undef X_BIN_TOP
#undef X_BIN_STORE
#undef X_TOP_STORE
#undef X_COMPARE_JUMP
#undef X_NEXT
#undef X_NEXT_TO
#undef X_GO
#undef X_PC
#undef X_GO_STEPPING
#undef X_ENTER_CODE
#undef X_RESUME_CODE
#undef X_FOLLOW_LOCALS
}

}  // namespace

void VM_InitDispatch() {
  if (g_VMXMissingLocal == nullptr) {
    // Made once and kept for the whole run.
    static char text[] = "";
    g_VMXMissingLocal = new CValue;
    g_VMXMissingLocal->kind = -1;
    g_VMXMissingLocal->str = text;
  }
  RunTranslated(nullptr, nullptr, nullptr);
}

namespace {

// The dispatch loop.  The position, the code and the stack bounds live in
// locals; the frame is brought up to date before anything that may read or
// change it (handlers, errors, hooks) and the locals are reloaded after.
// GCC would merge the per-handler copies of the fetch back into one jump.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-crossjumping", "no-gcse")))
#endif
uint8_t* Run(VMFrame* f, uint8_t* sp) {
  bool rearm = false;
  int32_t pc = f->pc;
  const uint32_t* code = f->code;
  int32_t codeSize = f->codeSize;
  uint8_t* stackBase = f->stackBase;
  uint8_t* stackTop = f->stackEnd - 16;
  // sp is fine when stackBase + kRoomNeeded <= sp <= stackTop: one unsigned
  // comparison of sp - stackBase - kRoomNeeded against this span.
  uintptr_t stackSpan = StackSpan(f);
  const VMXOp* xops = TranslationFor(f, rearm);
#define VM_SYNC() (f->pc = pc)
#define VM_RELOAD()                 \
  do {                              \
    pc = f->pc;                     \
    code = f->code;                 \
    codeSize = f->codeSize;         \
    stackBase = f->stackBase;       \
    stackTop = f->stackEnd - 16;    \
    stackSpan = StackSpan(f);       \
    xops = TranslationFor(f, rearm);                                                                      \
    g_VMCurrentFrame = f;           \
  } while (0)
#define VM_OUT(call) \
  do {               \
    VM_SYNC();       \
    sp = (call);     \
    VM_RELOAD();     \
  } while (0)

  // Threaded dispatch: every instruction ends with its own copy of the
  // fetch, so the jump to the next handler is predicted per handler.  The
  // fetch takes the general path (end of code, stack room, line stepping,
  // pending breaks, breakpoints to re-arm) whenever one of those applies.
  static const void* const kTargets[] = {&&op_step, &&op_break};
  static const int8_t kOperandSizes[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  bool viaBreakpoint;
  uint32_t word, opcode;
  const uint8_t* operand;

#define VM_DECODE()                                              \
  do {                                                           \
    opcode = word >> 24;                                         \
    operand = nullptr;                                           \
    if ((opcode & 0x40) != 0) {                                  \
      const int size = kOperandSizes[VM_Type1(word)];            \
      f->operandSize = size;                                     \
      if (__builtin_expect(pc + size > codeSize, 0)) goto cut;   \
      operand = reinterpret_cast<const uint8_t*>(code) + pc;     \
      pc += size;                                                \
    }                                                            \
    goto* kTargets[opcode == eOp_Break];                         \
  } while (0)
#define VM_NEXT()                                                                                        \
  do {                                                                                                   \
    if (__builtin_expect(static_cast<uint32_t>(pc) >= static_cast<uint32_t>(codeSize) ||                 \
                             static_cast<uintptr_t>(sp - stackBase) - kRoomNeeded > stackSpan ||          \
                             (g_VMStepLine | g_VMBreakPending) || rearm,                                 \
                         0))                                                                             \
      goto head;                                                                                         \
    VM_DISPATCH();                                                                                       \
  } while (0)
#define VM_DISPATCH()                                \
  do {                                               \
    if (__builtin_expect(xops != nullptr, 1)) {      \
      VM_SYNC();                                     \
      sp = RunTranslated(f, sp, xops);               \
      VM_RELOAD();                                   \
      goto head;                                     \
    }                                                \
    word = code[pc >> 2];                            \
    pc += 4;                                         \
    VM_DECODE();                                     \
  } while (0)

  g_VMCurrentFrame = f;
head:
  if (rearm) {
    VM_SYNC();
    VM_ArmBreakpoints();
    rearm = false;
    VM_RELOAD();
  }
  if (static_cast<uint32_t>(pc) >= static_cast<uint32_t>(codeSize)) {
    if (f->callDepth > 0) {
      VM_OUT(VM_ReturnFromScript(f, sp, nullptr, 0));
      goto head;
    }
    goto done;
  }
  if (sp - stackBase < kRoomNeeded) {
    VM_SYNC();
    bool ok = EnsureRoom(f, sp, kRoomNeeded);
    VM_RELOAD();
    if (!ok) goto head;
  } else if (sp - stackBase < kXRoomNeeded && xops != nullptr && f->stackSize < kVMStackLimit) {
    // Room for the internal form, while the block may still grow (it
    // grows as it would a little later, so nothing can tell).  At the
    // limit the instructions run one by one until the stack is back.
    VM_SYNC();
    EnsureRoom(f, sp, kXRoomNeeded);
    VM_RELOAD();
  }
  if (sp > stackTop) {
    VM_SYNC();
    VM_Error(f, "Stack underflow");
    VM_RELOAD();
    goto head;
  }

  viaBreakpoint = false;
  if (g_VMStepLine) {
    VM_SYNC();
    if (VM_CodeSourceText(f, f->script) != g_VMStepSourceText || LineOf(f) != g_VMStepLineNumber) {
      g_VMStepLine = 0;
      viaBreakpoint = true;
    }
  }
  if (g_VMBreakPending) {
    g_VMBreakPending = 0;
    viaBreakpoint = true;
  }
  word = code[pc >> 2];
  pc += 4;
  if (viaBreakpoint) {
  breakpoint:
    // Run the instruction that lies under the breakpoint with every
    // breakpoint taken out, then put them back.
    pc -= 4;
    VM_SYNC();
    VM_DisarmBreakpoints();
    VM_RELOAD();
    word = code[pc >> 2];
    pc += 4;
    rearm = true;
  }
  VM_DECODE();

cut:
  // An operand cut off by the end of the code: nothing more runs.
  VM_SYNC();
  VM_StopFrame(f);
  VM_RELOAD();
  goto head;

op_step:
  VM_SYNC();
  sp = StepInstruction(f, word, operand, sp);
  VM_RELOAD();
  VM_NEXT();
op_break: {
  const int32_t imm = VM_Immediate(word);
  if (imm == 0) {
    // A breakpoint (not while already running the covered instruction).
    if (!rearm) goto breakpoint;
  } else if (imm == -1) {
    VM_SYNC();
    if (CheckUsed(f, sp, 4)) {
      const int32_t index = VM_Load<int32_t>(sp);
      if (index < 0)
        VM_Error(f, "Array index must be +'ve");
      else if (index >= 32000)
        VM_Error(f, "Array index must be < %d", 32000);
    }
    VM_RELOAD();
  }
  VM_NEXT();
}

done:
#undef VM_NEXT
#undef VM_DISPATCH
#undef VM_DECODE
  VM_SYNC();
#undef VM_OUT
#undef VM_RELOAD
#undef VM_SYNC
  return sp;
}

}  // namespace

// ---------------------------------------------------------------------------
// Entry

void VM_Exec(const char* name, CInstance* self, CInstance* other, VMBuffer* code, CValue* result,
             VMBuffer* debugLines, const char* sourceText) {
  if (!g_HooksInstalled) InstallHooks();
  if (g_TraceEnabled) g_DebugConsole->Output("script = %s\n", name != nullptr ? name : "");
  if (code == nullptr) return;
  if (code->address == 0) code->AssignAddress(0);

  alignas(16) uint8_t initial[kVMStackInitial + kGuard];
  // The bytes around the initial top read as 0 (a string-block copy would
  // cost more than the run of a short event).
  static_assert(64 + kGuard == 128);
#if defined(__SSE2__)
  __m128i* top = reinterpret_cast<__m128i*>(initial + kVMStackInitial - 64);
  const __m128i zero = _mm_setzero_si128();
  _mm_store_si128(top + 0, zero);
  _mm_store_si128(top + 1, zero);
  _mm_store_si128(top + 2, zero);
  _mm_store_si128(top + 3, zero);
  _mm_store_si128(top + 4, zero);
  _mm_store_si128(top + 5, zero);
  _mm_store_si128(top + 6, zero);
  _mm_store_si128(top + 7, zero);
#else
  memset(initial + kVMStackInitial - 64, 0, 64 + kGuard);
#endif

  VMFrame frame;  // every field set below
  frame.locals = nullptr;
  frame.operandSize = 0;
  frame.stackBase = initial;
  frame.stackEnd = initial + kVMStackInitial;
  frame.stackSize = kVMStackInitial;
  frame.heapBlock = nullptr;
  frame.callBase = 16;
  frame.pc = 0;
  frame.callDepth = 0;
  frame.script = nullptr;
  frame.codeHasWith = true;
  frame.codeBuffer = code;
  frame.code = code->data;
  frame.codeSize = code->data != nullptr ? (code->size & ~3) : 0;
  frame.entryDebugLines = debugLines;
  frame.entrySourceText = sourceText;
  frame.entryName = name;
  frame.self = self;
  frame.other = other;
  frame.callStateMark = static_cast<int32_t>(g_VMCallStates.size());
  frame.withMark = static_cast<int32_t>(g_VMWithInstances.size());
  frame.localsDepthAtEntry = g_VMLocalsDepth;
  if (g_VMDepth == 0) ++g_VMScriptGeneration;  // VM_ForgetScripts, without the call
  frame.depth = ++g_VMDepth;

  const int32_t savedArgCount = g_VMArgCount;
  VMFrame* const savedFrame = g_VMCurrentFrame;
  g_VMCurrentFrame = &frame;
  const VMXOp* xops = frame.codeSize > 0 ? TranslationFor(&frame, false) : nullptr;
  // Code that never names a local takes no locals list, as a script call
  // of it takes none (an event's code mostly names none).
  frame.locals = xops == nullptr || code->translation->usesLocals ? VM_NextLocals() : nullptr;
  // Anything may have written the argument slots since the last run.
  g_ArgumentsLive = 0xFFFFu;

  // Code with an internal form starts in it; the loop takes whatever that
  // leaves (the usual decoding, breakpoints, a stack to grow), unless the
  // code ran to its end.
  uint8_t* sp = frame.stackEnd - 16;
  if (xops != nullptr) sp = RunTranslated(&frame, sp, xops);
  if (xops == nullptr || static_cast<uint32_t>(frame.pc) < static_cast<uint32_t>(frame.codeSize) ||
      frame.callDepth != 0)
    sp = Run(&frame, sp);

  // Script calls still open (the code was stopped by an error): the
  // callers' argument slots come back, innermost first.  The stack top is
  // then inside a called script's part of the stack, where no value of
  // this code lies: the result is left as it was.
  const bool stoppedInCall = static_cast<int32_t>(g_VMCallStates.size()) > frame.callStateMark;
  while (static_cast<int32_t>(g_VMCallStates.size()) > frame.callStateMark) {
    VM_UnwindArguments(g_VMCallStates.back().callerArgumentsLive);
    g_VMCallStates.pop_back();
  }
  // The caller's own calls must look at every slot again: its code may
  // write them directly around this run.
  g_ArgumentsLive = 0xFFFFu;

  g_VMArgCount = savedArgCount;
  if (sp < frame.stackEnd - 16 && result != nullptr && !stoppedInCall) {
    result->Free();
    result->kind = VM_Load<int32_t>(sp);
    result->val = VM_Load<double>(sp + 8);
    result->str = result->kind == VALUE_STRING ? VMStrings::Take(VM_Load<uint32_t>(sp + 4)) : nullptr;
  }
  VMStrings::ReleaseDepth(frame.depth);
  g_VMWithInstances.resize(static_cast<size_t>(frame.withMark));
  g_VMLocalsDepth = frame.localsDepthAtEntry;
  if (frame.heapBlock != nullptr) MemoryManager::Free(frame.heapBlock);
  --g_VMDepth;
  g_VMCurrentFrame = savedFrame;
}
