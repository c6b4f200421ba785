// Fonts made by the game builder, from a TrueType file and from a glyph
// sheet, checked through what the runtime loads: the font table, the glyph
// tables, and the glyph pixels on the texture pages.
#include <json-c/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Brickpack.h"
#include "Code/Code_Constant.h"
#include "Font/Font_Main.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "LoaderFixture.h"
#include "TestSupport.h"

namespace {

const char* const kTrueType = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontPack : public LoaderTest {
 protected:
  std::string folder = TestTempDir() + "brickpack_fonts/";

  void SetUp() override {
    LoaderTest::SetUp();
    std::filesystem::create_directories(folder);
    // A 16 x 8 glyph sheet: columns 0-3 opaque red, the rest transparent.
    PackImage sheet;
    sheet.width = 16;
    sheet.height = 8;
    sheet.pixels.assign(16 * 8, 0);
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 4; x++) sheet.pixels[size_t(y * 16 + x)] = 0xFF0000FF;
    std::vector<uint8_t> png;
    ASSERT_TRUE(PNG_Encode(sheet.pixels.data(), 16, 8, &png));
    std::ofstream(folder + "sheet.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  }
  void TearDown() override {
    Font_DeleteAll();
    PNG_FreeImage();
    GR_Texture_Free_All();
    TPage_Clear();
    LoaderTest::TearDown();
  }

  // Builds a game of one room with the given "fonts" array; false with the
  // builder's message.
  bool Pack(const std::string& fonts, std::vector<uint8_t>* file, std::string* error) {
    std::ofstream(folder + "game.json") << R"({"name": "fonts", "rooms": [{"name": "r"}], "fonts": )" << fonts << "}";
    PackGame game;
    std::vector<uint8_t> debug;
    return Pack_ReadDescription(folder + "game.json", &game, error) && Pack_Build(game, true, file, &debug, error);
  }

  // The alpha of the page pixel at (x, y) of a font's glyph image.
  static int Alpha(const CFontBL* font, int x, int y) {
    const TPageEntry* page = font->GetPage();
    GLTexture* texture = page != nullptr ? GR_Texture_Get_Object(page->texture) : nullptr;
    if (texture == nullptr) return -1;
    bool freeAfter = false;
    const uint32_t* px = texture->GetPixels(&freeAfter);
    int alpha = px != nullptr ? int(px[size_t((page->y + y) * texture->Width() + page->x + x)] >> 24) : -1;
    if (freeAfter) PNG_FreeImage();
    return alpha;
  }
};

TEST_F(FontPack, TrueTypeAndSheetFontsLoadWithTheirGlyphs) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Pack(std::string(R"([{"name": "fnt_sans", "file": ")") + kTrueType +
                       R"(", "size": 16, "first": 32, "last": 126, "bold": true},
                      {"name": "fnt_sheet", "image": "sheet.png", "family": "Blocks",
                       "glyphs": [{"char": "b", "x": 8, "y": 0, "w": 8, "h": 8},
                                  {"code": 97, "x": 0, "y": 0, "w": 4, "h": 8, "shift": 5, "offset": 1}]}])",
                   &file, &error))
      << error;
  ASSERT_TRUE(BothPasses(file)) << capture.Text();
  ASSERT_EQ(Font_GetCount(), 2);
  EXPECT_EQ(Font_Find("fnt_sheet"), 1);

  const CFontBL* sans = Font_Get(0);
  EXPECT_STREQ(sans->GetName(), "DejaVu Sans");
  EXPECT_EQ(sans->GetSize(), 16);
  EXPECT_TRUE(sans->GetBold());
  EXPECT_EQ(sans->GetFirst(), 32);
  EXPECT_EQ(sans->GetLast(), 126);
  EXPECT_EQ(sans->GetAntialias(), 3);
  EXPECT_EQ(sans->Glyphs().size(), 95u);
  const CFontGlyph* a = sans->FindGlyph('A');
  const CFontGlyph* i = sans->FindGlyph('i');
  ASSERT_NE(a, nullptr);
  ASSERT_NE(i, nullptr);
  EXPECT_GT(a->shift, i->shift);        // a proportional font
  EXPECT_EQ(a->h, sans->TextHeight());  // every box spans the line
  EXPECT_GT(sans->TextHeight(), 16);
  // 'A' is drawn in its box on the page.
  int covered = 0;
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++) covered += Alpha(sans, a->x + x, a->y + y) > 128;
  EXPECT_GT(covered, 20);
  EXPECT_EQ(sans->FindGlyph(' ')->w, 0);

  const CFontBL* sheet = Font_Get(1);
  EXPECT_STREQ(sheet->GetName(), "Blocks");
  EXPECT_EQ(sheet->GetFirst(), 'a');  // the table's lowest and highest characters
  EXPECT_EQ(sheet->GetLast(), 'b');
  ASSERT_EQ(sheet->Glyphs().size(), 2u);
  EXPECT_EQ(sheet->Glyphs()[0].code, 'a');  // sorted for the lookup
  EXPECT_EQ(sheet->FindGlyph('a')->shift, 5);
  EXPECT_EQ(sheet->FindGlyph('a')->offset, 1);
  EXPECT_EQ(sheet->FindGlyph('b')->shift, 8);  // the box's width by default
  EXPECT_EQ(Alpha(sheet, 1, 1), 255);  // the sheet lies on its page untrimmed
  EXPECT_EQ(Alpha(sheet, 9, 1), 0);

  EXPECT_EQ(Font_CodePage(200), 200);  // each 8-bit code stands for itself
}

TEST_F(FontPack, BadFontsAreRefusedWithAMessage) {
  const struct {
    std::string fonts;
    const char* message;
  } cases[] = {
      {R"([{"file": "x.ttf"}])", "a font must be an object with \"name\""},
      {R"([{"name": "f"}])", "needs either a \"file\""},
      {R"([{"name": "f", "file": "x.ttf", "image": "sheet.png"}])", "needs either a \"file\""},
      {R"([{"name": "f", "file": "missing.ttf"}])", "cannot read the font file"},
      {R"([{"name": "f", "file": "sheet.png"}])", "cannot read the font file"},
      {R"([{"name": "f", "file": "x.ttf", "size": 0}])", "\"size\" must be from 1"},
      {R"([{"name": "f", "file": "x.ttf", "first": 100, "last": 50}])", "\"last\" is below \"first\""},
      {R"([{"name": "f", "image": "sheet.png"}])", "needs a \"glyphs\" array"},
      {R"([{"name": "f", "image": "sheet.png", "glyphs": [{"x": 0}]}])", "needs \"char\" or \"code\""},
      {R"([{"name": "f", "image": "sheet.png", "glyphs": [{"char": "ab"}]}])", "must be one character"},
      {R"([{"name": "f", "image": "sheet.png", "glyphs": [{"char": "a", "x": 10, "w": 8}]}])", "lies outside the image"},
      {R"([{"name": "f", "image": "sheet.png", "glyphs": [{"char": "a"}, {"code": 97}]}])", "two glyphs for character 97"},
      {R"([{"name": "f", "image": "missing.png", "glyphs": [{"char": "a"}]}])", "font \"f\": "},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(Pack(c.fonts, &file, &error)) << c.fonts;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.fonts << ": " << error;
  }
}

// The compiler reads the game's names through lookups into the game being
// built; after the build the process has its own lookups again, so no later
// compilation reads a game that is gone.
TEST_F(FontPack, ABuildGivesTheProcessItsNameLookupsBack) {
  ConstantResourceFinder before[eCRK_Count];
  std::copy(std::begin(g_ConstantResourceFinders), std::end(g_ConstantResourceFinders), before);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Pack(std::string(R"([{"name": "fnt_a", "file": ")") + kTrueType + R"("}])", &file, &error)) << error;
  for (int kind = 0; kind < eCRK_Count; ++kind) EXPECT_EQ(g_ConstantResourceFinders[kind], before[kind]) << kind;
}

}  // namespace
