// The game options of the options chunk ("OPTN") and the game's constants.
// Options that other areas own are set here too: the new audio engine
// (g_UseNewAudio), every run-time error fatal (g_AllErrorsFatal) and the
// unset-variable error (g_ErrorOnUnsetVariable).
#pragma once

#include <cstdint>

#include "Support/Support_GameData.h"  // g_GameVersionMajor, g_GameVersionMinor

class GameImage;

extern bool g_OptionFullScreen;
extern bool g_ShowCursor;
extern uint32_t g_OptionWindowColor;
extern bool g_OptionSetDisplayMode;
extern bool g_OptionShowLoadingImages;
extern uint32_t g_OptionLoadingImage;    // file offset of the word-104 record (0 none)
extern bool g_CreateEventFirst;
// The two loading-image slots (nothing reads them on this platform).
extern const void* g_LoadingImages[2];

// Every option to its default (the create-event order excepted), the
// constants emptied, the loading-image slots cleared.
void Option_SetDefaults();
// Reads the options chunk; false, after a console line, when it is
// malformed.
bool OPTN_Load(uint32_t body, uint32_t size, const GameImage& image);
// Frees the constant arrays.
void Option_Free();
