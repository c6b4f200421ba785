// Game start and end and room switching.
#include "Run/Run_Game.h"

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Option/Option_Main.h"
#include "Particle/Particle_Services.h"
#include "Path/Path_Class.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Events.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Support/Support_RunOptions.h"

std::vector<CRoom*> g_RunRooms;
int32_t g_CurrentRoomIndex = 0;
std::vector<CInstance*> g_PersistentCarry;
bool g_GameStartFailed = false;
ExtensionHooks g_ExtensionHooks;

namespace {

// Every instance of a room's lists that follows the path leaves it.
void LeavePath(CRoom* room, int32_t index) {
  if (room == nullptr) return;
  // Both the active and the inactive lists are cleared, so deactivated instances lose the path as
  // well.
  for (CInstance* list : {room->activeHead, room->inactiveHead})
    for (CInstance* instance = list; instance != nullptr; instance = instance->i_next)
      if (instance->i_pathindex == index) instance->i_pathindex = -1;
}

// Instances of the current room and of every kept room leave a deleted path.
void LeavePathEverywhere(int32_t index) {
  LeavePath(g_CurrentRoom, index);
  // The current room is skipped here because it also sits in a slot of g_RunRooms and was already
  // handled above.
  for (CRoom* room : g_RunRooms)
    if (room != g_CurrentRoom) LeavePath(room, index);
}

// This static object's constructor installs LeavePathEverywhere into g_PathLeaveAll while the
// program is being initialised.
struct PathLeaveInstaller {
  PathLeaveInstaller() { g_PathLeaveAll = LeavePathEverywhere; }
} s_PathLeaveInstaller;

void* g_DebugForm = nullptr;

void DeleteCarried() {
  for (CInstance* instance : g_PersistentCarry) delete instance;
  g_PersistentCarry.clear();
}

// The current room is one of the slots, so it is deleted here too; clearing g_CurrentRoom keeps a
// dangling pointer out of reach.
void DeleteRunRooms() {
  for (CRoom*& room : g_RunRooms) {
    delete room;
    room = nullptr;
  }
  g_RunRooms.clear();
  g_CurrentRoom = nullptr;
}

// The instance's creation code, with the instance as self and other.
void RunCreationCode(CInstance* instance) {
  if (instance->i_creationcode == nullptr) return;
  CValue result;
  Code_ExecuteWithErrors(instance, instance, instance->i_creationcode, &result);
}

CInstance* FindActiveById(CRoom* room, int32_t id) {
  for (CInstance* instance = room->activeHead; instance != nullptr; instance = instance->i_next)
    if (instance->i_id == id) return instance;
  return nullptr;
}

// These are the instances a kept room holds on to. Persistent ones travel as copies instead.
// EndRoom and StartRoom test the same set, so the instances taken out of the object lists and the
// id table are the ones put back.
bool Kept(const CInstance* instance) {
  return !instance->i_marked && !instance->i_deactivated && !instance->i_persistent;
}

}  // namespace

void StartGame() {
  g_DebugConsole->Output("StartGame()\n");
  g_GameStartFailed = false;
  Object_BuildEventLists();
  g_Score = 0;
  g_Lives = -1;
  g_CursorSprite = -1;
  g_StepCount = 0;
  g_TransitionKind = 0;
  if (g_DebugMode && g_DebugForm == nullptr) {
    g_DebugConsole->Output("Create Debug Form\n");
    g_DebugForm = DebugForm_Create();
  }
  RunLibraryInitCode();
  // A failing extension init returns before the rooms are reset. The fatal room code then makes
  // the frame loop stop.
  if (g_ExtensionHooks.runInit != nullptr && !g_ExtensionHooks.runInit()) {
    g_GameStartFailed = true;
    g_NewRoom = kNewRoomFatal;
    return;
  }
  Window_SetCursor(g_ShowCursor ? 0 : -1);
  DeleteRunRooms();
  // There is one null slot per room; a slot is filled when its room is first entered.
  g_RunRooms.assign(static_cast<size_t>(Room_Count()), nullptr);
  DeleteCarried();
  if (g_RoomOrder.empty()) {
    // A game always has a first room; without one it cannot start.
    g_DebugConsole->Output("Bad game data: the room order is empty\n");
    Error_ExitProcess(1);
    return;
  }
  StartRoom(Room_First(), true);
  g_DebugConsole->Output("StartGame() - DONE\n");
  MemoryManager::DumpMemory();
}

void EndGame() {
  if (g_DebugMode && g_DebugForm != nullptr) {
    DebugForm_Delete(g_DebugForm);
    g_DebugForm = nullptr;
  }
  // Passing true runs the game-end event after the room-end event, and it also lets a kept room
  // release its instances before every room is deleted.
  EndRoom(true);
  DeleteRunRooms();
  if (g_ExtensionHooks.runFinal != nullptr && g_ExtensionHooks.runFinal()) Window_SetCursor(0);
}

void EndRoom(bool gameEnd) {
  CRoom* room = g_CurrentRoom;
  if (room == nullptr) return;
  room->RemoveDestroyedInstances();
  // PerformEventAll does nothing while a room change is pending. The pending target is therefore
  // cleared for the two events and restored afterwards, so the frame loop still switches rooms.
  const int32_t pending = g_NewRoom;
  g_NewRoom = -1;
  PerformEventAll(ev_other, 5);
  if (gameEnd) PerformEventAll(ev_other, 3);
  g_NewRoom = pending;
  IO_ClearVirtualKeys();

  // Persistent instances travel as copies; the originals leave the room.
  DeleteCarried();
  g_PersistentCarry.reserve(10);
  // The next node is read first because persistent originals are deleted inside the loop.
  for (CInstance* instance = room->activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    if (!instance->i_marked && !instance->i_deactivated && instance->i_persistent) {
      // The copy keeps the original's id and object index, and Assign copies the rest of its
      // state.
      CInstance* copy = new CInstance(instance->i_x, instance->i_y, instance->i_id, instance->i_objindex, false);
      copy->Assign(instance, false);
      g_PersistentCarry.push_back(copy);
      room->UnlinkActive(instance);
      instance->i_marked = 1;
      ++g_InstanceMarks;
      if (instance->i_object != nullptr) instance->i_object->RemoveInstance(instance);
      g_InstanceIdHash.Remove(instance);
      // Out of every list, nothing refers to it any more.
      delete instance;
    }
    instance = next;
  }

  const size_t slot = static_cast<size_t>(g_CurrentRoomIndex);
  // A room that is not persistent is deleted. Its slot is cleared only when the slot still holds
  // this room, so the next visit builds the room fresh from its template.
  if (!room->persistent) {
    if (slot < g_RunRooms.size() && g_RunRooms[slot] == room) g_RunRooms[slot] = nullptr;
    delete room;
    g_CurrentRoom = nullptr;
    return;
  }
  // A kept room's instances wait, outside the object lists and the id table,
  // until the room is entered again.
  for (CInstance* instance = room->activeHead; instance != nullptr; instance = instance->i_next) {
    if (!Kept(instance)) continue;
    if (instance->i_object != nullptr) instance->i_object->RemoveInstance(instance);
    g_InstanceIdHash.Remove(instance);
  }
}

void StartRoom(int32_t index, bool gameStart) {
  g_NewRoom = -1;
  IO_Clear();
  Effect_Clear();
  // A negative index still clears input and effects, but it enters no room.
  if (index < 0) return;
  // The room's instances are made next: from their pools in address order.
  Instance_SortFreeBlocks();
  if (g_RunRooms.size() <= static_cast<size_t>(index)) g_RunRooms.resize(static_cast<size_t>(index) + 1, nullptr);
  g_CurrentRoomIndex = index;
  CRoom* room = g_RunRooms[static_cast<size_t>(index)];
  // Only a fresh room, built from the room data, runs create events and the room creation code. A
  // kept room puts its waiting instances back into their object lists and the id table.
  const bool fresh = room == nullptr;
  if (fresh) {
    room = new CRoom();
    g_RunRooms[static_cast<size_t>(index)] = room;
    room->CopyFrom(Room_Get(index), true);
  } else {
    for (CInstance* instance = room->activeHead; instance != nullptr; instance = instance->i_next) {
      if (!Kept(instance)) continue;
      if (instance->i_object != nullptr) instance->i_object->AddInstance(instance);
      g_InstanceIdHash.Insert(instance);
    }
  }
  g_CurrentRoom = room;
  Room_SetWindowSize(room);

  for (CInstance* carried : g_PersistentCarry) {
    CInstance* existing = FindActiveById(room, carried->i_id);
    // An instance already in the room with the carried id takes over the carried state.
    if (existing != nullptr) {
      existing->Assign(carried, true);
      existing->i_carried = 1;
    } else {
      CInstance* instance = room->AddInstance(carried->i_x, carried->i_y, carried->i_objindex);
      // Otherwise a new instance is made and then takes the carried id. It leaves the id table
      // under its new id and re-enters it under the carried id.
      g_InstanceIdHash.Remove(instance);
      instance->Assign(carried, true);
      g_InstanceIdHash.Insert(instance);
      instance->i_carried = 1;
      g_DepthChangeList.AddOnce(instance);
    }
    // Each carried copy is deleted whichever way it was placed.
    delete carried;
  }
  g_PersistentCarry.clear();

  if (fresh) {
    // From the greatest depth towards the smallest.
    std::vector<CInstance*> snapshot;
    snapshot.reserve(static_cast<size_t>(room->activeCount));
    for (CInstance* instance = room->activeTail; instance != nullptr; instance = instance->i_prev) {
      instance->i_created = 0;
      snapshot.push_back(instance);
    }
    for (CInstance* instance : snapshot) {
      // Carried instances already ran their create event in an earlier room; their flag is only
      // cleared here.
      if (instance->i_carried) {
        instance->i_carried = 0;
        continue;
      }
      if (instance->i_marked || instance->i_deactivated) continue;
      // g_CreateEventFirst decides whether the object's create event runs before or after the
      // instance's creation code.
      if (g_CreateEventFirst) {
        PerformEvent(instance, instance, instance->i_objindex, ev_create, 0);
        RunCreationCode(instance);
      } else {
        RunCreationCode(instance);
        PerformEvent(instance, instance, instance->i_objindex, ev_create, 0);
      }
      instance->i_created = 1;
    }
  }

  // The order is create events, then game start, then the room creation code, then room start; the
  // room is drawn only if no room change was requested.
  if (gameStart) PerformEventAll(ev_other, 2);

  if (fresh && room->creationCode != nullptr && room->creationCode->code != nullptr) {
    CInstance* temporary = new CInstance(0.0f, 0.0f, 0, 0, false);
    CValue result;
    Code_ExecuteWithErrors(temporary, temporary, room->creationCode->code, &result);
    delete temporary;
  }

  PerformEventAll(ev_other, 4);
  if (g_NewRoom == -1 && g_DrawEnabled) DrawRoom();
}

// Deletes copies still waiting to travel, as at shutdown.
void Run_DeletePersistentInstances() { DeleteCarried(); }
