// Stand-ins for the built-in function families and the platform-services
// group until those subsystems are built.  Registration routines register
// nothing, hooks do nothing.
#include "Function/Function_Services.h"

void InitActionFunctions() {}       // stand-in until the action functions are built
void Init3DFunctions() {}           // stand-in until the 3D functions are built

void InitGamepadFunctions() {}      // stand-in until the gamepad functions are built
void InitTobuFunctions() {}         // stand-in until the platform services are built
void TobuFunctions_InitConstants() {}     // stand-in until the platform services are built
void TobuFunctions_InitVariables() {}     // stand-in until the platform services are built
void TobuFunctions_Step() {}              // stand-in until the platform services are built
void TobuFunctions_Shutdown() {}          // stand-in until the platform services are built

void GamePad_Init() {}              // stand-in until the gamepad layer is built
void GamePad_Update() {}            // stand-in until the gamepad layer is built
void GamePad_Quit() {}              // stand-in until the gamepad layer is built
void Joystick_DispatchEvents() {}   // stand-in until the gamepad layer is built


void Platform_SetOrientation(bool, bool, bool, bool) {}  // stand-in until the platform services are built
