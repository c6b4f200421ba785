// The screen target, the render-target stack, the frame begin and end, the
// presentation of the screen target in the window (stretched or
// letterboxed) and the clear.
#include <cstdlib>
#include <cstring>

#include "Base/Matrix.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Profiler.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/Numbers.h"

PresentRectangle PresentRect = {0, 0, 640, 480};
bool g_SwapPending = false;
bool& g_FramePresented = g_SwapPending;
bool g_FullscreenSwitchPending = false;
int32_t g_CurrentFramebuffer = -1;
int32_t g_RenderTargetYSign = 1;
int32_t g_WindowDrawableWidth = 640, g_WindowDrawableHeight = 480;
int64_t g_PresentTimeMicros = 0;

namespace {

GLTexture* s_ScreenTarget = nullptr;
bool s_KeepAspect = false;
bool s_InFrame = false;
constexpr int kStackMax = 100;
int32_t s_TargetStack[kStackMax];
int s_TargetTop = -1;

}  // namespace

namespace Graphics {

GLTexture* ScreenTarget() { return s_ScreenTarget; }
void SetKeepAspect(bool keep) { s_KeepAspect = keep; }
bool GetKeepAspect() { return s_KeepAspect; }
bool InFrame() { return s_InFrame; }
int RenderTargetDepth() { return s_TargetTop + 1; }
int GetScreenWidth() { return g_ScreenWidth; }
int GetScreenHeight() { return g_ScreenHeight; }

bool CreateScreenTarget(int width, int height, int flags) {
  Window_CreateBlankCursor();
  g_ScreenWidth = width;
  g_ScreenHeight = height;
  s_KeepAspect = (flags & 16) != 0;
  g_WindowDrawableWidth = width;
  g_WindowDrawableHeight = height;
  if (s_ScreenTarget) FreeTexture(s_ScreenTarget);
  s_ScreenTarget = CreateTexture(width, height, 1, 1, 6);
  if (!s_ScreenTarget || s_ScreenTarget->sizeWord == 0xFFFFFFFF) {
    g_DebugConsole->Output("Unable to create a screen that is %d x %d - please ensure settings are correct\n", width,
                           height);
    exit(-1);
  }
  return true;
}

void End() {
  if (s_ScreenTarget) FreeTexture(s_ScreenTarget);
  s_ScreenTarget = nullptr;
  Window_FreeBlankCursor();
}

bool PushRenderTarget(int /*stage*/, GLTexture* texture) {
  Flush();
  if (!texture) return true;
  if (texture->glName < 0) texture->Upload();  // a flushed target comes back first
  if (texture->framebuffer != 0 && texture->framebuffer != -1) {
    // A full stack refuses the push: drawing stays on the current target and
    // the caller, told so, must not pop.
    if (s_TargetTop >= kStackMax - 1) {
      g_DebugConsole->Output("Render target stack full: %d targets\n", kStackMax);
      return false;
    }
    s_TargetStack[++s_TargetTop] = texture->framebuffer;
    g_GL->BindFramebuffer(GLuint(texture->framebuffer));
    g_CurrentFramebuffer = texture->framebuffer;
    g_RenderTargetYSign = -1;
  }
  return true;
}

bool PopRenderTarget() {
  if (s_TargetTop >= 0) --s_TargetTop;
  int32_t fb = s_TargetTop >= 0 ? s_TargetStack[s_TargetTop] : 0;
  g_GL->BindFramebuffer(GLuint(fb));
  g_CurrentFramebuffer = fb;
  if (s_TargetTop < 0) g_RenderTargetYSign = 1;
  return true;
}

void StartFrame() {
  if (s_InFrame || !g_GraphicsReady) return;
  PushRenderTarget(0, s_ScreenTarget);
  s_InFrame = true;
  Profiler_BeginFrame();
  g_GraphicsDrawCalls = 0;
  g_GraphicsTextureBinds = 0;
  g_GL->Enable(GL_COLOR_MATERIAL);
  float black[4] = {0, 0, 0, 1};
  g_GL->LightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  UnbindTexture();
}

void EndFrame() {
  if (!s_InFrame) return;
  const int64_t frameMicros = Profiler_EndFrame();
  if (g_FrameOverlay != nullptr) g_FrameOverlay(frameMicros);
  if (g_GraphicsReady) {
    Flush();
    ResetBatch();
    PopRenderTarget();
    PresentScreen();
    g_SwapPending = g_NewRoom < 0;
  }
  s_InFrame = false;
}

bool SetPresent() { return true; }

namespace {

// The destination of the screen quad in window pixels, as floats.
void PresentFloats(int W, int H, int cw, int ch, bool keepAspect, float* out) {
  out[0] = 0;
  out[1] = 0;
  out[2] = float(W);
  out[3] = float(H);
  if (!keepAspect || cw <= 0 || ch <= 0) return;
  float R = float(cw) / float(ch);
  if (float(W) / R < float(H)) {
    float h = float(W) * (float(ch) / float(cw));
    float top = (float(H) - h) * 0.5f;
    out[1] = top;
    out[3] = top + h;
  } else if (float(W) / R > float(H)) {
    float w = R * float(H);
    float left = (float(W) - w) * 0.5f;
    out[0] = left;
    out[2] = left + w;
  }
}

}  // namespace

PresentRectangle ComputePresentRect(int W, int H, int cw, int ch, bool keepAspect) {
  float f[4];
  PresentFloats(W, H, cw, ch, keepAspect, f);
  return {Num::TruncToInt32(f[0]), Num::TruncToInt32(f[1]), Num::TruncToInt32(f[2]), Num::TruncToInt32(f[3])};
}

void PresentScreen() {
  Flush();
  float savedProj[16], savedView[16];
  GetMatrix(1, savedProj);
  GetMatrix(0, savedView);
  // Blending off for the copy; the cache's view of blending is restored below.
  // So are the 3D states a game may have left on (depth test, culling, fog,
  // lighting), which would otherwise test, cull, fog or light the copy.
  static const int kCopyStates[] = {RS_ALPHABLENDENABLE, RS_ZENABLE, RS_CULLMODE, RS_FOGENABLE, RS_LIGHTING};
  for (int state : kCopyStates)
    if (state == RS_ALPHABLENDENABLE || g_RenderStates.Applied(state) != 0) SetRenderState(state, 0);

  int W = g_WindowDrawableWidth, H = g_WindowDrawableHeight;
  float mv[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(-(W / 2)), float(-(H / 2)), 16000.0f, 1};
  g_GL->MatrixMode(GL_MODELVIEW);
  g_GL->LoadMatrixf(mv);
  Matrix4x4 ortho;
  Matrix_Ortho(&ortho, float(W), float(-H), 1.0f, 32000.0f);
  SetMatrix(1, ortho.m);

  g_GL->Enable(GL_SCISSOR_TEST);
  g_GL->Viewport(0, 0, W, H);
  g_GL->Scissor(0, 0, W, H);

  float f[4];
  PresentFloats(W, H, Window_GetWidth(), Window_GetHeight(), s_KeepAspect, f);
  // A screen target of the window's size over the whole window is copied
  // one pixel for one, which replaces every pixel: no clear before it.
  // Drawn as the quad instead, the copy would sample texel centres and
  // give the same bytes, unless a game left colour channels masked or the
  // alpha test on, which the quad obeys and the copy would not.
  const bool copied = !g_FullscreenSwitchPending && s_ScreenTarget != nullptr && s_ScreenTarget->framebuffer > 0 &&
                      s_ScreenTarget->Width() == W && s_ScreenTarget->Height() == H && f[0] == 0.0f &&
                      f[1] == 0.0f && f[2] == float(W) && f[3] == float(H) &&
                      g_RenderStates.Applied(RS_COLORWRITEENABLE) == 15 &&
                      g_RenderStates.Applied(RS_ALPHATESTENABLE) == 0 &&
                      g_GL->BlitToWindowFlipped(GLuint(s_ScreenTarget->framebuffer), W, H);
  if (!copied) Clear(Window_GetColor(), 1.0f, 0, 7);
  if (!copied && !g_FullscreenSwitchPending && s_ScreenTarget) {
    // The texels replace rather than modulate: white would give the same
    // bytes, and the copy's fragments need no colour.
    SetTextureBlend(false);
    DrawScreenQuad(s_ScreenTarget, f[0], f[1], f[2], f[3], 0, 0, 1, 1, 0xFFFFFFFF);
    Flush();
    SetTextureBlend(GR_Texture_Get_Blending());
  }
  PresentRect = {Num::TruncToInt32(f[0]), Num::TruncToInt32(f[1]), Num::TruncToInt32(f[2]), Num::TruncToInt32(f[3])};

  Flush();
  int px, py, pw, ph;
  GetViewPort(&px, &py, &pw, &ph);
  SetViewPort(px, py, pw, ph);
  SetMatrix(1, savedProj);
  SetMatrix(0, savedView);
  // Put GL's blending and 3D states back to what the render-state cache
  // believes is applied, so the cache and GL agree for the next frame.
  for (int state : kCopyStates)
    if (state == RS_ALPHABLENDENABLE || g_RenderStates.Applied(state) != 0)
      SetRenderState(state, g_RenderStates.Applied(state));
}

void DrawScreenQuad(GLTexture* texture, float x1, float y1, float x2, float y2, float u1, float v1, float u2,
                    float v2, uint32_t colour) {
  auto* v = static_cast<Vertex2D*>(AllocVerts(4, texture, 24, 6));
  auto put = [&](int i, float x, float y, float u, float vv) { v[i] = {u, vv, colour, x, y, 0.0f}; };
  put(0, x1, y1, u1, v1);
  put(1, x2, y1, u2, v1);
  put(2, x2, y2, u2, v2);
  put(3, x2, y2, u2, v2);
  put(4, x1, y2, u1, v2);
  put(5, x1, y1, u1, v1);
}

void Clear(uint32_t colour, float /*depth*/, int /*stencil*/, int flags) {
  if (!g_GraphicsReady || flags == 0) return;
  GLbitfield mask = 0;
  if (flags & 1) {
    g_GL->ClearColor(float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                     float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 24) & 0xFF) / 255.0f);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & 2) {
    g_GL->ClearDepth(1.0);
    mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  }
  Profiler_Begin(0xFF808080, "Clear");
  SetRenderState(RS_COLORWRITEENABLE, 15);
  g_GL->Clear(mask);
  // Back to the colour mask GL had, which is the one the cache has applied.
  SetRenderState(RS_COLORWRITEENABLE, g_RenderStates.Applied(RS_COLORWRITEENABLE));
  Profiler_End();
}

}  // namespace Graphics

bool GR_D3D_Start_Frame() {
  if (!g_GraphicsReady) return false;
  Graphics::StartFrame();
  return true;
}

bool GR_D3D_Finish_Frame(bool present) {
  if (!g_GraphicsReady) return false;
  Graphics::EndFrame();
  if (present) {
    int64_t t0 = GetMicroseconds();
    Graphics::SetPresent();
    g_PresentTimeMicros = GetMicroseconds() - t0;
  }
  return true;
}
