// The text layer (see Graphics_Text.h): font and alignment state, line
// splitting with word wrapping, measuring, and drawing line by line.
#include "Graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Base/Common.h"
#include "Base/UTF8.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Profiler.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/Numbers.h"

// The chosen font index; -1 stands for the built-in default font. Any index for which Font_Get
// gives no font falls back to the default in GR_Text_Select_Font.
int32_t g_TextFont = -1;
// Horizontal alignment: 1 centres each line on x and 2 ends it at x (see AlignOffset); anything
// else starts it at x.
int32_t g_TextHAlign = 0;
// Vertical alignment: 1 centres the block of lines on y and 2 ends it at y (see AlignTop).
int32_t g_TextVAlign = 0;
// The font chosen by the last GR_Text_Select_Font. Advance, LineStep and every draw read it, so
// each operation selects before using it.
CFontBL* g_TextDrawFont = nullptr;
// Made at most once, by GR_Text_Create_Default_Font, and owned here until
// GR_Text_Free_Default_Font.
CFontBL* g_TextDefaultFont = nullptr;

// The built-in font image's texture, made by the debug overlay's set-up or
// here, whichever needs it first.
extern GLTexture* g_OverlayFont;

// clang-format off
const uint8_t g_DefaultFontGlyphs[106 * 4] = {
  // 32-47
  255, 2, 7, 13,   7, 2, 7, 13,   16, 2, 7, 13,   24, 2, 12, 13,  37, 2, 10, 13,  48, 2, 15, 13,
  64, 2, 11, 13,   76, 2, 9, 13,  86, 2, 7, 13,   94, 2, 7, 13,   102, 2, 10, 13, 113, 2, 10, 13,
  124, 2, 7, 13,   132, 2, 5, 13, 138, 2, 6, 13,  145, 2, 9, 13,
  // 48-63
  0, 17, 11, 13,   12, 17, 10, 13,  23, 17, 10, 13,  34, 17, 9, 13,   45, 17, 11, 13,  57, 17, 10, 13,
  68, 17, 10, 13,  79, 17, 10, 13,  90, 17, 11, 13,  102, 17, 10, 13, 113, 17, 6, 13,  120, 17, 6, 13,
  127, 17, 9, 13,  137, 17, 10, 13, 148, 17, 10, 13, 159, 17, 9, 13,
  // 64-79
  0, 32, 13, 13,   14, 32, 11, 13,  26, 32, 11, 13,  38, 32, 10, 13,  49, 32, 11, 13,  61, 32, 10, 13,
  72, 32, 10, 13,  83, 32, 10, 13,  94, 32, 11, 13,  106, 32, 5, 13,  112, 32, 9, 13,  122, 32, 10, 13,
  133, 32, 10, 13, 144, 32, 12, 13, 157, 32, 12, 13, 170, 32, 11, 13,
  // 80-95
  1, 48, 11, 15,   13, 48, 11, 15,  25, 48, 10, 15,  36, 48, 10, 15,  47, 48, 10, 15,  58, 48, 11, 15,
  70, 48, 10, 15,  81, 48, 15, 15,  97, 48, 11, 15,  109, 48, 10, 15, 120, 48, 10, 15, 131, 48, 6, 15,
  138, 48, 11, 15, 150, 48, 6, 15,  157, 48, 9, 15,  167, 48, 10, 15,
  // 96-111
  1, 65, 9, 14,    11, 65, 9, 14,   21, 65, 11, 14,  33, 65, 9, 14,   43, 65, 10, 14,  54, 65, 11, 14,
  66, 65, 8, 14,   75, 65, 10, 14,  86, 65, 11, 14,  98, 65, 5, 14,   104, 65, 7, 14,  112, 65, 9, 14,
  123, 65, 5, 14,  129, 65, 15, 14, 145, 65, 10, 14, 156, 65, 10, 14,
  // 112-127
  1, 81, 10, 15,   12, 81, 10, 15,  23, 81, 8, 15,   33, 81, 8, 15,   42, 81, 8, 15,   52, 81, 8, 15,
  62, 81, 11, 15,  74, 81, 13, 15,  88, 81, 10, 15,  99, 81, 10, 15,  110, 81, 9, 15,  120, 81, 8, 15,
  129, 81, 4, 15,  134, 81, 8, 15,  143, 81, 8, 15,  152, 81, 14, 15,
  // 128-135
  13, 104, 11, 13, 26, 104, 13, 13, 39, 104, 12, 13, 51, 104, 11, 13, 66, 104, 18, 13, 86, 104, 12, 13,
  100, 104, 16, 13, 118, 104, 14, 13,
  // 136, 137
  134, 103, 13, 13, 0, 0, 0, 0,
};
// clang-format on

namespace {

// A wrap width equal to this, like a negative one, turns off wrapping in GR_Text_Split_Lines.
constexpr int kNoWrap = 10000000;

bool IsSpace(uint16_t c) { return c == ' '; }
bool IsCR(uint16_t c) { return c == 13; }

// With no font selected, every character advances 0.
int Advance(uint16_t c) { return g_TextDrawFont != nullptr ? g_TextDrawFont->GetCharShift(c) : 0; }

// The line step: the separation, or the font's line height when negative.
int LineStep(int separation) { return separation < 0 ? g_TextDrawFont->TextHeight() : separation; }

// Selects the font and splits the text: the common start of every operation.
void Prepare(const char* text, int wrapWidth, TStringList* lines) {
  GR_Text_Select_Font();
  GR_Text_Split_Lines(text, wrapWidth, lines);
}

// Where a line starts relative to the given x for the horizontal alignment.
int AlignOffset(int width) {
  // For example, a 101-pixel line centred starts 50 pixels left of x, and right-aligned it starts
  // 101 pixels left.
  switch (g_TextHAlign) {
    case 1: return -(width / 2);
    case 2: return -width;
    default: return 0;
  }
}

}  // namespace

// An unknown index makes sure the default font exists and selects it through -1.
void GR_Text_Set_Font(int index) {
  if (Font_Exists(index)) {
    g_TextFont = index;
  } else {
    GR_Text_Create_Default_Font();
    g_TextFont = -1;
  }
}

// Any value other than 1 or 2 becomes 0.
void GR_Text_Set_HAlign(int value) { g_TextHAlign = value == 1 || value == 2 ? value : 0; }
void GR_Text_Set_VAlign(int value) { g_TextVAlign = value == 1 || value == 2 ? value : 0; }

void GR_Text_Create_Default_Font() {
  if (g_TextDefaultFont != nullptr) return;
  // The texture is shared with the debug overlay, so whichever runs first makes it from embedded
  // image 15. It is registered in the texture table at the font image's 256 x 128 size.
  if (g_OverlayFont == nullptr) g_OverlayFont = EmbeddedImage_CreateTexture(15);
  int texture = GR_Texture_Add(g_OverlayFont, 256, 128);
  g_TextDefaultFont = new CFontBL();
  // The glyph table holds four bytes per character code from 32 to 137.
  g_TextDefaultFont->CreateDefault(g_DefaultFontGlyphs, 32, 137, texture);
}

void GR_Text_Free_Default_Font() {
  delete g_TextDefaultFont;
  g_TextDefaultFont = nullptr;
  // If the drawn font was the default just deleted, the pointer is cleared so that no draw reaches
  // freed memory before the next select.
  if (g_TextDrawFont != nullptr && Font_Get(g_TextFont) != g_TextDrawFont) g_TextDrawFont = nullptr;
}

void GR_Text_Select_Font() {
  // This is run before every split, measure and draw, so a font change or a deleted font takes
  // effect at the next call.
  g_TextDrawFont = Font_Get(g_TextFont);
  if (g_TextDrawFont == nullptr) {
    GR_Text_Create_Default_Font();
    g_TextDrawFont = g_TextDefaultFont;
  }
}

// --- Splitting -------------------------------------------------------------------------

void GR_Text_Split_Lines(const char* text, int wrapWidth, TStringList* list) {
  // The list is always emptied, so null text, or text whose rewrite yields no characters, gives
  // zero lines.
  list->Clear();
  if (text == nullptr) return;
  // The caller's text stays as it is: the '#' rewrite works on a copy.
  std::string copy(text);
  // The count returned here bounds the decode loop below; the decoded buffer holds at most that
  // many characters.
  int n = ReplaceHashNewlines(copy.data());
  if (n <= 0) return;
  std::vector<uint16_t>& s = list->m_Buffer;
  // The extra slot guarantees that s[n] can always take the terminating 0, even when the last line
  // runs to the end.
  s.resize(static_cast<size_t>(n) + 1);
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
  // A line is recorded as its start index into m_Buffer; it ends at a 0 written into the buffer in
  // place.
  auto add = [list](int start) { list->m_Lines.push_back(start); };

  // Without wrapping, both code 13 and code 10 end a line. For example, "ab\ncd" (n = 5) writes 0
  // at 2 and 5 and records starts 0 and 3. A trailing newline adds no empty last line.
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
  // In this wrapping path only code 13 ends a line. Each pass measures from the first non-space p,
  // though the recorded line starts at a, leading spaces included.
  while (a < n) {
    int p = a;
    while (p < n && IsSpace(s[p])) ++p;
    // b: where the line would break by the width.
    int b;
    // If only spaces remain, the break is at the end. A 13 at p, or a width of 0, breaks before p.
    if (p == n) {
      b = n;
    } else if (IsCR(s[p]) || W == 0) {
      b = p;
    } else {
      // The sum stops once it reaches the width or the text ends. A character that overshoots is
      // left out, while one that lands exactly on the width stays in. For example, with W = 20 and
      // advances 8, 8, 8, the sums 8, 16, 24 give b = p + 2, so two characters fit.
      int sum = 0;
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
    // The 13 becomes this line's terminator, and the next line starts after it.
    if (IsCR(s[b])) {
      s[b] = 0;
      add(a);
      a = b + 1;
      continue;
    }
    if (b == a) break;  // the first character is wider than the width: the rest is left out
    int cut = b;
    // The break falls inside a word. For example, "ab cd" with 8-pixel characters and W = 30 gives
    // b = 3 ('c'); the space at 2 becomes the cut, the line is "ab", and the next line starts at
    // 3.
    if (b != n && !IsSpace(s[b])) {
      // Inside a word: back to the nearest space before it.
      int k = b - 1;
      while (k >= a && !IsSpace(s[k])) --k;
      // If the only space found is at the line's start, a moves one character on and the width is
      // measured again.
      if (k == a) {
        ++a;
        continue;
      }
      if (k < a) {
        // No space at all: the word stays whole on its own line.
        int e = a + 1;
        while (e < n && !IsSpace(s[e]) && !IsCR(s[e])) ++e;
        // The word's end becomes the terminator; it can be s[n], which is already 0.
        s[e] = 0;
        add(a);
        a = e + 1;
        continue;
      }
      cut = k;
    }
    // Trailing spaces before the cut are trimmed, and the next line starts one past the new
    // terminator.
    int e = cut;
    while (e > a && IsSpace(s[e - 1])) --e;
    // If the line would hold only spaces, a moves on by one instead of recording an empty line.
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
  // The separation is ignored. The widest line sets the result, which is at least 1 even for empty
  // text.
  TStringList lines;
  Prepare(text, wrapWidth, &lines);
  int widest = 1;
  for (int i = 0; i < lines.Count(); ++i) widest = std::max(widest, g_TextDrawFont->TextWidth(lines.Line(i)));
  return widest;
}

int GR_Text_Height(const char* text, int separation, int wrapWidth) {
  TStringList lines;
  Prepare(text, wrapWidth, &lines);
  // Empty text measures 1. Otherwise the result is the first line's full height plus one step per
  // further line; for example, a 16-pixel font, separation -1 and 3 lines give 16 + 16 * 2 = 48.
  if (lines.Count() == 0) return 1;
  int step = LineStep(separation);
  return Num::Add32(g_TextDrawFont->TextHeight(), Num::Mul32(step, lines.Count() - 1));
}

// --- Drawing -------------------------------------------------------------------------------

namespace {

// The first line's y for the vertical alignment of count lines.
float AlignTop(float y, int step, int count) {
  // The 64-bit product guards against overflow. For example, a step of 16 over 3 lines centred
  // moves the top up by 24.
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
  TStringList lines;
  Prepare(text, wrapWidth, &lines);
  int step = LineStep(separation);
  y = AlignTop(y, step, lines.Count());
  for (int i = 0; i < lines.Count(); ++i) {
    const uint16_t* line = lines.Line(i);
    // Empty lines draw nothing but still move y on by a step.
    if (line[0] != 0) draw(line, x + static_cast<float>(AlignOffset(g_TextDrawFont->TextWidth(line))), y);
    y += static_cast<float>(step);
  }
}

// Draws every line of a scaled and rotated text; the horizontal offset of a
// line is offset(width) and draw(line, x, y) draws it.
template <typename Offset, typename DrawLine>
void DrawLinesTransformed(float x, float y, const char* text, int separation, int wrapWidth, float yscale,
                          float angle, Offset offsetOf, DrawLine draw) {
  TStringList lines;
  Prepare(text, wrapWidth, &lines);
  // The angle is in degrees. Each line moves by (step * yscale * sin, step * yscale * cos). For
  // example, at 0 degrees with yscale 2 and a step of 16, each line is 32 pixels below the last.
  float r = angle * 3.1415927f / 180.0f;
  float s = std::sin(r), c = std::cos(r);
  int step = LineStep(separation);
  float dx = static_cast<float>(step) * s * yscale;
  float dy = static_cast<float>(step) * yscale * c;
  float count = static_cast<float>(lines.Count());
  // Centring moves the start back along the line direction by half of all lines' total offset,
  // rounded; bottom alignment moves it back by the whole total.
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
      // The horizontal alignment offset is applied along the rotated x axis, as (cos * offset,
      // -sin * offset).
      float offset = static_cast<float>(offsetOf(g_TextDrawFont->TextWidth(line)));
      draw(line, x + c * offset, y - s * offset);
    }
    x += dx;
    y += dy;
  }
}

}  // namespace

void GR_Text_Draw(float x, float y, const char* text, int separation, int wrapWidth) {
  // The drawing is wrapped in a yellow "Text" profiler marker. The colour variants add no marker.
  Profiler_Begin(0xFFFF00, "Text");
  // The colour and alpha are read once and used for every line.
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
  // This truncates half or all of the scaled line width, whereas GR_Text_Draw_Transformed_Color
  // rounds it with Num::RoundToInt32. For example, width 101 centred at xscale 1 gives -50 here.
  auto offset = [xscale](int w) -> int {
    switch (g_TextHAlign) {
      case 1: return -Num::TruncToInt32(xscale * static_cast<float>(w) * 0.5f);
      case 2: return -Num::TruncToInt32(static_cast<float>(w) * xscale);
      default: return 0;
    }
  };
  DrawLinesTransformed(x, y, text, separation, wrapWidth, yscale, angle, offset,
                       [&](const uint16_t* line, float lx, float ly) {
                         g_TextDrawFont->DrawTransformed(lx, ly, line, xscale, yscale, angle, colour, alpha);
                       });
  Profiler_End();
}

void GR_Text_Draw_Transformed_Color(float x, float y, const char* text, int separation, int wrapWidth,
                                    float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                    uint32_t c4, float alpha) {
  // This rounds the scaled width, where the plain transformed draw truncates it, so a centred line
  // can start a pixel apart between the two.
  auto offset = [xscale](int w) -> int {
    switch (g_TextHAlign) {
      case 1: return -Num::RoundToInt32(xscale * static_cast<float>(w) * 0.5f);
      case 2: return -Num::RoundToInt32(static_cast<float>(w) * xscale);
      default: return 0;
    }
  };
  DrawLinesTransformed(x, y, text, separation, wrapWidth, yscale, angle, offset,
                       [&](const uint16_t* line, float lx, float ly) {
                         g_TextDrawFont->DrawTransformedColor(lx, ly, line, xscale, yscale, angle, c1, c2, c3, c4,
                                                              alpha);
                       });
}
