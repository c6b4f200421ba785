// Timelines: the record, the TMLN chunk, the table, moment searches and the
// per-step advance of an instance's timeline.
#include "TimeLine/TimeLine_Main.h"

#include <algorithm>

#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

namespace {

// Indexed by timeline number; a null slot is an empty or deleted timeline. It keeps the same size
// as g_TimeLineNames.
std::vector<std::unique_ptr<CTimeLine>> g_TimeLines;
// Names point into the game data image; a slot without a timeline has none.
std::vector<std::optional<std::string>> g_TimeLineNames;

// Timelines deleted and moments cleared by game code wait here until no
// code runs: the code doing it may be the moment's own.
std::vector<std::unique_ptr<CTimeLine>> g_DeletedTimeLines;
std::vector<std::unique_ptr<CEvent>> g_ClearedMoments;

}  // namespace

CTimeLine::~CTimeLine() = default;

CEvent* CTimeLine::GetEvent(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_Events[static_cast<size_t>(index)].get();
}

int32_t CTimeLine::GetTime(int32_t index) const {
  if (index < 0 || index >= GetCount()) return 0;
  return m_Times[static_cast<size_t>(index)];
}

int32_t CTimeLine::GetCount() const { return static_cast<int32_t>(m_Times.size()); }

void CTimeLine::Clear() {
  m_Events.clear();
  m_Times.clear();
}

bool CTimeLine::LoadFromChunk(uint32_t record, const GameImage& image) {
  Clear();
  int32_t count = 0;
  if (!image.ReadI32(record + 4, &count) || count < 0 ||
      !image.Has(record + 8, static_cast<uint32_t>(std::min<int64_t>(int64_t{count} * 8, UINT32_MAX)))) {
    Loader_Error("a timeline record lies outside the file");
    return false;
  }
  m_Events.reserve(static_cast<size_t>(count));
  m_Times.reserve(static_cast<size_t>(count));
  // Every pair was bounds-checked above, so the two reads below cannot fail. A failure part way
  // leaves the moments read so far in place.
  for (int32_t i = 0; i < count; i++) {
    const uint32_t at = record + 8 + 8 * static_cast<uint32_t>(i);
    int32_t time = 0;
    uint32_t eventRecord = 0;
    uint32_t action = 0;
    image.ReadI32(at, &time);
    image.ReadU32(at + 4, &eventRecord);
    auto event = std::make_unique<CEvent>();
    // Each moment record holds the offset of an event record whose field at +4 locates the action;
    // an offset of 0 counts as missing.
    if (eventRecord == 0 || !image.ReadU32(eventRecord + 4, &action) || action == 0 ||
        !event->LoadFromChunk(action, image)) {
      Loader_Error("moment %d of a timeline lies outside the file", i);
      return false;
    }
    m_Times.push_back(time);
    m_Events.push_back(std::move(event));
  }
  return true;
}

bool CTimeLine::Compile() {
  g_EventType = kTimeLineEventType;
  for (size_t i = 0; i < m_Events.size(); i++) {
    // Each moment compiles with its own time as the event number, under the timeline event type
    // and the timeline index set by TimeLine_Prepare.
    g_EventNumber = m_Times[i];
    if (!m_Events[i]->Compile()) return false;
  }
  return true;
}

int32_t CTimeLine::FindMoment(int32_t time) const {
  for (size_t i = 0; i < m_Times.size(); i++)
    if (m_Times[i] == time) return static_cast<int32_t>(i);
  return -1;
}

// Linear scans that answer by index. With times 0, 10, 20 and position 10.5, this gives 2 and
// LastMomentAtOrBefore gives 1.
int32_t CTimeLine::FirstMomentAtOrAfter(double position) const {
  for (size_t i = 0; i < m_Times.size(); i++)
    if (m_Times[i] >= position) return static_cast<int32_t>(i);
  return GetCount();
}

int32_t CTimeLine::LastMomentAtOrBefore(double position) const {
  for (size_t i = m_Times.size(); i-- > 0;)
    if (m_Times[i] <= position) return static_cast<int32_t>(i);
  return -1;
}

void CTimeLine::ClearMoment(int32_t time) {
  const int32_t i = FirstMomentAtOrAfter(time);
  if (i >= GetCount() || m_Times[static_cast<size_t>(i)] != time) return;
  // The event moves to the pending list instead of being destroyed, since the code running may be
  // this moment's; both vectors then lose the same index and stay parallel.
  g_ClearedMoments.push_back(std::move(m_Events[static_cast<size_t>(i)]));
  m_Events.erase(m_Events.begin() + i);
  m_Times.erase(m_Times.begin() + i);
}

// --- The table ------------------------------------------------------------------

void TimeLine_FreeDeleted() {
  g_DeletedTimeLines.clear();
  g_ClearedMoments.clear();
}

void TimeLine_FreeAll() {
  TimeLine_FreeDeleted();
  g_TimeLines.clear();
  g_TimeLineNames.clear();
  // Puts TimeLine_Find back as the resolver for timeline constants.
  g_ConstantResourceFinders[eCRK_TimeLine] = TimeLine_Find;
}

bool TimeLine_Load(uint32_t body, uint32_t size, const GameImage& image) {
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the TMLN offset list is malformed");
    return false;
  }
  g_TimeLines.resize(list.size());
  g_TimeLineNames.resize(list.size());
  // Every slot in range is emptied first; a zero offset leaves it empty. A failure returns with
  // the slots before it filled.
  for (size_t i = 0; i < list.size(); i++) {
    g_TimeLines[i].reset();
    g_TimeLineNames[i].reset();
    if (list[i] == 0) continue;
    const char* name = nullptr;
    if (!image.StringField(list[i], &name)) {
      Loader_Error("timeline %zu: the name lies outside the file or is not terminated", i);
      return false;
    }
    auto timeline = std::make_unique<CTimeLine>();
    if (!timeline->LoadFromChunk(list[i], image)) return false;
    g_TimeLines[i] = std::move(timeline);
    // A loaded timeline always has a name value, possibly empty.
    g_TimeLineNames[i] = std::string(name != nullptr ? name : "");
  }
  return true;
}

bool TimeLine_Prepare() {
  for (size_t i = 0; i < g_TimeLines.size(); i++) {
    if (g_TimeLines[i] == nullptr) continue;
    g_EventObject = static_cast<int32_t>(i);
    if (!g_TimeLines[i]->Compile()) return false;
  }
  return true;
}

int32_t TimeLine_Count() { return static_cast<int32_t>(g_TimeLines.size()); }

bool TimeLine_Exists(int32_t index) {
  return index >= 0 && index < TimeLine_Count() && g_TimeLines[static_cast<size_t>(index)] != nullptr;
}

const char* TimeLine_GetName(int32_t index) {
  if (!TimeLine_Exists(index)) return "<undefined>";
  const auto& name = g_TimeLineNames[static_cast<size_t>(index)];
  // An existing slot with no name value gives an empty string; an invalid index or empty slot
  // gives "<undefined>".
  return name.has_value() ? name->c_str() : "";
}

namespace {

// Run-time error headers name a timeline through the table, installed when
// this code starts.
struct ErrorNamesInstaller {
  // Runs during static initialization, before any game code can raise an error.
  ErrorNamesInstaller() { g_ErrorTimeLineNames = TimeLine_GetName; }
} s_ErrorNamesInstaller;

}  // namespace

int32_t TimeLine_Find(const char* name) {
  if (name == nullptr) return -1;
  // Deleted and empty slots are skipped; the first exact match wins.
  for (size_t i = 0; i < g_TimeLines.size(); i++)
    if (g_TimeLines[i] != nullptr && g_TimeLineNames[i].has_value() && *g_TimeLineNames[i] == name)
      return static_cast<int32_t>(i);
  return -1;
}

CTimeLine* TimeLine_Get(int32_t index) {
  return TimeLine_Exists(index) ? g_TimeLines[static_cast<size_t>(index)].get() : nullptr;
}

int32_t TimeLine_Add() { return -1; }

bool TimeLine_Delete(int32_t index) {
  if (!TimeLine_Exists(index)) return false;
  // The slot is emptied in place: every other timeline keeps its index, and
  // no two slots ever own the same timeline.
  g_DeletedTimeLines.push_back(std::move(g_TimeLines[static_cast<size_t>(index)]));
  g_TimeLineNames[static_cast<size_t>(index)].reset();
  return true;
}

