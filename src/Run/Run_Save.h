// Saved games: the whole run state (game values, global variables, every
// running room with its instances) written to a file of the save area or to
// a binary buffer, and read back at the start of the next step.
#pragma once

#include <cstdint>

class IBuffer;

constexpr int32_t kSavedGameVersion = 850;

// The buffer id of the queued load (-1 none) and of the buffer that
// game_load made for it (-1 none; deleted after the load).
extern int32_t g_QueuedLoad;
extern int32_t g_LoadGameTempBuffer;

// Writes the saved game at the buffer's position.
void Run_WriteSavedGame(IBuffer* buffer);
// Whether the bytes from the buffer's start form a whole saved game that
// this game can take: version, every count against the bytes that remain,
// every text terminated, the current room and every object index valid.
bool Run_CheckSavedGame(const IBuffer* buffer);

void Run_SaveGame(const char* name);
void Run_LoadGame(const char* name);
bool Run_SaveGameBuffer(int32_t id);
bool Run_LoadGameBuffer(int32_t id);
// Restores a queued saved game (first thing in a step); true when restored.
// A saved game that does not check leaves the running game as it was.
bool Run_PerformQueuedLoad();
