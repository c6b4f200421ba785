// The Linux platform layer: the platform hooks that start-up, the run loop
// and shutdown call in their fixed places (empty on this platform except
// where noted).  The monotonic microsecond clock and sleeping are in
// Platform/Clock.h, which this header brings along.
#pragma once

#include <cstdint>

#include "Platform/Clock.h"

// Platform hooks.
void ProcessMessages();
void DrawSplash();
void Platform_Init();
void Platform_Shutdown();  // ends the HTTP layer
void Platform_BeforeRun();
void Platform_WindowResized();
void LoadSave_OptionsHook();
void ScoreForm_Create();
// Screen orientations the game allows; nothing on this platform.
void Platform_SetOrientation(bool landscape, bool landscapeFlipped, bool portrait, bool portraitFlipped);
