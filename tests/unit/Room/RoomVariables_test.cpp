// The built-in room, background and view variables, read and written from
// game code and through the registry.
#include "RoomFixture.h"

namespace room_test {
namespace {

using world_test::Log;

// Every test gets a room with one instance as self; Eval runs game code and returns the log, while
// Get and Set reach a variable through its registry entry found by name.
class RoomVariablesTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    self = room->AddInstance(0, 0, AddObject("obj"));
  }
  std::string Eval(const std::string& assignments, const std::string& reads) {
    Log().clear();
    Run(assignments + " log(" + reads + ");", self);
    return Log();
  }
  CValue Get(const char* name, int32_t index) {
    CValue out;
    EXPECT_TRUE(Variable_GetInstance(self, Variable_BuiltIn_Find(name), index, &out));
    return out;
  }
  bool Set(const char* name, int32_t index, double v) {
    CValue value(v);
    return Variable_SetInstance(self, Variable_BuiltIn_Find(name), index, &value);
  }
  CInstance* self = nullptr;
};

TEST_F(RoomVariablesTest, ValuesAreConvertedAsTheirFieldsNeed) {
  struct Case {
    const char* code;
    const char* reads;
    const char* expected;
  };
  // view_xview and view_yview round halves to even (10.5 to 10, 11.5 to 12) while view_angle and
  // background_x keep fractions; visible and tiled flags, view_enabled and room_persistent become
  // 0 or 1; background_color -1 reads back as 4294967295; room_speed 0.6 rounds to 1 and is
  // accepted, unlike 0.4 in the speed test below.
  const Case cases[] = {
      {"view_xview[3] = 10.5; view_yview[3] = 11.5;", "view_xview[3], view_yview[3]", "10,12;"},
      {"view_angle[1] = 10.5;", "view_angle[1]", "10.5;"},
      {"background_x[7] = 2.25; background_alpha[7] = 0.5;", "background_x[7], background_alpha[7]", "2.25,0.5;"},
      {"background_visible[2] = 0.6; background_htiled[2] = 0.4;", "background_visible[2], background_htiled[2]",
       "1,0;"},
      {"background_color = 16777215;", "background_color", "16777215;"},
      {"background_color = -1;", "background_color", "4294967295;"},
      {"view_enabled = 1; room_persistent = 2;", "view_enabled, room_persistent", "1,1;"},
      {"room_speed = 0.6;", "room_speed", "1;"},
      {"", "room_width, room_height, background_index[0], view_wport[0], view_hspeed[0]", "640,480,-1,640,-1;"},
      {"view_surface_id[0] = 3; view_object[0] = 100001;", "view_surface_id[0], view_object[0]", "3,100001;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Eval(c.code, c.reads), c.expected);
  }
  // Checks that the writes reached the room's own fields, not only the variable reads.
  EXPECT_EQ(room->views[3].xview, 10);
  EXPECT_EQ(room->backgrounds[7].x, 2.25f);
}

TEST_F(RoomVariablesTest, IndicesOutsideTheEightElementsMeanElementZero) {
  // Each index writes and reads views[0]; the value 40 + index differs per pass, so a value left
  // by an earlier pass cannot satisfy the check.
  for (int32_t index : {8, -1, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(Set("view_xview", index, 40 + index));
    EXPECT_EQ(room->views[0].xview, 40 + index);
    EXPECT_EQ(Get("view_xview", index).val, 40 + index);
  }
  EXPECT_TRUE(Set("background_y", 7, 9));
  EXPECT_EQ(room->backgrounds[7].y, 9.0f);
  EXPECT_EQ(Get("background_width", 0).val, 0.0) << "no background resource";
}

TEST_F(RoomVariablesTest, RoomSpeedBelowOneIsRefusedWithAnError) {
  room->speed = 30;
  console.Clear();
  // A refused write returns false, keeps the old speed of 30 and logs the error; a speed of 45 is
  // then taken.
  EXPECT_FALSE(Set("room_speed", 0, 0.4));
  EXPECT_EQ(room->speed, 30);
  EXPECT_NE(console.Text().find("Trying to set the room speed to a value <= 0."), std::string::npos);
  EXPECT_TRUE(Set("room_speed", 0, 45));
  EXPECT_EQ(room->speed, 45);
  EXPECT_FALSE(Set("room_width", 0, 10)) << "read-only";
}

TEST_F(RoomVariablesTest, CaptionTakesStringsAndARealRemovesIt) {
  EXPECT_EQ(Eval("room_caption = \"Level 2\";", "room_caption"), "Level 2;");
  EXPECT_EQ(*room->caption, "Level 2");
  // An empty string keeps a caption that is present but empty; a real then removes it, and reading
  // a removed caption still gives a string, logged as nothing before the ';'.
  Eval("room_caption = \"\";", "room_caption");
  ASSERT_TRUE(room->caption.has_value());
  EXPECT_TRUE(room->caption->empty());
  EXPECT_EQ(Eval("room_caption = 5;", "room_caption"), ";");
  EXPECT_FALSE(room->caption.has_value());
  EXPECT_TRUE(Get("room_caption", 0).IsString());
}

}  // namespace
}  // namespace room_test
