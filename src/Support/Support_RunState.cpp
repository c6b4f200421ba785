/*
 * Start values: no frame count yet, not paused, no room change pending, and a GUI size that
 * follows the window.
 */
#include "Support/Support_RunState.h"

int32_t g_Fps = 0;
uint8_t g_DebugPaused = 0;
int32_t g_NewRoom = -1;
int32_t g_GuiWidth = -1, g_GuiHeight = -1;
