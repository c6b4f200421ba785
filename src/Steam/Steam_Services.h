// Entry points of the Steam services that start-up, the step and shutdown
// call.
#pragma once

// "-steam" or bit 12 of the header option flags.
extern bool g_SteamEnabled;

// Starts the Steam services when g_SteamEnabled is set.
void Steam_Init();
// Starts the Steam services (Steam_Init), then registers the steam_*
// built-ins.
void InitSteamFunctions();
// Per-step Steam callbacks.
void Steam_Step();
// Shuts the Steam services down.
void Steam_Shutdown();
