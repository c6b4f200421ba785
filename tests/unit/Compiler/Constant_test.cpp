#include <gmock/gmock.h>

#include <string>

#include "Brickloom/Brickloom.h"
#include "CompilerFixture.h"
#include "DialogTestSupport.h"
#include "Graphics/Graphics_Services.h"
#include "Sprite/Sprite_Main.h"

namespace compiler_test {
namespace {

double Find(const char* name) {
  CValue v;
  EXPECT_TRUE(Code_Constant_Find(name, &v)) << name;
  return v.val;
}

TEST_F(CompilerTest, BuiltInConstants) {
  // The language's 358 and the platform-services group's 52.
  EXPECT_EQ(Code_Constant_Count(), 358 + 52);
  const struct {
    const char* name;
    double value;
  } cases[] = {
      {"self", -1},        {"noone", -4},         {"local", -7},         {"true", 1},
      {"false", 0},        {"pi", 3.1415927410125732}, {"c_red", 0x0000FF}, {"c_orange", 0x40A0FF},
      {"bm_src_alpha_sat", 11}, {"vk_f11", 128},  {"vk_f12", 129},       {"vk_ralt", 165},
      {"gp_face1", 32769}, {"gp_axisrv", 32788},  {"ev_gui", 64},        {"ev_close_button", 30},
      {"dll_stdcall", 1},  {"cr_size_all", -22},  {"pt_shape_snow", 13}, {"ps_change_motion", 2},
      {"ef_snow", 11},     {"phy_joint_angle", 8}, {"phy_debug_render_collision_pairs", 64},
      {"audio_new_system", 1}, {"lb_disp_time_ms", 3},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.name), c.value) << c.name;
  CValue v;
  EXPECT_FALSE(Code_Constant_Find("PI", &v));  // exact names
  const CValue* enter = Code_Constant_FindNoCase("VK_ENTER");
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->val, 13);

  // With the platform services on at start-up the calling conventions are
  // left out.
  Code_Constant_Free();
  g_SteamEnabled = true;
  Code_Constant_Init();
  g_SteamEnabled = false;
  EXPECT_EQ(Code_Constant_Count(), 356 + 52);
  EXPECT_FALSE(Code_Constant_Find("dll_cdecl", &v));
}

TEST_F(CompilerTest, LookupOrderResourcesFirstThenNewestConstant) {
  g_ConstantResourceFinders[eCRK_Object] = [](const char* n) { return std::string(n) == "ball" ? 3 : -1; };
  g_ConstantResourceFinders[eCRK_Room] = [](const char* n) { return std::string(n) == "ball" || std::string(n) == "rm" ? 9 : -1; };
  Code_Constant_AddReal("ball", 77);
  Code_Constant_AddReal("c_red", 5);
  Code_Constant_AddString("greeting", "hi");
  EXPECT_EQ(Find("ball"), 3);   // the object wins over the room and the constant
  EXPECT_EQ(Find("rm"), 9);
  EXPECT_EQ(Find("c_red"), 5);  // the newest row hides the built-in
  CValue v;
  ASSERT_TRUE(Code_Constant_Find("greeting", &v));
  EXPECT_STREQ(v.Text(), "hi");
  g_ConstantResourceFinders[eCRK_Object] = nullptr;
  g_ConstantResourceFinders[eCRK_Room] = nullptr;
}

TEST_F(CompilerTest, SpriteAndFontNamesAreConstantsInTheirOrder) {
  Sprite_DeleteAll();
  for (int i = 0; i < 7; i++) Sprite_AddEmpty();  // the sprite table answers with the sprites made at run time
  EXPECT_EQ(g_ConstantResourceFinders[eCRK_Font], &Font_Find);  // the font table answers from the start
  g_ConstantResourceFinders[eCRK_Font] = [](const char* name) {
    const std::string n(name);
    return n == "fnt_main" ? 1 : n == "__newsprite6" ? 8 : -1;
  };
  EXPECT_EQ(Find("__newsprite2"), 2);
  EXPECT_EQ(Find("fnt_main"), 1);
  EXPECT_EQ(Find("__newsprite6"), 6);  // a sprite comes before a font
  g_ConstantResourceFinders[eCRK_Object] = [](const char* n) { return std::string(n) == "__newsprite6" ? 4 : -1; };
  EXPECT_EQ(Find("__newsprite6"), 4);  // and an object before both
  g_ConstantResourceFinders[eCRK_Object] = nullptr;
  g_ConstantResourceFinders[eCRK_Font] = Font_Find;
  Sprite_DeleteAll();
}

TEST_F(CompilerTest, GameConstantsAreDefinedFromTheirTexts) {
  std::string shown;
  g_ConstantErrorDialog = [](const char* message) { Log() = message; };
  EXPECT_TRUE(Code_Constant_Define("  speed_max \t", "2 * 3 + c_red"));
  EXPECT_EQ(Find("speed_max"), 261);
  EXPECT_TRUE(Code_Constant_Define("title", "'My ' + 'game'"));
  CValue v;
  ASSERT_TRUE(Code_Constant_Find("title", &v));
  EXPECT_STREQ(v.Text(), "My game");
  for (const char* bad : {"2lives", "", "a-b"}) {
    Log().clear();
    EXPECT_FALSE(Code_Constant_Define(bad, "1")) << bad;
    EXPECT_EQ(Log(), "Constant name " + std::string(bad) + "  is not valid.");
  }
  // Preparing stops at the first bad name.
  const ConstantDefinition defs[] = {{"first_c", "1"}, {"2nd", "2"}, {"third_c", "3"}};
  g_GameConstants = defs;
  g_GameConstantCount = 3;
  EXPECT_FALSE(Code_Constant_Prepare());
  EXPECT_TRUE(Code_Constant_Find("first_c", &v));
  EXPECT_FALSE(Code_Constant_Find("third_c", &v));
  g_GameConstants = nullptr;
  g_GameConstantCount = 0;
  // By default a bad name is shown in the modal error dialog.
  g_ConstantErrorDialog = ShowErrorDialog;
  DialogHarness dialog;
  EXPECT_FALSE(Code_Constant_Define("9x", "1"));
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_NE(dialog.boxes[0].find("|Constant name 9x  is not valid.|modal"), std::string::npos);
}

}  // namespace
}  // namespace compiler_test
