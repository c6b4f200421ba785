// The control side of the stand-in Steam API library that the tests build
// from the runtime's own declarations (src/Steam/Steam_API.h).  The stand-in
// keeps cloud files, statistics, achievements and leaderboards in memory,
// answers every call at once and delivers every result (call results and
// broadcast callbacks alike) at the next SteamAPI_RunCallbacks: results made
// during a pump wait for the next one.  Every interface call is logged as one
// line ("FileWrite save.txt 5"), so tests can see what the runtime asked.
//
// Unit tests link the stand-in and call these directly; a whole-game run
// sets STEAM_STANDIN_OPTIONS to "key=value;key=value..." (read at
// SteamAPI_Init) with the keys of SteamStandIn_Set, and "echo=1" copies the
// log to standard error as "standin: <line>".
#pragma once

#include <cstdint>

extern "C" {

// Everything back to the defaults: Init succeeds, the user is logged on,
// app id 480, Steam id 76561197960265729, persona "Player One", overlay and
// cloud enabled, quota 1000000 total and 900000 free, no files, statistics,
// achievements or leaderboards, every result code 1, an empty log and no
// registrations.
void SteamStandIn_Reset();

// Options (values are decimal numbers unless said otherwise):
//   init, logged_on, overlay, cloud_account, cloud_app: 1 or 0
//   app_id, steam_id, persona (text)
//   quota_fails: 1 makes GetQuota answer false without setting its outputs
//   null_interface: the getter (e.g. "SteamFriends") that answers null
//   stats_result, stored_result, share_result, publish_result: result codes
//   store_refusals: how many StoreStats calls answer false first
//   refuse_sets: 1 makes every statistic and achievement change answer false
//   io_failures: how many of the next call results arrive with I/O failure
//   upload_failures: how many uploads arrive unsuccessful first
//   zero: a method (e.g. "FileShare") whose calls answer call handle 0 (may
//         be given more than once; "" clears)
//   board: "name:count", a leaderboard with count entries: entry i (from 0)
//          of user 1000 + i, rank i + 1, score 1000 - i, named "Friend <i>"
//   stat: "name:value", an integer statistic; stat_float likewise
//   achievement: "name:0" or "name:1"
//   file: "name:text", a cloud file
//   echo: 1 copies the log to standard error
void SteamStandIn_Set(const char* key, const char* value);

void SteamStandIn_SetFriendName(uint64_t user, const char* name);
// Puts a cloud file of any bytes.
void SteamStandIn_PutFile(const char* name, const void* data, int32_t size);
// A cloud file's bytes (null when absent) and its size.
const char* SteamStandIn_File(const char* name, int32_t* size);
// A result of UserStatsReceived_t for any game id, delivered at the next
// pump.
void SteamStandIn_PostStatsReceived(uint64_t gameId, int32_t result);
// The overlay asks for a screenshot (ScreenshotRequested_t at the next pump).
void SteamStandIn_RequestScreenshot();
// A warning through the hook the runtime installed (nothing without one).
void SteamStandIn_Warn(const char* text);
// Callbacks plus call results registered now.
int32_t SteamStandIn_Registrations();
// Results waiting for the next pump.
int32_t SteamStandIn_Pending();

// The call log since the last clear, one line per call.
const char* SteamStandIn_Log();
void SteamStandIn_ClearLog();
}
