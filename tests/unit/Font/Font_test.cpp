/*
 * Tests for the global font table and for CFontBL fonts built from a chunk image, from a system
 * font and from sprite frames. Each test starts with an empty table, a fake sprite source and
 * console capture installed by the fixture, and the teardown removes them in reverse. Chunk
 * loading is checked for table slots, names, font fields and glyph advances, and eleven corrupted
 * chunks must each fail with a console message and leave no fonts behind. The table tests cover
 * slot numbering, default names, deleting, replacing and out-of-range indices. The sprite tests
 * trace how frame boxes and separation become glyph advances and offsets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FontTestSupport.h"
#include "Platform/Console.h"
#include "Support/Runner_GameImage.h"

namespace {

class Fonts : public ::testing::Test {
 protected:
  // Read by the sprite-font tests through Font_SetSprites; each test sets frames, width, height
  // and boxes before building a font.
  CFakeFontSprites sprites;
  std::string console;
  void SetUp() override {
    Font_DeleteAll();
    Font_SetSprites(&sprites);
    Console_SetCapture(&console);
  }
  void TearDown() override {
    Console_SetCapture(nullptr);
    Font_DeleteAll();
    Font_SetSprites(nullptr);
  }
};

// The glyph fields used below are code, x, w, h, shift and offset, so 'A' advances 9 and stands 12
// high and 'B' has offset -1.
const std::vector<ChunkGlyph> kGlyphs = {{32, 0, 0, 4, 10, 5, 0}, {65, 10, 0, 8, 12, 9, 1}, {66, 20, 0, 8, 11, 9, -1}};

TEST_F(Fonts, ChunkRecordsFillTheTable) {
  // The null middle name leaves slot 1 empty, so the count is still 3.
  FontChunk chunk({"fnt_main", nullptr, "fnt_Small"}, kGlyphs);
  ASSERT_TRUE(chunk.Load()) << console;
  EXPECT_EQ(Font_GetCount(), 3);
  EXPECT_FALSE(Font_Exists(1));  // an empty slot: no font, no name
  EXPECT_STREQ(Font_GetName(1), "<undefined>");
  EXPECT_STREQ(Font_GetName(0), "fnt_main");
  EXPECT_EQ(Font_Find("fnt_Small"), 2);
  // The lookup is case-sensitive, so "fnt_small" does not match "fnt_Small".
  EXPECT_EQ(Font_Find("fnt_small"), -1);  // case counts

  const CFontBL* f = Font_Get(0);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->GetName(), "Sans");
  EXPECT_EQ(f->GetSize(), 14);
  EXPECT_TRUE(f->GetBold());
  EXPECT_FALSE(f->GetItalic());
  EXPECT_EQ(f->GetFirst(), 32);  // range word 0x03020020
  EXPECT_EQ(f->GetCharset(), 2);
  EXPECT_EQ(f->GetAntialias(), 2);
  EXPECT_EQ(f->GetLast(), 127);
  EXPECT_EQ(f->GetXScale(), 2.0f);
  EXPECT_EQ(f->GetYScale(), 1.5f);
  EXPECT_EQ(f->GetBitmapWidth(), 64);  // the page entry's size
  EXPECT_EQ(f->GetBitmapHeight(), 32);
  EXPECT_EQ(f->TextHeight(), 12);      // the tallest glyph
  ASSERT_EQ(f->Glyphs().size(), 3u);
  EXPECT_EQ(f->Glyphs()[2].offset, -1);

  // Advances: a missing character counts with the lowest glyph's.
  const uint16_t ab[] = {'A', 'B', 0}, azb[] = {'A', 'z', 'B', 0};
  // 'A' advances 9 and 'B' advances 9, so 9 + 9 = 18.
  EXPECT_EQ(f->TextWidth(ab), 18);
  // 'z' has no glyph and takes the space glyph's advance of 5, giving 9 + 5 + 9 = 23.
  EXPECT_EQ(f->TextWidth(azb), 23);
  EXPECT_EQ(f->FindGlyph('z'), nullptr);
  EXPECT_EQ(f->FindGlyph('B')->x, 20);

  // Charset and antialias are taken only when their bytes are non-zero.
  FontChunk plain({"f"}, kGlyphs, 0x00000041);
  ASSERT_TRUE(plain.Load());
  EXPECT_EQ(Font_Get(0)->GetFirst(), 65);
  EXPECT_EQ(Font_Get(0)->GetCharset(), 0);
  EXPECT_EQ(Font_Get(0)->GetAntialias(), 0);
}

TEST_F(Fonts, MalformedChunksAreRefused) {
  const struct {
    const char* what;
    void (*spoil)(FontChunk&);
  } cases[] = {
      {"glyph offset outside the file", [](FontChunk& c) { c.b.Patch(c.records[0] + 44, 0x7FFFFFF0); }},
      {"zero glyph offset", [](FontChunk& c) { c.b.Patch(c.records[0] + 48, 0); }},
      {"glyph count past the end", [](FontChunk& c) { c.b.Patch(c.records[0] + 40, 1000000); }},
      {"negative glyph count", [](FontChunk& c) { c.b.Patch(c.records[0] + 40, 0xFFFFFFFF); }},
      {"huge glyph count", [](FontChunk& c) { c.b.Patch(c.records[0] + 40, 0x40000001); }},
      {"page entry outside the file", [](FontChunk& c) { c.b.Patch(c.records[0] + 28, c.b.Here() - 4); }},
      {"family name outside the file", [](FontChunk& c) { c.b.Patch(c.records[0] + 4, 0xFFFFFF00); }},
      {"unterminated name", [](FontChunk& c) {
         c.b.Patch(c.records[0], c.b.Here() - 1);
         c.b.bytes.back() = 'x';
       }},
      {"record outside the file", [](FontChunk& c) { c.b.Patch(c.body + 4, c.b.Here() - 8); }},
      {"no room for the code page", [](FontChunk& c) { c.size = 4 + 4 + 100; }},
      {"offset list past the chunk", [](FontChunk& c) { c.b.Patch(c.body, 5000); }},
  };
  // Each case spoils a fresh chunk, so one corruption never carries into the next case.
  for (const auto& c : cases) {
    FontChunk chunk({"fnt_main"}, kGlyphs);
    c.spoil(chunk);
    console.clear();
    EXPECT_FALSE(chunk.Load()) << c.what;
    EXPECT_NE(console.find("Bad game data: "), std::string::npos) << c.what;
    // A refused chunk leaves the table empty, with no partly loaded fonts.
    EXPECT_EQ(Font_GetCount(), 0) << c.what;
  }
}

TEST_F(Fonts, TableAddsReplacesAndDeletes) {
  // With an empty table, slots are numbered from 0 in the order fonts are added.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Font_Add("Sans", 12, false, false, 32, 127), i);
  EXPECT_EQ(Font_Add("Sans", 12, false, false, 32, 127), 7);
  EXPECT_STREQ(Font_GetName(7), "__newfont7");
  EXPECT_TRUE(Font_Delete(2));
  EXPECT_FALSE(Font_Delete(2));
  EXPECT_FALSE(Font_Exists(2));
  EXPECT_STREQ(Font_GetName(2), "<undefined>");
  EXPECT_EQ(Font_Find("__newfont2"), -1);  // empty slots are skipped
  // Deleted slots are not reused; the new font goes after the last slot, at 8.
  EXPECT_EQ(Font_AddSpriteExt(0, "A", true, 0), 8);  // appended, never into the empty slot

  EXPECT_TRUE(Font_Replace(7, "Mono", 9, true, true, 0, 10));
  EXPECT_STREQ(Font_GetName(7), "__newfont7");  // the name stays
  EXPECT_STREQ(Font_Get(7)->GetName(), "Mono");
  EXPECT_TRUE(Font_ReplaceSpriteExt(2, 0, "AB", true, 0));  // an emptied slot in range can be replaced
  EXPECT_TRUE(Font_Exists(2));
  // There are nine slots (0 to 8), so 9 is the first index past the end, as is -1.
  for (int bad : {-1, 9, 100}) {
    EXPECT_FALSE(Font_Replace(bad, "Sans", 12, false, false, 0, 0)) << bad;
    EXPECT_FALSE(Font_ReplaceSprite(bad, 0, 65, false, 0)) << bad;
    EXPECT_FALSE(Font_Delete(bad)) << bad;
    EXPECT_EQ(Font_Get(bad), nullptr) << bad;
  }
  EXPECT_EQ(Font_GetFirst(nullptr), 0);
  EXPECT_EQ(Font_GetFontName(nullptr), nullptr);
}

TEST_F(Fonts, SystemFontsAreBlankOnThisPlatform) {
  CFontBL f;
  // The out-of-range first and last characters (-5 and 300) do not survive: the font reports 0 to
  // 255.
  f.CreateFromSystemFont("Sans", 12, true, false, -5, 300);
  EXPECT_EQ(f.GetFirst(), 0);
  EXPECT_EQ(f.GetLast(), 255);
  EXPECT_EQ(f.GetAntialias(), 3);
  EXPECT_STREQ(f.GetName(), "Sans");
  EXPECT_EQ(f.GetBitmapWidth(), 512);
  EXPECT_EQ(f.GetBitmap().size(), 512u * 512u);
  EXPECT_TRUE(f.Glyphs().empty());
  const uint16_t text[] = {'H', 'i', 0};
  EXPECT_EQ(f.TextWidth(text), 0);
  EXPECT_EQ(f.TextHeight(), 0);
}

TEST_F(Fonts, SpriteFontsTakeOneGlyphPerFrame) {
  sprites.frames = 10;
  sprites.width = 10;
  sprites.height = 12;
  // Boxes read as left, top, right, bottom: frame 0 spans 2 to 8, so it is 6 wide with offset -2.
  sprites.boxes = {{2, 0, 8, 12}, {0, 0, 10, 12}, {1, 0, 4, 12}, {0, 0, 6, 12}};
  CFontBL f;
  f.CreateFromSprite(0, "ABC", true, 1);
  ASSERT_EQ(f.Glyphs().size(), 4u);  // A, B, C and an added space
  EXPECT_EQ(f.GetFirst(), 32);
  EXPECT_EQ(f.GetLast(), 36);
  EXPECT_EQ(f.TextHeight(), 12);
  const CFontGlyph* a = f.FindGlyph('A');
  // For a sprite glyph, w holds the frame number: 'A' is frame 0, 'B' frame 1.
  EXPECT_EQ(a->w, 0);  // frame 0
  EXPECT_EQ(a->shift, 7);  // box width 6 + separation 1
  EXPECT_EQ(a->offset, -2);
  // Frame 2 spans 1 to 4, so 3 + separation 1 = 4.
  EXPECT_EQ(f.FindGlyph('C')->shift, 4);
  // 'B' fills its whole 10-wide frame, so its advance is 10 + 1 = 11, the largest of 7, 11 and 4.
  EXPECT_EQ(f.FindGlyph(' ')->shift, 11);  // the widest of A, B and C

  f.CreateFromSprite(0, "A B", true, 0);  // a given space keeps its own frame
  EXPECT_EQ(f.Glyphs().size(), 3u);
  // The space is frame 1, 10 wide with separation 0.
  EXPECT_EQ(f.FindGlyph(' ')->shift, 10);
  EXPECT_EQ(f.FindGlyph(' ')->w, 1);

  f.CreateFromSprite(0, "", true, 0);
  ASSERT_EQ(f.Glyphs().size(), 1u);
  EXPECT_EQ(f.Glyphs()[0].shift, -999);

  f.CreateFromSprite(0, "ABC", false, 2);  // not proportional: the whole frame
  // The 10-pixel frame width plus separation 2 gives 12, and the box offsets are ignored.
  EXPECT_EQ(f.FindGlyph('A')->shift, 12);
  EXPECT_EQ(f.FindGlyph('A')->offset, 0);
  f.CreateFromSprite(0, "ABC", false, 2147483647);  // the advance keeps the low 16 bits of width + separation
  // 10 + 2147483647 = 0x80000009, whose low 16 bits are 9.
  EXPECT_EQ(f.FindGlyph('A')->shift, 9);

  sprites.frames = 2;
  f.CreateFromSprite(0, "ABC", false, 0);  // more characters than frames
  // Only frames 0 and 1 exist, so 'C' gets no glyph, but the space is still added.
  EXPECT_EQ(f.FindGlyph('C'), nullptr);
  EXPECT_NE(f.FindGlyph(' '), nullptr);

  f.CreateFromSprite(5, "ABC", false, 0);  // no such sprite: no glyphs
  EXPECT_TRUE(f.Glyphs().empty());
  EXPECT_EQ(f.GetSprite(), -1);
}

TEST_F(Fonts, SpriteFontCharactersComeFromTheCodePage) {
  sprites.frames = 3;
  FontChunk chunk({"f"}, kGlyphs);
  ASSERT_TRUE(chunk.Load());
  int i = Font_AddSprite(0, 65, false, 0);
  for (uint16_t c : {0x141, 0x142, 0x143}) EXPECT_NE(Font_Get(i)->FindGlyph(c), nullptr) << c;
  ASSERT_TRUE(Font_ReplaceSprite(i, 0, 65, false, 0));
  for (uint16_t c : {'A', 'B', 'C'}) EXPECT_NE(Font_Get(i)->FindGlyph(c), nullptr) << c;

  // Frames past the table's 256 entries stand for their own codes.
  sprites.frames = 4;
  i = Font_AddSprite(0, 254, false, 0);
  // Starting at 254, the first two frames map through the code page to 0x1FE and 0x1FF, and the
  // frames for 256 and 257 keep their own codes.
  for (uint16_t c : {0x1FE, 0x1FF, 256, 257}) EXPECT_NE(Font_Get(i)->FindGlyph(c), nullptr) << c;
  i = Font_AddSprite(0, -3, false, 0);  // before the table as well
  // Starting at -3, the first three frames take the 16-bit forms of -3 to -1, and frame 3
  // (character 0) maps through the code page to 0x100.
  for (uint16_t c : {0xFFFD, 0xFFFE, 0xFFFF, 0x100}) EXPECT_NE(Font_Get(i)->FindGlyph(c), nullptr) << c;
}

}  // namespace
