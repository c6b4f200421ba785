// Timelines: lists of moments, each a step number with an event's code.  An
// instance running a timeline advances its position by its speed once per
// step and performs the moments it passes, forwards or backwards, looping
// when asked.  The table is filled from the TMLN chunk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CEvent;
class GameImage;

// The event type under which timeline moments run and are compiled.
constexpr int32_t kTimeLineEventType = 100000;

class CTimeLine {
 public:
  CTimeLine() = default;
  virtual ~CTimeLine();
  CTimeLine(const CTimeLine&) = delete;
  CTimeLine& operator=(const CTimeLine&) = delete;

  // The moment's event (null) and its time (0) for an index out of range,
  // and the number of moments.
  CEvent* GetEvent(int32_t index) const;
  int32_t GetTime(int32_t index) const;
  int32_t GetCount() const;

  void Clear();
  // Fills the timeline from its record at a file offset.  False, after a
  // console line, when the record or a moment lies outside the file.
  bool LoadFromChunk(uint32_t record, const GameImage& image);
  // Compiles every moment under the running-event values of a moment.
  bool Compile();

  // The first moment with exactly this time, or -1.
  int32_t FindMoment(int32_t time) const;
  // The first moment at or after the position (the count when none).
  int32_t FirstMomentAtOrAfter(double position) const;
  // The last moment at or before the position (-1 when none).
  int32_t LastMomentAtOrBefore(double position) const;
  // Removes the moment with this time, if there is one.
  void ClearMoment(int32_t time);

 private:
  std::vector<std::unique_ptr<CEvent>> m_Events;
  std::vector<int32_t> m_Times;
};

void TimeLine_FreeAll();
bool TimeLine_Load(uint32_t body, uint32_t size, const GameImage& image);
bool TimeLine_Prepare();
int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
const char* TimeLine_GetName(int32_t index);
int32_t TimeLine_Find(const char* name);
CTimeLine* TimeLine_Get(int32_t index);
// Timelines cannot be made at run time on this platform: always -1.
int32_t TimeLine_Add();
// Deletes the timeline and empties its slot; later timelines keep their
// indices.  False for an invalid index or an empty slot.
bool TimeLine_Delete(int32_t index);
// Frees the timelines deleted and the moments cleared since the last call.
// Both are kept until then because the code that deleted them may be their
// own; the run loop calls this between phases, where no game code runs.
void TimeLine_FreeDeleted();

