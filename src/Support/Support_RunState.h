// Run state that the run loop and the debugger keep and the layers below
// them read.
#pragma once

#include <cstdint>

// Frames of the last whole second (the run loop's pacing).
extern int32_t g_Fps;
// The remote debugger paused the game: no step.
extern uint8_t g_DebugPaused;
// The room change pending at the end of the step (the codes are in
// Run/Run_Global.h); -1 for none.
extern int32_t g_NewRoom;
// The size of the GUI layer set by game code; -1 for the window's.
extern int32_t g_GuiWidth, g_GuiHeight;
