// Timelines run on instances: one moment, and one step of an instance's
// timeline.
#pragma once

#include <cstdint>

class CInstance;

// Runs one moment of a timeline for an instance (nothing while a room
// change is pending or when the timeline or moment is missing).
void PerformTimelineEvent(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);
// One step of an instance's timeline: advances the position by the speed,
// performs the moments passed (in increasing order forwards, decreasing
// backwards) and wraps a looping timeline.  Does nothing unless the
// timeline runs, its speed is not 0 and it has moments.
void TimeLine_StepInstance(CInstance* instance);
