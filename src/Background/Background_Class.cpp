// The background record, its BGND record, building and drawing (see
// Background_Class.h).
#include "Background/Background_Class.h"

#include <cstring>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Bitmap32.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Class.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"
#include "Support/TBitmap.h"

namespace {

// Drawing calls take the angle in radians, so every angled draw below converts its degrees here;
// for example, 90 gives about 1.5708.
float Radians(float degrees) { return degrees * 3.1415927f / 180.0f; }

}  // namespace

CBackground::CBackground() = default;
// The destructor runs Clear, so the bitmap and the texture made from it go with the object.
CBackground::~CBackground() { Clear(); }

// Every loader and creator starts here, so no texture or bitmap survives from earlier content. The
// page entry is only dropped, never freed, because the file's page table owns it.
void CBackground::Clear() {
  m_Width = m_Height = 0;
  m_Transparent = m_Smooth = m_Preload = false;
  m_Page = nullptr;
  m_Bitmap.reset();
  FreeTexture();
}

// After the free, the handle is set back to -1 so GetTexture and the texture draw paths stop
// naming the released texture.
void CBackground::FreeTexture() {
  GR_Texture_Free(m_Texture);
  m_Texture = -1;
}

// The old texture is freed first, so rebuilding never keeps two. Preloading happens only when the
// preload flag is set.
void CBackground::MakeTexture() {
  FreeTexture();
  m_Texture = GR_Texture_Create_From_Bitmap32(m_Bitmap.get());
  if (m_Preload) GR_Texture_Preload(m_Texture);
}

// This is the public way to rebuild the texture; Background_InitTextures calls it for every table
// entry.
void CBackground::InitTexture() { MakeTexture(); }

// The record holds three int32 flags at offsets 4, 8 and 12 (transparent, smooth, preload) and the
// page entry's file offset at 16; offset 0 is not read here. Nothing is stored until every read
// has succeeded.
bool CBackground::LoadFromChunk(uint32_t record, const GameImage& image) {
  Clear();
  int32_t transparent = 0, smooth = 0, preload = 0;
  uint32_t page = 0;
  if (!image.ReadI32(record + 4, &transparent) || !image.ReadI32(record + 8, &smooth) ||
      !image.ReadI32(record + 12, &preload) || !image.ReadU32(record + 16, &page)) {
    Loader_Error("a background record lies outside the file");
    return false;
  }
  // A zero offset counts as no entry without any lookup.
  TPageEntry* entry = page != 0 ? TPage_FromFileOffset(page) : nullptr;
  if (entry == nullptr) {
    Loader_Error("a background names no texture page entry (offset %u)", page);
    return false;
  }
  m_Page = entry;
  // The size is the entry's original size, which can differ from the rectangle (width, height)
  // that CreateLocalBitmap later copies.
  m_Width = entry->originalWidth;
  m_Height = entry->originalHeight;
  m_Transparent = transparent != 0;
  m_Smooth = smooth != 0;
  m_Preload = preload != 0;
  return true;
}

void CBackground::CreateFromBitmap(const TBitmap* bitmap, bool transparent, bool smooth, bool preload,
                                   bool keepAlpha) {
  Clear();
  m_Transparent = transparent;
  m_Smooth = smooth;
  m_Preload = preload;
  // With a null bitmap the background stays empty (size 0, texture -1) but keeps the three flags
  // just set.
  if (bitmap == nullptr) return;
  m_Width = bitmap->GetWidth();
  m_Height = bitmap->GetHeight();
  m_Bitmap = std::make_unique<CBitmap32>(bitmap, transparent, smooth, keepAlpha);
  MakeTexture();
}

bool CBackground::LoadFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha) {
  int size = 0;
  void* data = Image_ReadGameFile(name, &size);
  if (data == nullptr) return false;
  int w = 0, h = 0;
  unsigned char* pixels = PNG_LoadImage(data, size, &w, &h, false);
  MemoryManager::Free(data);
  // An image a texture cannot hold is refused before anything changes.
  if (pixels != nullptr && !Image_FitsTexture(w, h)) {
    PNG_FreeImage();
    return false;
  }
  // When decoding fails, only the texture is dropped and true is still returned.
  FreeTexture();
  if (pixels != nullptr) {
    // The decoded pixels are read as w×h 32-bit words. The temporary TBitmap is deleted after
    // CreateFromBitmap has built its own CBitmap32 from it, and the decoder's image is released
    // after that.
    BitmapLoader loader(reinterpret_cast<const uint32_t*>(pixels), w, h);
    std::unique_ptr<TBitmap> image(loader.CreateBitmap(0));
    if (image != nullptr) CreateFromBitmap(image.get(), transparent, smooth, preload, keepAlpha);
    PNG_FreeImage();
  }
  return true;
}

void CBackground::CreateColor(int32_t width, int32_t height, int32_t colour, bool preload) {
  Clear();
  m_Preload = preload;
  m_Width = width;
  m_Height = height;
  // The colour goes in as its unsigned bit pattern; the transparent and smooth flags stay false
  // from Clear.
  m_Bitmap = std::make_unique<CBitmap32>(width, height, uint32_t(colour));
  MakeTexture();
}

void CBackground::CreateGradient(int32_t width, int32_t height, int32_t colour1, int32_t colour2, int32_t kind,
                                 bool preload) {
  Clear();
  m_Preload = preload;
  m_Width = width;
  m_Height = height;
  m_Bitmap = std::make_unique<CBitmap32>(width, height, uint32_t(colour1), uint32_t(colour2), kind);
  MakeTexture();
}

// Both backgrounds must own a bitmap, and one that draws from a page entry has none until
// CreateLocalBitmap. Otherwise a console line is written and nothing changes. On success the
// texture is rebuilt so draws show the new alpha.
void CBackground::SetAlphaFromBackground(const CBackground* other) {
  if (other == nullptr || m_Bitmap == nullptr || other->m_Bitmap == nullptr) {
    g_DebugConsole->Output("Both bitmaps need to be duplicated first\n");
    return;
  }
  m_Bitmap->SetAlphaFrom(other->m_Bitmap.get());
  MakeTexture();
}

void CBackground::Assign(const CBackground* other) {
  // Without this early return, Clear would destroy the source's own bitmap before the copy.
  if (other == this) return;
  Clear();
  if (other == nullptr) return;
  m_Width = other->m_Width;
  m_Height = other->m_Height;
  m_Transparent = other->m_Transparent;
  m_Smooth = other->m_Smooth;
  m_Preload = other->m_Preload;
  // The page entry is shared, since it is borrowed, while the bitmap is deep-copied. The texture
  // is remade even when the source has no bitmap.
  m_Page = other->m_Page;
  if (other->m_Bitmap != nullptr) m_Bitmap = std::make_unique<CBitmap32>(*other->m_Bitmap);
  MakeTexture();
}

// Turns a page-entry background into one that owns its pixels: it reads the entry's rectangle back
// from the page texture, copies it into a bitmap, then drops the page so drawing uses the new
// texture. It returns false if a bitmap already exists, there is no page, or the readback fails.
bool CBackground::CreateLocalBitmap() {
  if (m_Bitmap != nullptr || m_Page == nullptr) return false;
  const TPageEntry* e = m_Page;
  GLTexture* texture = GR_Texture_Get_Object(e->texture);
  uint32_t* rows = texture != nullptr ? Graphics::GetTextureImage(texture, e->x, e->y, e->width, e->height) : nullptr;
  if (rows == nullptr) return false;
  TBitmap image;
  image.SetPixelFormat(BITMAP_32BIT);
  image.SetWidth(e->width);
  image.SetHeight(e->height);
  uint8_t* pixels = nullptr;
  int stride = 0;
  // The source rows are packed at width×4 bytes, while the destination advances by the bitmap's
  // stride. The 64-bit product keeps y×stride from overflowing on tall images.
  if (image.Lock(0, &pixels, &stride) != nullptr)
    for (int32_t y = 0; y < e->height; y++)
      memcpy(pixels + int64_t(y) * stride, rows + size_t(y) * size_t(e->width), size_t(e->width) * 4);
  MemoryManager::Free(rows);
  m_Bitmap = std::make_unique<CBitmap32>(&image, false, false, true);
  m_Page = nullptr;
  MakeTexture();
  return true;
}

// The handle comes from TPage_Handle when a page entry exists, so callers get a usable handle
// either way.
int32_t CBackground::GetTexture() const { return m_Page != nullptr ? TPage_Handle(m_Page) : m_Texture; }

// ---------------------------------------------------------------------------
// Drawing: through the page entry when there is one, else the texture.

void CBackground::Draw(float x, float y) const {
  // Each draw method picks the page-entry path when m_Page is set and falls back to the owned
  // texture otherwise.
  if (m_Page != nullptr) {
    GR_TPage_Draw_Simple(m_Page, x, y);
  } else {
    GR_Texture_Draw(m_Texture, x, y);
  }
}

void CBackground::DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                          float alpha) const {
  // The angle is converted once and then shared by both paths.
  const float a = Radians(angle);
  if (m_Page != nullptr) {
    GR_TPage_Draw_Ext(m_Page, 0, 0, x, y, xscale, yscale, a, colour, alpha);
  } else {
    GR_Texture_Draw_Ext(m_Texture, 0, 0, x, y, xscale, yscale, a, colour, alpha);
  }
}

void CBackground::DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const {
  // The negated comparisons also reject NaN sizes. The empty-size check prevents division by zero.
  // Example: a 64-wide background stretched to w = 128 draws with xscale 2.
  if (!(w > 0) || !(h > 0) || m_Width <= 0 || m_Height <= 0) return;
  DrawExt(x, y, w / float(m_Width), h / float(m_Height), 0, colour, alpha);
}

void CBackground::DrawPart(float left, float top, float width, float height, float x, float y, float xscale,
                           float yscale, uint32_t colour, float alpha) const {
  if (m_Page != nullptr) {
    // Part draws pass angle 0, so they never rotate.
    GR_TPage_Draw_Part(m_Page, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
  } else {
    GR_Texture_Draw_Part(m_Texture, left, top, width, height, x, y, xscale, yscale, 0, colour, alpha);
  }
}

void CBackground::DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale,
                              float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                              float alpha) const {
  const float a = Radians(angle);
  if (m_Page != nullptr) {
    GR_TPage_Draw_General(m_Page, left, top, width, height, x, y, xscale, yscale, a, c1, c2, c3, c4, alpha);
  } else {
    GR_Texture_Draw_General(m_Texture, left, top, width, height, x, y, xscale, yscale, a, c1, c2, c3, c4, alpha);
  }
}

void CBackground::DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float areaLeft,
                            float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) const {
  if (m_Page != nullptr) {
    // Tiling repeats the image across the given area in the directions flagged by htiled and
    // vtiled, at the given scale.
    GR_TPage_Draw_Tiled(m_Page, 0, 0, x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop, areaWidth, areaHeight,
                        colour, alpha);
  } else {
    GR_Texture_Draw_Tiled(m_Texture, 0, 0, x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop, areaWidth,
                          areaHeight, colour, alpha);
  }
}
