// The text layer: the current font and alignment, splitting a UTF-8 text
// into lines ('#' and CR break lines, "\#" is a literal '#', LF breaks lines
// when there is no wrapping, optional word wrapping at spaces), measuring,
// and drawing each line with the font.  Text drawn without a valid font uses
// the built-in font, made on first need.
//
// Texts are never changed: each operation rewrites and splits its own copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontBL;

extern int32_t g_TextFont;    // font index, -1 for the built-in font
extern int32_t g_TextHAlign;  // 0 left, 1 centre, 2 right
extern int32_t g_TextVAlign;  // 0 top, 1 middle, 2 bottom
extern CFontBL* g_TextDrawFont;     // the font of the operation in progress
extern CFontBL* g_TextDefaultFont;  // the built-in font once made

// The lines of one text: one buffer of 16-bit units holding the whole text,
// each line ending where a 0 unit was written.
class TStringList {
 public:
  int Count() const { return static_cast<int>(m_Lines.size()); }
  const uint16_t* Line(int i) const { return m_Buffer.data() + m_Lines[static_cast<size_t>(i)]; }
  void Clear() {
    m_Buffer.clear();
    m_Lines.clear();
  }

 private:
  friend void GR_Text_Split_Lines(const char* text, int wrapWidth, TStringList* list);
  std::vector<uint16_t> m_Buffer;
  std::vector<int32_t> m_Lines;
};

void GR_Text_Set_Font(int index);
void GR_Text_Set_HAlign(int value);
void GR_Text_Set_VAlign(int value);
// g_TextDrawFont = the current font when it exists, else the built-in font.
void GR_Text_Select_Font();
void GR_Text_Create_Default_Font();
void GR_Text_Free_Default_Font();
// Splits text into lines; a wrap width below 0 (or exactly 10,000,000)
// means no wrapping.  Wrapping measures with g_TextDrawFont.
void GR_Text_Split_Lines(const char* text, int wrapWidth, TStringList* list);

// The separation is the distance between line tops, negative for the font's
// line height; the wrap width is in pixels, negative for no wrapping.
int GR_Text_Width(const char* text, int separation, int wrapWidth);
int GR_Text_Height(const char* text, int separation, int wrapWidth);
void GR_Text_Draw(float x, float y, const char* text, int separation, int wrapWidth);
// Scaled and rotated (degrees) about (x, y).
void GR_Text_Draw_Transformed(float x, float y, const char* text, int separation, int wrapWidth, float xscale,
                              float yscale, float angle);
// Corner colours c1 (top left) .. c4 (bottom left), spread over each line.
void GR_Text_Draw_Color(float x, float y, const char* text, int separation, int wrapWidth, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha);
void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int separation, int wrapWidth,
                                    float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                    uint32_t c4, float alpha);
