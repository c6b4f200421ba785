#include <cmath>
#include <vector>

#include "DrawCapture.h"
#include "Font/Graphics_Text.h"
#include "FontTestSupport.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_Texture.h"

namespace {

// Glyphs A (x 10, 8 wide, advance 9, offset 1) and B (x 20, 8 wide,
// advance 9, offset -1), both 12 high, on a 64 x 32 page image that lies at
// (4, 8) of a 64 x 64 texture.
const std::vector<ChunkGlyph> kGlyphs = {{65, 10, 0, 8, 12, 9, 1}, {66, 20, 0, 8, 12, 9, -1}};

class FontDraw : public DrawFixture {
 protected:
  FontChunk chunk{{"fnt"}, kGlyphs};
  int texture = -1;
  CFontBL* font = nullptr;

  void SetUp() override {
    DrawFixture::SetUp();
    GR_Draw_Init();
    g_DrawDepth = 0;
    Font_DeleteAll();
    TPage_Clear();
    static uint32_t pixels[64 * 32] = {};
    texture = GR_Texture_Create_From_Pixels(64, 32, pixels, sizeof pixels);
    ASSERT_TRUE(chunk.Load());
    ASSERT_TRUE(TPage_Load(chunk.image, chunk.pages.data(), 1));
    TPage_SetTextures(&texture, 1);
    font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetPage(), nullptr);
  }
  void TearDown() override {
    Font_DeleteAll();
    ForgetTextAndTextures();
    DrawFixture::TearDown();
  }
  static std::vector<uint16_t> U16(const char* text) {
    std::vector<uint16_t> units;
    for (; *text != 0; ++text) units.push_back(static_cast<uint8_t>(*text));
    units.push_back(0);
    return units;
  }
};

// The (x, y, u, v) of a quad's top-left and bottom-right vertices (0 and 2).
struct Corners {
  float x0, y0, u0, v0, x1, y1, u1, v1;
};
Corners QuadAt(const std::vector<Vertex2D>& v, size_t glyph) {
  const Vertex2D& a = v[glyph * 6];
  const Vertex2D& b = v[glyph * 6 + 2];
  return {a.x, a.y, a.u, a.v, b.x, b.y, b.u, b.v};
}

TEST_F(FontDraw, GlyphQuadsReachHalfAPixelBeyondEachGlyph) {
  // The record's scales are 2 and 1.5.
  font->Draw(100, 50, U16("AB").data(), 0x123456, 0.5f);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(gl.lastDraw.texcoord);
  ASSERT_EQ(d[0].v2d.size(), 12u);
  Corners a = QuadAt(d[0].v2d, 0), b = QuadAt(d[0].v2d, 1);
  // A: pen 100 + 2 x offset 1, 2 x 8 wide, 1.5 x 12 high.
  EXPECT_FLOAT_EQ(a.x0, 101.5f);
  EXPECT_FLOAT_EQ(a.x1, 118.5f);
  EXPECT_FLOAT_EQ(a.y0, 49.5f);
  EXPECT_FLOAT_EQ(a.y1, 68.5f);
  // Texture coordinates: the glyph on the page at (4, 8), half a page pixel out.
  EXPECT_FLOAT_EQ(a.u0, (10 + 4 - 0.5f) / 64);
  EXPECT_FLOAT_EQ(a.u1, (10 + 4 + 8 + 0.5f) / 64);
  EXPECT_FLOAT_EQ(a.v0, (0 + 8 - 0.5f) / 64);  // the texture is 64 x 64
  EXPECT_FLOAT_EQ(a.v1, (8 + 12 + 0.5f) / 64);
  // B: the pen moved by 2 x A's advance; offset -1 scaled.
  EXPECT_FLOAT_EQ(b.x0, 100 + 18 - 2 - 0.5f);
  EXPECT_EQ(d[0].v2d[0].colour, 0x7F123456u);
  // The six vertices run TL, TR, BR, BR, BL, TL.
  EXPECT_EQ(d[0].v2d[1].y, a.y0);
  EXPECT_EQ(d[0].v2d[1].x, a.x1);
  EXPECT_EQ(d[0].v2d[3].x, a.x1);
  EXPECT_EQ(d[0].v2d[4].x, a.x0);
  EXPECT_EQ(d[0].v2d[4].y, a.y1);
  EXPECT_EQ(d[0].v2d[5].y, a.y0);
}

TEST_F(FontDraw, MissingCharactersDrawNothingAndKeepThePen) {
  font->Draw(0, 0, U16("AzB").data(), 0xFFFFFF, 1);
  auto d = Drawn();
  ASSERT_EQ(d[0].v2d.size(), 18u);
  for (size_t i = 6; i < 12; ++i) {
    EXPECT_EQ(d[0].v2d[i].x, 0.0f);
    EXPECT_EQ(d[0].v2d[i].u, 0.0f);
  }
  EXPECT_FLOAT_EQ(QuadAt(d[0].v2d, 2).x0, 18 - 2 - 0.5f);

  // The transformed form leaves them out and gives their vertices back.
  font->DrawTransformed(0, 0, U16("AzB").data(), 1, 1, 0, 0xFFFFFF, 1);
  d = Drawn();
  ASSERT_EQ(d[0].v2d.size(), 12u);
  EXPECT_FLOAT_EQ(QuadAt(d[0].v2d, 1).x0, 9 - 1 - 0.5f);
}

TEST_F(FontDraw, TinyAnglesDrawStraightAndLargerOnesRotate) {
  font->DrawTransformed(0, 0, U16("A").data(), 1, 1, 0.0005f, 0xFFFFFF, 1);
  Corners straight = QuadAt(Drawn()[0].v2d, 0);
  font->DrawTransformed(0, 0, U16("A").data(), 1, 1, 0.002f, 0xFFFFFF, 1);
  auto d = Drawn();
  Corners turned = QuadAt(d[0].v2d, 0);
  // Straight: every side out by 0.5.  Rotated: top corners up-left by 0.5,
  // bottom corners down-right by 0.5; the glyph hardly turns.
  EXPECT_FLOAT_EQ(straight.x0, 0.5f);
  EXPECT_FLOAT_EQ(straight.x1, 9.5f);
  EXPECT_NEAR(turned.x0, 0.5f, 1e-3);
  EXPECT_NEAR(turned.y0, -0.5f, 1e-3);
  EXPECT_NEAR(turned.x1, 9.5f, 1e-3);
  EXPECT_NEAR(turned.y1, 12.5f, 1e-3);
  EXPECT_NEAR(d[0].v2d[1].x, 8.5f, 1e-3);  // the top-right corner is pulled in, not pushed out
  EXPECT_NEAR(d[0].v2d[4].x, 1.5f, 1e-3);  // the bottom-left corner pushed right

  // A quarter turn: the glyph's top edge runs up the screen.
  font->DrawTransformed(0, 0, U16("A").data(), 1, 1, 90, 0xFFFFFF, 1);
  d = Drawn();
  EXPECT_NEAR(d[0].v2d[0].x, -0.5f, 1e-4);  // TL: offset 1 along the turned x axis
  EXPECT_NEAR(d[0].v2d[0].y, -1.5f, 1e-4);
  EXPECT_NEAR(d[0].v2d[1].y, -9.5f, 1e-4);  // TR: 8 further up
}

TEST_F(FontDraw, ALineLongerThanOneRequestIsDrawnInSeveral) {
  std::vector<uint16_t> text(3001, 'A');
  text.back() = 0;
  font->Draw(0, 0, text.data(), 0xFFFFFF, 1);
  auto d = Drawn();
  const size_t perRequest = size_t(Graphics::GetMaxVerts() / 6);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].v2d.size(), perRequest * 6);
  EXPECT_EQ(d[1].v2d.size(), (3000 - perRequest) * 6);
  // The pen carries on from one request into the next.
  EXPECT_FLOAT_EQ(QuadAt(d[1].v2d, 0).x0, float(perRequest) * 18 + 2 - 0.5f);

  font->DrawTransformed(0, 0, text.data(), 1, 1, 30, 0xFFFFFF, 1);
  d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].v2d.size() + d[1].v2d.size(), 18000u);
}

TEST_F(FontDraw, ColourFormsSpreadCornerColoursOverTheString) {
  font->DrawColor(0, 0, U16("AB").data(), 0x000000, 0x0000FF, 0xFF0000, 0x00FF00, 1);
  auto d = Drawn();
  ASSERT_FALSE(d.empty());
  std::vector<Vertex2D> v;
  for (auto& draw : d) v.insert(v.end(), draw.v2d.begin(), draw.v2d.end());
  ASSERT_EQ(v.size(), 12u);
  // A covers the first half: TL c1, TR halfway along the top, BR halfway
  // along the bottom, BL c4.
  EXPECT_EQ(v[0].colour & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(v[1].colour & 0xFFFFFF, 0x000080u);
  EXPECT_EQ(v[2].colour & 0xFFFFFF, 0x808000u);
  EXPECT_EQ(v[4].colour & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(v[7].colour & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(v[0].colour >> 24, 255u);
}

TEST_F(FontDraw, FontsWithoutAnImageDrawNothing) {
  CFontBL system;
  system.CreateFromSystemFont("", 12, false, false, 32, 127);  // no name: no texture of its own
  system.Draw(0, 0, U16("AB").data(), 0, 1);
  system.DrawColor(0, 0, U16("AB").data(), 0, 0, 0, 0, 1);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(FontDraw, TextWithoutAFontUsesTheBuiltInFont) {
  static uint32_t image[256 * 128] = {};
  g_OverlayFont = Graphics::CreateTextureFromPixels(image, 256, 128, nullptr);
  GR_Text_Set_Font(-1);
  GR_Text_Draw(10, 20, "AB", -1, -1);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  ASSERT_EQ(d[0].v2d.size(), 12u);
  Corners a = QuadAt(d[0].v2d, 0), b = QuadAt(d[0].v2d, 1);
  EXPECT_FLOAT_EQ(a.x0, 9.5f);
  EXPECT_FLOAT_EQ(a.x1, 10 + 11 + 0.5f);  // 'A' is 11 wide
  EXPECT_FLOAT_EQ(a.y1, 20 + 13 + 0.5f);
  EXPECT_FLOAT_EQ(b.x0, 21 - 0.5f);
  EXPECT_FLOAT_EQ(a.u0, (14 - 0.5f) / 256);  // 'A' lies at (14, 32) on the 256 x 128 image
  EXPECT_FLOAT_EQ(a.v0, (32 - 0.5f) / 128);
}

}  // namespace
