// The steam_* built-ins, registered by InitSteamFunctions (declared with the
// Steam services, which it starts first).  Without Steam every one but
// steam_initialised answers its default: -1, or the empty text for
// steam_get_persona_name and steam_file_read.
#pragma once

#include "Code/Code_Function.h"

// The argument check of every steam_* handler but steam_initialised: false,
// after a non-fatal "Illegal argument count" or "Illegal argument type",
// when the count or a kind (VALUE_REAL, VALUE_STRING) differs.
bool Steam_CheckArguments(int argc, const CValue* args, int expected, const int32_t* kinds);

// Every declaration here has the built-in calling shape used by the other families: the answer is
// written into result, self and other are the calling instances, and args holds argc values.
// Steam_CheckArguments checks those values by count and by kind.
void F_SteamActivateOverlay(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamIsOverlayEnabled(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// Its default without Steam is a text, not -1. Game code that compares this answer with -1 to
// detect a missing Steam will never see that case here.
void F_SteamGetPersonaName(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// This is the one handler left out of Steam_CheckArguments. A call with any argument count reaches
// it without an "Illegal argument count" report.
void F_SteamInitialised(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamIsCloudEnabledForApp(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamIsCloudEnabledForAccount(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamFilePersisted(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamGetQuotaTotal(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamGetQuotaFree(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamFileWrite(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamFileWriteFile(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// Like steam_get_persona_name, it falls back to the empty text rather than -1. Checks on its
// answer must test for the empty text, not for a number.
void F_SteamFileRead(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamFileDelete(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamFileExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamFileSize(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamFileShare(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamPublishWorkshopFile(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamIsScreenshotRequested(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamSendScreenshot(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamIsUserLoggedOn(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamGetUserSteamId(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamSetAchievement(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamGetAchievement(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamClearAchievement(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamSetStatInt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamSetStatFloat(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamSetStatAvgRate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamGetStatInt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamGetStatFloat(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamGetStatAvgRate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamResetAllStats(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamResetAllStatsAchievements(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamStatsReady(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamCreateLeaderboard(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamUploadScore(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamDownloadScoresAroundUser(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamDownloadScores(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_SteamDownloadFriendsScores(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
