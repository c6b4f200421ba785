// The textured-quad emitters against the recording GL: the vertices each
// placement writes, by texture id and by texture page entry.
#include <cmath>
#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"
#include "Graphics_API/Graphics_Texture.h"

namespace {

struct Draw {
  GLenum mode;
  std::vector<Vertex2D> v;
};

class Emitters : public GraphicsFixture {
 protected:
  int page = -1;  // a 256 x 256 page texture
  TPageEntry frame{};

  void SetUp() override {
    GraphicsFixture::SetUp();
    gl.keepVertices = true;
    std::vector<uint32_t> px(256 * 256, 0xFFFFFFFF);
    page = GR_Texture_Create_From_Pixels(256, 256, px.data(), int(px.size() * 4));
    // An untrimmed 32 x 32 frame at (32, 64) of the page.
    frame = {32, 64, 32, 32, 0, 0, 32, 32, 32, 32, int16_t(page)};
  }
  void TearDown() override {
    GR_Texture_Free_All();
    GraphicsFixture::TearDown();
  }

  // Everything drawn so far, one entry per draw call.
  std::vector<Draw> Drawn() {
    Graphics::Flush();
    std::vector<Draw> out;
    for (const auto& d : gl.drawn) {
      Draw draw{d.mode, std::vector<Vertex2D>(d.bytes.size() / sizeof(Vertex2D))};
      memcpy(draw.v.data(), d.bytes.data(), d.bytes.size());
      out.push_back(draw);
    }
    gl.drawn.clear();
    return out;
  }
  // The one quad drawn (4 fan or 6 list vertices).
  std::vector<Vertex2D> One() {
    auto d = Drawn();
    EXPECT_EQ(d.size(), 1u);
    return d.empty() ? std::vector<Vertex2D>() : d[0].v;
  }
};

void ExpectAt(const Vertex2D& v, float x, float y, const char* what) {
  EXPECT_FLOAT_EQ(v.x, x) << what;
  EXPECT_FLOAT_EQ(v.y, y) << what;
}

TEST_F(Emitters, PageExtPlacesTheStoredImageByOffsetsAndTargetSize) {
  struct Case {
    int16_t xOffset, targetWidth;
    float left, right;
  } cases[] = {{0, 32, 100 - 16, 100 + 16}, {4, 24, 100 - 12, 100 + 12}};
  for (const Case& c : cases) {
    TPageEntry e = frame;
    e.width = c.targetWidth;
    e.xOffset = c.xOffset;
    e.targetWidth = c.targetWidth;
    GR_TPage_Draw_Ext(&e, 16, 16, 100, 50, 1, 1, 0, 0x0000FF, 1);
    auto v = One();
    ASSERT_EQ(v.size(), 6u);
    ExpectAt(v[0], c.left, 34, "TL");
    ExpectAt(v[1], c.right, 34, "TR");
    ExpectAt(v[2], c.right, 66, "BR");
    ExpectAt(v[3], c.right, 66, "BR again");
    ExpectAt(v[4], c.left, 66, "BL");
    ExpectAt(v[5], c.left, 34, "TL again");
    // The page rectangle's texture coordinates, colour with alpha byte.
    EXPECT_FLOAT_EQ(v[0].u, 32.0f / 256);
    EXPECT_FLOAT_EQ(v[0].v, 64.0f / 256);
    EXPECT_FLOAT_EQ(v[2].u, float(32 + c.targetWidth) / 256);
    EXPECT_FLOAT_EQ(v[2].v, 96.0f / 256);
    EXPECT_EQ(v[0].colour, 0xFF0000FFu);
  }
}

TEST_F(Emitters, IdExtIsAFanHalfAPixelUpAndLeft) {
  std::vector<uint32_t> px(32 * 32, 0xFFFFFFFF);
  int id = GR_Texture_Create_From_Pixels(32, 32, px.data(), int(px.size() * 4));
  GR_Texture_Draw_Ext(id, 16, 16, 100, 50, 1, 1, 0, 0xFFFFFF, 1);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].mode, GLenum(GL_TRIANGLE_FAN));
  ASSERT_EQ(d[0].v.size(), 4u);
  ExpectAt(d[0].v[0], 83.5f, 33.5f, "TL");
  ExpectAt(d[0].v[2], 115.5f, 65.5f, "BR");
  EXPECT_FLOAT_EQ(d[0].v[2].u, 0.5f);  // 32 of a 64-pixel texture
}

TEST_F(Emitters, SmallAnglesBelowTheThresholdDrawAxisAligned) {
  struct Case {
    const char* what;
    float angle;
    bool general;
    bool aligned;
  } cases[] = {{"ext 0.0005", 0.0005f, false, true},
               {"ext 0.005", 0.005f, false, false},
               {"general 0.005", 0.005f, true, true},
               {"general 0.02", 0.02f, true, false}};
  for (const Case& c : cases) {
    if (c.general)
      GR_Texture_Draw_General(page, 0, 0, 32, 32, 100, 100, 1, 1, c.angle, 0, 0, 0, 0, 1);
    else
      GR_Texture_Draw_Ext(page, 0, 0, 100, 100, 1, 1, c.angle, 0, 1);
    auto v = One();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].y == v[1].y, c.aligned) << c.what;
  }
}

TEST_F(Emitters, RotationTurnsCounterClockwiseOnTheScreen) {
  GR_TPage_Draw_Ext(&frame, 0, 0, 100, 100, 1, 1, float(M_PI / 2), 0, 1);
  auto v = One();
  ASSERT_EQ(v.size(), 6u);
  ExpectAt(v[0], 100, 100, "TL");
  // The top-right corner (32, 0) goes up: X = x + 32 cos a, Y = y - 32 sin a.
  EXPECT_NEAR(v[1].x, 100, 1e-4);
  EXPECT_NEAR(v[1].y, 68, 1e-4);
}

TEST_F(Emitters, AlphaIsTruncatedOrRoundedAsEachEmitterSays) {
  struct Case {
    float alpha;
    uint32_t truncated, rounded;
  } cases[] = {{1.0f, 255, 255}, {0.5f, 127, 128}, {-1.0f, 0, 0}, {2.0f, 255, 255}, {NAN, 0, 0}};
  for (const Case& c : cases) {
    GR_TPage_Draw_Ext(&frame, 0, 0, 0, 0, 1, 1, 0, 0x123456, c.alpha);
    GR_TPage_Draw_General(&frame, 0, 0, 32, 32, 0, 0, 1, 1, 0, 0x123456, 0, 0, 0, c.alpha);
    auto d = Drawn();
    ASSERT_EQ(d.size(), 1u);  // both are lists on one page: one draw call
    ASSERT_EQ(d[0].v.size(), 12u);
    EXPECT_EQ(d[0].v[0].colour, c.truncated << 24 | 0x123456) << c.alpha;
    EXPECT_EQ(d[0].v[6].colour, c.rounded << 24 | 0x123456) << c.alpha;
  }
}

TEST_F(Emitters, IdTilingCoversTheViewFromTheColumnBeforeIt) {
  std::vector<uint32_t> px(64 * 64, 0xFFFFFFFF);
  int id = GR_Texture_Create_From_Pixels(64, 64, px.data(), int(px.size() * 4));
  GR_Texture_Draw_Tiled(id, 0, 0, 100, 10, 1, 1, true, false, 0, 0, 640, 480, 0xFFFFFF, 1);
  auto d = Drawn();
  std::vector<float> columns;
  for (const Draw& draw : d) {
    EXPECT_FLOAT_EQ(draw.v[0].y, 9.5f);  // one row, not tiled vertically
    columns.push_back(draw.v[0].x + 0.5f);
  }
  std::vector<float> expected;
  for (float X = -28; X < 640; X += 64) expected.push_back(X);
  EXPECT_EQ(columns, expected);
  EXPECT_EQ(columns.back(), 612);
}

TEST_F(Emitters, PageTilingStepsByTheUntrimmedSize) {
  // A 32 x 32 image trimmed to 16 x 16 at (8, 8): tiles every 32 pixels,
  // each quad 16 x 16 at the tile's offset.
  TPageEntry e = {32, 64, 16, 16, 8, 8, 16, 16, 32, 32, int16_t(page)};
  GR_TPage_Draw_Tiled(&e, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);  // lists on one page join one draw call
  const auto& v = d[0].v;
  ASSERT_EQ(v.size() % 6, 0u);
  std::vector<std::pair<float, float>> tiles;
  for (size_t i = 0; i < v.size(); i += 6) {
    // BL, TL, TR, TR, BR, BL.
    EXPECT_FLOAT_EQ(v[i].y - v[i + 1].y, 16);
    EXPECT_FLOAT_EQ(v[i + 2].x - v[i + 1].x, 16);
    tiles.push_back({v[i + 1].x, v[i + 1].y});
  }
  // From one column and row before the first that reaches the view.
  std::vector<std::pair<float, float>> expected;
  for (float X : {-56.0f, -24.0f, 8.0f, 40.0f})
    for (float Y : {-56.0f, -24.0f, 8.0f, 40.0f}) expected.push_back({X, Y});
  EXPECT_EQ(tiles, expected);
  // The right edge is pulled in by half a page pixel, the bottom is not.
  EXPECT_FLOAT_EQ(v[2].u, (32 + 16 - 0.5f) / 256);
  EXPECT_FLOAT_EQ(v[0].v, (64 + 16) / 256.0f);
}

TEST_F(Emitters, FarAwayViewsAndNonsenseNumbersEndTheTilingWalk) {
  GR_TPage_Draw_Tiled(&frame, 0, 0, 0, 0, 1, 1, true, true, 1e18f, 0, 64, 64, 0xFFFFFF, 1);
  GR_Texture_Draw_Tiled(page, 0, 0, NAN, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1);
  GR_TPage_Draw_Tiled(&frame, 0, 0, INFINITY, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1);
  Drawn();  // returns at all: nothing hangs
}

TEST_F(Emitters, PartsAreClippedToTheTrimmedImage) {
  // The stored image covers (8, 8, 16, 16) of a 32 x 32 image.
  TPageEntry e = {32, 64, 16, 16, 8, 8, 16, 16, 32, 32, int16_t(page)};
  // A part starting 4 pixels left of the stored image: the quad moves right
  // by trunc(4 x 1.5) = 6 and samples from the stored image's left edge.
  GR_TPage_Draw_Part(&e, 4, 8, 12, 8, 100, 100, 1.5f, 1, 0, 0xFFFFFF, 1);
  auto v = One();
  ASSERT_EQ(v.size(), 6u);
  ExpectAt(v[0], 106, 100, "TL");
  EXPECT_FLOAT_EQ(v[1].x - v[0].x, 8 * 1.5f);  // 12 - 4 pixels remain
  EXPECT_FLOAT_EQ(v[0].u, 32.0f / 256);
  EXPECT_FLOAT_EQ(v[1].u, 40.0f / 256);
  // A part wholly inside the trimmed-away border draws nothing.
  GR_TPage_Draw_Part(&e, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  GR_TPage_Draw_General(&e, 24, 0, 8, 32, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Emitters, ZeroSizesAreRepairedInTheEntries) {
  int id = GR_Texture_Create_From_Pixels(0, 0, nullptr, 0);
  GR_Texture_Draw_Ext(id, 0, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  auto v = One();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_FLOAT_EQ(v[2].x - v[0].x, 8);
  EXPECT_EQ(GR_Texture_Get_Entry(id)->width, 8);
  TPageEntry e = frame;
  e.targetWidth = 0;
  GR_TPage_Draw_Simple(&e, 0, 0);
  v = One();
  EXPECT_FLOAT_EQ(v[1].x - v[0].x, 1);
  EXPECT_EQ(e.targetWidth, 1);
}

TEST_F(Emitters, NothingIsDrawnWithoutAValidTexture) {
  TPageEntry e = frame;
  e.texture = 999;
  GR_TPage_Draw_Simple(&e, 0, 0);
  GR_TPage_Draw_Ext(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1);
  GR_Texture_Draw(-1, 0, 0);
  GR_Texture_Draw_Part(12345, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Emitters, SimpleAndPosDrawTheStoredImage) {
  TPageEntry e = {32, 64, 16, 16, 8, 4, 16, 16, 32, 32, int16_t(page)};
  GR_TPage_Draw_Simple(&e, 100, 200);
  GR_TPage_Draw_Pos(&e, 0, 0, 10, 1, 11, 12, -1, 9, 0x00FF00, 0.5f);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  const auto& v = d[0].v;
  ASSERT_EQ(v.size(), 12u);
  ExpectAt(v[0], 108, 204, "simple TL");
  ExpectAt(v[2], 124, 220, "simple BR");
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);  // white with the draw alpha
  // Pos stretches the stored image over the four points, offsets ignored.
  ExpectAt(v[6], 0, 0, "P1");
  ExpectAt(v[8], 11, 12, "P3");
  ExpectAt(v[10], -1, 9, "P4");
  EXPECT_FLOAT_EQ(v[10].u, 32.0f / 256);
  EXPECT_FLOAT_EQ(v[10].v, 80.0f / 256);
  EXPECT_EQ(v[6].colour, 0x7F00FF00u);
  // The simple draws take the draw alpha that game code set, byte for byte.
  g_DrawAlpha = 0x80;
  GR_TPage_Draw_Simple(&e, 0, 0);
  GR_Texture_Draw(page, 0, 0);
  g_DrawAlpha = 255;
  d = Drawn();
  ASSERT_EQ(d.size(), 1u);  // two lists of one texture: one draw call
  ASSERT_EQ(d[0].v.size(), 12u);
  EXPECT_EQ(d[0].v[0].colour, 0x80FFFFFFu);
  EXPECT_EQ(d[0].v[6].colour, 0x80FFFFFFu);
}

}  // namespace
