// The text layer (see Graphics_Text.h): font and alignment state, line
// splitting with word wrapping, measuring, and drawing line by line.
#include "Font/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Base/Common.h"
#include "Base/UTF8.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_BuiltInFont.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_EmbeddedImages.h"
#include "Graphics_API/Graphics_Profiler.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Numbers.h"

int32_t g_TextFont = -1;
int32_t g_TextHAlign = 0;
int32_t g_TextVAlign = 0;
CFontBL* g_TextDrawFont = nullptr;
CFontBL* g_TextDefaultFont = nullptr;

// The built-in font image's texture, made by the debug overlay's set-up or
// here, whichever needs it first.
extern GLTexture* g_OverlayFont;


namespace {

constexpr int kNoWrap = 10000000;

bool IsSpace(uint16_t c) { return c == ' '; }
bool IsCR(uint16_t c) { return c == 13; }

int Advance(uint16_t c) { return g_TextDrawFont != nullptr ? g_TextDrawFont->GetCharShift(c) : 0; }

// The line step: the separation, or the font's line height when negative.
int LineStep(int separation) { return separation < 0 ? g_TextDrawFont->TextHeight() : separation; }

// The lines of the operation in progress.  Text operations never nest (no
// game code runs inside them), so one list serves them all and keeps its
// buffers from one operation to the next.
TStringList g_Lines;

// Selects the font and splits the text: the common start of every operation.
TStringList& Prepare(const char* text, int wrapWidth) {
  GR_Text_Select_Font();
  GR_Text_Split_Lines(text, wrapWidth, &g_Lines);
  return g_Lines;
}

// Where a line starts relative to the given x for the horizontal alignment.
int AlignOffset(const uint16_t* line) {
  switch (g_TextHAlign) {
    case 1: return -(g_TextDrawFont->TextWidth(line) / 2);
    case 2: return Num::Neg32(g_TextDrawFont->TextWidth(line));
    default: return 0;
  }
}

}  // namespace

void GR_Text_Set_Font(int index) {
  if (Font_Exists(index)) {
    g_TextFont = index;
  } else {
    GR_Text_Create_Default_Font();
    g_TextFont = -1;
  }
}

void GR_Text_Set_HAlign(int value) { g_TextHAlign = value == 1 || value == 2 ? value : 0; }
void GR_Text_Set_VAlign(int value) { g_TextVAlign = value == 1 || value == 2 ? value : 0; }

void GR_Text_Create_Default_Font() {
  if (g_TextDefaultFont != nullptr) return;
  if (g_OverlayFont == nullptr) g_OverlayFont = EmbeddedImage_CreateTexture(kEmbeddedImageFont);
  int texture = GR_Texture_Add(g_OverlayFont, kBuiltInFontImageWidth, kBuiltInFontImageHeight);
  g_TextDefaultFont = new CFontBL();
  g_TextDefaultFont->CreateDefault(kBuiltInFontGlyphs[0], kBuiltInFontFirstCode,
                                   kBuiltInFontFirstCode + kBuiltInFontGlyphCount - 1, texture);
}

void GR_Text_Free_Default_Font() {
  delete g_TextDefaultFont;
  g_TextDefaultFont = nullptr;
  if (g_TextDrawFont != nullptr && Font_Get(g_TextFont) != g_TextDrawFont) g_TextDrawFont = nullptr;
}

void GR_Text_Select_Font() {
  g_TextDrawFont = Font_Get(g_TextFont);
  if (g_TextDrawFont == nullptr) {
    GR_Text_Create_Default_Font();
    g_TextDrawFont = g_TextDefaultFont;
  }
}

// --- Splitting -------------------------------------------------------------------------

void GR_Text_Split_Lines(const char* text, int wrapWidth, TStringList* list) {
  list->Clear();
  if (text == nullptr) return;
  // The caller's text stays as it is: the '#' rewrite works on a copy.
  static std::string copy;
  copy.assign(text);
  int n = ReplaceHashNewlines(copy.data());
  if (n <= 0) return;
  std::vector<uint16_t>& s = list->m_Buffer;
  s.resize(static_cast<size_t>(n) + 1);
  // A list kept between operations does not hold on to a huge text's buffer.
  if (s.capacity() > 65536 && s.size() < 4096) s.shrink_to_fit();
  const char* read = copy.c_str();
  for (int i = 0; i < n; ++i) {
    uint16_t c = UTF8_Decode(&read);
    if (c == 0) {  // never past the end of the text
      n = i;
      break;
    }
    s[static_cast<size_t>(i)] = c;
  }
  s[static_cast<size_t>(n)] = 0;
  auto add = [list](int start) { list->m_Lines.push_back(start); };

  if (wrapWidth < 0 || wrapWidth == kNoWrap) {
    for (int a = 0; a < n;) {
      int e = a;
      while (e < n && s[e] != 13 && s[e] != 10) ++e;
      s[e] = 0;
      add(a);
      a = e + 1;
    }
    return;
  }

  const int W = wrapWidth;
  int a = 0;
  while (a < n) {
    int p = a;
    while (p < n && IsSpace(s[p])) ++p;
    // b: where the line would break by the width.
    int b;
    if (p == n) {
      b = n;
    } else if (IsCR(s[p]) || W == 0) {
      b = p;
    } else {
      // Summed wide: a long line of wide glyphs never overflows the sum.
      int64_t sum = 0;
      for (int i = p;; ++i) {
        sum += Advance(s[i]);
        if (sum >= W || i + 1 == n) {
          b = sum > W ? i : i + 1;
          break;
        }
        if (IsCR(s[i + 1])) {
          b = i + 1;
          break;
        }
      }
    }
    if (IsCR(s[b])) {
      s[b] = 0;
      add(a);
      a = b + 1;
      continue;
    }
    if (b == a) break;  // the first character is wider than the width: the rest is left out
    int cut = b;
    if (b != n && !IsSpace(s[b])) {
      // Inside a word: back to the nearest space before it.
      int k = b - 1;
      while (k >= a && !IsSpace(s[k])) --k;
      if (k == a) {
        ++a;
        continue;
      }
      if (k < a) {
        // No space at all: the word stays whole on its own line.
        int e = a + 1;
        while (e < n && !IsSpace(s[e]) && !IsCR(s[e])) ++e;
        s[e] = 0;
        add(a);
        a = e + 1;
        continue;
      }
      cut = k;
    }
    int e = cut;
    while (e > a && IsSpace(s[e - 1])) --e;
    if (e == a) {
      ++a;
      continue;
    }
    s[e] = 0;
    add(a);
    a = e + 1;
  }
}

// --- Measuring ---------------------------------------------------------------------------

int GR_Text_Width(const char* text, int /*separation*/, int wrapWidth) {
  const TStringList& lines = Prepare(text, wrapWidth);
  int widest = 1;
  for (int i = 0; i < lines.Count(); ++i) widest = std::max(widest, g_TextDrawFont->TextWidth(lines.Line(i)));
  return widest;
}

int GR_Text_Height(const char* text, int separation, int wrapWidth) {
  const TStringList& lines = Prepare(text, wrapWidth);
  if (lines.Count() == 0) return 1;
  int step = LineStep(separation);
  return Num::Add32(g_TextDrawFont->TextHeight(), Num::Mul32(step, lines.Count() - 1));
}

// --- Drawing -------------------------------------------------------------------------------

namespace {

// The first line's y for the vertical alignment of count lines.
float AlignTop(float y, int step, int count) {
  int64_t total = static_cast<int64_t>(step) * count;
  switch (g_TextVAlign) {
    case 1: return y - static_cast<float>(total / 2);
    case 2: return y - static_cast<float>(total);
    default: return y;
  }
}

// Draws every line of a straight (unrotated) text; draw(line, x, y).
template <typename DrawLine>
void DrawLines(float x, float y, const char* text, int separation, int wrapWidth, DrawLine draw) {
  const TStringList& lines = Prepare(text, wrapWidth);
  int step = LineStep(separation);
  y = AlignTop(y, step, lines.Count());
  for (int i = 0; i < lines.Count(); ++i) {
    const uint16_t* line = lines.Line(i);
    if (line[0] != 0) draw(line, x + static_cast<float>(AlignOffset(line)), y);
    y += static_cast<float>(step);
  }
}

// Where a scaled line starts for the horizontal alignment, made whole by
// truncation or by rounding.
int TransformedOffset(const uint16_t* line, float xscale, int32_t (*whole)(double)) {
  if (g_TextHAlign != 1 && g_TextHAlign != 2) return 0;
  const float width = static_cast<float>(g_TextDrawFont->TextWidth(line));
  return Num::Neg32(g_TextHAlign == 1 ? whole(xscale * width * 0.5f) : whole(width * xscale));
}

// Draws every line of a scaled and rotated text; the horizontal offset of a
// line is offsetOf(line) and draw(line, x, y) draws it.
template <typename Offset, typename DrawLine>
void DrawLinesTransformed(float x, float y, const char* text, int separation, int wrapWidth, float yscale,
                          float angle, Offset offsetOf, DrawLine draw) {
  const TStringList& lines = Prepare(text, wrapWidth);
  float r = angle * 3.1415927f / 180.0f;
  float s = std::sin(r), c = std::cos(r);
  int step = LineStep(separation);
  float dx = static_cast<float>(step) * s * yscale;
  float dy = static_cast<float>(step) * yscale * c;
  float count = static_cast<float>(lines.Count());
  if (g_TextVAlign == 1) {
    x -= static_cast<float>(Num::RoundToInt32(count * dx * 0.5f));
    y -= static_cast<float>(Num::RoundToInt32(dy * count * 0.5f));
  } else if (g_TextVAlign == 2) {
    x -= static_cast<float>(Num::RoundToInt32(count * dx));
    y -= static_cast<float>(Num::RoundToInt32(count * dy));
  }
  for (int i = 0; i < lines.Count(); ++i) {
    const uint16_t* line = lines.Line(i);
    if (line[0] != 0) {
      float offset = static_cast<float>(offsetOf(line));
      draw(line, x + c * offset, y - s * offset);
    }
    x += dx;
    y += dy;
  }
}

}  // namespace

void GR_Text_Draw(float x, float y, const char* text, int separation, int wrapWidth) {
  Profiler_Begin(0xFFFF00, "Text");
  uint32_t colour = GR_Draw_Get_Color();
  float alpha = GR_Draw_Get_Alpha();
  DrawLines(x, y, text, separation, wrapWidth, [&](const uint16_t* line, float lx, float ly) {
    g_TextDrawFont->Draw(lx, ly, line, colour, alpha);
  });
  Profiler_End();
}

void GR_Text_Draw_Color(float x, float y, const char* text, int separation, int wrapWidth, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float alpha) {
  DrawLines(x, y, text, separation, wrapWidth, [&](const uint16_t* line, float lx, float ly) {
    g_TextDrawFont->DrawColor(lx, ly, line, c1, c2, c3, c4, alpha);
  });
}

void GR_Text_Draw_Transformed(float x, float y, const char* text, int separation, int wrapWidth, float xscale,
                              float yscale, float angle) {
  Profiler_Begin(0xFFFF00, "Text");
  uint32_t colour = GR_Draw_Get_Color();
  float alpha = GR_Draw_Get_Alpha();
  auto offset = [xscale](const uint16_t* line) { return TransformedOffset(line, xscale, Num::TruncToInt32); };
  DrawLinesTransformed(x, y, text, separation, wrapWidth, yscale, angle, offset,
                       [&](const uint16_t* line, float lx, float ly) {
                         g_TextDrawFont->DrawTransformed(lx, ly, line, xscale, yscale, angle, colour, alpha);
                       });
  Profiler_End();
}

void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int separation, int wrapWidth,
                                    float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                    uint32_t c4, float alpha) {
  auto offset = [xscale](const uint16_t* line) { return TransformedOffset(line, xscale, Num::RoundToInt32); };
  DrawLinesTransformed(x, y, text, separation, wrapWidth, yscale, angle, offset,
                       [&](const uint16_t* line, float lx, float ly) {
                         g_TextDrawFont->DrawTransformedColor(lx, ly, line, xscale, yscale, angle, c1, c2, c3, c4,
                                                              alpha);
                       });
}
