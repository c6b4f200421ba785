// Stand-ins for the built-in function families and the platform-services
// group until those subsystems are built.  Registration routines register
// nothing, hooks do nothing.
#include "Function/Function_Services.h"
#include "Platform/Mutex.h"
#include "Run/Run_Async.h"


void TobuFunctions_ProcessCallbacks() {}  // stand-in until the script callback queue is built

namespace {

// The step's completion pass runs the queued script callbacks first.
struct CallbacksInstaller {
  CallbacksInstaller() { g_AsyncScriptCallbacks = TobuFunctions_ProcessCallbacks; }
} s_CallbacksInstaller;

}  // namespace

// Stand-ins until the script callback queue and its mutexes are built; weak,
// so the real ones take their place.
__attribute__((weak)) Mutex* Mutex_Create(const char*) { return nullptr; }
__attribute__((weak)) void Mutex_Lock(Mutex*) {}
__attribute__((weak)) void Mutex_Unlock(Mutex*) {}
