// Particles drawn on real GL under an X server and read back at known
// pixels: a tinted shape, normal and additive blending, and the draw order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Graphics/Graphics_EmbeddedImages.h"
#include "Graphics/Graphics_Screen.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Console.h"
#include "TestSupport.h"

namespace {

class ParticlePixels : public ::testing::Test {
 protected:
  static inline bool ready = false;
  static inline std::string log;

  static void SetUpTestSuite() { ready = OpenTestWindow(320, 240); }

  void SetUp() override {
    if (!ready) GTEST_SKIP() << "no X display with GLX";
    Console_SetCapture(&log);
    Particle_Init();
    EmbeddedImage_SetTable(EmbeddedImage_BuiltInTable());
    Particle_InitShapeTextures();
    ASSERT_TRUE(GR_D3D_Start_Frame());
    GR_D3D_Set_View_Port(0, 0, 320, 240);
    GR_D3D_Set_View(0, 0, 320, 240, 0);
    Graphics::Clear(0xFF000000, 1, 0, 7);
    ps = ParticleSystem_Create();
  }
  void TearDown() override {
    if (!ready) return;
    GR_D3D_Finish_Frame(true);
    Particle_Shutdown();
    Console_SetCapture(nullptr);
  }
  // A particle of a square type at (x, y) in a colour and alpha.
  int32_t Square(float x, float y, uint32_t colour, float alpha, bool additive) {
    const int32_t t = ParticleType_Create();
    ParticleType_SetShape(t, PT_SHAPE_SQUARE);
    ParticleType_SetBlend(t, additive);
    ParticleSystem_CreateParticlesColor(ps, x, y, t, colour, 1);
    ParticleSystem_Get(ps)->particles.back().alpha = alpha;
    return t;
  }
  static int32_t Pixel(int x, int y) {
    Graphics::Flush();
    return GR_Draw_Get_Pixel(x, y);
  }
  int32_t ps = -1;
};

TEST_F(ParticlePixels, ShapesAreTintedFadedAndBlended) {
  Square(60, 60, 0x0000FF, 1, false);
  Square(160, 60, 0x0000FF, 0.5f, false);
  Square(260, 60, 0x000060, 1, true);
  Square(260, 60, 0x006000, 1, true);
  Square(260, 60, 0x000060, 1, true);
  ParticleSystem_Draw(ps);
  EXPECT_EQ(Pixel(60, 60), 0x0000FF);
  EXPECT_EQ(Pixel(60, 100), 0);  // outside the square (29 pixels from the centre at most)
  EXPECT_NEAR(Pixel(160, 60) & 0xFF, 0x80, 2);
  EXPECT_EQ(Pixel(160, 60) & 0xFFFF00, 0);
  EXPECT_NEAR(Pixel(260, 60) & 0xFF, 0xC0, 2);  // the additive red twice, the green once
  EXPECT_NEAR((Pixel(260, 60) >> 8) & 0xFF, 0x60, 2);
}

TEST_F(ParticlePixels, TheDrawOrderPutsTheOldestOrTheNewestOnTop) {
  Square(100, 100, 0x0000FF, 1, false);  // older, red
  Square(110, 100, 0x00FF00, 1, false);  // newer, green
  ParticleSystem_Draw(ps);
  EXPECT_EQ(Pixel(105, 100), 0x00FF00);
  ParticleSystem_SetDrawOrder(ps, false);
  ParticleSystem_Draw(ps);
  EXPECT_EQ(Pixel(105, 100), 0x0000FF);
}

}  // namespace
