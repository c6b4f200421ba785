// The online side of the Tobu group: achievements and scores, the partner
// game network, cloud saves, URLs, ads, the shop, offers, social networks,
// analytics, haptics, partner services and live tiles.  Ports with these
// services answer them through their platform layer; on this platform only
// url_open reaches outside the program, and the rest answer fixed values.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Function/AchievementCache.h"
#include "Function/Function_Args.h"
#include "Function/Tobu_Functions.h"
#include "Function/Tobu_Platform.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Async.h"
#include "Support/Linux/LoadSave.h"

namespace {

// Shared by every type check below, so that all of them raise the same run-time report.
void ReportType() { Error_ReportRunTime("Illegal argument type", false); }

// True when every argument is a real; reports the type otherwise.
bool AllReals(int argc, const CValue* args) {
  // Stops at the first argument of the wrong kind, so a call raises at most one report. With no
  // arguments the answer is true.
  for (int i = 0; i < argc; ++i) {
    if (args[i].kind != VALUE_REAL) {
      ReportType();
      return false;
    }
  }
  return true;
}

// The string version of AllReals, with the same single report and the same true answer for zero
// arguments. It is used by the shop rating, which needs four strings.
bool AllStrings(int argc, const CValue* args) {
  for (int i = 0; i < argc; ++i) {
    if (args[i].kind != VALUE_STRING) {
      ReportType();
      return false;
    }
  }
  return true;
}

// Turns the platform's bool answers into the script's real values: true becomes 1.0 and false
// becomes 0.0.
void Answer(CValue& result, bool flag) { result.SetReal(flag ? 1.0 : 0.0); }

}  // namespace

// --- Achievements, scores and the partner game network ------------------------

TOBU_HANDLER(F_AchievementLogin) {
  (void)args;
  // The result is set before the count check so that a refused call still returns 0.
  result.SetReal(0.0);
  // The platform login is reached only when Tobu_NoArguments accepts the count.
  if (Tobu_NoArguments(argc)) TobuPlatform_Login();
}

TOBU_HANDLER(F_AchievementLogout) {
  (void)args;
  result.SetReal(0.0);
  // Only the count is checked, and nothing else is done, so logout always returns 0.
  Tobu_NoArguments(argc);
}

TOBU_HANDLER(F_AchievementAvailable) {
  (void)args;
  result.SetReal(0.0);
  // Answers 1 when the achievement cache reports that it is online, and 0 otherwise or when the
  // count is refused.
  if (Tobu_NoArguments(argc)) Answer(result, AchievementCache_IsOnline());
}

// Refused only when both arguments are of the wrong kind.
static bool PostArguments(int argc, const CValue* args) {
  if (!Tobu_CheckCount(argc, 2)) return false;
  // Because of the &&, (real, real) passes: the first test is true, the second false, so the whole
  // test is false. Only (non-string, non-real) is refused.
  if (args[0].kind != VALUE_STRING && args[1].kind != VALUE_REAL) {
    ReportType();
    return false;
  }
  return true;
}

TOBU_HANDLER(F_AchievementPost) {
  result.SetReal(0.0);
  if (!PostArguments(argc, args)) return;
  // While the cache is offline the post is dropped without a report, and the result stays 0. The
  // value reaches the platform as a float through ArgFloat.
  if (AchievementCache_IsOnline()) TobuPlatform_QueueAchievementPost(args[0].Text(), ArgFloat(argc, args, 1));
}

TOBU_HANDLER(F_AchievementPostScore) {
  result.SetReal(0.0);
  if (!PostArguments(argc, args)) return;
  // Scores go through ArgTrunc, so the platform receives an int32_t. As with achievements, nothing
  // is queued while offline.
  if (AchievementCache_IsOnline()) TobuPlatform_QueueScorePost(args[0].Text(), ArgTrunc(argc, args, 1));
}

TOBU_HANDLER(F_AchievementShowAchievements) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  // There is no count check here, so any arguments are ignored and the dashboard is always asked
  // for.
  TobuPlatform_ShowAchievements();
}

TOBU_HANDLER(F_AchievementShowLeaderboards) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  TobuPlatform_ShowLeaderboards();
}

TOBU_HANDLER(F_AchievementIsOnline) {
  (void)args;
  result.SetReal(0.0);
  // The bit is returned unshifted, so the answer is 0 or 2, not 0 or 1. For example, an
  // onlineState of 3 gives 2.
  if (Tobu_NoArguments(argc)) result.SetReal(g_TobuDevice.onlineState & 2);
}

TOBU_HANDLER(F_AchievementMapAchievement) {
  result.SetReal(0.0);
  // The whole argument array goes to the platform, which reads the values by position.
  if (Tobu_CheckCount(argc, 2)) TobuPlatform_MapAchievement(argc, args);
}

TOBU_HANDLER(F_AchievementMapLeaderboard) {
  result.SetReal(0.0);
  // Accepts two or three arguments. Any other count raises the count report and never reaches the
  // platform.
  if (argc < 2 || argc > 3) {
    Error_ReportRunTime("Illegal argument count", false);
    return;
  }
  TobuPlatform_MapLeaderboard(argc, args);
}

TOBU_HANDLER(F_OpenfeintStart) {
  (void)args;
  result.SetReal(0.0);
  if (Tobu_NoArguments(argc)) TobuPlatform_StartDashboard();
}

TOBU_HANDLER(F_OpenfeintSendChallenge) {
  result.SetReal(0.0);
  // The challenge, social and invite calls below follow one pattern: the count is checked here,
  // and the kinds are left to the platform.
  if (Tobu_CheckCount(argc, 3)) TobuPlatform_SendChallenge(argc, args);
}

TOBU_HANDLER(F_OpenfeintSendSocial) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 3)) TobuPlatform_SendSocial(argc, args);
}

TOBU_HANDLER(F_OpenfeintSendInvite) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 1)) TobuPlatform_SendInvite(argc, args);
}

TOBU_HANDLER(F_OpenfeintSetUrl) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 1)) TobuPlatform_SetURL(argc, args);
}

TOBU_HANDLER(F_OpenfeintAcceptChallenge) {
  (void)args;
  // The result starts as a null string so that a refused call returns it instead of a real.
  result.SetString(nullptr);
  if (!Tobu_NoArguments(argc)) return;
  // The platform hands back a new memory-manager text owned by the caller. TakeString gives that
  // ownership to the result, so nothing is freed here.
  result.TakeString(TobuPlatform_AcceptChallenge());
}

TOBU_HANDLER(F_OpenfeintSendResult) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 2)) TobuPlatform_SendChallengeResult(argc, args);
}

// --- Cloud saves ---------------------------------------------------------------------

int32_t TobuFunctions_CloudResult(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
  // The received bytes with two zero bytes behind, so that the text and the
  // text after its first zero both end inside the copy.
  int32_t length = request->data != nullptr ? request->dataLength : 0;
  // A negative length is treated as empty, so memcpy is never given a wrapped size.
  if (length < 0) length = 0;
  // Caps the copy at the buffer size when that size is known (non-negative). For example, 5000
  // received bytes with a 4096-byte buffer copy 4096.
  if (length > request->bufferSize && request->bufferSize >= 0) length = request->bufferSize;
  // The two extra zero bytes ensure that the text, and the text after its first zero, both end
  // inside the vector.
  std::vector<char> text(static_cast<size_t>(length) + 2, '\0');
  if (length > 0) std::memcpy(text.data(), request->data, static_cast<size_t>(length));
  const char* errorString = nullptr;
  const char* resultString = nullptr;
  const char* description = nullptr;
  // The status chooses the key that holds the text: a negative status gives errorString, a
  // positive one gives resultString, and zero splits the text into description and resultString.
  if (request->status < 0) {
    errorString = text.data();
  } else if (request->status > 0) {
    resultString = text.data();
  } else {
    description = text.data();
    // For "desc\0data" this gives description "desc" and result "data". If there is no zero inside
    // the data, the result points at the second trailing zero and is empty.
    resultString = text.data() + std::strlen(text.data()) + 1;
  }
  // A key whose text was not chosen holds the real 0.
  *mapIndex = CreateDsMap({
      {"id", static_cast<double>(request->id), nullptr},
      {"errorString", 0.0, errorString},
      {"resultString", 0.0, resultString},
      {"status", static_cast<double>(request->status), nullptr},
      {"description", 0.0, description},
  });
  // The fixed code 67 is returned together with the new map index written through mapIndex.
  return 67;
}

// Refused only when neither argument is a string.
static bool CloudArguments(int argc, const CValue* args) {
  if (!Tobu_CheckCount(argc, 2)) return false;
  // A call with only one string argument passes. Text() is then taken from whichever argument is
  // not a string.
  if (args[0].kind != VALUE_STRING && args[1].kind != VALUE_STRING) {
    ReportType();
    return false;
  }
  return true;
}

TOBU_HANDLER(F_CloudStringSave) {
  result.SetReal(0.0);
  if (!CloudArguments(argc, args)) return;
  // The id is read before the platform call, so the handler returns the value g_HttpRequestNextId
  // held when the request would have been queued.
  const int32_t id = g_HttpRequestNextId;
  TobuPlatform_CloudStringSave(args[0].Text(), args[1].Text(), TobuFunctions_CloudResult);
  result.SetReal(id);
}

TOBU_HANDLER(F_CloudFileSave) {
  result.SetReal(0.0);
  if (!CloudArguments(argc, args)) return;
  const char* name = args[0].Text();
  char path[1024];
  // The save area is tried before the bundle, so a name that exists in both is read from the save
  // copy. A path that fails to build there falls through to the bundle.
  const bool inSave = LoadSave_SaveFileExists(name) && LoadSave_SavePath(path, sizeof path, name);
  if (!inSave && !(LoadSave_BundleFileExists(name) && LoadSave_BundlePath(path, sizeof path, name))) {
    // Reached when the name can be resolved in neither place. The result stays 0 rather than
    // becoming a request id.
    g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
    return;
  }
  // Binary mode keeps the bytes unchanged on every platform.
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
    return;
  }
  // The whole file is gathered in 4096-byte chunks, so there is no size limit other than memory.
  std::string data;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.append(chunk, got);
  std::fclose(file);
  const int32_t id = g_HttpRequestNextId;
  // The platform receives a C string with no length, so any content after the file's first zero
  // byte does not reach it.
  TobuPlatform_CloudStringSave(data.c_str(), args[1].Text(), TobuFunctions_CloudResult);
  result.SetReal(id);
}

TOBU_HANDLER(F_CloudSynchronise) {
  (void)argc;
  (void)args;
  // There is no argument check, and the returned id follows the same rule as the saves.
  const int32_t id = g_HttpRequestNextId;
  TobuPlatform_CloudSynchronise(TobuFunctions_CloudResult);
  result.SetReal(id);
}

// --- URLs ------------------------------------------------------------------------------

TOBU_HANDLER(F_UrlOpen) {
  result.SetReal(0.0);
  // Exactly one string argument is needed. The answer is whatever the platform opener returns.
  if (!Tobu_CheckCount(argc, 1)) return;
  if (args[0].kind != VALUE_STRING) {
    ReportType();
    return;
  }
  result.SetReal(TobuPlatform_OpenURL(args[0].Text()));
}

// url_open_ext and url_open_full: the other arguments (a window target and
// its options) have no meaning here.
TOBU_HANDLER(F_UrlOpenExt) {
  result.SetReal(0.0);
  // Any count of one or more is accepted, but only the first argument is read.
  if (argc < 1) {
    Error_ReportRunTime("Illegal argument count", false);
    return;
  }
  if (args[0].kind != VALUE_STRING) {
    ReportType();
    return;
  }
  result.SetReal(TobuPlatform_OpenURL(args[0].Text()));
}

TOBU_HANDLER(F_UrlGetDomain) {
  (void)argc;
  (void)args;
  // A fixed domain, returned whatever the arguments.
  result.SetString("localhost");
}

// --- Ads, shop, offers and clickable areas --------------------------------------------

TOBU_HANDLER(F_AdsEnable) {
  result.SetReal(0.0);
  // Three reals here and five in F_TobuEnableAds. Both reach the same platform call, which tells
  // them apart by argc.
  if (Tobu_CheckCount(argc, 3) && AllReals(argc, args)) TobuPlatform_AdsEnable(argc, args);
}

TOBU_HANDLER(F_TobuEnableAds) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 5) && AllReals(argc, args)) TobuPlatform_AdsEnable(argc, args);
}

TOBU_HANDLER(F_AdsDisable) {
  result.SetReal(0.0);
  // Only the count is checked, and the slot comes from ArgTrunc without a type test.
  if (Tobu_CheckCount(argc, 1)) TobuPlatform_AdsDisable(ArgTrunc(argc, args, 0));
}

TOBU_HANDLER(F_AdsMove) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 3) && AllReals(argc, args)) TobuPlatform_AdsMove(argc, args);
}

TOBU_HANDLER(F_AdsEvent) {
  result.SetReal(0.0);
  // The argument's kind is not checked before Text() is read.
  if (Tobu_CheckCount(argc, 1)) TobuPlatform_AdsEvent(args[0].Text());
}

TOBU_HANDLER(F_AdsGetDisplayWidth) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 1)) result.SetReal(TobuPlatform_AdsDisplayWidth(ArgTrunc(argc, args, 0)));
}

TOBU_HANDLER(F_AdsGetDisplayHeight) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 1)) result.SetReal(TobuPlatform_AdsDisplayHeight(ArgTrunc(argc, args, 0)));
}

TOBU_HANDLER(F_AdsInterstitialAvailable) {
  (void)argc;
  (void)args;
  // The four ad queries below skip argument checks and return the platform's bool as 1 or 0.
  Answer(result, TobuPlatform_AdsInterstitialAvailable());
}

TOBU_HANDLER(F_AdsInterstitialDisplay) {
  (void)argc;
  (void)args;
  Answer(result, TobuPlatform_AdsInterstitialDisplay());
}

TOBU_HANDLER(F_AdsEngagementAvailable) {
  (void)argc;
  (void)args;
  Answer(result, TobuPlatform_AdsEngagementAvailable());
}

TOBU_HANDLER(F_AdsEngagementActive) {
  (void)argc;
  (void)args;
  Answer(result, TobuPlatform_AdsEngagementActive());
}

TOBU_HANDLER(F_AdsEngagementLaunch) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  TobuPlatform_AdsEngagementLaunch();
}

TOBU_HANDLER(F_AdsSetup) {
  result.SetReal(0.0);
  // Neither the count nor the kind is checked. ArgText and ArgTrunc read by index.
  TobuPlatform_AdsSetup(ArgText(argc, args, 0));
}

TOBU_HANDLER(F_AdsSetRewardCallback) {
  result.SetReal(0.0);
  TobuPlatform_AdsSetRewardCallback(ArgTrunc(argc, args, 0));
}

TOBU_HANDLER(F_PlayhavenAddNotificationBadge) {
  // Five positional values with no count or kind check. The answer is 1 when the platform accepts
  // the badge.
  Answer(result, TobuPlatform_BadgeAdd(ArgTrunc(argc, args, 0), ArgTrunc(argc, args, 1), ArgTrunc(argc, args, 2),
                                       ArgTrunc(argc, args, 3), ArgText(argc, args, 4)));
}

TOBU_HANDLER(F_PlayhavenPositionNotificationBadge) {
  result.SetReal(0.0);
  TobuPlatform_BadgePosition(ArgTrunc(argc, args, 0), ArgTrunc(argc, args, 1), ArgTrunc(argc, args, 2),
                             ArgTrunc(argc, args, 3));
}

TOBU_HANDLER(F_PlayhavenHideNotificationBadge) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  TobuPlatform_BadgeHide();
}

TOBU_HANDLER(F_PlayhavenUpdateNotificationBadge) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  TobuPlatform_BadgeUpdate();
}

TOBU_HANDLER(F_PocketchangeDisplayReward) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  TobuPlatform_PocketChangeReward();
}

TOBU_HANDLER(F_PocketchangeDisplayShop) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  TobuPlatform_PocketChangeShop();
}

TOBU_HANDLER(F_ShopLeaveRating) {
  result.SetReal(0.0);
  // The platform receives the rating only with exactly four strings.
  if (Tobu_CheckCount(argc, 4) && AllStrings(argc, args)) TobuPlatform_LeaveRating(argc, args);
}

TOBU_HANDLER(F_Clickable) {
  (void)argc;
  (void)args;
  // Has no effect at all and always returns 0.
  result.SetReal(0.0);
}

// --- Social, analytics, haptics and partner services -------------------------------

TOBU_HANDLER(F_FacebookInit) {
  (void)argc;
  (void)args;
  // Returns the platform's integer directly, without argument checks.
  result.SetReal(TobuPlatform_FacebookInit());
}

TOBU_HANDLER(F_FacebookLogin) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 1)) result.SetReal(TobuPlatform_FacebookLogin(argc, args));
}

TOBU_HANDLER(F_FacebookGraphRequest) {
  result.SetReal(0.0);
  // The Facebook calls below check only the count (4, 4, 3 and 7 arguments) and return the
  // platform's integer. A refused count returns 0.
  if (Tobu_CheckCount(argc, 4)) result.SetReal(TobuPlatform_FacebookGraphRequest(argc, args));
}

TOBU_HANDLER(F_FacebookSendInvite) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 4)) result.SetReal(TobuPlatform_FacebookSendInvite(argc, args));
}

TOBU_HANDLER(F_FacebookDialog) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 3)) result.SetReal(TobuPlatform_FacebookDialog(argc, args));
}

TOBU_HANDLER(F_FacebookPostMessage) {
  result.SetReal(0.0);
  if (Tobu_CheckCount(argc, 7)) result.SetReal(TobuPlatform_FacebookPostMessage(argc, args));
}

TOBU_HANDLER(F_FacebookLogout) {
  (void)args;
  result.SetReal(0.0);
  if (Tobu_NoArguments(argc)) result.SetReal(TobuPlatform_FacebookLogout());
}

TOBU_HANDLER(F_FacebookStatus) {
  (void)argc;
  (void)args;
  // The string comes straight from the platform, with no checks.
  result.SetString(TobuPlatform_FacebookStatus());
}

TOBU_HANDLER(F_FacebookUserId) {
  (void)args;
  // A null string is returned when the count is refused.
  result.SetString(nullptr);
  if (Tobu_NoArguments(argc)) result.SetString(TobuPlatform_FacebookUserId());
}

TOBU_HANDLER(F_FacebookAccessToken) {
  (void)args;
  result.SetString(nullptr);
  if (Tobu_NoArguments(argc)) result.SetString(TobuPlatform_FacebookAccessToken());
}

TOBU_HANDLER(F_FacebookLaunchOfferwall) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
}

TOBU_HANDLER(F_AnalyticsEvent) {
  result.SetString(nullptr);
  // A wrong count or kind is dropped silently here: there is no report, unlike the extended form.
  if (argc == 1 && args[0].kind == VALUE_STRING) TobuPlatform_AnalyticsEvent(args[0].Text());
}

// A name, then pairs of a string key and a real value; an unpaired last
// argument is ignored, and a pair of other kinds refuses the whole event.
TOBU_HANDLER(F_AnalyticsEventExt) {
  result.SetString(nullptr);
  // Without a string name nothing is sent and nothing is reported.
  if (argc < 1 || args[0].kind != VALUE_STRING) return;
  std::vector<AnalyticsPair> pairs;
  // i + 1 < argc reads only whole pairs. For example, ("lvl", "score", 10, "time") yields one pair
  // (score, 10) and ignores "time".
  for (int i = 1; i + 1 < argc; i += 2) {
    if (args[i].kind != VALUE_STRING || args[i + 1].kind != VALUE_REAL) {
      Error_Show("malformed analytics parameter must be string, number pair", false);
      return;
    }
    // The key points into the argument's text, which still lives here because the platform is
    // called before returning.
    pairs.push_back(AnalyticsPair{args[i].Text(), args[i + 1].val});
  }
  // A name with no complete pairs goes to the plain event call. For example, ("lvl") or ("lvl",
  // "x") both send just "lvl".
  if (pairs.empty()) {
    TobuPlatform_AnalyticsEvent(args[0].Text());
  } else {
    TobuPlatform_AnalyticsEventExt(args[0].Text(), pairs.data(), static_cast<int>(pairs.size()));
  }
}

TOBU_HANDLER(F_QuenmoorNothing) {
  (void)argc;
  (void)args;
  result.SetString(nullptr);
}

TOBU_HANDLER(F_ImmersionPlayEffect) {
  result.SetReal(0.0);
  // At least one argument is required. Everything else about the effect is left to the platform.
  if (argc < 1) {
    Error_Show("Too few arguments to immersion_play()", false);
    return;
  }
  TobuPlatform_HapticPlay(argc, args);
}

TOBU_HANDLER(F_ImmersionStop) {
  (void)argc;
  (void)args;
  result.SetReal(0.0);
  TobuPlatform_HapticStop();
}

// --- Live tiles of another platform ------------------------------------------------

namespace {

void TileNotSupported() {
  // Every accepted tile call prints this same line, whichever tile it names.
  g_DebugConsole->Output("Windows Phone functionality not supported on this platform\n");
}

// A tile of one argument of one kind: well formed, the common line; else
// its own line.
void OneArgumentTile(CValue& result, int argc, const CValue* args, int32_t kind, const char* line) {
  result.SetReal(0.0);
  // A malformed call prints only its own usage line, with no run-time report, unlike the two tile
  // handlers that follow.
  if (argc == 1 && args[0].kind == kind) TileNotSupported();
  else g_DebugConsole->Output("%s", line);
}

// Each use defines one handler that checks for one string argument. REAL_TILE is the same check
// for one real.
#define STRING_TILE(handler, line)                                        \
  TOBU_HANDLER(handler) { OneArgumentTile(result, argc, args, VALUE_STRING, line); }
#define REAL_TILE(handler, line) \
  TOBU_HANDLER(handler) { OneArgumentTile(result, argc, args, VALUE_REAL, line); }

// Each line pairs a handler with the usage text printed when its call is malformed.
STRING_TILE(F_WinphoneTileTitle, "incorrect arguments to winphone_tile_title( title )\n")
REAL_TILE(F_WinphoneTileCount, "incorrect arguments to winphone_tile_count( count )\n")
STRING_TILE(F_WinphoneTileBackTitle, "incorrect arguments to winphone_tile_back_title( title )\n")
STRING_TILE(F_WinphoneTileBackContent, "incorrect arguments to winphone_tile_back_content( content )\n")
STRING_TILE(F_WinphoneTileBackContentWide, "incorrect arguments to winphone_tile_back_content_wide( content )\n")
STRING_TILE(F_WinphoneTileFrontImage, "incorrect arguments to winphone_tile_front_image( filename )\n")
STRING_TILE(F_WinphoneTileFrontImageSmall, "incorrect arguments to winphone_tile_front_image_small( filename )\n")
STRING_TILE(F_WinphoneTileFrontImageWide, "incorrect arguments to winphone_tile_front_image_wide( filename )\n")
STRING_TILE(F_WinphoneTileBackImage, "incorrect arguments to winphone_tile_back_image( filename )\n")
STRING_TILE(F_WinphoneTileBackImageWide, "incorrect arguments to winphone_tile_back_image_wide( filename )\n")
REAL_TILE(F_WinphoneTileBackgroundColor, "incorrect arguments to winphone_tile_background_color( color )\n")
STRING_TILE(F_WinphoneTileIconImage, "incorrect arguments to winphone_tile_icon_image( filename )\n")
STRING_TILE(F_WinphoneTileSmallIconImage, "incorrect arguments to winphone_tile_small_icon_image( filename )\n")
STRING_TILE(F_WinphoneTileSmallBackgroundImage,
            "incorrect arguments to winphone_tile_small_background_image( filename )\n")

// Well formed with two arguments when the first is a string or the second a
// real.
TOBU_HANDLER(F_WinphoneTileWideContent) {
  result.SetReal(0.0);
  // Because of the ||, (string, string) and (real, real) are both accepted. Only a call whose
  // first argument is not a string and whose second is not a real is refused.
  if (argc == 2 && (args[0].kind == VALUE_STRING || args[1].kind == VALUE_REAL)) {
    TileNotSupported();
    return;
  }
  // With two arguments the refusal must be a kind mismatch, so the type report is raised; any
  // other count raises the count report.
  Error_ReportRunTime(argc == 2 ? "Illegal argument type" : "Illegal argument count", false);
  g_DebugConsole->Output("incorrect arguments to winphone_tile_wide_content( content, index )\n");
}

// One to nine arguments, the first a string.
TOBU_HANDLER(F_WinphoneTileCycleImages) {
  result.SetReal(0.0);
  // Any later argument may be of any kind. The report below says "count" even when the count is
  // right but the first argument is not a string.
  if (argc >= 1 && argc <= 9 && args[0].kind == VALUE_STRING) {
    TileNotSupported();
    return;
  }
  Error_ReportRunTime("Illegal argument count", false);
  g_DebugConsole->Output(
      "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
}

}  // namespace

// Each row gives a script name, its handler and the argument count recorded for it. The single -1
// row is the cycle-images handler, which accepts one to nine arguments.
const TobuTileRow kTobuTileRows[16] = {
    {"winphone_tile_title", F_WinphoneTileTitle, 1},
    {"winphone_tile_count", F_WinphoneTileCount, 1},
    {"winphone_tile_back_title", F_WinphoneTileBackTitle, 1},
    {"winphone_tile_back_content", F_WinphoneTileBackContent, 1},
    {"winphone_tile_back_content_wide", F_WinphoneTileBackContentWide, 1},
    {"winphone_tile_front_image", F_WinphoneTileFrontImage, 1},
    {"winphone_tile_front_image_small", F_WinphoneTileFrontImageSmall, 1},
    {"winphone_tile_front_image_wide", F_WinphoneTileFrontImageWide, 1},
    {"winphone_tile_back_image", F_WinphoneTileBackImage, 1},
    {"winphone_tile_back_image_wide", F_WinphoneTileBackImageWide, 1},
    {"winphone_tile_background_color", F_WinphoneTileBackgroundColor, 1},
    {"winphone_tile_icon_image", F_WinphoneTileIconImage, 1},
    {"winphone_tile_small_icon_image", F_WinphoneTileSmallIconImage, 1},
    {"winphone_tile_wide_content", F_WinphoneTileWideContent, 2},
    {"winphone_tile_cycle_images", F_WinphoneTileCycleImages, -1},
    {"winphone_tile_small_background_image", F_WinphoneTileSmallBackgroundImage, 1},
};
