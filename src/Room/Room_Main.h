// The room table: every room definition by index with its name, and the
// room order that room_goto_next and room_goto_previous walk and whose first
// entry is the first room of the game.  Also the built-in room, background
// and view variables over the running room.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CRoom;
class GameImage;

// Definitions by index (null where an index has no room; owned) and their
// names (none where there is no room).
extern std::vector<CRoom*> g_Rooms;
extern std::vector<std::optional<std::string>> g_RoomNames;
// The room order: room indices in play order.
extern std::vector<int32_t> g_RoomOrder;

extern int32_t g_LastInstanceId;
extern int32_t g_LastTileId;

void Room_Init();
bool Room_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Room_LoadOrder(const int32_t* order, int32_t count);
// After the chunk pass: false, with a "Bad game data" line, when the room
// order names a room that the ROOM chunk does not define.
bool Room_CheckOrder();
void Room_SetLastInstanceId(int32_t id);
void Room_SetLastTileId(int32_t id);
int32_t Room_GetLastInstanceId();
int32_t Room_GetLastTileId();
bool Room_Prepare();

int32_t Room_Count();
bool Room_Exists(int32_t index);
CRoom* Room_Get(int32_t index);
const char* Room_GetName(int32_t index);
int32_t Room_Find(const char* name);
int32_t Room_Add();
int32_t Room_Duplicate(int32_t index);
bool Room_Assign(int32_t index, int32_t source);

// Both need a non-empty room order (a game always has one).
int32_t Room_First();
int32_t Room_Last();
int32_t Room_Previous(int32_t room);
int32_t Room_Next(int32_t room);

void Room_FreeAll();

// A record's colour word: the blend colour in its low 24 bits and the
// alpha, 0..255, in its top byte.
void Room_ApplyColour(uint32_t colour, int32_t* blend, float* alpha);

// The view being drawn (view_current), 0 outside the draw.
extern int32_t g_ViewCurrent;

// Hands the room, background and view variable handlers to the registry.
void Room_ProvideVariables();

