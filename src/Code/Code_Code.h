// Compiled code: every piece of game logic, whether it arrives as bytecode
// in the game data or as code text at run time, is held in a CCode.  This
// file also holds the entry points that run a CCode (on the virtual machine,
// or on the tree interpreter under "-oldexec") and the sixteen global
// argument slots through which scripts receive their arguments.
#pragma once

#include <cstdint>

#include "Code/VM.h"
#include "Support/Code_Value.h"

class CInstance;
class VMBuffer;
class VMStringPool;
struct CodeNode;

enum : int32_t {
  eCodeKind_Program = 1,
  eCodeKind_Expression = 2,
  eCodeKind_Constant = 3,
};

// One entry of a native code table (name, and a function of self and other).
struct NativeCodeEntry {
  const char* name;
  void (*function)(CInstance* self, CInstance* other);
};

// What the game-data loader hands over for each code entry of the game file.
struct CodeEntryInfo {
  const char* name;
  uint32_t* words;               // the bytecode (bound in place by the loader)
  int32_t size;                  // bytes of bytecode
  uint32_t address;              // file offset of the first word: the code's synthetic address
  const VMStringPool* strings;   // the game's string table, which push.s indices name
  uint32_t* debugLines;          // debug-line entries (two words each), or null
  int32_t debugLineCount;
  const char* sourceText;        // source text from the debug side file, or null
};

class CCode {
 public:
  // Text form: kind 2 when isExpression else 1; not compiled yet.
  CCode(const char* text, bool isExpression);
  // Game-data form over code entry codeIndex (see Code_SetGameCode).
  CCode(int32_t codeIndex, bool isExpression);
  virtual ~CCode();
  CCode(const CCode&) = delete;
  CCode& operator=(const CCode&) = delete;

  // Compiles the text (the compiler); true on success.
  bool Compile(const char* name);
  // Records a compile or interpreter error at a character position.
  void ReportError(int32_t position, const char* message);
  // The value operators, reporting failures through ReportError.
  bool ApplyUnary(int32_t position, int32_t op, CValue& operand);
  bool ApplyBinary(int32_t position, int32_t op, CValue& left, const CValue& right);

  CCode* next = nullptr;          // g_CodeList chain
  int32_t kind = eCodeKind_Program;
  uint8_t compiled = 0;
  const char* text = "";
  CodeNode* root = nullptr;
  CValue constant;
  VMBuffer* code = nullptr;
  VMBuffer* debugInfo = nullptr;
  const char* sourceText = "";
  char* name = nullptr;
  int32_t codeIndex = -1;
  const NativeCodeEntry* native = nullptr;
  uint8_t fromText = 1;
  // The private copy of the source text kept for generated code.
  char* ownedSourceText = nullptr;
};

// Game-data code objects (codeIndex 0 or more), most recent first.
extern CCode* g_CodeList;
extern int32_t g_CodeListCount;

// The sixteen argument slots argument0..argument15 of the running code.
// A script call of the virtual machine gives the script a window of slots
// of its own and its return goes back to the caller's, which the call
// leaves as it is; g_Arguments names the running code's window.
constexpr int32_t kArgumentSlots = 16;
// A window of slots; the VM links the windows of its call levels, made on
// first use and kept (all real 0 while unused).
struct ArgumentWindow {
  CValue slots[kArgumentSlots];
  ArgumentWindow* up = nullptr;    // the next level's
  ArgumentWindow* down = nullptr;  // the previous level's
};
struct ArgumentSlots {
  CValue* slots;  // the slots of an ArgumentWindow
  ArgumentWindow* Window() const { return reinterpret_cast<ArgumentWindow*>(slots); }
  CValue& operator[](int32_t i) const { return slots[i]; }
  CValue* begin() const { return slots; }
  CValue* end() const { return slots + kArgumentSlots; }
};
extern ArgumentSlots g_Arguments;
// One bit per argument slot of the running code's window: a clear bit
// means the slot holds real 0 (kind real, no string, all-zero bits).
// Code_SetArgument sets its slot's bit; the VM keeps the mask exact enough
// while it runs its own script calls and sets every bit when a run starts
// and ends, so that code writing the slots directly outside a VM run need
// not keep it.
extern uint32_t g_ArgumentsLive;
extern uint8_t g_ArgumentRelative;
// 1: compiled code runs on the virtual machine; 0 ("-oldexec"): on the tree
// interpreter.
extern uint8_t g_UseVM;

// The game data's code entries and its optional native code table, set by
// the loader (the tables stay owned by it).
void Code_SetGameCode(const CodeEntryInfo* entries, int32_t count);
void Code_SetNativeTable(const NativeCodeEntry* entries, int32_t count);
int32_t Code_GameCodeCount();

// Releases a code tree; the compiler installs it.
extern void (*g_CodeReleaseTree)(CodeNode* root);
// Runs a compiled tree (the tree interpreter installs it): kind 1 or 2 code
// whose object is compiled, with self and other present.
extern bool (*g_CodeInterpretTree)(CCode* code, CInstance* self, CInstance* other, CValue* result);

// Code_Execute's run on the virtual machine, for code that is there: empty
// code does nothing, constant code gives its value, native code is called,
// the rest runs on the VM.  Inline, so that the step's event walks reach the
// VM without calls between.
inline void Code_ExecuteOnVM(CInstance* self, CInstance* other, CCode* code, CValue* result) {
  if (code->kind <= 0) return;
  if (code->kind == eCodeKind_Constant) {
    if (result != nullptr) result->Copy(code->constant);
    return;
  }
  if (code->native != nullptr) {
    if (code->native->function != nullptr) code->native->function(self, other);
  } else if (code->code != nullptr) {
    VM_Exec(code->name, self, other, code->code, result, code->debugInfo, code->sourceText);
  }
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, CValue* result);
bool Code_ExecuteWithErrors(CInstance* self, CInstance* other, CCode* code, CValue* result);
bool Code_Evaluate(CInstance* self, CInstance* other, CCode* code, CValue* result);
// Code_Evaluate with arguments in the sixteen slots, as scripts and the
// script-coded functions of extension packages are called: the slots are
// saved, the first argc receive copies of the arguments (a negative count is
// 0; arguments beyond the sixteenth are dropped), the rest the real 0, and
// argument_count reads the count kept; afterwards every slot and the count
// are back as they were, strings included.
bool Code_EvaluateWithArguments(CInstance* self, CInstance* other, CCode* code, int32_t argc, const CValue* args,
                                CValue* result);

void Code_SetArgument(int32_t index, int32_t kind, double real, const char* string);
void Code_GetArgument(int32_t index, int32_t* kind, double* real, char** string);
void Code_FreeArguments();

// The getters of the built-in variables argument0..argument15: each reads a
// copy of its slot.  The registry of built-in variables is handed these, and
// the VM, finding one of them as a variable's getter, reads the slot itself.
typedef bool (*CodeArgumentGetter)(CInstance* self, int32_t arrayIndex, CValue* out);
extern const CodeArgumentGetter g_CodeArgumentGetters[kArgumentSlots];
// Copies argument slot `index` (0..15) into out, its kind included.
bool Code_ReadArgument(int32_t index, CValue* out);
