// Room, game and transition built-ins: room changes and game end and
// restart are requests that the frame tick acts on after the step; saving
// is immediate, loading happens at the start of the next step.
#include "Function/Function_GameRoom.h"

#include <cstring>

#include "Graphics/Graphics_Services.h"
#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Room/Room_Main.h"
#include "Run/Run_Global.h"
#include "Run/Run_Save.h"

namespace {

// Arguments are rounded with Num::RoundToInt32 before being used as room numbers, kinds or
// buffers.
int32_t Int(const CValue& v) { return Num::RoundToInt32(v.val); }

// The room order's neighbour of a room, -1 past the ends or for a room that
// does not exist.
int32_t Neighbour(const CValue* args, bool next) {
  // -1 comes back when there is no room order, the room does not exist, or it is already the last
  // room (next) or the first (previous). With order 3, 5, 8: next of 5 asks Room_Next, next of 8
  // gives -1.
  const int32_t room = Int(args[0]);
  if (g_RoomOrder.empty() || !Room_Exists(room)) return -1;
  if (room == (next ? Room_Last() : Room_First())) return -1;
  return next ? Room_Next(room) : Room_Previous(room);
}

// --- Transitions ---------------------------------------------------------------------

constexpr int32_t kMaxTransitionKind = 999999;
// s_UserIds and s_UserNames are parallel arrays indexed by kind, both sized by s_UserCapacity; an
// unbound slot holds -1 and null.
int32_t s_UserCapacity = 0;
int32_t* s_UserIds = nullptr;
char** s_UserNames = nullptr;

// Kinds outside 1 to 999999 are ignored. The arrays grow to kind + 1000, so kind 5 in an empty
// table gives capacity 1005 with slots 0 to 1004 cleared, and later kinds below 1005 need no
// growth. Redefining a kind frees the old name before copying the new one, terminator included.
void StoreTransition(int32_t kind, const char* name, int32_t id) {
  if (kind < 1 || kind > kMaxTransitionKind) return;
  if (kind >= s_UserCapacity) {
    const int32_t capacity = kind + 1000;
    MemoryManager::SetLength(&s_UserIds, capacity, __FILE__, __LINE__);
    MemoryManager::SetLength(&s_UserNames, capacity, __FILE__, __LINE__);
    for (int32_t i = s_UserCapacity; i < capacity; ++i) {
      s_UserIds[i] = -1;
      s_UserNames[i] = nullptr;
    }
    s_UserCapacity = capacity;
  }
  s_UserIds[kind] = id;
  if (s_UserNames[kind] != nullptr) MemoryManager::Free(s_UserNames[kind]);
  s_UserNames[kind] = nullptr;
  if (name != nullptr) {
    const size_t n = strlen(name) + 1;
    s_UserNames[kind] = static_cast<char*>(MemoryManager::Alloc(static_cast<int>(n), __FILE__, __LINE__, false));
    memcpy(s_UserNames[kind], name, n);
  }
}

}  // namespace

bool TransFunctionExists(int32_t kind) {
  // Only the built-in kinds 1 to 21 answer true; kinds bound through transition_define are not
  // looked up here.
  if (kind >= 1 && kind <= 21) return true;
  g_DebugConsole->Output("TransFunctionExists()\n");
  return false;
}

bool GR_Transition_Define(int32_t kind, const char* name) {
  int32_t id = -1;
  // The script is looked up by name first; an unknown name stores nothing and answers false.
  if (name == nullptr || !Code_Function_Find(name, &id)) return false;
  StoreTransition(kind, name, id);
  return true;
}


int32_t GR_Transition_Capacity() { return s_UserCapacity; }
int32_t GR_Transition_UserId(int32_t kind) {
  // Kinds outside the table answer -1, the same value as an unbound slot.
  return kind >= 0 && kind < s_UserCapacity ? s_UserIds[kind] : -1;
}

// Every name and both arrays are freed, the table returns to empty, and the step count goes back
// to 80.
void GR_Transition_FreeAll() {
  for (int32_t i = 0; i < s_UserCapacity; ++i)
    if (s_UserNames[i] != nullptr) MemoryManager::Free(s_UserNames[i]);
  if (s_UserIds != nullptr) MemoryManager::Free(s_UserIds);
  if (s_UserNames != nullptr) MemoryManager::Free(s_UserNames);
  s_UserIds = nullptr;
  s_UserNames = nullptr;
  s_UserCapacity = 0;
  GR_Transition_Set_Steps(80);
}

// --- Handlers ------------------------------------------------------------------------

void F_RoomGoto(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  // The room number is read straight from args[0] with no count check; the change itself is only
  // requested here.
  Command_RoomGoto(Int(args[0]));
}

void F_RoomGotoPrevious(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  Command_RoomGotoPrevious();
}

void F_RoomGotoNext(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  Command_RoomGotoNext();
}

void F_RoomPrevious(CValue& result, CInstance*, CInstance*, int, CValue* args) { result.SetReal(Neighbour(args, false)); }

void F_RoomNext(CValue& result, CInstance*, CInstance*, int, CValue* args) { result.SetReal(Neighbour(args, true)); }

void F_RoomRestart(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  Command_RoomRestart();
}

void F_GameEnd(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  Command_GameEnd();
}

void F_GameRestart(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  Command_GameRestart();
}

void F_GameSave(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  // Only a single string argument reaches Run_SaveGame, and the answer is -1 in every case.
  if (argc == 1 && args[0].IsString()) Run_SaveGame(args[0].Text());
}

void F_GameLoad(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  // Like game_save, the load is only started for one string argument, and -1 is always answered.
  if (argc == 1 && args[0].IsString()) Run_LoadGame(args[0].Text());
}

void F_GameSaveBuffer(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  // The buffer forms need a single real argument, rounded to the buffer number.
  if (argc == 1 && args[0].IsReal()) Run_SaveGameBuffer(Int(args[0]));
}

void F_GameLoadBuffer(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (argc == 1 && args[0].IsReal()) Run_LoadGameBuffer(Int(args[0]));
}

void F_TransitionDefine(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  // A non-string second argument passes null, which GR_Transition_Define refuses, so the answer is
  // 0.
  result.SetReal(GR_Transition_Define(Int(args[0]), args[1].IsString() ? args[1].Text() : nullptr) ? 1.0 : 0.0);
}

void F_TransitionExists(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(TransFunctionExists(Int(args[0])) ? 1.0 : 0.0);
}

void F_Sleep(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  // The argument is in milliseconds, so 16.5 becomes 16500 microseconds, rounded to a 64-bit
  // integer.
  SleepMicroseconds(Num::RoundToInt64(args[0].val * 1000.0));
}
