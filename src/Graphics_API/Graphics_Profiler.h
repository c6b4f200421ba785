// The frame profiler's markers and the debug overlay's frame hooks.
#pragma once

#include <cstdint>

void Profiler_BeginFrame();
void Profiler_Begin(uint32_t colour, const char* name);
void Profiler_End();
void Overlay_Init();
void Overlay_EndFrame();
void Overlay_BeginDraw();
void Overlay_EndDraw();
