// Drawing particles into the vertex batch (read back from the recording
// GL): the shape square, its rotation, colour and alpha, the walk order,
// blending, the stops, and the depth queries of the room drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../Sprite/SpriteFixture.h"
#include "Graphics/Graphics_EmbeddedImages.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "TestSupport.h"

namespace {

// Builds on the sprite fixture's recording GL. Each test starts with one empty system `ps` and one
// square-shaped type `type`, so a particle put without its own type draws the square texture.
class ParticleDrawTest : public SpriteTest {
 protected:
  // The embedded image table is set before the shape textures are made, and the particle tables
  // are set up before either.
  void SetUp() override {
    SpriteTest::SetUp();
    Particle_Init();
    EmbeddedImage_SetTable(EmbeddedImage_BuiltInTable());
    Particle_InitShapeTextures();
    // Keeping the vertex bytes of each recorded draw is what lets `Drawn` read positions, texture
    // coordinates and colours back.
    gl.keepVertices = true;
    ps = ParticleSystem_Create();
    type = ParticleType_Create();
    ParticleType_SetShape(type, PT_SHAPE_SQUARE);
  }
  // Undoes `SetUp` in reverse: particles are shut down before the sprite fixture's own teardown.
  void TearDown() override {
    Particle_Shutdown();
    SpriteTest::TearDown();
  }
  // One particle of the type at (x, y), then its fields set by hand.
  Particle& Put(float x, float y, int32_t t = -1) {
    // A negative `t`, the default, picks the fixture's square type. The reference is to the newest
    // particle, which the create call appends at the end.
    ParticleSystem_CreateParticles(ps, x, y, t < 0 ? type : t, 1);
    return ParticleSystem_Get(ps)->particles.back();
  }
  // Every vertex drawn since the last reset, in order.
  std::vector<Vertex2D> Drawn() {
    // Flushing first sends the batch still pending to `gl.drawn`; without it the last draw would
    // be missing.
    Graphics::Flush();
    std::vector<Vertex2D> out;
    for (const auto& d : gl.drawn) {
      // The copy below treats the bytes as packed `Vertex2D` records, so each draw must use the
      // 24-byte stride.
      EXPECT_EQ(d.stride, 24);
      // Integer division drops any trailing bytes that do not make up a whole vertex.
      const size_t n = d.bytes.size() / sizeof(Vertex2D);
      const size_t at = out.size();
      out.resize(at + n);
      std::memcpy(out.data() + at, d.bytes.data(), n * sizeof(Vertex2D));
    }
    return out;
  }
  int32_t ps = -1, type = -1;
};

// The centre (10.7, 20.2) truncates to (10, 20), and the square's half-size of 32 gives x from -22
// to 42 and y from -12 to 52. Two triangles run top-left, top-right, bottom-right, then
// bottom-right, bottom-left, top-left.
TEST_F(ParticleDrawTest, AShapeIsASquareOfSixVerticesAroundTheTruncatedCentre) {
  Put(10.7f, 20.2f).colour = 0x00FF80;
  // The vertices take their z from `g_DrawDepth`. It is put back to 0 so later tests draw at depth
  // 0.
  g_DrawDepth = 7;
  ParticleSystem_Draw(ps);
  g_DrawDepth = 0;
  // This is read before `Drawn` flushes, while the batch still holds its texture.
  EXPECT_EQ(Graphics::BatchTexture(), Particle_ShapeTexture(PT_SHAPE_SQUARE));
  const std::vector<Vertex2D> v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  const float xs[6] = {-22, 42, 42, 42, -22, -22}, ys[6] = {-12, -12, 52, 52, 52, -12};
  const float us[6] = {0, 1, 1, 1, 0, 0}, vs[6] = {0, 0, 1, 1, 1, 0};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(v[k].x, xs[k]) << k;
    EXPECT_EQ(v[k].y, ys[k]) << k;
    EXPECT_EQ(v[k].u, us[k]) << k;
    EXPECT_EQ(v[k].v, vs[k]) << k;
    EXPECT_EQ(v[k].z, 7) << k;
    // The colour 0x00FF80 at alpha 1 gains a full alpha byte on top.
    EXPECT_EQ(v[k].colour, 0xFF00FF80u) << k;
  }
}

// With y pointing down, 90 degrees moves the corner offset (32, -32) to (-32, -32) and 180 to
// (-32, 32). The 0.005 case expects the corner closer than 1e-3 to its unturned place, while a
// real 0.005-degree turn would shift it by about 0.0028, so that orientation is drawn as none.
TEST_F(ParticleDrawTest, OrientationTurnsTheSquareAboutItsCentre) {
  struct Case {
    float orientation;
    bool relative;
    float x1, y1;  // where the top-right corner (32, -32) lands around (100, 100)
  };
  const Case cases[] = {{0.005f, false, 132, 68}, {90, false, 68, 68}, {180, false, 68, 132},
                        {45, true, 68, 68}};  // 45 plus the direction 45
  for (const Case& c : cases) {
    gl.drawn.clear();
    ParticleSystem_ClearParticles(ps);
    // All ranges are zero, so the type adds nothing and the orientation set by hand below is the
    // one drawn.
    ParticleType_SetOrientation(type, 0, 0, 0, 0, c.relative);
    Particle& p = Put(100, 100);
    p.orientation = c.orientation;
    p.direction = 45;
    ParticleSystem_Draw(ps);
    const std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NEAR(v[1].x, c.x1, 1e-3) << c.orientation;
    EXPECT_NEAR(v[1].y, c.y1, 1e-3) << c.orientation;
  }
}

TEST_F(ParticleDrawTest, ScaleSizeAndAlphaByte) {
  struct Case {
    float alpha;
    uint32_t byte;
  };
  const Case cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.999f, 254}, {0.5f, 127}};
  ParticleType_SetScale(type, 2, 0.5f);
  for (const Case& c : cases) {
    gl.drawn.clear();
    ParticleSystem_ClearParticles(ps);
    Particle& p = Put(0, 0);
    p.alpha = c.alpha;
    p.size = 0.25f;
    ParticleSystem_Draw(ps);
    const std::vector<Vertex2D> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour >> 24, c.byte) << c.alpha;
    EXPECT_EQ(v[0].x, -16);  // 32 * 2 * 0.25
    EXPECT_EQ(v[0].y, -4);   // 32 * 0.5 * 0.25
  }
}

// The system position (1000, 2000) is added to every particle. By default particles draw oldest
// first, and the two squares sharing a texture go out in one draw, while the disk needs a second.
TEST_F(ParticleDrawTest, DrawOrderOffsetAndOneBatchPerTexture) {
  const int32_t disk = ParticleType_Create();
  ParticleType_SetShape(disk, PT_SHAPE_DISK);
  ParticleSystem_SetPosition(ps, 1000, 2000);
  Put(1, 0);
  Put(2, 0);
  Put(3, 0, disk);
  ParticleSystem_Draw(ps);
  std::vector<Vertex2D> v = Drawn();
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[0].x, 1001 - 32);
  EXPECT_EQ(v[6].x, 1002 - 32);
  EXPECT_EQ(v[12].x, 1003 - 32);
  EXPECT_EQ(v[0].y, 2000 - 32);
  EXPECT_EQ(gl.drawn.size(), 2u);  // the two squares share one draw
  gl.drawn.clear();
  // Reversed, the disk particle made last comes first and the oldest square comes last.
  ParticleSystem_SetDrawOrder(ps, false);  // newest first
  ParticleSystem_Draw(ps);
  v = Drawn();
  ASSERT_EQ(v.size(), 18u);
  EXPECT_EQ(v[0].x, 1003 - 32);
  EXPECT_EQ(v[12].x, 1001 - 32);
}

// 770, 1 is GL_SRC_ALPHA, GL_ONE and 770, 771 adds GL_ONE_MINUS_SRC_ALPHA; mode 4 is GL_TRIANGLES.
// No blend call comes before the first square because normal blending is already applied. The two
// glow particles share one 12-vertex draw under a single switch.
TEST_F(ParticleDrawTest, AdditiveBlendingIsSetOnlyWhenItChangesAndAlwaysEndsNormal) {
  const int32_t glow = ParticleType_Create();
  ParticleType_SetShape(glow, PT_SHAPE_SQUARE);
  ParticleType_SetBlend(glow, true);
  Put(0, 0);
  Put(0, 0, glow);
  Put(0, 0, glow);
  Put(0, 0);
  // The reset drops the calls recorded during setup, so only the drawing's own calls are checked.
  gl.Reset();
  ParticleSystem_Draw(ps);
  Graphics::Flush();
  std::vector<std::string> seen;
  for (const std::string& call : gl.calls) {
    if (call.rfind("DrawArrays", 0) == 0 || call.rfind("BlendFunc", 0) == 0) seen.push_back(call);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"DrawArrays 4 0 6", "BlendFunc 770 1", "DrawArrays 4 0 12",
                                            "BlendFunc 770 771", "DrawArrays 4 0 6"}));
  // Wanted and applied agree, so no additive blend is left pending for whatever draws next.
  EXPECT_EQ(g_RenderStates.Wanted(RS_DESTBLEND), g_RenderStates.Applied(RS_DESTBLEND));
}

// The middle particle decides the count. A normal one lets all three draw (18 vertices). A life of
// 0, or a type with shape 14, stops at it, so only the first particle's 6 vertices are drawn.
TEST_F(ParticleDrawTest, ABadParticleStopsTheRestOfItsSystem) {
  const int32_t odd = ParticleType_Create();
  ParticleType_SetShape(odd, 14);
  struct Case {
    int32_t secondType;
    int32_t secondLife;
    size_t vertices;
  };
  const Case cases[] = {{-1, 1000, 18}, {-1, 0, 6}, {odd, 1000, 6}};
  for (const Case& c : cases) {
    gl.drawn.clear();
    ParticleSystem_ClearParticles(ps);
    Put(0, 0);
    Put(0, 0, c.secondType).life = c.secondLife;
    Put(0, 0);
    ParticleSystem_Draw(ps);
    EXPECT_EQ(Drawn().size(), c.vertices) << c.secondType << " " << c.secondLife;
  }
}

// Sprite particles draw the sprite's frame: the particle's own, plus its age
// when animated, or spread over its life when stretched as well.
TEST_F(ParticleDrawTest, SpriteParticlesDrawTheirFrame) {
  // Eight 4×4 frames, each a different shade, with the origin at (2, 2).
  const int32_t spr = Sprite_AddEmpty();
  CSprite* sprite = Sprite_Get(spr);
  for (uint32_t f = 0; f < 8; ++f) {
    std::unique_ptr<TBitmap> frame(Bitmap(4, 4, [f](int, int) { return 0xFF000000u | (f * 30); }));
    if (f == 0)
      sprite->CreateFromBitmap(frame.get(), false, false, false, true, 2, 2, true);
    else
      sprite->AddFrameFromBitmap(frame.get(), false, false, true);
  }
  ASSERT_EQ(sprite->frameCount, 8);
  struct Case {
    bool animate, stretch;
    int32_t startFrame, frame;  // at age 13 of a life of 40
  };
  // At age 13 of 40 with 8 frames: animated gives 0 + 13 = 13, wrapped to 5. Animated and
  // stretched spreads the frames over the life: 13 × 8 / 40 = 2.6, truncated to 2. Starting at 7,
  // that gives 7 + 2 = 9, wrapped to 1. Without animation the particle's own frame is kept.
  const Case cases[] = {{false, false, 0, 0}, {true, false, 0, 5}, {true, true, 0, 2}, {false, true, 3, 3},
                        {true, true, 7, 1}};
  for (const Case& c : cases) {
    gl.drawn.clear();
    ParticleSystem_ClearParticles(ps);
    ParticleType_SetSprite(type, spr, c.animate, c.stretch, false);
    Particle& p = Put(50, 60);
    p.life = 40;
    p.age = 13;
    p.frame = c.startFrame;
    ParticleSystem_Draw(ps);
    EXPECT_EQ(Graphics::BatchTexture(), GR_Texture_Get_Object(sprite->textures[size_t(c.frame)]))
        << c.animate << c.stretch << c.startFrame;
    const std::vector<Vertex2D> v = Drawn();
    ASSERT_FALSE(v.empty());
    // Particle (50, 60) minus the origin (2, 2).
    EXPECT_EQ(v[0].x, 48);  // the sprite's origin (2, 2) at the particle
    EXPECT_EQ(v[0].y, 58);
  }
  // A sprite without frames ends the system's drawing; a type whose sprite
  // is not a sprite draws its shape.
  const int32_t empty = Sprite_AddEmpty();
  ParticleSystem_ClearParticles(ps);
  gl.drawn.clear();
  Put(0, 0);
  ParticleType_SetSprite(type, empty, true, false, false);
  ParticleSystem_Draw(ps);
  EXPECT_TRUE(Drawn().empty());
  // Sprite 99 does not exist, so the type falls back to its square shape.
  ParticleType_SetSprite(type, 99, true, false, false);
  ParticleSystem_Draw(ps);
  EXPECT_EQ(Drawn().size(), 6u);
}

TEST_F(ParticleDrawTest, DepthQueriesMergeSystemsIntoTheRoomDrawing) {
  ParticleSystem_Destroy(ps);
  // With no systems left, the query answers with -1e9.
  EXPECT_EQ(ParticleSystem_HighestDepth(), -1e9);
  const int32_t a = ParticleSystem_Create(), b = ParticleSystem_Create(), c = ParticleSystem_Create(),
                hidden = ParticleSystem_Create(), never = ParticleSystem_Create();
  ParticleSystem_SetDepth(a, 10.005f);
  ParticleSystem_SetDepth(b, 10);
  ParticleSystem_SetDepth(c, -50);
  ParticleSystem_SetDepth(hidden, 500);
  ParticleSystem_SetAutomaticDraw(hidden, false);
  ParticleSystem_SetDepth(never, -1e9f);
  // The hidden system at 500 is not counted, because it does not draw automatically.
  EXPECT_FLOAT_EQ(ParticleSystem_HighestDepth(), 10.005f);
  EXPECT_FLOAT_EQ(ParticleSystem_HighestDepthBelow(10.005f), 10);
  EXPECT_FLOAT_EQ(ParticleSystem_HighestDepthBelow(10), -50);
  // Nothing lies below -50 except the system at -1e9 itself, which cannot be told apart from the
  // empty answer.
  EXPECT_EQ(ParticleSystem_HighestDepthBelow(-50), -1e9);
  // Each system's particle sits at x equal to the system's index, so the vertices show which
  // system drew them.
  for (int32_t s : {a, b, c, hidden, never}) ParticleSystem_CreateParticles(s, float(s), 0, type, 1);
  ParticleSystem_DrawAtDepth(10);
  std::vector<Vertex2D> v = Drawn();
  ASSERT_EQ(v.size(), 12u);  // both within 0.01, in table order
  EXPECT_EQ(v[0].x, a - 32);
  EXPECT_EQ(v[6].x, b - 32);
  gl.drawn.clear();
  ParticleSystem_DrawAtDepth(500);  // not drawn automatically
  EXPECT_EQ(Drawn().size(), 0u);
  ParticleSystem_Draw(never);  // the room drawing never reaches it, game code can

  ParticleSystem_Draw(hidden);
  // One square each from `never` and `hidden`.
  EXPECT_EQ(Drawn().size(), 12u);
}

// Drawing may change the texture interpolation setting, but it must restore it afterwards.
TEST_F(ParticleDrawTest, TheInterpolationSettingIsPutBack) {
  GR_Texture_Set_Interpolation(true);
  Put(0, 0);
  ParticleSystem_Draw(ps);
  EXPECT_TRUE(GR_Texture_Get_Interpolation());
  // None of these is a system, so they draw nothing, and the later count of 6 comes from `ps`
  // alone.
  for (int32_t bad : {-1, 5, INT32_MIN}) ParticleSystem_Draw(bad);
  EXPECT_EQ(Drawn().size(), 6u);
}

}  // namespace
