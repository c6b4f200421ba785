// The game data file from outside bytes: both passes over the image (the
// header pass with its code, string and variable chunks, the chunk pass with
// every loader and the function binding), the code objects made over what
// was loaded, the extension packages prepared, and the same bytes read as a
// debug side file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Extension/Extension_Services.h"
#include "Platform/Console.h"
#include "Variable/Code_Variable.h"
#include "Runner/Runner_Load.h"
#include "Script/Script_Main.h"
#include "Variable/Variable_Main.h"

namespace {
std::string g_Discard;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    Console_SetCapture(&g_Discard);
    Variable_BuiltIn_Init();
    started = true;
  }
  g_Discard.clear();
  Loader_Reset();
  Error_Reset();
  Code_Function_Free();
  Code_Variable_Free();

  std::vector<uint8_t> bytes(data, data + size);
  g_DebugImage.Assign(bytes);
  LoadDebugInfo(g_DebugImage);
  g_GameImage.Assign(std::move(bytes));
  if (LoadGameHeader(g_GameImage) && ProcessGameChunks(g_GameImage)) {
    for (int32_t i = 0; i < g_CodeCount; i++) {
      CCode code(i, false);
      (void)code;
    }
    Extension_Prepare();
  }
  Script_FreeAll();
  Loader_Reset();
  g_GameImage.Clear();
  g_DebugImage.Clear();
  return 0;
}
