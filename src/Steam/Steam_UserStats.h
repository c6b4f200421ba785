// The Steam side of the statistics, achievement and leaderboard built-ins.
// The user's statistics are asked for at start; changes are stored from the
// step; leaderboards are found (or created) on first use, and score uploads
// and downloads wait in a queue until their leaderboard is found.  A finished
// download becomes asynchronous event 69, whose map carries the scores as
// JSON text.  Everything here is called only while Steam is ready.
#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;

// Services layer: start (the three statistics callbacks registered, the
// current statistics requested), the store after each pump, and the release
// at shutdown (callbacks, queued requests and every call still waiting).
void SteamUserStats_Start();
void SteamUserStats_StoreStep();
void SteamUserStats_Release();
// The leaderboards' share of the release: the table, the queued requests and
// the calls still waiting.
void SteamLeaderboards_Release();

// Statistics and achievements: every one answers 0 until the statistics have
// arrived.  The changes answer 1 when the library took them (and mark the
// statistics to be stored), the getters the value or 0.
int32_t Steam_StatsReady();
int32_t Steam_SetAchievement(const char* name);
int32_t Steam_GetAchievement(const char* name);
int32_t Steam_ClearAchievement(const char* name);
int32_t Steam_SetStatInt(const char* name, int32_t value);
int32_t Steam_SetStatFloat(const char* name, double value);
int32_t Steam_SetStatAvgRate(const char* name, double count, double length);
int32_t Steam_GetStatInt(const char* name);
double Steam_GetStatFloat(const char* name);
double Steam_GetStatAvgRate(const char* name);
int32_t Steam_ResetAllStats();
int32_t Steam_ResetAllStatsAchievements();

// Leaderboards.  Names are bounded to 127 bytes.  Create and upload answer 1,
// or 0 when the user is not logged on; the downloads (request types 0
// global, 1 around the user, 2 friends) answer the request id that the
// event's "id" carries, or -1 when the user is not logged on.
int32_t Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType);
int32_t Steam_UploadScore(const char* name, int32_t score);
int32_t Steam_DownloadScores(const char* name, int32_t requestType, int32_t rangeStart, int32_t rangeEnd);

// The completion of a download request (run by the step's asynchronous
// completions): builds the event map and answers 69.
int32_t Steam_LeaderboardDownloadCompletion(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapIndex);

// Bytes of a download request's buffer: handle (8), name (128), entry count
// (4), then 28 bytes per entry, at most 100 entries.
constexpr int32_t kSteamDownloadBufferSize = 2940;
constexpr int32_t kSteamMaxDownloadEntries = 100;
