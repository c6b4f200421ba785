// Entry points of the built-in function families that start-up, shutdown and
// the run loop call: the registration routine of each group (called in a
// fixed order at start-up, which fixes every built-in's id), the high-score
// table's load and save, the binary file slots, and the platform-services
// group with its per-step hooks and the gamepad and display back-ends.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"
#include "IO/Gamepad.h"

// Core groups.  InitActionFunctions also clears the action tables and
// InitFileFunctions the text and binary file slots.
void InitGameFunctions();
void InitMathFunctions();
void InitActionFunctions();
void InitFileFunctions();
void InitMiscFunctions();
void InitDPlayFunctions();

// Closes every binary file slot and frees its name (shutdown).
void File_CloseAllBinary();

// Handlers that other areas name: show_debug_message writes "%s\n" to the
// message console; execute_string and execute_file compile and run code
// text ("Execute.%d", "ExecuteFile.%d"); math_set_epsilon sets the tolerance
// of the virtual machine's comparisons.
void F_ShowDebugMessage(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExecuteString(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ExecuteFile(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_MathSetEpsilon(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// Graphics and interaction groups.  InitResourceFunctions picks the argument
// counts of its sprite and background functions by the game data version.
void InitGraphicFunctions();
void InitResourceFunctions();
void InitInteractionFunctions();
void Init3DFunctions();
// Names of another platform whose one handler says they are not supported.
void InitWin8Functions();

// The high-score table: cleared at start-up, read from the save area before
// the built-ins are registered, written at shutdown.
void HighScore_Init();
void HighScore_Load();
void HighScore_Save();

// The gamepad and platform-services groups.
void InitGamepadFunctions();
void InitTobuFunctions();

// The 52 constants and 6 read-only variables of the platform-services group,
// registered last by the constant table and the global variable table.
void TobuFunctions_InitConstants();
void TobuFunctions_InitVariables();

// Per-step platform-services hook (input marker of the step).
void TobuFunctions_Step();
// Runs the queued script callbacks (first part of the asynchronous
// completions of a step).
void TobuFunctions_ProcessCallbacks();
// Writes the achievement cache (first shutdown step).
void TobuFunctions_Shutdown();

// The gamepad layer (GamePad_Init, GamePad_Update, GamePad_Quit,
// Joystick_DispatchEvents) is declared in IO/Gamepad.h.


