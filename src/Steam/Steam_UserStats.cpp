// The user's statistics and achievements: asked for at start, changed by the
// built-ins, stored from the step.
#include "Steam/Steam_UserStats.h"

#include <memory>

#include "Platform/Console.h"
#include "Steam/Steam_Callbacks.h"
#include "Steam/Steam_Services.h"

namespace {

// Set only by a successful stats-received result for this game. Until then every getter and setter
// answers 0 without calling the library. SteamUserStats_Start makes the only request, so a failed
// request leaves it false for the session.
bool s_StatsReady = false;
// Set by accepted changes and resets, and cleared when StoreStats accepts a store. The step only
// stores while it is set.
bool s_StorePending = false;

// Results of another game are not ours.
bool IsThisGame(SteamGameId_t gameId) { return gameId == static_cast<SteamGameId_t>(g_Steam.utils->GetAppID()); }

class UserStatCallbacks {
 public:
  // The constructor only binds the three callbacks. SteamUserStats_Start registers them.
  UserStatCallbacks()
      : stored(this, &UserStatCallbacks::OnUserStatsStored),
        achievementStored(this, &UserStatCallbacks::OnAchievementStored),
        received(this, &UserStatCallbacks::OnUserStatsReceived) {}

  void OnUserStatsReceived(UserStatsReceived_t* result) {
    // Results whose game id differs from the running app id are ignored.
    if (!IsThisGame(result->gameId)) return;
    if (result->result == k_EResultOK) {
      g_DebugConsole->Output("Received stats and achievements from Steam\n");
      s_StatsReady = true;
    } else {
      // A failure is only reported, and s_StatsReady stays false.
      g_DebugConsole->Output("RequestStats - failed: %d\n", result->result);
    }
  }
  void OnUserStatsStored(UserStatsStored_t* result) {
    if (!IsThisGame(result->gameId)) return;
    if (result->result == k_EResultOK)
      g_DebugConsole->Output("StoreStats - success\n");
    else if (result->result == k_EResultInvalidParam)
      g_DebugConsole->Output("StoreStats - some failed to validate\n");
    else
      g_DebugConsole->Output("Error storing stats\n");
  }
  void OnAchievementStored(UserAchievementStored_t* result) {
    if (!IsThisGame(result->gameId)) return;
    // No field of the result is checked besides the game id, so any stored notice for this game
    // prints success.
    g_DebugConsole->Output("achievement store SUCCESS\n");
  }

  CCallback<UserStatCallbacks, UserStatsStored_t> stored;
  CCallback<UserStatCallbacks, UserAchievementStored_t> achievementStored;
  CCallback<UserStatCallbacks, UserStatsReceived_t> received;
};
std::unique_ptr<UserStatCallbacks> s_Callbacks;

const char* NonNull(const char* text) { return text != nullptr ? text : ""; }

// A change the library took is to be stored by the next step.
int32_t Changed(bool ok) {
  // For example, SetAchievement answering true marks a store pending and returns 1. Answering
  // false changes nothing and returns 0.
  if (ok) s_StorePending = true;
  return ok ? 1 : 0;
}

}  // namespace

void SteamUserStats_Start() {
  s_Callbacks = std::make_unique<UserStatCallbacks>();
  // The callbacks are registered before RequestCurrentStats, so its received result cannot come
  // unheard. Both flags are reset so that nothing from an earlier session carries over.
  s_Callbacks->stored.Register();
  s_Callbacks->achievementStored.Register();
  s_Callbacks->received.Register();
  s_StatsReady = false;
  s_StorePending = false;
  g_Steam.userStats->RequestCurrentStats();
}

void SteamUserStats_StoreStep() {
  // Nothing is stored before the stats have arrived, even when changes are pending.
  if (!s_StatsReady || !s_StorePending) return;
  g_DebugConsole->Output("StoreStats called\n");
  // A refused store is tried again next step.
  s_StorePending = !g_Steam.userStats->StoreStats();
}

// The callbacks are unregistered before the object is destroyed. Leaderboard state is released
// here too.
void SteamUserStats_Release() {
  if (s_Callbacks != nullptr) {
    s_Callbacks->stored.Unregister();
    s_Callbacks->achievementStored.Unregister();
    s_Callbacks->received.Unregister();
  }
  s_Callbacks.reset();
  s_StatsReady = false;
  s_StorePending = false;
  SteamLeaderboards_Release();
}

int32_t Steam_StatsReady() { return s_StatsReady ? 1 : 0; }

int32_t Steam_SetAchievement(const char* name) {
  if (!s_StatsReady) return 0;
  return Changed(g_Steam.userStats->SetAchievement(NonNull(name)));
}

int32_t Steam_GetAchievement(const char* name) {
  if (!s_StatsReady) return 0;
  bool achieved = false;
  // Answers 1 only when the call succeeds and the achievement is set.
  return g_Steam.userStats->GetAchievement(NonNull(name), &achieved) && achieved ? 1 : 0;
}

int32_t Steam_ClearAchievement(const char* name) {
  if (!s_StatsReady) return 0;
  return Changed(g_Steam.userStats->ClearAchievement(NonNull(name)));
}

int32_t Steam_SetStatInt(const char* name, int32_t value) {
  if (!s_StatsReady) return 0;
  return Changed(g_Steam.userStats->SetStat(NonNull(name), value));
}

int32_t Steam_SetStatFloat(const char* name, double value) {
  if (!s_StatsReady) return 0;
  // The double value is narrowed to float for the library.
  return Changed(g_Steam.userStats->SetStat(NonNull(name), static_cast<float>(value)));
}

int32_t Steam_SetStatAvgRate(const char* name, double count, double length) {
  if (!s_StatsReady) return 0;
  // The count is narrowed to float, and the length is passed on as a double.
  return Changed(g_Steam.userStats->UpdateAvgRateStat(NonNull(name), static_cast<float>(count), length));
}

int32_t Steam_GetStatInt(const char* name) {
  if (!s_StatsReady) return 0;
  int32_t value = 0;
  // A failed read answers 0, which cannot be told apart from a stored 0.
  return g_Steam.userStats->GetStat(NonNull(name), &value) ? value : 0;
}

double Steam_GetStatFloat(const char* name) {
  if (!s_StatsReady) return 0.0;
  float value = 0.0f;
  return g_Steam.userStats->GetStat(NonNull(name), &value) ? static_cast<double>(value) : 0.0;
}

// The average-rate stat is read as a float stat.
double Steam_GetStatAvgRate(const char* name) { return Steam_GetStatFloat(name); }

int32_t Steam_ResetAllStats() {
  if (!s_StatsReady) return 0;
  const bool ok = g_Steam.userStats->ResetAllStats(false);
  // Unlike Changed, a store is marked pending even when the reset is refused.
  s_StorePending = true;
  return ok ? 1 : 0;
}

int32_t Steam_ResetAllStatsAchievements() {
  if (!s_StatsReady) return 0;
  const bool ok = g_Steam.userStats->ResetAllStats(true);
  s_StorePending = true;
  return ok ? 1 : 0;
}
