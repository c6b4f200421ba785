// Stand-ins for the extension packages until they are built: there are no
// packages and no extension functions.
#include "Extension/Extension_Services.h"

#include "Code/Code_Function.h"

bool g_NoExternalCalls = false;

bool Extension_Load(uint32_t, uint32_t, const GameImage&) { return true; }  // stand-in: accepts the chunk
bool Extension_Prepare() { return true; }           // stand-in: nothing to prepare
bool Extension_RunInitFunctions() { return true; }  // stand-in: no packages
bool Extension_RunFinalFunctions() { return false; }  // stand-in: no packages, nothing ran
int32_t Extension_FindFunction(const char*) { return -1; }  // stand-in: no functions
int32_t Extension_GetArgCount(int32_t) { return -100; }     // stand-in: no functions
bool Extension_IsScript(int32_t) { return false; }          // stand-in: no functions
CCode* Extension_GetCode(int32_t) { return nullptr; }       // stand-in: no functions
// Stand-in: no functions, so nothing can run.
bool Extension_CallScript(int32_t, CInstance*, CInstance*, int32_t, CValue*, CValue*) { return false; }
// Stand-in: no functions; the result is left untouched.
int32_t Extension_CallExternal(int32_t, int32_t, CValue*, CValue*) { return 0; }

namespace {

// The interpreters reach the extension functions through the function
// table's extension calls, installed when this code starts.
struct ExtensionCallInstaller {
  ExtensionCallInstaller() {
    g_ExtensionCallScript = Extension_CallScript;
    g_ExtensionCallExternal = Extension_CallExternal;
  }
} s_ExtensionCallInstaller;

}  // namespace
