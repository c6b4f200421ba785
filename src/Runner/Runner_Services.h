// What the loader, start-up and shutdown call in the areas that own the game
// world's resources (objects, rooms, timelines, paths, instances, the run
// loop, input) and in the drawable-resource tables of the graphics layer.
// Each area provides these.
#pragma once

#include <cstdint>

class GameImage;
class IniFile;

// Chunk loaders: (file offset of the chunk body, its length, the image).
// They read the body through the image's bounds-checked reads and answer
// false, after a console line, when the body is malformed.
typedef bool (*GameChunkLoader)(uint32_t body, uint32_t size, const GameImage& image);

bool Sprite_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Background_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Font_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Path_Load(uint32_t body, uint32_t size, const GameImage& image);
bool TimeLine_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Object_Load(uint32_t body, uint32_t size, const GameImage& image);
bool Room_Load(uint32_t body, uint32_t size, const GameImage& image);

// Emptying the tables at the start of the chunk pass.
void Sprite_DeleteAll();
void Background_DeleteAll();
void Font_DeleteAll();
void Path_FreeAll();
void TimeLine_FreeAll();
void Object_Init();
void Room_Init();

// The header's values for the instance and room areas.
extern int32_t g_LastInstanceId;
extern int32_t g_LastTileId;
// The room order read from the header (count 0 empties it).
bool Room_LoadOrder(const int32_t* order, int32_t count);

// Graphics start and preparation.
void Background_InitTextures();
void Sprite_InitTextures();
void Font_InitTextures();
bool TimeLine_Prepare();
bool Object_Prepare();
bool Room_Prepare();

// Start-up.
void Run_InitGlobals();
void Run_ClearPendingLists();
void Path_Reset();
void IO_Init();
// The virtual buttons that options.ini defines.
void IO_LoadVirtualButtons(IniFile* ini);
void Run_Start();
// The main loop's frame tick and the end of the game after it.
void Run_FrameTick();
void EndGame();

// Shutdown, in the order ShutdownRunner calls them.
void Motion_Grid_DestroyAll();
void Room_FreeAll();
void Instance_FreeTables();
void Run_DeletePersistentInstances();
void Object_FreeAll();
void Sprite_PreShutdown();
void Sprite_Shutdown();
void Background_Shutdown();
void Font_Shutdown();
void Event_FreeLibraryCode();
