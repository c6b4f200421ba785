// Runs arbitrary words as bytecode: whatever stored code holds, the VM must
// stop with an error or finish, never read or write outside its memory.
// Backward branches are turned forward so that every run ends.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Variable/Variable_Main.h"

namespace {

void F_Echo(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (argc > 0) result.Copy(args[0]);
}

void Quit(int) {}

// Script 0 (call.i 100000) is the code being run, so calls recurse until
// the code returns or the stack runs out; any other script is missing.
CCode* g_Self = nullptr;
bool LookupScript(int32_t index, CCode** code, const char** name) {
  if (index != 0 || g_Self == nullptr) return false;
  *code = g_Self;
  *name = "fuzz";
  return true;
}

bool SetArgument(CInstance*, int32_t, const CValue* v) {
  Code_SetArgument(1, v->kind, v->val, v->str);
  return true;
}

bool Setup() {
  g_ErrorHooks.exitProcess = Quit;
  // argument0 reads through the VM's own getter; argument1 also has a
  // setter, so code can leave slots in use behind a call.
  Variable_BuiltIn_Provide("argument0", g_CodeArgumentGetters[0], nullptr);
  Variable_BuiltIn_Provide("argument1", g_CodeArgumentGetters[1], SetArgument);
  g_VMScriptLookup = LookupScript;
  Variable_BuiltIn_Init();
  Variable_Init();
  VM_Init();
  Code_Function_Add("echo", F_Echo, -1);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  if (size < 4 || size > 4096) return 0;
  std::vector<uint32_t> words(size / 4);
  memcpy(words.data(), data, words.size() * 4);
  for (uint32_t& w : words) {
    uint32_t op = w >> 24;
    if ((op == eOp_B || op == eOp_Bt || op == eOp_Bf || op == eOp_PopEnv || op == eOp_PushEnv) &&
        VM_BranchCount(w) <= 0)
      w = (w & 0xFF000000u) | 1u;
  }
  VMStringPool strings;
  strings.AddBorrowed("text");
  strings.AddBorrowed(nullptr);
  VMBuffer code(words.data(), static_cast<int32_t>(words.size() * 4), &strings, 0);
  CCode script("", false);
  script.code = &code;
  g_Self = &script;
  g_VMSilentErrors = (size & 4) != 0;
  CValue result;
  VM_Exec("fuzz", nullptr, nullptr, &code, &result, nullptr, "");
  g_Self = nullptr;
  script.code = nullptr;
  Code_FreeArguments();
  Error_Reset();
  return 0;
}
