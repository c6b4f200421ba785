// The platform layer behind the device and online built-ins.  The handlers
// are written once; what a platform does for them is done here (Linux
// implementations in Function/Linux/Tobu_FunctionsM.cpp).  Most operations
// exist for ports whose system has the service (achievement networks, ads,
// social networks, analytics, haptics) and do nothing on this platform; the
// ones that do real work are the URL opener, the OS version, the language,
// the window size and the two post operations of the achievement cache.
#pragma once

#include <cstdint>

#include "Support/LoadSaveFOpen_Async.h"

struct CValue;

// --- Life cycle ----------------------------------------------------------------

// Adds the platform's own constants (none here).
void TobuPlatform_InitConstants();
// Starts the online layer: here it tells the achievement cache that the game
// is not online.
void TobuPlatform_Start();
// Once per step, and at exit.  Children started to open URLs are collected
// here once they have ended.
void TobuPlatform_Tick();
void TobuPlatform_Shutdown();

// --- Device and system -----------------------------------------------------------

// Opens the address in the user's browser or mail program: http, https and
// mailto addresses only, through the URL opener started without a shell and
// without waiting.  Answers 0 whether or not anything was opened.
int32_t TobuPlatform_OpenURL(const char* url);
// The release number that "lsb_release -r" prints; -1 when it cannot be run
// or prints none.  Asked once per run.
double TobuPlatform_GetOSVersion();
// Makes the next call ask again (tests).
void TobuPlatform_ForgetOSVersion();
// The two-letter language of the environment's locale ("en" until one is
// found).  The process locale is not changed.
const char* TobuPlatform_GetLanguage();
float TobuPlatform_GetDpiX();
float TobuPlatform_GetDpiY();
// The size given to the last screen target (640 x 480 before the first).
int32_t Platform_GetWindowWidth();
int32_t Platform_GetWindowHeight();
int32_t TobuPlatform_GetDevice();
int32_t TobuPlatform_GetCPUDetails();
bool TobuPlatform_IsNetworkConnected();
void TobuPlatform_PowerSaveEnable(bool enable);
void TobuPlatform_LockOrientation(bool lock);

// --- Achievements and the partner game network ----------------------------------

// The achievement cache hands its oldest post to these; each writes its
// console line and reports no result here.
int32_t TobuPlatform_PostScore(int32_t kind, const char* name, int32_t value);
int32_t TobuPlatform_PostAchievement(int32_t kind, const char* name, int32_t value);
void TobuPlatform_Login();
void TobuPlatform_QueueScorePost(const char* name, int32_t score);
void TobuPlatform_QueueAchievementPost(const char* name, float value);
void TobuPlatform_ShowAchievements();
void TobuPlatform_ShowLeaderboards();
void TobuPlatform_StartDashboard();
void TobuPlatform_MapAchievement(int argc, const CValue* args);
void TobuPlatform_MapLeaderboard(int argc, const CValue* args);
void TobuPlatform_SendChallenge(int argc, const CValue* args);
void TobuPlatform_SendInvite(int argc, const CValue* args);
void TobuPlatform_SendSocial(int argc, const CValue* args);
void TobuPlatform_SetURL(int argc, const CValue* args);
void TobuPlatform_SendChallengeResult(int argc, const CValue* args);
// A new memory-manager text owned by the caller (empty here).
char* TobuPlatform_AcceptChallenge();

// --- Cloud saves -------------------------------------------------------------------

// Would queue an asynchronous request completed through `completion`; no
// request is made here.
void TobuPlatform_CloudStringSave(const char* data, const char* description, HttpProcessCallback completion);
void TobuPlatform_CloudSynchronise(HttpProcessCallback completion);

// --- Ads, shop, offers ---------------------------------------------------------------

void TobuPlatform_AdsEnable(int argc, const CValue* args);
void TobuPlatform_AdsDisable(int32_t which);
void TobuPlatform_AdsMove(int argc, const CValue* args);
void TobuPlatform_AdsEvent(const char* text);
int32_t TobuPlatform_AdsDisplayWidth(int32_t which);
int32_t TobuPlatform_AdsDisplayHeight(int32_t which);
bool TobuPlatform_AdsInterstitialAvailable();
bool TobuPlatform_AdsInterstitialDisplay();
bool TobuPlatform_AdsEngagementAvailable();
bool TobuPlatform_AdsEngagementActive();
void TobuPlatform_AdsEngagementLaunch();
void TobuPlatform_AdsSetup(const char* text);
void TobuPlatform_AdsSetRewardCallback(int32_t script);
bool TobuPlatform_BadgeAdd(int32_t x, int32_t y, int32_t width, int32_t height, const char* text);
void TobuPlatform_BadgeHide();
void TobuPlatform_BadgeUpdate();
void TobuPlatform_BadgePosition(int32_t x, int32_t y, int32_t width, int32_t height);
void TobuPlatform_PocketChangeReward();
void TobuPlatform_PocketChangeShop();
void TobuPlatform_LeaveRating(int argc, const CValue* args);

// --- Social, analytics, haptics ---------------------------------------------------

int32_t TobuPlatform_FacebookInit();
int32_t TobuPlatform_FacebookLogin(int argc, const CValue* args);
int32_t TobuPlatform_FacebookLogout();
int32_t TobuPlatform_FacebookGraphRequest(int argc, const CValue* args);
int32_t TobuPlatform_FacebookDialog(int argc, const CValue* args);
int32_t TobuPlatform_FacebookPostMessage(int argc, const CValue* args);
int32_t TobuPlatform_FacebookSendInvite(int argc, const CValue* args);
const char* TobuPlatform_FacebookStatus();
const char* TobuPlatform_FacebookUserId();
const char* TobuPlatform_FacebookAccessToken();
// One pair of an analytics event: a key and its number.
struct AnalyticsPair {
  const char* key;
  double value;
};
void TobuPlatform_AnalyticsEvent(const char* name);
void TobuPlatform_AnalyticsEventExt(const char* name, const AnalyticsPair* pairs, int count);
void TobuPlatform_HapticPlay(int argc, const CValue* args);
void TobuPlatform_HapticStop();
