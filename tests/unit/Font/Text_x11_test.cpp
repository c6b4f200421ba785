// Text and shapes drawn for real under an X server with Mesa, read back from
// the screen target at known pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Font/Graphics_Text.h"
#include "FontTestSupport.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "TestSupport.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

class RealDrawing : public ::testing::Test {
 protected:
  static inline bool ready = false;

  static void SetUpTestSuite() { ready = OpenTestWindow(kWidth, kHeight, 16); }

  void SetUp() override {
    if (!ready) GTEST_SKIP() << "no X display with GLX";
    GR_Draw_Init();
    ASSERT_TRUE(GR_D3D_Start_Frame());
    GR_D3D_Set_View(0, 0, kWidth, kHeight, 0);
    GR_D3D_Set_View_Port(0, 0, kWidth, kHeight);
    GR_Draw_Clear(0xFF000000);  // opaque black
  }
  void TearDown() override {
    if (!ready) return;
    GR_D3D_Finish_Frame(false);
    Font_DeleteAll();
    ForgetTextAndTextures();
  }

  // The colour (0xBBGGRR) of screen pixel (x, y) as drawn so far.
  static uint32_t Pixel(int x, int y) {
    uint32_t* p = Graphics::ReadScreenPixels(kWidth, kHeight, x, y, 1, 1);
    if (p == nullptr) return 0xDEADBEEF;
    uint32_t colour = p[0] & 0xFFFFFF;
    MemoryManager::Free(p);
    return colour;
  }
};

TEST_F(RealDrawing, ShapesLandOnTheirPixels) {
  GR_Draw_Set_Color(0x0000FF);
  GR_Draw_Rectangle(10, 10, 30, 20, false);
  GR_Draw_Set_Color(0x00FF00);
  GR_Draw_Circle(100, 100, 10, false);
  GR_Draw_Line_Width_Color(0, 50, 60, 50, 3, 0xFF0000, 0xFF0000);
  GR_Draw_Healthbar(200, 10, 300, 20, 50, 0x808080, 0x0000FF, 0x008080, 0x00FF00, 0, true, false);
  GR_Draw_Set_Alpha(0.5f);
  GR_Draw_Set_Color(0xFFFFFF);
  GR_Draw_Rectangle(150, 150, 160, 160, false);  // half-transparent white over black

  const struct {
    int x, y;
    uint32_t colour;
  } cases[] = {
      {20, 15, 0x0000FF}, {35, 15, 0x000000},    // rectangle and beside it
      {100, 100, 0x00FF00}, {100, 95, 0x00FF00}, {112, 100, 0x000000},  // circle
      {30, 50, 0xFF0000}, {30, 54, 0x000000},    // wide line
      {220, 15, 0x008080}, {280, 15, 0x808080},  // health bar: the mid colour, then the back
  };
  for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
  uint32_t grey = Pixel(155, 155);
  EXPECT_NEAR(int(grey & 0xFF), 127, 2);
}

TEST_F(RealDrawing, TextGlyphsAreDrawnFromTheFontImage) {
  // A 256 x 128 glyph image: 'A' a solid 8 x 12 block at (16, 16); 'B' an
  // 8 x 12 box at (40, 16) whose left half only is opaque.
  std::vector<uint32_t> image(256 * 128, 0x00FFFFFF);
  for (int y = 16; y < 28; ++y) {
    for (int x = 16; x < 24; ++x) image[size_t(y * 256 + x)] = 0xFFFFFFFF;
    for (int x = 40; x < 44; ++x) image[size_t(y * 256 + x)] = 0xFFFFFFFF;
  }
  const int texture = GR_Texture_Create_From_Pixels(256, 128, image.data(), int(image.size() * 4));
  const uint8_t boxes[] = {16, 16, 8, 12, 40, 16, 8, 12};
  auto font = std::make_unique<CFontBL>();
  font->CreateDefault(boxes, 'A', 'B', texture);
  GR_Text_Set_Font(Font_Append(std::move(font)));

  GR_Draw_Set_Color(0x0000FF);
  GR_Text_Draw(50, 60, "AB#A", -1, -1);
  GR_Text_Draw_Color(50, 120, "AB", -1, -1, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 1);
  const struct {
    int x, y;
    uint32_t colour;
  } cases[] = {
      {52, 62, 0x0000FF}, {57, 71, 0x0000FF},  // 'A' fills its box
      {60, 66, 0x0000FF}, {64, 66, 0x000000},  // 'B' only its left half, 8 pixels on
      {54, 78, 0x0000FF},                      // the second line, 12 lower
      {54, 90, 0x000000}, {70, 66, 0x000000},
      {53, 125, 0x00FF00}, {63, 125, 0x000000},  // the colour form
  };
  for (const auto& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

}  // namespace
