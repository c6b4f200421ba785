/*
 * Holds compiled code objects and runs them. A CCode comes either from code text (kind 1 or 2,
 * compiled later by CCode::Compile) or from a game-data entry or native table row, which the index
 * constructor binds and links into g_CodeList. Code_Execute chooses the virtual machine or the
 * tree interpreter by g_UseVM, and the Evaluate wrappers build on it, turning failures into
 * reports or the string "ERROR". The sixteen argument slots are shared global state:
 * Code_EvaluateWithArguments saves and restores them around a call, and Code_SetArgument keeps
 * g_ArgumentsLive in step.
 */
#include "Code/Code_Code.h"

#include <cstring>
#include <type_traits>

#include "Code/Code_Error.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Platform/MemoryManager.h"

// Head of the chain of game-data code objects: the index constructor pushes at the front and the
// destructor unlinks, so g_CodeListCount tracks the chain's length.
CCode* g_CodeList = nullptr;
int32_t g_CodeListCount = 0;
namespace {
// The slots of code that no script call of the VM runs.
ArgumentWindow g_BaseArguments;
static_assert(std::is_standard_layout_v<ArgumentWindow>);  // the slots are where the window is
}  // namespace
// Starts at the base window; Window() casts the slots pointer back to its ArgumentWindow, which
// works only because slots is the window's first member.
ArgumentSlots g_Arguments = {g_BaseArguments.slots};
// All bits set, so no slot is assumed to hold real 0 until a run narrows the mask.
uint32_t g_ArgumentsLive = 0xFFFFu;
uint8_t g_ArgumentRelative = 0;
uint8_t g_UseVM = 1;
// Both hooks stay null until CCode::Compile installs them; while the release hook is null, the
// destructor only clears root.
void (*g_CodeReleaseTree)(CodeNode* root) = nullptr;
bool (*g_CodeInterpretTree)(CCode* code, CInstance* self, CInstance* other, CValue* result) = nullptr;

namespace {

// Tables owned by the loader; each count is 0 whenever its table is null, so the index constructor
// then matches no index.
const CodeEntryInfo* g_GameCode = nullptr;
int32_t g_GameCodeCount = 0;
const NativeCodeEntry* g_NativeTable = nullptr;
int32_t g_NativeCount = 0;

// Returns null for null; otherwise a MEM_ALLOC copy including the terminator, which the destructor
// frees with MemoryManager::Free.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t len = strlen(text);
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  memcpy(copy, text, len + 1);
  return copy;
}

}  // namespace

void Code_SetGameCode(const CodeEntryInfo* entries, int32_t count) {
  g_GameCode = entries;
  // A null table or a count of 0 or less gives count 0.
  g_GameCodeCount = entries != nullptr && count > 0 ? count : 0;
}

void Code_SetNativeTable(const NativeCodeEntry* entries, int32_t count) {
  g_NativeTable = entries;
  g_NativeCount = entries != nullptr && count > 0 ? count : 0;
}

int32_t Code_GameCodeCount() { return g_GameCodeCount; }

// text is not copied: sourceText aliases the caller's text (or "") until Compile makes a private
// copy. codeIndex -1 keeps the object off g_CodeList.
CCode::CCode(const char* codeText, bool isExpression) {
  kind = isExpression ? eCodeKind_Expression : eCodeKind_Program;
  text = codeText != nullptr ? codeText : "";
  sourceText = text;
  codeIndex = -1;
  fromText = 1;
}

CCode::CCode(int32_t index, bool isExpression) {
  kind = isExpression ? eCodeKind_Expression : eCodeKind_Program;
  fromText = 0;
  compiled = 1;
  codeIndex = index;
  text = "";
  // When a native table is set it decides alone: the game code entries are not consulted for any
  // index.
  if (g_NativeTable != nullptr) {
    // A native table names the code of an index by its entry; an index
    // outside it has no code.
    if (index >= 0 && index < g_NativeCount) {
      native = &g_NativeTable[index];
      name = CopyText(native->name);
    }
  } else if (index >= 0 && index < g_GameCodeCount) {
    const CodeEntryInfo& entry = g_GameCode[index];
    // The buffer wraps the loader's words in place, tagged with the entry's file offset as its
    // address.
    code = new VMBuffer(entry.words, entry.size, entry.strings, entry.address);
    name = CopyText(entry.name);
    if (entry.sourceText != nullptr) text = entry.sourceText;
    // Each debug line entry is two 32-bit words, so the byte size is count times 8: 3 entries give
    // 24 bytes.
    if (entry.debugLines != nullptr && entry.debugLineCount > 0)
      debugInfo = new VMBuffer(entry.debugLines, entry.debugLineCount * 8, nullptr, 0);
  }
  sourceText = text;
  // Every index of 0 or more is linked, even one that matched no entry and so has no code or name.
  if (codeIndex >= 0) {
    next = g_CodeList;
    g_CodeList = this;
    ++g_CodeListCount;
  }
}

CCode::~CCode() {
  // Only game-data objects were linked; walking the pointer to each link removes the head with no
  // special case.
  if (fromText == 0 && codeIndex >= 0) {
    for (CCode** link = &g_CodeList; *link != nullptr; link = &(*link)->next) {
      if (*link == this) {
        *link = next;
        --g_CodeListCount;
        break;
      }
    }
  }
  // The tree goes back through the compiler's hook; only compiled objects own one.
  if (compiled && root != nullptr) {
    if (g_CodeReleaseTree != nullptr) g_CodeReleaseTree(root);
    root = nullptr;
  }
  constant.Free();
  delete code;
  code = nullptr;
  delete debugInfo;
  debugInfo = nullptr;
  // name and ownedSourceText are this object's own allocations; text and sourceText point into
  // caller or loader storage (or into ownedSourceText), so they are not freed separately.
  if (name != nullptr) MemoryManager::Free(name);
  name = nullptr;
  if (ownedSourceText != nullptr) MemoryManager::Free(ownedSourceText);
  ownedSourceText = nullptr;
}

void CCode::ReportError(int32_t position, const char* message) {
  // The code text and kind go with the position so the reporter can place the error.
  Error_ReportCodeError(text, kind, position, message);
}

// On failure the message Value_ApplyUnary gave is reported at position and false returned.
bool CCode::ApplyUnary(int32_t position, int32_t op, CValue& operand) {
  const char* message = nullptr;
  if (Value_ApplyUnary(op, operand, &message)) return true;
  ReportError(position, message);
  return false;
}

bool CCode::ApplyBinary(int32_t position, int32_t op, CValue& left, const CValue& right) {
  const char* message = nullptr;
  if (Value_ApplyBinary(op, left, right, &message)) return true;
  ReportError(position, message);
  return false;
}

// ---------------------------------------------------------------------------
// Running

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, CValue* result) {
  // The latch is cleared first so any error reported afterwards belongs to this run; null code
  // counts as success.
  Error_ClearLatch();
  if (code == nullptr) return true;
  if (g_UseVM) {
    // The VM path always returns true: the outcome of the VM run is not passed back through this
    // return.
    Code_ExecuteOnVM(self, other, code, result);
    return true;
  }

  // The tree interpreter.
  if (!code->compiled) {
    code->ReportError(0, "Internal Error: Executing non-compiled code->");
    return false;
  }
  if (code->kind == eCodeKind_Constant) {
    if (result != nullptr) result->Copy(code->constant);
    return true;
  }
  // Unlike constant code, tree code needs both instances.
  if (self == nullptr || other == nullptr) {
    code->ReportError(0, "Internal Error: Executing code for nil instance.");
    return false;
  }
  // Game-data code has no root, so it never reaches the hook.
  if (g_CodeInterpretTree != nullptr && code->root != nullptr) return g_CodeInterpretTree(code, self, other, result);
  // A program without a tree is reported; an expression without one fails without a report.
  if (code->kind == eCodeKind_Program) {
    // Bytecode from the game data has no tree to interpret.
    code->ReportError(0, "This is not a program.");
  }
  return false;
}

bool Code_ExecuteWithErrors(CInstance* self, CInstance* other, CCode* code, CValue* result) {
  // On failure the latched error is reported and then cleared, so the next run starts without it.
  if (Code_Execute(self, other, code, result)) return true;
  Error_ReportRunTime(g_LastError, false);
  Error_ClearLatch();
  return false;
}

bool Code_Evaluate(CInstance* self, CInstance* other, CCode* code, CValue* result) {
  if (Code_Execute(self, other, code, result)) return true;
  // The failure value is the string "ERROR", which callers such as the constant table store as a
  // value.
  if (result != nullptr) result->SetString("ERROR");
  return false;
}

bool Code_EvaluateWithArguments(CInstance* self, CInstance* other, CCode* code, int32_t argc, const CValue* args,
                                CValue* result) {
  // Each call keeps its own copy of all sixteen slots, so nested calls give
  // every caller its arguments back.
  struct Saved {
    int32_t kind;
    double real;
    char* string;
  } saved[kArgumentSlots];
  // Strings are duplicated, because the slots are freed below and the saved copies must survive
  // until the restore.
  for (int32_t i = 0; i < kArgumentSlots; i++) {
    saved[i].kind = g_Arguments[i].kind;
    saved[i].real = g_Arguments[i].val;
    saved[i].string = Value_DupString(g_Arguments[i].str);
  }
  // Clamping: argc 20 passes 16 arguments, argc -1 passes none.
  if (argc < 0) argc = 0;
  if (argc > kArgumentSlots) argc = kArgumentSlots;
  for (int32_t i = 0; i < argc; i++) {
    g_Arguments[i].Free();
    g_Arguments[i].kind = args[i].kind;
    g_Arguments[i].val = args[i].val;
    g_Arguments[i].str = Value_DupString(args[i].str);
  }
  // Slots past argc are freed and set to real 0, so a script cannot see a caller's leftover
  // values.
  for (int32_t i = argc; i < kArgumentSlots; i++) {
    g_Arguments[i].Free();
    g_Arguments[i].kind = VALUE_REAL;
    g_Arguments[i].val = 0.0;
  }
  g_ArgumentsLive = 0xFFFFu;  // written directly
  // argument_count reads the count of the innermost call, as a script call
  // of the virtual machine sets it; the caller's comes back afterwards.
  const int32_t savedArgCount = g_VMArgCount;
  g_VMArgCount = argc;

  const bool ok = Code_Evaluate(self, other, code, result);
  g_VMArgCount = savedArgCount;

  // The saved duplicates are handed back to the slots as they are, not copied again.
  for (int32_t i = 0; i < kArgumentSlots; i++) {
    g_Arguments[i].Free();
    g_Arguments[i].kind = saved[i].kind;
    g_Arguments[i].val = saved[i].real;
    g_Arguments[i].str = saved[i].string;
  }
  // Every slot was written directly, so the mask is reset to all live.
  g_ArgumentsLive = 0xFFFFu;
  return ok;
}

// ---------------------------------------------------------------------------
// Argument slots

void Code_SetArgument(int32_t index, int32_t kind, double real, const char* string) {
  // An index outside 0..15 is ignored.
  if (index < 0 || index >= kArgumentSlots) return;
  g_ArgumentsLive |= 1u << index;
  CValue& slot = g_Arguments[index];
  slot.kind = kind;
  slot.val = real;
  // A null or empty string leaves the slot with no string; kind is set again after Free so the
  // slot keeps the kind given.
  if (string == nullptr || string[0] == 0) {
    slot.Free();
    slot.kind = kind;
    return;
  }
  size_t len = strlen(string);
  // The slot's buffer is reused when MemoryManager::GetSize shows room for the terminator: a
  // 10-byte buffer takes a 9-character string.
  if (slot.str == nullptr || MemoryManager::GetSize(slot.str) < static_cast<int>(len + 1)) {
    slot.Free();
    slot.kind = kind;
    slot.str = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  }
  memcpy(slot.str, string, len + 1);
}

// An index outside 0..15 leaves all three outputs untouched. *string is the caller's buffer,
// reused, replaced or freed here.
void Code_GetArgument(int32_t index, int32_t* kind, double* real, char** string) {
  if (index < 0 || index >= kArgumentSlots) return;
  const CValue& slot = g_Arguments[index];
  *kind = slot.kind;
  *real = slot.val;
  const char* s = slot.str;
  // An empty slot string frees the caller's buffer and hands back null, never "".
  if (s == nullptr || s[0] == 0) {
    if (*string != nullptr) MemoryManager::Free(*string);
    *string = nullptr;
    return;
  }
  size_t len = strlen(s);
  if (*string == nullptr || MemoryManager::GetSize(*string) < static_cast<int>(len + 1)) {
    if (*string != nullptr) MemoryManager::Free(*string);
    *string = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  }
  memcpy(*string, s, len + 1);
}

bool Code_ReadArgument(int32_t index, CValue* out) {
  // index is not checked: it must be 0..15. kind is set after the copy so the slot's kind is kept
  // exactly.
  out->Free();
  out->Copy(g_Arguments[index]);
  out->kind = g_Arguments[index].kind;
  return true;
}

namespace {
// One function per slot, so each getter is a distinct pointer the VM can match to its slot.
template <int N>
bool ArgumentGetter(CInstance*, int32_t, CValue* out) {
  return Code_ReadArgument(N, out);
}
}  // namespace

const CodeArgumentGetter g_CodeArgumentGetters[kArgumentSlots] = {
    ArgumentGetter<0>,  ArgumentGetter<1>,  ArgumentGetter<2>,  ArgumentGetter<3>,
    ArgumentGetter<4>,  ArgumentGetter<5>,  ArgumentGetter<6>,  ArgumentGetter<7>,
    ArgumentGetter<8>,  ArgumentGetter<9>,  ArgumentGetter<10>, ArgumentGetter<11>,
    ArgumentGetter<12>, ArgumentGetter<13>, ArgumentGetter<14>, ArgumentGetter<15>};

// Frees the strings of the window g_Arguments names at the time, not of other linked windows.
void Code_FreeArguments() {
  for (CValue& slot : g_Arguments) slot.Free();
}
