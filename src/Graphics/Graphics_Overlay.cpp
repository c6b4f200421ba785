// The frame profiler and the debug overlay.  Any part of the engine opens
// and closes named, coloured timing markers during a frame; at the frame's
// end the overlay can show the frame rate with two per-frame counters and a
// bar per marker on a time axis, and a panel with the runtime's version
// line, the game's name and version, a close box and a frame-rate switch.
// The flags that switch the parts on are g_DebugOverlayFlags (bit 0 the
// panel, bit 1 the frame-rate display, bit 3 the switch on the panel): the
// "-debug" option and the options file's Debug key set 2; the panel opens
// when a hidden sequence of cells of a 10 x 10 grid over the window is
// tapped.  Everything is drawn in screen pixels with the built-in font.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Base/Matrix.h"
#include "Graphics/Graphics_BuiltInFont.h"
#include "Graphics/Graphics_EmbeddedImages.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Profiler.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Support/Support_GameData.h"
#include "Support/Support_RunOptions.h"
#include "Support/Support_RunState.h"

GLTexture* g_OverlayFont = nullptr;

namespace {

// The span of the timing bars' axis, the window's width: four frames of a
// 60 Hz display, in microseconds.
constexpr float kTimeAxisMicros = 66666.664f;

// Touch codes: bits 0-7 a column, 8-15 a row, 16-23 a tolerance in cells.
constexpr uint32_t Cell(uint32_t column, uint32_t row, uint32_t tolerance) {
  return column | row << 8 | tolerance << 16;
}
// Top left, top right, bottom right, bottom left, then across the middle.
constexpr uint32_t kSwitchOnCode[7] = {Cell(0, 0, 1), Cell(9, 0, 1), Cell(9, 9, 1), Cell(0, 9, 1),
                                       Cell(0, 0, 1), Cell(4, 4, 1), Cell(9, 9, 1)};
// Down the left edge, then the top right corner twice.
constexpr uint32_t kFrameRateSwitchCode[8] = {Cell(0, 3, 1), Cell(0, 5, 1), Cell(0, 7, 1), Cell(0, 9, 1),
                                              Cell(0, 7, 1), Cell(0, 5, 1), Cell(9, 0, 1), Cell(9, 0, 1)};
int32_t s_CodeProgress = 0;

// What Overlay_BeginDraw saved.
float s_SavedView[16], s_SavedProjection[16], s_SavedWorld[16];
int32_t s_SavedStates[4];
constexpr int kSavedStateIds[4] = {RS_ZENABLE, RS_CULLMODE, RS_LIGHTING, RS_FOGENABLE};

int64_t s_LastFrameMicros = 0;
int32_t s_LastFps = 0;

// The pointer in the units the touch grid and the panel's boxes use.
void OverlayPointer(int* px, int* py) {
  const int sw = std::max(1, g_ScreenWidth), sh = std::max(1, g_ScreenHeight);
  int w = sw, h = sh;
  WindowRoom room;
  if (g_WindowCurrentRoom != nullptr && g_WindowCurrentRoom(&room)) {
    if (room.viewsEnabled && room.views[0].visible) {
      w = room.views[0].wport;
      h = room.views[0].hport;
    } else {
      w = room.width;
      h = room.height;
    }
  }
  *px = int(int64_t(g_MouseWindowX) * w / sw);
  *py = int(int64_t(g_MouseWindowY) * h / sh);
}

void ReadInput() {
  int px, py;
  OverlayPointer(&px, &py);
  if (!IO_MouseButtonReleased(1, 0)) return;
  const int ww = Window_GetWidth(), wh = Window_GetHeight();
  int32_t& flags = g_DebugOverlayFlags;
  if ((flags & 1) == 0) {
    if (Overlay_FeedTouchCode(kSwitchOnCode, 7, px, py, ww, wh)) flags |= 1;
    return;
  }
  if (ww - 80 < px && px < ww - 16 && 80 < py && py <= 95) flags &= ~(1 | 8);
  if ((flags & 8) == 0) {
    if (Overlay_FeedTouchCode(kFrameRateSwitchCode, 8, px, py, ww, wh)) flags |= 8;
  } else if (10 < px && px <= 73 && 10 < py && py <= 25) {
    flags ^= 2;
  }
}

Vertex2D* Quad(Vertex2D* v, float x0, float y0, float x1, float y1, float z, uint32_t colour, float u0, float v0,
               float u1, float v1) {
  const Vertex2D corners[6] = {{u0, v0, colour, x0, y0, z}, {u1, v0, colour, x1, y0, z}, {u1, v1, colour, x1, y1, z},
                               {u1, v1, colour, x1, y1, z}, {u0, v1, colour, x0, y1, z}, {u0, v0, colour, x0, y0, z}};
  memcpy(v, corners, sizeof corners);
  return v + 6;
}

void DrawTimingBars() {
  const float ww = float(Window_GetWidth());
  const float scale = kTimeAxisMicros;
  int32_t count = 0;
  const ProfilerMarker* markers = Profiler_Markers(&count);
  const int64_t frameStart = Profiler_FrameStart();
  if (count > 0) {
    auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(4, nullptr, 24, count * 6));
    const int room = Graphics::GetMaxVerts() / 6;
    for (int i = 0; i < count && i < room; i++) {
      const ProfilerMarker& m = markers[i];
      const float x0 = ww * float(m.start - frameStart) / scale;
      const float x1 = ww * float(m.end - frameStart) / scale;
      v = Quad(v, x0, 10, x1, 20, 0.5f, m.colour, 0, 0, 0, 0);
    }
  }
  auto* ticks = static_cast<Vertex2D*>(Graphics::AllocVerts(2, nullptr, 24, 10));
  const int step = int(ww) / 4;
  for (int k = 0; k <= 4; k++) {
    const float x = float(k * step);
    ticks[2 * k] = {0, 0, 0xFFFFFFFFu, x, 8, 0.4f};
    ticks[2 * k + 1] = {0, 0, 0xFFFFFFFFu, x, 20, 0.4f};
  }
}

int TextAdvance(const char* text) {
  int x = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == '\t') {
      x = (x + 63) / 64 * 64;
    } else if (*c >= kBuiltInFontFirstCode && *c < kBuiltInFontFirstCode + kOverlayGlyphs) {
      x += kBuiltInFontGlyphs[*c - kBuiltInFontFirstCode][2];
    }
  }
  return x;
}

void Format(char* buffer, const char* format, va_list args) { vsnprintf(buffer, kOverlayTextBuffer, format, args); }

void DrawPanel() {
  const float ww = float(Window_GetWidth());
  auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(5, nullptr, 24, 4));
  const uint32_t shade = 0xC0000000u;
  v[0] = {0, 0, shade, 0, 100, 0};
  v[1] = {0, 0, shade, 0, 0, 0};
  v[2] = {0, 0, shade, ww, 100, 0};
  v[3] = {0, 0, shade, ww, 0, 0};
  const uint32_t white = 0xFFFFFFFFu;
  Overlay_TextCentred(40, ww, white, "Tobu Games Runner v%d.%d(%d)[%s]%c", 1, 2, 0, "r0",
                      g_ObjectMarker != 0 ? '*' : ' ');
  if (g_GameHeader != 0) {
    Overlay_TextCentred(54, ww, white, "Game : %s v%d.%d", g_HeaderFileName != nullptr ? g_HeaderFileName : "",
                        g_GameVersionMajor, g_GameVersionMinor);
  }
  Overlay_Text(ww - 80, 80, white, "CLOSE");
  if (g_DebugOverlayFlags & 8) Overlay_Text(10, 10, white, (g_DebugOverlayFlags & 2) ? "FPS : ON" : "FPS : OFF");
}

// The frame's end, after the profiler's: the rate measured, the pointer
// read for the touch codes and the panel's boxes, and what the flags ask for
// drawn over the frame.
void ShowFrame(int64_t frameMicros) {
  s_LastFrameMicros = frameMicros + g_PresentTimeMicros;
  s_LastFps = Overlay_FramesPerSecond(s_LastFrameMicros);
  ReadInput();
  // Nothing to show: the drawing state is left alone.
  if (g_GraphicsReady && (g_DebugOverlayFlags & 3) != 0) {
    Overlay_BeginDraw();
    if (g_DebugOverlayFlags & 2) {
      if (!g_DebugPaused) DrawTimingBars();
      Overlay_TextOutlined(0, 0, 0xFF000000u, 0xFFFFFFFFu, "%dfps\t\t(%d)(%d)", s_LastFps, g_GraphicsDrawCalls,
                           g_GraphicsTextureBinds);
    }
    if (g_DebugOverlayFlags & 1) DrawPanel();
    Overlay_EndDraw();
  }
}

// The render targets end each frame through the overlay once it is linked in.
struct OverlayInstaller {
  OverlayInstaller() { g_FrameOverlay = ShowFrame; }
} s_OverlayInstaller;

}  // namespace

void Overlay_Init() {
  Profiler_Reset();
  if (g_OverlayFont == nullptr) g_OverlayFont = EmbeddedImage_CreateTexture(kEmbeddedImageFont);
}

int32_t Overlay_FramesPerSecond(int64_t frameMicros) {
  if (frameMicros <= 0) return 0;
  return int32_t(1000000.0 / double(frameMicros));
}
int32_t Overlay_LastFps() { return s_LastFps; }

bool Overlay_FeedTouchCode(const uint32_t* code, int32_t length, int px, int py, int ww, int wh) {
  if (ww <= 0 || wh <= 0 || length <= 0) return false;
  const double fc = double(px) / ww * 10, fr = double(py) / wh * 10;
  if (!(fc >= 0 && fc < 10 && fr >= 0 && fr < 10)) return false;  // outside the grid: ignored
  const int c = int(fc), r = int(fr);
  if (s_CodeProgress < 0 || s_CodeProgress >= length) s_CodeProgress = 0;
  const uint32_t entry = code[s_CodeProgress];
  const int column = int(entry & 0xFF), row = int((entry >> 8) & 0xFF), tolerance = int((entry >> 16) & 0xFF);
  if (std::abs(r - row) <= tolerance && std::abs(c - column) <= tolerance) {
    if (++s_CodeProgress == length) {
      s_CodeProgress = 0;
      return true;
    }
    return false;
  }
  s_CodeProgress = 0;
  return false;
}
void Overlay_ResetTouchCode() { s_CodeProgress = 0; }
const uint32_t* Overlay_SwitchOnCode() { return kSwitchOnCode; }
const uint32_t* Overlay_FrameRateSwitchCode() { return kFrameRateSwitchCode; }

void Overlay_EndFrame() { ShowFrame(Profiler_EndFrame()); }

void Overlay_BeginDraw() {
  for (int i = 0; i < 4; i++) s_SavedStates[i] = Graphics::LastRenderState(kSavedStateIds[i]);
  Graphics::GetMatrix(0, s_SavedView);
  Graphics::GetMatrix(1, s_SavedProjection);
  Graphics::GetMatrix(2, s_SavedWorld);
  const int sw = std::max(1, g_ScreenWidth), sh = std::max(1, g_ScreenHeight);
  Matrix4x4 view = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  view.m[12] = float(-(sw / 2)) - 1.0f / float(sw);
  view.m[13] = float(-(sh / 2)) + 1.0f / float(sh);
  view.m[14] = 16000.0f;
  Matrix4x4 projection;
  // y grows downwards on the screen whichever way the target is stored.
  Matrix_Ortho(&projection, float(sw), -float(sh) * float(g_RenderTargetYSign), 1.0f, 32000.0f);
  Graphics::SetMatrix(0, view.m);
  Graphics::SetMatrix(1, projection.m);
  Graphics::SetRenderState(RS_CULLMODE, 0);
  Graphics::SetRenderState(RS_ZENABLE, 0);
  Graphics::SetRenderState(RS_LIGHTING, 0);
  Graphics::SetRenderState(RS_FOGENABLE, 0);
  const Matrix4x4 identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  Graphics::SetMatrix(2, identity.m);
  Graphics::SetRenderState(RS_ALPHABLENDENABLE, 1);
  Graphics::SetTexture(0, g_OverlayFont);
}

void Overlay_EndDraw() {
  Graphics::Flush();
  Graphics::UnbindTexture();
  Graphics::SetRenderState(RS_ALPHABLENDENABLE, 1);
  for (int i = 0; i < 4; i++) Graphics::SetRenderState(kSavedStateIds[i], s_SavedStates[i]);
  Graphics::SetMatrix(1, s_SavedProjection);
  Graphics::SetMatrix(0, s_SavedView);
  Graphics::SetMatrix(2, s_SavedWorld);
  g_RenderStates.ApplyAll();
}

void Overlay_DrawString(float x, float y, uint32_t colour, const char* text) {
  const int length = int(std::min<size_t>(strlen(text), size_t(Graphics::GetMaxVerts() / 6)));
  if (length == 0) return;
  auto* start = static_cast<Vertex2D*>(Graphics::AllocVerts(4, g_OverlayFont, 24, length * 6));
  Vertex2D* v = start;
  x = float(int(x));
  y = float(int(y));
  for (int i = 0; i < length; i++) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\t') {
      x = float(int((x + 63) / 64) * 64);
      continue;
    }
    if (c < kBuiltInFontFirstCode || c >= kBuiltInFontFirstCode + kOverlayGlyphs) continue;
    const uint8_t* g = kBuiltInFontGlyphs[c - kBuiltInFontFirstCode];
    const float w = g[2], h = g[3];
    if (c != ' ') {
      v = Quad(v, x, y, x + w, y + h, 0.7f, colour, g[0] / 256.0f, g[1] / 128.0f, (g[0] + w) / 256.0f,
               (g[1] + h) / 128.0f);
    }
    x += w;
  }
  Graphics::ReturnVerts(length * 6 - int(v - start));
}

void Overlay_Text(float x, float y, uint32_t colour, const char* format, ...) {
  char buffer[kOverlayTextBuffer];
  va_list args;
  va_start(args, format);
  Format(buffer, format, args);
  va_end(args);
  Overlay_DrawString(x, y, colour, buffer);
}

void Overlay_TextCentred(float y, float width, uint32_t colour, const char* format, ...) {
  char buffer[kOverlayTextBuffer];
  va_list args;
  va_start(args, format);
  Format(buffer, format, args);
  va_end(args);
  Overlay_DrawString((width + 1 - float(TextAdvance(buffer))) / 2, y, colour, buffer);
}

void Overlay_TextOutlined(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...) {
  char buffer[kOverlayTextBuffer];
  va_list args;
  va_start(args, format);
  Format(buffer, format, args);
  va_end(args);
  Overlay_DrawString(x - 1, y, outline, buffer);
  Overlay_DrawString(x + 1, y, outline, buffer);
  Overlay_DrawString(x, y - 1, outline, buffer);
  Overlay_DrawString(x, y + 2, outline, buffer);
  Overlay_DrawString(x, y, colour, buffer);
}
