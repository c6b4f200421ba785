// Debug drawing into the vertex batch (read back from the recording GL):
// the world through the library's renderer, with its flags and colours,
// and one body with its fixtures and joints.
#include <cstring>
#include <set>
#include <utility>

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Physics/Physics_Internal.h"
#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

class DebugDrawTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    GL_SetApi(&gl);
    g_RenderStates = CRenderStateCache();
    Graphics::ResetGLLayerState();
    GR_D3D_Settings_Reset();
    Graphics::ResetBatch();
    g_GraphicsReady = true;
    Graphics::ResetMatrices();
    g_CurrentFramebuffer = -1;
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    gl.keepVertices = true;
    GR_Draw_Init();
    InitGraphicFunctions();
  }
  void TearDown() override {
    Graphics::ResetBatch();
    GL_SetApi(nullptr);
    g_GraphicsReady = false;
    PhysicsTest::TearDown();
  }
  // Every vertex drawn since the last call (the position and colour of the
  // plain and of the textured vertex layouts).
  std::vector<VertexColour> Drawn() {
    Graphics::Flush();
    std::vector<VertexColour> out;
    for (const auto& d : gl.drawn) {
      for (size_t at = 0; d.stride > 0 && at + static_cast<size_t>(d.stride) <= d.bytes.size(); at += d.stride) {
        if (d.stride == 16) {
          VertexColour v;
          std::memcpy(&v, d.bytes.data() + at, sizeof(v));
          out.push_back(v);
        } else if (d.stride == 24) {
          Vertex2D v;
          std::memcpy(&v, d.bytes.data() + at, sizeof(v));
          out.push_back({v.x, v.y, v.z, v.colour});
        }
      }
    }
    gl.drawn.clear();
    return out;
  }
  static std::set<std::pair<int, int>> Points(const std::vector<VertexColour>& vs) {
    std::set<std::pair<int, int>> points;
    for (const VertexColour& v : vs) points.insert({static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))});
    return points;
  }
  CGLRecorder gl;
};

TEST_F(DebugDrawTest, LibraryColoursTakeTheLowByteOfTheirComponentTimes256) {
  EXPECT_EQ(CPhysicsDebugRender::Colour(b2Color(0.5f, 0.25f, 0.0f)), 0x004080u);
  EXPECT_EQ(CPhysicsDebugRender::Colour(b2Color(1.0f, 0.999f, 0.9f)), 0xE6FF00u);
}

TEST_F(DebugDrawTest, TheWorldDrawsWhatItsFlagsAskForInPixels) {
  MakeWorld(0.1f, 0.0);
  CInstance* box = room->AddInstance(100, 100, PhysicsObject("box", kBox, 0.0f));
  Run("physics_world_draw_debug(phy_debug_render_obb | phy_debug_render_core_shapes)", box);
  EXPECT_TRUE(Drawn().empty());
  // The bounding box: the shape's box grown by the library's margin and
  // its polygon radius, a line per side.
  Run("physics_world_draw_debug(phy_debug_render_aabb)", box);
  std::vector<VertexColour> lines = Drawn();
  ASSERT_EQ(lines.size(), 8u);
  for (const VertexColour& v : lines) {
    EXPECT_EQ(v.colour & 0xFFFFFFu, CPhysicsDebugRender::Colour(b2Color(0.9f, 0.3f, 0.9f)));
    EXPECT_NEAR(std::fabs(v.x - 100.0f), 9.1f, 0.01f);
    EXPECT_NEAR(std::fabs(v.y - 100.0f), 9.1f, 0.01f);
  }
  // The shape: the library's solid polygon, two triangles.
  Run("physics_world_draw_debug(phy_debug_render_shapes)", box);
  EXPECT_EQ(Drawn().size(), 6u);
  // Centres of mass: red 0.4 metres along x, blue along y.
  Run("physics_world_draw_debug(phy_debug_render_coms)", box);
  lines = Drawn();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].colour & 0xFFFFFFu, 0x0000FFu);
  EXPECT_FLOAT_EQ(lines[1].x, 104.0f);
  EXPECT_EQ(lines[3].colour & 0xFFFFFFu, 0xFF0000u);
  EXPECT_FLOAT_EQ(lines[3].y, 104.0f);
  // The draw alpha stays.
  Run("draw_set_alpha(0.5); physics_world_draw_debug(phy_debug_render_coms)", box);
  EXPECT_EQ(Drawn()[0].colour >> 24, 127u);
}

TEST_F(DebugDrawTest, ABodyDrawsItsFixturesAndJointsInTheDrawColour) {
  MakeWorld(0.1f, 0.0);
  CInstance* box = room->AddInstance(100, 100, PhysicsObject("box", kBox, 1.0f));
  CInstance* pin = room->AddInstance(140, 100, PhysicsObject("pin", kCircle, 0.0f, 5.0f));
  Run("physics_joint_revolute_create(id, " + std::to_string(pin->i_id) +
          ", 140, 100, 0, 0, false, 0, 0, false, false); draw_set_color(c_lime); physics_draw_debug()",
      box);
  std::vector<VertexColour> vs = Drawn();
  // Four edges of the box, then the cross of the joint's anchor.
  ASSERT_EQ(vs.size(), 12u);
  const std::set<std::pair<int, int>> corners = {{92, 92}, {108, 92}, {108, 108}, {92, 108}};
  EXPECT_EQ(Points(std::vector<VertexColour>(vs.begin(), vs.begin() + 8)), corners);
  const std::set<std::pair<int, int>> cross = {{138, 98}, {142, 102}, {138, 102}, {142, 98}};
  EXPECT_EQ(Points(std::vector<VertexColour>(vs.begin() + 8, vs.end())), cross);
  for (const VertexColour& v : vs) EXPECT_EQ(v.colour & 0xFFFFFFu, 0x00FF00u);
  // A circle is an ellipse outline; a caller without a body draws nothing.
  Run("physics_draw_debug()", pin);
  EXPECT_FALSE(Drawn().empty());
  CInstance* plain = room->AddInstance(0, 0, AddObject("plain"));
  Run("physics_draw_debug()", plain);
  EXPECT_TRUE(Drawn().empty());
  EXPECT_EQ(console.Text(), "");
}

}  // namespace
