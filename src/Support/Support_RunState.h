// Run state that the run loop and the debugger keep and the layers below
// them read.
#pragma once

#include <cstdint>

// Frames of the last whole second (the run loop's pacing).
extern int32_t g_Fps;
// The remote debugger paused the game: no step.
extern uint8_t g_DebugPaused;
