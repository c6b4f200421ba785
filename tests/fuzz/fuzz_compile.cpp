// Compiles arbitrary code text, as a program and as an expression, through
// every phase including bytecode generation, without running it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Variable/Variable_Main.h"

namespace {

void F_Any(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(0); }

bool Init() {
  Variable_BuiltIn_Init();
  Variable_Init();
  Code_Constant_Init();
  Code_Function_Add("f", F_Any, -1);
  Code_Function_Add("g", F_Any, 2);
  Code_Function_Add("h", F_Any, 0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialised = Init();
  (void)initialised;
  const std::string text(reinterpret_cast<const char*>(data), size);
  g_UseVM = 1;
  for (bool expression : {false, true}) {
    CCode code(text.c_str(), expression);
    code.Compile("Fuzz");
  }
  // The global flags that globalvar sets grow with every new name; start
  // each input afresh.
  Variable_Init();
  return 0;
}
