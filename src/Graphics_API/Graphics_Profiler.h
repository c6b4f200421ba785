// The frame profiler: named, coloured timing markers that any part of the
// engine opens and closes during a frame, the first of them ("Total") being
// the frame itself, which the render targets begin and end; and the hook
// through which they hand the finished frame to the debug overlay.
#pragma once

#include <cstdint>

constexpr int32_t kProfilerMaxMarkers = 1024;  // markers kept per frame
constexpr int32_t kProfilerMaxDepth = 24;      // deepest nesting recorded

struct ProfilerMarker {
  int64_t start;  // microseconds of the monotonic clock
  int64_t end;
  uint32_t colour;
  const char* name;
};

// A new frame: no markers, the draw-call and texture-bind counters at 0, and
// the frame's own marker opened.
void Profiler_BeginFrame();
// Opens a marker inside the innermost open one (a frame is begun first when
// none is); past kProfilerMaxMarkers or kProfilerMaxDepth nothing is kept.
void Profiler_Begin(uint32_t colour, const char* name);
// Closes the innermost open marker; nothing when none is open.
void Profiler_End();
// The frame's end: closes the innermost open marker (the frame's own when
// every other was closed) and returns the frame's time in microseconds, at
// least 0.  The markers stay readable until the next frame begins.
int64_t Profiler_EndFrame();
// No frame in progress and no marker open (graphics start-up).
void Profiler_Reset();

// The markers of the frame in progress or last ended, and when it began.
const ProfilerMarker* Profiler_Markers(int32_t* count);
int64_t Profiler_FrameStart();
int32_t Profiler_MarkerCount();
int32_t Profiler_OpenDepth();
const char* Profiler_MarkerName(int32_t index);

// What the render targets call at the end of every frame, after the
// profiler's end of it and before the frame is shown, with the frame's time:
// the debug overlay draws over the frame there.  Null until the overlay
// installs it; then frames end with nothing drawn over them.
extern void (*g_FrameOverlay)(int64_t frameMicros);
