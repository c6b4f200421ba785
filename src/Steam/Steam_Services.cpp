// The Steam services layer: start-up, the per-step pump and the shutdown.
#include "Steam/Steam_Services.h"

#include <cstdio>
#include <string>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Steam/Steam_Loader.h"
#include "Steam/Steam_RemoteStorage.h"
#include "Steam/Steam_UserStats.h"
#include "Support/Linux/Support_FileM.h"

int32_t g_SteamAppId = 0;
SteamInterfaces g_Steam;

namespace {

bool s_Ready = false;

// The library's warnings go to the console as they are.
void WarningHook(int32_t, const char* text) {
  if (text != nullptr) g_DebugConsole->Output("%s", text);
}

// "steam_appid.txt" beside the program holds the app id, so that the library
// knows the game; a folder that cannot be written only costs a line.
void WriteAppIdFile(int32_t appId) {
  char* folder = ExtractFileDir(GetExeName());
  std::string path = folder != nullptr ? folder : "";
  MemoryManager::Free(folder);
  path += "/steam_appid.txt";
  g_DebugConsole->Output("steamfile:%s\n", path.c_str());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    g_DebugConsole->Output("Failed to open %s\n", path.c_str());
    return;
  }
  std::fprintf(file, "%d", appId);
  std::fclose(file);
}

// Every interface the services use; false (with a line) when the library
// answers none for one of them, so that nothing is ever called through a
// null interface.
bool GetInterfaces() {
  SteamInterfaces found;
  found.client = g_SteamApi.client();
  found.friends = g_SteamApi.friends();
  found.remoteStorage = g_SteamApi.remoteStorage();
  found.screenshots = g_SteamApi.screenshots();
  found.user = g_SteamApi.user();
  found.userStats = g_SteamApi.userStats();
  found.utils = g_SteamApi.utils();
  const struct {
    const char* name;
    const void* pointer;
  } kChecks[] = {{"SteamClient", found.client},       {"SteamFriends", found.friends},
                 {"SteamRemoteStorage", found.remoteStorage}, {"SteamScreenshots", found.screenshots},
                 {"SteamUser", found.user},           {"SteamUserStats", found.userStats},
                 {"SteamUtils", found.utils}};
  bool ok = true;
  for (const auto& check : kChecks) {
    if (check.pointer != nullptr) continue;
    g_DebugConsole->Output("ERROR: %s() answered no interface\n", check.name);
    ok = false;
  }
  if (ok) g_Steam = found;
  return ok;
}

}  // namespace

bool Steam_IsReady() { return s_Ready; }

void Steam_Init() {
  if (s_Ready || !g_SteamEnabled || g_SteamAppId == 0) return;
  if (g_SteamAppId > 0) WriteAppIdFile(g_SteamAppId);
  g_DebugConsole->Output("Steam_Init\n");
  if (!Steam_LoadAPI()) return;
  if (!g_SteamApi.init()) {
    g_DebugConsole->Output("SteamAPI_Init() failed\n");
    Steam_UnloadAPI();
    return;
  }
  if (!GetInterfaces()) {
    g_SteamApi.shutdown();
    Steam_UnloadAPI();
    return;
  }
  g_Steam.client->SetWarningMessageHook(WarningHook);
  SteamUserStats_Start();
  SteamRemoteStorage_Start();
  SteamScreenshots_Start();
  s_Ready = true;
}

void Steam_Step() {
  if (!s_Ready) return;
  g_SteamApi.runCallbacks();
  SteamUserStats_StoreStep();
}

void Steam_Shutdown() {
  if (!s_Ready) return;
  g_DebugConsole->Output("Steam_Shutdown\n");
  SteamUserStats_Release();
  SteamRemoteStorage_Release();
  SteamScreenshots_Release();
  g_SteamApi.shutdown();
  s_Ready = false;
  g_Steam = SteamInterfaces{};
  Steam_UnloadAPI();
}
