// The built-in instance variables as game code sees them: conversions,
// special setters and read-only rows.
#include "WorldFixture.h"
#include "Run/Run_InstanceWorld.h"

using namespace world_test;

namespace {

// self is created at 10,20 as the room's first instance, so its id is 100001.
class InstanceVariablesTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    obj = AddObject("obj");
    self = room->AddInstance(10, 20, obj);
  }
  // Fails the test if the read is refused, and returns only the real part.
  double Get(const char* name, int32_t index = 0) {
    CValue v;
    EXPECT_TRUE(Variable_GetInstance(self, Variable_BuiltIn_Find(name), index, &v)) << name;
    return v.val;
  }
  bool Set(const char* name, double value, int32_t index = 0) {
    CValue v(value);
    return Variable_SetInstance(self, Variable_BuiltIn_Find(name), index, &v);
  }
  int32_t obj = 0;
  CInstance* self = nullptr;
};

TEST_F(InstanceVariablesTest, SettersConvertAsEachVariableAsks) {
  struct Case {
    const char* name;
    double value;
    double expected;
  } cases[] = {
      {"x", 10.6, static_cast<float>(10.6)},  // stored as a 32-bit real, not rounded
      {"solid", -1, 1},
      {"visible", 0.4, 0},
      {"persistent", 0.6, 1},
      {"timeline_running", -1, 0},
      {"timeline_running", 0.5, 0},  // 0.5 rounds to 0
      {"timeline_running", 0.6, 1},
      {"timeline_loop", 1.5, 1},
      {"image_blend", 255.5, 256},
      {"path_position", 1.5, 1},
      {"path_positionprevious", -2, 0},
      {"gravity_direction", 90.25, 90.25},
      {"direction", -30, 330},
      {"image_index", 2.5, 2.5},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Set(c.name, c.value)) << c.name;
    EXPECT_EQ(Get(c.name), c.expected) << c.name << " = " << c.value;
  }
}

TEST_F(InstanceVariablesTest, AlarmIndicesOutsideTheTwelveMeanAlarmZero) {
  // Alarm indices 12 and -1 both name alarm 0, while 11 keeps its own slot. The later write of 9
  // therefore replaces the 7.
  ASSERT_TRUE(Set("alarm", 7, 12));
  EXPECT_EQ(Get("alarm", 0), 7);
  ASSERT_TRUE(Set("alarm", 9, -1));
  EXPECT_EQ(Get("alarm", 12), 9);
  ASSERT_TRUE(Set("alarm", 3, 11));
  EXPECT_EQ(Get("alarm", 11), 3);
  EXPECT_EQ(Get("alarm", 0), 9);
  // Through code: alarm[12] names alarm[0].
  Run("alarm[12] = 4; log(alarm[0], alarm[-1])", self);
  EXPECT_EQ(Log(), "4,4;");
}

TEST_F(InstanceVariablesTest, ImageSingleStopsAndResumesTheAnimation) {
  Set("image_index", 2);
  EXPECT_EQ(Get("image_single"), -1);  // the animation runs
  // Setting image_single sets image_index to that frame and image_speed to 0. Setting -1 restores
  // speed 1 and keeps the current frame.
  Set("image_single", 3);
  EXPECT_EQ(Get("image_index"), 3);
  EXPECT_EQ(Get("image_speed"), 0);
  EXPECT_EQ(Get("image_single"), 3);
  Set("image_single", -1);
  EXPECT_EQ(Get("image_speed"), 1);
  EXPECT_EQ(Get("image_index"), 3);  // resumes from the current frame
}

TEST_F(InstanceVariablesTest, DepthQueuesTheInstanceOnlyWhenItChanges) {
  // Setting the current depth queues nothing. Two changes queue the instance once, and i_listdepth
  // keeps the old 0 until the queue is processed.
  Set("depth", 0);
  EXPECT_EQ(g_DepthChangeList.count, 0);
  Set("depth", 5);
  Set("depth", 6);
  EXPECT_EQ(g_DepthChangeList.count, 1);
  EXPECT_EQ(Get("depth"), 6);
  EXPECT_EQ(self->i_listdepth, 0.0f);
}

TEST_F(InstanceVariablesTest, SpriteMeasuresAndBoxFollowTheInstance) {
  EXPECT_EQ(Get("sprite_width"), 0);  // no sprite
  EXPECT_EQ(Get("image_number"), 0);
  InstanceSpriteInfo s;
  s.width = 20;
  s.height = 10;
  s.xorigin = 4;
  s.yorigin = 2;
  s.frames = 3;
  s.right = 19;
  s.bottom = 9;
  Sprites()[2] = s;
  Set("sprite_index", 2);
  Set("image_xscale", 2);
  // The width and x offset scale with image_xscale, 20*2 = 40 and 4*2 = 8. The height is unscaled
  // at 10.
  EXPECT_EQ(Get("sprite_width"), 40);
  EXPECT_EQ(Get("sprite_height"), 10);
  EXPECT_EQ(Get("sprite_xoffset"), 8);
  EXPECT_EQ(Get("image_number"), 3);
  EXPECT_EQ(Get("bbox_left"), 2);  // (0 - 4) * 2 + 10
  Set("x", 50);
  EXPECT_EQ(Get("bbox_left"), 42);  // recomputed after the move
  EXPECT_EQ(Get("bbox_right"), 81);
  // bottom = (9 - 2) + y 20 = 27, since the vertical scale stays 1.
  EXPECT_EQ(Get("bbox_bottom"), 27);
}

TEST_F(InstanceVariablesTest, ReadOnlyVariablesRefuseAssignments) {
  for (const char* name : {"object_index", "id", "path_index", "bbox_left", "bbox_bottom", "sprite_width",
                           "image_number", "sprite_yoffset"})
    EXPECT_FALSE(Set(name, 3)) << name;
  EXPECT_EQ(Get("id"), 100001);
  EXPECT_EQ(Get("object_index"), obj);
}

TEST_F(InstanceVariablesTest, MotionVariablesStayInStep) {
  // Setting hspeed 3 and vspeed -4 gives speed 5 and direction about 53.13, so a negative vspeed
  // points up. Setting direction 90 with speed 2 then gives hspeed 0 and vspeed -2.
  Run("hspeed = 3; vspeed = -4; log(direction, speed); direction = 90; speed = 2; log(hspeed, vspeed)", self);
  EXPECT_EQ(Log(), "53.13010025,5;0,-2;");
}

}  // namespace
