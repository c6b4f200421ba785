// Our declarations of the Steam API library's interface: what this runtime
// calls in "libsteam_api.so" and what the library hands back.  The library is
// never linked: the loader (Steam_Loader.h) opens it at run time and finds
// each entry point by name, and the test stand-in library is built from this
// same header, so both sides agree on every layout below.
//
// Result structures keep the 32-bit layout the library delivers (64-bit
// fields aligned to 4 bytes), so their sizes are fixed; the library copies
// them into the callback objects' run operations.  Callback objects follow
// one convention (CCallbackBase): three virtual operations in a fixed slot
// order, then the flags byte and the callback id.  The interfaces are
// abstract classes whose objects the library owns; only the methods this
// runtime calls are declared, in the order listed.
//
// This header must stay self-contained (the stand-in includes nothing else of
// the runtime).
#pragma once

#include <cstdint>

typedef uint64_t SteamAPICall_t;             // 0: no call
typedef uint64_t SteamLeaderboard_t;         // a leaderboard handle
typedef uint64_t SteamLeaderboardEntries_t;  // a downloaded set of entries
typedef uint64_t SteamUserId_t;              // a user's 64-bit Steam id
typedef uint64_t SteamGameId_t;              // the app id in its low 32 bits
typedef uint64_t UGCHandle_t;                // a shared file
typedef uint64_t PublishedFileId_t;          // a workshop item
typedef uint32_t AppId_t;
typedef uint32_t ScreenshotHandle;
typedef int32_t EResult;  // the library's result codes

constexpr EResult k_EResultOK = 1;
constexpr EResult k_EResultFail = 2;
constexpr EResult k_EResultInvalidParam = 8;

// SetSyncPlatforms: every platform.
constexpr int32_t k_ERemoteStoragePlatformAll = -1;
// UploadLeaderboardScore: the method whose value the runtime passes.
constexpr int32_t k_ELeaderboardUploadScoreMethodKeepBest = 1;
// DownloadLeaderboardEntries: the request types.
constexpr int32_t k_ELeaderboardDataRequestGlobal = 0;
constexpr int32_t k_ELeaderboardDataRequestGlobalAroundUser = 1;
constexpr int32_t k_ELeaderboardDataRequestFriends = 2;

// Callback ids.
constexpr int32_t k_iUserStatsReceived = 1101;
constexpr int32_t k_iUserStatsStored = 1102;
constexpr int32_t k_iUserAchievementStored = 1103;
constexpr int32_t k_iLeaderboardFindResult = 1104;
constexpr int32_t k_iLeaderboardScoresDownloaded = 1105;
constexpr int32_t k_iLeaderboardScoreUploaded = 1106;
constexpr int32_t k_iRemoteStorageFileShareResult = 1307;
constexpr int32_t k_iRemoteStoragePublishFileResult = 1309;
constexpr int32_t k_iScreenshotRequested = 2302;

#pragma pack(push, 4)

struct RemoteStorageFileShareResult_t {
  static constexpr int32_t k_iCallback = k_iRemoteStorageFileShareResult;
  EResult result;
  UGCHandle_t file;
};

struct RemoteStoragePublishFileResult_t {
  static constexpr int32_t k_iCallback = k_iRemoteStoragePublishFileResult;
  EResult result;
  PublishedFileId_t publishedFile;
};

// Carries nothing: its arrival is the request.
struct ScreenshotRequested_t {
  static constexpr int32_t k_iCallback = k_iScreenshotRequested;
};

struct UserStatsReceived_t {
  static constexpr int32_t k_iCallback = k_iUserStatsReceived;
  SteamGameId_t gameId;
  EResult result;
  SteamUserId_t user;
};

struct UserStatsStored_t {
  static constexpr int32_t k_iCallback = k_iUserStatsStored;
  SteamGameId_t gameId;
  EResult result;
};

struct UserAchievementStored_t {
  static constexpr int32_t k_iCallback = k_iUserAchievementStored;
  SteamGameId_t gameId;
  uint8_t groupAchievement;
  char achievementName[128];
  uint32_t currentProgress;
  uint32_t maxProgress;
};

struct LeaderboardFindResult_t {
  static constexpr int32_t k_iCallback = k_iLeaderboardFindResult;
  SteamLeaderboard_t leaderboard;
  uint8_t found;
};

struct LeaderboardScoresDownloaded_t {
  static constexpr int32_t k_iCallback = k_iLeaderboardScoresDownloaded;
  SteamLeaderboard_t leaderboard;
  SteamLeaderboardEntries_t entries;
  int32_t entryCount;
};

struct LeaderboardScoreUploaded_t {
  static constexpr int32_t k_iCallback = k_iLeaderboardScoreUploaded;
  uint8_t success;
  SteamLeaderboard_t leaderboard;
  int32_t score;
  uint8_t scoreChanged;
  int32_t globalRankNew;
  int32_t globalRankPrevious;
};

// One downloaded leaderboard entry, as GetDownloadedLeaderboardEntry fills
// it.
struct LeaderboardEntry_t {
  SteamUserId_t user;
  int32_t globalRank;
  int32_t score;
  int32_t detailCount;
  UGCHandle_t ugc;
};

#pragma pack(pop)

static_assert(sizeof(RemoteStorageFileShareResult_t) == 12);
static_assert(sizeof(RemoteStoragePublishFileResult_t) == 12);
static_assert(sizeof(ScreenshotRequested_t) == 1);
static_assert(sizeof(UserStatsReceived_t) == 20);
static_assert(sizeof(UserStatsStored_t) == 12);
static_assert(sizeof(UserAchievementStored_t) == 148);
static_assert(sizeof(LeaderboardFindResult_t) == 12);
static_assert(sizeof(LeaderboardScoresDownloaded_t) == 20);
static_assert(sizeof(LeaderboardScoreUploaded_t) == 28);
static_assert(sizeof(LeaderboardEntry_t) == 28);

// A list of texts (workshop tags); the runtime passes none.
struct SteamParamStringArray_t {
  const char** strings;
  int32_t count;
};

// The base of every callback and call-result object.  The library calls the
// run operations from inside SteamAPI_RunCallbacks: the first for a
// broadcast callback, the second for the result of one call (with its
// handle).  The registered bit is set while the object is registered (the
// library and the runtime's templates both keep it).  The destructor is not
// virtual (the slot order is the three operations alone); objects are always
// deleted through their own type.
class CCallbackBase {
 public:
  static constexpr uint8_t k_ECallbackFlagsRegistered = 0x01;

  virtual void Run(void* data) = 0;
  virtual void Run(void* data, bool ioFailure, SteamAPICall_t call) = 0;
  virtual int32_t GetCallbackSizeBytes() = 0;

  bool IsRegistered() const { return (callbackFlags & k_ECallbackFlagsRegistered) != 0; }

  uint8_t callbackFlags = 0;
  int32_t callbackId = 0;

 protected:
  CCallbackBase() = default;
  ~CCallbackBase() = default;
  CCallbackBase(const CCallbackBase&) = delete;
  CCallbackBase& operator=(const CCallbackBase&) = delete;
};

// Warnings of the library (severity, text).
typedef void (*SteamAPIWarningMessageHook_t)(int32_t severity, const char* text);

class ISteamClient {
 public:
  virtual void SetWarningMessageHook(SteamAPIWarningMessageHook_t hook) = 0;

 protected:
  ~ISteamClient() = default;
};

class ISteamFriends {
 public:
  virtual const char* GetPersonaName() = 0;
  virtual const char* GetFriendPersonaName(SteamUserId_t user) = 0;
  // Opens the overlay on a page: "Friends", "Community", "Players",
  // "Settings", "OfficialGameGroup" or "Achievements".
  virtual void ActivateGameOverlay(const char* page) = 0;

 protected:
  ~ISteamFriends() = default;
};

class ISteamRemoteStorage {
 public:
  virtual bool FileWrite(const char* name, const void* data, int32_t length) = 0;
  // Answers the number of bytes read.
  virtual int32_t FileRead(const char* name, void* data, int32_t capacity) = 0;
  virtual bool FileForget(const char* name) = 0;
  virtual bool FileDelete(const char* name) = 0;
  virtual SteamAPICall_t FileShare(const char* name) = 0;
  virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
  virtual bool FileExists(const char* name) = 0;
  virtual bool FilePersisted(const char* name) = 0;
  virtual int32_t GetFileSize(const char* name) = 0;
  virtual bool GetQuota(int32_t* total, int32_t* available) = 0;
  virtual bool IsCloudEnabledForAccount() = 0;
  virtual bool IsCloudEnabledForApp() = 0;
  virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                             const char* title, const char* description, int32_t visibility,
                                             const SteamParamStringArray_t* tags, int32_t fileType) = 0;

 protected:
  ~ISteamRemoteStorage() = default;
};

class ISteamScreenshots {
 public:
  virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                  int32_t height) = 0;
  // True: a screenshot request of the overlay goes to the game
  // (ScreenshotRequested_t) instead of being taken by the library.
  virtual void HookScreenshots(bool hook) = 0;

 protected:
  ~ISteamScreenshots() = default;
};

class ISteamUser {
 public:
  virtual bool BLoggedOn() = 0;
  virtual SteamUserId_t GetSteamID() = 0;

 protected:
  ~ISteamUser() = default;
};

class ISteamUserStats {
 public:
  virtual bool RequestCurrentStats() = 0;
  virtual bool GetStat(const char* name, int32_t* value) = 0;
  virtual bool GetStat(const char* name, float* value) = 0;
  virtual bool SetStat(const char* name, int32_t value) = 0;
  virtual bool SetStat(const char* name, float value) = 0;
  virtual bool UpdateAvgRateStat(const char* name, float count, double length) = 0;
  virtual bool GetAchievement(const char* name, bool* achieved) = 0;
  virtual bool SetAchievement(const char* name) = 0;
  virtual bool ClearAchievement(const char* name) = 0;
  virtual bool StoreStats() = 0;
  virtual bool ResetAllStats(bool achievementsToo) = 0;
  virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
  virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
  virtual const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) = 0;
  virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t requestType,
                                                    int32_t rangeStart, int32_t rangeEnd) = 0;
  virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                             LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax) = 0;
  virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                                const int32_t* details, int32_t detailCount) = 0;

 protected:
  ~ISteamUserStats() = default;
};

class ISteamUtils {
 public:
  virtual AppId_t GetAppID() = 0;
  virtual bool IsOverlayEnabled() = 0;

 protected:
  ~ISteamUtils() = default;
};

// The entry points, as the loader finds them by name.
extern "C" {
typedef bool (*SteamAPI_Init_t)();
typedef void (*SteamAPI_RunCallbacks_t)();
typedef void (*SteamAPI_Shutdown_t)();
typedef ISteamClient* (*SteamClient_t)();
typedef ISteamFriends* (*SteamFriends_t)();
typedef ISteamRemoteStorage* (*SteamRemoteStorage_t)();
typedef ISteamScreenshots* (*SteamScreenshots_t)();
typedef ISteamUser* (*SteamUser_t)();
typedef ISteamUserStats* (*SteamUserStats_t)();
typedef ISteamUtils* (*SteamUtils_t)();
typedef void (*SteamAPI_RegisterCallback_t)(CCallbackBase* callback, int32_t callbackId);
typedef void (*SteamAPI_UnregisterCallback_t)(CCallbackBase* callback);
typedef void (*SteamAPI_RegisterCallResult_t)(CCallbackBase* callback, SteamAPICall_t call);
typedef void (*SteamAPI_UnregisterCallResult_t)(CCallbackBase* callback, SteamAPICall_t call);
}
