// A background: a single image.  The image of a room background layer, the
// tile set that tiles cut their pieces from, and an image that game code
// draws, tiles, stretches or makes at run time.  Like a sprite it draws from
// a texture page entry of the game data file or from a bitmap and texture of
// its own; unlike a sprite it has no origin, box, masks or view culling.
#pragma once

#include <cstdint>
#include <memory>

class CBitmap32;
class GameImage;
class TBitmap;
struct TPageEntry;

class CBackground {
 public:
  CBackground();
  ~CBackground();
  CBackground(const CBackground&) = delete;
  CBackground& operator=(const CBackground&) = delete;

  // The reset: size 0, flags 0, no page entry, bitmap deleted, texture
  // freed (-1).
  void Clear();
  // Fills the background from its BGND record at a file offset.  False,
  // after a "Bad game data" console line, when the record leaves the file
  // or names no page entry of the file.
  bool LoadFromChunk(uint32_t record, const GameImage& image);
  void CreateFromBitmap(const TBitmap* bitmap, bool transparent, bool smooth, bool preload, bool keepAlpha);
  // False when the file is in neither the save area nor the bundle, or is
  // too large for a texture; true once read, also when it does not decode.
  bool LoadFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha);
  void CreateColor(int32_t width, int32_t height, int32_t colour, bool preload);
  void CreateGradient(int32_t width, int32_t height, int32_t colour1, int32_t colour2, int32_t kind, bool preload);
  void SetAlphaFromBackground(const CBackground* other);
  void Assign(const CBackground* other);
  bool CreateLocalBitmap();
  void InitTexture();
  void FreeTexture();

  // The page entry's handle when the background has one, else the texture.
  int32_t GetTexture() const;
  int32_t GetWidth() const { return m_Width; }
  int32_t GetHeight() const { return m_Height; }
  bool GetTransparent() const { return m_Transparent; }
  bool GetSmooth() const { return m_Smooth; }
  bool GetPreload() const { return m_Preload; }
  TPageEntry* GetPageEntry() const { return m_Page; }
  const CBitmap32* GetBitmap() const { return m_Bitmap.get(); }

  // Drawing: angles in degrees, colours 0xBBGGRR, alpha 0..1; the image's
  // origin is always (0, 0).
  void Draw(float x, float y) const;
  void DrawExt(float x, float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) const;
  void DrawStretched(float x, float y, float w, float h, uint32_t colour, float alpha) const;
  void DrawPart(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                uint32_t colour, float alpha) const;
  void DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                   float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;
  void DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float areaLeft,
                 float areaTop, float areaWidth, float areaHeight, uint32_t colour, float alpha) const;

 private:
  // The texture made again from the bitmap (-1 without one), preloaded when
  // asked.
  void MakeTexture();

  int32_t m_Width = 0;
  int32_t m_Height = 0;
  bool m_Transparent = false;
  bool m_Smooth = false;
  bool m_Preload = false;
  int32_t m_Texture = -1;
  std::unique_ptr<CBitmap32> m_Bitmap;
  TPageEntry* m_Page = nullptr;  // borrowed from the file's page table
};
