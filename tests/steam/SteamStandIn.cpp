// The stand-in Steam API library (see SteamStandIn.h).  Built twice: whole,
// and with STANDIN_WITHOUT_SCREENSHOTS, which leaves out the SteamScreenshots
// entry point so that the runtime's loader meets a library with a name
// missing.
#include "SteamStandIn.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Steam/Steam_API.h"

namespace {

struct Board {
  std::string name;
  std::vector<LeaderboardEntry_t> entries;
};

struct Pending {
  SteamAPICall_t call = 0;  // 0: a broadcast callback
  int32_t callbackId = 0;
  std::vector<uint8_t> data;
  bool ioFailure = false;
};

struct State {
  bool initResult = true;
  bool loggedOn = true;
  AppId_t appId = 480;
  SteamUserId_t steamId = 76561197960265729ull;
  std::string persona = "Player One";
  bool overlay = true;
  bool cloudAccount = true;
  bool cloudApp = true;
  int32_t quotaTotal = 1000000;
  int32_t quotaFree = 900000;
  bool quotaFails = false;
  std::string nullInterface;
  int32_t statsResult = k_EResultOK;
  int32_t storedResult = k_EResultOK;
  int32_t shareResult = k_EResultOK;
  int32_t publishResult = k_EResultOK;
  int32_t storeRefusals = 0;
  bool refuseSets = false;
  int32_t ioFailures = 0;
  int32_t uploadFailures = 0;
  std::set<std::string> zeroCalls;
  bool echo = false;

  std::map<std::string, std::string> files;
  std::set<std::string> forgotten;
  std::map<std::string, int32_t> statsInt;
  std::map<std::string, float> statsFloat;
  std::map<std::string, bool> achievements;
  bool achievementChanged = false;
  std::map<SteamLeaderboard_t, Board> boards;
  std::map<SteamLeaderboardEntries_t, std::vector<LeaderboardEntry_t>> downloads;
  std::map<uint64_t, std::string> friendNames;

  std::vector<std::pair<CCallbackBase*, int32_t>> callbacks;
  std::map<SteamAPICall_t, CCallbackBase*> callResults;
  std::deque<Pending> pending;
  SteamAPICall_t nextCall = 1;
  uint64_t nextHandle = 500;
  ScreenshotHandle nextScreenshot = 77;
  SteamAPIWarningMessageHook_t hook = nullptr;
  std::string log;
};

State& S() {
  static State state;
  return state;
}

void Log(const std::string& line) {
  S().log += line;
  S().log += '\n';
  if (S().echo) std::fprintf(stderr, "standin: %s\n", line.c_str());
}

std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

template <class T>
void Post(SteamAPICall_t call, const T& result) {
  Pending pending;
  pending.call = call;
  pending.callbackId = T::k_iCallback;
  pending.data.resize(sizeof(T));
  std::memcpy(pending.data.data(), &result, sizeof(T));
  if (call != 0 && S().ioFailures > 0) {
    --S().ioFailures;
    pending.ioFailure = true;
  }
  S().pending.push_back(std::move(pending));
}

// A new call handle, or 0 when the tests asked that method to give none.
SteamAPICall_t NewCall(const char* method) {
  if (S().zeroCalls.count(method) != 0) return 0;
  return S().nextCall++;
}

Board* FindBoard(const char* name) {
  for (auto& [handle, board] : S().boards)
    if (board.name == Text(name)) return &board;
  return nullptr;
}

SteamLeaderboard_t BoardHandle(const Board* board) {
  for (auto& [handle, b] : S().boards)
    if (&b == board) return handle;
  return 0;
}

Board& AddBoard(const std::string& name) {
  const SteamLeaderboard_t handle = S().nextHandle++;
  Board& board = S().boards[handle];
  board.name = name;
  return board;
}

class Client final : public ISteamClient {
 public:
  void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) override {
    Log("SetWarningMessageHook");
    S().hook = hook;
  }
};

class Friends final : public ISteamFriends {
 public:
  const char* GetPersonaName() override { return S().persona.c_str(); }
  const char* GetFriendPersonaName(SteamUserId_t user) override {
    auto it = S().friendNames.find(user);
    return it != S().friendNames.end() ? it->second.c_str() : "";
  }
  void ActivateGameOverlay(const char* page) override { Log("ActivateGameOverlay " + Text(page)); }
};

class RemoteStorage final : public ISteamRemoteStorage {
 public:
  bool FileWrite(const char* name, const void* data, int32_t length) override {
    Log("FileWrite " + Text(name) + " " + std::to_string(length));
    if (length < 0) return false;
    S().files[Text(name)] = std::string(static_cast<const char*>(data), static_cast<size_t>(length));
    S().forgotten.erase(Text(name));
    return true;
  }
  int32_t FileRead(const char* name, void* data, int32_t capacity) override {
    Log("FileRead " + Text(name) + " " + std::to_string(capacity));
    auto it = S().files.find(Text(name));
    if (it == S().files.end() || capacity <= 0) return 0;
    const size_t n = std::min(it->second.size(), static_cast<size_t>(capacity));
    std::memcpy(data, it->second.data(), n);
    return static_cast<int32_t>(n);
  }
  bool FileForget(const char* name) override {
    Log("FileForget " + Text(name));
    S().forgotten.insert(Text(name));
    return true;
  }
  bool FileDelete(const char* name) override {
    Log("FileDelete " + Text(name));
    return S().files.erase(Text(name)) != 0;
  }
  SteamAPICall_t FileShare(const char* name) override {
    Log("FileShare " + Text(name));
    const SteamAPICall_t call = NewCall("FileShare");
    if (call != 0) {
      RemoteStorageFileShareResult_t result{};
      result.result = S().shareResult;
      result.file = 9000 + call;
      Post(call, result);
    }
    return call;
  }
  bool SetSyncPlatforms(const char* name, int32_t platforms) override {
    Log("SetSyncPlatforms " + Text(name) + " " + std::to_string(platforms));
    return true;
  }
  bool FileExists(const char* name) override { return S().files.count(Text(name)) != 0; }
  bool FilePersisted(const char* name) override {
    return S().files.count(Text(name)) != 0 && S().forgotten.count(Text(name)) == 0;
  }
  int32_t GetFileSize(const char* name) override {
    auto it = S().files.find(Text(name));
    return it != S().files.end() ? static_cast<int32_t>(it->second.size()) : 0;
  }
  bool GetQuota(int32_t* total, int32_t* available) override {
    if (S().quotaFails) return false;
    *total = S().quotaTotal;
    *available = S().quotaFree;
    return true;
  }
  bool IsCloudEnabledForAccount() override { return S().cloudAccount; }
  bool IsCloudEnabledForApp() override { return S().cloudApp; }
  SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp, const char* title,
                                     const char* description, int32_t visibility, const SteamParamStringArray_t* tags,
                                     int32_t fileType) override {
    Log("PublishWorkshopFile " + Text(file) + " '" + Text(previewFile) + "' " + std::to_string(consumerApp) + " " +
        Text(title) + " " + Text(description) + " " + std::to_string(visibility) + " " +
        (tags == nullptr ? "notags" : "tags") + " " + std::to_string(fileType));
    const SteamAPICall_t call = NewCall("PublishWorkshopFile");
    if (call != 0) {
      RemoteStoragePublishFileResult_t result{};
      result.result = S().publishResult;
      result.publishedFile = 7000 + call;
      Post(call, result);
    }
    return call;
  }
};

class Screenshots final : public ISteamScreenshots {
 public:
  ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                          int32_t height) override {
    Log("AddScreenshotToLibrary " + Text(file) + " " + Text(thumbnail) + " " + std::to_string(width) + " " +
        std::to_string(height));
    return S().nextScreenshot++;
  }
  void HookScreenshots(bool hook) override { Log(std::string("HookScreenshots ") + (hook ? "1" : "0")); }
};

class User final : public ISteamUser {
 public:
  bool BLoggedOn() override { return S().loggedOn; }
  SteamUserId_t GetSteamID() override { return S().steamId; }
};

class UserStats final : public ISteamUserStats {
 public:
  bool RequestCurrentStats() override {
    Log("RequestCurrentStats");
    UserStatsReceived_t result{};
    result.gameId = S().appId;
    result.result = S().statsResult;
    result.user = S().steamId;
    Post(0, result);
    return true;
  }
  bool GetStat(const char* name, int32_t* value) override {
    auto it = S().statsInt.find(Text(name));
    if (it == S().statsInt.end()) return false;
    *value = it->second;
    return true;
  }
  bool GetStat(const char* name, float* value) override {
    auto it = S().statsFloat.find(Text(name));
    if (it == S().statsFloat.end()) return false;
    *value = it->second;
    return true;
  }
  bool SetStat(const char* name, int32_t value) override {
    Log("SetStat int " + Text(name) + " " + std::to_string(value));
    if (S().refuseSets) return false;
    S().statsInt[Text(name)] = value;
    return true;
  }
  bool SetStat(const char* name, float value) override {
    char number[64];
    std::snprintf(number, sizeof(number), "%.9g", static_cast<double>(value));
    Log("SetStat float " + Text(name) + " " + number);
    if (S().refuseSets) return false;
    S().statsFloat[Text(name)] = value;
    return true;
  }
  bool UpdateAvgRateStat(const char* name, float count, double length) override {
    char numbers[96];
    std::snprintf(numbers, sizeof(numbers), "%.9g %.17g", static_cast<double>(count), length);
    Log("UpdateAvgRateStat " + Text(name) + " " + numbers);
    if (S().refuseSets || length <= 0) return false;
    S().statsFloat[Text(name)] = static_cast<float>(count / length);
    return true;
  }
  bool GetAchievement(const char* name, bool* achieved) override {
    auto it = S().achievements.find(Text(name));
    if (it == S().achievements.end()) return false;
    *achieved = it->second;
    return true;
  }
  bool SetAchievement(const char* name) override { return Achieve(name, true); }
  bool ClearAchievement(const char* name) override { return Achieve(name, false); }
  bool StoreStats() override {
    Log("StoreStats");
    if (S().storeRefusals > 0) {
      --S().storeRefusals;
      return false;
    }
    UserStatsStored_t stored{};
    stored.gameId = S().appId;
    stored.result = S().storedResult;
    Post(0, stored);
    if (S().achievementChanged) {
      UserAchievementStored_t achievement{};
      achievement.gameId = S().appId;
      Post(0, achievement);
      S().achievementChanged = false;
    }
    return true;
  }
  bool ResetAllStats(bool achievementsToo) override {
    Log(std::string("ResetAllStats ") + (achievementsToo ? "1" : "0"));
    for (auto& [name, value] : S().statsInt) value = 0;
    for (auto& [name, value] : S().statsFloat) value = 0;
    if (achievementsToo)
      for (auto& [name, value] : S().achievements) value = false;
    return true;
  }
  SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) override {
    Log("FindOrCreateLeaderboard " + Text(name) + " " + std::to_string(sortMethod) + " " +
        std::to_string(displayType));
    const SteamAPICall_t call = NewCall("FindOrCreateLeaderboard");
    if (call == 0) return 0;
    Board* board = FindBoard(name);
    if (board == nullptr) board = &AddBoard(Text(name));
    LeaderboardFindResult_t result{};
    result.leaderboard = BoardHandle(board);
    result.found = 1;
    Post(call, result);
    return call;
  }
  SteamAPICall_t FindLeaderboard(const char* name) override {
    Log("FindLeaderboard " + Text(name));
    const SteamAPICall_t call = NewCall("FindLeaderboard");
    if (call == 0) return 0;
    Board* board = FindBoard(name);
    LeaderboardFindResult_t result{};
    result.leaderboard = board != nullptr ? BoardHandle(board) : 0;
    result.found = board != nullptr ? 1 : 0;
    Post(call, result);
    return call;
  }
  const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) override {
    auto it = S().boards.find(leaderboard);
    return it != S().boards.end() ? it->second.name.c_str() : "";
  }
  SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t requestType, int32_t rangeStart,
                                            int32_t rangeEnd) override {
    Log("DownloadLeaderboardEntries " + std::string(GetLeaderboardName(leaderboard)) + " " +
        std::to_string(requestType) + " " + std::to_string(rangeStart) + " " + std::to_string(rangeEnd));
    const SteamAPICall_t call = NewCall("DownloadLeaderboardEntries");
    if (call == 0) return 0;
    std::vector<LeaderboardEntry_t> chosen;
    auto it = S().boards.find(leaderboard);
    if (it != S().boards.end()) {
      for (const LeaderboardEntry_t& entry : it->second.entries) {
        // Global requests take the ranks of the range; the others all.
        if (requestType != k_ELeaderboardDataRequestGlobal ||
            (entry.globalRank >= rangeStart && entry.globalRank <= rangeEnd))
          chosen.push_back(entry);
      }
    }
    const SteamLeaderboardEntries_t entries = S().nextHandle++;
    LeaderboardScoresDownloaded_t result{};
    result.leaderboard = leaderboard;
    result.entries = entries;
    result.entryCount = static_cast<int32_t>(chosen.size());
    S().downloads[entries] = std::move(chosen);
    Post(call, result);
    return call;
  }
  bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                     int32_t*, int32_t) override {
    auto it = S().downloads.find(entries);
    if (it == S().downloads.end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return false;
    *entry = it->second[static_cast<size_t>(index)];
    return true;
  }
  SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                        const int32_t*, int32_t detailCount) override {
    Log("UploadLeaderboardScore " + std::string(GetLeaderboardName(leaderboard)) + " " + std::to_string(method) +
        " " + std::to_string(score) + " " + std::to_string(detailCount));
    const SteamAPICall_t call = NewCall("UploadLeaderboardScore");
    if (call == 0) return 0;
    LeaderboardScoreUploaded_t result{};
    result.success = 1;
    if (S().uploadFailures > 0) {
      --S().uploadFailures;
      result.success = 0;
    }
    result.leaderboard = leaderboard;
    result.score = score;
    Post(call, result);
    return call;
  }

 private:
  bool Achieve(const char* name, bool achieved) {
    Log(std::string(achieved ? "SetAchievement " : "ClearAchievement ") + Text(name));
    if (S().refuseSets || S().achievements.count(Text(name)) == 0) return false;
    S().achievements[Text(name)] = achieved;
    S().achievementChanged = true;
    return true;
  }
};

class Utils final : public ISteamUtils {
 public:
  AppId_t GetAppID() override { return S().appId; }
  bool IsOverlayEnabled() override { return S().overlay; }
};

Client s_Client;
Friends s_Friends;
RemoteStorage s_RemoteStorage;
Screenshots s_Screenshots;
User s_User;
UserStats s_UserStats;
Utils s_Utils;

template <class T>
T* Interface(T* object, const char* name) {
  return S().nullInterface == name ? nullptr : object;
}

// "name:value" split at its last colon.
bool SplitPair(const std::string& text, std::string* name, std::string* value) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  *name = text.substr(0, colon);
  *value = text.substr(colon + 1);
  return true;
}

void ApplyOptions(const char* options) {
  std::string text = options;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const size_t equals = item.find('=');
    if (equals != std::string::npos)
      SteamStandIn_Set(item.substr(0, equals).c_str(), item.substr(equals + 1).c_str());
    start = end + 1;
  }
}

}  // namespace

extern "C" {

void SteamStandIn_Reset() { S() = State{}; }

void SteamStandIn_Set(const char* key, const char* value) {
  const std::string k = Text(key);
  const std::string v = Text(value);
  const long long n = std::strtoll(v.c_str(), nullptr, 10);
  State& s = S();
  std::string name, part;
  if (k == "init") s.initResult = n != 0;
  else if (k == "logged_on") s.loggedOn = n != 0;
  else if (k == "overlay") s.overlay = n != 0;
  else if (k == "cloud_account") s.cloudAccount = n != 0;
  else if (k == "cloud_app") s.cloudApp = n != 0;
  else if (k == "app_id") s.appId = static_cast<AppId_t>(n);
  else if (k == "steam_id") s.steamId = std::strtoull(v.c_str(), nullptr, 10);
  else if (k == "persona") s.persona = v;
  else if (k == "quota_fails") s.quotaFails = n != 0;
  else if (k == "null_interface") s.nullInterface = v;
  else if (k == "stats_result") s.statsResult = static_cast<int32_t>(n);
  else if (k == "stored_result") s.storedResult = static_cast<int32_t>(n);
  else if (k == "share_result") s.shareResult = static_cast<int32_t>(n);
  else if (k == "publish_result") s.publishResult = static_cast<int32_t>(n);
  else if (k == "store_refusals") s.storeRefusals = static_cast<int32_t>(n);
  else if (k == "refuse_sets") s.refuseSets = n != 0;
  else if (k == "io_failures") s.ioFailures = static_cast<int32_t>(n);
  else if (k == "upload_failures") s.uploadFailures = static_cast<int32_t>(n);
  else if (k == "zero") {
    if (v.empty()) s.zeroCalls.clear();
    else s.zeroCalls.insert(v);
  } else if (k == "echo") s.echo = n != 0;
  else if (k == "board" && SplitPair(v, &name, &part)) {
    Board& board = AddBoard(name);
    const long count = std::strtol(part.c_str(), nullptr, 10);
    for (long i = 0; i < count; ++i) {
      LeaderboardEntry_t entry{};
      entry.user = 1000 + static_cast<uint64_t>(i);
      entry.globalRank = static_cast<int32_t>(i + 1);
      entry.score = static_cast<int32_t>(1000 - i);
      board.entries.push_back(entry);
      if (s.friendNames.count(entry.user) == 0) s.friendNames[entry.user] = "Friend " + std::to_string(i);
    }
  } else if (k == "stat" && SplitPair(v, &name, &part)) {
    s.statsInt[name] = static_cast<int32_t>(std::strtol(part.c_str(), nullptr, 10));
  } else if (k == "stat_float" && SplitPair(v, &name, &part)) {
    s.statsFloat[name] = std::strtof(part.c_str(), nullptr);
  } else if (k == "achievement" && SplitPair(v, &name, &part)) {
    s.achievements[name] = part == "1";
  } else if (k == "file") {
    const size_t colon = v.find(':');
    if (colon != std::string::npos) s.files[v.substr(0, colon)] = v.substr(colon + 1);
  } else {
    std::fprintf(stderr, "standin: unknown option %s\n", k.c_str());
  }
}

void SteamStandIn_SetFriendName(uint64_t user, const char* name) { S().friendNames[user] = Text(name); }

void SteamStandIn_PutFile(const char* name, const void* data, int32_t size) {
  S().files[Text(name)] = std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

const char* SteamStandIn_File(const char* name, int32_t* size) {
  auto it = S().files.find(Text(name));
  if (it == S().files.end()) {
    if (size != nullptr) *size = 0;
    return nullptr;
  }
  if (size != nullptr) *size = static_cast<int32_t>(it->second.size());
  return it->second.data();
}

void SteamStandIn_PostStatsReceived(uint64_t gameId, int32_t result) {
  UserStatsReceived_t received{};
  received.gameId = gameId;
  received.result = result;
  received.user = S().steamId;
  Post(0, received);
}

void SteamStandIn_RequestScreenshot() { Post(0, ScreenshotRequested_t{}); }

void SteamStandIn_Warn(const char* text) {
  if (S().hook != nullptr) S().hook(1, text);
}

int32_t SteamStandIn_Registrations() {
  return static_cast<int32_t>(S().callbacks.size() + S().callResults.size());
}

int32_t SteamStandIn_Pending() { return static_cast<int32_t>(S().pending.size()); }

const char* SteamStandIn_Log() { return S().log.c_str(); }
void SteamStandIn_ClearLog() { S().log.clear(); }

// ---------------------------------------------------------------------------
// The entry points

bool SteamAPI_Init() {
  if (const char* options = std::getenv("STEAM_STANDIN_OPTIONS")) ApplyOptions(options);
  Log("SteamAPI_Init");
  return S().initResult;
}

void SteamAPI_RunCallbacks() {
  // Only what was waiting when the pump began: results made by the handlers
  // wait for the next pump.
  std::deque<Pending> due;
  due.swap(S().pending);
  for (Pending& pending : due) {
    if (pending.call != 0) {
      auto it = S().callResults.find(pending.call);
      if (it == S().callResults.end()) continue;  // nobody waits for it
      CCallbackBase* target = it->second;
      S().callResults.erase(it);
      target->callbackFlags &= static_cast<uint8_t>(~CCallbackBase::k_ECallbackFlagsRegistered);
      target->Run(pending.data.data(), pending.ioFailure, pending.call);
      continue;
    }
    // A handler may unregister (and delete) other callbacks: each one is
    // looked up again before it runs.
    const auto targets = S().callbacks;
    for (const auto& [callback, id] : targets) {
      if (id != pending.callbackId) continue;
      const bool stillThere = std::find(S().callbacks.begin(), S().callbacks.end(), std::make_pair(callback, id)) !=
                              S().callbacks.end();
      if (stillThere) callback->Run(pending.data.data());
    }
  }
}

void SteamAPI_Shutdown() { Log("SteamAPI_Shutdown"); }

ISteamClient* SteamClient() { return Interface<ISteamClient>(&s_Client, "SteamClient"); }
ISteamFriends* SteamFriends() { return Interface<ISteamFriends>(&s_Friends, "SteamFriends"); }
ISteamRemoteStorage* SteamRemoteStorage() {
  return Interface<ISteamRemoteStorage>(&s_RemoteStorage, "SteamRemoteStorage");
}
#ifndef STANDIN_WITHOUT_SCREENSHOTS
ISteamScreenshots* SteamScreenshots() { return Interface<ISteamScreenshots>(&s_Screenshots, "SteamScreenshots"); }
#endif
ISteamUser* SteamUser() { return Interface<ISteamUser>(&s_User, "SteamUser"); }
ISteamUserStats* SteamUserStats() { return Interface<ISteamUserStats>(&s_UserStats, "SteamUserStats"); }
ISteamUtils* SteamUtils() { return Interface<ISteamUtils>(&s_Utils, "SteamUtils"); }

void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t callbackId) {
  Log("RegisterCallback " + std::to_string(callbackId));
  callback->callbackFlags |= CCallbackBase::k_ECallbackFlagsRegistered;
  callback->callbackId = callbackId;
  S().callbacks.emplace_back(callback, callbackId);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
  Log("UnregisterCallback " + std::to_string(callback->callbackId));
  auto& list = S().callbacks;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == callback; }),
             list.end());
  callback->callbackFlags &= static_cast<uint8_t>(~CCallbackBase::k_ECallbackFlagsRegistered);
}

void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  callback->callbackFlags |= CCallbackBase::k_ECallbackFlagsRegistered;
  S().callResults[call] = callback;
}

void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
  auto it = S().callResults.find(call);
  if (it != S().callResults.end() && it->second == callback) S().callResults.erase(it);
  callback->callbackFlags &= static_cast<uint8_t>(~CCallbackBase::k_ECallbackFlagsRegistered);
}

}  // extern "C"
