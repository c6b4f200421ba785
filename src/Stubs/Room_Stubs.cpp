// Stand-ins for what game start and room switching use of the run state,
// input, room drawing and the background table, until those are built.
// They are weak, so the real definitions take their place.
#include <cstdint>

#include "Room/Room_Main.h"
#include "Run/Run_Game.h"

#define STAND_IN __attribute__((weak))

STAND_IN int32_t g_Score = 0;            // stand-in until the run state is built
STAND_IN int32_t g_Lives = -1;           // stand-in until the run state is built
STAND_IN int32_t g_StepCount = 0;        // stand-in until the run state is built
STAND_IN int32_t g_TransitionKind = 0;   // stand-in until the run state is built
STAND_IN uint8_t g_DrawEnabled = 1;      // stand-in until the run state is built

STAND_IN void IO_ClearVirtualKeys() {}       // stand-in until the virtual buttons are built
