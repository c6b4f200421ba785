// The Graphic group drawing for real under an X server with Mesa: surfaces
// made, drawn into, read, copied, saved as PNG files in the save area and
// freed; the screen saved whole and in clipped parts; a pixel read through a
// room view; the render-target stack's limit; the display reset; and the
// frame-rate display of the debug overlay; and every built-in of the group
// given hostile arguments.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "Brickloom/Brickloom.h"
#include "BuiltinTest.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Run/Run_Global.h"
#include "TestSupport.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr double kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00;

class GraphicDrawing : public FileRootsTestOn<BuiltinTest> {
 protected:
  static inline bool ready = false;

  static void SetUpTestSuite() { ready = OpenTestWindow(kWidth, kHeight, 16); }

  void SetUp() override {
    FileRootsTestOn<BuiltinTest>::SetUp();
    if (!ready) GTEST_SKIP() << "no X display with GLX";
    InitGraphicFunctions();
    GR_Draw_Init();
    ASSERT_TRUE(GR_D3D_Start_Frame());
    GR_D3D_Set_View(0, 0, kWidth, kHeight, 0);
    GR_D3D_Set_View_Port(0, 0, kWidth, kHeight);
    Window_SetScale(1, 1);
    Call("draw_clear", {R(0)});
  }
  void TearDown() override {
    if (ready) {
      GR_Surface_Reset_Target();
      GR_D3D_Finish_Frame(false);
      GR_Surface_Free_All();
      g_CurrentRoom = nullptr;
      g_DebugOverlayFlags = 0;
    }
    FileRootsTestOn<BuiltinTest>::TearDown();
  }

  // A PNG of the save area, decoded; empty when there is none.
  std::vector<uint32_t> SavedImage(const std::string& name, int* w, int* h) {
    std::vector<uint32_t> pixels;
    *w = *h = 0;
    const std::string bytes = ReadFile(SaveDir() + name);
    if (bytes.empty() || !PNG_Decode(bytes.data(), bytes.size(), &pixels, w, h)) pixels.clear();
    return pixels;
  }
  static uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }
};

TEST_F(GraphicDrawing, SurfacesAreDrawnIntoReadSavedAndReused) {
  EXPECT_EQ(Real("surface_create", {R(8), R(6)}), 0);
  EXPECT_EQ(Real("surface_create", {R(4), R(4)}), 1);
  EXPECT_EQ(Real("surface_get_width", {R(0)}), 8);
  EXPECT_EQ(Real("surface_set_target", {R(0)}), 1);
  EXPECT_EQ(Real("surface_set_target", {R(0)}), 1);  // already the target
  Call("draw_clear", {R(kRed)});
  Call("draw_set_color", {R(kGreen)});
  Call("draw_rectangle", {R(4), R(3), R(7), R(5), R(0)});
  EXPECT_EQ(Real("draw_getpixel", {R(1), R(1)}), kRed);  // the surface being drawn into
  EXPECT_EQ(Real("surface_reset_target", {}), 1);
  EXPECT_EQ(Real("surface_reset_target", {}), 0);  // nothing left to undo

  EXPECT_EQ(Real("surface_getpixel", {R(0), R(1), R(1)}), kRed);
  EXPECT_EQ(Real("surface_getpixel", {R(0), R(5.4), R(3.6)}), kGreen);  // rounded to (5, 4)
  EXPECT_EQ(Real("surface_getpixel", {R(0), R(100), R(100)}), 0);       // outside: nothing read

  Call("surface_save", {R(0), S("surface.png")});
  int w, h;
  std::vector<uint32_t> image = SavedImage("surface.png", &w, &h);
  ASSERT_EQ(image.size(), 48u);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(Rgb(image[0]), kRed);
  EXPECT_EQ(Rgb(image[4 * 8 + 5]), kGreen);  // rows from the top
  Call("surface_save_part", {R(0), S("part.png"), R(4), R(3), R(2), R(2)});
  image = SavedImage("part.png", &w, &h);
  ASSERT_EQ(w * h, 4);
  EXPECT_EQ(Rgb(image[3]), kGreen);
  Call("surface_save", {R(0), S("")});
  EXPECT_EQ(Reported(), "Trying to save surface to empty image file name.");
  // Every name stays inside the save area.
  Call("surface_save", {R(0), S("../escape.png")});
  Call("surface_save", {R(0), S("/tmp/escape_from_save_area.png")});
  EXPECT_FALSE(std::filesystem::exists(m_Home + "/.config/escape.png"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/escape_from_save_area.png"));

  // Copy the blue surface 1 into surface 0 at (1, 1).
  ASSERT_EQ(Real("surface_set_target", {R(1)}), 1);
  Call("draw_clear", {R(kBlue)});
  Call("surface_reset_target", {});
  Call("surface_copy_part", {R(0), R(1), R(1), R(1), R(0), R(0), R(2), R(2)});
  EXPECT_EQ(Real("surface_getpixel", {R(0), R(2), R(2)}), kBlue);
  EXPECT_EQ(Real("surface_getpixel", {R(0), R(3), R(3)}), kRed);

  // Drawn onto the screen, then freed and its index reused.
  Call("draw_surface", {R(0), R(10.7), R(5.2)});  // floored to (10, 5)
  EXPECT_EQ(Real("draw_getpixel", {R(10), R(5)}), kRed);
  EXPECT_EQ(Real("draw_getpixel", {R(9), R(5)}), 0);
  Call("surface_free", {R(0)});
  EXPECT_EQ(Real("surface_exists", {R(0)}), 0);
  EXPECT_EQ(Real("surface_create", {R(0.6), R(3)}), 0);
  EXPECT_EQ(Real("surface_create", {R(0.4), R(3)}), -1);  // rounds to no size: no surface
}

TEST_F(GraphicDrawing, FreeingTheTargetGoesBackToTheScreen) {
  ASSERT_EQ(Real("surface_create", {R(4), R(4)}), 0);
  ASSERT_EQ(Real("surface_set_target", {R(0)}), 1);
  Call("surface_free", {R(0)});
  Call("draw_set_color", {R(kBlue)});
  Call("draw_rectangle", {R(0), R(0), R(3), R(3), R(0)});
  EXPECT_EQ(Real("draw_getpixel", {R(1), R(1)}), kBlue);  // on the screen
  EXPECT_EQ(Real("surface_reset_target", {}), 0);
}

TEST_F(GraphicDrawing, ScreenSavesAreClippedToTheWindow) {
  Call("draw_set_color", {R(kGreen)});
  Call("draw_rectangle", {R(0), R(0), R(9), R(9), R(0)});
  Call("screen_save", {S("whole.png")});
  int w, h;
  std::vector<uint32_t> image = SavedImage("whole.png", &w, &h);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  EXPECT_EQ(Rgb(image[5 * kWidth + 5]), kGreen);
  EXPECT_EQ(Rgb(image[20 * kWidth + 20]), 0u);

  Call("screen_save_part", {S("left.png"), R(-10), R(0), R(20), R(5)});
  image = SavedImage("left.png", &w, &h);
  EXPECT_EQ(w, 10);  // from x = 0
  EXPECT_EQ(h, 5);
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(Rgb(image[0]), kGreen);
  Call("screen_save_part", {S("corner.png"), R(kWidth - 4), R(kHeight - 3), R(100), R(100)});
  SavedImage("corner.png", &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  Call("screen_save_part", {S("none.png"), R(kWidth), R(0), R(10), R(10)});
  EXPECT_FALSE(std::filesystem::exists(SaveDir() + "none.png"));
  EXPECT_EQ(Reported(), "");  // nothing left: nothing saved, nothing said
}

// A room position is read where the view shows it, not at (0, 0).
TEST_F(GraphicDrawing, DrawGetpixelReadsThroughTheViewUnderThePosition) {
  CRoom room;
  room.width = 1000;
  room.height = 1000;
  room.viewsEnabled = true;
  RoomView& v = room.views[0];
  v.visible = true;
  v.xview = 100;
  v.yview = 100;
  v.wview = 160;
  v.hview = 120;
  v.xport = 0;
  v.yport = 0;
  v.wport = kWidth;
  v.hport = kHeight;
  g_CurrentRoom = &room;
  Call("draw_set_color", {R(kBlue)});
  Call("draw_rectangle", {R(160), R(120), R(163), R(123), R(0)});  // screen pixels
  EXPECT_EQ(Real("draw_getpixel", {R(180), R(160)}), kBlue);
  EXPECT_EQ(Real("draw_getpixel", {R(100), R(100)}), 0);
}

TEST_F(GraphicDrawing, TheRenderTargetStackRefusesAPushPastItsLimit) {
  ASSERT_EQ(Real("surface_create", {R(4), R(4)}), 0);
  GLTexture* texture = GR_Texture_Get_Object(GR_Surface_Get_Texture(0));
  int pushed = 0;
  while (pushed < 200 && Graphics::PushRenderTarget(0, texture)) pushed++;
  EXPECT_LT(pushed, 200);
  EXPECT_NE(Console().find("Render target stack full"), std::string::npos);
  EXPECT_EQ(Real("surface_set_target", {R(0)}), 0);  // refused, nothing recorded
  for (int i = 0; i < pushed; i++) Graphics::PopRenderTarget();
  EXPECT_EQ(Real("surface_set_target", {R(0)}), 1);
}

TEST_F(GraphicDrawing, DisplayModeChangesAnswerOneAndFreeEverySurface) {
  ASSERT_EQ(Real("surface_create", {R(4), R(4)}), 0);
  EXPECT_EQ(Real("display_set_size", {R(1024), R(768)}), 1);
  EXPECT_EQ(Real("surface_exists", {R(0)}), 0);
  EXPECT_NE(Console().find("Free all surfaces"), std::string::npos);
  EXPECT_EQ(Real("window_get_width", {}), kWidth);
  EXPECT_EQ(Real("display_get_width", {}), DisplayWidth(g_XDisplay, DefaultScreen(g_XDisplay)));
}

// The frame-rate line is drawn over the frame, at its top left in white,
// only while the flags ask for it.
TEST_F(GraphicDrawing, TheOverlayDrawsTheFrameRateOnlyWhenSwitchedOn) {
  auto whiteInCorner = [] {
    uint32_t* p = Graphics::ReadTexturePixels(Graphics::ScreenTarget(), 0, 0, 60, 9);
    int white = 0;
    for (int i = 0; p != nullptr && i < 60 * 9; i++) white += (p[i] & 0xFFFFFF) == 0xFFFFFF;
    MemoryManager::Free(p);
    return white;
  };
  g_DebugOverlayFlags = 0;
  GR_D3D_Finish_Frame(false);
  EXPECT_EQ(whiteInCorner(), 0);
  g_DebugOverlayFlags = 2;
  ASSERT_TRUE(GR_D3D_Start_Frame());
  Call("draw_clear", {R(0)});
  GR_D3D_Finish_Frame(false);
  EXPECT_GT(whiteInCorner(), 10);
  g_DebugOverlayFlags = 0;
  ASSERT_TRUE(GR_D3D_Start_Frame());
}

// Every built-in of the group, called with its registered number of
// arguments all set to one hostile value (not a number, huge, negative,
// just past the 32-bit range, strings, a file name that climbs out of the
// save area), with a room and without, answers without crashing and writes no
// file outside the save area; drawing then still works once the state it
// changed is set back.
TEST_F(GraphicDrawing, EveryBuiltinSurvivesHostileArguments) {
  // These move, resize or reset the window that the other tests draw in, or
  // move the pointer that other programs on the display may be using.
  const std::set<std::string> skipped = {"display_set_size",     "display_set_colordepth", "display_set_frequency",
                                         "display_set_all",      "window_set_fullscreen",  "window_set_position",
                                         "window_set_size",      "window_set_rectangle",   "window_center",
                                         "display_mouse_set"};
  const CValue fills[] = {R(std::nan("")), R(1e300), R(-1e300), R(-1), R(2147483648.0), R(-2147483649.0), R(0),
                          R(7), S(""), S("../../escape.png"), S("plain.png")};
  CRoom room;
  room.width = 50;
  room.height = 40;
  ASSERT_EQ(Real("surface_create", {R(4), R(4)}), 0);
  for (CRoom* current : {static_cast<CRoom*>(nullptr), &room}) {
    g_CurrentRoom = current;
    for (int32_t id = 0;; id++) {
      const char* name = nullptr;
      FunctionHandler handler = nullptr;
      int32_t argc = 0;
      if (!Code_Function_Get(id, &name, &handler, &argc)) break;
      if (skipped.count(name) != 0) continue;
      for (const CValue& fill : fills) {
        std::vector<CValue> args(size_t(argc), fill);
        CValue result;
        handler(result, nullptr, nullptr, argc, args.data());
        if (result.kind == VALUE_REAL && std::string(name) != "draw_get_alpha_test_ref_value") {
          // Answers are numbers a game can use: nothing but the value text of a NaN argument is NaN.
          EXPECT_FALSE(std::isnan(result.val) && fill.kind == VALUE_REAL && !std::isnan(fill.val)) << name;
        }
      }
    }
  }
  g_CurrentRoom = nullptr;
  g_GraphicsResetPending = 0;  // display_reset asked the next frame tick for a window reset
  EXPECT_TRUE(std::filesystem::exists(SaveDir() + "plain.png"));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Root)) {
    if (entry.path().filename() == "escape.png") {
      EXPECT_EQ(entry.path().parent_path().string() + "/", SaveDir()) << entry.path();
    }
  }
  Call("surface_reset_target", {});
  Call("draw_primitive_end", {});
  Call("draw_set_blend_mode", {R(0)});
  Call("draw_set_color_write_enable", {R(1), R(1), R(1), R(1)});
  Call("draw_set_alpha_test", {R(0)});
  Call("draw_set_alpha", {R(1)});
  Call("draw_set_color", {R(kRed)});
  Call("draw_rectangle", {R(0), R(0), R(9), R(9), R(0)});
  EXPECT_EQ(Real("draw_getpixel", {R(5), R(5)}), kRed);
}

}  // namespace
