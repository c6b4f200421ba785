// Saved games from outside bytes: the check walks them, and a saved game
// that passes is restored into a running room over a small object table.
// Nothing may crash, read outside the data or leak past the next input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_Game.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_Save.h"
#include "Support/Support_Buffer.h"
#include "Variable/Variable_Main.h"

namespace {

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  Variable_BuiltIn_Init();
  Run_ClearPendingLists();  // the instance world
  Variable_Init();
  Run_InitGlobals();
  Object_Init();
  Object_Add();
  Object_Add();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetUpOnce();
  if (size == 0 || size > (1 << 20)) return 0;
  g_RunRooms.assign(1, new CRoom());
  g_CurrentRoom = g_RunRooms[0];
  g_CurrentRoomIndex = 0;

  const int32_t id = Buffer_Create(static_cast<int32_t>(size), eBuffer_Fixed, size % 11 == 0 ? 4 : 1);
  std::memcpy(Buffer_Get(id)->data, data, size);
  Run_LoadGameBuffer(id);
  Run_PerformQueuedLoad();

  for (CRoom*& room : g_RunRooms) {
    delete room;
    room = nullptr;
  }
  g_RunRooms.clear();
  g_CurrentRoom = nullptr;
  InstanceIdHash_DeleteAll();
  Run_ClearPendingLists();
  Buffer_FreeAll();
  return 0;
}
