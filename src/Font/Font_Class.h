// A font: a glyph table plus the image the glyphs are cut from.
//
// Four kinds exist: fonts of the game data file (glyphs on a texture page),
// fonts made from a system font (an alpha bitmap with its own texture; this
// platform's rasteriser makes no glyphs), sprite fonts (one glyph per sprite
// frame, drawn as sprite frames) and the built-in font of text drawn without
// a font (a fixed glyph table on the built-in 256 x 128 font image).
//
// Texts are 16-bit strings ending in a 0 unit.  Glyphs are sorted by their
// character code, compared as unsigned 16-bit values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GameImage;
struct GLTexture;
struct TPageEntry;

struct CFontGlyph {
  uint16_t code = 0;
  int16_t x = 0, y = 0;  // top-left of the glyph in the font image
  int16_t w = 0, h = 0;  // its size; a sprite font keeps the frame in w and the sprite height in h
  int16_t shift = 0;     // advance of the pen after the glyph
  int16_t offset = 0;    // added to the pen to place the glyph's left edge
  int16_t reserved = 0;
};

class CFontBL {
 public:
  CFontBL() = default;
  virtual ~CFontBL();
  CFontBL(const CFontBL&) = delete;
  CFontBL& operator=(const CFontBL&) = delete;

  // Filling a font (each starts from the start values).
  void CreateFromSystemFont(const char* name, int size, bool bold, bool italic, int first, int last);
  // The built-in font: boxes holds 4 bytes {x, y, w, h} per code first..last.
  void CreateDefault(const uint8_t* boxes, int first, int last, int texture);
  void CreateFromSprite(int sprite, const char* characters, bool proportional, int separation);
  // Reads the FONT record at a file offset; false (after a "Bad game data"
  // console line) when the record or one of its glyphs leaves the file.
  bool LoadFromChunk(uint32_t record, const GameImage& image);
  // This platform's system-font rasteriser (see Font/Linux/Font_ClassM.cpp).
  void RasterizeSystemFont();

  void Clear();
  void InitTexture();
  void FreeTexture();

  // Measuring: unscaled advances.
  int TextWidth(const uint16_t* text) const;
  int TextHeight() const { return m_LineHeight; }
  const CFontGlyph* FindGlyph(uint16_t code) const;
  // The glyph's shift; a code without a glyph counts with the lowest glyph's
  // shift; a font without glyphs gives 0.
  int GetCharShift(uint16_t code) const;

  // Drawing one line (Font_Draw.cpp).
  void Draw(float x, float y, const uint16_t* text, uint32_t colour, float alpha) const;
  void DrawTransformed(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                       uint32_t colour, float alpha) const;
  void DrawColor(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                 float alpha) const;
  void DrawTransformedColor(float x, float y, const uint16_t* text, float xscale, float yscale, float angle,
                            uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const;

  // The font's settings; GetName is null for a font without a name.
  const char* GetName() const { return m_HasName ? m_Name.c_str() : nullptr; }
  int GetSize() const { return m_Size; }
  bool GetBold() const { return m_Bold; }
  bool GetItalic() const { return m_Italic; }
  int GetFirst() const { return m_First; }
  int GetLast() const { return m_Last; }
  int GetCharset() const { return m_Charset; }
  int GetAntialias() const { return m_Antialias; }
  int GetSprite() const { return m_Sprite; }
  int GetTexture() const { return m_Texture; }
  int GetBitmapWidth() const { return m_BitmapWidth; }
  int GetBitmapHeight() const { return m_BitmapHeight; }
  const std::vector<uint8_t>& GetBitmap() const { return m_Bitmap; }
  float GetXScale() const { return m_XScale; }
  float GetYScale() const { return m_YScale; }
  const std::vector<CFontGlyph>& Glyphs() const { return m_Glyphs; }
  // The page entry the glyph image lies on, or null.
  TPageEntry* GetPage() const;

 private:
  friend class CFontBLTestAccess;
  void Reset();
  void FreeOwnPage();
  void SetName(const char* name);
  // The texture the glyphs are drawn from (the page's, or the font's own
  // without a page) and its scales; false for a font that has neither.
  bool DrawTexture(const TPageEntry* page, GLTexture** texture, float* uScale, float* vScale) const;
  // Writes a line's glyph quads into the batch (Font_Draw.cpp).
  template <typename Quad>
  void EmitQuads(const uint16_t* text, uint32_t colour, float alpha, Quad quad) const;

  std::string m_Name;
  bool m_HasName = false;
  int32_t m_Size = 12;
  bool m_Bold = false;
  bool m_Italic = false;
  int32_t m_Charset = 0;
  int32_t m_Antialias = 0;
  int32_t m_First = 32;
  int32_t m_Last = 128;
  int32_t m_Sprite = -1;
  int32_t m_BitmapWidth = 0;
  int32_t m_BitmapHeight = 0;
  int32_t m_LineHeight = 0;
  std::vector<uint8_t> m_Bitmap;  // 8-bit alpha, rows top-down (system fonts)
  int32_t m_Texture = -1;
  // A game-data font names its page entry by the entry's file offset (the
  // page table is read after the fonts); the built-in font owns an entry.
  uint32_t m_PageRecord = 0;
  TPageEntry* m_OwnPage = nullptr;
  std::vector<CFontGlyph> m_Glyphs;
  float m_XScale = 1.0f;
  float m_YScale = 1.0f;
};

// The six getters as free functions; a null font answers 0 or null.
const char* Font_GetFontName(const CFontBL* font);
int Font_GetSize(const CFontBL* font);
bool Font_GetBold(const CFontBL* font);
bool Font_GetItalic(const CFontBL* font);
int Font_GetFirst(const CFontBL* font);
int Font_GetLast(const CFontBL* font);

// Number of 16-bit units before the terminating 0.
int StrLen16(const uint16_t* text);
