// Precise collision: the five tests of a placed sprite against its masks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "Sprite/Sprite_Class.h"

namespace {

using Pixels = std::initializer_list<std::pair<int, int>>;

// A w x h sprite with origin (ox, oy) whose one mask per frame has the
// given solid pixels (the same in every frame), or no masks at all.
void Make(CSprite* s, int w, int h, int ox, int oy, Pixels solid, int masks = 1, int frames = 1) {
  s->frameCount = frames;
  s->width = w;
  s->height = h;
  s->xorigin = ox;
  s->yorigin = oy;
  s->masks.clear();
  for (int m = 0; m < masks; m++) {
    CollisionMask mask;
    mask.size = w * h;
    mask.bytes.assign(size_t(w * h), 0);
    for (auto [x, y] : solid) mask.bytes[size_t(y * w + x)] = 1;
    s->masks.push_back(mask);
  }
  s->masksBuilt = masks > 0;
}

const int32_t kWide[4] = {-1000, -1000, 1000, 1000};

TEST(PreciseCollision, PointsMapThroughScaleAndTurn) {
  CSprite dot, row, plus;
  Make(&dot, 1, 1, 0, 0, {{0, 0}});
  Make(&row, 8, 1, 4, 0, {{5, 0}, {1, 0}});  // solid at u = ox + 1 and u = ox - 3
  Make(&plus, 3, 3, 1, 1, {{2, 1}});         // right of a centred origin
  struct Case {
    const CSprite* sprite;
    float xscale, yscale, angle;
    int px, py;
    bool solid;
  } cases[] = {
      {&dot, 1, 1, 0, 10, 10, true},  {&dot, 1, 1, 0, 9, 10, false}, {&dot, 1, 1, 0, 11, 10, false},
      {&row, 2, 1, 0, 13, 10, true},   // u' = 4 + 3 / 2 = 5.5: floor 5
      {&row, -1, 1, 0, 13, 10, true},  // u' = 4 - 3 = 1
      {&row, 2, 1, 0, 12, 10, true},   {&row, 1, 1, 0, 12, 10, false},
      {&plus, 1, 1, 90, 10, 9, true},  // the pixel right of the origin turns to above it
      {&plus, 1, 1, 90, 11, 10, false}, {&plus, 1, 1, 0, 11, 10, true},
      {&plus, 1, 1, 0.00005f, 11, 10, true},  // below the threshold the point test does not turn
      {&dot, 0, 1, 0, 10, 10, false},   // a scale of 0 is solid nowhere
      {&dot, 1, 0, 45, 10, 10, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.sprite->CollisionPoint(0, kWide, 10, 10, c.xscale, c.yscale, c.angle, c.px, c.py), c.solid)
        << c.px << "," << c.py << " scale " << c.xscale << " angle " << c.angle;
}

TEST(PreciseCollision, FloorAndTruncationDifferLeftOfTheOrigin) {
  // Origin (0, 0), xscale 2: the room pixel x - 1 maps to u' = -0.5.
  CSprite s, unmasked;
  Make(&s, 2, 1, 0, 0, {{0, 0}, {1, 0}});
  Make(&unmasked, 100, 100, 50, 50, {}, 0);
  EXPECT_FALSE(s.CollisionPoint(0, kWide, 10, 10, 2, 1, 0, 9, 10));
  const int32_t rect[4] = {9, 10, 9, 10};
  EXPECT_FALSE(s.CollisionRectangle(0, kWide, 10, 10, 2, 1, 0, rect));
  EXPECT_FALSE(s.CollisionLine(0, kWide, 10, 10, 2, 1, 0, 9, 10, 9, 10));
  const int32_t mine[4] = {9, 10, 9, 10}, other[4] = {0, 0, 100, 100};
  EXPECT_TRUE(s.CollisionSprite(0, mine, 10, 10, 2, 1, 0, &unmasked, 0, other, 50, 50, 1, 1, 0));
}

TEST(PreciseCollision, WithoutMasksEveryTestAnswersAsTheBoxDid) {
  CSprite s, empty;
  Make(&s, 4, 4, 0, 0, {}, 0);
  Make(&empty, 4, 4, 0, 0, {}, 0, 0);
  const int32_t rect[4] = {100, 100, 101, 101};  // nowhere near the frame
  EXPECT_TRUE(s.CollisionPoint(0, kWide, 0, 0, 1, 1, 0, 500, 500));
  EXPECT_TRUE(s.CollisionRectangle(0, kWide, 0, 0, 1, 1, 0, rect));
  EXPECT_TRUE(s.CollisionEllipse(0, kWide, 0, 0, 1, 1, 0, rect));
  EXPECT_TRUE(s.CollisionLine(0, kWide, 0, 0, 1, 1, 0, 100, 100, 101, 105));
  // Masks built but no frames: nothing is solid.
  empty.masksBuilt = true;
  EXPECT_FALSE(empty.CollisionPoint(0, kWide, 0, 0, 1, 1, 0, 0, 0));
  EXPECT_FALSE(empty.CollisionRectangle(0, kWide, 0, 0, 1, 1, 0, rect));
}

TEST(PreciseCollision, RectanglesLookOnlyInsideTheInstanceBox) {
  CSprite s;
  Make(&s, 10, 10, 0, 0, {{8, 8}});
  const int32_t rect[4] = {0, 0, 20, 20};
  const int32_t box[4] = {0, 0, 9, 9}, cut[4] = {0, 0, 7, 9};
  EXPECT_TRUE(s.CollisionRectangle(0, box, 0, 0, 1, 1, 0, rect));
  EXPECT_FALSE(s.CollisionRectangle(0, cut, 0, 0, 1, 1, 0, rect));
  // Scaled by 2 the pixel covers room pixels 16..17.
  const int32_t scaledBox[4] = {0, 0, 19, 19}, at16[4] = {16, 16, 16, 16}, at15[4] = {15, 15, 15, 15};
  EXPECT_TRUE(s.CollisionRectangle(0, scaledBox, 0, 0, 2, 2, 0, at16));
  EXPECT_FALSE(s.CollisionRectangle(0, scaledBox, 0, 0, 2, 2, 0, at15));
  const int32_t off[4] = {30, 30, 40, 40};
  EXPECT_FALSE(s.CollisionRectangle(0, kWide, 0, 0, 1, 1, 0, off));
}

TEST(PreciseCollision, EllipsesSkipPixelsOutsideTheCurve) {
  // The ellipse of (0, 0, 10, 6) has centre (5, 3) and radii (5, 3).
  CSprite dot;
  Make(&dot, 1, 1, 0, 0, {{0, 0}});
  const int32_t ellipse[4] = {0, 0, 10, 6};
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, false}, {5, 0, true}, {0, 3, true}, {10, 6, false}, {9, 4, true}, {1, 5, false}};
  for (const Case& c : cases)
    EXPECT_EQ(dot.CollisionEllipse(0, kWide, c.x, c.y, 1, 1, 0, ellipse), c.inside) << c.x << "," << c.y;
  // One pixel wide: only the centre column counts (0 / 0 there is not
  // skipped, any other column divides by 0).
  const int32_t thin[4] = {4, 0, 4, 6};
  EXPECT_TRUE(dot.CollisionEllipse(0, kWide, 4, 0, 1, 1, 0, thin));
  const int32_t thin2[4] = {4, 0, 5, 6};  // rx = 0 as well, the centre is column 4
  EXPECT_FALSE(dot.CollisionEllipse(0, kWide, 5, 3, 1, 1, 0, thin2));
}

TEST(PreciseCollision, SegmentsAreSampledAlongTheirLongerAxis) {
  CSprite dot, tall;
  Make(&dot, 1, 1, 0, 0, {{0, 0}});
  // Either order of the end points finds the same pixels.
  EXPECT_TRUE(dot.CollisionLine(0, kWide, 7, 5, 1, 1, 0, 20, 5, 0, 5));
  EXPECT_TRUE(dot.CollisionLine(0, kWide, 7, 5, 1, 1, 0, 0, 5, 20, 5));
  EXPECT_FALSE(dot.CollisionLine(0, kWide, 7, 6, 1, 1, 0, 0, 5, 20, 5));
  // The box cuts a straight segment.
  const int32_t box[4] = {0, 0, 6, 10};
  EXPECT_FALSE(dot.CollisionLine(0, box, 7, 5, 1, 1, 0, 0, 5, 20, 5));
  // From (0, 0) to (10, 3): at x = 7 the sample's y is 2.1 (floor 2), and
  // one sample per column only: (7, 3) is never examined.
  EXPECT_TRUE(dot.CollisionLine(0, kWide, 7, 2, 1, 1, 0, 0, 0, 10, 3));
  EXPECT_FALSE(dot.CollisionLine(0, kWide, 7, 3, 1, 1, 0, 0, 0, 10, 3));
  EXPECT_TRUE(dot.CollisionLine(0, kWide, 7, 2, 1, 1, 0, 10, 3, 0, 0));
  // Steep: sampled once per row; at y = 7 of (0, 0)-(3, 10) x is 2.1.
  EXPECT_TRUE(dot.CollisionLine(0, kWide, 2, 7, 1, 1, 0, 0, 0, 3, 10));
  EXPECT_FALSE(dot.CollisionLine(0, kWide, 3, 7, 1, 1, 0, 0, 0, 3, 10));
  Make(&tall, 1, 4, 0, 0, {{0, 3}});
  EXPECT_TRUE(tall.CollisionLine(0, kWide, 7, 0, 1, 1, 0, 0, 3, 10, 3));
  EXPECT_FALSE(tall.CollisionLine(0, kWide, 7, 0, 1, 0, 0, 0, 3, 10, 3));  // scale 0
}

TEST(PreciseCollision, SpritesMeetWhereBothAreSolid) {
  CSprite a, b;
  Make(&a, 4, 4, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2},
                        {3, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}});
  Make(&b, 4, 4, 0, 0, {{0, 0}});
  // Boxes that touch at one corner pixel examine exactly that pixel.
  const int32_t boxA[4] = {0, 0, 3, 3}, boxB[4] = {3, 3, 6, 6}, boxB2[4] = {4, 4, 7, 7};
  EXPECT_TRUE(a.CollisionSprite(0, boxA, 0, 0, 1, 1, 0, &b, 0, boxB, 3, 3, 1, 1, 0));
  EXPECT_FALSE(a.CollisionSprite(0, boxA, 0, 0, 1, 1, 0, &b, 0, boxB2, 4, 4, 1, 1, 0));
  // The overlap holds no solid pixel of the second sprite: no collision.
  const int32_t boxB3[4] = {2, 2, 5, 5};
  CSprite corner;
  Make(&corner, 4, 4, 0, 0, {{2, 2}, {3, 2}, {2, 3}, {3, 3}});
  EXPECT_FALSE(a.CollisionSprite(0, boxA, 0, 0, 1, 1, 0, &corner, 0, boxB3, 2, 2, 1, 1, 0));
  // Turned by 180 degrees about its origin at (2, 2), the solid block lands
  // left of and above it.
  const int32_t around[4] = {-1, -1, -1, -1}, beside[4] = {1, 1, 1, 1};
  CSprite big;
  Make(&big, 10, 10, 5, 5, {}, 0);
  EXPECT_TRUE(corner.CollisionSprite(0, around, 2, 2, 1, 1, 180, &big, 0, around, 0, 0, 1, 1, 0));
  EXPECT_FALSE(corner.CollisionSprite(0, beside, 2, 2, 1, 1, 180, &big, 0, beside, 0, 0, 1, 1, 0));
  // A sprite without frames meets nothing; a scale of 0 nothing either.
  CSprite none;
  Make(&none, 4, 4, 0, 0, {}, 0, 0);
  EXPECT_FALSE(a.CollisionSprite(0, boxA, 0, 0, 1, 1, 0, &none, 0, boxA, 0, 0, 1, 1, 0));
  EXPECT_FALSE(a.CollisionSprite(0, boxA, 0, 0, 0, 1, 0, &b, 0, boxA, 0, 0, 1, 1, 0));
}

TEST(PreciseCollision, FramesPickTheirMaskWrapped) {
  CSprite s;
  Make(&s, 4, 1, 0, 0, {}, 4, 4);
  for (int m = 0; m < 4; m++) s.masks[size_t(m)].bytes[size_t(m)] = 1;  // mask m is solid at u = m
  struct Case {
    int frame, u;
  } cases[] = {{0, 0}, {2, 2}, {-1, 3}, {5, 1}, {-6, 2}};
  for (const Case& c : cases) {
    for (int u = 0; u < 4; u++)
      EXPECT_EQ(s.CollisionPoint(c.frame, kWide, 0, 0, 1, 1, 0, u, 0), u == c.u) << c.frame << " at " << u;
  }
  // One shared mask serves every frame.
  Make(&s, 4, 1, 0, 0, {{2, 0}}, 1, 4);
  for (int frame : {0, 1, 3, -1, 7}) EXPECT_TRUE(s.CollisionPoint(frame, kWide, 0, 0, 1, 1, 0, 2, 0)) << frame;
}

}  // namespace
