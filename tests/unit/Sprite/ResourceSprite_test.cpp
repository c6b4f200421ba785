// The sprite rows of the resource group: how each form of the addition and
// replacement rows reads its flags (0.5 sets a plain flag but not a strict
// one), sprites made from a surface that does not exist, and the messages
// of the rows called on indices without a sprite.
#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Function/Function_Services.h"
#include "SpriteFixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF;

class ResourceSprites : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    Code_Function_Free();
    InitResourceFunctions();
    Write("bundle", "pair.png", Png(8, 4, [](int, int) { return kRed; }));
  }
  void TearDown() override {
    Code_Function_Free();
    Error_Reset();
    SpriteTest::TearDown();
  }

  static CValue Call(const char* name, std::vector<CValue> args) {
    Error_Reset();
    return CallBuiltin(name, std::move(args));
  }
  static CValue R(double v) { return CValue(v); }
  static CValue S(const char* s) {
    CValue v;
    v.SetString(s);
    return v;
  }
  static std::string Reported() { return g_ErrorLast != nullptr ? g_ErrorLast : ""; }
  // precise, transparent and smooth of a sprite, as "101" (sprites loaded
  // from files always preload).
  static std::string Flags(int32_t index) {
    const CSprite* s = Sprite_Get(index);
    if (s == nullptr) return "none";
    return std::string(s->precise ? "1" : "0") + (s->transparent ? "1" : "0") + (s->smooth ? "1" : "0");
  }
};

TEST_F(ResourceSprites, EachFormOfAddAndReplaceReadsItsOwnFlags) {
  struct Case {
    const char* row;
    std::vector<CValue> args;
    const char* flags;  // precise, transparent, smooth
  } cases[] = {
      // (fname, imgnumb, removeback, smooth, xorig, yorig): precise off;
      // removeback is a plain flag, smooth a strict one.
      {"sprite_add", {S("pair.png"), R(2), R(0.5), R(0.5), R(0), R(0)}, "010"},
      {"sprite_add", {S("pair.png"), R(2), R(0.4), R(0.6), R(0), R(0)}, "001"},
      // (fname, imgnumb, precise, transparent, smooth, preload, xorig, yorig)
      {"sprite_add", {S("pair.png"), R(2), R(0.5), R(0), R(0.5), R(0.5), R(0), R(0)}, "100"},
      {"sprite_add", {S("pair.png"), R(2), R(0), R(0.5), R(0.6), R(0), R(0), R(0)}, "011"},
  };
  for (const Case& c : cases) {
    const int32_t index = static_cast<int32_t>(Call(c.row, c.args).val);
    EXPECT_EQ(Flags(index), c.flags) << c.row << " with " << c.args.size() << " arguments";
  }
  // (ind, fname, imgnumb, removeback, smooth, xorig, yorig): precise on,
  // both flags strict; the nine-argument form reads its own.
  const int32_t sprite = static_cast<int32_t>(Call("sprite_add", {S("pair.png"), R(2), R(1), R(1), R(0), R(0)}).val);
  EXPECT_EQ(Call("sprite_replace", {R(sprite), S("pair.png"), R(1), R(0.5), R(0.6), R(3), R(2)}).val, 1);
  EXPECT_EQ(Flags(sprite), "101");
  EXPECT_EQ(Sprite_Get(sprite)->frameCount, 1);
  EXPECT_EQ(Sprite_Get(sprite)->xorigin, 3);
  EXPECT_EQ(Call("sprite_replace", {R(sprite), S("pair.png"), R(2), R(0), R(0.5), R(0), R(0), R(0), R(0)}).val, 1);
  EXPECT_EQ(Flags(sprite), "010");
  // A file found nowhere leaves the sprite and answers 0.
  EXPECT_EQ(Call("sprite_replace", {R(sprite), S("nowhere.png"), R(1), R(0), R(0), R(0), R(0)}).val, 0);
  EXPECT_EQ(Sprite_Get(sprite)->frameCount, 2);
}

TEST_F(ResourceSprites, ASurfaceThatDoesNotExistStillGivesANewEmptySprite) {
  const int32_t before = Sprite_Count();
  const CValue made = Call("sprite_create_from_surface", {R(77), R(0), R(0), R(8), R(8), R(0), R(0), R(0), R(0)});
  EXPECT_EQ(made.val, before);
  EXPECT_TRUE(Sprite_Exists(before));
  EXPECT_EQ(Call("sprite_get_number", {R(before)}).val, 0);
  EXPECT_EQ(std::string(Call("sprite_get_name", {R(before)}).Text()), "__newsprite" + std::to_string(before));
}

TEST_F(ResourceSprites, RowsOnIndicesWithoutASpriteReportTheirMessage) {
  const int32_t sprite = static_cast<int32_t>(Call("sprite_add", {S("pair.png"), R(2), R(0), R(0), R(0), R(0)}).val);
  const int32_t deleted = static_cast<int32_t>(Call("sprite_add", {S("pair.png"), R(2), R(0), R(0), R(0), R(0)}).val);
  EXPECT_EQ(Call("sprite_delete", {R(deleted)}).val, 1);
  struct Case {
    const char* row;
    std::vector<CValue> args;
    const char* message;
  } cases[] = {
      {"sprite_replace", {R(deleted), S("pair.png"), R(1), R(0), R(0), R(0), R(0)},
       "Trying to replace non-existing sprite."},
      {"sprite_add_from_surface", {R(deleted), R(0), R(0), R(0), R(1), R(1), R(0), R(0)},
       "Trying to add to non-existing sprite."},
      {"sprite_add_from_screen", {R(-1), R(0), R(0), R(1), R(1), R(0), R(0)}, "Trying to add to non-existing sprite."},
      {"sprite_duplicate", {R(deleted)}, "Trying to duplicate non-existing sprite."},
      {"sprite_merge", {R(deleted), R(sprite)}, "Trying to merge to non-existing sprite."},
      {"sprite_merge", {R(sprite), R(deleted)}, "Trying to merge from non-existing sprite."},
      {"sprite_delete", {R(deleted)}, "Trying to delete non-existing sprite."},
      {"sprite_save", {R(9999), R(0), S("a.png")}, "Trying to save non-existing sprite bitmap."},
      {"sprite_save", {R(sprite), R(0), S("")}, "Trying to save sprite bitmap to empty image file name."},
      {"sprite_save_strip", {R(sprite), R(0)}, "Trying to save sprite bitmap to empty image file name."},
      {"sprite_collision_mask", {R(deleted), R(0), R(0), R(0), R(0), R(0), R(0), R(0), R(0)},
       "Trying to save non-existing sprite bitmap."},
  };
  for (const Case& c : cases) {
    Call(c.row, c.args);
    EXPECT_NE(Reported().find(c.message), std::string::npos) << c.row << ": " << Reported();
  }
  // The queries answer -1 and the name "<undefined>", silently.
  EXPECT_EQ(Call("sprite_get_width", {R(deleted)}).val, -1);
  EXPECT_EQ(std::string(Call("sprite_get_name", {R(deleted)}).Text()), "<undefined>");
  EXPECT_EQ(Reported(), "");
  EXPECT_EQ(Call("sprite_add_sprite", {R(sprite)}).val, -1);
  EXPECT_TRUE(Logged("unsupported function\n"));
}

}  // namespace
