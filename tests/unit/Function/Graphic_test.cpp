// The Graphic group of built-ins without a display: the rows registered and
// their order, the argument conversions, the colour arithmetic, the checks
// of resource indices and handles with their messages, tiles, the window
// built-ins' fixed answers, the value-to-text rule, and the frame profiler's
// arithmetic and touch codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "BuiltinTest.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_Services.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics/Graphics_Overlay.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Profiler.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Option/Option_Main.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_Game.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Registers the Graphic group and initialises drawing before each test; TearDown clears
// g_CurrentRoom because the tile test points it at a CRoom on its own stack, which would dangle
// once that test returns.
class GraphicTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitGraphicFunctions();
    // Runs before every test so the draw colour and alpha changed by one test do not carry into
    // the next.
    GR_Draw_Init();
  }
  void TearDown() override {
    g_CurrentRoom = nullptr;
    BuiltinTest::TearDown();
  }
};

TEST_F(GraphicTest, RegistersTheGroupInOrderWithItsArgumentCounts) {
  // Each row pairs a name with the argument count it is registered with, listed in registration
  // order.
  ExpectRows({
      {"display_get_width", 0}, {"display_get_height", 0}, {"display_get_colordepth", 0}, {"display_get_frequency", 0},
      {"display_get_orientation", 0}, {"display_set_size", 2}, {"display_set_colordepth", 1}, {"display_set_frequency", 1},
      {"display_set_all", 4}, {"display_test_all", 4}, {"display_reset", 1}, {"display_mouse_get_x", 0},
      {"display_mouse_get_y", 0}, {"display_mouse_set", 2}, {"window_set_visible", 1}, {"window_get_visible", 0},
      {"window_set_fullscreen", 1}, {"window_get_fullscreen", 0}, {"window_set_showborder", 1}, {"window_get_showborder", 0},
      {"window_set_showicons", 1}, {"window_get_showicons", 0}, {"window_set_stayontop", 1}, {"window_get_stayontop", 0},
      {"window_set_sizeable", 1}, {"window_get_sizeable", 0}, {"window_set_caption", 1}, {"window_get_caption", 0},
      {"window_set_cursor", 1}, {"window_get_cursor", 0}, {"window_set_color", 1}, {"window_get_color", 0},
      {"window_set_position", 2}, {"window_set_size", 2}, {"window_set_rectangle", 4}, {"window_center", 0},
      {"window_default", 0}, {"window_get_x", 0}, {"window_get_y", 0}, {"window_get_width", 0},
      {"window_get_height", 0}, {"window_mouse_get_x", 0}, {"window_mouse_get_y", 0}, {"window_mouse_set", 2},
      {"window_view_mouse_get_x", 1}, {"window_view_mouse_get_y", 1}, {"window_view_mouse_set", 3}, {"window_views_mouse_get_x", 0},
      {"window_views_mouse_get_y", 0}, {"window_views_mouse_set", 2}, {"draw_set_color", 1}, {"draw_set_alpha", 1},
      {"draw_get_color", 0}, {"draw_get_alpha", 0}, {"make_color", 3}, {"make_color_rgb", 3},
      {"make_color_hsv", 3}, {"color_get_red", 1}, {"color_get_green", 1}, {"color_get_blue", 1},
      {"color_get_hue", 1}, {"color_get_saturation", 1}, {"color_get_value", 1}, {"merge_color", 3},
      {"draw_set_blend_mode", 1}, {"draw_set_blend_mode_ext", 2}, {"draw_set_color_write_enable", 4}, {"draw_set_alpha_test", 1},
      {"draw_set_alpha_test_ref_value", 1}, {"draw_get_alpha_test", 0}, {"draw_get_alpha_test_ref_value", 0}, {"draw_clear", 1},
      {"draw_clear_alpha", 2}, {"draw_point", 2}, {"draw_line", 4}, {"draw_line_width", 5},
      {"draw_rectangle", 5}, {"draw_roundrect", 5}, {"draw_triangle", 7}, {"draw_circle", 4},
      {"draw_ellipse", 5}, {"draw_arrow", 5}, {"draw_button", 5}, {"draw_healthbar", 11},
      {"draw_path", 4}, {"draw_point_color", 3}, {"draw_line_color", 6}, {"draw_line_width_color", 7},
      {"draw_rectangle_color", 9}, {"draw_roundrect_color", 7}, {"draw_triangle_color", 10}, {"draw_circle_color", 6},
      {"draw_ellipse_color", 7}, {"draw_set_circle_precision", 1}, {"draw_primitive_begin", 1}, {"draw_primitive_begin_texture", 2},
      {"draw_primitive_end", 0}, {"draw_vertex", 2}, {"draw_vertex_color", 4}, {"draw_vertex_texture", 4},
      {"draw_vertex_texture_color", 6}, {"draw_getpixel", 2}, {"draw_enable_drawevent", 1}, {"draw_self", 0},
      {"draw_sprite", 4}, {"draw_sprite_ext", 9}, {"draw_sprite_pos", 11}, {"draw_sprite_stretched", 6},
      {"draw_sprite_stretched_ext", 8}, {"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16},
      {"draw_sprite_tiled", 4}, {"draw_sprite_tiled_ext", 8}, {"draw_background", 3}, {"draw_background_ext", 8},
      {"draw_background_stretched", 5}, {"draw_background_stretched_ext", 7}, {"draw_background_part", 7}, {"draw_background_part_ext", 11},
      {"draw_background_general", 15}, {"draw_background_tiled", 3}, {"draw_background_tiled_ext", 7}, {"sprite_get_texture", 2},
      {"background_get_texture", 1}, {"texture_exists", 1}, {"texture_get_width", 1}, {"texture_get_height", 1},
      {"texture_set_interpolation", 1}, {"texture_set_blending", 1}, {"texture_set_repeat", 1}, {"texture_preload", 1},
      {"texture_set_priority", 2}, {"draw_set_font", 1}, {"draw_set_halign", 1}, {"draw_set_valign", 1},
      {"string_width", 1}, {"string_height", 1}, {"string_width_ext", 3}, {"string_height_ext", 3},
      {"draw_text", 3}, {"draw_text_ext", 5}, {"draw_text_transformed", 6}, {"draw_text_ext_transformed", 8},
      {"draw_text_color", 8}, {"draw_text_transformed_color", 11}, {"draw_text_ext_color", 10}, {"draw_text_ext_transformed_color", 13},
      {"surface_create", 2}, {"surface_free", 1}, {"surface_exists", 1}, {"surface_get_width", 1},
      {"surface_get_height", 1}, {"surface_get_texture", 1}, {"surface_set_target", 1}, {"surface_reset_target", 0},
      {"draw_surface", 3}, {"draw_surface_ext", 8}, {"draw_surface_stretched", 5}, {"draw_surface_stretched_ext", 7},
      {"draw_surface_part", 7}, {"draw_surface_part_ext", 11}, {"draw_surface_general", 15}, {"draw_surface_tiled", 3},
      {"draw_surface_tiled_ext", 7}, {"surface_save", 2}, {"surface_save_part", 6}, {"surface_getpixel", 3},
      {"surface_copy", 4}, {"surface_copy_part", 8}, {"screen_save", 1}, {"screen_save_part", 5},
      {"tile_add", 8}, {"tile_exists", 1}, {"tile_find", 3}, {"tile_delete", 1},
      {"tile_delete_at", 3}, {"tile_get_x", 1}, {"tile_get_y", 1}, {"tile_get_left", 1},
      {"tile_get_top", 1}, {"tile_get_width", 1}, {"tile_get_height", 1}, {"tile_get_depth", 1},
      {"tile_get_visible", 1}, {"tile_get_xscale", 1}, {"tile_get_yscale", 1}, {"tile_get_blend", 1},
      {"tile_get_alpha", 1}, {"tile_get_background", 1}, {"tile_set_visible", 2}, {"tile_set_background", 2},
      {"tile_set_region", 5}, {"tile_set_position", 3}, {"tile_set_depth", 2}, {"tile_set_scale", 3},
      {"tile_set_blend", 2}, {"tile_set_alpha", 2}, {"tile_layer_hide", 1}, {"tile_layer_show", 1},
      {"tile_layer_delete", 1}, {"tile_layer_shift", 3}, {"tile_layer_find", 3}, {"tile_layer_delete_at", 3},
      {"tile_layer_depth", 2},
  });
  // make_color and make_color_rgb are one handler.
  FunctionHandler a = nullptr, b = nullptr;
  // Find gives each name's id and Get fills only the handler; equal handler pointers show both
  // names share one handler.
  int32_t ida = -1, idb = -1;
  ASSERT_TRUE(Code_Function_Find("make_color", &ida));
  ASSERT_TRUE(Code_Function_Find("make_color_rgb", &idb));
  Code_Function_Get(ida, nullptr, &a, nullptr);
  Code_Function_Get(idb, nullptr, &b, nullptr);
  EXPECT_EQ(a, b);
}

// Whole numbers round half to even, truncate or wrap as each built-in says;
// flags switch at 0.5, a few switches only above it.
TEST_F(GraphicTest, ConvertsArgumentsAsEachBuiltinSays) {
  struct Case {
    const char* name;
    std::vector<double> args;
    double expected;
  };
  // make_color_rgb truncates each channel to 1, 2 and 3 and puts red lowest: 1 + 512 + 196608 =
  // 197121.
  const Case cases[] = {
      {"make_color", {255.9, 0, 0}, 255},          // truncated
      {"make_color", {256, 0, 0}, 256},            // not masked
      {"make_color_rgb", {1.9, 2.9, 3.9}, 1 + 2 * 256 + 3 * 65536},
      {"make_color", {-1, 0, 0}, -1},
      {"color_get_red", {-1}, -1},                 // sign of the colour
      {"color_get_red", {2.5}, 2},                 // ties to even
      {"color_get_red", {3.5}, 4},
      {"color_get_green", {0x123456}, 0x34},
      {"color_get_blue", {0x123456}, 0x12},
      {"color_get_green", {-256}, -1},             // divided toward zero first
      {"merge_color", {0x000000, 0x0000FF, 0.5}, 0x80},  // 127.5 rounds to 128
      {"merge_color", {0x000000, 0x000080, 2}, 0x00},    // extrapolated, masked to a byte
      {"make_color_hsv", {0, 0, 255}, 0xFFFFFF},
      {"make_color_hsv", {0, 255, 255}, 0x0000FF},
      {"make_color_hsv", {85, 255, 255}, 0x00FF00},
      {"color_get_hue", {0x00FF00}, 85},
      {"color_get_saturation", {0x808080}, 0},
      {"color_get_value", {0x0000FF}, 255},
      {"texture_exists", {kTPageHandleBase}, 0},   // a page handle is no texture id
      {"texture_get_width", {-5}, 1},
      {"texture_get_height", {1e12}, 1},
      {"surface_get_width", {-1}, -1},
      {"surface_get_height", {3}, -1},
      {"surface_get_texture", {0}, -1},
      {"surface_exists", {0}, 0},
      {"tile_exists", {100000}, 0},
      {"tile_find", {0, 0, 0}, -1},
      {"window_get_visible", {}, 1},
      {"window_get_showborder", {}, 0},
      {"display_get_colordepth", {}, 32},
      {"display_get_frequency", {}, 60},
      {"display_get_orientation", {}, 0},
      {"display_test_all", {1, 2, 3, 4}, 1},
  };
  // Each built-in is called with real arguments only and must answer without a reported error.
  for (const Case& c : cases) {
    std::vector<CValue> args;
    for (double v : c.args) args.push_back(R(v));
    CValue v = CallWith(c.name, args);
    // The first argument is printed with a failure, so a failing row can be told apart from its
    // neighbours.
    EXPECT_EQ(v.val, c.expected) << c.name << " " << (c.args.empty() ? 0 : c.args[0]);
    EXPECT_EQ(Reported(), "") << c.name;
  }
}

TEST_F(GraphicTest, DrawColourAndAlphaKeepEachOther) {
  // 1.7 is clamped to 1.
  Call("draw_set_alpha", {R(1.7)});
  EXPECT_EQ(Real("draw_get_alpha", {}), 1);
  Call("draw_set_alpha", {R(0.5)});
  // Alpha is kept as a byte: 0.5 x 255 = 127.5 is stored as 127 and read back as 127/255.
  EXPECT_EQ(Real("draw_get_alpha", {}), 127.0 / 255.0);
  Call("draw_set_color", {R(0x123456)});
  EXPECT_EQ(Real("draw_get_color", {}), 0x123456);
  // The colour takes the low three bytes of g_DrawColour, and 0x7F in the top byte is the 127
  // alpha just set.
  EXPECT_EQ(g_DrawColour, 0x7F123456u);  // the alpha byte stays
  // -3 clamps to 0 and leaves the colour bytes alone.
  Call("draw_set_alpha", {R(-3)});
  EXPECT_EQ(Real("draw_get_color", {}), 0x123456);
  EXPECT_EQ(Real("draw_get_alpha", {}), 0);
}

TEST_F(GraphicTest, SwitchesAtTheirOwnThresholds) {
  // Cleared again once the alpha-test checks end, so later tests run with graphics not ready.
  g_GraphicsReady = true;  // the render-state cache only records here
  Call("draw_set_alpha_test", {R(0.5)});
  EXPECT_EQ(Real("draw_get_alpha_test", {}), 0);  // on only above 0.5
  Call("draw_set_alpha_test", {R(0.6)});
  EXPECT_EQ(Real("draw_get_alpha_test", {}), 1);
  Call("draw_set_alpha_test_ref_value", {R(200.5)});
  // 200.5 is stored as 200.
  EXPECT_EQ(Real("draw_get_alpha_test_ref_value", {}), 200);
  Call("draw_set_alpha_test", {R(0)});
  g_GraphicsReady = false;

  g_DrawEnabled = 0;
  Call("draw_enable_drawevent", {R(0.5)});  // a flag at 0.5
  EXPECT_EQ(g_DrawEnabled, 1);
  // A string or a second argument is refused with its own message, and the flag keeps the 1 set
  // just before.
  Call("draw_enable_drawevent", {S("0")});
  EXPECT_EQ(Reported(), "Illegal argument type");
  Call("draw_enable_drawevent", {R(0), R(0)});
  EXPECT_EQ(Reported(), "Illegal argument count");
  EXPECT_EQ(g_DrawEnabled, 1);  // kept both times
  Call("draw_enable_drawevent", {R(0.4)});
  EXPECT_EQ(g_DrawEnabled, 0);
  // Restores the value the other tests expect.
  g_DrawEnabled = 1;
}

// Indices that name nothing report the fixed message and leave the result
// as it was; handles are checked on every use.
TEST_F(GraphicTest, BadIndicesReportTheirMessageAndChangeNothing) {
  // The loop calls each handler directly with a result preset to 1234, so it can tell whether the
  // handler wrote a result at all.
  struct Case {
    const char* name;
    std::vector<double> args;
    const char* message;
  };
  const Case cases[] = {
      {"draw_sprite", {9999, 0, 0, 0}, "Trying to draw non-existing sprite."},
      {"draw_sprite", {-1, 0, 0, 0}, "Trying to draw non-existing sprite."},
      {"draw_sprite_pos", {1e300, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "Trying to draw non-existing sprite."},
      {"draw_sprite_general", {3, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}, "Trying to draw non-existing sprite."},
      {"draw_self", {}, ""},  // no calling instance: nothing at all
      {"draw_background_tiled", {7, 0, 0}, "Trying to draw non-existing background."},
      {"draw_background", {-2, 0, 0}, "Trying to draw non-existing background."},
      {"sprite_get_texture", {4, 0}, "Trying to get texture from non-existing sprite."},
      {"background_get_texture", {4}, "Trying to get texture from non-existing background."},
      {"draw_surface", {0, 0, 0}, "Trying to use non-existing surface."},
      {"draw_surface_general", {5, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1}, "Trying to use non-existing surface."},
      {"surface_save", {0, 0}, "Trying to use non-existing surface."},
      {"surface_getpixel", {1e12, 0, 0}, "Trying to use non-existing surface."},
      {"surface_copy", {0, 0, 0, 1}, "Trying to use non-existing surface."},
      {"surface_create", {0, 10}, "Invalid surface dimensions"},
      {"surface_create", {10, -1}, "Invalid surface dimensions"},
      {"screen_save", {0}, "Trying to save screen to empty image file name."},
      {"screen_save_part", {0, 0, 0, 10, 10}, "Trying to save screen to empty image file name."},
      {"draw_path", {3, 0, 0, 0}, "Trying to drawn non-existing path."},
      {"tile_get_x", {100000}, "Tile does not exist."},
      {"tile_set_alpha", {100000, 1}, "Tile does not exist."},
      {"tile_delete", {100000}, "Tile does not exist."},
      {"tile_add", {0, 0, 0, 1, 1, 0, 0, 0}, "Background does not exist."},
  };
  for (const Case& c : cases) {
    std::vector<CValue> args;
    for (double v : c.args) args.push_back(R(v));
    CValue result;
    result.SetReal(1234);
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_Find(c.name, &id)) << c.name;
    FunctionHandler handler = nullptr;
    Code_Function_Get(id, nullptr, &handler, nullptr);
    // Clears the previous message so Reported shows only this call's message.
    Error_Reset();
    // Self and other are null, which is why draw_self has no instance to draw and reports nothing.
    handler(result, nullptr, nullptr, int(args.size()), args.data());
    EXPECT_EQ(Reported(), c.message) << c.name;
    const std::string name = c.name;
    // Only tile_get_x (which writes 0) and tile_add (which writes -1) touch the result; every
    // other call must leave 1234 in place.
    const double expected = name == "tile_get_x" ? 0 : name == "tile_add" ? -1 : 1234;
    EXPECT_EQ(result.val, expected) << c.name;
  }
}

// A sprite handle: truncated where drawing takes it, rounded for the texture
// query; an instance's image index stands in for a negative frame.
TEST_F(GraphicTest, SpriteTextureQueriesFollowTheFrameRules) {
  // Clears the sprite table first, so the new empty sprite is the last one and the next index
  // names nothing.
  Sprite_DeleteAll();
  const int32_t sprite = Sprite_AddEmpty();
  CValue v = Call("sprite_get_texture", {R(sprite), R(0)});
  EXPECT_EQ(v.val, -1);  // a sprite without frames has no texture
  EXPECT_EQ(Reported(), "");
  Call("draw_sprite", {R(sprite + 0.9), R(0), R(0), R(0)});  // truncated: the same sprite, no message
  EXPECT_EQ(Reported(), "");
  Call("sprite_get_texture", {R(sprite + 0.6), R(0)});  // rounded: the next index, which is empty
  EXPECT_EQ(Reported(), "Trying to get texture from non-existing sprite.");
  Sprite_DeleteAll();
}

TEST_F(GraphicTest, TilesFollowTheIdAndLayerRules) {
  // The room lives on this test's stack; the fixture's TearDown clears g_CurrentRoom before it
  // goes away.
  CRoom room;
  g_CurrentRoom = &room;
  Background_DeleteAll();
  const int32_t background = Background_AddEmpty();
  // Arguments are background, left, top, width, height, x, y and depth, so the first tile covers x
  // 20 to 30 and y 30 to 40 at depth 0.
  const double first = Real("tile_add", {R(background), R(0), R(0), R(10), R(10), R(20), R(30), R(0)});
  const double second = Real("tile_add", {R(background), R(1.5), R(2.5), R(8), R(4), R(100), R(100), R(-5)});
  EXPECT_EQ(second, first + 1);  // consecutive ids
  EXPECT_EQ(Real("tile_exists", {R(first)}), 1);
  // 1.5 and 2.5 both round to 2 under ties to even.
  EXPECT_EQ(Real("tile_get_left", {R(second)}), 2);  // ties to even
  EXPECT_EQ(Real("tile_get_top", {R(second)}), 2);
  EXPECT_EQ(Real("tile_get_blend", {R(first)}), 0xFFFFFF);
  EXPECT_EQ(Real("tile_get_visible", {R(first)}), 1);

  // Depth 0 is background for the finds, both for delete_at.
  EXPECT_EQ(Real("tile_find", {R(25), R(35), R(1)}), -1);
  EXPECT_EQ(Real("tile_find", {R(25), R(35), R(0)}), first);
  EXPECT_EQ(Real("tile_find", {R(104), R(101), R(1)}), second);
  // The right edge is found by no find but deleted by delete_at.
  EXPECT_EQ(Real("tile_find", {R(30), R(35), R(0)}), -1);
  EXPECT_EQ(Real("tile_layer_find", {R(0), R(30), R(35)}), -1);
  // 29.5 lies inside the tile while 30, its right edge, does not.
  EXPECT_EQ(Real("tile_layer_find", {R(0), R(29.5), R(35)}), first);

  Call("tile_set_alpha", {R(first), R(2)});
  // Alpha 2 is kept as given.
  EXPECT_EQ(Real("tile_get_alpha", {R(first)}), 2);  // not clamped
  // An xscale of 2 doubles the first tile's width to 20, so it now spans x 20 to 40.
  Call("tile_set_scale", {R(first), R(2), R(0.5)});
  EXPECT_EQ(Real("tile_get_xscale", {R(first)}), 2);
  Call("tile_layer_shift", {R(7), R(5), R(5)});  // an empty layer
  EXPECT_EQ(Reported(), "");
  // Shifting layer -5 by (1, -1) moves the second tile from (100, 100) to (101, 99).
  Call("tile_layer_shift", {R(-5), R(1), R(-1)});
  EXPECT_EQ(Real("tile_get_x", {R(second)}), 101);
  EXPECT_EQ(Real("tile_get_y", {R(second)}), 99);
  Call("tile_layer_hide", {R(-5)});
  EXPECT_EQ(Real("tile_get_visible", {R(second)}), 0);
  // tile_layer_depth moves the tiles of layer -5 to depth 3.
  Call("tile_layer_depth", {R(-5), R(3)});
  EXPECT_EQ(Real("tile_get_depth", {R(second)}), 3);

  Call("tile_delete_at", {R(40), R(35), R(1)});  // x + width x xscale = 40: the edge counts
  EXPECT_EQ(Real("tile_exists", {R(first)}), 0);
  EXPECT_EQ(Real("tile_exists", {R(second)}), 1);
  Call("tile_delete", {R(second)});
  EXPECT_EQ(room.TileCount(), 0);
  // Ids are never handed out again.
  EXPECT_EQ(Real("tile_add", {R(background), R(0), R(0), R(1), R(1), R(0), R(0), R(0)}), second + 1);
  Background_DeleteAll();
}

TEST_F(GraphicTest, WindowBuiltinsAnswerWithoutAWindow) {
  Call("window_set_color", {R(0xFF)});
  // The colour set just before is not compared; the test only requires window_get_color to equal
  // window_get_cursor.
  EXPECT_EQ(Real("window_get_color", {}), Real("window_get_cursor", {}));
  g_ShowCursor = true;
  // -1 turns the cursor off and, as the next call shows, any other value turns it on.
  Call("window_set_cursor", {R(-1)});
  EXPECT_FALSE(g_ShowCursor);
  Call("window_set_cursor", {R(5)});  // not a cursor: still turns the option on
  EXPECT_TRUE(g_ShowCursor);
  Call("window_set_caption", {S("first")});
  CValue a = Call("window_get_caption", {});
  CValue b = Call("window_get_caption", {});
  ASSERT_EQ(a.kind, VALUE_STRING);
  EXPECT_STREQ(a.Text(), "first");
  // Two calls give separate text buffers, so releasing one answer leaves the other intact.
  EXPECT_NE(a.str, b.str);  // each answer owns its text
  // A real argument has no text, so the caption becomes empty.
  Call("window_set_caption", {R(3)});  // a value without text: the empty caption
  EXPECT_EQ(Text("window_get_caption", {}), "");
  EXPECT_EQ(Real("display_mouse_get_x", {}), 0);
}

TEST(GraphicValueText, NumbersDrawAsIntegersOrWithTwoDecimals) {
  // 16777217 prints as 16777216 and 1e20 prints with stray digits, which matches the value passing
  // through single precision; whole numbers print without decimals and others with two.
  const std::pair<double, const char*> cases[] = {
      {12, "12"}, {12.5, "12.50"}, {0.1, "0.10"}, {16777217, "16777216"}, {-0.4, "-0.40"}, {-7, "-7"},
      {1e20, "100000002004087734272.00"}, {0.0 / 0.0 * 0, "-nan"},
  };
  for (const auto& [value, text] : cases) {
    char buffer[1024];
    CValue v(value);
    // A NaN's sign and spelling vary, so only "nan" is looked for.
    if (std::string(text).find("nan") != std::string::npos) {
      EXPECT_NE(std::string(Graphic_ValueText(&v, buffer, sizeof buffer)).find("nan"), std::string::npos);
      continue;
    }
    EXPECT_STREQ(Graphic_ValueText(&v, buffer, sizeof buffer), text) << value;
  }
  CValue s;
  s.SetString("A\\#B");
  char buffer[16];
  // A string is returned as given, with the backslash and '#' left untouched.
  EXPECT_STREQ(Graphic_ValueText(&s, buffer, sizeof buffer), "A\\#B");  // the caller's text, unchanged
}

TEST(OverlayProfiler, FrameRateNeverDividesByZero) {
  // 1000000 / 16667 = 59.99, truncated to 59; zero and negative frame times answer 0 rather than
  // dividing.
  EXPECT_EQ(Overlay_FramesPerSecond(16667), 59);
  EXPECT_EQ(Overlay_FramesPerSecond(1000000), 1);
  EXPECT_EQ(Overlay_FramesPerSecond(0), 0);
  EXPECT_EQ(Overlay_FramesPerSecond(-5), 0);
}

TEST(OverlayProfiler, MarkersNestAndOverflowQuietly) {
  Profiler_BeginFrame();
  // A new frame opens with a single "Total" marker.
  EXPECT_STREQ(Profiler_MarkerName(0), "Total");
  // 40 begins are more than the depth limit, so the extra ones are dropped and the marker count
  // stops at the limit too.
  for (int i = 0; i < 40; i++) Profiler_Begin(0xFF0000FFu, "deep");
  EXPECT_EQ(Profiler_OpenDepth(), kProfilerMaxDepth);  // begins past the limit are dropped
  EXPECT_EQ(Profiler_MarkerCount(), kProfilerMaxDepth);
  // 60 ends are more than the open markers; the extra ones are ignored and the depth stays at 0.
  for (int i = 0; i < 60; i++) Profiler_End();  // ends without an open marker do nothing
  EXPECT_EQ(Profiler_OpenDepth(), 0);
  // 2000 closed pairs exceed the marker limit, so the count stops at kProfilerMaxMarkers.
  for (int i = 0; i < 2000; i++) {
    Profiler_Begin(0xFF00FF00u, "many");
    Profiler_End();
  }
  EXPECT_EQ(Profiler_MarkerCount(), kProfilerMaxMarkers);
  Overlay_EndFrame();  // without graphics it measures and draws nothing
  Profiler_BeginFrame();
  // Beginning a new frame drops every marker except Total.
  EXPECT_EQ(Profiler_MarkerCount(), 1);
  Overlay_EndFrame();
}

// Taps on a 100 x 100 window: cell (c, r) is at (10 c + 5, 10 r + 5).
TEST(OverlayProfiler, TouchCodesCompleteOnlyInSequence) {
  // Each code entry holds a column in its low byte and a row in the next byte; tap turns them into
  // the centre of that 10 x 10 cell and feeds the seven-entry code.
  const uint32_t* code = Overlay_SwitchOnCode();
  auto tap = [&](int index) {
    const uint32_t e = code[index];
    return Overlay_FeedTouchCode(code, 7, int(e & 0xFF) * 10 + 5, int((e >> 8) & 0xFF) * 10 + 5, 100, 100);
  };
  Overlay_ResetTouchCode();
  // The first six correct taps are not enough; only the seventh completes the code.
  for (int i = 0; i < 6; i++) EXPECT_FALSE(tap(i));
  EXPECT_TRUE(tap(6));
  // A touch outside the grid neither advances nor resets.
  Overlay_ResetTouchCode();
  for (int i = 0; i < 3; i++) tap(i);
  // x = -5 is outside the grid; afterwards the remaining taps still complete the code.
  EXPECT_FALSE(Overlay_FeedTouchCode(code, 7, -5, 50, 100, 100));
  for (int i = 3; i < 6; i++) EXPECT_FALSE(tap(i));
  EXPECT_TRUE(tap(6));
  // A wrong cell starts over and does not count as a first entry.
  Overlay_ResetTouchCode();
  for (int i = 0; i < 4; i++) tap(i);
  // (55, 5) is a cell not next in the code, so progress resets, and taps 1 to 6 then never
  // complete because the wrong tap did not count as entry 0.
  EXPECT_FALSE(Overlay_FeedTouchCode(code, 7, 55, 5, 100, 100));
  for (int i = 1; i < 7; i++) EXPECT_FALSE(tap(i));
  Overlay_ResetTouchCode();
}

}  // namespace
