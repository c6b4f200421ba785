// The game being run, as every layer reads it: the game data file in memory,
// the values of its header chunk, whether it carries compiled code, and the
// console line of a malformed file.  The loader (Runner/Runner_Load.h) reads
// them from the file; the window, the loaders of every resource and the game
// world read them here.
#pragma once

#include <cstdint>
#include <vector>

#include "Support/Runner_GameImage.h"

// The game data file, kept for the whole run.
extern GameImage g_GameImage;

// The header record: file offset and length of the header chunk's body (0
// before a header was read).
extern uint32_t g_GameHeader;
extern uint32_t g_GameHeaderSize;
extern uint8_t g_GameHeaderDebug;  // the header's debug byte (bit 0: debug_mode)
extern int32_t g_DataVersion;
extern int32_t g_GameFileVersion;
extern int32_t g_GameId;
extern int32_t g_WindowWidth;
extern int32_t g_WindowHeight;
extern uint32_t g_GameOptionFlags;
extern const char* g_HeaderFileName;  // field 4: the game file name the header carries
extern const char* g_ConfigName;
extern const char* g_DisplayName;
// The room order as the chunk pass read it from the header.
extern std::vector<int32_t> g_HeaderRoomOrder;

// Compiled code: true when the file has a CODE chunk.
extern bool g_HasBytecode;

// Writes one console line about a malformed file.
void Loader_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The high bit of any object record's sprite field (the objects' loader sets
// it; the debug overlay's title shows it as "*").
extern uint32_t g_ObjectMarker;

// The game's version numbers from the options' constants "VersionMajor" and
// "VersionMinor".
extern int32_t g_GameVersionMajor;
extern int32_t g_GameVersionMinor;
