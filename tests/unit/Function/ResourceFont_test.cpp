// The font resource built-ins over the font and sprite tables: queries of
// present, added, deleted and never-made fonts, the clamped range of fonts
// named after system fonts, and sprite fonts through the code table, which
// ends at entry 255.
#include "BuiltinTest.h"
#include "Font/Font_Main.h"
#include "Function/Function_Services.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

class ResourceFonts : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Font_DeleteAll();
    Sprite_DeleteAll();
    InitResourceFunctions();
  }
  void TearDown() override {
    Font_DeleteAll();
    Sprite_DeleteAll();
    BuiltinTest::TearDown();
  }

  // A sprite of that many frames whose glyphs need no pixels (fixed width).
  static int32_t FramesSprite(int32_t frames) {
    const int32_t index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->frameCount = frames;
    sprite->width = 8;
    sprite->height = 10;
    return index;
  }
  static std::vector<uint16_t> Codes(int32_t font) {
    std::vector<uint16_t> codes;
    for (const CFontGlyph& g : Font_Get(font)->Glyphs()) codes.push_back(g.code);
    return codes;
  }
};

TEST_F(ResourceFonts, QueriesOfPresentAddedDeletedAndMissingFonts) {
  const int32_t present = Font_Add("Serif", 9, true, false, 32, 127);
  const int32_t added = static_cast<int32_t>(Real("font_add", {S("Sans"), R(12), R(0), R(0.5), R(-5), R(400)}));
  const int32_t deleted = Font_Add("Gone", 10, false, false, 32, 127);
  EXPECT_EQ(Real("font_delete", {R(deleted)}), 1);
  struct Case {
    int32_t index;
    const char* name;
    const char* fontname;
    double exists, size, bold, italic, first, last;
  } cases[] = {
      {present, "__newfont0", "Serif", 1, 9, 1, 0, 32, 127},
      {added, "__newfont1", "Sans", 1, 12, 0, 1, 0, 255},
      {deleted, "<undefined>", "", 0, -1, -1, -1, -1, -1},
      {500, "<undefined>", "", 0, -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Text("font_get_name", {R(c.index)}), c.name);
    EXPECT_EQ(Text("font_get_fontname", {R(c.index)}), c.fontname);
    EXPECT_EQ(Real("font_exists", {R(c.index)}), c.exists);
    EXPECT_EQ(Real("font_get_size", {R(c.index)}), c.size);
    EXPECT_EQ(Real("font_get_bold", {R(c.index)}), c.bold);
    EXPECT_EQ(Real("font_get_italic", {R(c.index)}), c.italic);
    EXPECT_EQ(Real("font_get_first", {R(c.index)}), c.first);
    EXPECT_EQ(Real("font_get_last", {R(c.index)}), c.last);
  }
  struct Misuse {
    const char* name;
    std::vector<CValue> args;
    const char* message;
  } misuses[] = {
      {"font_replace", {R(deleted), S("Sans"), R(12), R(0), R(0), R(32), R(127)}, "Trying to replace non-existing font."},
      {"font_delete", {R(deleted)}, "Trying to delete non-existing font."},
      {"font_add_sprite", {R(77), R(32), R(0), R(0)}, "Trying to create font from non-existing sprite."},
      {"font_replace_sprite", {R(present), R(77), R(32), R(0), R(0)}, "Trying to replace font from non-existing sprite."},
  };
  for (const Misuse& m : misuses) {
    CallWith(m.name, m.args);
    EXPECT_EQ(Reported(), m.message) << m.name;
  }
  EXPECT_FALSE(Font_Exists(deleted));  // a failed replace leaves the slot empty
}

TEST_F(ResourceFonts, SpriteFontsTakeTheirCharactersFromTheCodeTableUpToItsEnd) {
  const int32_t sprite = FramesSprite(10);
  const int32_t font = static_cast<int32_t>(Real("font_add_sprite", {R(sprite), R(250), R(0), R(0)}));
  // Entries 250 to 255 and the space every sprite font gets (glyphs are
  // kept in code order).
  EXPECT_EQ(Codes(font), (std::vector<uint16_t>{' ', 250, 251, 252, 253, 254, 255}));
  // Replacing takes the codes themselves: all ten frames.
  EXPECT_EQ(Real("font_replace_sprite", {R(font), R(sprite), R(250), R(0), R(0)}), 1);
  EXPECT_EQ(Codes(font).size(), 11u);
  EXPECT_EQ(Codes(font).back(), 259);
  const int32_t ext = static_cast<int32_t>(Real("font_add_sprite_ext", {R(sprite), S("ab c"), R(0), R(0)}));
  EXPECT_EQ(Codes(ext), (std::vector<uint16_t>{' ', 'a', 'b', 'c'}));
}

}  // namespace
