// The Tobu group: its registration, constants and variables, the device,
// display and system built-ins, the pause bookkeeping, virtual keys, hashing
// and Base64, and the online built-ins as this platform answers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "BuiltinTest.h"
#include "Code/Code_Constant.h"
#include "Function/AchievementCache.h"
#include "Function/Function_Services.h"
#include "Function/Tobu_Functions.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Platform/Clock.h"
#include "Run/Run_Global.h"
#include "Runner/Runner_Load.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Digest.h"
#include "Variable/Variable_Main.h"

namespace {

// Fixture for the group's built-ins, layered on the file-root fixture so the digest and cloud
// tests have a save area and an asset folder. Each test starts with input and output initialised,
// the group registered and no HTTP requests left, and NewConsole sees only text printed after
// SetUp.
class TobuBuiltins : public FileRootsTestOn<BuiltinTest> {
 protected:
  void SetUp() override {
    FileRootsTestOn<BuiltinTest>::SetUp();
    IO_Init();
    InitTobuFunctions();
    // Requests left by an earlier test are dropped here, so the cloud tests can expect an empty
    // request list and an unchanged next id.
    HttpRequest_FreeAll();
    // The mark starts at the current end of the console, so anything printed before this test
    // never shows up in NewConsole.
    mark_ = Console().size();
  }
  // Puts back the shared state tests change: the GUI size returns to -1, the config name to null
  // and the achievement cache is emptied, before the base fixture tears down its folders.
  void TearDown() override {
    IO_End();
    AchievementCache_Clear();
    // With -1 the GUI width and height answer the window size, as GuiSizeFallsBackToTheWindow
    // shows, so the next test starts from the fallback.
    g_GuiWidth = g_GuiHeight = -1;
    g_ConfigName = nullptr;
    FileRootsTestOn<BuiltinTest>::TearDown();
  }
  // What the console printed since the last call.
  std::string NewConsole() {
    // Console() holds all text printed so far; taking it from mark_ and then moving the mark keeps
    // successive calls apart. With 40 characters before and 70 after, the call returns characters
    // 40 to 69 and the next call starts at 70.
    std::string text = Console().substr(mark_);
    mark_ = Console().size();
    return text;
  }

 private:
  // Offset into Console() of the first character NewConsole has not yet returned.
  size_t mark_ = 0;
};

// Each pair is a name and the argument count it is registered with, in registration order; the two
// rows with -1 are the ones later tests call with differing counts.
TEST_F(TobuBuiltins, RegistersTheGroupInItsOrder) {
  ExpectRows({
      {"Tobu_AddVirtualKey", 5}, {"Tobu_DeleteVirtualKey", 1}, {"Tobu_ShowVirtualKey", 1},
      {"Tobu_HideVirtualKey", 1}, {"virtual_key_add", 5}, {"virtual_key_delete", 1}, {"virtual_key_show", 1},
      {"virtual_key_hide", 1}, {"Tobu_LoginAchievements", 0}, {"Tobu_LogoutAchievements", 0},
      {"Tobu_PostAchievement", 2}, {"Tobu_PostScore", 2}, {"Tobu_AchievementsAvailable", 0},
      {"achievement_available", 0}, {"achievement_post_score", 2}, {"achievement_post", 2},
      {"achievement_login", 0}, {"achievement_logout", 0}, {"achievement_show_achievements", 0},
      {"achievement_show_leaderboards", 0}, {"cloud_file_save", 2}, {"cloud_string_save", 2},
      {"cloud_synchronise", 0}, {"Tobu_OpenURL", 1}, {"Tobu_OpenURL_ext", 2}, {"Tobu_OpenURL_full", 3},
      {"url_open", 1}, {"url_open_ext", 2}, {"url_open_full", 3}, {"url_get_domain", 1}, {"Tobu_EnableAds", 5},
      {"Tobu_DisableAds", 0}, {"Tobu_LeaveRating", 4}, {"ads_enable", 3}, {"ads_disable", 1}, {"ads_event", 1},
      {"ads_get_display_width", 1}, {"ads_get_display_height", 1}, {"ads_move", 3},
      {"ads_interstitial_available", 0}, {"ads_interstitial_display", 0}, {"ads_engagement_available", 1},
      {"ads_engagement_launch", 1}, {"ads_engagement_active", 1}, {"ads_setup", 2},
      {"ads_set_reward_callback", 1}, {"playhaven_add_notification_badge", 5},
      {"playhaven_hide_notification_badge", 0}, {"playhaven_update_notification_badge", 0},
      {"playhaven_position_notification_badge", 4}, {"pocketchange_display_reward", 0},
      {"pocketchange_display_shop", 0}, {"clickable_add", 6}, {"clickable_add_ext", 8},
      {"clickable_change", 4}, {"clickable_change_ext", 5}, {"clickable_delete", 1}, {"shop_leave_rating", 4},
      {"Tobu_GetTimer", 0}, {"Tobu_GetPlatform", 0}, {"Tobu_GetDevice", 0}, {"Tobu_GetCPUDetails", 0},
      {"Tobu_GetConfig", 0}, {"Tobu_GetSessionKey", 0}, {"get_timer", 0}, {"os_get_config", 0},
      {"os_get_language", 0}, {"display_get_dpi_x", 0}, {"display_get_dpi_y", 0}, {"display_set_gui_size", 2},
      {"display_get_gui_width", 0}, {"display_get_gui_height", 0}, {"Tobu_SelectPicture", 0},
      {"Tobu_GetPictureSprite", 0}, {"device_ios_get_imagename", 0}, {"device_ios_get_image", 0},
      {"Tobu_OF_StartDashboard", 0}, {"Tobu_OF_AddAchievement", 2}, {"Tobu_OF_AddLeaderboard", 3},
      {"Tobu_OF_SendChallenge", 3}, {"Tobu_OF_SendInvite", 1}, {"Tobu_OF_SendSocial", 3},
      {"Tobu_OF_SetURL", 1}, {"Tobu_OF_AcceptChallenge", 0}, {"Tobu_OF_IsOnline", 0},
      {"Tobu_OF_SendChallengeResult", 2}, {"openfeint_start", 0}, {"achievement_map_achievement", 2},
      {"achievement_map_leaderboard", 3}, {"openfeint_send_challenge", 3}, {"openfeint_send_invite", 1},
      {"openfeint_send_social", 3}, {"openfeint_set_url", 1}, {"openfeint_accept_challenge", 0},
      {"achievement_is_online", 0}, {"openfeint_send_result", 2}, {"Tobu_MouseCheckButton", 2},
      {"Tobu_MouseCheckButtonPressed", 2}, {"Tobu_MouseCheckButtonReleased", 2}, {"Tobu_MouseX", 1},
      {"Tobu_MouseY", 1}, {"Tobu_MouseXRaw", 1}, {"Tobu_MouseYRaw", 1}, {"Tobu_GetTiltX", 0},
      {"Tobu_GetTiltY", 0}, {"Tobu_GetTiltZ", 0}, {"Tobu_IsKeypadOpen", 0}, {"device_mouse_check_button", 2},
      {"device_mouse_check_button_pressed", 2}, {"device_mouse_check_button_released", 2},
      {"device_mouse_x", 1}, {"device_mouse_y", 1}, {"device_mouse_raw_x", 1}, {"device_mouse_raw_y", 1},
      {"device_get_tilt_x", 0}, {"device_get_tilt_y", 0}, {"device_get_tilt_z", 0},
      {"device_is_keypad_open", 0}, {"facebook_init", 0}, {"facebook_login", 1}, {"facebook_status", 0},
      {"facebook_graph_request", 4}, {"facebook_dialog", 3}, {"facebook_logout", 0}, {"facebook_user_id", 0},
      {"facebook_accesstoken", 0}, {"facebook_launch_offerwall", 1}, {"facebook_post_message", 7},
      {"facebook_send_invite", 4}, {"Tobu_OSPauseEvent", 0}, {"os_is_paused", 0}, {"base64_encode", 1},
      {"base64_decode", 1}, {"md5_string_unicode", 1}, {"md5_string_utf8", 1}, {"md5_file", 1},
      {"sha1_string_unicode", 1}, {"sha1_string_utf8", 1}, {"sha1_file", 1}, {"os_is_network_connected", 0},
      {"os_powersave_enable", 1}, {"os_lock_orientation", 1}, {"analytics_event", 1},
      {"analytics_event_ext", -1}, {"winphone_tile_title", 1}, {"winphone_tile_count", 1},
      {"winphone_tile_back_title", 1}, {"winphone_tile_back_content", 1},
      {"winphone_tile_back_content_wide", 1}, {"winphone_tile_front_image", 1},
      {"winphone_tile_front_image_small", 1}, {"winphone_tile_front_image_wide", 1},
      {"winphone_tile_back_image", 1}, {"winphone_tile_back_image_wide", 1},
      {"winphone_tile_background_color", 1}, {"winphone_tile_icon_image", 1},
      {"winphone_tile_small_icon_image", 1}, {"winphone_tile_wide_content", 2},
      {"winphone_tile_cycle_images", -1}, {"winphone_tile_small_background_image", 1}, {"quenmoorLogin", 2},
      {"quenmoorSave", 2}, {"quenmoorLoad", 1}, {"quenmoorIsLoggedIn", 0}, {"quenmoorIsLoaded", 0},
      {"immersion_play_effect", 1}, {"immersion_stop", 0},
  });
  // Aliases share their handler.
  for (auto [a, b] : {std::pair{"Tobu_OpenURL", "url_open"}, {"Tobu_OSPauseEvent", "os_is_paused"},
                      {"Tobu_GetConfig", "os_get_config"}, {"Tobu_MouseXRaw", "device_mouse_raw_x"}}) {
    // Both indices start at -1 so a failed lookup can never match a real row; the asserts stop the
    // loop before handlers are compared.
    int32_t ia = -1, ib = -1;
    ASSERT_TRUE(Code_Function_Find(a, &ia));
    ASSERT_TRUE(Code_Function_Find(b, &ib));
    FunctionHandler ha = nullptr, hb = nullptr;
    // Only the handler is asked for; the other outputs are passed null. Equal handler pointers
    // mean the alias and its partner behave the same in every case.
    Code_Function_Get(ia, nullptr, &ha, nullptr);
    Code_Function_Get(ib, nullptr, &hb, nullptr);
    EXPECT_EQ(ha, hb) << a;
  }
}

// The table is freed first, so the count of 52 holds only what TobuFunctions_InitConstants adds,
// and freed again at the end so later tests do not see these constants.
TEST(TobuConstants, FiftyTwoConstantsWithTheirValues) {
  Code_Constant_Free();
  TobuFunctions_InitConstants();
  EXPECT_EQ(Code_Constant_Count(), 52);
  // All 52 constants are listed, so every value and kind is checked. The llvm variants are the
  // plain system values plus 65536, for example os_linux 6 and os_llvm_linux 65542.
  const struct {
    const char* name;
    double value;
  } cases[] = {
      {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1}, {"os_psp", 2}, {"os_ios", 3},
      {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7}, {"os_tizen", 8},
      {"os_win8native", 9}, {"os_llvm_win32", 65536}, {"os_llvm_macosx", 65537}, {"os_llvm_psp", 65538},
      {"os_llvm_ios", 65539}, {"os_llvm_android", 65540}, {"os_llvm_symbian", 65541}, {"os_llvm_linux", 65542},
      {"os_llvm_winphone", 65543}, {"device_ios_unknown", -1}, {"device_ios_iphone", 0},
      {"device_ios_iphone_retina", 1}, {"device_ios_ipad", 2}, {"device_ios_ipad_retina", 3},
      {"device_ios_iphone5", 4}, {"device_emulator", 256}, {"device_tablet", 2}, {"browser_not_a_browser", -1},
      {"browser_unknown", 0}, {"browser_ie", 1}, {"browser_firefox", 2}, {"browser_chrome", 3},
      {"browser_safari", 4}, {"browser_safari_mobile", 5}, {"browser_opera", 6}, {"browser_windows_store", 8},
      {"of_challenge_win", 0}, {"of_challenge_lose", 1}, {"of_challenge_tie", 2}, {"leaderboard_type_number", 0},
      {"leaderboard_type_time_mins_secs", 1}, {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1},
      {"asset_sound", 2}, {"asset_room", 3}, {"asset_background", 4}, {"asset_path", 5}, {"asset_script", 6},
      {"asset_font", 7}, {"asset_timeline", 8},
  };
  // Each constant must exist and be a real, not text, before its value is compared.
  for (const auto& c : cases) {
    CValue v;
    ASSERT_TRUE(Code_Constant_Find(c.name, &v)) << c.name;
    EXPECT_EQ(v.kind, VALUE_REAL) << c.name;
    EXPECT_EQ(v.val, c.value) << c.name;
  }
  Code_Constant_Free();
}

// The group's six variables are the last rows of the built-in variable table, so with 190 rows
// they sit at indices 184 to 189.
TEST(TobuVariables, SixReadOnlyVariablesCloseTheRegistry) {
  Variable_BuiltIn_Init();
  ASSERT_EQ(g_BuiltinVariableCount, 190);
  const struct {
    const char* name;
    double value;
  } cases[] = {{"os_type", 6}, {"os_device", -1}, {"os_browser", -1},
               {"browser_width", double(g_ScreenWidth)}, {"browser_height", double(g_ScreenHeight)}};
  // os_version is checked for position and read-only state but not for a value, because its getter
  // asks the system's release program.
  const char* order[] = {"os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height"};
  for (int i = 0; i < 6; ++i) {
    // 184 is 190 minus the six rows of this group; a row added elsewhere would shift these indices
    // and fail the name check first.
    const VariableEntry& row = g_BuiltinVariables[184 + i];
    EXPECT_STREQ(row.name, order[i]);
    // A null setter with settable 0 is what makes each of these variables read-only.
    EXPECT_EQ(row.setter, nullptr) << order[i];
    EXPECT_EQ(row.settable, 0) << order[i];
  }
  for (const auto& c : cases) {
    // The getters are called with no instance and index 0; browser_width and browser_height must
    // follow the current window size.
    const VariableEntry& row = g_BuiltinVariables[Variable_BuiltIn_Find(c.name)];
    CValue v;
    ASSERT_TRUE(row.getter(nullptr, 0, &v)) << c.name;
    EXPECT_EQ(v.val, c.value) << c.name;
  }
}

// "Default" and a longer name starting with "Default_" answer the fixed text, while a shorter
// prefix and a lowercase spelling come back unchanged, so the match is case-sensitive on the whole
// word. A null config name answers the empty string.
TEST_F(TobuBuiltins, ConfigNameAnswersPaidForDefault) {
  const struct {
    const char* config;
    const char* answer;
  } cases[] = {{"Default", "TOBU_PAID"}, {"Default_Steam", "TOBU_PAID"}, {"Defaul", "Defaul"},
               {"default", "default"}, {"Release", "Release"}, {nullptr, ""}};
  for (const auto& c : cases) {
    g_ConfigName = c.config;
    EXPECT_EQ(Text("os_get_config", {}), c.answer);
    EXPECT_EQ(Text("Tobu_GetConfig", {}), c.answer);
  }
  // An argument where none belongs is reported and the answer becomes the real 0 instead of text.
  EXPECT_EQ(Real("os_get_config", {R(1)}), 0);
  EXPECT_EQ(Reported(), "Illegal argument count");
}

// Answers this platform gives without any device behind them: 6 is the same value as the os_linux
// constant and both DPI axes are 96.
TEST_F(TobuBuiltins, FixedAnswersOfThisPlatform) {
  const struct {
    const char* name;
    double answer;
  } cases[] = {{"Tobu_GetPlatform", 6},      {"Tobu_GetDevice", -1},         {"Tobu_GetCPUDetails", 0},
               {"Tobu_GetSessionKey", 0},    {"display_get_dpi_x", 96},      {"display_get_dpi_y", 96},
               {"os_is_network_connected", 1}, {"device_is_keypad_open", 0}, {"Tobu_IsKeypadOpen", 0},
               {"device_get_tilt_x", 0},     {"Tobu_GetTiltZ", 0},           {"os_is_paused", 0},
               {"device_ios_get_image", -1}, {"Tobu_SelectPicture", -1},     {"os_lock_orientation", 0},
               {"achievement_available", 0}, {"achievement_is_online", 0},   {"url_get_domain", -2}};
  for (const auto& c : cases) {
    CValue v = Call(c.name, {});
    // -2 marks the one built-in here whose answer is text; it is never a real answer of any row.
    if (c.answer == -2) {
      EXPECT_EQ(v.Text(), std::string("localhost"));
    } else {
      EXPECT_EQ(v.val, c.answer) << c.name;
    }
    EXPECT_EQ(Reported(), "") << c.name;
  }
  // The power-save switch accepts text without complaint and does nothing visible.
  EXPECT_EQ(Real("os_powersave_enable", {S("on")}), 0);
  EXPECT_EQ(Reported(), "");
  // The timer is bracketed by two clock readings taken before and after, so it must count
  // microseconds on the same clock as GetMicroseconds.
  const double before = double(GetMicroseconds());
  const double timer = Real("get_timer", {});
  EXPECT_GE(timer, before);
  EXPECT_LE(timer, double(GetMicroseconds()));
}

// Every built-in here takes no arguments; with one extra it reports the count and answers 0,
// except device_ios_get_imagename, which keeps its -1.
TEST_F(TobuBuiltins, ArgumentsWhereNoneBelongAreReported) {
  for (const char* name : {"get_timer", "Tobu_GetPlatform", "Tobu_GetDevice", "Tobu_GetCPUDetails",
                           "device_get_tilt_y", "os_is_paused", "Tobu_OSPauseEvent", "achievement_login",
                           "achievement_logout", "achievement_available", "achievement_is_online", "openfeint_start",
                           "facebook_logout", "device_ios_get_imagename"}) {
    CValue v = Call(name, {R(1)});
    EXPECT_EQ(Reported(), "Illegal argument count") << name;
    EXPECT_EQ(v.val, std::strcmp(name, "device_ios_get_imagename") == 0 ? -1 : 0) << name;
  }
  // Built-ins whose normal answer is text still answer empty text, not a real, when given an
  // argument they do not take.
  for (const char* name : {"facebook_user_id", "facebook_accesstoken", "openfeint_accept_challenge"}) {
    CValue v = Call(name, {R(1)});
    EXPECT_EQ(Reported(), "Illegal argument count") << name;
    EXPECT_EQ(v.kind, VALUE_STRING) << name;
    EXPECT_STREQ(v.Text(), "") << name;
  }
}

// The window size is saved and set to 800 by 600 so the fallback has known numbers, and put back
// at the end for later tests.
TEST_F(TobuBuiltins, GuiSizeFallsBackToTheWindow) {
  const int32_t w = g_ScreenWidth, h = g_ScreenHeight;
  g_ScreenWidth = 800;
  g_ScreenHeight = 600;
  EXPECT_EQ(Real("display_get_gui_width", {}), 800);
  // Sizes are truncated towards zero: 320.9 gives 320 and -0.5 gives 0, and a 0 height is kept as
  // a real size rather than falling back to the window.
  EXPECT_EQ(Real("display_set_gui_size", {R(320.9), R(-0.5)}), 0);
  EXPECT_EQ(g_GuiWidth, 320);
  EXPECT_EQ(g_GuiHeight, 0);  // truncated towards zero
  EXPECT_EQ(Real("display_get_gui_width", {}), 320);
  EXPECT_EQ(Real("display_get_gui_height", {}), 0);
  // Passing -1 for both returns to the fallback, so the window's 800 by 600 is answered again.
  Call("display_set_gui_size", {R(-1), R(-1)});
  EXPECT_EQ(Real("display_get_gui_width", {}), 800);
  EXPECT_EQ(Real("display_get_gui_height", {}), 600);
  g_ScreenWidth = w;
  g_ScreenHeight = h;
}

// g_MouseDeviceX and g_MouseDeviceY are indexed by device number; the raw readers truncate the
// device argument, so 0.9 reads device 0, and devices with no position set, like a negative one,
// answer 0.
TEST_F(TobuBuiltins, DeviceMousePositionsAndButtons) {
  g_MouseDeviceX[0] = 17;
  g_MouseDeviceY[0] = 23;
  g_MouseDeviceX[2] = 5;
  EXPECT_EQ(Real("device_mouse_raw_x", {R(0.9)}), 17);  // truncated
  EXPECT_EQ(Real("device_mouse_raw_y", {R(0)}), 23);
  EXPECT_EQ(Real("Tobu_MouseXRaw", {R(2)}), 5);
  EXPECT_EQ(Real("device_mouse_raw_x", {R(5)}), 0);
  EXPECT_EQ(Real("device_mouse_raw_x", {R(-1)}), 0);
  // Without a room the room position is the window position; rounded device.
  EXPECT_EQ(Real("device_mouse_x", {R(0.4)}), 17);
  // 2.5 selects device 2, not 3, while 0.4 selects device 0.
  EXPECT_EQ(Real("device_mouse_x", {R(2.5)}), 5);
  EXPECT_EQ(Real("device_mouse_y", {R(7)}), 0);
  // The shared position arrays are zeroed so later tests start from no mouse position.
  g_MouseDeviceX[0] = g_MouseDeviceY[0] = g_MouseDeviceX[2] = 0;

  // Button state is kept three entries per device at device times 3 plus button minus 1: device 0
  // button 1 is entry 0, and device 1 button 2 is entry 4.
  g_InputState.mouseDown[0] = 1;      // device 0, left
  g_InputState.mousePressed[3 + 1] = 1;  // device 1, right
  EXPECT_EQ(Real("device_mouse_check_button", {R(0), R(1)}), 1);
  // Device 1 button 1 is entry 3, which was never set, so the answer is 0 although device 0's left
  // button is down.
  EXPECT_EQ(Real("device_mouse_check_button", {R(1), R(1)}), 0);
  EXPECT_EQ(Real("device_mouse_check_button_pressed", {R(1), R(2)}), 1);
  EXPECT_EQ(Real("Tobu_MouseCheckButtonReleased", {R(1), R(2)}), 0);
  // The input state written above is cleared, and the pressed entry is also zeroed directly, so
  // nothing carries into later tests.
  IO_Clear();
  g_InputState.mousePressed[3 + 1] = 0;
}

// Raising the event only prints; os_is_paused turns 1 on the next step, back to 0 on the step
// after, and a third step prints nothing, so the event is seen for exactly one step.
TEST_F(TobuBuiltins, PauseEventIsSeenForExactlyOneStep) {
  TobuFunctions_RaisePauseEvent();
  EXPECT_EQ(NewConsole(), "OS has raised a pause event\n");
  EXPECT_EQ(Real("os_is_paused", {}), 0);
  TobuFunctions_Step();
  EXPECT_EQ(NewConsole(), "Pause event has been registered for this frame\n");
  EXPECT_EQ(Real("os_is_paused", {}), 1);
  TobuFunctions_Step();
  EXPECT_EQ(NewConsole(), "Pause event has been unregistered\n");
  EXPECT_EQ(Real("os_is_paused", {}), 0);
  TobuFunctions_Step();
  EXPECT_EQ(NewConsole(), "");

  // Clearing the event also ends the run loop's pause.
  TobuFunctions_SetPauseEvent(true);
  // g_DebugPaused stands for the run loop being paused while the event is set, so the following
  // step can show it being ended.
  g_DebugPaused = 1;
  TobuFunctions_SetPauseEvent(false);
  TobuFunctions_Step();
  EXPECT_EQ(Real("os_is_paused", {}), 0);
  EXPECT_EQ(g_DebugPaused, 0);
}

// virtual_key_add answers a handle that is the slot index plus 1: the first key gets 1 and lives
// in g_VirtualButtons[0], the second gets 2.
TEST_F(TobuBuiltins, VirtualKeysTakeSlotsAndShowThroughTheInputLayer) {
  // Coordinates and the key code are truncated: x 10.7 gives 10, width 30.2 gives 30 and key 65.9
  // gives 65.
  EXPECT_EQ(Real("virtual_key_add", {R(10.7), R(20), R(30.2), R(40), R(65.9)}), 1);
  EXPECT_EQ(Real("Tobu_AddVirtualKey", {R(0), R(0), R(5), R(5), R(32)}), 2);
  const VirtualButton& b = g_VirtualButtons[0];
  EXPECT_EQ(b.flags, 1);  // in use, not drawn
  EXPECT_EQ(b.x, 10);
  EXPECT_EQ(b.w, 30);
  // right is x plus width, 10 plus 30 gives 40, and bottom is y plus height, 20 plus 40 gives 60.
  EXPECT_EQ(b.right, 40);
  EXPECT_EQ(b.bottom, 60);
  EXPECT_EQ(b.key, 65);
  EXPECT_EQ(b.button, 0);

  // Showing adds the drawn bit to the in-use bit, flags 1 becoming 3; hiding takes it back off.
  Call("virtual_key_show", {R(1)});
  EXPECT_EQ(b.flags, 3);
  Call("virtual_key_hide", {R(1.9)});  // truncated: still handle 1
  EXPECT_EQ(b.flags, 1);

  // Handles 0 and 129 are outside the accepted range, a string where a number belongs is refused,
  // and wrong counts are reported; each misuse answers 0.
  const struct {
    const char* name;
    std::vector<CValue> args;
    const char* message;
  } misuse[] = {
      {"virtual_key_show", {R(0)}, "Illegal virtual key handle"},
      {"virtual_key_hide", {R(129)}, "Illegal virtual key handle"},
      {"virtual_key_delete", {S("1")}, "Illegal argument"},
      {"virtual_key_delete", {}, "Illegal argument count"},
      {"virtual_key_add", {R(1), R(2), R(3), R(4)}, "Illegal argument count"},
      {"virtual_key_add", {R(1), R(2), R(3), S("4"), R(5)}, "Illegal argument type"},
  };
  for (const auto& m : misuse) {
    CValue v = CallWith(m.name, m.args);
    EXPECT_EQ(v.val, 0) << m.name;
    EXPECT_EQ(Reported(), m.message) << m.name;
  }
  // None of the refused calls changed key 1.
  EXPECT_EQ(b.flags, 1);

  // A deleted key's handle goes to the next key added; a freed slot is not
  // shown again through its old handle.
  Call("virtual_key_delete", {R(1)});
  // Deleting clears every flag, so the slot counts as free and a later show through the old handle
  // has no effect.
  EXPECT_EQ(b.flags, 0);
  Call("virtual_key_show", {R(1)});
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(Real("virtual_key_add", {R(1), R(1), R(1), R(1), R(1)}), 1);

  // With every slot taken the answer is 0.
  for (int i = 2; i < kVirtualButtons; ++i) Call("virtual_key_add", {R(0), R(0), R(1), R(1), R(1)});
  EXPECT_EQ(Real("virtual_key_add", {R(0), R(0), R(1), R(1), R(1)}), 0);
  EXPECT_EQ(Reported(), "");
}

// The 55 and 56 byte cases sit on the padding limit: 55 bytes plus the end marker and 8-byte
// length fit one 64-byte block, while 56 need a second, and 63 to 65 cross the block edge itself.
TEST_F(TobuBuiltins, DigestsOfTextMatchTheStandardVectors) {
  const struct {
    std::string text;
    const char* md5;
    const char* sha1;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
      // Around the 64-byte block and its 56-byte padding limit.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65", "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218", "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5", "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367", "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435", "11655326c708d70319be2610e8a57d9a5b959d3b"},
      {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537", "f34c1488385346a55709ba056ddd08280dd4c6d6"},
  };
  for (const auto& c : cases) {
    // The failure message shows the text's length rather than the text, since the long cases are
    // only repeated letters.
    EXPECT_EQ(Text("md5_string_utf8", {S(c.text.c_str())}), c.md5) << c.text.size();
    EXPECT_EQ(Text("sha1_string_utf8", {S(c.text.c_str())}), c.sha1) << c.text.size();
  }
  // Sixteen-bit units, low byte first: one unit per character of 1 to 3 bytes.
  EXPECT_EQ(Text("md5_string_unicode", {S("abc")}), "ce1473cf80c6b3fda8e3dfc006adc315");
  EXPECT_EQ(Text("md5_string_unicode", {S("\xC3\xA9\xE2\x82\xAC" "a")}), "76700ef1f2bf8b888b6c97267f980297");
  EXPECT_EQ(Text("sha1_string_unicode", {S("\xC3\xA9\xE2\x82\xAC" "a")}), "506377672b95c75b0abf90e1c9ad35954d3e2f36");
  // Without exactly one string the answer is the empty string, unreported.
  for (const char* name : {"md5_string_utf8", "sha1_string_unicode", "base64_encode", "md5_file"}) {
    EXPECT_EQ(Text(name, {R(5)}), "") << name;
    EXPECT_EQ(Text(name, {S("a"), S("b")}), "") << name;
  }
  EXPECT_EQ(Reported(), "");
}

TEST_F(TobuBuiltins, Base64OfTextBothWays) {
  // Lengths 0 to 6 cover all three padding cases: one byte left gives two "=", two give one "=",
  // and three give none.
  const char* plain[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
  const char* coded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(Text("base64_encode", {S(plain[i])}), coded[i]);
    EXPECT_EQ(Text("base64_decode", {S(coded[i])}), plain[i]);
  }
  // Two whole groups in a row are decoded as one stream.
  EXPECT_EQ(Text("base64_decode", {S("Zm9vYmFy" "Zm9v")}), "foobarfoo");
  EXPECT_EQ(Text("base64_decode", {S("YQBi")}), "a");        // up to the first zero byte
  // One character carries only 6 bits, less than a whole byte, so nothing is produced.
  EXPECT_EQ(Text("base64_decode", {S("Z")}), "");            // no whole byte
  // The 4 characters before "!" decode to 3 bytes; decoding stops at the first character outside
  // the alphabet.
  EXPECT_EQ(Text("base64_decode", {S("Zm9v!YmFy")}), "foo");  // stops outside the alphabet
}

TEST_F(TobuBuiltins, FileDigestsPreferTheSaveArea) {
  std::string bytes;
  // 5000 bytes of a repeating pattern span many 64-byte blocks: byte i is (i*7+3) mod 256, so byte
  // 0 is 3, byte 1 is 10 and byte 37 is 262 mod 256, which is 6.
  for (int i = 0; i < 5000; ++i) bytes += char((i * 7 + 3) % 256);
  WriteFile(SaveDir() + "data.bin", bytes);
  WriteFile(m_Prog + "/assets/data.bin", "bundle copy");
  WriteFile(m_Prog + "/assets/only.txt", "abc");
  // The same name exists in the save area and among the bundled files; the digest must be that of
  // the save-area copy.
  EXPECT_EQ(Text("md5_file", {S("data.bin")}), "33d9712cc5eb0bf18a41ed54a908e412");
  EXPECT_EQ(Text("sha1_file", {S("data.bin")}), "6c0a586b2761ee383bb0e7639c4ed091538442ea");
  // only.txt exists only among the bundled files and holds "abc", so its digest matches the "abc"
  // text case above.
  EXPECT_EQ(Text("md5_file", {S("only.txt")}), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Text("sha1_file", {S("missing.txt")}), "");
  // A missing file and a path climbing out of the roots both answer empty text without a report.
  EXPECT_EQ(Text("md5_file", {S("../../outside")}), "");
  EXPECT_EQ(Reported(), "");
}

// Every case answers the real 0; the message column is the report expected, empty where the
// arguments are accepted.
TEST_F(TobuBuiltins, OnlineArgumentChecks) {
  const struct {
    const char* name;
    std::vector<CValue> args;
    const char* message;
  } cases[] = {
      {"achievement_post", {S("a")}, "Illegal argument count"},
      {"achievement_post", {R(1), S("x")}, "Illegal argument type"},
      {"achievement_post", {S("a"), S("x")}, ""},  // refused only when both kinds are wrong
      {"achievement_post_score", {R(1), R(2)}, ""},
      {"achievement_map_leaderboard", {S("a")}, "Illegal argument count"},
      {"achievement_map_leaderboard", {S("a"), S("b")}, ""},
      {"openfeint_send_challenge", {R(1), R(2)}, "Illegal argument count"},
      {"openfeint_set_url", {}, "Illegal argument count"},
      {"cloud_string_save", {R(1), R(2)}, "Illegal argument type"},
      {"cloud_string_save", {S("a")}, "Illegal argument count"},
      {"url_open", {}, "Illegal argument count"},
      {"url_open", {R(3)}, "Illegal argument type"},
      {"url_open_ext", {}, "Illegal argument count"},
      {"url_open_full", {R(1), S("_blank"), S("")}, "Illegal argument type"},
      {"ads_enable", {R(1), R(2)}, "Illegal argument count"},
      {"ads_enable", {R(1), S("2"), R(3)}, "Illegal argument type"},
      {"Tobu_EnableAds", {R(1), R(2), R(3)}, "Illegal argument count"},
      {"ads_disable", {R(1)}, ""},
      {"Tobu_DisableAds", {}, "Illegal argument count"},
      {"ads_move", {R(1), R(2), S("3")}, "Illegal argument type"},
      {"ads_event", {}, "Illegal argument count"},
      {"ads_get_display_width", {}, "Illegal argument count"},
      {"shop_leave_rating", {S("a"), S("b"), S("c"), R(4)}, "Illegal argument type"},
      {"facebook_login", {}, "Illegal argument count"},
      {"facebook_post_message", {R(1)}, "Illegal argument count"},
      {"facebook_graph_request", {R(1), R(2), R(3), R(4)}, ""},
  };
  for (const auto& c : cases) {
    CValue v = CallWith(c.name, c.args);
    // The failure message names the built-in and its argument count, since several rows share a
    // name.
    EXPECT_EQ(Reported(), c.message) << c.name << " with " << c.args.size();
    EXPECT_EQ(v.kind, VALUE_REAL) << c.name;
    EXPECT_EQ(v.val, 0) << c.name;
  }
  // A few online built-ins answer text: a fixed status word, and empty text for loading and for a
  // plain analytics event.
  EXPECT_EQ(Text("facebook_status", {}), "IDLE");
  EXPECT_EQ(Text("quenmoorLoad", {S("x")}), "");
  EXPECT_EQ(Text("analytics_event", {S("level")}), "");
}

TEST_F(TobuBuiltins, OfflineAchievementsPostNothing) {
  // Without a login nothing is posted: both answer 0, nothing goes into the achievement cache and
  // nothing is printed.
  EXPECT_EQ(Real("achievement_post", {S("first_blood"), R(100)}), 0);
  EXPECT_EQ(Real("achievement_post_score", {S("board"), R(12.7)}), 0);
  EXPECT_EQ(AchievementCache_Count(), 0);
  EXPECT_EQ(NewConsole(), "");
}

TEST_F(TobuBuiltins, CloudSavesAnswerTheNextRequestIdAndMakeNoRequest) {
  // The cloud calls answer the id the next request would get without taking it, so with next at 5
  // every call answers 5, the counter stays at 5 and no request is made.
  const int32_t next = g_HttpRequestNextId;
  EXPECT_EQ(Real("cloud_string_save", {S("data"), S("slot 1")}), next);
  EXPECT_EQ(Real("cloud_synchronise", {}), next);
  EXPECT_EQ(g_HttpRequestNextId, next);
  EXPECT_EQ(g_HttpRequests, nullptr);

  // A file missing from the save area prints an error and answers 0; once the file exists the
  // answer is the next id again and nothing is printed.
  EXPECT_EQ(Real("cloud_file_save", {S("nosuch.txt"), S("d")}), 0);
  EXPECT_EQ(NewConsole(), "ERROR!!! :: Failed to open file: nosuch.txt\n");
  WriteFile(SaveDir() + "progress.txt", "level 3");
  EXPECT_EQ(Real("cloud_file_save", {S("progress.txt"), S("d")}), next);
  EXPECT_EQ(NewConsole(), "");
}

// The string of a key of a ds map, or "real <n>".
std::string MapValue(int32_t map, const char* key) {
  // Returns "no map" for an unknown map and "missing" for an absent key; a text value comes back
  // as is, a null text as empty, and a number as "real" with %g, so 3 gives "real 3" and -1 gives
  // "real -1".
  const CDS_Map* m = g_DsMaps.Get(map);
  if (m == nullptr) return "no map";
  CValue k;
  k.SetString(key);
  const CDS_MapElement* e = m->Find(&k);
  if (e == nullptr) return "missing";
  if (e->valueKind == VALUE_STRING) return e->valueText != nullptr ? e->valueText : "";
  char number[32];
  snprintf(number, sizeof number, "real %g", e->valueNumber);
  return number;
}

TEST_F(TobuBuiltins, CloudResultMapsTheReplyByItsStatus) {
  // The reply has two parts split by a zero byte; sizeof reply - 1 drops only the final
  // terminator, so 15 bytes, the inner zero byte included, are copied.
  const char reply[] = "my save\0{\"a\":1}";
  const struct {
    int32_t status;
    const char* error;
    const char* result;
    const char* description;
  } cases[] = {{0, "real 0", "{\"a\":1}", "my save"},
               {-1, "my save", "real 0", "real 0"},
               {3, "real 0", "my save", "real 0"}};
  for (const auto& c : cases) {
    // Each request is built by hand with its data from malloc; the test never deletes them itself,
    // and HttpRequest_FreeAll is called after the loop.
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
    request->data = static_cast<uint8_t*>(std::malloc(sizeof reply - 1));
    std::memcpy(request->data, reply, sizeof reply - 1);
    request->bufferSize = request->dataLength = int32_t(sizeof reply - 1);
    request->status = c.status;
    int32_t map = -1;
    // The call answers 67 in every case and writes the index of a new ds map into map.
    EXPECT_EQ(TobuFunctions_CloudResult(request, nullptr, &map), 67);
    EXPECT_EQ(MapValue(map, "id"), "real " + std::to_string(request->id));
    EXPECT_EQ(MapValue(map, "status"), "real " + std::to_string(c.status));
    EXPECT_EQ(MapValue(map, "errorString"), c.error);
    EXPECT_EQ(MapValue(map, "resultString"), c.result);
    EXPECT_EQ(MapValue(map, "description"), c.description);
    // Each case's map is destroyed so the next case reads a fresh one.
    g_DsMaps.Destroy(map);
  }
  HttpRequest_FreeAll();
}

TEST_F(TobuBuiltins, ErrorShownForMalformedAnalyticsAndHaptics) {
  // After the event name come key and value pairs; here the second pair starts with the number 2
  // where a key string belongs, so it is reported.
  EXPECT_EQ(Text("analytics_event_ext", {S("ev"), S("k"), R(1), R(2), R(3)}), "");
  EXPECT_EQ(Reported(), "malformed analytics parameter must be string, number pair");
  // A key left without a value is passed over silently, and without a string name nothing is
  // checked or reported.
  EXPECT_EQ(Text("analytics_event_ext", {S("ev"), S("k"), R(1), S("unpaired")}), "");
  EXPECT_EQ(Reported(), "");
  EXPECT_EQ(Text("analytics_event_ext", {R(1), R(2), S("k")}), "");  // no name: nothing at all
  EXPECT_EQ(Reported(), "");
  // Called with no arguments it answers 0 and reports its own message rather than the usual count
  // message.
  EXPECT_EQ(CallWith("immersion_play_effect", {}).val, 0);
  EXPECT_EQ(Reported(), "Too few arguments to immersion_play()");
}

// Each tile built-in prints one line: the not-supported line when its arguments are right,
// otherwise a line showing its expected arguments, sometimes after a reported error.
TEST_F(TobuBuiltins, LiveTilesWriteOneLineEach) {
  const std::string unsupported = "Windows Phone functionality not supported on this platform\n";
  const struct {
    const char* name;
    std::vector<CValue> args;
    std::string line;
    const char* message;
  } cases[] = {
      {"winphone_tile_count", {R(3)}, unsupported, ""},
      {"winphone_tile_count", {S("3")}, "incorrect arguments to winphone_tile_count( count )\n", ""},
      {"winphone_tile_title", {S("t")}, unsupported, ""},
      {"winphone_tile_background_color", {}, "incorrect arguments to winphone_tile_background_color( color )\n", ""},
      {"winphone_tile_wide_content", {R(1), R(2)}, unsupported, ""},
      {"winphone_tile_wide_content", {R(1), S("2")},
       "incorrect arguments to winphone_tile_wide_content( content, index )\n", "Illegal argument type"},
      {"winphone_tile_wide_content", {S("c")}, "incorrect arguments to winphone_tile_wide_content( content, index )\n",
       "Illegal argument count"},
      {"winphone_tile_cycle_images", {S("a"), S("b")}, unsupported, ""},
      {"winphone_tile_cycle_images", {R(1)},
       "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n",
       "Illegal argument count"},
  };
  for (const auto& c : cases) {
    // The console is read once before the call so the next read holds only this call's output.
    NewConsole();
    EXPECT_EQ(CallWith(c.name, c.args).val, 0) << c.name;
    // After the error report, if any, the tile's own line.
    const std::string printed = NewConsole();
    // Only the end of the output is compared, because a report may be printed first; std::min
    // keeps substr in range when the output is shorter than the expected line.
    EXPECT_EQ(printed.substr(printed.size() - std::min(printed.size(), c.line.size())), c.line) << c.name;
    EXPECT_EQ(Reported(), c.message) << c.name;
    // With no report expected, the tile's line must be the whole output, nothing before it.
    if (c.message[0] == '\0') {
      EXPECT_EQ(printed, c.line) << c.name;
    }
  }
}

}  // namespace
