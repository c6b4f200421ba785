// The achievement-post cache: score and achievement posts for an online
// service wait in a queue, oldest first, until the service confirms them.
// The queue is mirrored in "achievementcache.dat" in the save area after
// every change, loaded at start-up and written again at exit.  Once per step
// a state machine hands the oldest post to the platform, drops it when the
// platform reports success, and on a failure moves it to the back and holds
// all posting for 600 steps.  While the game is not online (always on this
// platform) nothing is posted and the file survives a run unchanged.
//
// The file: one record per post in queue order, no header, little-endian:
// uint32 kind, the name's bytes and a zero byte, int32 value.
#pragma once

#include <cstdint>
#include <vector>

constexpr const char* kAchievementCacheFile = "achievementcache.dat";
// The loader and AchievementCache_Post add a post only while the queue holds
// at most this many, so the queue never holds more than one post beyond it.
constexpr int32_t kAchievementCacheLimit = 2048;
// Steps that a failed or invalid post holds back all posting.
constexpr int32_t kAchievementCacheWait = 600;

// Post kinds: 1 and 4 are scores, 2 and 3 achievements; others are invalid
// and are dropped when they reach the head.
enum AchievementCacheState : int32_t {
  ACHIEVEMENT_IDLE = 0,
  ACHIEVEMENT_POSTING = 1,
  ACHIEVEMENT_POSTED = 2,
  ACHIEVEMENT_FAILED = 3,
  ACHIEVEMENT_WAITING = 4,
};

// Makes the mutex that guards the state machine (once, at start-up).
void AchievementCache_Init();
// Empties the queue (no file is written) and puts the state machine back to
// idle.
void AchievementCache_Clear();
// Appends the records of the cache file to the queue and rewrites the file
// when any was added; a missing or unreadable file adds nothing.
void AchievementCache_Load();
// The records of a file's bytes, appended to the queue (no file is written):
// every whole record in order, stopping at a record cut off by the end of
// the data (that one is dropped); records beyond the limit are skipped.
// Answers the number of records added.
int32_t AchievementCache_LoadFrom(const uint8_t* data, int32_t size);
// Appends a post and rewrites the file.
void AchievementCache_Add(int32_t kind, const char* name, int32_t value);
// The entry for platform code that records a post: loads the file first when
// the queue is empty, then adds the post unless the queue is over the limit.
void AchievementCache_Post(int32_t kind, const char* name, int32_t value);
// Writes the whole queue to the file (a failed write is ignored).
void AchievementCache_Save();
// The file's bytes for the queue as it stands.
std::vector<uint8_t> AchievementCache_Serialise();

void AchievementCache_SetOnline(bool online);
bool AchievementCache_IsOnline();
// The platform's report on the post handed to it: ACHIEVEMENT_POSTED or
// ACHIEVEMENT_FAILED.
void AchievementCache_SetPostResult(int32_t state);
// The state machine; once per step.
void AchievementCache_Process();

// Where the state machine hands posts (the platform's score and achievement
// post operations by default; tests put fakes here).
struct AchievementCachePoster {
  int32_t (*postScore)(int32_t kind, const char* name, int32_t value);
  int32_t (*postAchievement)(int32_t kind, const char* name, int32_t value);
};
void AchievementCache_SetPoster(const AchievementCachePoster* poster /* null: the platform's */);

// What the queue and the state machine hold (tests).
struct AchievementCacheEntry {
  int32_t kind;
  const char* name;
  int32_t value;
};
int32_t AchievementCache_Count();
// The post at position i from the head; false beyond the tail.
bool AchievementCache_Get(int32_t i, AchievementCacheEntry* out);
int32_t AchievementCache_State();
int32_t AchievementCache_Wait();
