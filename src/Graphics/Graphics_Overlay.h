// The debug overlay over the frame profiler's markers
// (Graphics_API/Graphics_Profiler.h): the frame rate, the timing bars and
// the panel drawn over a frame as it ends, text in the built-in font in
// screen pixels, the touch codes that switch the panel on, and what tests
// read back.
#pragma once

#include <cstdint>

#include "Graphics_API/Graphics_Profiler.h"

struct GLTexture;

// The built-in font's texture, made at graphics start-up.
extern GLTexture* g_OverlayFont;

constexpr int32_t kOverlayTextBuffer = 2048;   // formatted text is cut to this
constexpr int32_t kOverlayGlyphs = 105;        // characters 32 to 136

// The font made and the profiler set back (graphics start-up).
void Overlay_Init();
// Ends the profiler's frame and shows the overlay over it, as the render
// targets do at the end of every frame (through g_FrameOverlay).
void Overlay_EndFrame();
// Screen-pixel drawing: saves the matrices and render states that it
// changes, and puts them back.
void Overlay_BeginDraw();
void Overlay_EndDraw();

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
