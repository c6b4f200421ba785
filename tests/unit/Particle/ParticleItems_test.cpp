// Emitters (shapes, counts, chances), attractors, destroyers, deflectors and
// changers, each by the exact change it makes to a particle.
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleFixture.h"

namespace {

// Each test gets one system `ps` and the long-lived type `still`, so particles do not die or move
// unless an item acts on them.
class ParticleItemsTest : public ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    ps = ParticleSystem_Create();
    still = StillType();
  }
  // One particle of a type at (x, y) with that speed and direction.
  void Put(float x, float y, float speed = 0, float direction = 0) {
    // The particle takes `still`'s values first; speed and direction are then overwritten so each
    // case sets its own motion.
    ParticleSystem_CreateParticles(ps, x, y, still, 1);
    Particle& p = ParticleSystem_Get(ps)->particles.back();
    p.speed = speed;
    p.direction = direction;
  }
  int32_t ps = -1, still = -1;
};

// The region runs x 0..100 and y 0..50, and `u`, `v` map it to -1..1 on each axis. The line shape
// is the diagonal from (0, 0) to (100, 50), so y is half of x. Shape 7 with distribution 9 still
// has to keep every particle inside the rectangle.
TEST_F(ParticleItemsTest, BurstsPlaceEveryParticleInsideTheEmitterShape) {
  struct Case {
    int32_t shape, distribution;
  };
  const Case cases[] = {{PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR}, {PS_SHAPE_ELLIPSE, PS_DISTR_GAUSSIAN},
                        {PS_SHAPE_DIAMOND, PS_DISTR_INVGAUSSIAN}, {PS_SHAPE_LINE, PS_DISTR_INVGAUSSIAN},
                        {PS_SHAPE_ELLIPSE, PS_DISTR_INVGAUSSIAN}, {7, 9}};
  for (const Case& c : cases) {
    ParticleSystem_ClearParticles(ps);
    const int32_t e = ParticleEmitter_Create(ps);
    ParticleEmitter_SetRegion(ps, e, 0, 100, 0, 50, c.shape, c.distribution);
    ParticleEmitter_Burst(ps, e, still, 300);
    ASSERT_EQ(Count(ps), 300);
    int nearBorder = 0;
    for (const Particle& p : ParticleSystem_Get(ps)->particles) {
      const double u = (p.x - 50) / 50, v = (p.y - 25) / 25;  // -1..1 across the region
      ASSERT_TRUE(std::fabs(u) <= 1 && std::fabs(v) <= 1) << c.shape << " " << p.x << "," << p.y;
      if (c.shape == PS_SHAPE_ELLIPSE) {
        EXPECT_LE(u * u + v * v, 1 + 1e-5);
      }
      if (c.shape == PS_SHAPE_DIAMOND) {
        EXPECT_LE(std::fabs(u) + std::fabs(v), 1 + 1e-5);
      }
      if (c.shape == PS_SHAPE_LINE) {  // the diagonal
        EXPECT_NEAR(p.y, p.x / 2, 1e-4);
      }
      // Counts particles beyond 80% of the half-extent on either axis.
      if (std::fabs(u) > 0.8 || std::fabs(v) > 0.8) ++nearBorder;
    }
    // The inverse gaussian spreads particles along the border, the gaussian
    // keeps them near the middle.
    if (c.distribution == PS_DISTR_INVGAUSSIAN && c.shape == PS_SHAPE_DIAMOND) {
      EXPECT_GT(nearBorder, 50);
    }
    if (c.distribution == PS_DISTR_GAUSSIAN) {
      EXPECT_LT(nearBorder, 60);
    }
    ParticleEmitter_Destroy(ps, e);
  }
}

// With the region shrunk to the point (5, 7), each position is exact. A count of -1 still makes
// one particle, and 0 makes none.
TEST_F(ParticleItemsTest, BurstAndStreamCountsAndChances) {
  const int32_t e = ParticleEmitter_Create(ps);
  ParticleEmitter_SetRegion(ps, e, 5, 5, 7, 7, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);  // a point
  ParticleEmitter_Burst(ps, e, still, -1);
  ASSERT_EQ(Count(ps), 1);
  EXPECT_EQ(P(ps, 0).x, 5);
  EXPECT_EQ(P(ps, 0).y, 7);
  ParticleEmitter_Burst(ps, e, still, 0);
  EXPECT_EQ(Count(ps), 1);
  ParticleSystem_ClearParticles(ps);
  ParticleEmitter_SetStream(ps, e, still, 4);
  ParticleSystem_Update(ps);
  EXPECT_EQ(Count(ps), 4);
  EXPECT_EQ(P(ps, 0).age, 0);  // made after the other passes
  ParticleSystem_ClearParticles(ps);
  // A negative stream number makes one particle with a chance of one in three each update, so 300
  // updates give about 100.
  ParticleEmitter_SetStream(ps, e, still, -3);
  for (int i = 0; i < 300; ++i) ParticleSystem_Update(ps);
  EXPECT_GT(Count(ps), 70);  // about one in three
  EXPECT_LT(Count(ps), 130);
  ParticleEmitter_Clear(ps, e);
  // Clearing an emitter sets its stream number to 0, so it no longer emits.
  EXPECT_EQ(ParticleSystem_Get(ps)->emitters[0].number, 0);
}

// The particle lies 10 from the attractor. With force 2 and reach 20: constant pushes 2, linear 2
// × (1 − 10/20) = 1, and quadratic 2 × 0.5² = 0.5. A reach of 9 or 0 does not reach it, and kind 7
// acts as constant.
TEST_F(ParticleItemsTest, AttractorsPushByKindAndOnlyWithinTheirReach) {
  struct Case {
    float force, distance;
    int32_t kind;
    float expectedX;  // of a still particle at (0, 0) with the attractor at (10, 0)
  };
  const Case cases[] = {
      {2, 20, PS_FORCE_CONSTANT, 2},   {2, 20, PS_FORCE_LINEAR, 1}, {2, 20, PS_FORCE_QUADRATIC, 0.5f},
      {-2, 20, PS_FORCE_CONSTANT, -2}, {2, 9, PS_FORCE_CONSTANT, 0}, {2, 0, PS_FORCE_CONSTANT, 0},
      {2, 20, 7, 2},
  };
  for (const Case& c : cases) {
    // Both modes leave the particle at the same x after one update; only the additive one changes
    // its speed.
    for (bool additive : {true, false}) {
      const int32_t sys = ParticleSystem_Create();
      const int32_t a = ParticleAttractor_Create(sys);
      ParticleAttractor_SetPosition(sys, a, 10, 0);
      ParticleAttractor_SetForce(sys, a, c.force, c.distance, c.kind, additive);
      ParticleSystem_CreateParticles(sys, 0, 0, still, 1);
      ParticleSystem_Update(sys);
      EXPECT_FLOAT_EQ(P(sys, 0).x, c.expectedX) << c.force << " " << c.distance << " " << c.kind;
      // An additive push changes the motion, a displacement does not.
      EXPECT_FLOAT_EQ(P(sys, 0).speed, additive ? std::fabs(c.expectedX) : 0);
      ParticleSystem_Destroy(sys);
    }
  }
}

// The region is 0..100 on both axes, edges included. For the ellipse of radius 50 about (50, 50),
// (2, 2) lies outside, since 0.96² × 2 > 1. For the diamond, (25, 25) sits exactly on the edge
// (0.5 + 0.5 = 1), while (20, 20) gives 1.2. The line shape and shape 9 kill nothing.
TEST_F(ParticleItemsTest, DestroyersKillInsideTheirShapeBoundsIncluded) {
  struct Case {
    int32_t shape;
    float x, y;
    bool killed;
  };
  const Case cases[] = {
      {PS_SHAPE_RECTANGLE, 0, 0, true},   {PS_SHAPE_RECTANGLE, 100, 100, true}, {PS_SHAPE_RECTANGLE, 100.5f, 50, false},
      {PS_SHAPE_ELLIPSE, 50, 50, true},   {PS_SHAPE_ELLIPSE, 2, 2, false},      {PS_SHAPE_ELLIPSE, 50, 0, true},
      {PS_SHAPE_DIAMOND, 25, 25, true},   {PS_SHAPE_DIAMOND, 20, 20, false},    {PS_SHAPE_LINE, 50, 50, false},
      {9, 50, 50, false},
  };
  for (const Case& c : cases) {
    ParticleSystem_ClearParticles(ps);
    const int32_t d = ParticleDestroyer_Create(ps);
    ParticleDestroyer_SetRegion(ps, d, 0, 100, 0, 100, c.shape);
    Put(c.x, c.y);
    ParticleSystem_Update(ps);
    EXPECT_EQ(Count(ps), c.killed ? 0 : 1) << c.shape << " at " << c.x << "," << c.y;
    ParticleDestroyer_Destroy(ps, d);
  }
  // A new destroyer has an empty region and kills nothing.
  ParticleSystem_ClearParticles(ps);
  ParticleDestroyer_Create(ps);
  Put(0, 0);
  ParticleSystem_Update(ps);
  EXPECT_EQ(Count(ps), 1);
}

// Horizontal turns the direction to 180 − d, wrapped: 200 gives −20, so 340. Vertical gives 360 −
// d without wrapping, so 0 becomes 360, and kind 5 acts as vertical. Friction 1.5 takes speed 4 to
// 2.5. The move itself is mirrored: x is negated for horizontal, y for vertical.
TEST_F(ParticleItemsTest, DeflectorsMirrorTheMoveAndTurnTheDirection) {
  struct Case {
    int32_t kind;
    float direction, turned;
  };
  const Case cases[] = {{PS_DEFLECT_HORIZONTAL, 30, 150}, {PS_DEFLECT_HORIZONTAL, 200, 340},
                        {PS_DEFLECT_VERTICAL, 30, 330},   {PS_DEFLECT_VERTICAL, 0, 360},
                        {5, 90, 270}};
  for (const Case& c : cases) {
    ParticleSystem_ClearParticles(ps);
    const int32_t d = ParticleDeflector_Create(ps);
    ParticleDeflector_SetRegion(ps, d, -100, 100, -100, 100);
    ParticleDeflector_SetKind(ps, d, c.kind);
    ParticleDeflector_SetFriction(ps, d, 1.5f);
    Put(0, 0, 4, c.direction);
    ParticleSystem_Update(ps);
    const Particle& p = P(ps, 0);
    EXPECT_FLOAT_EQ(p.direction, c.turned) << c.direction;
    EXPECT_FLOAT_EQ(p.speed, 2.5f);
    // The unmirrored move of speed 4; y is negated because screen y points down.
    const double dx = 4 * std::cos(c.direction * M_PI / 180), dy = -4 * std::sin(c.direction * M_PI / 180);
    EXPECT_NEAR(p.x, c.kind == PS_DEFLECT_HORIZONTAL ? -dx : dx, 1e-4);
    EXPECT_NEAR(p.y, c.kind == PS_DEFLECT_HORIZONTAL ? dy : -dy, 1e-4);
    ParticleDeflector_Destroy(ps, d);
  }
  // The last case's particle is still there, now with speed 2.5.
  const int32_t d = ParticleDeflector_Create(ps);
  ParticleDeflector_SetRegion(ps, d, -100, 100, -100, 100);
  ParticleDeflector_SetFriction(ps, d, 10);
  ParticleSystem_Update(ps);
  EXPECT_FLOAT_EQ(P(ps, 0).speed, 0);  // friction never makes a speed negative
}

// The particle moves from (5, 5) to (6, 5) and stays in the region. Its type always changes. All
// replaces size, orientation, motion and life, restarting it at age 0. Shape replaces only the
// look, motion only speed and direction, and kind 8 acts as motion.
TEST_F(ParticleItemsTest, ChangersReplaceAllOrTheLookOrTheMotion) {
  const int32_t target = ParticleType_Create();
  ParticleType_SetLife(target, 50, 50);
  ParticleType_SetSpeed(target, 6, 6, 0, 0);
  ParticleType_SetDirection(target, 90, 90, 0, 0);
  ParticleType_SetSize(target, 3, 3, 0, 0);
  ParticleType_SetColor1(target, 0x00FF00);
  ParticleType_SetAlpha1(target, 0.25f);
  ParticleType_SetOrientation(target, 45, 45, 0, 0, false);
  struct Case {
    int32_t kind;
    bool look, motion, life;
  };
  const Case cases[] = {{PS_CHANGE_ALL, true, true, true},
                        {PS_CHANGE_SHAPE, true, false, false},
                        {PS_CHANGE_MOTION, false, true, false},
                        {8, false, true, false}};
  for (const Case& c : cases) {
    ParticleSystem_ClearParticles(ps);
    ParticleChanger_DestroyAll(ps);
    const int32_t ch = ParticleChanger_Create(ps);
    EXPECT_TRUE(ParticleChanger_Exists(ps, ch));
    ParticleChanger_SetRegion(ps, ch, 0, 10, 0, 10, PS_SHAPE_RECTANGLE);
    ParticleChanger_SetTypes(ps, ch, still, target);
    ParticleChanger_SetKind(ps, ch, c.kind);
    Put(5, 5, 1, 0);
    ParticleSystem_Update(ps);  // moves to (6, 5), then changes
    const Particle& p = P(ps, 0);
    EXPECT_EQ(p.type, target);
    EXPECT_EQ(p.speed, c.motion ? 6 : 1) << c.kind;
    EXPECT_EQ(p.direction, c.motion ? 90 : 0) << c.kind;
    EXPECT_EQ(p.size, c.look ? 3 : 1) << c.kind;
    EXPECT_EQ(p.orientation, c.look ? 45 : 0) << c.kind;
    EXPECT_EQ(p.life, c.life ? 50 : 1000) << c.kind;
    EXPECT_EQ(p.age, c.life ? 0 : 1) << c.kind;
    EXPECT_FLOAT_EQ(p.x, 6);
    if (c.kind == PS_CHANGE_ALL) {
      // Only a full change sets the previous position to the current one.
      EXPECT_EQ(p.xPrevious, 6);
    }
  }
}

// The ellipse about (50, 50) with radius 50 excludes (2, 2).
TEST_F(ParticleItemsTest, ChangersOnlyActInTheirShapeAndNeverToAMissingType) {
  const int32_t other = StillType();
  const int32_t ch = ParticleChanger_Create(ps);
  ParticleChanger_SetRegion(ps, ch, 0, 100, 0, 100, PS_SHAPE_ELLIPSE);
  ParticleChanger_SetTypes(ps, ch, still, other);
  Put(2, 2);
  Put(50, 50);
  ParticleSystem_Update(ps);
  EXPECT_EQ(P(ps, 0).type, still);
  EXPECT_EQ(P(ps, 1).type, other);
  ParticleChanger_SetTypes(ps, ch, other, 99);  // no type 99: nothing changes
  ParticleSystem_Update(ps);
  EXPECT_EQ(P(ps, 1).type, other);
  // After two updates an age of 1 means the first change restarted the particle and the second
  // left it alone.
  EXPECT_EQ(P(ps, 1).age, 1);  // not made anew again
}

// Each item kind gives out the lowest free slot, reuses a destroyed one, and ignores bad indices
// and bad systems without writing to the console.
TEST_F(ParticleItemsTest, ItemSlotsAreReusedAndBadIndicesIgnored) {
  typedef int32_t (*Create)(int32_t);
  typedef bool (*Exists)(int32_t, int32_t);
  typedef void (*Destroy)(int32_t, int32_t);
  typedef void (*DestroyAll)(int32_t);
  struct Kind {
    Create create;
    Exists exists;
    Destroy destroy;
    DestroyAll destroyAll;
  };
  const Kind kinds[] = {
      {ParticleEmitter_Create, ParticleEmitter_Exists, ParticleEmitter_Destroy, ParticleEmitter_DestroyAll},
      {ParticleAttractor_Create, ParticleAttractor_Exists, ParticleAttractor_Destroy, ParticleAttractor_DestroyAll},
      {ParticleDestroyer_Create, ParticleDestroyer_Exists, ParticleDestroyer_Destroy, ParticleDestroyer_DestroyAll},
      {ParticleDeflector_Create, ParticleDeflector_Exists, ParticleDeflector_Destroy, ParticleDeflector_DestroyAll},
      {ParticleChanger_Create, ParticleChanger_Exists, ParticleChanger_Destroy, ParticleChanger_DestroyAll},
  };
  // An index whose system was destroyed serves as a bad system alongside -1 and 99.
  const int32_t gone = ParticleSystem_Create();
  ParticleSystem_Destroy(gone);
  for (const Kind& k : kinds) {
    EXPECT_EQ(k.create(ps), 0);
    EXPECT_EQ(k.create(ps), 1);
    k.destroy(ps, 0);
    EXPECT_FALSE(k.exists(ps, 0));
    EXPECT_EQ(k.create(ps), 0);
    for (int32_t bad : {-1, 2, INT32_MIN, INT32_MAX}) {
      k.destroy(ps, bad);
      EXPECT_FALSE(k.exists(ps, bad));
    }
    for (int32_t badSystem : {-1, gone, 99}) {
      EXPECT_EQ(k.create(badSystem), -1);
      EXPECT_FALSE(k.exists(badSystem, 0));
      k.destroyAll(badSystem);
    }
    k.destroyAll(ps);
    EXPECT_FALSE(k.exists(ps, 0));
    EXPECT_EQ(k.create(ps), 0);
  }
  // Emitter 5 does not exist and `gone` is destroyed, so neither burst makes a particle.
  ParticleEmitter_Burst(ps, 5, still, 10);
  ParticleEmitter_Burst(gone, 0, still, 10);
  EXPECT_EQ(Count(ps), 0);
  EXPECT_EQ(console.Text(), "");
}

}  // namespace
