// A room of a built game drawn on a real X server with Mesa: the room
// colour, a background layer, tiles behind and in front, and two instances
// at different depths, read back pixel by pixel through a view that scales
// the room by 4.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Background/Background_Main.h"
#include "Brickpack.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "LoaderFixture.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomDraw.h"
#include "Sprite/Sprite_Main.h"
#include "TestSupport.h"

namespace {

constexpr int kScale = 4, kRoomW = 64, kRoomH = 32;
constexpr uint32_t kRoom = 0xFF403020, kGreen = 0xFF00FF00, kYellow = 0xFF00FFFF, kMagenta = 0xFFFF00FF,
                   kRed = 0xFF0000FF, kWhite = 0xFFFFFFFF;

class RoomDrawX11 : public LoaderTest {
 protected:
  static inline bool ready = false;

  static void SetUpTestSuite() {
    g_GameOptionFlags = 0x40;
    ready = OpenTestWindow(kRoomW * kScale, kRoomH * kScale);
  }

  void SetUp() override {
    if (!ready) GTEST_SKIP() << "no X display with GLX";
    LoaderTest::SetUp();
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    delete g_CurrentRoom;
    g_CurrentRoom = nullptr;
    Sprite_DeleteAll();
    Background_DeleteAll();
    Room_FreeAll();
    LoaderTest::TearDown();
  }

  void Save(const std::string& name, int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint32_t> px;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) px.push_back(pixel(x, y));
    std::vector<uint8_t> png;
    ASSERT_TRUE(PNG_Encode(px.data(), w, h, &png));
    std::ofstream(folder + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  }

  // Builds and loads the description, makes the textures as the graphics
  // start does, and runs room 0 as the current room.
  void Start(const std::string& json) {
    std::ofstream(folder + "game.json") << json;
    PackGame game;
    std::vector<uint8_t> file, debug;
    std::string error;
    ASSERT_TRUE(Pack_ReadDescription(folder + "game.json", &game, &error) &&
                Pack_Build(game, false, &file, &debug, &error))
        << error;
    ASSERT_TRUE(BothPasses(std::move(file))) << capture.Text();
    Background_InitTextures();
    Sprite_InitTextures();
    g_CurrentRoom = new CRoom();
    g_CurrentRoom->CopyFrom(Room_Get(0), true);
  }

  // One frame of the room; the screen target's pixels (0xAABBGGRR, rows
  // from the top).
  std::vector<uint32_t> Frame() {
    g_NewRoom = -1;
    EXPECT_TRUE(GR_D3D_Start_Frame());
    DrawRoom();
    Graphics::Flush();
    std::vector<uint32_t> out;
    uint32_t* px = Graphics::ReadTexturePixels(Graphics::ScreenTarget(), 0, 0, g_ScreenWidth, g_ScreenHeight);
    if (px != nullptr) out.assign(px, px + size_t(g_ScreenWidth) * size_t(g_ScreenHeight));
    MemoryManager::Free(px);
    EXPECT_TRUE(GR_D3D_Finish_Frame(true));
    return out;
  }

  std::string folder = TestTempDir() + "roomdraw_x11/";
};

TEST_F(RoomDrawX11, LayersTilesAndInstancesByDepthThroughAScalingView) {
  Save("layer.png", 20, 20, [](int, int) { return kGreen; });
  Save("tiles.png", 16, 8, [](int x, int) { return x < 8 ? kYellow : kMagenta; });
  Save("red.png", 8, 8, [](int, int) { return kRed; });
  // A white 8 x 8 square inside a transparent border: its page entry is
  // trimmed, and the origin (1, 1) is its top-left visible pixel.
  Save("white.png", 10, 10, [](int x, int y) { return x >= 1 && x <= 8 && y >= 1 && y <= 8 ? kWhite : 0u; });
  Start(R"({"name": "draw", "window": {"width": 256, "height": 128},
    "sprites": [{"name": "spr_red", "image": "red.png"},
                {"name": "spr_white", "image": "white.png", "xorigin": 1, "yorigin": 1}],
    "backgrounds": [{"name": "bg_layer", "image": "layer.png"}, {"name": "bg_tiles", "image": "tiles.png"}],
    "objects": [{"name": "obj_back", "sprite": "spr_red", "depth": 50},
                {"name": "obj_front", "sprite": "spr_white", "depth": 10}],
    "rooms": [{"name": "r", "width": 64, "height": 32, "colour": 4206624, "views_enabled": true,
      "views": [{"wview": 64, "hview": 32, "wport": 256, "hport": 128}],
      "backgrounds": [{"background": "bg_layer", "htiled": false, "vtiled": false}],
      "tiles": [{"background": "bg_tiles", "x": 40, "y": 0, "width": 8, "height": 8, "depth": 100},
                {"background": "bg_tiles", "x": 48, "y": 0, "left": 8, "width": 8, "height": 8, "depth": -100}],
      "instances": [{"object": "obj_front", "x": 42, "y": 4}, {"object": "obj_back", "x": 44, "y": 0}]}]})");
  ASSERT_NE(g_CurrentRoom, nullptr);
  ASSERT_EQ(g_CurrentRoom->activeCount, 2);
  const std::vector<uint32_t> px = Frame();
  ASSERT_EQ(px.size(), size_t(256 * 128));
  // The colour of room pixel (x, y): the middle of its 4 x 4 screen pixels.
  auto at = [&](int x, int y) { return px[size_t(y * kScale + 2) * 256 + size_t(x * kScale + 2)] | 0xFF000000u; };
  struct Case {
    int x, y;
    uint32_t colour;
    const char* what;
  } cases[] = {
      {5, 5, kGreen, "the layer"},
      {19, 19, kGreen, "the layer's last pixel"},
      {20, 5, kRoom, "the room colour beside the layer"},
      {30, 25, kRoom, "the room colour"},
      {40, 1, kYellow, "the tile behind"},
      {44, 1, kRed, "the far instance over the tile behind"},
      {47, 3, kRed, "the far instance's right edge"},
      {43, 5, kWhite, "the near instance over the far one"},
      {47, 7, kWhite, "the near instance over the far one at their corner"},
      {48, 1, kMagenta, "the tile in front of the far instance"},
      {49, 6, kMagenta, "the tile in front of the near instance"},
      {49, 9, kWhite, "the near instance below the tiles"},
      {50, 9, kRoom, "right of the near instance"},
      {41, 12, kRoom, "below the near instance"},
      {41, 4, kYellow, "left of the near instance"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
  // Each room pixel covers whole screen pixels: the edge between the room
  // colour and the layer lies at screen x = 80.
  EXPECT_EQ(px[size_t(10) * 256 + 79] | 0xFF000000u, kGreen);
  EXPECT_EQ(px[size_t(10) * 256 + 80] | 0xFF000000u, kRoom);
}

}  // namespace
