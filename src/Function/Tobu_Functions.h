// The Tobu group: the device and online built-ins with their constants,
// read-only variables, per-step hook and shutdown hook.  The device side
// (Tobu_Functions.cpp, Tobu_FunctionsHash.cpp, Tobu_VirtualKeys.cpp)
// answers the OS, display, tilt, keypad and per-device mouse queries, adds
// and shows virtual keys, and hashes and Base64-codes text and files; the
// online side (Tobu_FunctionsOnline.cpp) holds achievements and scores,
// cloud saves, URLs, ads, social networks, analytics, haptics, partner
// services and live tiles, which this platform mostly answers with fixed
// values.  What differs between platforms is behind Tobu_Platform.h.
//
// The handlers clear their result first and report misuse as non-fatal
// run-time errors ("Illegal argument count", "Illegal argument type",
// "Illegal argument", "Illegal virtual key handle").  Whole numbers are
// truncated towards zero unless a handler says it rounds.
//
// InitTobuFunctions, TobuFunctions_InitConstants, TobuFunctions_InitVariables,
// TobuFunctions_Step and TobuFunctions_Shutdown are declared in
// Function/Function_Services.h.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"
#include "Support/LoadSaveFOpen_Async.h"

// The entries by which a platform reports that the OS paused the game:
// os_is_paused answers 1 for the one step after the event.  Nothing calls
// them on this platform.
void TobuFunctions_RaisePauseEvent();
void TobuFunctions_SetPauseEvent(bool raised);

// Device state that other ports fill and that nothing sets here.
struct TobuDeviceState {
  bool keypadOpen = false;
  float tiltX = 0.0f, tiltY = 0.0f, tiltZ = 0.0f;
  int32_t onlineState = 0;  // bit value 2: achievement_is_online
};
extern TobuDeviceState g_TobuDevice;

// The completion that the cloud operations attach to their requests: builds
// the async_load map ("id", "errorString", "resultString", "status",
// "description") and names the cloud event, 67.
int32_t TobuFunctions_CloudResult(HTTP_REQ_CONTEXT* request, void* data, int32_t* mapIndex);

// The shared argument checks: each reports its message and answers false.
bool Tobu_CheckCount(int argc, int wanted);
bool Tobu_NoArguments(int argc);

#define TOBU_HANDLER(name) void name(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args)

// Device, display and system (Tobu_Functions.cpp).
TOBU_HANDLER(F_OsGetConfig);
TOBU_HANDLER(F_OsGetLanguage);
TOBU_HANDLER(F_OsIsNetworkConnected);
TOBU_HANDLER(F_OsIsPaused);
TOBU_HANDLER(F_OsLockOrientation);
TOBU_HANDLER(F_OsPowersaveEnable);
TOBU_HANDLER(F_DisplayGetDpiX);
TOBU_HANDLER(F_DisplayGetDpiY);
TOBU_HANDLER(F_DisplaySetGuiSize);
TOBU_HANDLER(F_DisplayGetGuiWidth);
TOBU_HANDLER(F_DisplayGetGuiHeight);
TOBU_HANDLER(F_DeviceMouseX);
TOBU_HANDLER(F_DeviceMouseY);
TOBU_HANDLER(F_DeviceMouseRawX);
TOBU_HANDLER(F_DeviceMouseRawY);
TOBU_HANDLER(F_DeviceMouseCheckButton);
TOBU_HANDLER(F_DeviceMouseCheckButtonPressed);
TOBU_HANDLER(F_DeviceMouseCheckButtonReleased);
TOBU_HANDLER(F_DeviceGetTiltX);
TOBU_HANDLER(F_DeviceGetTiltY);
TOBU_HANDLER(F_DeviceGetTiltZ);
TOBU_HANDLER(F_DeviceIsKeypadOpen);
TOBU_HANDLER(F_DeviceIosGetImage);
TOBU_HANDLER(F_GetTimer);
TOBU_HANDLER(F_TobuGetPlatform);
TOBU_HANDLER(F_TobuGetDevice);
TOBU_HANDLER(F_TobuGetCPUDetails);
TOBU_HANDLER(F_TobuGetSessionKey);

// Virtual keys (Tobu_VirtualKeys.cpp).
TOBU_HANDLER(F_VirtualKeyAdd);
TOBU_HANDLER(F_VirtualKeyDelete);
TOBU_HANDLER(F_VirtualKeyShow);
TOBU_HANDLER(F_VirtualKeyHide);

// Hashing and Base64 (Tobu_FunctionsHash.cpp).
TOBU_HANDLER(F_Md5StringUtf8);
TOBU_HANDLER(F_Md5StringUnicode);
TOBU_HANDLER(F_Md5File);
TOBU_HANDLER(F_Sha1StringUtf8);
TOBU_HANDLER(F_Sha1StringUnicode);
TOBU_HANDLER(F_Sha1File);
TOBU_HANDLER(F_Base64Encode);
TOBU_HANDLER(F_Base64Decode);

// Online services (Tobu_FunctionsOnline.cpp).
TOBU_HANDLER(F_AchievementLogin);
TOBU_HANDLER(F_AchievementLogout);
TOBU_HANDLER(F_AchievementAvailable);
TOBU_HANDLER(F_AchievementPost);
TOBU_HANDLER(F_AchievementPostScore);
TOBU_HANDLER(F_AchievementShowAchievements);
TOBU_HANDLER(F_AchievementShowLeaderboards);
TOBU_HANDLER(F_AchievementIsOnline);
TOBU_HANDLER(F_AchievementMapAchievement);
TOBU_HANDLER(F_AchievementMapLeaderboard);
TOBU_HANDLER(F_OpenfeintStart);
TOBU_HANDLER(F_OpenfeintSendChallenge);
TOBU_HANDLER(F_OpenfeintSendSocial);
TOBU_HANDLER(F_OpenfeintSendInvite);
TOBU_HANDLER(F_OpenfeintSetUrl);
TOBU_HANDLER(F_OpenfeintAcceptChallenge);
TOBU_HANDLER(F_OpenfeintSendResult);
TOBU_HANDLER(F_CloudFileSave);
TOBU_HANDLER(F_CloudStringSave);
TOBU_HANDLER(F_CloudSynchronise);
TOBU_HANDLER(F_UrlOpen);
TOBU_HANDLER(F_UrlOpenExt);
TOBU_HANDLER(F_UrlGetDomain);
TOBU_HANDLER(F_AdsEnable);
TOBU_HANDLER(F_TobuEnableAds);
TOBU_HANDLER(F_AdsDisable);
TOBU_HANDLER(F_AdsMove);
TOBU_HANDLER(F_AdsEvent);
TOBU_HANDLER(F_AdsGetDisplayWidth);
TOBU_HANDLER(F_AdsGetDisplayHeight);
TOBU_HANDLER(F_AdsInterstitialAvailable);
TOBU_HANDLER(F_AdsInterstitialDisplay);
TOBU_HANDLER(F_AdsEngagementAvailable);
TOBU_HANDLER(F_AdsEngagementLaunch);
TOBU_HANDLER(F_AdsEngagementActive);
TOBU_HANDLER(F_AdsSetup);
TOBU_HANDLER(F_AdsSetRewardCallback);
TOBU_HANDLER(F_PlayhavenAddNotificationBadge);
TOBU_HANDLER(F_PlayhavenHideNotificationBadge);
TOBU_HANDLER(F_PlayhavenUpdateNotificationBadge);
TOBU_HANDLER(F_PlayhavenPositionNotificationBadge);
TOBU_HANDLER(F_PocketchangeDisplayReward);
TOBU_HANDLER(F_PocketchangeDisplayShop);
TOBU_HANDLER(F_ShopLeaveRating);
TOBU_HANDLER(F_Clickable);
TOBU_HANDLER(F_FacebookInit);
TOBU_HANDLER(F_FacebookLogin);
TOBU_HANDLER(F_FacebookStatus);
TOBU_HANDLER(F_FacebookGraphRequest);
TOBU_HANDLER(F_FacebookDialog);
TOBU_HANDLER(F_FacebookLogout);
TOBU_HANDLER(F_FacebookUserId);
TOBU_HANDLER(F_FacebookAccessToken);
TOBU_HANDLER(F_FacebookLaunchOfferwall);
TOBU_HANDLER(F_FacebookPostMessage);
TOBU_HANDLER(F_FacebookSendInvite);
TOBU_HANDLER(F_AnalyticsEvent);
TOBU_HANDLER(F_AnalyticsEventExt);
TOBU_HANDLER(F_QuenmoorNothing);
TOBU_HANDLER(F_ImmersionPlayEffect);
TOBU_HANDLER(F_ImmersionStop);

// The sixteen live-tile names of another platform, in their registration
// order, each with its handler and registered argument count.
struct TobuTileRow {
  const char* name;
  FunctionHandler handler;
  int32_t argc;
};
extern const TobuTileRow kTobuTileRows[16];
