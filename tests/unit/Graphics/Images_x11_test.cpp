// Images on real GL under an X server: surfaces drawn into and read back,
// screen read-back of an asymmetric pattern, copies between render targets,
// a written PNG read back, and the emitters' rotation on the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Graphics/Graphics_Screen.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"
#include "Support/Linux/Support_FileM.h"
#include "Support/TBitmap.h"
#include "TestSupport.h"

namespace {

// A 3 x 2 pattern that shows any mirroring or turning: colours as 0xBBGGRR.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kYellow = 0x00FFFF;
const uint32_t kPattern[6] = {kRed, kGreen, kBlue, kWhite, kBlack, kYellow};

class Images : public ::testing::Test {
 protected:
  static inline bool ready = false;
  static inline std::string log;

  static void SetUpTestSuite() { ready = OpenTestWindow(320, 240); }

  int pattern = -1;
  void SetUp() override {
    if (!ready) GTEST_SKIP() << "no X display with GLX";
    Console_SetCapture(&log);
    std::vector<uint32_t> px;
    for (uint32_t c : kPattern) px.push_back(0xFF000000 | c);
    pattern = GR_Texture_Create_From_Pixels(3, 2, px.data(), int(px.size() * 4));
    g_NewRoom = -1;
    StartFrame();
  }
  // A frame as the room drawing starts it: port and view over the screen.
  static void StartFrame() {
    ASSERT_TRUE(GR_D3D_Start_Frame());
    GR_D3D_Set_View_Port(0, 0, 320, 240);
    GR_D3D_Set_View(0, 0, 320, 240, 0);
    Graphics::Clear(0xFF000000, 1, 0, 7);
  }
  void TearDown() override {
    if (!ready) return;
    GR_D3D_Finish_Frame(true);
    GR_Surface_Free_All();
    GR_Texture_Free(pattern);
    Console_SetCapture(nullptr);
  }

  // Pixel (x, y) of a 32-bit bitmap as 0xBBGGRR.
  static uint32_t At(TBitmap* b, int x, int y) {
    uint8_t* row = nullptr;
    int stride = 0;
    b->Lock(y, &row, &stride);
    uint32_t p;
    memcpy(&p, row + x * 4, 4);
    return p & 0xFFFFFF;
  }
  static void ExpectPattern(TBitmap* b, int x, int y, const char* what) {
    for (int i = 0; i < 6; i++)
      EXPECT_EQ(At(b, x + i % 3, y + i / 3), kPattern[i]) << what << " pixel " << i;
  }
};

TEST_F(Images, SurfaceDrawnIntoReadsBackTheRightWayUp) {
  const int s = GR_Surface_Create(8, 6);
  ASSERT_TRUE(GR_Surface_Set_Target(s));
  Graphics::Clear(0xFF808080, 1, 0, 1);
  GR_Texture_Draw(pattern, 2, 1);
  ASSERT_TRUE(GR_Surface_Reset_Target());
  std::unique_ptr<TBitmap> b(GR_Surface_To_Bitmap(s, 0, 0, 8, 6));
  ASSERT_TRUE(b);
  ExpectPattern(b.get(), 2, 1, "surface");
  EXPECT_EQ(At(b.get(), 0, 0), 0x808080u);
  EXPECT_EQ(At(b.get(), 7, 5), 0x808080u);
  // The surface drawn on the screen keeps its orientation too.
  GR_Surface_Draw(s, 100, 50);
  std::unique_ptr<TBitmap> screen(GR_Screen_Grab_Bitmap(100, 50, 8, 6));
  ASSERT_TRUE(screen);
  ExpectPattern(screen.get(), 2, 1, "surface on the screen");
}

TEST_F(Images, ScreenReadBackOfAnAsymmetricPattern) {
  GR_Texture_Draw(pattern, 10, 20);
  EXPECT_EQ(GR_Draw_Get_Pixel(10, 20), int32_t(kRed));
  EXPECT_EQ(GR_Draw_Get_Pixel(12, 20), int32_t(kBlue));
  EXPECT_EQ(GR_Draw_Get_Pixel(12, 21), int32_t(kYellow));
  std::unique_ptr<TBitmap> grab(GR_Screen_Grab_Bitmap(10, 20, 3, 2));
  ASSERT_TRUE(grab);
  ExpectPattern(grab.get(), 0, 0, "grab");
}

TEST_F(Images, WrittenPNGReadsBackAsDrawn) {
  char dir[] = "/tmp/brickloom_png_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  SupportFile_SetHome(dir);
  MemoryManager::Free(g_GameName);
  g_GameName = static_cast<char*>(MEM_ALLOC(8, true));
  strcpy(g_GameName, "shots");
  LoadSave_ResetSavePrePend();
  GR_Texture_Draw(pattern, 0, 0);
  uint32_t* pixels = Graphics::ReadScreenPixels(320, 240, 0, 0, 3, 2);
  ASSERT_NE(pixels, nullptr);
  ASSERT_TRUE(write_png_file("screen.png", pixels, 3, 2));
  MemoryManager::Free(pixels);
  std::ifstream in(std::string(dir) + "/.config/shots/screen.png", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint32_t> decoded;
  int w = 0, h = 0;
  ASSERT_TRUE(PNG_Decode(bytes.data(), bytes.size(), &decoded, &w, &h));
  ASSERT_EQ(decoded.size(), 6u);
  for (int i = 0; i < 6; i++) EXPECT_EQ(decoded[size_t(i)], 0xFF000000 | kPattern[i]) << i;
  SupportFile_SetHome(nullptr);
  MemoryManager::Free(g_GameName);
  g_GameName = nullptr;
  LoadSave_ResetSavePrePend();
  std::filesystem::remove_all(dir);
}

TEST_F(Images, CopiesLandInPlaceInsideAndOutsideAFrame) {
  const int from = GR_Surface_Create(8, 8), to = GR_Surface_Create(16, 16);
  ASSERT_TRUE(GR_Surface_Set_Target(from));
  Graphics::Clear(0xFF000000, 1, 0, 1);
  GR_Texture_Draw(pattern, 4, 5);
  ASSERT_TRUE(GR_Surface_Reset_Target());
  GLTexture* source = GR_Texture_Get_Object(GR_Surface_Get_Texture(from));
  GLTexture* destination = GR_Texture_Get_Object(GR_Surface_Get_Texture(to));
  Graphics::CopyTexture(destination, 1, 2, source, 4, 5, 3, 2);  // during the frame
  GR_D3D_Finish_Frame(true);
  Graphics::CopyTexture(destination, 10, 11, source, 4, 5, 3, 2);  // between frames
  std::unique_ptr<TBitmap> b(GR_Surface_To_Bitmap(to, 0, 0, 16, 16));
  ASSERT_TRUE(b);
  ExpectPattern(b.get(), 1, 2, "copy in a frame");
  ExpectPattern(b.get(), 10, 11, "copy between frames");
  StartFrame();
}

TEST_F(Images, RotatedQuadsTurnCounterClockwiseOnTheScreen) {
  TPageEntry e = {0, 0, 3, 2, 0, 0, 3, 2, 3, 2, int16_t(pattern)};
  // The pattern's texture is 64 x 64; its page rectangle is the top-left
  // 3 x 2.  Turned a quarter: its top row runs up from (50, 50).
  GR_TPage_Draw_Ext(&e, 0, 0, 50, 50, 1, 1, float(M_PI / 2), 0xFFFFFF, 1);
  EXPECT_EQ(GR_Draw_Get_Pixel(50, 49), int32_t(kRed));
  EXPECT_EQ(GR_Draw_Get_Pixel(50, 47), int32_t(kBlue));
  EXPECT_EQ(GR_Draw_Get_Pixel(51, 49), int32_t(kWhite));
}

// The window shows the screen target's bytes exactly: a frame of blended,
// filtered, turned and faded drawing is presented (1:1, linear filtering
// on) and the window's pixels are those the screen target holds.
TEST_F(Images, ThePresentedWindowHoldsTheScreenTargetsBytes) {
  std::vector<uint32_t> px(8 * 8);
  for (size_t i = 0; i < px.size(); i++) px[i] = uint32_t(i * 0x3F17u) << 8 | uint32_t(i * 37 % 256) << 24 | uint32_t(i * 29);
  const int faded = GR_Texture_Create_From_Pixels(8, 8, px.data(), int(px.size() * 4));
  GR_Texture_Set_Interpolation(true);
  for (int k = 0; k < 6; k++)
    GR_Texture_Draw_Ext(faded, 4, 4, 40.0f + 45 * k, 60.0f + 20 * k, 5.3f, 4.1f, 0.3f * k, 0x80FFC0 + 0x1020 * k,
                        0.35f + 0.1f * k);
  std::unique_ptr<TBitmap> target(GR_Screen_Grab_Bitmap(0, 0, 320, 240));
  ASSERT_TRUE(target);
  ASSERT_TRUE(GR_D3D_Finish_Frame(true));
  std::vector<uint8_t> window(320 * 240 * 4);
  g_GL->ReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, window.data());
  int differ = 0, coloured = 0;
  for (int y = 0; y < 240; y++) {
    for (int x = 0; x < 320; x++) {
      const uint8_t* w = &window[(size_t(239 - y) * 320 + size_t(x)) * 4];
      const uint32_t shown = uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16;
      differ += shown != At(target.get(), x, y);
      coloured += shown != 0;
    }
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(coloured, 3000);  // the drawing is there
  GR_Texture_Set_Interpolation(false);
  GR_Texture_Free(faded);
  StartFrame();
}

TEST_F(Images, TexturesComeBackAfterAFlushAndSurfacesAreGone) {
  const int s = GR_Surface_Create(4, 4);
  GR_Texture_Draw(pattern, 0, 0);
  Graphics::Flush();
  GR_Texture_Flush();
  EXPECT_FALSE(GR_Surface_Exists(s));
  Graphics::Clear(0xFF000000, 1, 0, 1);
  GR_Texture_Draw(pattern, 30, 30);  // uploaded again at its bind
  EXPECT_EQ(GR_Draw_Get_Pixel(31, 31), int32_t(kBlack));
  EXPECT_EQ(GR_Draw_Get_Pixel(30, 30), int32_t(kRed));
  // An uploaded texture reads back through a framebuffer of its own.
  GLTexture* t = GR_Texture_Get_Object(pattern);
  uint32_t* px = Graphics::GetTextureImage(t, 1, 1, 2, 1);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0] & 0xFFFFFF, kBlack);
  EXPECT_EQ(px[1] & 0xFFFFFF, kYellow);
  MemoryManager::Free(px);
}

}  // namespace
