/*
 * Reads back what has been drawn: one screen pixel, one pixel at a room position, and a rectangle
 * of the screen as a TBitmap. Each function asks Graphics for a pixel buffer, takes what it needs,
 * and then frees the buffer with MemoryManager::Free. When no buffer comes back, the result is 0
 * or null.
 */
#include "Graphics/Graphics_Screen.h"

#include <algorithm>

#include <cmath>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Support/TBitmap.h"

int32_t GR_Draw_Get_Pixel(int x, int y) {
  int w, h;
  GR_D3D_Get_Size(&w, &h);
  uint32_t* pixels = Graphics::ReadScreenPixels(w, h, x, y, 1, 1);
  if (pixels == nullptr) return 0;
  // Only the low 24 bits are kept, so the top byte of the read pixel never reaches the caller.
  const int32_t colour = int32_t(pixels[0] & 0xFFFFFF);
  MemoryManager::Free(pixels);
  return colour;
}

int32_t GR_Draw_Get_Room_Pixel(float x, float y) {
  if (!g_GraphicsReady) return 0;
  GLTexture* target = nullptr;
  int X = 0, Y = 0;
  // While a surface is the target, the room position is used directly as that surface's pixel,
  // floored first. Otherwise the window maps it to a screen pixel.
  if (g_SurfaceTarget >= 0) {
    target = GR_Texture_Get_Object(GR_Surface_Get_Texture(g_SurfaceTarget));
    X = Num::TruncToInt32(std::floor(x));
    Y = Num::TruncToInt32(std::floor(y));
  } else {
    target = Graphics::ScreenTarget();
    Window_RoomToScreen(x, y, &X, &Y);
  }
  uint32_t* pixels = Graphics::ReadTexturePixels(target, X, Y, 1, 1);
  if (pixels == nullptr) return 0;
  const int32_t colour = int32_t(pixels[0] & 0xFFFFFF);
  MemoryManager::Free(pixels);
  return colour;
}

TBitmap* GR_Screen_Grab_Bitmap(int x, int y, int width, int height) {
  x = std::max(x, 0);
  y = std::max(y, 0);
  const int W = g_ScreenWidth, H = g_ScreenHeight;
  // The 64-bit sum keeps y + height from overflowing. For example, on a 640 x 480 screen, y = 470
  // with height 20 cuts height to 10, and x = 600 with width 100 cuts width to 40. An x of -5
  // moves to 0 but keeps its width.
  if (int64_t(y) + height > H) height = H - y;
  if (height <= 0) return nullptr;
  if (int64_t(x) + width > W) width = W - x;
  if (width <= 0) return nullptr;
  uint32_t* pixels = Graphics::ReadScreenPixels(W, H, x, y, width, height);
  if (pixels == nullptr) return nullptr;
  TBitmap* bitmap = TBitmap_FromPixels(pixels, width, height);
  MemoryManager::Free(pixels);
  return bitmap;
}
