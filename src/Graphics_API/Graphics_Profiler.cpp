// The frame profiler (see Graphics_Profiler.h).  Markers are kept in a fixed
// array per frame with a stack of the open ones; the clock is the engine's
// monotonic one.
#include "Graphics_API/Graphics_Profiler.h"

#include <algorithm>

#include "Graphics_API/CommonOpenGL.h"
#include "Platform/Clock.h"

void (*g_FrameOverlay)(int64_t frameMicros) = nullptr;

namespace {

// Markers fill the array in the order they are opened, and count is reset each frame. The open
// array points at markers still open, innermost at depth - 1. Because BeginFrame empties both and
// then opens "Total", that marker is always markers[0].
struct Profiler {
  ProfilerMarker markers[kProfilerMaxMarkers];
  int32_t count = 0;
  ProfilerMarker* open[kProfilerMaxDepth];
  int32_t depth = 0;
  bool frameBegun = false;
  int64_t frameStart = 0;
} s_Profiler;

// Pops the innermost open marker and stamps its end time; with depth 0 it does nothing.
void CloseInnermost() {
  if (s_Profiler.depth <= 0) return;
  s_Profiler.open[--s_Profiler.depth]->end = GetMicroseconds();
}

}  // namespace

// Leaves count alone, so the last frame's markers stay readable.
void Profiler_Reset() {
  s_Profiler.depth = 0;
  s_Profiler.frameBegun = false;
}

void Profiler_BeginFrame() {
  s_Profiler.depth = 0;
  s_Profiler.frameBegun = true;
  s_Profiler.frameStart = GetMicroseconds();
  s_Profiler.count = 0;
  g_GraphicsDrawCalls = 0;
  g_GraphicsTextureBinds = 0;
  // frameBegun is already true here, so this Begin does not start another frame.
  Profiler_Begin(0xFF000080u, "Total");
}

void Profiler_Begin(uint32_t colour, const char* name) {
  if (!s_Profiler.frameBegun) Profiler_BeginFrame();
  if (s_Profiler.count >= kProfilerMaxMarkers) return;
  // The slot is only claimed (count++) once the depth check passes, so a marker that is too deep
  // costs no slot.
  ProfilerMarker& m = s_Profiler.markers[s_Profiler.count];
  // Nesting deeper than the open stack holds is not recorded.
  if (s_Profiler.depth >= kProfilerMaxDepth) return;
  s_Profiler.count++;
  s_Profiler.open[s_Profiler.depth++] = &m;
  m.start = GetMicroseconds();
  m.end = m.start;
  m.colour = colour;
  m.name = name;
}

void Profiler_End() { CloseInnermost(); }

int64_t Profiler_EndFrame() {
  if (!s_Profiler.frameBegun) Profiler_BeginFrame();
  // Only the innermost marker is closed. If another is still open, Total keeps end == start, which
  // gives 0; the next BeginFrame clears the leftover depth.
  CloseInnermost();
  s_Profiler.frameBegun = false;
  const ProfilerMarker& total = s_Profiler.markers[0];
  return std::max<int64_t>(0, total.end - total.start);
}

const ProfilerMarker* Profiler_Markers(int32_t* count) {
  *count = s_Profiler.count;
  return s_Profiler.markers;
}
int64_t Profiler_FrameStart() { return s_Profiler.frameStart; }
int32_t Profiler_MarkerCount() { return s_Profiler.count; }
int32_t Profiler_OpenDepth() { return s_Profiler.depth; }
const char* Profiler_MarkerName(int32_t index) {
  // Any index outside 0..count-1 gives null.
  return index >= 0 && index < s_Profiler.count ? s_Profiler.markers[index].name : nullptr;
}
