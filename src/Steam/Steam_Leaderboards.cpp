// Leaderboards: the table of leaderboards the game has named, the queue of
// uploads and downloads waiting for their leaderboard to be found, the call
// results of finds, uploads and downloads, and the event map of a finished
// download.
//
// A leaderboard is looked up once: its name goes into the table when it is
// first used, and its find (or find-or-create) runs through the pump; the
// requests made meanwhile are queued, newest first, and sent when it is
// found, or dropped when the library does not have it (a dropped download
// still gets its event, with status -1).  A download owns an asynchronous
// request record whose buffer receives the entries; the record is completed
// by the download's result and turned into event 69 by the step's
// asynchronous completions.
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Console.h"
#include "Steam/Steam_Callbacks.h"
#include "Steam/Steam_Services.h"
#include "Steam/Steam_UserStats.h"
#include "Support/LoadSaveFOpen_Async.h"
#include "Support/Support_Data_Structures.h"

namespace {

constexpr int32_t kSteamEvent = 69;
// Names are bounded so that they and their terminator fit the library's
// 128-byte name fields.
constexpr size_t kNameBytes = 127;
// Layout of a download request's buffer.
constexpr int32_t kHandleAt = 0;
constexpr int32_t kNameAt = 8;
constexpr int32_t kNameField = 128;
constexpr int32_t kCountAt = 136;
constexpr int32_t kEntriesAt = 140;
constexpr int32_t kEntryBytes = 28;
static_assert(kEntriesAt + kEntryBytes * kSteamMaxDownloadEntries == kSteamDownloadBufferSize);
static_assert(sizeof(LeaderboardEntry_t) == kEntryBytes);

std::string BoundName(const char* name) {
  if (name == nullptr) return std::string();
  return std::string(name, strnlen(name, kNameBytes));
}

// The library's name of a leaderboard, never null.
const char* LeaderboardName(SteamLeaderboard_t leaderboard) {
  const char* name = g_Steam.userStats->GetLeaderboardName(leaderboard);
  return name != nullptr ? name : "";
}

struct LeaderboardSlot {
  SteamLeaderboard_t handle = 0;
  std::string name;
  bool found = false;    // handle known
  bool finding = false;  // a find-or-create is under way
};
std::vector<LeaderboardSlot> s_Slots;

int32_t SlotIndex(const std::string& name) {
  for (size_t i = 0; i < s_Slots.size(); ++i)
    if (s_Slots[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

struct QueuedRequest {
  std::string name;
  bool upload = false;
  int32_t requestType = 0;
  int32_t score = 0;
  int32_t rangeStart = 0;
  int32_t rangeEnd = 0;
  int32_t requestId = -1;  // a download's request record
};
std::list<QueuedRequest> s_Queue;  // newest first

// Call-result handlers live here from their call until their handler is
// done with them (or Steam shuts down, which unregisters them).
template <class T>
class Owned {
 public:
  T* Add() {
    items_.push_back(std::make_unique<T>());
    return items_.back().get();
  }
  void Delete(T* item) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->get() == item) {
        items_.erase(it);
        return;
      }
    }
  }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

class CLeaderboardFindHandler {
 public:
  void Issue();
  void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure);

  std::string name;
  bool create = false;
  int32_t sortMethod = 0;
  int32_t displayType = 0;
  CCallResult<CLeaderboardFindHandler, LeaderboardFindResult_t> result;
};

class CLeaderboardUploadHandler {
 public:
  void Issue();
  void OnUploadResult(LeaderboardScoreUploaded_t* result, bool ioFailure);

  SteamLeaderboard_t leaderboard = 0;
  int32_t score = 0;
  CCallResult<CLeaderboardUploadHandler, LeaderboardScoreUploaded_t> result;
};

class CLeaderboardDownloadHandler {
 public:
  void OnDownloadResult(LeaderboardScoresDownloaded_t* result, bool ioFailure);

  int32_t requestId = -1;
  CCallResult<CLeaderboardDownloadHandler, LeaderboardScoresDownloaded_t> result;
};

Owned<CLeaderboardFindHandler> s_Finds;
Owned<CLeaderboardUploadHandler> s_Uploads;
Owned<CLeaderboardDownloadHandler> s_Downloads;

// A download that cannot deliver entries: its event reports failure.
void FailDownload(int32_t requestId) {
  HTTP_REQ_CONTEXT* request = HttpRequest_Find(requestId);
  if (request == nullptr) return;
  request->state = HTTP_REQ_STATE_COMPLETE;
  request->status = -1;
}

// The library has no leaderboard of that name: its queued requests are
// dropped (downloads completed as failed) and its slot is removed.
void LeaderboardMissing(const std::string& name) {
  g_DebugConsole->Output("Failed to find leaderboard \"%s\"\n", name.c_str());
  for (auto it = s_Queue.begin(); it != s_Queue.end();) {
    if (it->name != name) {
      ++it;
      continue;
    }
    if (!it->upload) FailDownload(it->requestId);
    it = s_Queue.erase(it);
  }
  const int32_t slot = SlotIndex(name);
  if (slot >= 0) {
    if (static_cast<size_t>(slot) + 1 != s_Slots.size()) s_Slots[slot] = std::move(s_Slots.back());
    s_Slots.pop_back();
  }
}

void CLeaderboardFindHandler::Issue() {
  ISteamUserStats* stats = g_Steam.userStats;
  const SteamAPICall_t call = create ? stats->FindOrCreateLeaderboard(name.c_str(), sortMethod, displayType)
                                     : stats->FindLeaderboard(name.c_str());
  result.Set(call, this, &CLeaderboardFindHandler::OnFindResult);
}

// Starts a find of the name; false when the library gave no call for it
// (no result would ever come).
bool StartFind(const std::string& name, bool create, int32_t sortMethod, int32_t displayType) {
  CLeaderboardFindHandler* find = s_Finds.Add();
  find->name = name;
  find->create = create;
  find->sortMethod = sortMethod;
  find->displayType = displayType;
  find->Issue();
  if (find->result.IsActive()) return true;
  s_Finds.Delete(find);
  return false;
}

void CLeaderboardUploadHandler::Issue() {
  const SteamAPICall_t call = g_Steam.userStats->UploadLeaderboardScore(
      leaderboard, k_ELeaderboardUploadScoreMethodKeepBest, score, nullptr, 0);
  result.Set(call, this, &CLeaderboardUploadHandler::OnUploadResult);
}

void SendUpload(SteamLeaderboard_t leaderboard, int32_t score) {
  CLeaderboardUploadHandler* upload = s_Uploads.Add();
  upload->leaderboard = leaderboard;
  upload->score = score;
  upload->Issue();
  if (upload->result.IsActive()) return;
  g_DebugConsole->Output("Failed to upload score %d to \"%s\"\n", score, LeaderboardName(leaderboard));
  s_Uploads.Delete(upload);
}

void SendDownload(SteamLeaderboard_t leaderboard, int32_t requestType, int32_t rangeStart, int32_t rangeEnd,
                  int32_t requestId) {
  const SteamAPICall_t call =
      g_Steam.userStats->DownloadLeaderboardEntries(leaderboard, requestType, rangeStart, rangeEnd);
  if (call == 0) {
    FailDownload(requestId);
    return;
  }
  CLeaderboardDownloadHandler* download = s_Downloads.Add();
  download->requestId = requestId;
  download->result.Set(call, download, &CLeaderboardDownloadHandler::OnDownloadResult);
}

// Sends every queued request whose leaderboard is now found, newest first.
void SendQueued() {
  for (auto it = s_Queue.begin(); it != s_Queue.end();) {
    const int32_t slot = SlotIndex(it->name);
    if (slot < 0 || !s_Slots[slot].found) {
      ++it;
      continue;
    }
    const SteamLeaderboard_t leaderboard = s_Slots[slot].handle;
    const QueuedRequest request = *it;
    it = s_Queue.erase(it);
    if (request.upload) {
      g_DebugConsole->Output("Sending queued LB post: %s, %d \n", LeaderboardName(leaderboard), request.score);
      SendUpload(leaderboard, request.score);
    } else {
      g_DebugConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", request.name.c_str(),
                             request.requestId, request.requestType, request.rangeStart, request.rangeEnd);
      SendDownload(leaderboard, request.requestType, request.rangeStart, request.rangeEnd, request.requestId);
    }
  }
}

void CLeaderboardFindHandler::OnFindResult(LeaderboardFindResult_t* found, bool ioFailure) {
  const int32_t slot = SlotIndex(name);
  if (slot < 0) {
    g_DebugConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", name.c_str());
    s_Finds.Delete(this);
    return;
  }
  if (ioFailure) {
    g_DebugConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", name.c_str());
    Issue();
    if (result.IsActive()) return;
    LeaderboardMissing(name);
    s_Finds.Delete(this);
    return;
  }
  if (found->found != 0) {
    g_DebugConsole->Output("found leaderboard: %s\n", name.c_str());
    s_Slots[slot].found = true;
    s_Slots[slot].handle = found->leaderboard;
    SendQueued();
  } else {
    LeaderboardMissing(name);
  }
  s_Finds.Delete(this);
}

void CLeaderboardUploadHandler::OnUploadResult(LeaderboardScoreUploaded_t* uploaded, bool ioFailure) {
  if (!ioFailure && uploaded->success != 0) {
    g_DebugConsole->Output("uploaded score %d to lb %s\n", uploaded->score, LeaderboardName(uploaded->leaderboard));
    s_Uploads.Delete(this);
    return;
  }
  if (ioFailure)
    g_DebugConsole->Output("IO Error uploading score %d to \"%s\"\n", score, LeaderboardName(leaderboard));
  else
    g_DebugConsole->Output("Failed to upload score %d to \"%s\"\n", score, LeaderboardName(leaderboard));
  g_DebugConsole->Output("Retrying upload...\n");
  Issue();
  if (!result.IsActive()) s_Uploads.Delete(this);
}

void CLeaderboardDownloadHandler::OnDownloadResult(LeaderboardScoresDownloaded_t* downloaded, bool ioFailure) {
  HTTP_REQ_CONTEXT* request = HttpRequest_Find(requestId);
  if (request == nullptr) {
    g_DebugConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
    s_Downloads.Delete(this);
    return;
  }
  request->state = HTTP_REQ_STATE_COMPLETE;
  if (ioFailure) {
    request->status = -1;
    g_DebugConsole->Output("Download leaderboard scores: IO Failure\n");
  } else if (request->data == nullptr || request->bufferSize < kSteamDownloadBufferSize) {
    request->status = -1;  // the record got no buffer
  } else {
    request->status = 1;
    uint8_t* data = request->data;
    std::memcpy(data + kHandleAt, &downloaded->leaderboard, sizeof(SteamLeaderboard_t));
    const std::string name = BoundName(LeaderboardName(downloaded->leaderboard));
    std::memset(data + kNameAt, 0, kNameField);
    std::memcpy(data + kNameAt, name.data(), name.size());
    int32_t count = downloaded->entryCount;
    if (count < 0) count = 0;
    if (count > kSteamMaxDownloadEntries) count = kSteamMaxDownloadEntries;
    std::memcpy(data + kCountAt, &count, sizeof(count));
    g_DebugConsole->Output("got scores for lb:%s %d entries\n", name.c_str(), count);
    for (int32_t i = 0; i < count; ++i) {
      LeaderboardEntry_t entry{};
      g_Steam.userStats->GetDownloadedLeaderboardEntry(downloaded->entries, i, &entry, nullptr, 0);
      std::memcpy(data + kEntriesAt + kEntryBytes * i, &entry, sizeof(entry));
    }
  }
  s_Downloads.Delete(this);
}

// Appends text as the inside of a JSON string: quotes, backslashes and
// control characters escaped.
void AppendJsonString(std::string* out, const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    switch (*p) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\b': *out += "\\b"; break;
      case '\f': *out += "\\f"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (*p < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof(escaped), "\\u%04x", *p);
          *out += escaped;
        } else {
          *out += static_cast<char>(*p);
        }
    }
  }
}

// A new event map with the keys in order at the lowest free map index.
struct MapEntry {
  const char* key;
  double number;
  const char* text;  // null: the number
};
int32_t NewEventMap(std::initializer_list<MapEntry> entries) {
  CDS_Map* map = new CDS_Map(CDS_Map::kDefaultBuckets);
  for (const MapEntry& entry : entries) {
    CValue key(entry.key);
    CValue value = entry.text != nullptr ? CValue(entry.text) : CValue(entry.number);
    if (entry.text != nullptr) value.kind = VALUE_STRING;  // an empty text is still a text
    map->Add(&key, &value);
  }
  const int32_t index = NewDsMapIndex();
  g_DsMaps.Set(index, map);
  return index;
}

}  // namespace

void SteamLeaderboards_Release() {
  s_Finds.Clear();
  s_Uploads.Clear();
  s_Downloads.Clear();
  s_Queue.clear();
  s_Slots.clear();
}

// Queues a request on a board that is not found yet; a board unknown so far
// joins the slots and its find starts (one that cannot start is missing).
static void QueueUntilFound(const std::string& bounded, bool known, QueuedRequest request) {
  bool finding = true;
  if (!known) {
    LeaderboardSlot added;
    added.name = bounded;
    s_Slots.push_back(std::move(added));
    finding = StartFind(bounded, false, 0, 0);
  }
  request.name = bounded;
  s_Queue.push_front(std::move(request));
  if (!finding) LeaderboardMissing(bounded);
}

int32_t Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) {
  if (!g_Steam.user->BLoggedOn()) {
    g_DebugConsole->Output("Create leaderboard failed: must be logged on\n");
    return 0;
  }
  const std::string bounded = BoundName(name);
  const int32_t slot = SlotIndex(bounded);
  if (slot >= 0) {
    if (s_Slots[slot].found || s_Slots[slot].finding) return 1;
    s_Slots[slot].finding = true;
  } else {
    LeaderboardSlot added;
    added.name = bounded;
    added.finding = true;
    s_Slots.push_back(std::move(added));
  }
  if (!StartFind(bounded, true, sortMethod, displayType)) LeaderboardMissing(bounded);
  return 1;
}

int32_t Steam_UploadScore(const char* name, int32_t score) {
  if (!g_Steam.user->BLoggedOn()) {
    g_DebugConsole->Output("Upload score failed: must be logged on\n");
    return 0;
  }
  const std::string bounded = BoundName(name);
  const int32_t slot = SlotIndex(bounded);
  if (slot >= 0 && s_Slots[slot].found) {
    SendUpload(s_Slots[slot].handle, score);
    return 1;
  }
  QueuedRequest request;
  request.upload = true;
  request.score = score;
  QueueUntilFound(bounded, slot >= 0, std::move(request));
  return 1;
}

int32_t Steam_DownloadScores(const char* name, int32_t requestType, int32_t rangeStart, int32_t rangeEnd) {
  if (!g_Steam.user->BLoggedOn()) {
    g_DebugConsole->Output("Download scores failed: must be logged on\n");
    return -1;
  }
  // The record joins the asynchronous request list, which owns it.
  HTTP_REQ_CONTEXT* record =
      new HTTP_REQ_CONTEXT(nullptr, kSteamDownloadBufferSize, Steam_LeaderboardDownloadCompletion, nullptr, nullptr);
  const int32_t id = record->id;
  const std::string bounded = BoundName(name);
  const int32_t slot = SlotIndex(bounded);
  if (slot >= 0 && s_Slots[slot].found) {
    SendDownload(s_Slots[slot].handle, requestType, rangeStart, rangeEnd, id);
    return id;
  }
  QueuedRequest request;
  request.requestType = requestType;
  request.rangeStart = rangeStart;
  request.rangeEnd = rangeEnd;
  request.requestId = id;
  QueueUntilFound(bounded, slot >= 0, std::move(request));
  return id;
}

int32_t Steam_LeaderboardDownloadCompletion(HTTP_REQ_CONTEXT* request, void*, int32_t* mapIndex) {
  const double id = static_cast<double>(request->id);
  const uint8_t* data = request->data;
  if (request->status < 0 || data == nullptr || request->bufferSize < kSteamDownloadBufferSize) {
    *mapIndex = NewEventMap({{"id", id, nullptr},
                             {"status", -1.0, nullptr},
                             {"lb_name", 0.0, nullptr},
                             {"num_entries", 0.0, nullptr},
                             {"entries", 0.0, nullptr}});
    return kSteamEvent;
  }
  int32_t count = 0;
  std::memcpy(&count, data + kCountAt, sizeof(count));
  if (count < 0) count = 0;
  if (count > kSteamMaxDownloadEntries) count = kSteamMaxDownloadEntries;
  const std::string name(reinterpret_cast<const char*>(data + kNameAt),
                         strnlen(reinterpret_cast<const char*>(data + kNameAt), kNameBytes));

  std::string json = "{\n\"entries\": [\n";
  for (int32_t i = 0; i < count; ++i) {
    LeaderboardEntry_t entry;
    std::memcpy(&entry, data + kEntriesAt + kEntryBytes * i, sizeof(entry));
    const char* persona = g_Steam.friends != nullptr ? g_Steam.friends->GetFriendPersonaName(entry.user) : nullptr;
    json += "{ \"name\":\"";
    AppendJsonString(&json, persona != nullptr ? persona : "");
    char numbers[64];
    std::snprintf(numbers, sizeof(numbers), "\" , \"score\":%d , \"rank\":%d }", entry.score, entry.globalRank);
    json += numbers;
    json += i + 1 < count ? ",\n" : "\n";
  }
  json += "]}";
  *mapIndex = NewEventMap({{"id", id, nullptr},
                           {"status", 0.0, nullptr},
                           {"lb_name", 0.0, name.c_str()},
                           {"num_entries", static_cast<double>(count), nullptr},
                           {"entries", 0.0, json.c_str()}});
  return kSteamEvent;
}
