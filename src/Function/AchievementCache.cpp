/*
 * Keeps a queue of score and achievement posts until the platform accepts them, rewriting a save
 * file when posts are added or taken off. Each post is a single allocation, linked both ways from
 * head to tail; AchievementCache_Post appends at the tail, first loading the saved queue when
 * nothing is queued. AchievementCache_Process, called repeatedly, sends the head through g_Poster
 * and then stays in the posting state until AchievementCache_SetPostResult reports the outcome. A
 * success removes the post; a failure moves it to the tail and pauses for kAchievementCacheWait
 * further calls. AchievementCache_Init must run first, since Process and SetPostResult lock the
 * mutex it creates.
 */
#include "Function/AchievementCache.h"

#include <cstring>

#include "Function/Tobu_Platform.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Support_Mutex.h"

namespace {

// One pending post, in one block with its name right behind it.
struct AchievementPost {
  AchievementPost* next;      // towards the tail
  AchievementPost* previous;  // towards the head
  int32_t kind;
  char* name;
  int32_t value;
};

struct CacheState {
  AchievementPost* head = nullptr;
  AchievementPost* tail = nullptr;
  int32_t count = 0;
  bool online = false;
  int32_t state = ACHIEVEMENT_IDLE;
  // The post handed to g_Poster; Remove clears it when that post goes, and a failure clears it
  // after moving the post.
  AchievementPost* current = nullptr;
  // The number of AchievementCache_Process calls still to pass in the waiting state.
  int32_t wait = 0;
  CMutex* mutex = nullptr;
};
CacheState g_Cache;

// The default poster, which AchievementCache_SetPoster falls back to when given nullptr.
const AchievementCachePoster kPlatformPoster = {TobuPlatform_PostScore, TobuPlatform_PostAchievement};
const AchievementCachePoster* g_Poster = &kPlatformPoster;

AchievementPost* NewPost(int32_t kind, const char* name, int32_t value) {
  if (name == nullptr) name = "";
  const size_t length = std::strlen(name);
  // One block holds the struct and the name with its terminator; name points just past the struct,
  // so freeing the post frees the name too, and Append sets the links.
  auto* post = static_cast<AchievementPost*>(
      MEM_ALLOC(static_cast<int>(sizeof(AchievementPost) + length + 1), true));
  post->kind = kind;
  post->value = value;
  post->name = reinterpret_cast<char*>(post + 1);
  std::memcpy(post->name, name, length + 1);
  return post;
}

void Append(AchievementPost* post) {
  post->next = nullptr;
  post->previous = g_Cache.tail;
  if (g_Cache.tail != nullptr) g_Cache.tail->next = post;
  else g_Cache.head = post;
  g_Cache.tail = post;
}

// Handles a head, a tail or a lone post by moving head or tail where a neighbour is missing; count
// is left alone for callers to adjust.
void Unlink(AchievementPost* post) {
  if (post->previous != nullptr) post->previous->next = post->next;
  else g_Cache.head = post->next;
  if (post->next != nullptr) post->next->previous = post->previous;
  else g_Cache.tail = post->previous;
  post->next = post->previous = nullptr;
}

// Takes the post off the queue for good.
void Remove(AchievementPost* post) {
  Unlink(post);
  --g_Cache.count;
  if (g_Cache.current == post) g_Cache.current = nullptr;
  MemoryManager::Free(post);
}

uint32_t ReadU32(const uint8_t* p) {
  // Little-endian regardless of the host's byte order; for example, bytes 01 00 00 00 give 1.
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

void AchievementCache_Init() {
  if (g_Cache.mutex == nullptr) g_Cache.mutex = Mutex_Create("comsachievementcache");
}

void AchievementCache_Clear() {
  // Frees each post directly rather than through Remove, then resets count, current, state and
  // wait together; the save file is left as it is.
  while (g_Cache.head != nullptr) {
    AchievementPost* post = g_Cache.head;
    Unlink(post);
    MemoryManager::Free(post);
  }
  g_Cache.count = 0;
  g_Cache.current = nullptr;
  g_Cache.state = ACHIEVEMENT_IDLE;
  g_Cache.wait = 0;
}

void AchievementCache_Load() {
  int size = 0;
  void* data = LoadSave_ReadSaveFile(kAchievementCacheFile, &size);
  if (data == nullptr) return;
  const int32_t added = AchievementCache_LoadFrom(static_cast<const uint8_t*>(data), size);
  MemoryManager::Free(data);
  // Every addition rewrites the file; once for the whole file is the same
  // result.
  if (added > 0) AchievementCache_Save();
}

int32_t AchievementCache_LoadFrom(const uint8_t* data, int32_t size) {
  if (data == nullptr || size <= 0) return 0;
  const size_t end = static_cast<size_t>(size);
  size_t at = 0;
  int32_t added = 0;
  // Every field is checked against the end of the data before it is read; a
  // record cut off there is dropped with whatever follows.
  while (at < end) {
    if (end - at < 4) break;
    const int32_t kind = static_cast<int32_t>(ReadU32(data + at));
    const size_t nameAt = at + 4;
    // The name ends at the first zero byte in the remaining data; without one, the rest is a
    // cut-off record.
    const void* zero = std::memchr(data + nameAt, 0, end - nameAt);
    if (zero == nullptr) break;
    // For example, kind at 0 and name "ab" at 4 with its zero at 6 put the value at 7 and the next
    // record at 11.
    const size_t valueAt = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) + 1;
    if (end - valueAt < 4) break;
    const int32_t value = static_cast<int32_t>(ReadU32(data + valueAt));
    // Records met while count is above kAchievementCacheLimit are stepped over without being
    // added, and parsing continues to the end.
    if (g_Cache.count <= kAchievementCacheLimit) {
      Append(NewPost(kind, reinterpret_cast<const char*>(data + nameAt), value));
      ++g_Cache.count;
      ++added;
    }
    at = valueAt + 4;
  }
  return added;
}

void AchievementCache_Add(int32_t kind, const char* name, int32_t value) {
  Append(NewPost(kind, name, value));
  ++g_Cache.count;
  AchievementCache_Save();
}

void AchievementCache_Post(int32_t kind, const char* name, int32_t value) {
  // The saved queue is loaded only when nothing is queued, so saved posts come ahead of the new
  // one.
  if (g_Cache.count == 0) AchievementCache_Load();
  if (g_Cache.count <= kAchievementCacheLimit) AchievementCache_Add(kind, name, value);
}

std::vector<uint8_t> AchievementCache_Serialise() {
  size_t total = 0;
  for (const AchievementPost* post = g_Cache.head; post != nullptr; post = post->next)
    total += std::strlen(post->name) + 9;
  std::vector<uint8_t> bytes(total);
  uint8_t* at = bytes.data();
  for (const AchievementPost* post = g_Cache.head; post != nullptr; post = post->next) {
    const size_t length = std::strlen(post->name);
    WriteU32(at, static_cast<uint32_t>(post->kind));
    std::memcpy(at + 4, post->name, length + 1);
    WriteU32(at + 5 + length, static_cast<uint32_t>(post->value));
    at += length + 9;
  }
  return bytes;
}

void AchievementCache_Save() {
  const std::vector<uint8_t> bytes = AchievementCache_Serialise();
  // The queue holds at most 2049 posts of names that came from game code;
  // a size beyond what one write takes is not written at all.
  if (bytes.size() > 0x7FFFFFFFu) return;
  LoadSave_WriteSaveFile(kAchievementCacheFile, bytes.data(), static_cast<int>(bytes.size()));
}

void AchievementCache_SetOnline(bool online) { g_Cache.online = online; }
bool AchievementCache_IsOnline() { return g_Cache.online; }

void AchievementCache_SetPostResult(int32_t state) {
  Mutex_Lock(g_Cache.mutex);
  g_Cache.state = state;
  Mutex_Unlock(g_Cache.mutex);
}

void AchievementCache_Process() {
  // Returns before locking when offline or empty, so nothing is sent and no state advances.
  if (!g_Cache.online || g_Cache.count == 0) return;
  Mutex_Lock(g_Cache.mutex);
  switch (g_Cache.state) {
    case ACHIEVEMENT_IDLE: {
      AchievementPost* post = g_Cache.head;
      if (post == nullptr) break;
      g_Cache.current = post;
      g_Cache.state = ACHIEVEMENT_POSTING;
      // Kinds 1 and 4 go to postScore and kinds 2 and 3 to postAchievement; the state then stays
      // POSTING until SetPostResult changes it.
      if (post->kind == 1 || post->kind == 4) {
        g_Poster->postScore(post->kind, post->name, post->value);
      } else if (post->kind == 2 || post->kind == 3) {
        g_Poster->postAchievement(post->kind, post->name, post->value);
      } else {
        // Any other kind is dropped without being sent, the file is rewritten, and the queue
        // pauses as it does after a failure.
        Remove(post);
        AchievementCache_Save();
        g_Cache.wait = kAchievementCacheWait;
        g_Cache.state = ACHIEVEMENT_WAITING;
      }
      break;
    }
    case ACHIEVEMENT_POSTING:
      break;
    case ACHIEVEMENT_POSTED:
      if (g_Cache.current != nullptr) {
        Remove(g_Cache.current);
        AchievementCache_Save();
      }
      g_Cache.state = ACHIEVEMENT_IDLE;
      break;
    case ACHIEVEMENT_FAILED:
      g_Cache.wait = kAchievementCacheWait;
      g_Cache.state = ACHIEVEMENT_WAITING;
      if (g_Cache.current != nullptr) {
        // Moving the failed post to the tail means the other posts are sent first once the wait
        // ends.
        Unlink(g_Cache.current);
        Append(g_Cache.current);
        AchievementCache_Save();
      }
      g_Cache.current = nullptr;
      break;
    case ACHIEVEMENT_WAITING:
      // With wait 3, the calls see 3, 2, 1 and 0, so the state returns to idle on the fourth call.
      if (g_Cache.wait <= 0) g_Cache.state = ACHIEVEMENT_IDLE;
      else --g_Cache.wait;
      break;
    default:
      break;
  }
  Mutex_Unlock(g_Cache.mutex);
}

void AchievementCache_SetPoster(const AchievementCachePoster* poster) {
  // A null argument restores the platform poster.
  g_Poster = poster != nullptr ? poster : &kPlatformPoster;
}

int32_t AchievementCache_Count() { return g_Cache.count; }

bool AchievementCache_Get(int32_t i, AchievementCacheEntry* out) {
  const AchievementPost* post = g_Cache.head;
  // Walks i posts from the head; a negative i or one past the end returns false, and the returned
  // name points into the post's block, so it is valid only until that post is removed.
  for (; post != nullptr && i > 0; --i) post = post->next;
  if (post == nullptr || i < 0) return false;
  *out = AchievementCacheEntry{post->kind, post->name, post->value};
  return true;
}

int32_t AchievementCache_State() { return g_Cache.state; }
int32_t AchievementCache_Wait() { return g_Cache.wait; }
