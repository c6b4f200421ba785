/*
 * Runs a timeline's moments on an instance. TimeLine_StepInstance moves the instance's timeline
 * position by its speed, finds the range of moments the move passed, and hands each one to
 * PerformTimelineEvent. PerformTimelineEvent runs that moment's event with the event globals
 * pointed at the timeline for the duration, then puts back the caller's values.
 */
#include "Run/Run_TimeLine.h"

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Run/Run_Global.h"
#include "TimeLine/TimeLine_Main.h"

void PerformTimelineEvent(CInstance* self, CInstance* other, int32_t timeline, int32_t moment) {
  // A pending room change suppresses every moment, including the rest of a range already being
  // stepped.
  if (g_NewRoom != -1) return;
  CTimeLine* line = TimeLine_Get(timeline);
  CEvent* event = line != nullptr ? line->GetEvent(moment) : nullptr;
  if (event == nullptr) return;
  // The event globals are saved and restored so the caller's event_type, event_number and
  // event_object are intact after a moment runs inside another event.
  const int32_t savedObject = g_EventObject;
  const int32_t savedType = g_EventType;
  const int32_t savedNumber = g_EventNumber;
  g_EventObject = timeline;
  g_EventType = kTimeLineEventType;
  // The event number is the moment's time, not its index.
  g_EventNumber = line->GetTime(moment);
  event->Execute(self, other);
  g_EventObject = savedObject;
  g_EventType = savedType;
  g_EventNumber = savedNumber;
}

void TimeLine_StepInstance(CInstance* instance) {
  if (instance == nullptr || !instance->i_timelinerunning || instance->i_timelinespeed == 0.0f) return;
  const int32_t index = instance->i_timelineindex;
  CTimeLine* line = TimeLine_Get(index);
  if (line == nullptr || line->GetCount() == 0) return;
  if (instance->i_timelinespeed > 0.0f) {
    // The forward range is half-open, [old position, new position). Example: moments at times 0, 5
    // and 10, position 3 and speed 4 give first = 1 (time 5) and end = 2 (time 10) at position 7,
    // so only the moment at 5 runs.
    const int32_t first = line->FirstMomentAtOrAfter(instance->i_timelineposition);
    instance->i_timelineposition += instance->i_timelinespeed;
    const int32_t end = line->FirstMomentAtOrAfter(instance->i_timelineposition);
    for (int32_t m = first; m < end; m++) {
      // Moment code may delete the timeline; stop when it is gone.
      if (TimeLine_Get(index) != line) return;
      PerformTimelineEvent(instance, instance, index, m);
    }
    if (TimeLine_Get(index) != line || line->GetCount() == 0) return;
    // A looping timeline restarts at 0 only once the position has passed the last moment's time.
    if (instance->i_timelineloop && instance->i_timelineposition > line->GetTime(line->GetCount() - 1))
      instance->i_timelineposition = 0.0f;
  } else {
    // Backwards, the moment at the old position runs and the one at the new position does not.
    // Example: position 7 and speed -4 run only the moment at time 5.
    const int32_t first = line->LastMomentAtOrBefore(instance->i_timelineposition);
    instance->i_timelineposition += instance->i_timelinespeed;
    const int32_t last = line->LastMomentAtOrBefore(instance->i_timelineposition);
    for (int32_t m = first; m > last; m--) {
      if (TimeLine_Get(index) != line) return;
      PerformTimelineEvent(instance, instance, index, m);
    }
    if (TimeLine_Get(index) != line || line->GetCount() == 0) return;
    if (instance->i_timelineloop && instance->i_timelineposition < 0.0f)
      instance->i_timelineposition = static_cast<float>(line->GetTime(line->GetCount() - 1));
  }
}
