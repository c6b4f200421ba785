// The debug overlay and frame profiler beyond the frame hooks of
// Graphics_Profiler.h: text in the built-in font in screen pixels, the
// touch codes that switch the panel on, and what tests read back.
#pragma once

#include <cstdint>

struct GLTexture;

// The built-in font's texture, made at graphics start-up.
extern GLTexture* g_OverlayFont;

constexpr int32_t kProfilerMaxMarkers = 1024;  // markers kept per frame
constexpr int32_t kProfilerMaxDepth = 24;      // deepest nesting recorded
constexpr int32_t kOverlayTextBuffer = 2048;   // formatted text is cut to this
constexpr int32_t kOverlayGlyphs = 105;        // characters 32 to 136

// Formatted (printf-style) text at (x, y), the top left of the first glyph;
// centred in 0..width; with a one-pixel outline.  A tab moves to the next
// multiple of 64 pixels.
void Overlay_Text(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void Overlay_TextCentred(float y, float width, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void Overlay_TextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
void Overlay_DrawString(float x, float y, uint32_t colour, const char* text);

// Frames per second of a frame time, truncated; 0 for a time of 0 or less.
int32_t Overlay_FramesPerSecond(int64_t frameMicros);
// The rate the last frame end measured.
int32_t Overlay_LastFps();

// Feeds one tap at pointer (px, py) of a window ww x wh to a touch code;
// true when the tap completes it.  A tap outside the grid changes nothing;
// a tap on the wrong cell starts the code over.
bool Overlay_FeedTouchCode(const uint32_t* code, int32_t length, int px, int py, int ww, int wh);
void Overlay_ResetTouchCode();
const uint32_t* Overlay_SwitchOnCode();          // 7 entries
const uint32_t* Overlay_FrameRateSwitchCode();   // 8 entries

// The markers of the frame in progress (tests).
int32_t Profiler_MarkerCount();
int32_t Profiler_OpenDepth();
const char* Profiler_MarkerName(int32_t index);
