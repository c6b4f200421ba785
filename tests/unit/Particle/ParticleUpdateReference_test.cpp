// The update against a straightforward one: the documented passes over the
// whole array one after the other, one particle at a time, every sine and
// cosine taken afresh.  Systems of many kinds of types and items are
// updated for many steps both ways from the same seed; every particle must
// end with the same bits in every field (any NaN for a NaN), and the random
// generator at the same place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Base/Color.h"
#include "ParticleFixture.h"
#include "Platform/Numbers.h"

namespace {

// ---------------------------------------------------------------------------
// The reference update

void ReferenceMove(Particle& p, const std::vector<ParticleAttractor>& attractors) {
  const ParticleType& t = ParticleType_Record(p.type);
  p.xPrevious = p.x;
  p.yPrevious = p.y;
  p.speed += t.speedIncr;
  if (p.speed < 0) p.speed = 0;
  p.direction += t.dirIncr;
  p.orientation += t.orientIncr;
  float dx = 0, dy = 0;
  if (t.gravity != 0 || !attractors.empty()) {
    double sine, cosine;
    Particle_SinCos(p.direction, &sine, &cosine);
    float vx = static_cast<float>(p.speed * cosine);
    float vy = static_cast<float>(-p.speed * sine);
    if (t.gravity != 0) {
      double gs, gc;
      Particle_SinCos(t.gravityDir, &gs, &gc);
      vx = static_cast<float>(vx + t.gravity * gc);
      vy = static_cast<float>(vy - t.gravity * gs);
    }
    for (const ParticleAttractor& a : attractors) {
      if (!a.inUse) continue;
      const float ax = a.x - p.x, ay = a.y - p.y;
      const float dist = std::sqrt(ax * ax + ay * ay);
      if (!(dist <= a.distance) || dist == 0 || a.force == 0 || a.distance == 0) continue;
      float scale = a.force / dist;
      if (a.kind == PS_FORCE_LINEAR) scale *= (a.distance - dist) / a.distance;
      if (a.kind == PS_FORCE_QUADRATIC) {
        const float f = (a.distance - dist) / a.distance;
        scale *= f * f;
      }
      if (a.additive) {
        vx += ax * scale;
        vy += ay * scale;
      } else {
        dx += ax * scale;
        dy += ay * scale;
      }
    }
    Particle_VectorToDirection(vx, vy, &p.direction, &p.speed);
  }
  double speed = p.speed, direction = p.direction;
  const int64_t age = p.age, seed = p.seed;
  if (t.speedWiggle != 0) speed += (Particle_Triangle(double((age + 4 * seed) % 20) / 5) - 1) * t.speedWiggle;
  if (t.dirWiggle != 0) direction += (Particle_Triangle(double((age + 3 * seed) % 24) / 6) - 1) * t.dirWiggle;
  double sine, cosine;
  Particle_SinCos(direction, &sine, &cosine);
  p.x = static_cast<float>(p.x + cosine * speed + dx);
  p.y = static_cast<float>(p.y - sine * speed + dy);
}

void ReferenceAppear(Particle& p) {
  const ParticleType& t = ParticleType_Record(p.type);
  p.size += t.sizeIncr;
  if (p.size < 0) p.size = 0;
  Particle_UpdateColor(p);
  if (p.life > 0) {
    const float f = 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life);
    p.alpha = f < 1 ? f * t.alpha2 + (1 - f) * t.alpha1 : (2 - f) * t.alpha2 + (f - 1) * t.alpha3;
  } else {
    p.alpha = t.alpha2;
  }
}

void ReferenceUpdate(int32_t index) {
  ParticleSystem& s = *ParticleSystem_Get(index);
  // Ageing, with the step and death particles (bounded as the engine bounds
  // chains of types that spawn their own kind).
  const size_t before = s.particles.size();
  const uint32_t generations = static_cast<uint32_t>(ParticleType_Count());
  for (size_t i = 0; i < s.particles.size(); ++i) {
    Particle& p = s.particles[i];
    const ParticleType& t = ParticleType_Record(p.type);
    p.age = Num::Add32(p.age, 1);
    const bool dies = p.age >= p.life;
    if (dies) p.alive = 0;
    const int32_t number = dies ? t.deathNumber : t.stepNumber, type = dies ? t.deathType : t.stepType;
    const uint32_t generation = i < before ? 0 : p.generation;
    if (number == 0 || generation >= generations) continue;
    const float x = p.x, y = p.y;
    if (number > 0)
      ParticleSystem_MakeParticles(s, index, x, y, type, number, generation + 1);
    else if (Num::TruncToInt32(Random_Real(1.0) * -double(number)) == 0)
      ParticleSystem_MakeParticles(s, index, x, y, type, 1, generation + 1);
  }
  s.particles.RemoveDead();
  for (Particle& p : s.particles) ReferenceMove(p, s.attractors);
  if (!s.deflectors.empty()) ParticleDeflector_Apply(s);
  if (!s.changers.empty()) ParticleChanger_Apply(s);
  if (!s.destroyers.empty()) {
    ParticleDestroyer_Apply(s);
    s.particles.RemoveDead();
  }
  for (Particle& p : s.particles) ReferenceAppear(p);
  for (size_t e = 0; e < s.emitters.size(); ++e)
    if (s.emitters[e].inUse && s.emitters[e].number != 0)
      ParticleEmitter_Burst(index, int32_t(e), s.emitters[e].type, s.emitters[e].number);
}

// ---------------------------------------------------------------------------
// The scenes

// Types of every kind of motion and look; answers them in order.
std::vector<int32_t> MakeTypes() {
  std::vector<int32_t> t;
  for (int i = 0; i < 8; ++i) t.push_back(ParticleType_Create());
  // Falling, turning, wiggling sparks that leave trails now and then.
  ParticleType_SetLife(t[0], 20, 60);
  ParticleType_SetSpeed(t[0], 1, 4, -0.01f, 0.5f);
  ParticleType_SetDirection(t[0], 0, 360, 1.5f, 20);
  ParticleType_SetGravity(t[0], 0.1f, 270);
  ParticleType_SetOrientation(t[0], 0, 360, 3, 0, true);
  ParticleType_SetColor2(t[0], 0x40C0FF, 0xFF4020);
  ParticleType_SetAlpha3(t[0], 1, 0.6f, 0);
  ParticleType_SetSize(t[0], 0.5f, 1, -0.01f, 0);
  ParticleType_SetStep(t[0], -5, t[2]);
  // Straight movers of three colours that burst into two at death.
  ParticleType_SetLife(t[1], 10, 30);
  ParticleType_SetSpeed(t[1], 0.5f, 2, 0, 0);
  ParticleType_SetDirection(t[1], 80, 100, 0, 0);
  ParticleType_SetColor3(t[1], 0x0000FF, 0x00FF00, 0xFF0000);
  ParticleType_SetDeath(t[1], 2, t[2]);
  // Short-lived debris with a slanted pull and colours drawn at birth.
  ParticleType_SetLife(t[2], 5, 15);
  ParticleType_SetSpeed(t[2], 0, 3, 0.05f, 0);
  ParticleType_SetDirection(t[2], 0, 360, -2, 0);
  ParticleType_SetGravity(t[2], 0.2f, 45);
  ParticleType_SetColorRGB(t[2], 10, 200, 0, 255, 30, 40);
  // Drawn colours of the two other kinds, and a life of one.
  ParticleType_SetLife(t[3], 1, 3);
  ParticleType_SetColorHSV(t[3], 0, 255, 100, 200, 150, 255);
  ParticleType_SetSpeed(t[3], 2, 2, 0, 1);
  ParticleType_SetLife(t[4], 30, 40);
  ParticleType_SetColorMix(t[4], 0x102030, 0xF0E0D0);
  ParticleType_SetSpeed(t[4], 1, 1, 0, 0);
  ParticleType_SetDirection(t[4], 0, 360, 0, 5);
  // Directions the series do not cover: huge, and not a number.
  ParticleType_SetLife(t[5], 50, 50);
  ParticleType_SetSpeed(t[5], 1, 2, 0, 0);
  ParticleType_SetDirection(t[5], 1e16f, 1e16f, 0, 0);
  ParticleType_SetGravity(t[5], 0.05f, 200);
  ParticleType_SetLife(t[6], 50, 50);
  ParticleType_SetSpeed(t[6], 1, 1, 0, 0);
  ParticleType_SetDirection(t[6], NAN, NAN, 0, 0);
  // Speeds that overflow the velocity vector into infinity.
  ParticleType_SetLife(t[7], 8, 8);
  ParticleType_SetSpeed(t[7], 1e38f, 3e38f, 1e38f, 0);
  ParticleType_SetGravity(t[7], 3e38f, 300);
  return t;
}

// Three systems: attractors of every kind, none, and the items that turn
// the update into separate passes; their emitters stream every type.
void MakeScene() {
  const std::vector<int32_t> t = MakeTypes();
  const int32_t attracted = ParticleSystem_Create(), plain = ParticleSystem_Create(), items = ParticleSystem_Create();
  for (int32_t ps : {attracted, plain, items}) {
    for (size_t k = 0; k < t.size(); ++k) {
      const int32_t e = ParticleEmitter_Create(ps);
      ParticleEmitter_SetRegion(ps, e, 20, 180, 30, 170, int32_t(k % 3), int32_t(k % 3));
      ParticleEmitter_SetStream(ps, e, t[k], k == 0 ? 40 : (k % 2 ? -2 : 3));
    }
  }
  struct Pull {
    float x, y, force, distance;
    int32_t kind;
    bool additive;
  };
  const Pull pulls[] = {{100, 100, 0.5f, 80, PS_FORCE_LINEAR, true},
                        {60, 140, -1, 50, PS_FORCE_QUADRATIC, false},
                        {150, 40, 0.3f, 200, PS_FORCE_CONSTANT, true}};
  for (const Pull& a : pulls) {
    const int32_t i = ParticleAttractor_Create(attracted);
    ParticleAttractor_SetPosition(attracted, i, a.x, a.y);
    ParticleAttractor_SetForce(attracted, i, a.force, a.distance, a.kind, a.additive);
  }
  ParticleAttractor_Destroy(attracted, ParticleAttractor_Create(attracted));  // a free slot still counts
  for (int32_t kind : {PS_DEFLECT_VERTICAL, PS_DEFLECT_HORIZONTAL}) {
    const int32_t d = ParticleDeflector_Create(items);
    ParticleDeflector_SetRegion(items, d, kind ? 0 : 150, kind ? 40 : 200, 0, 200);
    ParticleDeflector_SetKind(items, d, kind);
    ParticleDeflector_SetFriction(items, d, 0.1f);
  }
  for (int32_t kind : {PS_CHANGE_ALL, PS_CHANGE_SHAPE, PS_CHANGE_MOTION}) {
    const int32_t c = ParticleChanger_Create(items);
    ParticleChanger_SetRegion(items, c, 40.0f * kind, 40.0f * kind + 30, 60, 120, PS_SHAPE_ELLIPSE);
    ParticleChanger_SetTypes(items, c, t[size_t(kind)], t[size_t(kind) + 2]);
    ParticleChanger_SetKind(items, c, kind);
  }
  const int32_t d = ParticleDestroyer_Create(items);
  ParticleDestroyer_SetRegion(items, d, 90, 130, 0, 60, PS_SHAPE_DIAMOND);
}

struct Outcome {
  std::vector<std::vector<Particle>> systems;
  double next;  // the generator's next draw
};

Outcome RunScene(const std::function<void(int32_t)>& update, int steps) {
  Particle_Init();
  Random_SetSeed(2024);
  MakeScene();
  for (int i = 0; i < steps; ++i)
    for (int32_t ps = 0; ps < ParticleSystem_Count(); ++ps) update(ps);
  Outcome o;
  for (int32_t ps = 0; ps < ParticleSystem_Count(); ++ps) {
    const ParticleArray& a = ParticleSystem_Get(ps)->particles;
    o.systems.emplace_back(a.begin(), a.end());
  }
  o.next = Random_Real(1.0);
  return o;
}

// The update two lanes at a time, and four where the processor has AVX2.
class ParticleUpdateReferenceTest : public ParticleFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    wasWide = Particle_SetWideLanes(GetParam());
  }
  void TearDown() override {
    Particle_SetWideLanes(wasWide);
    ParticleFixture::TearDown();
  }
  bool wasWide = false;
};
INSTANTIATE_TEST_SUITE_P(Lanes, ParticleUpdateReferenceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Narrow"; });

TEST_P(ParticleUpdateReferenceTest, EveryParticleEndsWithTheBitsOfTheStraightforwardUpdate) {
  const Outcome engine = RunScene(ParticleSystem_Update, 150), reference = RunScene(ReferenceUpdate, 150);
  ASSERT_EQ(engine.next, reference.next);
  ASSERT_EQ(engine.systems.size(), 3u);
  for (size_t ps = 0; ps < 3; ++ps) {
    const std::vector<Particle>& a = engine.systems[ps];
    const std::vector<Particle>& b = reference.systems[ps];
    ASSERT_EQ(a.size(), b.size()) << "system " << ps;
    ASSERT_GT(a.size(), 200u) << "system " << ps;
    for (size_t i = 0; i < a.size(); ++i) {
      // The same bits, or both not a number: which NaN an operation on two
      // of them passes on depends on the order the compiler gives operands
      // it may swap, and nothing shows it.
      auto same = [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0 || (x != x && y != y); };
      const Particle &p = a[i], &q = b[i];
      const bool equal = p.alive == q.alive && p.type == q.type && p.age == q.age && p.life == q.life &&
                         same(p.x, q.x) && same(p.y, q.y) && same(p.xPrevious, q.xPrevious) &&
                         same(p.yPrevious, q.yPrevious) && same(p.speed, q.speed) && same(p.direction, q.direction) &&
                         same(p.orientation, q.orientation) && p.colour == q.colour && same(p.alpha, q.alpha) &&
                         same(p.size, q.size) && p.frame == q.frame && p.seed == q.seed;
      ASSERT_TRUE(equal) << "system " << ps << " particle " << i << " of type " << p.type << ": " << p.x << ","
                         << p.y << " against " << q.x << "," << q.y;
    }
  }
  // The scene reaches what it is meant to: directions outside the series,
  // infinite speeds and every type still alive somewhere.
  int nanDirections = 0, infinite = 0;
  std::vector<int> types(8);
  for (const auto& system : engine.systems)
    for (const Particle& p : system) {
      nanDirections += std::isnan(p.direction);
      infinite += std::isinf(p.speed) || std::isinf(p.x);
      ++types[size_t(p.type)];
    }
  EXPECT_GT(nanDirections, 0);
  EXPECT_GT(infinite, 0);
  for (int n : types) EXPECT_GT(n, 0);
}

}  // namespace
