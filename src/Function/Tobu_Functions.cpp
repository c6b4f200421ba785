// The Tobu group's registration, constants, variables and hooks, and its
// device, display and system built-ins.
#include "Function/Tobu_Functions.h"

#include <cstring>

#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Function/AchievementCache.h"
#include "Function/Function_Args.h"
#include "Function/Function_Interaction.h"
#include "Function/Function_Services.h"
#include "Function/Tobu_Platform.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Linux/BrickloomM.h"
#include "Platform/Console.h"
#include "Support/Support_Mutex.h"
#include "Run/Run_Global.h"
#include "Run/Run_Step.h"
#include "Support/Support_GameData.h"
#include "Variable/Variable_Main.h"

// The one device record that F_DeviceGetTiltX, F_DeviceGetTiltY, F_DeviceGetTiltZ and
// F_DeviceIsKeypadOpen read. With its member defaults they answer 0 until other code writes it.
TobuDeviceState g_TobuDevice;

namespace {

// The pause bookkeeping: raised by the platform, seen as paused for one step.
bool g_PauseRaised = false;
// Set by TobuFunctions_Step when it finds g_PauseRaised, and cleared by the next step that finds
// no new raise. os_is_paused reads this flag. Example: a raise between steps 10 and 11 makes step
// 11 set it, it reads 1 during step 11, and step 12 clears it.
bool g_Paused = false;

// Created by InitTobuFunctions only while still null, so repeated initialisation keeps the first
// mutex.
CMutex* g_CallbackMutex = nullptr;

// The bound for the device index in the mouse position handlers. It keeps g_MouseDeviceX and
// g_MouseDeviceY indexed only at 0 to 4.
constexpr int32_t kMouseDevices = 5;

}  // namespace

// Only an exact match passes. On a mismatch the error is reported as non-fatal, and callers return
// with the default result they set before the check.
bool Tobu_CheckCount(int argc, int wanted) {
  if (argc == wanted) return true;
  Error_ReportRunTime("Illegal argument count", false);
  return false;
}

// The check used by handlers registered with no arguments. One argument or more reports the count
// error.
bool Tobu_NoArguments(int argc) { return Tobu_CheckCount(argc, 0); }

// --- Pause events -------------------------------------------------------------------

void TobuFunctions_RaisePauseEvent() {
  // Only raises the flag. g_Paused changes at the next TobuFunctions_Step, so os_is_paused sees
  // the event one step later.
  g_DebugConsole->Output("OS has raised a pause event\n");
  g_PauseRaised = true;
}

// A true value behaves like TobuFunctions_RaisePauseEvent without the log line. A false value ends
// any pause at once, without waiting for a step, and also clears g_DebugPaused.
void TobuFunctions_SetPauseEvent(bool raised) {
  if (raised) {
    g_PauseRaised = true;
    return;
  }
  g_PauseRaised = false;
  g_Paused = false;
  g_DebugPaused = 0;
}

// --- Hooks --------------------------------------------------------------------------

void TobuFunctions_Step() {
  // The platform tick and the achievement cache run before the pause flags move, on every step. A
  // raise during the tick is therefore turned into g_Paused in this same step.
  TobuPlatform_Tick();
  AchievementCache_Process();
  if (g_PauseRaised) {
    g_DebugConsole->Output("Pause event has been registered for this frame\n");
    g_Paused = true;
    g_PauseRaised = false;
  } else if (g_Paused) {
    g_DebugConsole->Output("Pause event has been unregistered\n");
    g_Paused = false;
  }
}

// The achievement cache is saved first, then the platform is shut down.
void TobuFunctions_Shutdown() {
  AchievementCache_Save();
  TobuPlatform_Shutdown();
}

// --- Device, display and system --------------------------------------------------

TOBU_HANDLER(F_OsGetConfig) {
  (void)args;
  // The default of 0 is what a call with arguments answers, instead of a config name.
  result.SetReal(0.0);
  if (!Tobu_NoArguments(argc)) return;
  const char* name = g_ConfigName;
  // Only the first seven characters are compared, so any config name that starts with "Default" is
  // answered as "TOBU_PAID". Other names pass through unchanged.
  if (name != nullptr && std::strncmp(name, "Default", 7) == 0) name = "TOBU_PAID";
  result.SetString(name);
}

TOBU_HANDLER(F_OsGetLanguage) {
  (void)argc;
  (void)args;
  // No count check: any arguments are ignored.
  result.SetString(TobuPlatform_GetLanguage());
}

TOBU_HANDLER(F_OsIsNetworkConnected) {
  (void)argc;
  (void)args;
  // The platform's boolean becomes 1 or 0.
  result.SetReal(TobuPlatform_IsNetworkConnected() ? 1.0 : 0.0);
}

TOBU_HANDLER(F_OsIsPaused) {
  (void)args;
  result.SetReal(0.0);
  if (!Tobu_NoArguments(argc)) return;
  // Answers 1 only during the step after a pause event; see TobuFunctions_Step.
  result.SetReal(g_Paused ? 1.0 : 0.0);
}

TOBU_HANDLER(F_OsLockOrientation) {
  result.SetReal(0.0);
  // The platform is called only for exactly one real argument. Any other count or kind is ignored
  // without an error and still answers 0.
  if (argc == 1 && args[0].kind == VALUE_REAL) TobuPlatform_LockOrientation(ArgStrictFlag(argc, args, 0));
}

TOBU_HANDLER(F_OsPowersaveEnable) {
  result.SetReal(0.0);
  // The same guard as os_lock_orientation: a wrong count or type does nothing and reports nothing.
  if (argc == 1 && args[0].kind == VALUE_REAL) TobuPlatform_PowerSaveEnable(ArgStrictFlag(argc, args, 0));
}

TOBU_HANDLER(F_DisplayGetDpiX) {
  (void)argc;
  (void)args;
  // No count check; the platform value is answered as it comes.
  result.SetReal(TobuPlatform_GetDpiX());
}

TOBU_HANDLER(F_DisplayGetDpiY) {
  (void)argc;
  (void)args;
  result.SetReal(TobuPlatform_GetDpiY());
}

TOBU_HANDLER(F_DisplaySetGuiSize) {
  result.SetReal(0.0);
  // No count check, and both values are stored as given. A negative size makes the matching getter
  // fall back to the window. Example: (-1, 480) gives a GUI width that follows the window and a
  // GUI height of 480.
  g_GuiWidth = ArgTrunc(argc, args, 0);
  g_GuiHeight = ArgTrunc(argc, args, 1);
}

TOBU_HANDLER(F_DisplayGetGuiWidth) {
  (void)argc;
  (void)args;
  // A negative stored width means no GUI width was set, so the window width is answered instead.
  result.SetReal(g_GuiWidth < 0 ? Platform_GetWindowWidth() : g_GuiWidth);
}

TOBU_HANDLER(F_DisplayGetGuiHeight) {
  (void)argc;
  (void)args;
  // The same fallback as the width: a negative height answers the window height.
  result.SetReal(g_GuiHeight < 0 ? Platform_GetWindowHeight() : g_GuiHeight);
}

// The input state keeps five mouse devices; a number outside them has no
// position.
TOBU_HANDLER(F_DeviceMouseX) {
  // The default of 0 stays for any device outside 0 to 4. For example, device 5 or device -1 both
  // answer 0 with no error.
  result.SetReal(0.0);
  const int32_t device = ArgInt(argc, args, 0);
  // The position comes from Window_ViewsMouseX for that device index.
  if (device >= 0 && device < kMouseDevices) result.SetReal(Window_ViewsMouseX(device));
}

TOBU_HANDLER(F_DeviceMouseY) {
  result.SetReal(0.0);
  const int32_t device = ArgInt(argc, args, 0);
  if (device >= 0 && device < kMouseDevices) result.SetReal(Window_ViewsMouseY(device));
}

TOBU_HANDLER(F_DeviceMouseRawX) {
  result.SetReal(0.0);
  const int32_t device = ArgTrunc(argc, args, 0);
  // Reads the stored per-device coordinate directly. The range check is what keeps the index
  // inside the five entries.
  if (device >= 0 && device < kMouseDevices) result.SetReal(g_MouseDeviceX[device]);
}

TOBU_HANDLER(F_DeviceMouseRawY) {
  result.SetReal(0.0);
  const int32_t device = ArgTrunc(argc, args, 0);
  // The same bounds and default as the raw X reader, on the Y array.
  if (device >= 0 && device < kMouseDevices) result.SetReal(g_MouseDeviceY[device]);
}

TOBU_HANDLER(F_DeviceMouseCheckButton) {
  // The script's second argument is passed first and its first argument second. No range check is
  // made here; the helper gets the values as converted.
  Mouse_CheckButton(result, ArgInt(argc, args, 1), ArgInt(argc, args, 0));
}

TOBU_HANDLER(F_DeviceMouseCheckButtonPressed) {
  // The same swapped argument order as device_mouse_check_button.
  Mouse_CheckButtonPressed(result, ArgInt(argc, args, 1), ArgInt(argc, args, 0));
}

TOBU_HANDLER(F_DeviceMouseCheckButtonReleased) {
  // The same swapped argument order as device_mouse_check_button.
  Mouse_CheckButtonReleased(result, ArgInt(argc, args, 1), ArgInt(argc, args, 0));
}

TOBU_HANDLER(F_DeviceGetTiltX) {
  (void)args;
  result.SetReal(0.0);
  // The float tilt is widened to double. Any argument leaves the answer at 0 and reports the count
  // error.
  if (Tobu_NoArguments(argc)) result.SetReal(g_TobuDevice.tiltX);
}

TOBU_HANDLER(F_DeviceGetTiltY) {
  (void)args;
  result.SetReal(0.0);
  if (Tobu_NoArguments(argc)) result.SetReal(g_TobuDevice.tiltY);
}

TOBU_HANDLER(F_DeviceGetTiltZ) {
  (void)args;
  result.SetReal(0.0);
  if (Tobu_NoArguments(argc)) result.SetReal(g_TobuDevice.tiltZ);
}

TOBU_HANDLER(F_DeviceIsKeypadOpen) {
  (void)argc;
  (void)args;
  // Unlike the tilt readers, this one checks no argument count.
  result.SetReal(g_TobuDevice.keypadOpen ? 1.0 : 0.0);
}

// There is no picture library to pick from.
TOBU_HANDLER(F_DeviceIosGetImage) {
  (void)args;
  // The -1 answer stands even when the count error is reported, so a wrong call still answers -1
  // rather than 0. Four script names are registered to this handler.
  result.SetReal(-1.0);
  if (argc != 0) Error_ReportRunTime("Illegal argument count", false);
}

TOBU_HANDLER(F_GetTimer) {
  (void)args;
  result.SetReal(0.0);
  // Microseconds are answered as a double. The value stays exact up to 2^53 microseconds.
  if (Tobu_NoArguments(argc)) result.SetReal(static_cast<double>(GetMicroseconds()));
}

TOBU_HANDLER(F_TobuGetPlatform) {
  (void)args;
  result.SetReal(0.0);
  // The same value GV_OsType answers, so Tobu_GetPlatform and os_type agree with the os_linux
  // constant.
  if (Tobu_NoArguments(argc)) result.SetReal(6.0);  // os_linux
}

TOBU_HANDLER(F_TobuGetDevice) {
  (void)args;
  result.SetReal(0.0);
  // The same platform value that the os_device variable answers.
  if (Tobu_NoArguments(argc)) result.SetReal(TobuPlatform_GetDevice());
}

TOBU_HANDLER(F_TobuGetCPUDetails) {
  (void)args;
  result.SetReal(0.0);
  if (Tobu_NoArguments(argc)) result.SetReal(TobuPlatform_GetCPUDetails());
}

TOBU_HANDLER(F_TobuGetSessionKey) {
  (void)argc;
  (void)args;
  // Always 0; any arguments are ignored without an error.
  result.SetReal(0.0);
}

// --- Registration -----------------------------------------------------------------

void InitTobuFunctions() {
  // The cache is initialised, then cleared and reloaded, so whatever it held before is replaced by
  // the loaded contents. The platform starts only after the cache is ready.
  AchievementCache_Init();
  if (g_CallbackMutex == nullptr) g_CallbackMutex = Mutex_Create("comsblscallbacks");
  AchievementCache_Clear();
  AchievementCache_Load();
  TobuPlatform_Start();

  struct Row {
    const char* name;
    FunctionHandler handler;
    int32_t argc;
  };
  // Each row gives the script name, its handler and the argument count it is registered with.
  // Several names share one handler with different counts. For example, url_open_ext and
  // Tobu_OpenURL_full both use F_UrlOpenExt, with 2 and 3. F_Clickable serves five names with
  // counts from 1 to 8, and F_AdsDisable is registered with 0 as Tobu_DisableAds and with 1 as
  // ads_disable.
  static const Row kFirstRows[] = {
      {"Tobu_AddVirtualKey", F_VirtualKeyAdd, 5},
      {"Tobu_DeleteVirtualKey", F_VirtualKeyDelete, 1},
      {"Tobu_ShowVirtualKey", F_VirtualKeyShow, 1},
      {"Tobu_HideVirtualKey", F_VirtualKeyHide, 1},
      {"virtual_key_add", F_VirtualKeyAdd, 5},
      {"virtual_key_delete", F_VirtualKeyDelete, 1},
      {"virtual_key_show", F_VirtualKeyShow, 1},
      {"virtual_key_hide", F_VirtualKeyHide, 1},
      {"Tobu_LoginAchievements", F_AchievementLogin, 0},
      {"Tobu_LogoutAchievements", F_AchievementLogout, 0},
      {"Tobu_PostAchievement", F_AchievementPost, 2},
      {"Tobu_PostScore", F_AchievementPostScore, 2},
      {"Tobu_AchievementsAvailable", F_AchievementAvailable, 0},
      {"achievement_available", F_AchievementAvailable, 0},
      {"achievement_post_score", F_AchievementPostScore, 2},
      {"achievement_post", F_AchievementPost, 2},
      {"achievement_login", F_AchievementLogin, 0},
      {"achievement_logout", F_AchievementLogout, 0},
      {"achievement_show_achievements", F_AchievementShowAchievements, 0},
      {"achievement_show_leaderboards", F_AchievementShowLeaderboards, 0},
      {"cloud_file_save", F_CloudFileSave, 2},
      {"cloud_string_save", F_CloudStringSave, 2},
      {"cloud_synchronise", F_CloudSynchronise, 0},
      {"Tobu_OpenURL", F_UrlOpen, 1},
      {"Tobu_OpenURL_ext", F_UrlOpenExt, 2},
      {"Tobu_OpenURL_full", F_UrlOpenExt, 3},
      {"url_open", F_UrlOpen, 1},
      {"url_open_ext", F_UrlOpenExt, 2},
      {"url_open_full", F_UrlOpenExt, 3},
      {"url_get_domain", F_UrlGetDomain, 1},
      {"Tobu_EnableAds", F_TobuEnableAds, 5},
      {"Tobu_DisableAds", F_AdsDisable, 0},
      {"Tobu_LeaveRating", F_ShopLeaveRating, 4},
      {"ads_enable", F_AdsEnable, 3},
      {"ads_disable", F_AdsDisable, 1},
      {"ads_event", F_AdsEvent, 1},
      {"ads_get_display_width", F_AdsGetDisplayWidth, 1},
      {"ads_get_display_height", F_AdsGetDisplayHeight, 1},
      {"ads_move", F_AdsMove, 3},
      {"ads_interstitial_available", F_AdsInterstitialAvailable, 0},
      {"ads_interstitial_display", F_AdsInterstitialDisplay, 0},
      {"ads_engagement_available", F_AdsEngagementAvailable, 1},
      {"ads_engagement_launch", F_AdsEngagementLaunch, 1},
      {"ads_engagement_active", F_AdsEngagementActive, 1},
      {"ads_setup", F_AdsSetup, 2},
      {"ads_set_reward_callback", F_AdsSetRewardCallback, 1},
      {"playhaven_add_notification_badge", F_PlayhavenAddNotificationBadge, 5},
      {"playhaven_hide_notification_badge", F_PlayhavenHideNotificationBadge, 0},
      {"playhaven_update_notification_badge", F_PlayhavenUpdateNotificationBadge, 0},
      {"playhaven_position_notification_badge", F_PlayhavenPositionNotificationBadge, 4},
      {"pocketchange_display_reward", F_PocketchangeDisplayReward, 0},
      {"pocketchange_display_shop", F_PocketchangeDisplayShop, 0},
      {"clickable_add", F_Clickable, 6},
      {"clickable_add_ext", F_Clickable, 8},
      {"clickable_change", F_Clickable, 4},
      {"clickable_change_ext", F_Clickable, 5},
      {"clickable_delete", F_Clickable, 1},
      {"shop_leave_rating", F_ShopLeaveRating, 4},
      {"Tobu_GetTimer", F_GetTimer, 0},
      {"Tobu_GetPlatform", F_TobuGetPlatform, 0},
      {"Tobu_GetDevice", F_TobuGetDevice, 0},
      {"Tobu_GetCPUDetails", F_TobuGetCPUDetails, 0},
      {"Tobu_GetConfig", F_OsGetConfig, 0},
      {"Tobu_GetSessionKey", F_TobuGetSessionKey, 0},
      {"get_timer", F_GetTimer, 0},
      {"os_get_config", F_OsGetConfig, 0},
      {"os_get_language", F_OsGetLanguage, 0},
      {"display_get_dpi_x", F_DisplayGetDpiX, 0},
      {"display_get_dpi_y", F_DisplayGetDpiY, 0},
      {"display_set_gui_size", F_DisplaySetGuiSize, 2},
      {"display_get_gui_width", F_DisplayGetGuiWidth, 0},
      {"display_get_gui_height", F_DisplayGetGuiHeight, 0},
      {"Tobu_SelectPicture", F_DeviceIosGetImage, 0},
      {"Tobu_GetPictureSprite", F_DeviceIosGetImage, 0},
      {"device_ios_get_imagename", F_DeviceIosGetImage, 0},
      {"device_ios_get_image", F_DeviceIosGetImage, 0},
      {"Tobu_OF_StartDashboard", F_OpenfeintStart, 0},
      {"Tobu_OF_AddAchievement", F_AchievementMapAchievement, 2},
      {"Tobu_OF_AddLeaderboard", F_AchievementMapLeaderboard, 3},
      {"Tobu_OF_SendChallenge", F_OpenfeintSendChallenge, 3},
      {"Tobu_OF_SendInvite", F_OpenfeintSendInvite, 1},
      {"Tobu_OF_SendSocial", F_OpenfeintSendSocial, 3},
      {"Tobu_OF_SetURL", F_OpenfeintSetUrl, 1},
      {"Tobu_OF_AcceptChallenge", F_OpenfeintAcceptChallenge, 0},
      {"Tobu_OF_IsOnline", F_AchievementIsOnline, 0},
      {"Tobu_OF_SendChallengeResult", F_OpenfeintSendResult, 2},
      {"openfeint_start", F_OpenfeintStart, 0},
      {"achievement_map_achievement", F_AchievementMapAchievement, 2},
      {"achievement_map_leaderboard", F_AchievementMapLeaderboard, 3},
      {"openfeint_send_challenge", F_OpenfeintSendChallenge, 3},
      {"openfeint_send_invite", F_OpenfeintSendInvite, 1},
      {"openfeint_send_social", F_OpenfeintSendSocial, 3},
      {"openfeint_set_url", F_OpenfeintSetUrl, 1},
      {"openfeint_accept_challenge", F_OpenfeintAcceptChallenge, 0},
      {"achievement_is_online", F_AchievementIsOnline, 0},
      {"openfeint_send_result", F_OpenfeintSendResult, 2},
      {"Tobu_MouseCheckButton", F_DeviceMouseCheckButton, 2},
      {"Tobu_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2},
      {"Tobu_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2},
      {"Tobu_MouseX", F_DeviceMouseX, 1},
      {"Tobu_MouseY", F_DeviceMouseY, 1},
      {"Tobu_MouseXRaw", F_DeviceMouseRawX, 1},
      {"Tobu_MouseYRaw", F_DeviceMouseRawY, 1},
      {"Tobu_GetTiltX", F_DeviceGetTiltX, 0},
      {"Tobu_GetTiltY", F_DeviceGetTiltY, 0},
      {"Tobu_GetTiltZ", F_DeviceGetTiltZ, 0},
      {"Tobu_IsKeypadOpen", F_DeviceIsKeypadOpen, 0},
      {"device_mouse_check_button", F_DeviceMouseCheckButton, 2},
      {"device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2},
      {"device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2},
      {"device_mouse_x", F_DeviceMouseX, 1},
      {"device_mouse_y", F_DeviceMouseY, 1},
      {"device_mouse_raw_x", F_DeviceMouseRawX, 1},
      {"device_mouse_raw_y", F_DeviceMouseRawY, 1},
      {"device_get_tilt_x", F_DeviceGetTiltX, 0},
      {"device_get_tilt_y", F_DeviceGetTiltY, 0},
      {"device_get_tilt_z", F_DeviceGetTiltZ, 0},
      {"device_is_keypad_open", F_DeviceIsKeypadOpen, 0},
      {"facebook_init", F_FacebookInit, 0},
      {"facebook_login", F_FacebookLogin, 1},
      {"facebook_status", F_FacebookStatus, 0},
      {"facebook_graph_request", F_FacebookGraphRequest, 4},
      {"facebook_dialog", F_FacebookDialog, 3},
      {"facebook_logout", F_FacebookLogout, 0},
      {"facebook_user_id", F_FacebookUserId, 0},
      {"facebook_accesstoken", F_FacebookAccessToken, 0},
      {"facebook_launch_offerwall", F_FacebookLaunchOfferwall, 1},
      {"facebook_post_message", F_FacebookPostMessage, 7},
      {"facebook_send_invite", F_FacebookSendInvite, 4},
      {"Tobu_OSPauseEvent", F_OsIsPaused, 0},
      {"os_is_paused", F_OsIsPaused, 0},
      {"base64_encode", F_Base64Encode, 1},
      {"base64_decode", F_Base64Decode, 1},
      {"md5_string_unicode", F_Md5StringUnicode, 1},
      {"md5_string_utf8", F_Md5StringUtf8, 1},
      {"md5_file", F_Md5File, 1},
      {"sha1_string_unicode", F_Sha1StringUnicode, 1},
      {"sha1_string_utf8", F_Sha1StringUtf8, 1},
      {"sha1_file", F_Sha1File, 1},
      {"os_is_network_connected", F_OsIsNetworkConnected, 0},
      {"os_powersave_enable", F_OsPowersaveEnable, 1},
      {"os_lock_orientation", F_OsLockOrientation, 1},
      {"analytics_event", F_AnalyticsEvent, 1},
      {"analytics_event_ext", F_AnalyticsEventExt, -1},
  };
  // Names registered after the sixteen tile rows. All five quenmoor names share F_QuenmoorNothing
  // under different counts.
  static const Row kLastRows[] = {
      {"quenmoorLogin", F_QuenmoorNothing, 2},
      {"quenmoorSave", F_QuenmoorNothing, 2},
      {"quenmoorLoad", F_QuenmoorNothing, 1},
      {"quenmoorIsLoggedIn", F_QuenmoorNothing, 0},
      {"quenmoorIsLoaded", F_QuenmoorNothing, 0},
      {"immersion_play_effect", F_ImmersionPlayEffect, 1},
      {"immersion_stop", F_ImmersionStop, 0},
  };
  // Code_Function_Add receives the names in this order: the first table, then kTobuTileRows from
  // the header, then the last table.
  for (const Row& row : kFirstRows) Code_Function_Add(row.name, row.handler, row.argc);
  for (const TobuTileRow& row : kTobuTileRows) Code_Function_Add(row.name, row.handler, row.argc);
  for (const Row& row : kLastRows) Code_Function_Add(row.name, row.handler, row.argc);
}

// --- Constants and variables --------------------------------------------------------

namespace {

// The constant table and the built-in variable table register this group's
// constants and variables last, and the step runs its per-step hook, through
// the hooks installed here when this code starts.
struct PlatformGroupInstaller {
  // The hooks are set when this file's static objects are initialised, so they are in place before
  // any code that calls them through these pointers runs after start-up.
  PlatformGroupInstaller() {
    g_ConstantPlatformGroup = TobuFunctions_InitConstants;
    g_VariablePlatformGroup = TobuFunctions_InitVariables;
    g_StepPlatformServices = TobuFunctions_Step;
  }
} s_PlatformGroupInstaller;

}  // namespace

// The platform's own constants are added before the common table below.
void TobuFunctions_InitConstants() {
  TobuPlatform_InitConstants();
  struct Constant {
    const char* name;
    double value;
  };
  // Some values repeat on purpose under different names. os_win32 and os_windows are both 0, and
  // device_tablet shares 2 with device_ios_ipad.
  static const Constant kConstants[] = {
      {"os_unknown", -1},
      {"os_win32", 0},
      {"os_windows", 0},
      {"os_macosx", 1},
      {"os_psp", 2},
      {"os_ios", 3},
      {"os_android", 4},
      {"os_symbian", 5},
      {"os_linux", 6},
      {"os_winphone", 7},
      {"os_tizen", 8},
      {"os_win8native", 9},
      {"os_llvm_win32", 65536},
      {"os_llvm_macosx", 65537},
      {"os_llvm_psp", 65538},
      {"os_llvm_ios", 65539},
      {"os_llvm_android", 65540},
      {"os_llvm_symbian", 65541},
      {"os_llvm_linux", 65542},
      {"os_llvm_winphone", 65543},
      {"device_ios_unknown", -1},
      {"device_ios_iphone", 0},
      {"device_ios_iphone_retina", 1},
      {"device_ios_ipad", 2},
      {"device_ios_ipad_retina", 3},
      {"device_ios_iphone5", 4},
      {"device_emulator", 256},
      {"device_tablet", 2},
      {"browser_not_a_browser", -1},
      {"browser_unknown", 0},
      {"browser_ie", 1},
      {"browser_firefox", 2},
      {"browser_chrome", 3},
      {"browser_safari", 4},
      {"browser_safari_mobile", 5},
      {"browser_opera", 6},
      {"browser_windows_store", 8},
      {"of_challenge_win", 0},
      {"of_challenge_lose", 1},
      {"of_challenge_tie", 2},
      {"leaderboard_type_number", 0},
      {"leaderboard_type_time_mins_secs", 1},
      {"asset_unknown", -1},
      {"asset_object", 0},
      {"asset_sprite", 1},
      {"asset_sound", 2},
      {"asset_room", 3},
      {"asset_background", 4},
      {"asset_path", 5},
      {"asset_script", 6},
      {"asset_font", 7},
      {"asset_timeline", 8},
  };
  // Fixes the table at 52 rows: adding or removing a constant needs this count changed too, or the
  // build fails.
  static_assert(sizeof kConstants / sizeof kConstants[0] == 52);
  // Every constant is added as a real, in table order.
  for (const Constant& c : kConstants) Code_Constant_AddReal(c.name, c.value);
}

namespace {

// Frees the previous contents before overwriting the kind and value, so a string the slot held is
// released first. It always answers true.
bool AnswerReal(CValue* out, double value) {
  out->Free();
  out->kind = VALUE_REAL;
  out->val = value;
  return true;
}

// 6 is the os_linux value from the constant table, the same as Tobu_GetPlatform answers.
bool GV_OsType(CInstance*, int32_t, CValue* out) { return AnswerReal(out, 6.0); }
bool GV_OsDevice(CInstance*, int32_t, CValue* out) { return AnswerReal(out, TobuPlatform_GetDevice()); }
bool GV_OsVersion(CInstance*, int32_t, CValue* out) { return AnswerReal(out, TobuPlatform_GetOSVersion()); }
// -1 matches browser_not_a_browser in the constant table.
bool GV_OsBrowser(CInstance*, int32_t, CValue* out) { return AnswerReal(out, -1.0); }
// The browser size answers the current window size, read at each access.
bool GV_BrowserWidth(CInstance*, int32_t, CValue* out) { return AnswerReal(out, Platform_GetWindowWidth()); }
bool GV_BrowserHeight(CInstance*, int32_t, CValue* out) { return AnswerReal(out, Platform_GetWindowHeight()); }

}  // namespace

void TobuFunctions_InitVariables() {
  // Each variable is registered with a getter and a null setter, so no write function is attached
  // to any of the six.
  Variable_BuiltIn_Add("os_type", GV_OsType, nullptr, false);
  Variable_BuiltIn_Add("os_device", GV_OsDevice, nullptr, false);
  Variable_BuiltIn_Add("os_version", GV_OsVersion, nullptr, false);
  Variable_BuiltIn_Add("os_browser", GV_OsBrowser, nullptr, false);
  Variable_BuiltIn_Add("browser_width", GV_BrowserWidth, nullptr, false);
  Variable_BuiltIn_Add("browser_height", GV_BrowserHeight, nullptr, false);
}
