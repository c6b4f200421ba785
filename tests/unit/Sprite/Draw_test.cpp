// Sprite drawing against the recording GL: view culling, the placements
// that draw nothing, and runs of one page's sprites in one draw call.
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Run/Run_RoomDraw.h"
#include "SpriteFixture.h"

namespace {

// Fixture: one 8x8 white sprite with a culling radius of 20, drawn into a 640x480 region, with the
// recording GL keeping each draw's vertex bytes in gl.drawn.
class SpriteDraw : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // Without kept vertices, Drawn() and the colour and texture checks would have no bytes to
    // read.
    gl.keepVertices = true;
    std::unique_ptr<TBitmap> frame(Bitmap(8, 8, [](int, int) { return 0xFFFFFFFFu; }));
    sprite.CreateFromBitmap(frame.get(), false, false, false, true, 4, 4, true);
    // Culling tests the radius against the region: at x -20 the reach is -20 + 20 = 0, still on
    // the left edge, while -25 gives -5 and is culled; y 501 - 20 = 481 lies past 480.
    sprite.radius = 20;
    g_DrawRegion = {0, 0, 640, 480};
  }
  void TearDown() override {
    // The wide region is restored so later tests never cull.
    g_DrawRegion = {-1000000000, -1000000000, 1000000000, 1000000000};
    g_SurfaceTarget = -1;
    g_SurfaceTargetActive = 0;
    g_3DEnabled = 0;
    sprite.Clear();
    SpriteTest::TearDown();
  }
  // Vertices drawn since the last call.
  size_t Drawn() {
    // Flushing first moves batched vertices into gl.drawn; the count is each record's bytes
    // divided by the vertex size.
    Graphics::Flush();
    size_t n = 0;
    for (const auto& d : gl.drawn) n += d.bytes.size() / sizeof(Vertex2D);
    gl.drawn.clear();
    return n;
  }
  CSprite sprite;
};

// Scales multiply the radius: xscale 3 gives 60, so -60 reaches 0 and -61 does not, and yscale -3
// counts by its size (700 - 60 = 640). The general form scales per axis: yscale 2 reaches from -40
// to 0, but x -21 with xscale 1 falls short. A surface target and an active projection skip
// culling for the simple form only, 3D skips it, and stretched draws never cull.
TEST_F(SpriteDraw, FarOutsideTheRegionNothingIsDrawn) {
  struct Case {
    const char* what;
    std::function<void(const CSprite&)> draw;
    uint8_t surfaceActive, in3D;
    int32_t surface;
    bool drawn;
  } cases[] = {
      {"simple, 25 left of a radius of 20", [](const CSprite& s) { s.Draw(0, -25, 100); }, 0, 0, -1, false},
      {"simple, 20 left", [](const CSprite& s) { s.Draw(0, -20, 100); }, 0, 0, -1, true},
      {"simple, 21 below", [](const CSprite& s) { s.Draw(0, 100, 501); }, 0, 0, -1, false},
      {"simple, on a surface", [](const CSprite& s) { s.Draw(0, -1000, 100); }, 0, 0, 0, true},
      {"simple, surface projection", [](const CSprite& s) { s.Draw(0, -1000, 100); }, 1, 0, -1, true},
      {"extended, xscale 3, 61 left", [](const CSprite& s) { s.DrawExt(0, -61, 100, 3, 1, 0, 0xFFFFFF, 1); }, 0, 0, -1,
       false},
      {"extended, xscale 3, 60 left", [](const CSprite& s) { s.DrawExt(0, -60, 100, 3, 1, 0, 0xFFFFFF, 1); }, 0, 0, -1,
       true},
      {"extended, yscale -3 counts too", [](const CSprite& s) { s.DrawExt(0, 700, 100, 1, -3, 0, 0xFFFFFF, 1); }, 0, 0,
       -1, true},
      {"extended, on a surface it still culls", [](const CSprite& s) { s.DrawExt(0, -61, 100, 3, 1, 0, 0xFFFFFF, 1); },
       0, 0, 0, false},
      {"extended, in 3D mode", [](const CSprite& s) { s.DrawExt(0, -5000, 100, 1, 1, 0, 0xFFFFFF, 1); }, 0, 1, -1, true},
      {"general, yscale 2 reaches 40 up",
       [](const CSprite& s) { s.DrawGeneral(0, 0, 0, 8, 8, 100, -40, 1, 2, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1); },
       0, 0, -1, true},
      {"general, but not 20 left",
       [](const CSprite& s) { s.DrawGeneral(0, 0, 0, 8, 8, -21, 100, 1, 2, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1); },
       0, 0, -1, false},
      {"stretched never culls", [](const CSprite& s) { s.DrawStretched(0, -5000, 0, 8, 8, 0xFFFFFF, 1); }, 0, 0, -1,
       true},
  };
  // The globals are set before each draw; TearDown puts them back.
  for (const Case& c : cases) {
    g_SurfaceTargetActive = c.surfaceActive;
    g_3DEnabled = c.in3D;
    g_SurfaceTarget = c.surface;
    c.draw(sprite);
    // Drawn() also clears gl.drawn, so each case counts only its own vertices.
    EXPECT_EQ(Drawn() > 0, c.drawn) << c.what;
  }
}

TEST_F(SpriteDraw, PlacementsThatDrawNothing) {
  struct Case {
    const char* what;
    std::function<void(const CSprite&)> draw;
  } cases[] = {
      {"stretched to a width of 0", [](const CSprite& s) { s.DrawStretched(0, 10, 10, 0, 8, 0xFFFFFF, 1); }},
      {"stretched to a negative height", [](const CSprite& s) { s.DrawStretched(0, 10, 10, 8, -1, 0xFFFFFF, 1); }},
  };
  for (const Case& c : cases) {
    c.draw(sprite);
    EXPECT_EQ(Drawn(), 0u) << c.what;
  }
  // A sprite without frames draws nothing at all.
  CSprite empty;
  // frameCount is 0 here, so every placement returns before drawing.
  empty.Draw(0, 10, 10);
  empty.DrawExt(0, 10, 10, 1, 1, 0, 0, 1);
  empty.DrawTiled(0, 0, 0, 1, 1, true, true, 0, 0, 640, 480, 0xFFFFFF, 1);
  EXPECT_EQ(Drawn(), 0u);
  // The four-corner placement needs page entries.
  CSprite textured;
  // This sprite borrows the fixture's texture but has no page entries.
  textured.frameCount = 1;
  textured.width = textured.height = 8;
  textured.textures = {sprite.textures[0]};
  textured.Draw(0, 10, 10);
  EXPECT_GT(Drawn(), 0u);
  // Without page entries the four-corner placement draws nothing, while Draw still draws from the
  // texture.
  textured.DrawPos(0, 0, 0, 8, 0, 8, 8, 0, 8, 1);
  EXPECT_EQ(Drawn(), 0u);
  sprite.DrawPos(0, 0, 0, 8, 0, 8, 8, 0, 8, 1);
  // With page entries it draws two triangles of three vertices.
  EXPECT_EQ(Drawn(), 6u);
  // The borrowed texture entry is dropped before textured is destroyed.
  textured.textures.clear();
}

// The four-corner placement is white with the current draw alpha, whatever
// alpha it is given.
TEST_F(SpriteDraw, FourCornersTakeTheDrawAlphaNotTheirOwn) {
  const struct {
    float drawAlpha, given;
    uint32_t colour;
  } cases[] = {{0.5f, 1.0f, 0x7FFFFFFFu}, {1.0f, 0.0f, 0xFFFFFFFFu}, {0.0f, 1.0f, 0x00FFFFFFu}};
  for (const auto& c : cases) {
    GR_Draw_Set_Alpha(c.drawAlpha);
    sprite.DrawPos(0, 0, 0, 8, 0, 8, 8, 0, 8, c.given);
    Graphics::Flush();
    ASSERT_EQ(gl.drawn.size(), 1u);
    const auto* v = reinterpret_cast<const Vertex2D*>(gl.drawn[0].bytes.data());
    for (size_t i = 0; i < gl.drawn[0].bytes.size() / sizeof(Vertex2D); i++)
      EXPECT_EQ(v[i].colour, c.colour) << c.drawAlpha << " " << c.given;
    gl.drawn.clear();
  }
  // Opaque drawing is restored for later tests.
  GR_Draw_Set_Alpha(1);
}

TEST_F(SpriteDraw, FramesWrapAndRunsOfOnePageAreOneDrawCall) {
  // Two frames of one page: the second one's texture rectangle is the right
  // half.  Frame -1 and frame 3 draw the second.
  const std::vector<uint32_t> px(16 * 8, 0xFFFFFFFFu);
  // A 16x8 page holds two 8x8 frames side by side.
  const int page = GR_Texture_Create_From_Pixels(16, 8, px.data(), int(px.size() * 4));
  CSprite s;
  s.frameCount = 2;
  s.width = s.height = 8;
  TPageEntry* left = TPage_Create();
  TPageEntry* right = TPage_Create();
  *left = TPageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
  *right = TPageEntry{8, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(page)};
  s.pageEntries = {left, right};
  // With two frames, -1 and 3 both wrap to frame 1, so all three draws must match.
  for (int frame : {-1, 3, 1}) {
    s.DrawStretched(frame, 0, 0, 16, 16, 0xFFFFFF, 1);
    Graphics::Flush();
    ASSERT_EQ(gl.drawn.size(), 1u);
    const auto* v = reinterpret_cast<const Vertex2D*>(gl.drawn[0].bytes.data());
    // The first vertex's u is 8 texels times the page's scale, the right half's edge.
    EXPECT_FLOAT_EQ(v[0].u, 8.0f * GR_Texture_Get_Entry(page)->uScale) << frame;
    gl.drawn.clear();
  }
  // A thousand sprites of one page go to GL in one call.
  const int calls = g_GraphicsDrawCalls;
  // Frames i wrap over both entries, which share one page, so the batch never breaks.
  for (int i = 0; i < 1000; i++) s.Draw(i, float(i % 600), float(i % 400));
  Graphics::Flush();
  EXPECT_EQ(g_GraphicsDrawCalls - calls, 1);
  EXPECT_EQ(gl.drawn.size(), 1u);
  // The entries are detached before they are freed, so s keeps no pointer to them.
  s.pageEntries.clear();
  TPage_Free(left);
  TPage_Free(right);
}

}  // namespace
