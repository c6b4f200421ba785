// CBitmap32: an image in main memory, 32-bit pixels whose bytes are red,
// green, blue, alpha (0xAABBGGRR read as a little-endian word), top row
// first.  Sprites and backgrounds made or changed at run time keep their
// frames as CBitmap32 before they become textures; it converts from and to
// TBitmap, cuts rectangles, removes a background colour with soft edges,
// resizes and finds the box of visible pixels.
//
// Constructors never fail: a null or unusable source, a rectangle outside
// the source or an image too large for memory gives an empty bitmap
// (Exists() false, size 0 x 0), and operations on an empty bitmap do
// nothing.
#pragma once

#include <cstdint>

class IBitmap;
class TBitmap;

class CBitmap32 {
 public:
  struct PixelBuffer {
    int32_t byteSize = 0;  // width x height x 4
    uint32_t* pixels = nullptr;
  };
  // Inclusive edges of the visible pixels.
  struct Box {
    int32_t left, top, right, bottom;
  };

  // Filled with the opaque pixel of a 0xBBGGRR colour; sizes below 1 become 1.
  CBitmap32(int width, int height, uint32_t colour);
  CBitmap32(const CBitmap32& other);
  // The rectangle (x, y, width, height) of the source; empty unless it lies
  // wholly inside an existing source.
  CBitmap32(const CBitmap32* source, int x, int y, int width, int height);
  // From a TBitmap.  Opaque (keepAlpha false): 24- and 32-bit bitmaps, each
  // pixel from its first three bytes with alpha 255.  Keeping alpha: 32-bit
  // bitmaps only, pixels as they are.  Then the background is removed when
  // asked, and smoothed when asked and removed.
  CBitmap32(const IBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha = false);
  // An opaque gradient from colour a to colour b of kind 0 (left to right),
  // 1 (top to bottom), 2 (border to middle), 3 (nested ellipses), 4 (left
  // and right edges to middle), 5 (top and bottom edges to middle); other
  // kinds leave it black.
  CBitmap32(int width, int height, uint32_t a, uint32_t b, int kind);
  virtual ~CBitmap32();
  CBitmap32& operator=(const CBitmap32&) = delete;

  bool Exists() const { return m_Exists; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  const PixelBuffer& GetData() const { return m_Data; }
  uint32_t* Pixels() const { return m_Data.pixels; }

  // Pixels with the low 24 bits of the bottom-left pixel become transparent
  // (keeping their colour), then every transparent pixel takes the colour
  // of its first visible neighbour (left, right, above, below).
  void RemoveBackground();
  // Every transparent pixel takes 32 of alpha from each neighbour of its
  // 3 x 3 block that has at least 32.
  void Smooth();
  // Alpha = min(own alpha, mean of the other's red, green and blue), over
  // the rows and columns both bitmaps have.
  void SetAlphaFrom(const CBitmap32* other);
  // Nearest-neighbour resize; sizes below 1 and an unchanged size do nothing.
  void Resize(int width, int height);
  // The box of the pixels with alpha not 0; {width - 1, height - 1, 0, 0}
  // when there is none, all 0 for an empty bitmap.
  Box BoundingBox() const;
  // A new 32-bit TBitmap with the same pixels; null when empty.
  TBitmap* ToTBitmap() const;

 private:
  // Sets the size and allocates zero-filled pixels; empty when too large.
  bool Allocate(int width, int height);
  void Free();

  bool m_Exists = false;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  PixelBuffer m_Data;
};

// The opaque pixel of a 0xBBGGRR colour.
inline uint32_t Bitmap32_Opaque(uint32_t colour) { return 0xFF000000u | (colour & 0xFFFFFFu); }
