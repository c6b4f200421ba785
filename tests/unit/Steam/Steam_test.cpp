// The Steam services' start-up, pump and shutdown against the stand-in
// library (and against no library at all), the registration of the steam_*
// built-ins, their argument checks and their defaults without Steam.
#include <filesystem>

#include "SteamFixture.h"

namespace steam_test {
namespace {

TEST_F(SteamTest, AppIdZeroOrSteamSwitchedOffDoesNothingAtAll) {
  for (bool enabled : {true, false}) {
    g_SteamEnabled = enabled;
    // The enabled pass uses app id 0 and the disabled pass a nonzero id of 480, so each condition
    // is shown to stop start-up on its own: no console text, no app id file, no library call, and
    // the built-ins give their no-Steam answers (steam_initialised 0, steam_stats_ready -1).
    g_SteamAppId = enabled ? 0 : 480;
    Start();
    // The streamed flag labels a failure with the pass it came from.
    EXPECT_EQ(StartConsole(), "") << enabled;
    EXPECT_FALSE(Steam_IsReady());
    EXPECT_FALSE(std::filesystem::exists(AppIdFile()));
    EXPECT_EQ(Real("steam_initialised", {}), 0.0);
    EXPECT_EQ(Real("steam_stats_ready", {}), -1.0);
    EXPECT_EQ(NewCalls(), "");
    // This runs at the end of each pass before the next Start, as in the failure loop below.
    Code_Function_Free();
  }
}

// With app id 480 start-up prints the app id file path and then Steam_Init, and the file holds the
// id as bare decimal text with no line end.
TEST_F(SteamTest, AppId480WritesItsFileBesideTheProgramAndStartsEveryService) {
  Start();
  EXPECT_EQ(StartConsole(), "steamfile:" + AppIdFile() + "\nSteam_Init\n");
  EXPECT_EQ(ReadFile(AppIdFile()), "480");
  EXPECT_TRUE(Steam_IsReady());
  EXPECT_EQ(Real("steam_initialised", {}), 1.0);
  // The warning hook, the statistics callbacks in their order and the
  // request, then the screenshot callback and hook.
  EXPECT_EQ(NewCalls(),
            "SteamAPI_Init\nSetWarningMessageHook\nRegisterCallback 1102\nRegisterCallback 1103\n"
            "RegisterCallback 1101\nRequestCurrentStats\nRegisterCallback 2302\nHookScreenshots 1\n");
  // These four registrations match the four RegisterCallback lines above; the shutdown test below
  // counts six once two calls are left pending.
  EXPECT_EQ(SteamStandIn_Registrations(), 4);
}

// A negative id skips the app id file but still initialises Steam, so only the Steam_Init line is
// printed.
TEST_F(SteamTest, NegativeAppIdWritesNoFileButStartsSteam) {
  g_SteamAppId = -480;
  Start();
  EXPECT_EQ(StartConsole(), "Steam_Init\n");
  EXPECT_FALSE(std::filesystem::exists(AppIdFile()));
  EXPECT_TRUE(Steam_IsReady());
}

TEST_F(SteamTest, AnAppIdFileThatCannotBeWrittenCostsOnlyALine) {
  // The executable is placed in a directory that doesn't exist, so the app id file beside it
  // cannot be opened.
  SupportFile_SetExeName((m_Root + "/missing/brickloom").c_str());
  GetExeName();
  NewConsole();
  Start();
  const std::string path = m_Root + "/missing/steam_appid.txt";
  // The failure to open is one printed line, and start-up then goes on to Steam_Init and readiness
  // as usual.
  EXPECT_EQ(StartConsole(), "steamfile:" + path + "\nFailed to open " + path + "\nSteam_Init\n");
  EXPECT_TRUE(Steam_IsReady());
}

// Every way the start can fail leaves Steam unavailable with its line, and
// the library closed again.
TEST_F(SteamTest, FailedStartsLeaveSteamUnavailable) {
  // Each case gives a library path, an optional SteamStandIn_Set option with its value, and the
  // console text expected after the Steam_Init line.
  struct Case {
    const char* what;
    std::string library;
    const char* option;
    const char* value;
    std::string expected;  // after "Steam_Init\n"
  };
  const Case cases[] = {
      {"absent", m_Root + "/nowhere/libsteam_api.so", nullptr, nullptr,
       "Error: Failed to load libsteam_api.so: " + m_Root +
           "/nowhere/libsteam_api.so: cannot open shared object file: No such file or directory\n"},
      {"entry point missing", STEAM_STANDIN_PARTIAL, nullptr, nullptr,
       "ERROR: Failed to find function SteamScreenshots :error " STEAM_STANDIN_PARTIAL
       ": undefined symbol: SteamScreenshots\n"},
      {"init fails", STEAM_STANDIN, "init", "0", "SteamAPI_Init() failed\n"},
      {"no interface", STEAM_STANDIN, "null_interface", "SteamUserStats",
       "ERROR: SteamUserStats() answered no interface\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset runs before each case so that an option set by one case does not carry into the
    // next.
    SteamStandIn_Reset();
    if (c.option != nullptr) SteamStandIn_Set(c.option, c.value);
    Steam_SetLibraryName(c.library.c_str());
    // A negative id keeps the app id file out of the way, so the expected console text begins at
    // Steam_Init.
    g_SteamAppId = -480;
    Start();
    EXPECT_EQ(StartConsole(), "Steam_Init\n" + c.expected);
    EXPECT_FALSE(Steam_IsReady());
    // A failed start leaves the loaded entry points and the interface pointers null, and
    // Steam_IsReady answers false.
    EXPECT_EQ(g_SteamApi.init, nullptr);
    EXPECT_EQ(g_Steam.userStats, nullptr);
    // The pump and the shutdown have nothing to do, and the built-ins answer
    // their defaults.
    Steam_Step();
    // On a failed start the pump and the shutdown print nothing, and no callback stays registered.
    Steam_Shutdown();
    EXPECT_EQ(NewConsole(), "");
    EXPECT_EQ(Real("steam_initialised", {}), 0.0);
    EXPECT_EQ(Real("steam_is_user_logged_on", {}), -1.0);
    EXPECT_EQ(SteamStandIn_Registrations(), 0);
    Code_Function_Free();
  }
  // Only a library whose interfaces were all there was shut down again.
  EXPECT_EQ(NewCalls(), "SteamAPI_Init\nSteamAPI_Shutdown\n");
}

TEST_F(SteamTest, ShutdownUnregistersEverythingAndClosesTheLibrary) {
  SteamStandIn_Set("board", "scores:3");
  Start();
  // Calls still waiting for their results at the end: a share, a find.
  SteamStandIn_Set("file", "a.txt:x");
  // The share and the download each leave a call waiting for its result, which raises the
  // registrations from four to six.
  EXPECT_EQ(Real("steam_file_share", {S("a.txt")}), 1.0);
  EXPECT_GT(Real("steam_download_scores", {S("scores"), R(1), R(3)}), -1.0);
  EXPECT_EQ(SteamStandIn_Registrations(), 6);
  // The call log and the console are drained here, so the checks that follow see only what
  // Steam_Shutdown did.
  NewCalls();
  NewConsole();
  Steam_Shutdown();
  EXPECT_EQ(NewConsole(), "Steam_Shutdown\n");
  EXPECT_EQ(SteamStandIn_Registrations(), 0);
  // Unregistration follows the order of registration (1102, 1103, 1101, 2302). The two pending
  // calls add no Unregister line, yet the count still drops to zero.
  EXPECT_EQ(NewCalls(),
            "UnregisterCallback 1102\nUnregisterCallback 1103\nUnregisterCallback 1101\n"
            "UnregisterCallback 2302\nSteamAPI_Shutdown\n");
  // After shutdown the entry points are cleared (runCallbacks is null) and steam_initialised
  // answers 0.
  EXPECT_FALSE(Steam_IsReady());
  EXPECT_EQ(g_SteamApi.runCallbacks, nullptr);
  EXPECT_EQ(Real("steam_initialised", {}), 0.0);
  // A second shutdown does nothing and prints nothing.
  Steam_Shutdown();
  EXPECT_EQ(NewConsole(), "");
}

TEST_F(SteamTest, WarningsOfTheLibraryArePrintedAsTheyAre) {
  Start();
  // The warning text is printed exactly as given: the format specifiers are not expanded and no
  // line end is added.
  SteamStandIn_Warn("low disk %s %d\n");
  SteamStandIn_Warn("no line end");
  EXPECT_EQ(NewConsole(), "low disk %s %d\nno line end");
}

TEST_F(SteamTest, TheBuiltInsAreRegisteredInOrder) {
  Start();
  // Each row is a built-in's name and its declared argument count, in registration order;
  // steam_initialised is declared with 0 but is shown below to accept any arguments.
  ExpectRows({{"steam_activate_overlay", 1},
              {"steam_is_overlay_enabled", 0},
              {"steam_get_persona_name", 0},
              {"steam_initialised", 0},
              {"steam_is_cloud_enabled_for_app", 0},
              {"steam_is_cloud_enabled_for_account", 0},
              {"steam_file_persisted", 1},
              {"steam_get_quota_total", 0},
              {"steam_get_quota_free", 0},
              {"steam_file_write", 3},
              {"steam_file_write_file", 2},
              {"steam_file_read", 1},
              {"steam_file_delete", 1},
              {"steam_file_exists", 1},
              {"steam_file_size", 1},
              {"steam_file_share", 1},
              {"steam_publish_workshop_file", 4},
              {"steam_is_screenshot_requested", 0},
              {"steam_send_screenshot", 3},
              {"steam_is_user_logged_on", 0},
              {"steam_get_user_steam_id", 0},
              {"steam_set_achievement", 1},
              {"steam_get_achievement", 1},
              {"steam_clear_achievement", 1},
              {"steam_set_stat_int", 2},
              {"steam_set_stat_float", 2},
              {"steam_set_stat_avg_rate", 3},
              {"steam_get_stat_int", 1},
              {"steam_get_stat_float", 1},
              {"steam_get_stat_avg_rate", 1},
              {"steam_reset_all_stats", 0},
              {"steam_reset_all_stats_achievements", 0},
              {"steam_stats_ready", 0},
              {"steam_create_leaderboard", 3},
              {"steam_upload_score", 2},
              {"steam_download_scores_around_user", 3},
              {"steam_download_scores", 3},
              {"steam_download_friends_scores", 3}});
}

// A well-formed call of every built-in but steam_initialised.
struct BuiltinCase {
  const char* name;
  // These are well-formed arguments of the right count and kinds for the built-in.
  std::vector<CValue> args;
  // True when the built-in answers a string rather than a real.
  bool text;
};
// Lists every built-in in registration order except steam_initialised, which answers 0 or 1 and
// does not check its arguments.
std::vector<BuiltinCase> EveryBuiltin() {
  auto R = [](double v) { return CValue(v); };
  // Builds a string value by setting the text and then the kind to VALUE_STRING, the same two
  // steps the argument test uses to swap kinds.
  auto S = [](const char* s) {
    CValue v;
    v.SetString(s);
    v.kind = VALUE_STRING;
    return v;
  };
  return {{"steam_activate_overlay", {R(0)}, false},
          {"steam_is_overlay_enabled", {}, false},
          {"steam_get_persona_name", {}, true},
          {"steam_is_cloud_enabled_for_app", {}, false},
          {"steam_is_cloud_enabled_for_account", {}, false},
          {"steam_file_persisted", {S("a")}, false},
          {"steam_get_quota_total", {}, false},
          {"steam_get_quota_free", {}, false},
          {"steam_file_write", {S("a"), S("b"), R(1)}, false},
          {"steam_file_write_file", {S("a"), S("b")}, false},
          {"steam_file_read", {S("a")}, true},
          {"steam_file_delete", {S("a")}, false},
          {"steam_file_exists", {S("a")}, false},
          {"steam_file_size", {S("a")}, false},
          {"steam_file_share", {S("a")}, false},
          {"steam_publish_workshop_file", {S("a"), S(""), S("t"), S("d")}, false},
          {"steam_is_screenshot_requested", {}, false},
          {"steam_send_screenshot", {S("a"), R(1), R(1)}, false},
          {"steam_is_user_logged_on", {}, false},
          {"steam_get_user_steam_id", {}, false},
          {"steam_set_achievement", {S("a")}, false},
          {"steam_get_achievement", {S("a")}, false},
          {"steam_clear_achievement", {S("a")}, false},
          {"steam_set_stat_int", {S("a"), R(1)}, false},
          {"steam_set_stat_float", {S("a"), R(1)}, false},
          {"steam_set_stat_avg_rate", {S("a"), R(1), R(1)}, false},
          {"steam_get_stat_int", {S("a")}, false},
          {"steam_get_stat_float", {S("a")}, false},
          {"steam_get_stat_avg_rate", {S("a")}, false},
          {"steam_reset_all_stats", {}, false},
          {"steam_reset_all_stats_achievements", {}, false},
          {"steam_stats_ready", {}, false},
          {"steam_create_leaderboard", {S("a"), R(0), R(0)}, false},
          {"steam_upload_score", {S("a"), R(1)}, false},
          {"steam_download_scores_around_user", {S("a"), R(1), R(2)}, false},
          {"steam_download_scores", {S("a"), R(1), R(2)}, false},
          {"steam_download_friends_scores", {S("a"), R(1), R(2)}, false}};
}

TEST_F(SteamTest, WithoutTheLibraryEveryBuiltInAnswersItsDefaultSilently) {
  // The library path points at a file that doesn't exist, so Steam fails to load and stays
  // unready.
  Steam_SetLibraryName((m_Root + "/nowhere.so").c_str());
  Start();
  ASSERT_FALSE(Steam_IsReady());
  for (BuiltinCase& c : EveryBuiltin()) {
    CValue result = CallWith(c.name, c.args);
    // Without Steam a text built-in answers an empty string, while an argument error below leaves
    // its string null.
    if (c.text) {
      EXPECT_EQ(result.kind, VALUE_STRING) << c.name;
      EXPECT_STREQ(result.Text(), "") << c.name;
    } else {
      EXPECT_EQ(result.kind, VALUE_REAL) << c.name;
      EXPECT_EQ(result.val, -1.0) << c.name;
    }
    // No built-in reports an error here, and afterwards nothing is printed and no HTTP request is
    // queued.
    EXPECT_EQ(Reported(), "") << c.name;
  }
  EXPECT_EQ(NewConsole(), "");
  EXPECT_EQ(g_HttpRequests, nullptr);
}

// Wrong counts and kinds are reported and leave the default, with Steam
// ready or not; nothing reaches the library.
TEST_F(SteamTest, ArgumentChecksComeFirst) {
  Start();
  // Steam is ready here; draining the call log lets the check near the end show that no bad call
  // reached the library.
  NewCalls();
  for (BuiltinCase& c : EveryBuiltin()) {
    std::vector<CValue> more = c.args;
    // One extra trailing real makes the argument count wrong for every built-in.
    more.emplace_back(1.0);
    auto isDefault = [&](const CValue& result) {
      // After an argument error a text built-in keeps a null string, not an empty one, and a real
      // built-in keeps -1.
      return c.text ? result.kind == VALUE_STRING && result.str == nullptr
                    : result.kind == VALUE_REAL && result.val == -1.0;
    };
    CValue result = CallWith(c.name, more);
    EXPECT_EQ(Reported(), "Illegal argument count") << c.name;
    EXPECT_TRUE(isDefault(result)) << c.name;
    // Built-ins that take no arguments have no first argument whose kind could be swapped.
    if (c.args.empty()) continue;
    // The first argument of the other kind.
    std::vector<CValue> swapped = c.args;
    // A string becomes 5.0 and a real becomes "5". For example, steam_activate_overlay gets "5"
    // and steam_file_persisted gets 5.0.
    if (swapped[0].kind == VALUE_STRING) {
      swapped[0] = CValue(5.0);
    } else {
      swapped[0].SetString("5");
      swapped[0].kind = VALUE_STRING;
    }
    result = CallWith(c.name, swapped);
    EXPECT_EQ(Reported(), "Illegal argument type") << c.name;
    EXPECT_TRUE(isDefault(result)) << c.name;
  }
  // Later arguments are checked as well: here the count is right but steam_file_write's second
  // argument is a real, not a string.
  EXPECT_EQ(Real("steam_file_write", {S("a.txt"), R(5), R(1)}), -1.0);
  EXPECT_EQ(Reported(), "Illegal argument type");
  EXPECT_EQ(Real("steam_file_write", {S("a.txt"), S("text")}), -1.0);
  EXPECT_EQ(Reported(), "Illegal argument count");
  EXPECT_EQ(NewCalls(), "");
  // steam_initialised takes whatever it is given.
  EXPECT_EQ(Real("steam_initialised", {S("x"), R(2)}), 1.0);
  EXPECT_EQ(Reported(), "");
}

TEST_F(SteamTest, OverlayTypesAreTruncatedAndBounded) {
  Start();
  NewCalls();
  struct Case {
    double type;
    double answer;
    const char* page;
  };
  // The type is truncated toward zero and must end up in 0..5. So 2.9 becomes 2, which is Players;
  // -0.5 becomes 0, which is Friends rather than being refused; 5.99 becomes 5, which is
  // Achievements. A 6 or a -1 answers 0 and makes no library call.
  const Case cases[] = {{2.9, 1, "Players"}, {-0.5, 1, "Friends"}, {0, 1, "Friends"},
                        {1, 1, "Community"}, {3, 1, "Settings"},   {4, 1, "OfficialGameGroup"},
                        {5.99, 1, "Achievements"}, {6, 0, nullptr}, {-1, 0, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(Real("steam_activate_overlay", {R(c.type)}), c.answer) << c.type;
    EXPECT_EQ(NewCalls(), c.page != nullptr ? std::string("ActivateGameOverlay ") + c.page + "\n" : "") << c.type;
  }
}

TEST_F(SteamTest, UserAndUtilityQueries) {
  // The id is set before Start, and the other answers are changed after it, which shows that each
  // query asks the library afresh.
  SteamStandIn_Set("steam_id", "76561197960265729");
  Start();
  EXPECT_EQ(Real("steam_is_overlay_enabled", {}), 1.0);
  EXPECT_EQ(Text("steam_get_persona_name", {}), "Player One");
  EXPECT_EQ(Real("steam_is_user_logged_on", {}), 1.0);
  EXPECT_EQ(Real("steam_get_user_steam_id", {}), 76561197960265729.0);
  SteamStandIn_Set("overlay", "0");
  SteamStandIn_Set("logged_on", "0");
  SteamStandIn_Set("persona", "");
  SteamStandIn_Set("steam_id", "18446744073709551615");
  EXPECT_EQ(Real("steam_is_overlay_enabled", {}), 0.0);
  EXPECT_EQ(Text("steam_get_persona_name", {}), "");
  EXPECT_EQ(Real("steam_is_user_logged_on", {}), 0.0);
  // The all-ones 64-bit id converts to the nearest double, which is 2^64 (18446744073709551616),
  // and both sides of the check round the same way.
  EXPECT_EQ(Real("steam_get_user_steam_id", {}), 18446744073709551616.0);
}

}  // namespace
}  // namespace steam_test
