// A sprite: the animated image resource.  Equally sized frames with an
// origin, a bounding box, a radius for view culling, four flags and, for
// precise collision, one collision mask per frame (or one mask for all).
//
// The frames come from one of two sources:
//  - borrowed page entries: a sprite of the game data file draws each frame
//    from a texture page entry of the file's page table and holds no pixels;
//  - own pixels: a sprite made at run time holds one CBitmap32 per frame,
//    one texture per frame made from it, and one page entry of its own per
//    frame that describes that texture whole.
// A sprite owns its pixels when it has no page entries or only its own.
// Masks are built, textures made and pixels changed only for such sprites.
//
// Every frame index an operation takes is wrapped into range first (i mod n,
// plus n when negative; n the frame count, or the mask count for masks).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CBitmap32;
class GameImage;
class IBitmapLoader;
class TBitmap;
struct TPageEntry;

// One frame's collision mask: width x height bytes, rows from the top,
// 1 solid, 0 empty.
struct CollisionMask {
  int32_t size = 0;
  std::vector<uint8_t> bytes;
};

// A rectangle {left, top, right, bottom}.
struct SpriteRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CSprite {
 public:
  CSprite();
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // --- The record and its small operations (Sprite_Class.cpp) --------------

  // Releases everything the sprite owns (own page entries, frame bitmaps,
  // textures, masks) and goes back to the start values.  Borrowed page
  // entries are dropped, not freed.
  void Clear();
  // Fills the sprite from its SPRT record at a file offset.  False, after a
  // "Bad game data" console line, when the record, its page-entry offsets or
  // its masks leave the file, a count is negative, or a frame names no page
  // entry of the file.
  bool LoadFromChunk(uint32_t record, const GameImage& image);

  void CreateMask();
  void UpdateMask();
  void FreeMasks();
  void SetPrecise(bool flag);
  void SetBoundingBoxMode(uint32_t mode);
  void SetBoundingBox(const SpriteRect& box);
  void ComputeBoundingBox();
  void InitTexture();
  void FreeTexture();
  void InitLocalTPE();
  void RebuildLocalTPE();

  // -1 without frames; otherwise the frame's page-entry handle (65537 and
  // up) when the sprite has page entries, else its texture id.
  int32_t GetTexture(int32_t frame) const;
  // The page entry a frame draws from (own or borrowed), or null.
  TPageEntry* GetPageEntry(int32_t frame) const;
  // A new 32-bit TBitmap of a frame, or null (index outside 0 .. count - 1,
  // or no bitmaps); the caller owns it.
  TBitmap* GetFrameBitmap(int32_t frame) const;
  // All zero outside 0 .. count - 1; with page entries the stored image of
  // the frame's entry {xOffset, yOffset, xOffset + width, yOffset + height};
  // otherwise the frame bitmap's opaque-pixel box (inclusive).
  SpriteRect GetFrameBoundingBox(int32_t frame) const;

  bool HasPageEntries() const { return !pageEntries.empty(); }
  // No page entries, or only the sprite's own.
  bool OwnsPixels() const { return pageEntries.empty() || ownPageEntries; }
  // The wrapped index of a frame (or mask) among n.
  static int32_t Wrap(int32_t index, int32_t n) {
    int32_t r = n > 0 ? index % n : 0;
    return r < 0 ? r + n : r;
  }

  // --- Precise collision (Sprite_Collision.cpp) -----------------------------
  // The instance box is {left, top, right, bottom}, inclusive; angles in
  // degrees, counter-clockwise on the screen.

  bool CollisionPoint(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
                      float angle, int32_t px, int32_t py) const;
  bool CollisionRectangle(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, const int32_t* rect) const;
  bool CollisionEllipse(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
                        float angle, const int32_t* rect) const;
  bool CollisionLine(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
                     float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  bool CollisionSprite(int32_t frame, const int32_t* box, int32_t x, int32_t y, float xscale, float yscale,
                       float angle, const CSprite* other, int32_t otherFrame, const int32_t* otherBox,
                       int32_t otherX, int32_t otherY, float otherXScale, float otherYScale,
                       float otherAngle) const;

  // --- Drawing (Sprite_Draw.cpp) ---------------------------------------------
  // Angles in degrees; colours 0xBBGGRR; alpha 0..1.  Nothing is drawn for a
  // sprite without frames.

  void Draw(int32_t frame, float x, float y) const;
  void DrawExt(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
               float alpha) const;
  void DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                   float alpha) const;
  void DrawStretched(int32_t frame, float x, float y, float w, float h, uint32_t colour, float alpha) const;
  void DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y, float xscale,
                float yscale, uint32_t colour, float alpha) const;
  void DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                 float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                 float alpha) const;
  void DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
               float alpha) const;

  // --- Building (Sprite_Build.cpp) -----------------------------------------

  void CreateFromBitmap(const TBitmap* bitmap, bool precise, bool transparent, bool smooth, bool preload,
                        int32_t xorig, int32_t yorig, bool keepAlpha);
  void AddFrameFromBitmap(const TBitmap* bitmap, bool transparent, bool smooth, bool keepAlpha);
  void LoadStrip(const IBitmapLoader* loader, bool transparent, bool smooth, int32_t frames, bool keepAlpha);
  void LoadFromLoader(const IBitmapLoader* loader, bool transparent, bool smooth);
  bool LoadFromMemory(const void* data, int32_t size, int32_t frames, bool precise, bool transparent, bool smooth,
                      int32_t xorig, int32_t yorig, bool keepAlpha);
  bool LoadFromFile(const char* name, int32_t frames, bool precise, bool transparent, bool smooth, bool preload,
                    int32_t xorig, int32_t yorig, bool keepAlpha);
  void Assign(const CSprite* other);
  bool CreateLocalBitmaps();
  void Merge(const CSprite* other);
  void SetAlphaFromSprite(const CSprite* other);

  // --- Fields, in the order the system documents them ------------------------

  int32_t bboxMode = 0;  // 2 manual; otherwise recomputed from the frames
  int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // inclusive
  int32_t frameCount = 0;
  int32_t width = 1, height = 1;
  int32_t xorigin = 0, yorigin = 0;
  int32_t radius = 0;
  bool precise = true;
  bool masksBuilt = false;
  bool transparent = true;
  bool smooth = false;
  bool preload = true;
  bool ownPageEntries = false;
  std::vector<CollisionMask> masks;
  std::vector<std::unique_ptr<CBitmap32>> bitmaps;
  std::vector<int32_t> textures;
  // Borrowed: entries of the file's page table (never freed here); own:
  // entries the sprite made in the page registry and frees.
  std::vector<TPageEntry*> pageEntries;

 private:
  // Frees the own page entries, or forgets borrowed ones.
  void DropPageEntries();
  // The frame set-up that ends every operation that makes frames: textures,
  // own page entries, bounding box, masks.
  void FrameSetup();
  void ComputeRadius();
};

// Images read at run time (sprites and backgrounds).  Whether a texture
// can hold an image of that size; when not, a console line says that it is
// refused.
bool Image_FitsTexture(int width, int height);
// The bytes of a game file of the save area, else of the bundle (a
// memory-manager block and its size); null when it is in neither.
void* Image_ReadGameFile(const char* name, int* size);

// The squared distances of the four frame corners from the origin, rooted,
// rounded up, passed through single precision and truncated: the largest.
int32_t Sprite_Radius(int32_t width, int32_t height, int32_t xorig, int32_t yorig);
