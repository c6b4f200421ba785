/*
 * Defines the game-wide globals the header declares, plus the console line for a malformed file.
 * Their values stand until the loader reads the header: a file version of 800, a 640 by 480
 * window, null name pointers, and zero for the rest.
 */
#include "Support/Support_GameData.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/Console.h"

GameImage g_GameImage;

uint32_t g_GameHeader = 0;
uint32_t g_GameHeaderSize = 0;
uint8_t g_GameHeaderDebug = 0;
int32_t g_DataVersion = 0;
int32_t g_GameFileVersion = 800;
int32_t g_GameId = 0;
int32_t g_WindowWidth = 640;
int32_t g_WindowHeight = 480;
uint32_t g_GameOptionFlags = 0;
const char* g_HeaderFileName = nullptr;
const char* g_ConfigName = nullptr;
const char* g_DisplayName = nullptr;
std::vector<int32_t> g_HeaderRoomOrder;

bool g_HasBytecode = false;

// Formats into a 512-byte buffer, cutting longer messages short, and writes one prefixed line to
// the debug console, which must already exist.
void Loader_Error(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_DebugConsole->Output("Bad game data: %s\n", text);
}

uint32_t g_ObjectMarker = 0;
int32_t g_GameVersionMajor = 0;
int32_t g_GameVersionMinor = 0;
