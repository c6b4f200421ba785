// The instance collision tests (box first, then the sprite's masks) and the
// collision and position queries built on them, as game code calls them.
#include <cmath>

#include "MotionFixture.h"

namespace motion_test {
namespace {

// A mask seam that records what it is asked and answers as told.
struct FakeMasks {
  static inline std::string calls;
  static inline bool answer = false;
  static bool Point(int32_t s, const SpritePlacement& at, int32_t px, int32_t py) {
    calls += "point " + std::to_string(s) + " f" + std::to_string(at.frame) + " @" + std::to_string(at.x) + "," +
             std::to_string(at.y) + " " + std::to_string(px) + "," + std::to_string(py) + ";";
    return answer;
  }
  static bool Rectangle(int32_t s, const SpritePlacement&, int32_t l, int32_t t, int32_t r, int32_t b) {
    calls += "rect " + std::to_string(s) + " " + std::to_string(l) + "," + std::to_string(t) + "," +
             std::to_string(r) + "," + std::to_string(b) + ";";
    return answer;
  }
  static bool Ellipse(int32_t s, const SpritePlacement&, int32_t l, int32_t t, int32_t r, int32_t b) {
    calls += "ellipse " + std::to_string(s) + " " + std::to_string(l) + "," + std::to_string(t) + "," +
             std::to_string(r) + "," + std::to_string(b) + ";";
    return answer;
  }
  static bool Line(int32_t s, const SpritePlacement&, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    calls += "line " + std::to_string(s) + " " + std::to_string(x1) + "," + std::to_string(y1) + "," +
             std::to_string(x2) + "," + std::to_string(y2) + ";";
    return answer;
  }
  static bool Sprite(int32_t s, const SpritePlacement& a, int32_t o, const SpritePlacement& b) {
    calls += "sprite " + std::to_string(s) + "@" + std::to_string(a.x) + " " + std::to_string(o) + "@" +
             std::to_string(b.x) + ";";
    return answer;
  }
};

class CollisionTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    FakeMasks::calls.clear();
    FakeMasks::answer = false;
    g_SpriteCollision = {FakeMasks::Point, FakeMasks::Rectangle, FakeMasks::Ellipse, FakeMasks::Line,
                         FakeMasks::Sprite};
    MakeSprite(0, 10, 10);  // box 0..9 from the origin
    MakeSprite(1, 10, 10, 0, 0, true);
    MakeSprite(2, 10, 10, 0, 0, false, 0);  // no frames
    plain = AddShaped("plain", 0);
    precise = AddShaped("precise", 1);
  }
  int32_t plain = 0, precise = 0;
};

TEST_F(CollisionTest, ShapeTestsCompareTheBoxFirst) {
  CInstance* a = Add(plain, 100, 50);  // box 100..109 x 50..59
  struct Case {
    const char* what;
    bool answer;
    bool expected;
  } cases[] = {
      {"point", a->CollisionPoint(109.5f, 55, true), true},  // right + 0.5 is inside
      {"point", a->CollisionPoint(110, 55, true), false},    // right + 1 is outside
      {"point", a->CollisionPoint(100, 49.9f, true), false},
      {"rectangle", a->CollisionRectangle(120, 40, 109.9f, 50, true), true},  // corners in either order
      {"rectangle", a->CollisionRectangle(110, 40, 120, 70, false), false},
      // Centre beside the box both ways: only a box corner inside the
      // ellipse counts, though the bounding rectangles overlap.
      {"ellipse", a->CollisionEllipse(80, 30, 102, 52, false), false},
      {"ellipse", a->CollisionEllipse(90, 40, 112, 62, false), true},
      // A degenerate ellipse is the rectangle.
      {"ellipse", a->CollisionEllipse(105, 0, 105.4f, 100, false), true},
      // A segment whose box overlaps but which passes beside the corner.
      {"line", a->CollisionLine(90, 52, 102, 40, false), false},
      {"line", a->CollisionLine(120, 70, 90, 40, false), true},
      {"line", a->CollisionLine(104, -50, 104, 200, false), true},  // vertical, inside the columns
  };
  for (const Case& c : cases) EXPECT_EQ(c.answer, c.expected) << c.what;
  EXPECT_EQ(FakeMasks::calls, "");  // a sprite that is not precise asks no mask
}

TEST_F(CollisionTest, PreciseTestsAskTheMasksWithRoundedPlacesAndShapes) {
  CInstance* a = Add(precise, 100.5f, 50.5f);  // rounds to 100, 50 (ties to even)
  a->i_imageindex = 2.7f;
  FakeMasks::answer = true;
  EXPECT_TRUE(a->CollisionPoint(101.6f, 52.5f, true));
  EXPECT_TRUE(a->CollisionRectangle(108.5f, 59.5f, 90.2f, 40, true));
  EXPECT_TRUE(a->CollisionEllipse(95, 45, 105.5f, 55.5f, true));
  EXPECT_TRUE(a->CollisionLine(90, 55, 130, 55, true));  // clipped to the box's columns
  EXPECT_EQ(FakeMasks::calls,
            "point 1 f2 @100,50 102,52;rect 1 90,40,108,60;ellipse 1 95,45,106,56;line 1 100,55,110,55;");
  // Without precision the masks are not asked.
  FakeMasks::calls.clear();
  EXPECT_TRUE(a->CollisionPoint(101, 52, false));
  EXPECT_EQ(FakeMasks::calls, "");
  FakeMasks::answer = false;
  EXPECT_FALSE(a->CollisionPoint(101, 52, true));
}

TEST_F(CollisionTest, InstancesMeetByBoxesAndThenByMasks) {
  CInstance* a = Add(plain, 0, 0);
  CInstance* b = Add(plain, 9, 0);  // touches a at one column
  CInstance* p = Add(precise, 5, 5);
  CInstance* empty = Add(AddShaped("empty", 2), 0, 0);
  CInstance* none = Add(AddObject("none"), 0, 0);
  EXPECT_TRUE(a->CollidesWith(b, true));
  EXPECT_FALSE(a->CollidesWith(a, true));
  EXPECT_FALSE(a->CollidesWith(empty, false));  // no frames: never meets
  EXPECT_FALSE(a->CollidesWith(none, false));
  none->ComputeBoundingBox();
  EXPECT_EQ(none->i_bbox[BBOX_LEFT], -100000);
  EXPECT_TRUE(a->CollidesWith(p, false));   // boxes overlap; masks not asked
  EXPECT_FALSE(a->CollidesWith(p, true));   // either sprite precise: the masks answer
  EXPECT_EQ(FakeMasks::calls, "sprite 0@0 1@5;");
  b->i_marked = 1;
  EXPECT_FALSE(a->CollidesWith(b, false));
  EXPECT_FALSE(b->CollisionPoint(9, 0, false));
}

TEST_F(CollisionTest, QueriesFindTheFirstCandidateInWalkOrder) {
  const int32_t base = AddShaped("base", 0);
  const int32_t child = AddShaped("child", 0, false, base);
  CInstance* deep = Add(child, 0, 0);
  CInstance* first = Add(base, 0, 0);
  CInstance* self = Add(plain, 0, 0);
  const int32_t farObject = AddShaped("far", 0);
  CInstance* far = Add(farObject, 20000, 0);
  Add(plain, 95, 95);
  auto eval = [&](const std::string& e) { return Eval(e, self); };
  const std::string b = std::to_string(base), p = std::to_string(plain), f = std::to_string(farObject);
  EXPECT_EQ(eval("collision_point(5, 5, all, false, false)"), Id(deep));   // head of the room list
  EXPECT_EQ(eval("collision_point(5, 5, " + b + ", false, false)"), Id(deep));  // joined base's list first
  EXPECT_EQ(eval("collision_point(5, 5, " + p + ", false, true)"), "-4");  // notme skips the caller
  EXPECT_EQ(eval("collision_point(5, 5, id, false, true)"), "-4");
  EXPECT_EQ(eval("collision_point(5, 5, id, false, false)"), Id(self));
  EXPECT_EQ(eval("instance_position(5, 5, " + p + ")"), Id(self));
  EXPECT_NE(eval("collision_circle(100, 100, 10, all, false, false)"), "-4");
  EXPECT_EQ(eval("collision_circle(100, 100, 10, all, false, false)"),
            eval("collision_ellipse(90, 90, 110, 110, all, false, false)"));
  EXPECT_EQ(eval("collision_line(-5, 5, 30, 5, " + b + ", false, false)"), Id(deep));
  EXPECT_EQ(eval("instance_place(x, y, all)"), Id(deep));  // never the caller itself
  EXPECT_EQ(eval("instance_nearest(0, 0, all)"), Id(deep));  // ties keep the earlier one
  EXPECT_EQ(eval("instance_nearest(0, 0, " + f + ")"), "-4");  // 20000 away: beyond the search
  EXPECT_EQ(eval("instance_furthest(0, 0, all)"), Id(far));
  EXPECT_EQ(eval("instance_nearest(0, 0, " + Id(first) + ")"), "-4");
  EXPECT_EQ(eval("instance_furthest(0, 0, " + b + ")"), Id(deep));
  EXPECT_EQ(eval("place_meeting(x, y, self)"), "0");  // never meets itself
  EXPECT_EQ(eval("position_meeting(5, 5, self)"), "1");
  deep->i_marked = 1;  // destroyed earlier in the step
  EXPECT_EQ(eval("collision_point(5, 5, all, false, false)"), Id(first));
  EXPECT_EQ(eval("instance_nearest(0, 0, all)"), Id(first));
}

TEST_F(CollisionTest, PlaceTestsMoveTheCallerForTheTestOnly) {
  CInstance* self = Add(plain, 0, 0);
  CInstance* wall = Add(plain, 50, 0);
  EXPECT_EQ(Eval("place_free(45, 0), place_empty(45, 0)", self), "1,0");
  wall->i_solid = 1;
  EXPECT_EQ(Eval("place_free(45, 0), place_empty(45, 0), place_free(30, 0)", self), "0,0,1");
  EXPECT_EQ(Eval("place_meeting(41, 0, other)", self, wall), "1");
  EXPECT_EQ(Eval("instance_place(41, 0, " + std::to_string(plain) + ")", self), Id(wall));
  EXPECT_FLOAT_EQ(self->i_x, 0);
  self->ComputeBoundingBox();
  Run("place_free(x, y)", self);
  EXPECT_EQ(self->i_bboxdirty, 0);  // the trial position did not differ
  Run("place_free(1, 0)", self);
  EXPECT_EQ(self->i_bboxdirty, 1);
}

TEST_F(CollisionTest, DistancesMeasureFromTheBoxes) {
  CInstance* self = Add(plain, 10, 10);  // box 10..19
  CInstance* other = Add(plain, 25, 30);  // box 25..34 x 30..39
  EXPECT_EQ(Eval("distance_to_point(12, 15)", self), "0");
  EXPECT_EQ(Eval("distance_to_point(7, 6)", self), "5");
  EXPECT_FLOAT_EQ(std::stof(Eval("distance_to_object(all)", self)), std::sqrt(157.0f));  // 6 by 11 pixels apart
  EXPECT_EQ(Eval("distance_to_object(other)", self, self), "1000000");
  EXPECT_EQ(Eval("distance_to_object(" + std::to_string(precise) + ")", self), "1000000");
  EXPECT_FLOAT_EQ(std::stof(Eval("distance_to_object(" + Id(other) + ")", self)), std::sqrt(157.0f));
}

}  // namespace
}  // namespace motion_test
