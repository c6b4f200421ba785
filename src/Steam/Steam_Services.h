// The Steam services layer: brings the Steam API library up once while the
// built-ins are registered, pumps its callbacks once per step and takes it
// down at exit.  Everything runs on the main thread; Steam results arrive
// only inside the pump (Steam_Step), between the step's other phases.
//
// Steam is used only when it is switched on ("-steam" or bit 12 of the
// header's option flags) and the header names an app id.  Every failure of
// the start is one console line and leaves Steam unavailable: the steam_*
// built-ins then answer their defaults and the game runs on.
#pragma once

#include "Steam/Steam_API.h"
#include "Support/Support_RunOptions.h"

// The game's Steam app id: field 120 of the header (data version 13 and
// later), 0 when the game names none; stored by the header pass.
extern int32_t g_SteamAppId;

// The interfaces of the running library; all null unless Steam is ready.
struct SteamInterfaces {
  ISteamClient* client = nullptr;
  ISteamFriends* friends = nullptr;
  ISteamRemoteStorage* remoteStorage = nullptr;
  ISteamScreenshots* screenshots = nullptr;
  ISteamUser* user = nullptr;
  ISteamUserStats* userStats = nullptr;
  ISteamUtils* utils = nullptr;
};
extern SteamInterfaces g_Steam;

// Starts the Steam services when g_SteamEnabled is set and the header names
// an app id (g_SteamAppId): writes "steam_appid.txt" beside the program for
// a positive id, opens the library, initialises it and starts the services.
// Called once, by InitSteamFunctions.
void Steam_Init();
// Starts the Steam services (Steam_Init), then registers the steam_*
// built-ins (Function/Function_Steam.cpp).
void InitSteamFunctions();
// Per-step pump: the library's callbacks, then the store of changed
// statistics.  Nothing unless Steam is ready.
void Steam_Step();
// Shuts the Steam services down; nothing unless Steam is ready.
void Steam_Shutdown();
// True only after a complete successful start and until the shutdown.
bool Steam_IsReady();
