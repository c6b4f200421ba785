// Pixel read-back and texture copy against the recording GL, whose
// framebuffer pixel (x, y) reads as x + 1000 y (GL rows from the bottom).
#include <cstring>
#include <memory>
#include <vector>

#include "Graphics/Graphics_Screen.h"
#include "GraphicsTestFixture.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/MemoryManager.h"
#include "Support/TBitmap.h"

namespace {

uint32_t Coordinates(int x, int y) { return uint32_t(x + 1000 * y); }

class ReadBack : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    gl.pixelSource = Coordinates;
    GR_D3D_Set_Size(640, 480);
  }
  void TearDown() override {
    GR_Surface_Free_All();
    GR_Surface_Clear_Table();
    GR_Texture_Free_All();
    GraphicsFixture::TearDown();
  }
  // The pixels read, freed.
  static std::vector<uint32_t> Take(uint32_t* block, int count) {
    if (block == nullptr) return {};
    std::vector<uint32_t> out(block, block + count);
    MemoryManager::Free(block);
    return out;
  }
};

TEST_F(ReadBack, ScreenPixelsComeTopRowFirstOnEveryTarget) {
  // The window keeps its bottom row first: pixel (10, 20) is GL row 459.
  g_CurrentFramebuffer = 0;
  EXPECT_EQ(GR_Draw_Get_Pixel(10, 20), int32_t(Coordinates(10, 459)));
  // A render target (the screen target during a frame) keeps its top row
  // first: (10, 20) is GL row 20, not its mirror.
  g_CurrentFramebuffer = 7;
  EXPECT_EQ(GR_Draw_Get_Pixel(10, 20), int32_t(Coordinates(10, 20)));
  EXPECT_EQ(Take(Graphics::ReadScreenPixels(640, 480, 3, 4, 2, 2), 4),
            (std::vector<uint32_t>{Coordinates(3, 4), Coordinates(4, 4), Coordinates(3, 5), Coordinates(4, 5)}));
  g_CurrentFramebuffer = 0;
  EXPECT_EQ(Take(Graphics::ReadScreenPixels(640, 480, 3, 4, 2, 2), 4),
            (std::vector<uint32_t>{Coordinates(3, 475), Coordinates(4, 475), Coordinates(3, 474), Coordinates(4, 474)}));
}

TEST_F(ReadBack, RectanglesAreCutAtTheLimit) {
  g_CurrentFramebuffer = 7;
  gl.Reset();
  EXPECT_EQ(Graphics::ReadScreenPixels(640, 480, 700, 0, 10, 10), nullptr);
  EXPECT_EQ(Graphics::ReadScreenPixels(640, 480, 0, 0, 0, 10), nullptr);
  EXPECT_EQ(gl.Count("ReadPixels"), 0);  // nothing left: GL is not touched
  EXPECT_EQ(Take(Graphics::ReadScreenPixels(640, 480, 638, 0, 10, 1), 2),
            (std::vector<uint32_t>{Coordinates(638, 0), Coordinates(639, 0)}));
  // A grab's origin moves into the screen and its size stays.
  std::unique_ptr<TBitmap> grab(GR_Screen_Grab_Bitmap(-10, -10, 50, 50));
  ASSERT_TRUE(grab);
  EXPECT_EQ(grab->GetWidth(), 50);
  EXPECT_TRUE(gl.Has("ReadPixels 0 0 50 50"));
  uint8_t* row = nullptr;
  int stride = 0;
  grab->Lock(49, &row, &stride);
  uint32_t last;
  memcpy(&last, row + 49 * 4, 4);
  EXPECT_EQ(last, Coordinates(49, 49));
  EXPECT_EQ(GR_Screen_Grab_Bitmap(640, 0, 5, 5), nullptr);
  EXPECT_EQ(GR_Screen_Grab_Bitmap(0, 480, 5, 5), nullptr);
  EXPECT_EQ(GR_Draw_Get_Pixel(-1, 500), 0);
}

TEST_F(ReadBack, UnuploadedTexturesAreCopiedFromMemory) {
  std::vector<uint32_t> px(100 * 30);
  for (size_t i = 0; i < px.size(); i++) px[i] = uint32_t(i);
  GLTexture* t = Graphics::CreateTextureFromPixels(px.data(), 100, 30, nullptr);  // 128 x 64
  gl.Reset();
  auto part = Take(Graphics::GetTextureImage(t, 98, 1, 4, 2), 8);
  EXPECT_EQ(gl.Count("ReadPixels"), 0);
  EXPECT_EQ(part, (std::vector<uint32_t>{198, 199, 0, 0, 298, 299, 0, 0}));
  EXPECT_EQ(Graphics::GetTextureImage(nullptr, 0, 0, 1, 1), nullptr);
  Graphics::FreeTexture(t);
}

TEST_F(ReadBack, SurfacesReadThroughTheirFramebufferIntoABitmap) {
  int s = GR_Surface_Create(8, 4);
  g_CurrentFramebuffer = 0;
  gl.Reset();
  std::unique_ptr<TBitmap> b(GR_Surface_To_Bitmap(s, 1, 2, 3, 2));
  ASSERT_TRUE(b);
  uint8_t* row = nullptr;
  int stride = 0;
  b->Lock(1, &row, &stride);
  uint32_t first;
  memcpy(&first, row, 4);
  EXPECT_EQ(first, Coordinates(1, 3));  // a render target's rows in GL order
  EXPECT_EQ(gl.calls.back(), "BindFramebuffer 0");  // back to the window
  EXPECT_EQ(GR_Surface_To_Bitmap(s + 1, 0, 0, 1, 1), nullptr);
  // A failed read gives no bitmap.
  gl.failCall = "ReadPixels 0 0 2 2";
  EXPECT_EQ(GR_Surface_To_Bitmap(s, 0, 0, 2, 2), nullptr);
  EXPECT_NE(console.find("OpenGL Error: glReadPixels: 0x0500\n"), std::string::npos);
}

TEST_F(ReadBack, CopyDrawsTheSourceRectangleIntoTheDestination) {
  gl.keepVertices = true;
  int from = GR_Surface_Create(64, 64), to = GR_Surface_Create(32, 32);
  GLTexture* source = GR_Texture_Get_Object(GR_Surface_Get_Texture(from));
  GLTexture* destination = GR_Texture_Get_Object(GR_Surface_Get_Texture(to));
  g_CurrentFramebuffer = 0;
  g_RenderTargetYSign = -1;  // as during a frame
  gl.Reset();
  Graphics::CopyTexture(destination, 4, 2, source, 32, 0, 32, 32);
  ASSERT_EQ(gl.drawn.size(), 1u);
  const auto* v = reinterpret_cast<const Vertex2D*>(gl.drawn[0].bytes.data());
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);
  EXPECT_FLOAT_EQ(v[1].u, 1.0f);
  EXPECT_FLOAT_EQ(v[0].x, 4);
  EXPECT_FLOAT_EQ(v[0].y, 30);  // H - dy with the projection's y running down from the top
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(g_RenderTargetYSign, -1);
  EXPECT_EQ(gl.calls.back(), "BindFramebuffer 0");
}

}  // namespace
