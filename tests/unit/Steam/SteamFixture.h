// The Steam services against the stand-in Steam API library: temporary file
// roots (the program in <tmp>/prog, so "steam_appid.txt" lands there), the
// loader pointed at the stand-in by its path, Steam switched on with app id
// 480, and helpers to pump the services and to run the asynchronous
// completions with the event maps they make.
#pragma once

#include <string>
#include <vector>

#include "../Function/BuiltinTest.h"
#include "../IO/FileRootsFixture.h"
#include "Function/Function_Steam.h"
#include "Steam/Steam_Loader.h"
#include "Steam/Steam_Services.h"
#include "SteamStandIn.h"
#include "Support/Linux/LoadSave.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"

namespace steam_test {

// One asynchronous event as game code would see it: its number and its
// map's values by key.
struct SteamEvent {
  int32_t number = 0;
  double id = 0, status = 0, numEntries = 0;
  bool lbNameIsText = false, entriesIsText = false;
  std::string lbName, entries;
  double lbNameNumber = -99, entriesNumber = -99;
};

inline std::vector<SteamEvent>& Events() {
  static std::vector<SteamEvent> events;
  return events;
}
inline int32_t& AsyncLoad() {
  static int32_t index = -1;
  return index;
}

class SteamTest : public FileRootsTestOn<BuiltinTest> {
 protected:
  void SetUp() override {
    FileRootsTestOn<BuiltinTest>::SetUp();
    SteamStandIn_Reset();
    Steam_SetLibraryName(STEAM_STANDIN);
    SupportFile_SetExeName((m_Prog + "/brickloom").c_str());
    g_SteamEnabled = true;
    g_SteamAppId = 480;
    Events().clear();
    // Both are logged on first use.
    GetSavePrePend();
    GetExeName();
    mark_ = Console().size();
  }
  void TearDown() override {
    Steam_Shutdown();
    HttpRequest_FreeAll();
    DS_Free();
    Steam_SetLibraryName(nullptr);
    SupportFile_SetExeName(nullptr);
    g_SteamEnabled = false;
    g_SteamAppId = 0;
    FileRootsTestOn<BuiltinTest>::TearDown();
  }

  // Starts the services and registers the built-ins, as the header pass
  // does; the start's console lines are kept apart from the test's.
  void Start() {
    InitSteamFunctions();
    startConsole_ = NewConsole();
  }
  // Started and with the statistics received.
  void StartWithStats() {
    Start();
    Step();
    NewConsole();
  }
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) Steam_Step();
  }

  // What the console printed since the last call (or since the start).
  std::string NewConsole() {
    std::string text = Console().substr(mark_);
    mark_ = Console().size();
    return text;
  }
  const std::string& StartConsole() const { return startConsole_; }

  // The stand-in's call log since the last call.
  static std::string NewCalls() {
    std::string log = SteamStandIn_Log();
    SteamStandIn_ClearLog();
    return log;
  }

  // The step's completion of finished asynchronous requests; each event's
  // map is read while the event runs.
  static int32_t Complete() {
    HttpCompletionHooks hooks;
    hooks.asyncLoad = &AsyncLoad();
    hooks.fireEvent = [](int32_t number) {
      SteamEvent event;
      event.number = number;
      CDS_Map* map = g_DsMaps.Get(AsyncLoad());
      auto find = [&](const char* key) {
        CValue k(key);
        return map != nullptr ? map->Find(&k) : nullptr;
      };
      if (const CDS_MapElement* e = find("id")) event.id = e->valueNumber;
      if (const CDS_MapElement* e = find("status")) event.status = e->valueNumber;
      if (const CDS_MapElement* e = find("num_entries")) event.numEntries = e->valueNumber;
      if (const CDS_MapElement* e = find("lb_name")) {
        event.lbNameIsText = e->valueKind == VALUE_STRING;
        event.lbName = e->valueText != nullptr ? e->valueText : "";
        event.lbNameNumber = e->valueNumber;
      }
      if (const CDS_MapElement* e = find("entries")) {
        event.entriesIsText = e->valueKind == VALUE_STRING;
        event.entries = e->valueText != nullptr ? e->valueText : "";
        event.entriesNumber = e->valueNumber;
      }
      Events().push_back(event);
    };
    hooks.destroyMap = [](int32_t index) { g_DsMaps.Destroy(index); };
    return HttpRequest_RunCompletions(hooks);
  }

  std::string AppIdFile() const { return m_Prog + "/steam_appid.txt"; }

 private:
  std::string startConsole_;
  size_t mark_ = 0;
};

}  // namespace steam_test
