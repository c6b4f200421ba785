// The built-in effects: their two systems and depths, the speed scale, the
// recipes' sizes, counts and lives, and their life across a room change.
#include <gtest/gtest.h>

#include "ParticleFixture.h"
#include "Room/Room_Class.h"
#include "Run/Run_Global.h"

namespace {

class EffectTest : public ParticleFixture {
 protected:
  // Every test runs in a 400 by 300 room at speed 30 with a measured rate of 30, which gives a
  // speed scale of 1 unless a test changes the two.
  void SetUp() override {
    ParticleFixture::SetUp();
    room.speed = 30;
    room.width = 400;
    room.height = 300;
    g_CurrentRoom = &room;
    g_Fps = 30;
  }
  // Clears the room and rate globals so that no later test sees a room that no longer exists once
  // this fixture is gone.
  void TearDown() override {
    g_CurrentRoom = nullptr;
    g_Fps = 0;
    ParticleFixture::TearDown();
  }
  // Both helpers dereference the system without a check, so call them only after an effect has
  // made the two systems.
  static const ParticleSystem& Above() { return *ParticleSystem_Get(Effect_AboveSystem()); }
  static const ParticleSystem& Below() { return *ParticleSystem_Get(Effect_BelowSystem()); }
  CRoom room;
};

TEST_F(EffectTest, TheSpeedScaleFollowsTheRoomSpeedAndTheMeasuredRate) {
  struct Case {
    int32_t speed, fps;
    float scale;
  };
  // 30/30 and 60/60 give 30 over the room speed; 60/40 gives 0.75, which is 30/40; 60/55 and 90/80
  // still give 30 over the speed; 60/25 and 20/60 are held at 1; a rate of 0 gives 1.
  const Case cases[] = {{30, 30, 1}, {60, 60, 0.5f}, {60, 40, 0.75f}, {60, 25, 1}, {60, 55, 0.5f},
                        {20, 60, 1}, {90, 80, 1.0f / 3}, {45, 0, 1}};
  for (const Case& c : cases) {
    room.speed = c.speed;
    g_Fps = c.fps;
    EXPECT_FLOAT_EQ(Effect_SpeedScale(), c.scale) << c.speed << " " << c.fps;
  }
}

TEST_F(EffectTest, TheFirstEffectMakesTwoSystemsAndThirtyFiveTypes) {
  const int32_t before = ParticleType_Create();  // a game's own type keeps index 0
  // Two kinds, one of them -1, run the same checks, so a second effect must neither add types nor
  // make new systems, and an unknown kind still builds them.
  for (int32_t kind : {12, -1}) {
    Effect_Create(true, kind, 0, 0, 1, 0);
    // The game's own type plus the 35 that the effects add.
    EXPECT_EQ(ParticleType_Count(), 1 + 35);
    EXPECT_EQ(Effect_BelowSystem(), 0);
    EXPECT_EQ(Effect_AboveSystem(), 1);
    // The below system draws far behind everything else, at depth 100000, and the above system far
    // in front, at -100000.
    EXPECT_EQ(Below().depth, 100000);
    EXPECT_EQ(Above().depth, -100000);
    EXPECT_TRUE(Below().particles.empty() && Above().particles.empty());
  }
  EXPECT_EQ(before, 0);
  // The effects' types take slots 1 to 35, so the next free slot is 36.
  EXPECT_EQ(ParticleType_Create(), 36);
}

TEST_F(EffectTest, EffectsGoBelowOrAboveWithTheirCountsPerSize) {
  struct Case {
    int32_t kind;
    int32_t counts[3];  // small, medium, large
  };
  const Case cases[] = {{EF_EXPLOSION, {21, 21, 21}}, {EF_RING, {1, 1, 1}},       {EF_ELLIPSE, {1, 1, 1}},
                        {EF_FIREWORK, {75, 150, 250}}, {EF_SMOKE, {6, 11, 16}},   {EF_SMOKEUP, {6, 11, 16}},
                        {EF_STAR, {1, 1, 1}},          {EF_SPARK, {1, 1, 1}},     {EF_FLARE, {1, 1, 1}},
                        {EF_CLOUD, {1, 1, 1}},         {EF_RAIN, {2, 5, 9}},      {EF_SNOW, {1, 3, 7}}};
  for (const Case& c : cases) {
    for (int32_t size : {0, 1, 2, 7, -3}) {
      // Size 0 picks the small counts and 2 the large, and every other size, 7 and -3 included,
      // falls back to medium.
      const int n = size == 0 ? 0 : size == 2 ? 2 : 1;
      Effect_Clear();
      // Even sizes go below and odd ones above; -3 % 2 is -1 in C++, so -3 goes above.
      Effect_Create(size % 2 == 0, c.kind, 50, 60, size, 0x00FF00);
      const ParticleSystem& used = size % 2 == 0 ? Below() : Above();
      const ParticleSystem& other = size % 2 == 0 ? Above() : Below();
      EXPECT_EQ(used.particles.size(), size_t(c.counts[n])) << c.kind << " size " << size;
      EXPECT_TRUE(other.particles.empty());
      for (const Particle& p : used.particles) {
        // The explosion's last particle is a black puff, and every other particle takes the given
        // colour.
        if (c.kind == EF_EXPLOSION && &p == &used.particles.back()) {
          EXPECT_EQ(p.colour, 0u);  // the black puff
        } else {
          EXPECT_EQ(p.colour, 0x00FF00u);
        }
        // Rain and snow start in a band from 30 to 10 pixels above the top edge and spread across
        // up to 1.2 times the room width, here under 480.
        if (c.kind == EF_RAIN || c.kind == EF_SNOW) {
          EXPECT_GE(p.y, -30);
          EXPECT_LT(p.y, -10);
          EXPECT_LT(p.x, 1.2f * 400);
        } else if (c.kind == EF_SMOKE || c.kind == EF_SMOKEUP) {
          // Smoke is scattered within a radius that grows with the size: 5, 15 or 30 around x =
          // 50.
          const float r = n == 0 ? 5 : n == 1 ? 15 : 30;
          EXPECT_GE(p.x, 50 - r);
          EXPECT_LT(p.x, 50 + r);
        } else {
          EXPECT_EQ(p.x, 50);
          EXPECT_EQ(p.y, 60);
        }
      }
    }
  }
}

TEST_F(EffectTest, RecipesScaleTheirMotionAndLives) {
  room.speed = 60;
  // With the scale at 0.5, each step's change is halved and each life is doubled.
  g_Fps = 60;  // scale 0.5
  Effect_Create(false, EF_RING, 0, 0, 1, 0xFFFFFF);
  const Particle& ring = Above().particles.at(0);
  const ParticleType& ringType = ParticleType_Record(ring.type);
  // Life 26 to 30 at scale 0.5; the ring's size grows by 0.125 a step and fades to half alpha.
  EXPECT_GE(ring.life, 26);
  EXPECT_LE(ring.life, 30);
  EXPECT_FLOAT_EQ(ringType.sizeIncr, 0.125f);
  EXPECT_EQ(ringType.shape, PT_SHAPE_RING);
  EXPECT_FLOAT_EQ(ringType.alpha2, 0.5f);

  Effect_Create(false, EF_STAR, 0, 0, 0, 0xFFFFFF);
  const ParticleType& star = ParticleType_Record(Above().particles.back().type);
  EXPECT_FLOAT_EQ(Above().particles.back().size, 0.4f);  // 0.4 down to 0.3: always 0.4
  EXPECT_FLOAT_EQ(star.sizeIncr, -0.01f);
  EXPECT_EQ(Above().particles.back().life, 40);

  Effect_Create(true, EF_RAIN, 0, 0, 1, 0xFFFFFF);
  const Particle& drop = Below().particles.back();
  // The drop lives long enough to fall 0.2 of the 300-pixel room height, and falls at 3.5 towards
  // 260 degrees with its image turned to match.
  EXPECT_EQ(drop.life, 120);  // 300 * 0.2 / 0.5
  EXPECT_FLOAT_EQ(drop.speed, 3.5f);
  EXPECT_FLOAT_EQ(drop.direction, 260);
  EXPECT_TRUE(ParticleType_Record(drop.type).orientRelative);

  // A large firework's sparks get gravity 0.085, speeds of up to 4 and lives of 60 to 80 steps.
  Effect_Create(true, EF_FIREWORK, 0, 0, 2, 0xFFFFFF);
  const ParticleType& spark = ParticleType_Record(Below().particles.back().type);
  EXPECT_FLOAT_EQ(spark.gravity, 0.085f);
  EXPECT_FLOAT_EQ(spark.speedMax, 4);
  EXPECT_EQ(spark.lifeMin, 60);
  EXPECT_EQ(spark.lifeMax, 80);
}

TEST_F(EffectTest, ARoomChangeEmptiesTheEffectSystemsWhichAreUsedAgain) {
  Effect_Create(true, EF_EXPLOSION, 10, 10, 1, 0);
  Effect_Create(false, EF_FIREWORK, 10, 10, 1, 0);
  const int32_t below = Effect_BelowSystem(), above = Effect_AboveSystem();
  // Clearing removes the particles but keeps both systems, so the next effect uses the same
  // indices.
  Effect_Clear();  // what every room start does
  EXPECT_EQ(ParticleSystem_ParticleCount(below), 0);
  EXPECT_EQ(ParticleSystem_ParticleCount(above), 0);
  Effect_Create(true, EF_RING, 10, 10, 1, 0);
  EXPECT_EQ(Effect_BelowSystem(), below);
  EXPECT_EQ(ParticleSystem_ParticleCount(below), 1);

  // A destroyed effect system is made anew by the next effect.
  ParticleSystem_Destroy(above);
  // The below system survives the clear; the above system, once destroyed, must be made again at
  // its depth of -100000.
  Effect_Clear();
  Effect_Create(false, EF_RING, 10, 10, 1, 0);
  EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 1);
  EXPECT_EQ(Above().depth, -100000);
}

}  // namespace
