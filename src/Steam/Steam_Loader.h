// The Steam API library, opened at run time.  Nothing links against it: the
// library is looked up by its name through the system's library search (so
// LD_LIBRARY_PATH and the usual folders apply), each entry point is found by
// name, and a missing library or entry point only leaves Steam unavailable.
#pragma once

#include "Steam/Steam_API.h"

// The entry points, in the order they are looked up; all null while the
// library is closed.
struct SteamApi {
  SteamAPI_Init_t init = nullptr;
  SteamAPI_RunCallbacks_t runCallbacks = nullptr;
  SteamAPI_Shutdown_t shutdown = nullptr;
  SteamClient_t client = nullptr;
  SteamFriends_t friends = nullptr;
  SteamRemoteStorage_t remoteStorage = nullptr;
  SteamScreenshots_t screenshots = nullptr;
  SteamUser_t user = nullptr;
  SteamUserStats_t userStats = nullptr;
  SteamUtils_t utils = nullptr;
  SteamAPI_RegisterCallback_t registerCallback = nullptr;
  SteamAPI_UnregisterCallback_t unregisterCallback = nullptr;
  SteamAPI_RegisterCallResult_t registerCallResult = nullptr;
  SteamAPI_UnregisterCallResult_t unregisterCallResult = nullptr;
};
extern SteamApi g_SteamApi;

// Opens "libsteam_api.so" (lazy binding) and finds every entry point.  A
// library that does not open prints "Error: Failed to load
// libsteam_api.so: <reason>"; each missing entry point prints "ERROR: Failed
// to find function <name> :error <reason>", and after all names were tried
// the library is closed again.  True when everything was found.
bool Steam_LoadAPI();
// Closes the library (if open) and forgets the entry points.
void Steam_UnloadAPI();

// Test seam: the name (or path) handed to dlopen instead of
// "libsteam_api.so"; null restores it.  The console lines keep the real
// name.
void Steam_SetLibraryName(const char* name);
