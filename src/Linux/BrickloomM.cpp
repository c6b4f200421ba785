/*
 * Empty platform hooks for Linux start-up, the run loop and shutdown; only shutdown does work,
 * calling HttpShutdown.
 */
#include "Linux/BrickloomM.h"

#include "Networking/Networking_Services.h"

void ProcessMessages() {}

void DrawSplash() {}

void Platform_Init() {}

void Platform_Shutdown()
{
    HttpShutdown();
}

void Platform_BeforeRun() {}

void Platform_WindowResized() {}

void LoadSave_OptionsHook() {}

void ScoreForm_Create() {}

void Platform_SetOrientation(bool, bool, bool, bool) {}
