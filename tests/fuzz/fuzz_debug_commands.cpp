// Bytes from a debugger connection, in pieces whose sizes come from the
// input: the command walk, and every command carried out (status, pause,
// steps, breakpoints at any address, game info, and watch lists whose
// lengths and texts come from the input, compiled and run silently).
#include <cstddef>
#include <cstdint>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "Debug/Debug_Link.h"
#include "Networking/Network_Internal.h"
#include "Networking/Network_Server.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Variable/Variable_Main.h"

namespace {

void F_Any(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(1); }
void Quit(int) {}

bool Setup() {
  g_ErrorHooks.exitProcess = Quit;
  g_ShowErrors = 0;
  g_UseVM = 1;
  Variable_BuiltIn_Init();
  Run_ClearPendingLists();
  Variable_Init();
  VM_Init();
  Code_Constant_Init();
  Code_Function_Add("f", F_Any, -1);
  Object_Init();
  g_NetworkDebugHooks.command = Debug_ProcessCommand;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  if (size < 1 || size > 65536) return 0;
  const uint8_t step = data[0];
  ++data;
  --size;
  {
    NetworkPollScope scope;
    CSocket* socket = new CSocket(eNetworkSocket_TCP);
    socket->debugLink = true;
    socket->state = eNetworkState_Connected;
    size_t at = 0;
    uint32_t piece = step;
    while (at < size) {
      piece = piece * 1103515245u + 12345u;
      size_t n = 1 + (piece >> 16) % 512;
      if (n > size - at) n = size - at;
      uint8_t* room = socket->pending.Reserve(n);
      for (size_t i = 0; i < n; ++i) room[i] = data[at + i];
      socket->pending.Resize(socket->pending.Size() + n);
      at += n;
      VM_DisarmBreakpoints();
      const bool intact = Network_DeliverDebugStream(socket);
      VM_ArmBreakpoints();
      if (!intact) break;
    }
    Network_DeleteSocket(socket);
  }
  VM_DisarmBreakpoints();
  VM_ResetBreakpoints();
  g_DebugPaused = 0;
  g_VMBreakPending = 0;
  g_VMStepLine = 0;
  Error_Reset();
  Variable_Init();
  return 0;
}
