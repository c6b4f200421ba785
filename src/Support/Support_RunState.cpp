#include "Support/Support_RunState.h"

int32_t g_Fps = 0;
uint8_t g_DebugPaused = 0;
