// Opening the Steam API library and finding its entry points.
#include "Steam/Steam_Loader.h"

#include <dlfcn.h>

#include <string>

#include "Platform/Console.h"

// Filled by Steam_LoadAPI and reset to all null by Steam_UnloadAPI. A partly successful load is
// wiped, so callers see either a complete table or an empty one.
SteamApi g_SteamApi;

namespace {

// This default goes to dlopen unless Steam_SetLibraryName set a name. The load error line always
// prints this name, even when another name was opened.
constexpr const char* kLibraryName = "libsteam_api.so";

// The dlopen handle, null while closed. Find looks symbols up in it, so Find is only meaningful
// after a successful dlopen.
void* s_Library = nullptr;
std::string s_LibraryOverride;  // empty: the real name

// dlerror's text, never null.
const char* LastError() {
  const char* text = dlerror();
  return text != nullptr ? text : "";
}

template <typename T>
bool Find(const char* name, T* entry) {
  // Clearing the pending error first means that LastError reports this dlsym's failure and not a
  // stale one from an earlier call.
  dlerror();  // forget an older error
  void* symbol = dlsym(s_Library, name);
  if (symbol == nullptr) {
    g_DebugConsole->Output("ERROR: Failed to find function %s :error %s\n", name, LastError());
    *entry = nullptr;
    return false;
  }
  *entry = reinterpret_cast<T>(symbol);
  return true;
}

}  // namespace

void Steam_SetLibraryName(const char* name) { s_LibraryOverride = name != nullptr ? name : ""; }

bool Steam_LoadAPI() {
  // Closing first lets Steam_LoadAPI be called again without leaking the old handle or keeping
  // stale entry points.
  Steam_UnloadAPI();
  const char* name = s_LibraryOverride.empty() ? kLibraryName : s_LibraryOverride.c_str();
  s_Library = dlopen(name, RTLD_LAZY);
  if (s_Library == nullptr) {
    g_DebugConsole->Output("Error: Failed to load %s: %s\n", kLibraryName, LastError());
    return false;
  }
  // Every name is tried, so that all missing ones are reported at once.
  SteamApi& api = g_SteamApi;
  // The non-short-circuit &= still runs Find after a failure. With two names missing, both get a
  // console line.
  bool ok = true;
  ok &= Find("SteamAPI_Init", &api.init);
  ok &= Find("SteamAPI_RunCallbacks", &api.runCallbacks);
  ok &= Find("SteamAPI_Shutdown", &api.shutdown);
  ok &= Find("SteamClient", &api.client);
  ok &= Find("SteamFriends", &api.friends);
  ok &= Find("SteamRemoteStorage", &api.remoteStorage);
  ok &= Find("SteamScreenshots", &api.screenshots);
  ok &= Find("SteamUser", &api.user);
  ok &= Find("SteamUserStats", &api.userStats);
  ok &= Find("SteamUtils", &api.utils);
  ok &= Find("SteamAPI_RegisterCallback", &api.registerCallback);
  ok &= Find("SteamAPI_UnregisterCallback", &api.unregisterCallback);
  ok &= Find("SteamAPI_RegisterCallResult", &api.registerCallResult);
  ok &= Find("SteamAPI_UnregisterCallResult", &api.unregisterCallResult);
  if (!ok) Steam_UnloadAPI();
  return ok;
}

void Steam_UnloadAPI() {
  // The table is emptied before dlclose, so no entry point into the unmapped library survives.
  g_SteamApi = SteamApi{};
  if (s_Library != nullptr) dlclose(s_Library);
  s_Library = nullptr;
}
