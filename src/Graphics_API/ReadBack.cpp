// Pixels back from GL: the current framebuffer, a render target, any
// texture (from its CPU copy while it has not been uploaded), and the copy
// of one texture's rectangle into a render target.  Every read flushes the
// vertex batch first, so what was drawn so far is in the pixels, and
// returns 32-bit RGBA pixels (bytes red, green, blue, alpha), rows top to
// bottom, in a new memory-manager block that the caller frees; none (null)
// on failure.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"

namespace {

// A zero-filled block of w x h pixels; null when it does not fit in memory.
uint32_t* NewPixels(int w, int h) {
  if (w <= 0 || h <= 0 || int64_t(w) * h > INT32_MAX / 4) return nullptr;
  return static_cast<uint32_t*>(MEM_ALLOC(w * h * 4, true));
}

void RebindCurrentFramebuffer() { g_GL->BindFramebuffer(g_CurrentFramebuffer < 0 ? 0 : GLuint(g_CurrentFramebuffer)); }

// Reports a pending GL error with the message format; true when there was one.
bool Failed(const char* format) {
  GLenum e = g_GL->GetError();
  if (e == GL_NO_ERROR) return false;
  g_DebugConsole->Output(format, e);
  return true;
}

// Reads the part of (x, y, w, h) that lies inside a width x height
// framebuffer into `out` (w x h, zero elsewhere), GL rows in order.
void ReadInside(uint32_t* out, int x, int y, int w, int h, int width, int height) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + w, width)), y1 = int(std::min<int64_t>(int64_t(y) + h, height));
  if (x0 >= x1 || y0 >= y1) return;
  if (x0 == x && y0 == y && x1 - x0 == w && y1 - y0 == h) {
    g_GL->ReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return;
  }
  std::vector<uint32_t> part(size_t(x1 - x0) * size_t(y1 - y0));
  g_GL->ReadPixels(x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, part.data());
  for (int r = 0; r < y1 - y0; r++)
    memcpy(out + size_t(y0 - y + r) * w + size_t(x0 - x), part.data() + size_t(r) * (x1 - x0), size_t(x1 - x0) * 4);
}

bool IsRenderTarget(const GLTexture* t) { return t->image == nullptr && t->pixels == nullptr && t->sizeWord != 0xFFFFFFFF; }

// A texture's pixels read through a temporary framebuffer.
uint32_t* ReadThroughFramebuffer(GLTexture* t, int x, int y, int w, int h) {
  Graphics::Flush();
  for (int i = 0; i < 16 && g_GL->GetError() != GL_NO_ERROR; i++) {
  }
  g_GL->PixelStorei(GL_PACK_ALIGNMENT, 4);
  g_GL->Flush();
  GLuint fb = g_GL->GenFramebuffer();
  g_GL->BindFramebuffer(fb);
  g_GL->FramebufferTexture2D(GLuint(t->glName));
  auto abandon = [&](uint32_t* result) {
    g_GL->DeleteFramebuffer(fb);
    RebindCurrentFramebuffer();
    return result;
  };
  if (Failed("OpenGL Error: glFramebufferTexture2DOES(2): 0x%04X\n")) return abandon(nullptr);
  uint32_t* result = NewPixels(w, h);
  if (result == nullptr) return abandon(nullptr);
  g_GL->Flush();
  ReadInside(result, x, y, w, h, t->Width(), t->Height());
  if (Failed("OpenGL Error: glReadPixels(2): 0x%04X\n")) {
    MemoryManager::Free(result);
    return abandon(nullptr);
  }
  g_GL->DeleteFramebuffer(fb);
  RebindCurrentFramebuffer();
  GL_CheckError("glBindFramebufferOES(1)");
  return result;
}

}  // namespace

namespace Graphics {

uint32_t* ReadScreenPixels(int limitW, int limitH, int x, int y, int w, int h) {
  // From room to screen pixels.
  WindowRoom room;
  const bool inRoom = g_WindowCurrentRoom != nullptr && g_WindowCurrentRoom(&room);
  const int roomW = inRoom && room.width > 0 ? room.width : g_ScreenWidth;
  const int roomH = inRoom && room.height > 0 ? room.height : g_ScreenHeight;
  int X = Num::TruncToInt32(double(x) * g_ScreenWidth / roomW + 0.5);
  int Y = Num::TruncToInt32(double(y) * g_ScreenHeight / roomH + 0.5);
  // Clip: the origin moves into the screen, the size is cut at the limit.
  const int cx = X < 0 ? 0 : X, cy = Y < 0 ? 0 : Y;
  if (int64_t(X) + w > limitW) w = limitW - cx;
  if (int64_t(Y) + h > limitH) h = limitH - cy;
  w = int(std::min<int64_t>(w, int64_t(limitW) - cx));
  h = int(std::min<int64_t>(h, int64_t(limitH) - cy));
  if (w <= 0 || h <= 0) return nullptr;
  X = cx;
  Y = cy;
  Flush();
  uint32_t* result = NewPixels(w, h);
  if (result == nullptr) return nullptr;
  g_GL->PixelStorei(GL_PACK_ALIGNMENT, 4);
  if (g_CurrentFramebuffer > 0) {
    // A render target (the screen target during a frame, or a surface)
    // holds its top row first: the rows come out in order.
    ReadInside(result, X, Y, w, h, limitW, limitH);
    return result;
  }
  // The window holds its bottom row first: read from the bottom and turn
  // the rows over.
  std::vector<uint32_t> rows(size_t(w) * size_t(h));
  ReadInside(rows.data(), X, g_ScreenHeight - Y - h, w, h, g_ScreenWidth, g_ScreenHeight);
  for (int r = 0; r < h; r++) memcpy(result + size_t(r) * w, rows.data() + size_t(h - 1 - r) * w, size_t(w) * 4);
  return result;
}

uint32_t* ReadTexturePixels(GLTexture* texture, int x, int y, int w, int h) {
  if (texture == nullptr || texture->framebuffer <= 0) return nullptr;
  Flush();
  g_GL->PixelStorei(GL_PACK_ALIGNMENT, 4);
  g_GL->Flush();
  uint32_t* result = NewPixels(w, h);
  if (result == nullptr) return nullptr;
  g_GL->BindFramebuffer(GLuint(texture->framebuffer));
  if (Failed("OpenGL Error: glBindFramebufferOES(1): 0x%04X\n")) {
    MemoryManager::Free(result);
    RebindCurrentFramebuffer();
    return nullptr;
  }
  g_GL->Flush();
  ReadInside(result, x, y, w, h, texture->Width(), texture->Height());
  bool readFailed = Failed("OpenGL Error: glReadPixels: 0x%04X\n");
  RebindCurrentFramebuffer();
  if (readFailed || Failed("OpenGL Error: glBindFramebufferOES(2): 0x%04X\n")) {
    MemoryManager::Free(result);
    return nullptr;
  }
  return result;
}

uint32_t* GetTextureImage(GLTexture* texture, int x, int y, int w, int h) {
  if (texture == nullptr || w <= 0 || h <= 0) return nullptr;
  if (IsRenderTarget(texture)) {
    if (texture->glName <= 0) return nullptr;
    return ReadThroughFramebuffer(texture, x, y, w, h);
  }
  if (texture->glName > 0) return ReadThroughFramebuffer(texture, x, y, w, h);
  // Not uploaded yet: from the CPU copy or the decoded image.
  bool freeAfter = false;
  const uint32_t* source = texture->GetPixels(&freeAfter);
  if (source == nullptr) return nullptr;
  uint32_t* result = NewPixels(w, h);
  if (result != nullptr) {
    const int sw = texture->Width(), sh = texture->Height();
    const int x0 = std::max(x, 0), x1 = int(std::min<int64_t>(int64_t(x) + w, sw));
    for (int r = 0; r < h && x0 < x1; r++) {
      const int64_t sy = int64_t(y) + r;
      if (sy < 0 || sy >= sh) continue;
      memcpy(result + size_t(r) * w + size_t(x0 - x), reinterpret_cast<const uint8_t*>(source) + (sy * sw + x0) * 4,
             size_t(x1 - x0) * 4);
    }
  }
  if (freeAfter) PNG_FreeImage();
  return result;
}

void CopyTexture(GLTexture* destination, int dx, int dy, GLTexture* source, int sx, int sy, int w, int h) {
  if (destination == nullptr || source == nullptr || destination->framebuffer <= 0) return;
  Flush();
  float saved[3][16];
  for (int i = 0; i < 3; i++) GetMatrix(i, saved[i]);
  // The corners below are placed for a projection whose y runs down from
  // the top of the target, whatever target was bound before.
  const int32_t ySign = g_RenderTargetYSign;
  g_RenderTargetYSign = 1;
  g_GL->BindFramebuffer(GLuint(destination->framebuffer));
  const int dw = destination->Width(), dh = destination->Height();
  GR_D3D_Set_Projection_Ortho(0, 0, float(dw), float(dh), 0);
  g_GL->Viewport(0, 0, dw, dh);
  g_GL->Scissor(0, 0, dw, dh);
  const float H = float(dh), sw = float(source->Width()), sh = float(source->Height());
  GR_Texture_Draw_Quad(source, float(dx), H - float(dy), float(dx + w), H - float(dy), float(dx + w), H - float(dy) - float(h),
                       float(dx), H - float(dy) - float(h), float(sx) / sw, float(sy) / sh, float(sx + w) / sw,
                       float(sy + h) / sh, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  Flush();
  g_RenderTargetYSign = ySign;
  for (int i = 0; i < 3; i++) SetMatrix(i, saved[i]);
  int px, py, pw, ph;
  GetViewPort(&px, &py, &pw, &ph);
  SetViewPort(px, py, pw, ph);
  RebindCurrentFramebuffer();
}

}  // namespace Graphics
