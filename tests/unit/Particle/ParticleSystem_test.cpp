// Particle types, systems, making particles and the update: lifetimes,
// motion, colour and alpha over the life, step and death particles, the
// order of the random draws, and the bounds on what one request can make.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Base/Color.h"
#include "ParticleFixture.h"

namespace {

class ParticleTypeTest : public ParticleFixture {};
class ParticleUpdateTest : public ParticleFixture {};

TEST_F(ParticleTypeTest, DestroyedSlotsAreReusedWithDefaultsButKeepAdditiveAndUpperColourWords) {
  EXPECT_EQ(ParticleType_Create(), 0);
  EXPECT_EQ(ParticleType_Create(), 1);
  ParticleType_SetBlend(0, true);
  ParticleType_SetColorRGB(0, 1, 2, 3, 4, 5, 6);
  ParticleType_SetSprite(0, 7, false, true, true);
  ParticleType_SetLife(0, 5, 6);
  ParticleType_Destroy(0);
  EXPECT_FALSE(ParticleType_Exists(0));
  EXPECT_TRUE(ParticleType_Exists(1));
  EXPECT_EQ(ParticleType_Create(), 0);
  const ParticleType& t = ParticleType_Record(0);
  EXPECT_EQ(t.sprite, -1);
  EXPECT_EQ(t.animate, 1);
  EXPECT_EQ(t.stretch, 0);
  EXPECT_EQ(t.lifeMin, 100);
  EXPECT_EQ(t.colourMode, 0);
  EXPECT_EQ(t.colour[0], 0xFFFFFF);
  EXPECT_EQ(t.colour[2], 0xFFFFFF);
  EXPECT_EQ(t.additive, 1);   // kept
  EXPECT_EQ(t.colour[3], 4);  // words 4 to 6 kept
  EXPECT_EQ(t.colour[5], 6);
  ParticleType_Clear(0);  // the same reset, still in use
  EXPECT_TRUE(ParticleType_Exists(0));
  EXPECT_EQ(ParticleType_Record(0).additive, 1);
}

TEST_F(ParticleTypeTest, SettersStoreAsGivenAndIgnoreBadIndices) {
  const int32_t t = ParticleType_Create();
  ParticleType_SetSprite(t, 3, true, false, false);
  ParticleType_SetShape(t, PT_SHAPE_STAR);
  EXPECT_EQ(ParticleType_Record(t).sprite, -1);  // back to the shape
  ParticleType_SetAlpha2(t, 1, 0);
  EXPECT_FLOAT_EQ(ParticleType_Record(t).alpha1, 1);
  EXPECT_FLOAT_EQ(ParticleType_Record(t).alpha2, 0.5f);
  EXPECT_FLOAT_EQ(ParticleType_Record(t).alpha3, 0);
  ParticleType_SetSize(t, 3, 1, 0, 0);  // minimum above maximum is kept
  EXPECT_FLOAT_EQ(ParticleType_Record(t).sizeMin, 3);
  for (int32_t bad : {-1, 1, 1000000, INT32_MIN}) {
    ParticleType_SetLife(bad, 1, 1);
    ParticleType_Destroy(bad);
    EXPECT_FALSE(ParticleType_Exists(bad)) << bad;
  }
  ParticleType_Destroy(t);
  ParticleType_SetLife(t, 1, 1);  // a free slot takes nothing
  EXPECT_EQ(ParticleType_Record(t).lifeMin, 100);
}

TEST_F(ParticleUpdateTest, ALifeOfTenSurvivesNineUpdatesAndIsRemovedByTheTenth) {
  const int32_t ps = ParticleSystem_Create();
  ParticleSystem_CreateParticles(ps, 0, 0, StillType(10), 3);
  for (int i = 0; i < 9; ++i) ParticleSystem_Update(ps);
  EXPECT_EQ(Count(ps), 3);
  EXPECT_EQ(P(ps, 0).age, 9);
  ParticleSystem_Update(ps);
  EXPECT_EQ(Count(ps), 0);
}

TEST_F(ParticleUpdateTest, AParticleOfLifeOneDiesBeforeItMovesAndLeavesItsDeathParticleThere) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t death = StillType();
  const int32_t t = StillType(1);
  ParticleType_SetSpeed(t, 5, 5, 0, 0);
  ParticleType_SetDeath(t, 1, death);
  ParticleSystem_CreateParticles(ps, 10, 20, t, 1);
  ParticleSystem_Update(ps);
  ASSERT_EQ(Count(ps), 1);
  EXPECT_EQ(P(ps, 0).type, death);
  EXPECT_FLOAT_EQ(P(ps, 0).x, 10);
  EXPECT_FLOAT_EQ(P(ps, 0).y, 20);
  EXPECT_EQ(P(ps, 0).age, 1);  // made in the ageing walk and aged in it
}

TEST_F(ParticleUpdateTest, MotionWithoutWiggleIsExact) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t right = StillType(), up = StillType(), falling = StillType(), braking = StillType();
  ParticleType_SetSpeed(right, 2, 2, 0.5f, 0);
  ParticleType_SetSpeed(up, 3, 3, 0, 0);
  ParticleType_SetDirection(up, 90, 90, 0, 0);
  ParticleType_SetGravity(falling, 0.5f, 270);
  ParticleType_SetSpeed(braking, 0.5f, 0.5f, -1, 0);
  for (int32_t t : {right, up, falling, braking}) ParticleSystem_CreateParticles(ps, 100, 100, t, 1);
  ParticleSystem_Update(ps);
  ParticleSystem_Update(ps);
  EXPECT_FLOAT_EQ(P(ps, 0).x, 100 + 2.5f + 3);  // speed 2.5 then 3
  EXPECT_FLOAT_EQ(P(ps, 0).speed, 3);
  EXPECT_FLOAT_EQ(P(ps, 0).xPrevious, 102.5f);
  EXPECT_FLOAT_EQ(P(ps, 1).y, 100 - 6);
  EXPECT_NEAR(P(ps, 1).x, 100, 1e-4);
  EXPECT_FLOAT_EQ(P(ps, 2).y, 100 + 0.5f + 1);  // gravity accumulates into the speed
  EXPECT_FLOAT_EQ(P(ps, 2).speed, 1);
  EXPECT_FLOAT_EQ(P(ps, 2).direction, 270);
  EXPECT_FLOAT_EQ(P(ps, 3).speed, 0);  // stopped at the first update and stays
  EXPECT_FLOAT_EQ(P(ps, 3).x, 100);
}

TEST_F(ParticleUpdateTest, DirectionIsReducedOnlyWhenGravityOrAnAttractorSlotTurnsItIntoAVector) {
  const int32_t plain = ParticleSystem_Create(), attracted = ParticleSystem_Create();
  ParticleAttractor_Create(attracted);  // pushes nothing
  const int32_t t = StillType();
  ParticleType_SetSpeed(t, 1, 1, 0, 0);
  ParticleType_SetDirection(t, 370, 370, 0, 0);
  ParticleSystem_CreateParticles(plain, 0, 0, t, 1);
  ParticleSystem_CreateParticles(attracted, 0, 0, t, 1);
  ParticleSystem_Update(plain);
  ParticleSystem_Update(attracted);
  EXPECT_FLOAT_EQ(P(plain, 0).direction, 370);
  EXPECT_NEAR(P(attracted, 0).direction, 10, 1e-4);
}

TEST_F(ParticleUpdateTest, SineAndCosineInDegreesAreExactAtRightAnglesAndCloseElsewhere) {
  const long double radian = 3.141592653589793238462643383279502884L / 180;
  for (double d = -100000; d <= 100000; d += 0.37) {
    double s, c;
    Particle_SinCos(d, &s, &c);
    // Against the angle reduced in degrees and then taken in extended precision.
    const long double r = std::fmod(static_cast<long double>(d), 360.0L) * radian;
    ASSERT_NEAR(s, static_cast<double>(sinl(r)), 4e-16) << d;
    ASSERT_NEAR(c, static_cast<double>(cosl(r)), 4e-16) << d;
  }
  const double right[][3] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0}, {450, 1, 0}};
  for (const auto& r : right) {
    double s, c;
    Particle_SinCos(r[0], &s, &c);
    EXPECT_EQ(s, r[1]) << r[0];
    EXPECT_EQ(c, r[2]) << r[0];
  }
  double s, c;
  Particle_SinCos(NAN, &s, &c);
  EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}

// A vector's direction is the float nearest the true angle: on the axes and
// diagonals exactly, and for random vectors of the sizes particles move by.
TEST_F(ParticleUpdateTest, AVectorsDirectionIsTheFloatNearestTheTrueAngle) {
  const float exact[][3] = {{1, 0, 0},    {0, -1, 90},  {-1, 0, 180}, {0, 1, 270},  {2, -2, 45},
                            {-3, -3, 135}, {-1, 1, 225}, {5, 5, 315},  {-0.0f, 4, 270}, {1e-30f, -1, 90}};
  for (const auto& e : exact) {
    float direction = -1, speed;
    Particle_VectorToDirection(e[0], e[1], &direction, &speed);
    EXPECT_EQ(direction, e[2]) << e[0] << "," << e[1];
  }
  float direction = 33, speed;
  Particle_VectorToDirection(0, 0, &direction, &speed);
  EXPECT_EQ(direction, 33);  // no motion: the direction stays
  Particle_VectorToDirection(0, NAN, &direction, &speed);
  EXPECT_EQ(direction, 33);

  const long double degree = 180 / 3.141592653589793238462643383279502884L;
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> v(-4, 4);
  const float scales[] = {1, 1, 1e-3f, 1e-9f, 1e6f};  // of vy against vx, which is -4 .. 4
  for (int i = 0; i < 200000; ++i) {
    const float vx = v(rng), vy = v(rng) * scales[i % 5];
    long double want = -atan2l(vy, vx) * degree;
    if (want < 0) want += 360;
    Particle_VectorToDirection(vx, vy, &direction, &speed);
    ASSERT_EQ(direction, static_cast<float>(want)) << vx << "," << vy;
  }
}

// The wiggles move the particle by a triangle wave of its age and seed but
// leave its speed and direction as they were.
TEST_F(ParticleUpdateTest, WigglesChangeOnlyTheMove) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t t = StillType();
  ParticleType_SetSpeed(t, 4, 4, 0, 2);
  ParticleSystem_CreateParticles(ps, 0, 0, t, 1);
  ParticleSystem_Update(ps);
  const Particle& p = P(ps, 0);
  const double v = ((p.age + 4 * int64_t(p.seed)) % 20) / 5.0;
  const double tri = v <= 2 ? v : 4 - v;
  EXPECT_FLOAT_EQ(p.speed, 4);
  EXPECT_FLOAT_EQ(p.x, float(4 + (tri - 1) * 2));
}

// The draws of a new particle, in order: speed, direction, orientation,
// life, colour, size, frame, seed.
TEST_F(ParticleUpdateTest, ANewParticleDrawsItsValuesInTheDocumentedOrder) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t t = ParticleType_Create();
  ParticleType_SetSpeed(t, 1, 3, 0, 0);
  ParticleType_SetDirection(t, 10, 20, 0, 0);
  ParticleType_SetOrientation(t, 30, 50, 0, 0, false);
  ParticleType_SetLife(t, 10, 90);
  ParticleType_SetColorMix(t, 0x0000FF, 0xFF0000);
  ParticleType_SetSize(t, 2, 4, 0, 0);
  ParticleType_SetSprite(t, 0, true, false, true);
  Random_SetSeed(77);
  ParticleSystem_CreateParticles(ps, 0, 0, t, 1);
  Random_SetSeed(77);
  const float speed = float(1 + Random_Real(1) * 2.0f);
  const float direction = float(10 + Random_Real(1) * 10.0f);
  const float orientation = float(30 + Random_Real(1) * 20.0f);
  const int32_t life = int32_t(std::nearbyint(float(10 + Random_Real(1) * 80.0f)));
  const uint32_t colour = uint32_t(MergeColor(0x0000FF, 0xFF0000, float(Random_Real(1))));
  const float size = float(2 + Random_Real(1) * 2.0f);
  const int32_t frame = Random_Int(10000);
  const int32_t seed = Random_Int(100000);
  const Particle& p = P(ps, 0);
  EXPECT_EQ(p.speed, speed);
  EXPECT_EQ(p.direction, direction);
  EXPECT_EQ(p.orientation, orientation);
  EXPECT_EQ(p.life, life);
  EXPECT_EQ(p.colour, colour);
  EXPECT_EQ(p.size, size);
  EXPECT_EQ(p.frame, frame);
  EXPECT_EQ(p.seed, seed);
  EXPECT_FLOAT_EQ(p.alpha, 1);
}

// A fixed seed gives the same particles on every run, through bursts,
// streams, step and death particles and every distribution.
TEST_F(ParticleUpdateTest, AFixedSeedGivesTheSameParticles) {
  auto run = [](int32_t seed) {
    Particle_Init();
    Random_SetSeed(seed);
    const int32_t ps = ParticleSystem_Create();
    const int32_t spark = ParticleType_Create(), trail = ParticleType_Create();
    ParticleType_SetLife(spark, 5, 30);
    ParticleType_SetSpeed(spark, 1, 4, -0.05f, 0);
    ParticleType_SetDirection(spark, 0, 360, 1, 0);
    ParticleType_SetGravity(spark, 0.1f, 270);
    ParticleType_SetColorHSV(spark, 0, 255, 100, 200, 150, 255);
    ParticleType_SetStep(spark, -3, trail);
    ParticleType_SetDeath(spark, 2, trail);
    ParticleType_SetLife(trail, 3, 8);
    for (int32_t d = 0; d < 3; ++d) {
      const int32_t e = ParticleEmitter_Create(ps);
      ParticleEmitter_SetRegion(ps, e, 0, 100, 0, 50, d, d);
      ParticleEmitter_SetStream(ps, e, spark, d == 2 ? -2 : 3);
    }
    for (int i = 0; i < 40; ++i) ParticleSystem_Update(ps);
    const ParticleArray& all = ParticleSystem_Get(ps)->particles;
    return std::vector<Particle>(all.begin(), all.end());
  };
  const std::vector<Particle> a = run(5), b = run(5), c = run(6);
  ASSERT_GT(a.size(), 20u);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    EXPECT_EQ(a[i].colour, b[i].colour);
    EXPECT_EQ(a[i].seed, b[i].seed);
    EXPECT_EQ(a[i].life, b[i].life);
  }
  EXPECT_TRUE(a.size() != c.size() || a[0].x != c[0].x);
}

TEST_F(ParticleUpdateTest, ColourAndAlphaFollowTheLife) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t two = StillType(10), three = StillType(10), given = StillType(10);
  ParticleType_SetColor2(two, 0x0000FF, 0xFF0000);
  ParticleType_SetColor3(three, 0x0000FF, 0x00FF00, 0xFF0000);
  ParticleType_SetAlpha3(three, 1, 0.5f, 0);
  ParticleType_SetColor2(given, 0x000000, 0x0000FF);
  ParticleSystem_CreateParticles(ps, 0, 0, two, 1);
  ParticleSystem_CreateParticles(ps, 0, 0, three, 1);
  ParticleSystem_CreateParticlesColor(ps, 0, 0, given, 0x123456, 1);
  EXPECT_EQ(P(ps, 0).colour, 0x0000FFu);
  EXPECT_EQ(P(ps, 2).colour, 0x123456u);  // until the first update
  struct Expected {
    int updates;
    uint32_t two, three;
    float alpha;
  };
  const Expected table[] = {
      {1, 0x1A00E5, 0x0033CC, 0.9f},
      {2, 0x3300CC, 0x006699, 0.8f},
      {5, 0x800080, 0x00FF00, 0.5f},  // 127.5 rounds to the even 128
      {8, 0xCC0033, 0x996600, 0.2f},
  };
  int done = 0;
  for (const Expected& e : table) {
    for (; done < e.updates; ++done) ParticleSystem_Update(ps);
    EXPECT_EQ(P(ps, 0).colour, e.two) << e.updates;
    EXPECT_EQ(P(ps, 1).colour, e.three) << e.updates;
    EXPECT_NEAR(P(ps, 1).alpha, e.alpha, 1e-6) << e.updates;
  }
  EXPECT_EQ(P(ps, 2).colour, uint32_t(MergeColor(0, 0xFF, 0.8f)));  // the type's blend
}

TEST_F(ParticleUpdateTest, ColoursDrawnAtBirthStayAndChannelsWrapToAByte) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t rgb = StillType(), hsv = StillType();
  ParticleType_SetColorRGB(rgb, 300, 300, 20, 20, 30, 30);
  ParticleType_SetColorHSV(hsv, 0, 0, 255, 255, 255, 255);
  ParticleSystem_CreateParticles(ps, 0, 0, rgb, 1);
  ParticleSystem_CreateParticles(ps, 0, 0, hsv, 1);
  ParticleSystem_CreateParticlesColor(ps, 0, 0, rgb, 0xABCDEF, 1);
  for (int i = 0; i < 3; ++i) ParticleSystem_Update(ps);
  EXPECT_EQ(P(ps, 0).colour, 44u + 20 * 256 + 30 * 65536);
  EXPECT_EQ(P(ps, 1).colour, 0x0000FFu);  // pure red
  EXPECT_EQ(P(ps, 2).colour, 0xABCDEFu);
}

TEST_F(ParticleUpdateTest, StepAndDeathNumbersMakeParticlesOrChances) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t child = StillType(), stepper = StillType(), chancy = StillType(), dying = StillType(1);
  ParticleType_SetStep(stepper, 2, child);
  ParticleType_SetStep(chancy, -4, child);
  ParticleType_SetDeath(dying, -1, child);
  ParticleSystem_CreateParticles(ps, 0, 0, stepper, 1);
  ParticleSystem_CreateParticles(ps, 0, 0, dying, 5);
  ParticleSystem_Update(ps);
  EXPECT_EQ(Count(ps), 1 + 2 + 5);  // the dying made no step particles, each one death particle

  const int32_t chances = ParticleSystem_Create();
  ParticleSystem_CreateParticles(chances, 0, 0, chancy, 400);
  ParticleSystem_Update(chances);
  EXPECT_GT(Count(chances) - 400, 60);  // about one in four
  EXPECT_LT(Count(chances) - 400, 140);
}

TEST_F(ParticleUpdateTest, AutomaticUpdateOffIsSkippedByTheStepOnly) {
  const int32_t a = ParticleSystem_Create(), b = ParticleSystem_Create();
  const int32_t t = StillType();
  ParticleSystem_CreateParticles(a, 0, 0, t, 1);
  ParticleSystem_CreateParticles(b, 0, 0, t, 1);
  ParticleSystem_SetAutomaticUpdate(b, false);
  ParticleSystem_UpdateAll();
  EXPECT_EQ(P(a, 0).age, 1);
  EXPECT_EQ(P(b, 0).age, 0);
  ParticleSystem_Update(b);
  EXPECT_EQ(P(b, 0).age, 1);
}

TEST_F(ParticleUpdateTest, ClearingASystemResetsItsSettingsAndSlotsAreReused) {
  const int32_t a = ParticleSystem_Create();
  EXPECT_EQ(a, 0);
  ParticleSystem_SetDepth(a, 12.5f);
  ParticleSystem_SetPosition(a, 3, 4);
  ParticleSystem_SetDrawOrder(a, false);
  ParticleSystem_SetAutomaticDraw(a, false);
  ParticleEmitter_Create(a);
  ParticleSystem_CreateParticles(a, 0, 0, StillType(), 2);
  ParticleSystem_Clear(a);
  const ParticleSystem& s = *ParticleSystem_Get(a);
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.drawOrder, 1);
  EXPECT_EQ(s.automaticDraw, 1);
  EXPECT_TRUE(s.particles.empty());
  EXPECT_FALSE(ParticleEmitter_Exists(a, 0));
  ParticleSystem_Destroy(a);
  EXPECT_FALSE(ParticleSystem_Exists(a));
  EXPECT_EQ(ParticleSystem_Create(), 0);
}

TEST_F(ParticleUpdateTest, ParticleCreationNamesTheBadSystemOrElseTheBadType) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t t = StillType();
  const std::string system = "part_particles_create :: particle system does not exist!\n";
  const std::string type = "part_particles_create :: particle type does not exist!\n";
  ParticleSystem_CreateParticles(ps + 1, 0, 0, 99, 1);
  EXPECT_EQ(console.Text(), system);
  console.Clear();
  ParticleSystem_CreateParticlesColor(ps, 0, 0, t + 1, 0, 3);
  EXPECT_EQ(console.Text(), type);
  console.Clear();
  ParticleType_Destroy(t);
  ParticleSystem_CreateParticles(ps, 0, 0, t, 0);  // a free type, even for no particles
  EXPECT_EQ(console.Text(), type);
  EXPECT_EQ(Count(ps), 0);
}

// ---------------------------------------------------------------------------
// Bounds

TEST_F(ParticleUpdateTest, AHugeRequestIsCappedWithOneConsoleLine) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t t = StillType();
  ParticleSystem_CreateParticles(ps, 0, 0, t, 1000000000);
  EXPECT_EQ(Count(ps), kParticleSystemMaxParticles);
  const std::string line = "part_particles_create :: particle system 0 is full (at most 200000 particles), " +
                           std::to_string(1000000000 - kParticleSystemMaxParticles) + " not made\n";
  EXPECT_EQ(console.Text(), line);
  const int32_t e = ParticleEmitter_Create(ps);
  ParticleEmitter_Burst(ps, e, t, 1000000000);  // still full: said once
  ParticleEmitter_SetStream(ps, e, t, 5);
  ParticleSystem_Update(ps);
  EXPECT_EQ(Count(ps), kParticleSystemMaxParticles);
  EXPECT_EQ(console.Text(), line);
  ParticleSystem_ClearParticles(ps);
  console.Clear();
  ParticleEmitter_Burst(ps, e, t, 1000000000);
  EXPECT_EQ(Count(ps), kParticleSystemMaxParticles);
  EXPECT_NE(console.Text().find("is full"), std::string::npos);
}

// Types whose step or death particles lead back to their own kind are cut
// within one pass; a chain through distinct types is not.
TEST_F(ParticleUpdateTest, SelfSpawningChainsAreBoundedWithinOnePass) {
  const int32_t ps = ParticleSystem_Create();
  const int32_t a = StillType(), b = StillType(), c = StillType();
  ParticleType_SetStep(a, 1, b);
  ParticleType_SetStep(b, 1, c);
  ParticleSystem_CreateParticles(ps, 0, 0, a, 1);
  ParticleSystem_Update(ps);
  EXPECT_EQ(Count(ps), 3);  // a made b, which made c in the same pass

  const int32_t loop = ParticleSystem_Create();
  ParticleType_SetStep(c, 1, c);  // c spawns its own kind
  ParticleSystem_CreateParticles(loop, 0, 0, c, 1);
  ParticleSystem_Update(loop);
  EXPECT_EQ(Count(loop), 1 + 3);  // cut at as many generations as there are types

  for (int i = 0; i < 9; ++i) ParticleSystem_Update(loop);  // four times as many each update
  EXPECT_EQ(Count(loop), kParticleSystemMaxParticles);

  const int32_t dying = ParticleSystem_Create();  // a type whose death particles are its own kind
  const int32_t d = StillType(1);
  ParticleType_SetDeath(d, 2, d);
  ParticleSystem_CreateParticles(dying, 0, 0, d, 1);
  ParticleSystem_Update(dying);
  EXPECT_EQ(Count(dying), 0);  // every generation died in the pass, the last one without heirs
}

// A system that makes as many particles as die keeps them in creation order
// while the array drops its dead front, moves its particles down and grows,
// bursts of many sizes at a time.
TEST(ParticleArrayTest, StreamingKeepsTheOrderThroughMovesAndGrowth) {
  ParticleArray a;
  int32_t made = 0, first = 0;
  for (int round = 0; round < 400; ++round) {
    const int32_t burst = 1 + (round * 37) % 300;
    a.reserve(a.size() + static_cast<size_t>(burst));
    for (int32_t k = 0; k < burst; ++k) a.emplace_back().seed = made++;
    const size_t dying = std::min(a.size(), static_cast<size_t>((round * 53) % 280));
    for (size_t i = 0; i < dying; ++i) a[i].alive = 0;
    for (size_t i = dying; i < a.size(); ++i) a[i].alive = 1;
    if (round % 7 == 0 && a.size() > dying + 2) a[dying + 1].alive = 0;  // one more, not at the front
    const bool gap = round % 7 == 0 && a.size() > dying + 2;
    a.RemoveDead(dying + (gap ? 1 : 0));
    first += static_cast<int32_t>(dying);
    std::vector<int32_t> expected;
    for (int32_t seed = first; seed < made; ++seed) expected.push_back(seed);
    if (gap) {
      expected.erase(expected.begin() + 1);
    }
    std::vector<int32_t> seeds;
    for (const Particle& p : a) seeds.push_back(p.seed);
    ASSERT_EQ(seeds, expected) << "round " << round;
    if (gap) {  // drop the gap from the running numbering: renumber what is left
      made = 0;
      for (Particle& p : a) p.seed = made++;
      first = 0;
    }
  }
}

}  // namespace
