// 3D drawing on real GL under an X server, read back: a lit block whose lit
// face is brighter than its unlit one, hidden-surface removal that gives
// the same picture whatever the drawing order in the screen target and in a
// surface, and linear fog at known depths.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Base/Matrix.h"
#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Screen.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Console.h"
#include "Run/Run_Global.h"
#include "TestSupport.h"

namespace {

constexpr int kW = 320, kH = 240;
// The squares' own colours as drawn: a vertex given its own colour keeps bit
// 0 of red set (and one that takes the draw colour keeps it clear).
constexpr uint32_t kGreen = 0x00FF01, kRed = 0x0000FF;

class D3DDrawing : public ::testing::Test {
 protected:
  static inline bool ready = false;
  static inline std::string log;

  static void SetUpTestSuite() { ready = OpenTestWindow(kW, kH); }

  void SetUp() override {
    if (!ready) GTEST_SKIP() << "no X display with GLX";
    Console_SetCapture(&log);
    g_NewRoom = -1;
    ASSERT_TRUE(GR_D3D_Start_Frame());
    GR_D3D_Set_View_Port(0, 0, kW, kH);
    GR_D3D_Set_View(0, 0, kW, kH, 0);
    GR_D3D_Set_3D_Mode(true);
    Graphics::Clear(0xFF000000, 1, 0, 7);
    GR_Draw_Set_Color(0xFFFFFF);
    GR_Draw_Set_Alpha(1);
  }
  void TearDown() override {
    if (!ready) return;
    GR_D3D_Set_Lighting(false);
    GR_D3D_Set_Fog(false, 0, 0, 0);
    GR_D3D_Light_Enable(0, false);
    GR_D3D_Set_3D_Mode(false);
    GR_D3D_Transform_Set_Identity();
    GR_D3D_Finish_Frame(true);
    GR_Surface_Free_All();
    GR_D3D_Model_Free_All();
    Console_SetCapture(nullptr);
  }

  // Where a point of the world lands in the picture (pixel column and row of
  // the current target, top row first), through the world, view and
  // projection matrices as GL applies them.
  static void Project(float x, float y, float z, int* px, int* py) {
    Matrix4x4 w, v, p, wv, wvp;
    Graphics::GetMatrix(2, w.m);
    Graphics::GetMatrix(0, v.m);
    Graphics::GetMatrix(1, p.m);
    Matrix_Multiply(&wv, &w, &v);
    Matrix_Multiply(&wvp, &wv, &p);
    const float* m = wvp.m;
    const float cx = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float cy = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float cw = x * m[3] + y * m[7] + z * m[11] + m[15];
    *px = int((cx / cw + 1) / 2 * kW);
    *py = int((cy / cw + 1) / 2 * kH);
  }
  static int Brightness(uint32_t bgr) { return int(bgr & 0xFF) + int((bgr >> 8) & 0xFF) + int((bgr >> 16) & 0xFF); }
  static uint32_t PixelAt(int x, int y) { return uint32_t(GR_Draw_Get_Pixel(x, y)) & 0xFFFFFF; }

  // Two overlapping squares, red far and green near, in the given order.
  static void TwoSquares(bool farFirst) {
    auto square = [](float z, int colour) {
      GR_D3D_Primitive_Begin(PR_TRIANGLEFAN, -1);
      GR_D3D_Vertex_Color(60, 40, z, colour, 1);
      GR_D3D_Vertex_Color(200, 40, z, colour, 1);
      GR_D3D_Vertex_Color(200, 160, z, colour, 1);
      GR_D3D_Vertex_Color(60, 160, z, colour, 1);
      GR_D3D_Primitive_End();
    };
    for (int i = 0; i < 2; ++i) {
      if ((i == 0) == farFirst) square(500, 0x0000FF);
      else square(-500, 0x00FF00);
    }
    Graphics::Flush();
  }
};

TEST_F(D3DDrawing, LitFaceOfABlockIsBrighterThanItsUnlitFace) {
  GR_D3D_Set_Projection_Ext(-150, -120, -200, 50, 50, 50, 0, 0, 1, 60, float(kW) / kH, 1, 2000);
  GR_D3D_Set_Lighting(true);
  GR_D3D_Light_Define_Direction(0, 0, 0, 1, 0xFFFFFF);  // shines along +z, onto the z = 0 face
  GR_D3D_Light_Enable(0, true);
  GR_D3D_Draw_Block(0, 0, 0, 100, 100, 100, -1, 1, 1);
  int zx, zy, xx, xy;
  Project(50, 50, 0, &zx, &zy);  // the face z = 0, normal -z
  Project(0, 50, 50, &xx, &xy);  // the face x = 0, normal -x
  ASSERT_TRUE(zx > 0 && zx < kW && zy > 0 && zy < kH && xx > 0 && xx < kW && xy > 0 && xy < kH);
  const uint32_t lit = PixelAt(zx, zy), unlit = PixelAt(xx, xy);
  EXPECT_GT(Brightness(lit), 3 * 240) << std::hex << lit;
  EXPECT_LT(Brightness(unlit), 30) << std::hex << unlit;
  // The ambient colour lights every face alike.
  GR_D3D_Light_Define_Ambient(0x404040);
  GR_D3D_Draw_Block(0, 0, 0, 100, 100, 100, -1, 1, 1);
  Graphics::Flush();
  EXPECT_NEAR(Brightness(PixelAt(xx, xy)), 3 * 0x40, 6);
  GR_D3D_Light_Define_Ambient(0);
}

TEST_F(D3DDrawing, DepthTestGivesOnePictureWhateverTheOrder) {
  GR_D3D_Set_Projection_Ortho(0, 0, kW, kH, 0);
  TwoSquares(true);
  EXPECT_EQ(PixelAt(100, 100), kGreen);
  Graphics::Clear(0xFF000000, 1, 0, 7);
  TwoSquares(false);
  EXPECT_EQ(PixelAt(100, 100), kGreen) << "near first on the screen target";
  EXPECT_EQ(PixelAt(250, 100), 0u);

  // The same in a surface: it has a depth buffer of its own.
  const int s = GR_Surface_Create(kW, kH);
  for (bool farFirst : {true, false}) {
    ASSERT_TRUE(GR_Surface_Set_Target(s));
    Graphics::Clear(0xFF000000, 1, 0, 7);
    GR_D3D_Set_Projection_Ortho(0, 0, kW, kH, 0);
    TwoSquares(farFirst);
    EXPECT_EQ(PixelAt(100, 100), kGreen) << "surface, far first " << farFirst;
    EXPECT_EQ(PixelAt(100, 50), kGreen);
    ASSERT_TRUE(GR_Surface_Reset_Target());
  }
  // Without hidden-surface removal the last one drawn wins.
  GR_D3D_Set_Hidden(false);
  Graphics::Clear(0xFF000000, 1, 0, 7);
  GR_D3D_Set_Projection_Ortho(0, 0, kW, kH, 0);
  TwoSquares(false);
  EXPECT_EQ(PixelAt(100, 100), kRed);
  GR_D3D_Set_Hidden(true);
}

TEST_F(D3DDrawing, LinearFogAtKnownDepths) {
  // The orthographic camera stands at z = -16000: a square at z = 0 lies
  // 16000 from the eye, halfway between a start of 15000 and an end of
  // 17000; one at z = 2000 lies past the end and takes the fog colour.
  GR_D3D_Set_Projection_Ortho(0, 0, kW, kH, 0);
  GR_D3D_Set_Fog(true, 0x0000FF, 15000, 17000);
  auto square = [](float x, float z) {
    GR_D3D_Primitive_Begin(PR_TRIANGLEFAN, -1);
    GR_D3D_Vertex(x, 50, z);
    GR_D3D_Vertex(x + 60, 50, z);
    GR_D3D_Vertex(x + 60, 110, z);
    GR_D3D_Vertex(x, 110, z);
    GR_D3D_Primitive_End();
  };
  GR_Draw_Set_Color(0xFFFFFF);
  square(20, 0);
  square(120, 2000);
  square(220, -2000);  // nearer than the start: no fog
  Graphics::Flush();
  const uint32_t half = PixelAt(50, 80), full = PixelAt(150, 80), none = PixelAt(250, 80);
  EXPECT_NEAR(int(half & 0xFF), 255, 2);  // red: white and red agree
  EXPECT_NEAR(int((half >> 8) & 0xFF), 128, 3);
  EXPECT_NEAR(int((half >> 16) & 0xFF), 128, 3);
  EXPECT_EQ(full, 0x0000FFu);
  EXPECT_EQ(none, 0xFFFFFEu);  // the draw colour, bit 0 cleared
}

// A look-at camera shows its up vector upwards and its right to the right,
// on the screen target as in a surface, and culling keeps the outer faces
// of a closed shape under it as under the room's own cameras.
TEST_F(D3DDrawing, UserCamerasShowTheirUpVectorUpwardsAndCullInnerFaces) {
  auto marks = [] {
    // Looking along -y with z up, the camera's right is up x forward = +x.
    GR_D3D_Set_Projection_Ext(0, 400, 0, 0, 0, 0, 0, 0, 1, 60, float(kW) / kH, 1, 2000);
    GR_D3D_Primitive_Begin(PR_TRIANGLELIST, -1);
    // Red above the middle (z up), green to the right (+x).
    for (auto [x, z, c] : {std::tuple{0.0f, 60.0f, 0x0000FF}, std::tuple{80.0f, 0.0f, 0x00FF00}}) {
      GR_D3D_Vertex_Color(x - 10, 0, z - 10, c, 1);
      GR_D3D_Vertex_Color(x + 10, 0, z - 10, c, 1);
      GR_D3D_Vertex_Color(x, 0, z + 10, c, 1);
    }
    GR_D3D_Primitive_End();
    Graphics::Flush();
  };
  auto expectUpright = [](const char* where) {
    int px, py;
    Project(0, 0, 60, &px, &py);
    EXPECT_LT(py, kH / 2) << where;  // top row first: above the middle
    EXPECT_EQ(PixelAt(px, py), 0x0000FFu) << where;
    Project(80, 0, 0, &px, &py);
    EXPECT_GT(px, kW / 2) << where;
    EXPECT_EQ(PixelAt(px, py), kGreen) << where;
  };
  marks();
  expectUpright("screen");
  const int s = GR_Surface_Create(kW, kH);
  ASSERT_TRUE(GR_Surface_Set_Target(s));
  Graphics::Clear(0xFF000000, 1, 0, 7);
  marks();
  expectUpright("surface");
  ASSERT_TRUE(GR_Surface_Reset_Target());

  // With culling on, a block shows its outer faces under both kinds of
  // camera: the near face, lit by a light shining along +z, and not the
  // unlit inside of the far face behind it.
  GR_D3D_Set_Culling(true);
  GR_D3D_Set_Lighting(true);
  GR_D3D_Light_Define_Direction(0, 0, 0, 1, 0xFFFFFF);
  GR_D3D_Light_Enable(0, true);
  for (bool user : {true, false}) {
    Graphics::Clear(0xFF000000, 1, 0, 7);
    if (user)
      GR_D3D_Set_Projection_Ext(50, 50, -300, 50, 50, 0, 0, -1, 0, 60, float(kW) / kH, 1, 2000);
    else
      GR_D3D_Set_Projection_Ortho(-110, -70, kW, kH, 0);
    GR_Draw_Set_Color(0xFFFFFF);
    GR_D3D_Draw_Block(0, 0, 0, 100, 100, 100, -1, 1, 1);
    Graphics::Flush();
    int px, py;
    Project(50, 50, 0, &px, &py);
    EXPECT_GT(Brightness(PixelAt(px, py)), 3 * 240) << (user ? "user camera" : "room camera");
  }
  GR_D3D_Set_Culling(false);
}

TEST_F(D3DDrawing, ATurningTexturedModelDrawsWhereItsTransformPutsIt) {
  std::vector<uint32_t> px(64 * 64, 0xFF00FF00);  // fills its texture
  const int tex = GR_Texture_Create_From_Pixels(64, 64, px.data(), int(px.size() * 4));
  const int m = GR_D3D_Model_Create();
  GR_D3D_Model_Block(m, -20, -20, -20, 20, 20, 20, 3, 3);
  GR_D3D_Set_Projection_Ortho(0, 0, kW, kH, 0);
  GR_D3D_Transform_Set_Rotation_Z(45);
  GR_D3D_Transform_Add_Translation(160, 120, 0);
  GR_D3D_Model_Draw(m, 0, 0, 0, tex);
  Graphics::Flush();
  EXPECT_EQ(PixelAt(160, 120), 0x00FF00u);
  EXPECT_EQ(PixelAt(160, 120 - 26), 0x00FF00u);  // a corner turned upwards
  EXPECT_EQ(PixelAt(160 + 24, 120 - 24), 0u);    // the square's corner turned away
  GR_Texture_Free(tex);
}

}  // namespace
