// The steam_* built-ins.  Each handler sets its default (-1, or the empty
// text for the two text answers), checks its argument count and kinds (a
// mismatch is a non-fatal run-time error that leaves the default), does
// nothing more while Steam is unavailable, and otherwise answers what the
// Steam layer answers.  Whole-number arguments are rounded to the nearest
// integer, ties to even; the overlay type is truncated.
#include "Function/Function_Steam.h"

#include <string>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Args.h"
#include "Steam/Steam_RemoteStorage.h"
#include "Steam/Steam_Services.h"
#include "Steam/Steam_UserStats.h"

namespace {

// These are short kind codes for the argument kind lists passed to Begin and BeginText.
// Steam_CheckArguments compares them exactly against each argument's kind field.
constexpr int32_t R = VALUE_REAL;
constexpr int32_t S = VALUE_STRING;

}  // namespace

// False (after reporting) when the count or a kind differs from the
// expected ones.
bool Steam_CheckArguments(int argc, const CValue* args, int expected, const int32_t* kinds) {
  // The count is checked before any kind, so the kind loop never indexes past the supplied
  // arguments. For example, steam_file_write called with two values reports the count error and
  // stops there.
  if (argc != expected) {
    Error_ReportRunTime("Illegal argument count", false);
    return false;
  }
  // kinds must hold at least expected entries. A real passed where a string is expected fails
  // outright with no conversion. Only the first mismatch is reported, because the function returns
  // on it.
  for (int i = 0; i < expected; ++i) {
    if (args[i].kind != kinds[i]) {
      Error_ReportRunTime("Illegal argument type", false);
      return false;
    }
  }
  return true;
}

namespace {

// The common start of a handler: the default -1, the argument check, and
// whether Steam can answer.
bool Begin(CValue& result, int argc, const CValue* args, std::initializer_list<int32_t> kinds) {
  // The default is stored before any check, so every early return in a handler leaves -1 as the
  // answer.
  result.SetReal(-1.0);
  // Arguments are checked before readiness, so a bad call is reported even while Steam is
  // unavailable, and Steam_IsReady is never called when the check fails. With an empty kind list
  // the loop reads nothing, so kinds.begin() is never dereferenced.
  return Steam_CheckArguments(argc, args, static_cast<int>(kinds.size()), kinds.begin()) && Steam_IsReady();
}

// The same for the handlers whose answer is a text: the empty text.
bool BeginText(CValue& result, int argc, const CValue* args, std::initializer_list<int32_t> kinds) {
  // The default text is stored before the check, so an early return answers with it.
  result.SetString(nullptr);
  // The kind is set explicitly after SetString, the same pairing used wherever a text answer is
  // stored in this file.
  result.kind = VALUE_STRING;
  return Steam_CheckArguments(argc, args, static_cast<int>(kinds.size()), kinds.begin()) && Steam_IsReady();
}

// Text is only used on argument positions whose kind list entry is S, so the kind has already been
// checked.
const char* Text(const CValue* args, int i) { return args[i].Text(); }
// Int rounds ties to even: 2.5 becomes 2, 3.5 becomes 4 and -1.5 becomes -2.
int32_t Int(const CValue* args, int i) { return Value_RealToInt(args[i].val); }

// The pages of steam_activate_overlay, by type.
const char* const kOverlayPages[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                     "Achievements"};

}  // namespace

// A bad type gives 0, while a bad call or an unavailable Steam gives -1, so callers can tell the
// two failures apart.
void F_SteamActivateOverlay(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {R})) return;
  // Truncation drops the fraction toward zero, so 2.9 gives 2, which selects "Players", and -0.5
  // gives 0, which selects "Friends".
  const int32_t type = Num::TruncToInt32(args[0].val);
  // The range 0 to 5 matches the six entries of kOverlayPages, so the index below stays inside the
  // table.
  if (type < 0 || type > 5) {
    result.SetReal(0.0);
    return;
  }
  g_Steam.friends->ActivateGameOverlay(kOverlayPages[type]);
  result.SetReal(1.0);
}

void F_SteamIsOverlayEnabled(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  result.SetReal(g_Steam.utils->IsOverlayEnabled() ? 1.0 : 0.0);
}

void F_SteamGetPersonaName(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!BeginText(result, argc, args, {})) return;
  // Only this handler checks friends for null; without friends it answers "Unknown" instead of -1
  // or the empty text.
  const char* name = g_Steam.friends != nullptr ? g_Steam.friends->GetPersonaName() : "Unknown";
  result.SetString(name);
  result.kind = VALUE_STRING;
}

void F_SteamInitialised(CValue& result, CInstance*, CInstance*, int, CValue*) {
  // Begin is skipped entirely here, so the argument count is never checked and the answer is 1 or
  // 0, never -1.
  result.SetReal(Steam_IsReady() ? 1.0 : 0.0);
}

void F_SteamIsCloudEnabledForApp(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  result.SetReal(Steam_IsCloudEnabledForApp());
}

void F_SteamIsCloudEnabledForAccount(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  result.SetReal(Steam_IsCloudEnabledForAccount());
}

void F_SteamFilePersisted(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_FilePersisted(Text(args, 0)));
}

void F_SteamGetQuotaTotal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  result.SetReal(Steam_GetQuotaTotal());
}

void F_SteamGetQuotaFree(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  result.SetReal(Steam_GetQuotaFree());
}

void F_SteamFileWrite(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, S, R})) return;
  // The third argument is rounded, so 10.5 is passed as 10.
  result.SetReal(Steam_FileWrite(Text(args, 0), Text(args, 1), Int(args, 2)));
}

void F_SteamFileWriteFile(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, S})) return;
  result.SetReal(Steam_FileWriteFile(Text(args, 0), Text(args, 1)));
}

void F_SteamFileRead(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!BeginText(result, argc, args, {S})) return;
  std::string text;
  // When the read fails, the empty text stored by BeginText remains the answer.
  if (!Steam_FileRead(Text(args, 0), &text)) return;
  // The text read from Steam replaces the default only after a successful read.
  result.SetString(text.c_str());
  result.kind = VALUE_STRING;
}

void F_SteamFileDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_FileDelete(Text(args, 0)));
}

void F_SteamFileExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_FileExists(Text(args, 0)));
}

void F_SteamFileSize(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_FileSize(Text(args, 0)));
}

void F_SteamFileShare(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_FileShare(Text(args, 0)));
}

void F_SteamPublishWorkshopFile(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, S, S, S})) return;
  result.SetReal(Steam_PublishWorkshopFile(Text(args, 0), Text(args, 1), Text(args, 2), Text(args, 3)));
}

void F_SteamIsScreenshotRequested(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  result.SetReal(Steam_IsScreenshotRequested());
}

void F_SteamSendScreenshot(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R, R})) return;
  // Both numeric arguments are rounded ties to even before they reach Steam_SendScreenshot.
  result.SetReal(Steam_SendScreenshot(Text(args, 0), Int(args, 1), Int(args, 2)));
}

void F_SteamIsUserLoggedOn(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  // BLoggedOn gives a true or false answer, which is turned into 1 or 0.
  result.SetReal(g_Steam.user->BLoggedOn() ? 1.0 : 0.0);
}

void F_SteamGetUserSteamId(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  // The unsigned 64-bit id as the nearest real.
  result.SetReal(static_cast<double>(g_Steam.user->GetSteamID()));
}

void F_SteamSetAchievement(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_SetAchievement(Text(args, 0)));
}

void F_SteamGetAchievement(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_GetAchievement(Text(args, 0)));
}

void F_SteamClearAchievement(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_ClearAchievement(Text(args, 0)));
}

void F_SteamSetStatInt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R})) return;
  // The value is rounded first, so 2.5 is stored as 2.
  result.SetReal(Steam_SetStatInt(Text(args, 0), Int(args, 1)));
}

void F_SteamSetStatFloat(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R})) return;
  // The real is passed unrounded, so 2.5 stays 2.5, unlike steam_set_stat_int.
  result.SetReal(Steam_SetStatFloat(Text(args, 0), args[1].val));
}

void F_SteamSetStatAvgRate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R, R})) return;
  // Both reals go through unrounded, in argument order.
  result.SetReal(Steam_SetStatAvgRate(Text(args, 0), args[1].val, args[2].val));
}

void F_SteamGetStatInt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_GetStatInt(Text(args, 0)));
}

void F_SteamGetStatFloat(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_GetStatFloat(Text(args, 0)));
}

void F_SteamGetStatAvgRate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S})) return;
  result.SetReal(Steam_GetStatAvgRate(Text(args, 0)));
}

// The resets keep -1: they are done once the statistics are ready.
void F_SteamResetAllStats(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  Steam_ResetAllStats();
}

void F_SteamResetAllStatsAchievements(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  Steam_ResetAllStatsAchievements();
}

void F_SteamStatsReady(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {})) return;
  // Until this answers ready, the reset handlers below have nothing to act on.
  result.SetReal(Steam_StatsReady());
}

void F_SteamCreateLeaderboard(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R, R})) return;
  // Both numeric arguments are rounded ties to even, so 1.5 and 2.5 both become 2.
  result.SetReal(Steam_CreateLeaderboard(Text(args, 0), Int(args, 1), Int(args, 2)));
}

void F_SteamUploadScore(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R})) return;
  result.SetReal(Steam_UploadScore(Text(args, 0), Int(args, 1)));
}

void F_SteamDownloadScoresAroundUser(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R, R})) return;
  // The three download handlers differ only in the request kind. Each rounds its second and third
  // arguments before passing them on.
  result.SetReal(Steam_DownloadScores(Text(args, 0), k_ELeaderboardDataRequestGlobalAroundUser, Int(args, 1),
                                      Int(args, 2)));
}

void F_SteamDownloadScores(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R, R})) return;
  result.SetReal(
      Steam_DownloadScores(Text(args, 0), k_ELeaderboardDataRequestGlobal, Int(args, 1), Int(args, 2)));
}

void F_SteamDownloadFriendsScores(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Begin(result, argc, args, {S, R, R})) return;
  result.SetReal(
      Steam_DownloadScores(Text(args, 0), k_ELeaderboardDataRequestFriends, Int(args, 1), Int(args, 2)));
}

// Steam_Init runs before any name is registered. The count given with each name equals the length
// of that handler's kind list, and the two must stay equal, because the handler rejects any other
// count with an error. steam_initialised is the exception: it is registered with 0 but ignores its
// arguments.
void InitSteamFunctions() {
  Steam_Init();
  Code_Function_Add("steam_activate_overlay", F_SteamActivateOverlay, 1);
  Code_Function_Add("steam_is_overlay_enabled", F_SteamIsOverlayEnabled, 0);
  Code_Function_Add("steam_get_persona_name", F_SteamGetPersonaName, 0);
  Code_Function_Add("steam_initialised", F_SteamInitialised, 0);
  Code_Function_Add("steam_is_cloud_enabled_for_app", F_SteamIsCloudEnabledForApp, 0);
  Code_Function_Add("steam_is_cloud_enabled_for_account", F_SteamIsCloudEnabledForAccount, 0);
  Code_Function_Add("steam_file_persisted", F_SteamFilePersisted, 1);
  Code_Function_Add("steam_get_quota_total", F_SteamGetQuotaTotal, 0);
  Code_Function_Add("steam_get_quota_free", F_SteamGetQuotaFree, 0);
  Code_Function_Add("steam_file_write", F_SteamFileWrite, 3);
  Code_Function_Add("steam_file_write_file", F_SteamFileWriteFile, 2);
  Code_Function_Add("steam_file_read", F_SteamFileRead, 1);
  Code_Function_Add("steam_file_delete", F_SteamFileDelete, 1);
  Code_Function_Add("steam_file_exists", F_SteamFileExists, 1);
  Code_Function_Add("steam_file_size", F_SteamFileSize, 1);
  Code_Function_Add("steam_file_share", F_SteamFileShare, 1);
  Code_Function_Add("steam_publish_workshop_file", F_SteamPublishWorkshopFile, 4);
  Code_Function_Add("steam_is_screenshot_requested", F_SteamIsScreenshotRequested, 0);
  Code_Function_Add("steam_send_screenshot", F_SteamSendScreenshot, 3);
  Code_Function_Add("steam_is_user_logged_on", F_SteamIsUserLoggedOn, 0);
  Code_Function_Add("steam_get_user_steam_id", F_SteamGetUserSteamId, 0);
  Code_Function_Add("steam_set_achievement", F_SteamSetAchievement, 1);
  Code_Function_Add("steam_get_achievement", F_SteamGetAchievement, 1);
  Code_Function_Add("steam_clear_achievement", F_SteamClearAchievement, 1);
  Code_Function_Add("steam_set_stat_int", F_SteamSetStatInt, 2);
  Code_Function_Add("steam_set_stat_float", F_SteamSetStatFloat, 2);
  Code_Function_Add("steam_set_stat_avg_rate", F_SteamSetStatAvgRate, 3);
  Code_Function_Add("steam_get_stat_int", F_SteamGetStatInt, 1);
  Code_Function_Add("steam_get_stat_float", F_SteamGetStatFloat, 1);
  Code_Function_Add("steam_get_stat_avg_rate", F_SteamGetStatAvgRate, 1);
  Code_Function_Add("steam_reset_all_stats", F_SteamResetAllStats, 0);
  Code_Function_Add("steam_reset_all_stats_achievements", F_SteamResetAllStatsAchievements, 0);
  Code_Function_Add("steam_stats_ready", F_SteamStatsReady, 0);
  Code_Function_Add("steam_create_leaderboard", F_SteamCreateLeaderboard, 3);
  Code_Function_Add("steam_upload_score", F_SteamUploadScore, 2);
  Code_Function_Add("steam_download_scores_around_user", F_SteamDownloadScoresAroundUser, 3);
  Code_Function_Add("steam_download_scores", F_SteamDownloadScores, 3);
  Code_Function_Add("steam_download_friends_scores", F_SteamDownloadFriendsScores, 3);
}
