// The room table: definitions by index, their names, the room order, the
// ROOM chunk, compiling the creation codes before the game starts, and the
// definitions made at run time (add, duplicate, assign); the running room,
// and what the layers below read of it.
#include "Room/Room_Main.h"

#include <cstdio>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Physics/Physics_Services.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

std::vector<CRoom*> g_Rooms;
std::vector<std::optional<std::string>> g_RoomNames;
std::vector<int32_t> g_RoomOrder;
int32_t g_LastInstanceId = 100000;
int32_t g_LastTileId = 10000000;
CRoom* g_CurrentRoom = nullptr;

namespace {

// The running room for the layers below (the mouse mapping through the
// views, the screen read-back's scale, the overlay's pointer, particle
// effects, sound fades), installed when this code starts.
bool CurrentRoomForWindow(WindowRoom* out) {
  if (g_CurrentRoom == nullptr) return false;
  out->width = g_CurrentRoom->width;
  out->height = g_CurrentRoom->height;
  out->speed = g_CurrentRoom->speed;
  out->viewsEnabled = g_CurrentRoom->viewsEnabled;
  for (int i = 0; i < 8; ++i) {
    const RoomView& v = g_CurrentRoom->views[i];
    out->views[i] = {true, v.visible, v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport, v.angle};
  }
  return true;
}

struct RoomSourcesInstaller {
  RoomSourcesInstaller() {
    g_WindowCurrentRoom = CurrentRoomForWindow;
    g_PhysicsCurrentWorld = [] { return g_CurrentRoom != nullptr ? g_CurrentRoom->physicsWorld : nullptr; };
  }
} s_RoomSourcesInstaller;


// At program exit the table releases the definitions it still holds (it is
// destroyed before the arrays above, which are defined first).
struct RoomTableRelease {
  ~RoomTableRelease() {
    for (CRoom*& room : g_Rooms) {
      delete room;
      room = nullptr;
    }
  }
} g_RoomTableRelease;

void DeleteDefinitions() {
  for (CRoom*& room : g_Rooms) {
    delete room;
    room = nullptr;
  }
  g_Rooms.clear();
}

// Compiles one creation code; on failure reports the compiler's text.
bool CompileCreationCode(CCode* code, const char* name) {
  if (code == nullptr || code->compiled) return true;
  Error_ClearLatch();
  if (code->Compile(name)) return true;
  char text[1024];
  std::snprintf(text, sizeof text, "COMPILATION ERROR in room script\n%s", g_LastError != nullptr ? g_LastError : "");
  Error_ReportRunTime(text, false);
  return false;
}

}  // namespace

void Room_Init() {
  DeleteDefinitions();
  g_RoomNames.clear();
  g_RoomOrder.clear();
  g_ConstantResourceFinders[eCRK_Room] = Room_Find;
  Room_ProvideVariables();
}

bool Room_Load(uint32_t body, uint32_t size, const GameImage& image) {
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the ROOM offset list is malformed");
    return false;
  }
  const size_t n = list.size();
  if (g_Rooms.size() != n) {
    for (size_t i = n; i < g_Rooms.size(); i++) delete g_Rooms[i];
    g_Rooms.resize(n, nullptr);
    g_RoomNames.resize(n);
  }
  g_RoomNames.resize(n);
  for (size_t i = 0; i < n; i++) {
    delete g_Rooms[i];
    g_Rooms[i] = nullptr;
    g_RoomNames[i].reset();
    if (list[i] == 0) continue;
    CRoom* room = new CRoom();
    if (!room->LoadFromChunk(list[i], image)) {
      delete room;
      return false;
    }
    g_RoomNames[i] = room->name;
    g_Rooms[i] = room;
  }
  return true;
}

bool Room_LoadOrder(const int32_t* order, int32_t count) {
  g_RoomOrder.clear();
  if (order == nullptr || count <= 0) return true;
  g_RoomOrder.assign(order, order + count);
  return true;
}

bool Room_CheckOrder() {
  // The first entry is the room the game starts in, and room_goto_next and
  // room_goto_previous go to the others: each must have a definition.
  for (int32_t room : g_RoomOrder) {
    if (!Room_Exists(room)) {
      Loader_Error("the room order names room %d, which the game does not define", room);
      return false;
    }
  }
  return true;
}

void Room_SetLastInstanceId(int32_t id) { g_LastInstanceId = id; }
void Room_SetLastTileId(int32_t id) { g_LastTileId = id; }
int32_t Room_GetLastInstanceId() { return g_LastInstanceId; }
int32_t Room_GetLastTileId() { return g_LastTileId; }

bool Room_Prepare() {
  if (g_HasBytecode) return true;
  for (size_t i = 0; i < g_Rooms.size(); i++) {
    CRoom* room = g_Rooms[i];
    if (room == nullptr) continue;
    const char* roomName = i < g_RoomNames.size() && g_RoomNames[i].has_value() ? g_RoomNames[i]->c_str() : "";
    char name[256];
    if (room->creationCodeText.has_value() && !room->creationCodeText->empty() && room->creationCode != nullptr) {
      std::snprintf(name, sizeof name, "Room.%s", roomName);
      if (!CompileCreationCode(room->creationCode->code, name)) return false;
    }
    if (room->entry == nullptr) continue;
    int32_t j = 0;
    for (const RoomInstanceRecord& rec : room->entry->instances) {
      if (rec.creationCode != nullptr) {
        std::snprintf(name, sizeof name, "Instance.%s.%d", roomName, j);
        if (!CompileCreationCode(rec.creationCode->code, name)) return false;
      }
      j++;
    }
  }
  return true;
}

int32_t Room_Count() { return static_cast<int32_t>(g_Rooms.size()); }

bool Room_Exists(int32_t index) { return index >= 0 && index < Room_Count() && g_Rooms[static_cast<size_t>(index)] != nullptr; }

CRoom* Room_Get(int32_t index) { return Room_Exists(index) ? g_Rooms[static_cast<size_t>(index)] : nullptr; }

const char* Room_GetName(int32_t index) {
  if (!Room_Exists(index)) return "<undefined>";
  const size_t i = static_cast<size_t>(index);
  return i < g_RoomNames.size() && g_RoomNames[i].has_value() ? g_RoomNames[i]->c_str() : "";
}

int32_t Room_Find(const char* name) {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < g_Rooms.size(); i++) {
    if (g_Rooms[i] != nullptr && i < g_RoomNames.size() && g_RoomNames[i].has_value() && *g_RoomNames[i] == name)
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t Room_Add() {
  char name[128];
  std::snprintf(name, sizeof name, "__newroom%d", static_cast<int32_t>(g_RoomNames.size()));
  g_RoomNames.emplace_back(name);
  CRoom* room = new CRoom();
  room->CreateEmptyEntry();
  g_Rooms.push_back(room);
  // Keep the names parallel to the rooms even if they had drifted apart.
  g_RoomNames.resize(g_Rooms.size());
  return Room_Count() - 1;
}

int32_t Room_Duplicate(int32_t index) {
  CRoom* source = Room_Get(index);
  if (source == nullptr) return -1;
  char name[128];
  std::snprintf(name, sizeof name, "__newroom%d", Room_Count());
  CRoom* room = new CRoom();
  room->CopyFrom(source, false);
  g_Rooms.push_back(room);
  g_RoomNames.resize(g_Rooms.size() - 1);
  g_RoomNames.emplace_back(name);
  return Room_Count() - 1;
}

bool Room_Assign(int32_t index, int32_t source) {
  if (!Room_Exists(index) || !Room_Exists(source)) return false;
  CRoom* room = new CRoom();
  room->CopyFrom(g_Rooms[static_cast<size_t>(source)], true);
  // A definition holds no live instances: those built from the records
  // would sit in the object lists and the id table of whatever room runs,
  // and a running copy made from this definition builds them again from
  // the shared records anyway.
  if (g_RoomInstanceHooks.deleteAll != nullptr) g_RoomInstanceHooks.deleteAll(room);
  // The old definition goes; what it shared (its record and creation code)
  // stays alive for any running copy that still refers to it.
  delete g_Rooms[static_cast<size_t>(index)];
  g_Rooms[static_cast<size_t>(index)] = room;
  return true;
}

int32_t Room_First() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.front(); }

int32_t Room_Last() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.back(); }

int32_t Room_Previous(int32_t room) {
  if (g_RoomOrder.size() < 2) return -1;
  for (size_t p = 1; p < g_RoomOrder.size(); p++)
    if (g_RoomOrder[p] == room) return g_RoomOrder[p - 1];
  return -1;
}

int32_t Room_Next(int32_t room) {
  if (g_RoomOrder.size() < 2) return -1;
  for (size_t p = g_RoomOrder.size() - 1; p-- > 0;)
    if (g_RoomOrder[p] == room) return g_RoomOrder[p + 1];
  return -1;
}

void Room_FreeAll() {
  g_CurrentRoom = nullptr;
  DeleteDefinitions();
  g_RoomNames.clear();
  g_RoomOrder.clear();
}
