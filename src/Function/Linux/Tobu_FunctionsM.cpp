// The Linux platform layer of the device and online built-ins.  Only a few
// operations do real work here: opening URLs, the OS version, the language,
// the window size and the console lines of the two post operations.  The
// services of other ports (achievement networks, ads, social networks,
// analytics, haptics) do not exist on this platform: their operations do
// nothing and answer 0, false or the empty text.
#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <strings.h>

#include <cstring>
#include <string>

#include "Function/AchievementCache.h"
#include "Function/Function_Services.h"
#include "Function/Tobu_Platform.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Linux/ProcessM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"

namespace {

char g_Language[3] = "en";

// The release does not change while the game runs: it is asked once.
bool g_OSVersionKnown = false;
double g_OSVersion = -1.0;

// Only web and mail addresses go to the opener: its argument must not be
// read as an option or name a local file or another handler's scheme.
bool IsOpenableAddress(const char* url) {
  if (url == nullptr || url[0] == '-') return false;
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    if (strncasecmp(url, scheme, std::strlen(scheme)) == 0) return true;
  }
  return false;
}

// The last line that reading the output in lines of at most 255 characters
// into one buffer leaves there.
std::string LastLine(const std::string& output) {
  std::string last;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end + 1;
    if (end - start > 255) end = start + 255;
    last.assign(output, start, end - start);
    start = end;
  }
  return last;
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

// --- Life cycle ----------------------------------------------------------------

void TobuPlatform_InitConstants() {}
void TobuPlatform_Start() { AchievementCache_SetOnline(false); }
void TobuPlatform_Tick() { Process_ReapChildren(); }
void TobuPlatform_Shutdown() { Process_ReapChildren(); }

// --- Device and system -----------------------------------------------------------

int32_t TobuPlatform_OpenURL(const char* url) {
  if (!IsOpenableAddress(url)) {
    g_DebugConsole->Output("url_open: only http, https and mailto addresses are opened\n");
    return 0;
  }
  // The opener gets the address as its one argument, no shell between.
  const char* const argv[] = {url, url, nullptr};
  Process_StartDetached(g_ProcessPrograms.urlOpener, argv);
  return 0;
}

double TobuPlatform_GetOSVersion() {
  if (g_OSVersionKnown) return g_OSVersion;
  g_OSVersionKnown = true;
  const char* program = g_ProcessPrograms.osRelease;
  const char* const argv[] = {program, "-r", nullptr};
  std::string output;
  if (!Process_ReadOutput(program, argv, &output, 64 * 1024)) return g_OSVersion = -1.0;
  const std::string line = LastLine(output);
  if (line.empty()) return g_OSVersion = -1.0;
  // Past the label and its colon (everything above '9'), then the number.
  const char* text = line.c_str();
  while (*text != '\0' && static_cast<unsigned char>(*text) > '9') ++text;
  g_OSVersion = strtod_l(text, nullptr, CLocale());
  return g_OSVersion;
}

void TobuPlatform_ForgetOSVersion() { g_OSVersionKnown = false; }

const char* TobuPlatform_GetLanguage() {
  // The environment's locale is resolved into a locale object of its own:
  // the process locale, and with it the formatting and parsing of numbers,
  // stays "C".  A locale the system does not have keeps the last answer.
  locale_t environment = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (environment == static_cast<locale_t>(nullptr)) return g_Language;
  const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_MESSAGES), environment);
  if (name != nullptr && name[0] != '\0') {
    g_Language[0] = name[0];
    g_Language[1] = name[1];
    g_Language[2] = '\0';
  }
  freelocale(environment);
  return g_Language;
}

float TobuPlatform_GetDpiX() { return 96.0f; }
float TobuPlatform_GetDpiY() { return 96.0f; }
int32_t Platform_GetWindowWidth() { return g_ScreenWidth; }
int32_t Platform_GetWindowHeight() { return g_ScreenHeight; }
int32_t TobuPlatform_GetDevice() { return -1; }
int32_t TobuPlatform_GetCPUDetails() { return 0; }
bool TobuPlatform_IsNetworkConnected() { return true; }
void TobuPlatform_PowerSaveEnable(bool) {}
void TobuPlatform_LockOrientation(bool) {}

// --- Achievements and the partner game network ----------------------------------

int32_t TobuPlatform_PostScore(int32_t, const char* name, int32_t) {
  g_DebugConsole->Output("Post High Score %s\n", name != nullptr ? name : "");
  return 0;
}

int32_t TobuPlatform_PostAchievement(int32_t, const char* name, int32_t) {
  g_DebugConsole->Output("Post Achievement %s\n", name != nullptr ? name : "");
  return 0;
}

void TobuPlatform_Login() {}
void TobuPlatform_QueueScorePost(const char*, int32_t) {}
void TobuPlatform_QueueAchievementPost(const char*, float) {}
void TobuPlatform_ShowAchievements() {}
void TobuPlatform_ShowLeaderboards() {}
void TobuPlatform_StartDashboard() {}
void TobuPlatform_MapAchievement(int, const CValue*) {}
void TobuPlatform_MapLeaderboard(int, const CValue*) {}
void TobuPlatform_SendChallenge(int, const CValue*) {}
void TobuPlatform_SendInvite(int, const CValue*) {}
void TobuPlatform_SendSocial(int, const CValue*) {}
void TobuPlatform_SetURL(int, const CValue*) {}
void TobuPlatform_SendChallengeResult(int, const CValue*) {}

char* TobuPlatform_AcceptChallenge() { return static_cast<char*>(MEM_ALLOC(1, true)); }

// --- Cloud saves -------------------------------------------------------------------

void TobuPlatform_CloudStringSave(const char*, const char*, HttpProcessCallback) {}
void TobuPlatform_CloudSynchronise(HttpProcessCallback) {}

// --- Ads, shop, offers ---------------------------------------------------------------

void TobuPlatform_AdsEnable(int, const CValue*) {}
void TobuPlatform_AdsDisable(int32_t) {}
void TobuPlatform_AdsMove(int, const CValue*) {}
void TobuPlatform_AdsEvent(const char*) {}
int32_t TobuPlatform_AdsDisplayWidth(int32_t) { return 0; }
int32_t TobuPlatform_AdsDisplayHeight(int32_t) { return 0; }
bool TobuPlatform_AdsInterstitialAvailable() { return false; }
bool TobuPlatform_AdsInterstitialDisplay() { return false; }
bool TobuPlatform_AdsEngagementAvailable() { return false; }
bool TobuPlatform_AdsEngagementActive() { return false; }
void TobuPlatform_AdsEngagementLaunch() {}
void TobuPlatform_AdsSetup(const char*) {}
void TobuPlatform_AdsSetRewardCallback(int32_t) {}
bool TobuPlatform_BadgeAdd(int32_t, int32_t, int32_t, int32_t, const char*) { return false; }
void TobuPlatform_BadgeHide() {}
void TobuPlatform_BadgeUpdate() {}
void TobuPlatform_BadgePosition(int32_t, int32_t, int32_t, int32_t) {}
void TobuPlatform_PocketChangeReward() {}
void TobuPlatform_PocketChangeShop() {}
void TobuPlatform_LeaveRating(int, const CValue*) {}

// --- Social, analytics, haptics ---------------------------------------------------

int32_t TobuPlatform_FacebookInit() { return 0; }
int32_t TobuPlatform_FacebookLogin(int, const CValue*) { return 0; }
int32_t TobuPlatform_FacebookLogout() { return 0; }
int32_t TobuPlatform_FacebookGraphRequest(int, const CValue*) { return 0; }
int32_t TobuPlatform_FacebookDialog(int, const CValue*) { return 0; }
int32_t TobuPlatform_FacebookPostMessage(int, const CValue*) { return 0; }
int32_t TobuPlatform_FacebookSendInvite(int, const CValue*) { return 0; }
const char* TobuPlatform_FacebookStatus() { return "IDLE"; }
const char* TobuPlatform_FacebookUserId() { return ""; }
const char* TobuPlatform_FacebookAccessToken() { return ""; }
void TobuPlatform_AnalyticsEvent(const char*) {}
void TobuPlatform_AnalyticsEventExt(const char*, const AnalyticsPair*, int) {}
void TobuPlatform_HapticPlay(int, const CValue*) {}
void TobuPlatform_HapticStop() {}
