#include <string>
#include <vector>

#include "DrawCapture.h"
#include "Font/Graphics_Text.h"
#include "FontTestSupport.h"
#include "Graphics/Graphics_Draw.h"

namespace {

class Text : public DrawFixture {
 protected:
  CFakeFontSprites sprites;
  void SetUp() override {
    DrawFixture::SetUp();
    GR_Draw_Init();
    Font_DeleteAll();
    Font_SetSprites(&sprites);
    GR_Text_Set_HAlign(0);
    GR_Text_Set_VAlign(0);
    GR_Text_Set_Font(Font_Append(FixedAdvanceFont(10)));
  }
  void TearDown() override {
    GR_Text_Set_Font(-1);
    Font_DeleteAll();
    ForgetTextAndTextures();
    Font_SetSprites(nullptr);
    DrawFixture::TearDown();
  }
  static std::vector<std::string> Lines(const char* text, int wrap) {
    GR_Text_Select_Font();
    TStringList list;
    GR_Text_Split_Lines(text, wrap, &list);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(Narrow(list.Line(i)));
    return out;
  }
  // A sprite font whose characters each advance by `advance` pixels and are
  // 15 high; the current font from here on.
  void UseSpriteFont(const char* characters, int advance) {
    sprites.frames = 20;
    sprites.width = advance;
    sprites.height = 15;
    GR_Text_Set_Font(Font_AddSpriteExt(0, characters, false, 0));
  }
};

using L = std::vector<std::string>;

TEST_F(Text, SplittingBreaksWrapsAndEscapes) {
  const struct {
    const char* text;
    int wrap;
    L lines;
  } cases[] = {
      // Every character advances 10.
      {"hello world", 60, {"hello", "world"}},
      {"hello world", 110, {"hello world"}},
      {"hello world", 100, {"hello", "world"}},  // the line would end inside 'world'
      {"aaa  bbb", 60, {"aaa", " bbb"}},         // one leading space stays with the next line
      {"aaaaaaaaaa bb", 50, {"aaaaaaaaaa", "bb"}},  // a word wider than the width stays whole
      {"  hello world", 50, {"  hello", "world"}},
      {"abc", 5, {}},  // the first character is wider than the width
      {"abc", 0, {}},
      {"#abc", 0, {""}},
      {"a b c d e f", 30, {"a b", "c d", "e f"}},
      {"aaaaaaaaaa#bb cc", 50, {"aaaaaaaaaa", "bb cc"}},
      {"     ", 50, {}},
      {"a\nb", 100, {"a\nb"}},  // with wrapping only CR ends a line
      // No wrapping.
      {"a#b", -1, {"a", "b"}},
      {"a\r\nb", -1, {"a", "", "b"}},
      {"a#", -1, {"a"}},
      {"a\\#b", -1, {"a#b"}},
      {"\r\r\r", -1, {"", "", ""}},
      {"a\nb", 10000000, {"a", "b"}},  // this width means no wrapping
      {"", -1, {}},
      {"h\xC3\xA9llo", -1, {"h\xE9llo"}},  // one unit per character
      {"ab\xE3", -1, {"ab"}},  // a form cut short by the end of the text is not read past it
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.wrap), c.lines) << '"' << c.text << "\" " << c.wrap;
  EXPECT_EQ(Lines(nullptr, -1), L{});
}

// Glyphs 32767 wide: a line of 65538 of them and a space already reaches the
// widest wrap width, so the text breaks there (the running sum of advances
// must not wrap around).
TEST_F(Text, WrappingMeasuresLinesWiderThan32Bits) {
  UseSpriteFont("W b", 32767);
  std::string text(65538, 'W');
  text += " b";
  EXPECT_EQ(GR_Text_Height(text.c_str(), 10, 2147483647), 15 + 10);
}

TEST_F(Text, TheCallersTextIsNeverRewritten) {
  char text[] = "a\\#b#c";
  EXPECT_EQ(Lines(text, -1), (L{"a#b", "c"}));
  EXPECT_STREQ(text, "a\\#b#c");
  GR_Text_Draw(0, 0, text, -1, -1);
  EXPECT_STREQ(text, "a\\#b#c");
}

TEST_F(Text, Measuring) {
  EXPECT_EQ(GR_Text_Width("", -1, -1), 1);
  EXPECT_EQ(GR_Text_Height("", -1, -1), 1);
  EXPECT_EQ(GR_Text_Width(nullptr, -1, -1), 1);
  EXPECT_EQ(GR_Text_Width("ab#abcd#a", -1, -1), 40);
  EXPECT_EQ(GR_Text_Height("a#b#c", 20, -1), 55);
  EXPECT_EQ(GR_Text_Height("a#b#c", -1, -1), 45);
  EXPECT_EQ(GR_Text_Height("     ", -1, 50), 1);
  EXPECT_EQ(GR_Text_Width("hello world", -1, 60), 50);

  // Without a font: the built-in font.
  GR_Text_Set_Font(-1);
  EXPECT_EQ(GR_Text_Width("AB", -1, -1), 22);
  EXPECT_EQ(GR_Text_Height("AB", -1, -1), 15);
  // A character the font lacks counts with the lowest glyph's advance (the
  // space, 7).
  EXPECT_EQ(GR_Text_Width("A\xC3\xA9", -1, -1), 18);

  // A font deleted after it was chosen: the built-in font stands in.
  GR_Text_Set_Font(Font_Append(FixedAdvanceFont(3)));
  EXPECT_EQ(GR_Text_Width("AB", -1, -1), 6);
  Font_Delete(g_TextFont);
  EXPECT_EQ(GR_Text_Width("AB", -1, -1), 22);
  EXPECT_NE(g_TextFont, -1);
}

TEST_F(Text, AlignmentSettings) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 0}, {-1, 0}};
  for (auto [given, kept] : cases) {
    GR_Text_Set_HAlign(given);
    GR_Text_Set_VAlign(given);
    EXPECT_EQ(g_TextHAlign, kept) << given;
    EXPECT_EQ(g_TextVAlign, kept) << given;
  }
}

// Where each line's first glyph lands with centre alignment, for lines 5 and
// 7 pixels wide, in each of the three drawing forms.
TEST_F(Text, CentredLinesRoundAsEachFormDoes) {
  UseSpriteFont("abcdefg", 1);
  GR_Text_Set_HAlign(1);
  const struct {
    const char* form;
    float five, seven;
  } cases[] = {{"plain", 98, 97}, {"transformed", 98, 97}, {"transformed colour", 98, 96}};
  for (const auto& c : cases) {
    for (auto [text, expected] : {std::pair{"abcde", c.five}, std::pair{"abcdefg", c.seven}}) {
      sprites.drawn.clear();
      std::string form = c.form;
      if (form == "plain") GR_Text_Draw(100, 0, text, -1, -1);
      if (form == "transformed") GR_Text_Draw_Transformed(100, 0, text, -1, -1, 1, 1, 0);
      if (form == "transformed colour") GR_Text_Draw_Transformed_Color(100, 0, text, -1, -1, 1, 1, 0, 0, 0, 0, 0, 1);
      ASSERT_FALSE(sprites.drawn.empty()) << c.form;
      EXPECT_EQ(sprites.drawn[0].x, expected) << c.form << " " << text;
    }
  }
  GR_Text_Set_HAlign(2);
  sprites.drawn.clear();
  GR_Text_Draw(100, 0, "abcde", -1, -1);
  EXPECT_EQ(sprites.drawn[0].x, 95);
}

TEST_F(Text, VerticalAlignmentAndLineSteps) {
  UseSpriteFont("abc", 1);
  GR_Text_Set_VAlign(1);
  // Three lines of 15: up by 45 / 2 = 22 in both forms (22.5 rounds to even).
  for (bool transformed : {false, true}) {
    sprites.drawn.clear();
    if (transformed) {
      GR_Text_Draw_Transformed(0, 100, "a#b#c", -1, -1, 1, 1, 0);
    } else {
      GR_Text_Draw(0, 100, "a#b#c", -1, -1);
    }
    ASSERT_EQ(sprites.drawn.size(), 3u);
    EXPECT_EQ(sprites.drawn[0].y, 78) << transformed;
    EXPECT_EQ(sprites.drawn[1].y, 93) << transformed;
    EXPECT_EQ(sprites.drawn[2].y, 108) << transformed;
  }
  GR_Text_Set_VAlign(2);
  sprites.drawn.clear();
  GR_Text_Draw(0, 100, "a##c", 20, -1);  // an empty line still takes its step
  ASSERT_EQ(sprites.drawn.size(), 2u);
  EXPECT_EQ(sprites.drawn[0].y, 40);
  EXPECT_EQ(sprites.drawn[1].y, 80);

  // Rotated a quarter turn: lines step along x, scaled by the y scale.
  GR_Text_Set_VAlign(0);
  sprites.drawn.clear();
  GR_Text_Draw_Transformed(0, 0, "a#b", 10, -1, 1, 2, 90);
  ASSERT_EQ(sprites.drawn.size(), 2u);
  EXPECT_NEAR(sprites.drawn[1].x, 20, 1e-4);
  EXPECT_NEAR(sprites.drawn[1].y, 0, 1e-4);
}

TEST_F(Text, ColoursSpreadAlongEachLine) {
  UseSpriteFont("ab", 1);
  GR_Text_Draw_Color(0, 0, "ab#a", -1, -1, 0x000000, 0x0000FF, 0xFF0000, 0x00FF00, 0.5f);
  ASSERT_EQ(sprites.drawn.size(), 3u);
  const auto& a = sprites.drawn[0];
  const auto& b = sprites.drawn[1];
  EXPECT_EQ(a.c1, 0x000000u);
  EXPECT_EQ(a.c2, 0x000080u);  // halfway along the top (127.5 rounds to even 128)
  EXPECT_EQ(a.c3, 0x808000u);  // halfway from c4 to c3 along the bottom
  EXPECT_EQ(a.c4, 0x00FF00u);
  EXPECT_EQ(b.c2, 0x0000FFu);
  EXPECT_EQ(b.c3, 0xFF0000u);
  EXPECT_EQ(sprites.drawn[2].c2, 0x0000FFu);  // each line spreads the colours over itself
  EXPECT_EQ(a.alpha, 0.5f);

  // A line whose advances sum to 0 takes the start colours.
  UseSpriteFont("ab", 0);
  sprites.drawn.clear();
  GR_Text_Draw_Color(0, 0, "ab", -1, -1, 0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 1);
  ASSERT_EQ(sprites.drawn.size(), 2u);
  for (const auto& d : sprites.drawn) {
    EXPECT_EQ(d.c1, 0x0000FFu);
    EXPECT_EQ(d.c2, 0x0000FFu);
    EXPECT_EQ(d.c3, 0x123456u);
    EXPECT_EQ(d.c4, 0x123456u);
  }
}

}  // namespace
