// The particle system table, making particles from their types, and the
// update of a system: ageing, motion, the deflectors, changers and
// destroyers, appearance, then the streams of the emitters.
#include "Particle/Particle_System.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Base/Color.h"
#include "Base/Random.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Items.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_Type.h"
#include "Platform/Console.h"
#include "Platform/Numbers.h"

namespace {

// The table grows by one slot; a record never moves and keeps its slot when
// its system is destroyed.
std::vector<std::unique_ptr<ParticleSystem>> s_Systems;

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Whether a count -k chance of 1 in k comes up: Random_Real(1) * k truncated
// toward zero is 0.
bool OneIn(int32_t number) { return Num::TruncToInt32(Random_Real(1.0) * -static_cast<double>(number)) == 0; }

void ReportBadType() { g_Console.Output("%s", "part_particles_create :: particle type does not exist!\n"); }
void ReportBadSystem() { g_Console.Output("%s", "part_particles_create :: particle system does not exist!\n"); }

// A type's record and gravity vector, looked up again only when the type
// changes from one particle to the next (neighbours are mostly of one type).
struct TypeCache {
  int32_t index = 0;
  const ParticleType* type = nullptr;
  double gravityX = 0, gravityY = 0;

  const ParticleType& For(int32_t t) {
    if (type == nullptr || t != index) {
      index = t;
      type = &ParticleType_Record(t);
      double sine, cosine;
      Particle_SinCos(type->gravityDir, &sine, &cosine);
      gravityX = type->gravity * cosine;
      gravityY = type->gravity * sine;
    }
    return *type;
  }
};

// The push of one attractor on a particle at (px, py); false when there is
// none.
bool AttractorPush(const ParticleAttractor& a, float px, float py, float* pushX, float* pushY) {
  const float dx = a.x - px, dy = a.y - py;
  const float dist = std::sqrt(dx * dx + dy * dy);
  if (!(dist <= a.distance) || dist == 0 || a.force == 0 || a.distance == 0) return false;
  float scale = a.force / dist;
  if (a.kind == PS_FORCE_LINEAR) {
    scale *= (a.distance - dist) / a.distance;
  } else if (a.kind == PS_FORCE_QUADRATIC) {
    const float f = (a.distance - dist) / a.distance;
    scale *= f * f;
  }
  *pushX = dx * scale;
  *pushY = dy * scale;
  return true;
}

// Ageing of particle i: one step older; at the end of its life it dies and
// makes its death particles, otherwise its step particles.  Particles made
// here are appended, and the walk reaches them in the same pass.  Particles
// from before the pass are of generation 0.
void AgeOne(ParticleSystem& s, int32_t index, size_t i, size_t before, uint32_t generations, const ParticleType& t) {
  Particle& p = s.particles[i];
  p.age = Num::Add32(p.age, 1);
  int32_t number, type;
  if (p.age >= p.life) {
    p.alive = 0;
    number = t.deathNumber;
    type = t.deathType;
  } else {
    number = t.stepNumber;
    type = t.stepType;
  }
  if (number == 0) return;
  const uint32_t generation = i < before ? 0 : p.generation;
  if (generation >= generations) return;  // a chain of a type that spawns its own kind: cut here
  const float x = p.x, y = p.y;           // p moves when particles are appended
  if (number > 0)
    ParticleSystem_MakeParticles(s, index, x, y, type, number, generation + 1);
  else if (OneIn(number))
    ParticleSystem_MakeParticles(s, index, x, y, type, 1, generation + 1);
}

// Motion: increments, then gravity and attractors through the velocity
// vector (only when there are any: a direction is otherwise never reduced),
// then the move with this step's wiggles.
void MoveOne(Particle& p, const TypeCache& cache, const std::vector<ParticleAttractor>& attractors) {
  const ParticleType& t = *cache.type;
  p.xPrevious = p.x;
  p.yPrevious = p.y;
  p.speed += t.speedIncr;
  if (p.speed < 0) p.speed = 0;
  p.direction += t.dirIncr;
  p.orientation += t.orientIncr;
  float dx = 0, dy = 0;
  if (t.gravity != 0 || !attractors.empty()) {
    double sine, cosine;
    Particle_DirectionSinCos(p, &sine, &cosine);
    float vx = static_cast<float>(p.speed * cosine);
    float vy = static_cast<float>(-p.speed * sine);
    if (t.gravity != 0) {
      vx = static_cast<float>(vx + cache.gravityX);
      vy = static_cast<float>(vy - cache.gravityY);
    }
    for (const ParticleAttractor& a : attractors) {
      float pushX, pushY;
      if (!a.inUse || !AttractorPush(a, p.x, p.y, &pushX, &pushY)) continue;
      if (a.additive) {
        vx += pushX;
        vy += pushY;
      } else {
        dx += pushX;
        dy += pushY;
      }
    }
    Particle_VectorToDirection(vx, vy, &p.direction, &p.speed);
  }
  double speed = p.speed, sine, cosine;
  const int64_t age = p.age, seed = p.seed;
  if (t.speedWiggle != 0)
    speed += (Particle_Triangle(static_cast<double>((age + 4 * seed) % 20) / 5) - 1) * t.speedWiggle;
  if (t.dirWiggle != 0) {
    const double wiggle = (Particle_Triangle(static_cast<double>((age + 3 * seed) % 24) / 6) - 1) * t.dirWiggle;
    Particle_SinCos(p.direction + wiggle, &sine, &cosine);
  } else {
    Particle_DirectionSinCos(p, &sine, &cosine);
  }
  p.x = static_cast<float>(p.x + cosine * speed + dx);
  p.y = static_cast<float>(p.y - sine * speed + dy);
}

// Appearance: size, colour and alpha over the life.
void AppearOne(Particle& p, const ParticleType& t) {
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

// The passes of one update up to the streams: ageing, motion, deflectors,
// changers, destroyers, appearance.  Without deflectors, changers and
// destroyers, each particle is aged, moved and coloured in one walk: a
// particle's motion and look depend on nothing but itself and its type, and
// neither draws random numbers, so the result is that of the separate
// passes, with one walk over the array instead of three.
void UpdatePasses(ParticleSystem& s, int32_t index) {
  const size_t before = s.particles.size();
  const uint32_t generations = static_cast<uint32_t>(ParticleType_Count());
  const bool oneWalk = s.deflectors.empty() && s.changers.empty() && s.destroyers.empty();
  TypeCache cache;
  for (size_t i = 0; i < s.particles.size(); ++i) {
    const ParticleType& t = cache.For(s.particles[i].type);
    AgeOne(s, index, i, before, generations, t);
    Particle& p = s.particles[i];
    if (!oneWalk || !p.alive) continue;
    MoveOne(p, cache, s.attractors);
    AppearOne(p, t);
  }
  s.particles.RemoveDead();
  if (oneWalk) return;
  for (Particle& p : s.particles) {
    cache.For(p.type);
    MoveOne(p, cache, s.attractors);
  }
  if (!s.deflectors.empty()) ParticleDeflector_Apply(s);
  if (!s.changers.empty()) ParticleChanger_Apply(s);
  if (!s.destroyers.empty()) {
    ParticleDestroyer_Apply(s);
    s.particles.RemoveDead();
  }
  for (Particle& p : s.particles) AppearOne(p, cache.For(p.type));
}

// Frees every particle and item list of a system and sets its defaults.
void ResetRecord(ParticleSystem& s) {
  const uint8_t inUse = s.inUse;
  s = ParticleSystem{};
  s.inUse = inUse;
}

}  // namespace

// ---------------------------------------------------------------------------
// The particle array

void ParticleArray::RemoveDead() {
  while (head_ < data_.size() && !data_[head_].alive) ++head_;
  Particle* kept = std::remove_if(begin(), end(), [](const Particle& p) { return !p.alive; });
  data_.resize(static_cast<size_t>(kept - data_.data()));
  if (empty()) clear();
}

void ParticleArray::MoveDown() {
  if (head_ == 0) return;
  data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
  head_ = 0;
}

// ---------------------------------------------------------------------------
// Table and settings

int32_t ParticleSystem_Count() { return static_cast<int32_t>(s_Systems.size()); }

ParticleSystem* ParticleSystem_Get(int32_t index) {
  if (index < 0 || index >= ParticleSystem_Count()) return nullptr;
  ParticleSystem* s = s_Systems[static_cast<size_t>(index)].get();
  return s->inUse ? s : nullptr;
}

int32_t ParticleSystem_Create() {
  int32_t index = 0;
  while (index < ParticleSystem_Count() && s_Systems[static_cast<size_t>(index)]->inUse) ++index;
  if (index == ParticleSystem_Count()) s_Systems.push_back(std::make_unique<ParticleSystem>());
  s_Systems[static_cast<size_t>(index)]->inUse = 1;
  ParticleSystem_Reset(index);
  return index;
}

void ParticleSystem_Reset(int32_t index) {
  if (index >= 0 && index < ParticleSystem_Count()) ResetRecord(*s_Systems[static_cast<size_t>(index)]);
}

void ParticleSystem_Clear(int32_t index) {
  if (ParticleSystem_Get(index) != nullptr) ParticleSystem_Reset(index);
}

void ParticleSystem_Destroy(int32_t index) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) {
    ParticleSystem_Reset(index);
    s->inUse = 0;
  }
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }

void ParticleSystem_DestroyAll() {
  s_Systems.clear();
  s_Systems.shrink_to_fit();
}

void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) s->drawOrder = oldToNew;
}

void ParticleSystem_SetDepth(int32_t index, float depth) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) s->depth = depth;
}

void ParticleSystem_SetPosition(int32_t index, float x, float y) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) {
    s->x = x;
    s->y = y;
  }
}

void ParticleSystem_SetAutomaticUpdate(int32_t index, bool flag) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) s->automaticUpdate = flag;
}

void ParticleSystem_SetAutomaticDraw(int32_t index, bool flag) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) s->automaticDraw = flag;
}

// ---------------------------------------------------------------------------
// Making particles

float Particle_RandomRange(float min, float max, int32_t distribution) {
  const float d = max - min;
  if (!(d > 0)) return min;
  if (distribution != PS_DISTR_GAUSSIAN && distribution != PS_DISTR_INVGAUSSIAN)
    return static_cast<float>(min + Random_Real(1.0) * d);
  // Rejection sampling of a normal curve over -3..3.
  float x;
  for (;;) {
    x = static_cast<float>((Random_Real(1.0) - 0.5) * 6);
    const double r = Random_Real(1.0);
    if (r < std::exp(-x * x / 2.0)) break;
  }
  if (distribution == PS_DISTR_GAUSSIAN) return static_cast<float>(min + d * (x + 3.0) / 6.0);
  if (x < 0) x += 6;  // the two halves swapped: values gather at both ends
  return static_cast<float>(min + d * x / 6.0);
}

void Particle_UpdateColor(Particle& p) {
  const ParticleType& t = ParticleType_Record(p.type);
  if (p.age > 0 && p.life > 0) {
    const float f = static_cast<float>(p.age) / static_cast<float>(p.life);
    if (t.colourMode == PT_COLOUR_TWO) {
      p.colour = static_cast<uint32_t>(MergeColor(t.colour[0], t.colour[1], std::min(f, 1.0f)));
    } else if (t.colourMode == PT_COLOUR_THREE) {
      const float half = 2 * f;
      p.colour = static_cast<uint32_t>(half < 1 ? MergeColor(t.colour[0], t.colour[1], half)
                                                : MergeColor(t.colour[1], t.colour[2], std::min(half, 2.0f) - 1));
    }
    return;
  }
  // At birth.
  auto channel = [&](int w) {
    const float value = Particle_RandomRange(static_cast<float>(t.colour[w]), static_cast<float>(t.colour[w + 1]), 0);
    return static_cast<uint8_t>(Num::RoundToInt32(value));
  };
  switch (t.colourMode) {
    case PT_COLOUR_RGB: {
      const uint8_t r = channel(0), g = channel(2), b = channel(4);
      p.colour = r + g * 256u + b * 65536u;
      break;
    }
    case PT_COLOUR_HSV: {
      const uint8_t h = channel(0), sat = channel(2), v = channel(4);
      p.colour = static_cast<uint32_t>(HSVToColor({h, sat, v}));
      break;
    }
    case PT_COLOUR_MIX:
      p.colour = static_cast<uint32_t>(MergeColor(t.colour[0], t.colour[1], static_cast<float>(Random_Real(1.0))));
      break;
    default:
      p.colour = static_cast<uint32_t>(t.colour[0]);
      break;
  }
}

void Particle_InitFromType(int32_t type, Particle& p, float x, float y) {
  const ParticleType& t = ParticleType_Record(type);
  p.alive = 1;
  p.type = type;
  p.x = p.xPrevious = x;
  p.y = p.yPrevious = y;
  p.speed = Particle_RandomRange(t.speedMin, t.speedMax, 0);
  p.direction = Particle_RandomRange(t.dirMin, t.dirMax, 0);
  p.orientation = Particle_RandomRange(t.orientMin, t.orientMax, 0);
  p.age = 0;
  p.life = Num::RoundToInt32(
      Particle_RandomRange(static_cast<float>(t.lifeMin), static_cast<float>(t.lifeMax), 0));
  Particle_UpdateColor(p);
  p.alpha = t.alpha1;
  p.size = Particle_RandomRange(t.sizeMin, t.sizeMax, 0);
  p.frame = t.randomFrame ? Random_Int(10000) : 0;
  p.seed = Random_Int(100000);
  p.trigDirection = std::numeric_limits<float>::quiet_NaN();
}

void Particle_SinCos(double degrees, double* sine, double* cosine) {
  if (!(std::fabs(degrees) < 1e15)) {  // huge, infinite or not a number
    *sine = std::sin(degrees * kDegrees);
    *cosine = std::cos(degrees * kDegrees);
    return;
  }
  // degrees = 90 q + r with |r| about 45 at most (the subtraction is exact),
  // then the series of sine and cosine to the terms of x^15 and x^16, whose
  // first left-out terms are below 5e-17 for |x| <= pi / 4.  q is rounded by adding and taking away 1.5 *
  // 2^52, which leaves a whole number; the quadrant picks and signs the two
  // without branches, since directions are random.
  const double magic = 6755399441055744.0;
  const double q = (degrees * (1.0 / 90) + magic) - magic;
  const double x = (degrees - q * 90) * kDegrees, x2 = x * x;
  // The series are summed in pairs of terms (Estrin's scheme): the same
  // accuracy as nesting them, with a quarter of the dependent steps.
  const double x4 = x2 * x2, x8 = x4 * x4;
  const double s01 = 1 - x2 * (1.0 / 6), s23 = 1.0 / 120 - x2 * (1.0 / 5040),
               s45 = 1.0 / 362880 - x2 * (1.0 / 39916800), s67 = 1.0 / 6227020800 - x2 * (1.0 / 1307674368000);
  const double s = x * ((s01 + s23 * x4) + (s45 + s67 * x4) * x8);
  const double c01 = 1 - x2 * 0.5, c23 = 1.0 / 24 - x2 * (1.0 / 720), c45 = 1.0 / 40320 - x2 * (1.0 / 3628800),
               c67 = 1.0 / 479001600 - x2 * (1.0 / 87178291200);
  const double c = (c01 + c23 * x4) + ((c45 + c67 * x4) + x8 * (1.0 / 20922789888000)) * x8;
  static const double kSineSign[4] = {1, 1, -1, -1}, kCosineSign[4] = {1, -1, -1, 1};
  const int quadrant = static_cast<int>(static_cast<int64_t>(q) & 3);
  const double both[2] = {s, c};
  *sine = both[quadrant & 1] * kSineSign[quadrant];
  *cosine = both[(quadrant & 1) ^ 1] * kCosineSign[quadrant];
}

namespace {

// atan(k / 16) for k = 0 .. 16.
struct AtanTable {
  double at[17];
  AtanTable() {
    for (int k = 0; k <= 16; ++k) at[k] = std::atan(k / 16.0);
  }
};
const AtanTable s_Atan;

}  // namespace

double Particle_Atan2Degrees(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (!(ax < HUGE_VAL && ay < HUGE_VAL) || (ax == 0 && ay == 0)) return std::atan2(y, x) / kDegrees;
  // t = the smaller over the larger, 0..1; near the nearest sixteenth c,
  // atan t = atan c + atan u with u = (t - c) / (1 + t c), |u| < 1/32,
  // whose series to u^11 leaves out less than 3e-21.
  const bool steep = ay > ax;
  const double t = steep ? ax / ay : ay / ax;
  const int k = static_cast<int>(t * 16 + 0.5);
  const double c = k / 16.0;
  const double u = (t - c) / (1 + t * c), u2 = u * u;
  double a = s_Atan.at[k] + u * (1 - u2 * (1.0 / 3 - u2 * (1.0 / 5 - u2 * (1.0 / 7 - u2 * (1.0 / 9 - u2 / 11)))));
  const double pi = 3.14159265358979323846;
  if (steep) a = pi / 2 - a;
  if (x < 0) a = pi - a;
  if (y < 0) a = -a;
  return a / kDegrees;
}

void Particle_VectorToDirection(float vx, float vy, float* direction, float* speed) {
  *speed = std::sqrt(vx * vx + vy * vy);
  double d;
  if (vx != 0) {
    const double a = Particle_Atan2Degrees(vy, vx);
    d = a <= 0 ? -a : 360 - a;  // 0 .. 360; 360 only when a is a hair above 0
    if (d >= 360) d -= 360;
  } else if (vy > 0) {
    d = 270;
  } else if (vy < 0) {
    d = 90;
  } else {
    return;  // no motion: the direction stays
  }
  *direction = static_cast<float>(d);
}

int32_t ParticleSystem_Room(ParticleSystem& s, int32_t index, int64_t wanted) {
  const int64_t room = kParticleSystemMaxParticles - static_cast<int64_t>(s.particles.size());
  if (wanted <= room) return static_cast<int32_t>(wanted);
  if (!s.fullReported) {
    g_Console.Output("part_particles_create :: particle system %d is full (at most %d particles), %lld not made\n",
                     index, kParticleSystemMaxParticles, static_cast<long long>(wanted - room));
    s.fullReported = true;
  }
  return static_cast<int32_t>(std::max<int64_t>(room, 0));
}

int32_t ParticleSystem_MakeParticles(ParticleSystem& s, int32_t index, float x, float y, int32_t type,
                                     int32_t number, uint32_t generation) {
  if (ParticleType_Get(type) == nullptr) {
    ReportBadType();
    return 0;
  }
  if (number <= 0) return 0;
  const int32_t made = ParticleSystem_Room(s, index, number);
  for (int32_t i = 0; i < made; ++i) {
    Particle& p = s.particles.emplace_back();
    Particle_InitFromType(type, p, x, y);
    p.generation = generation;
  }
  return made;
}

void ParticleSystem_CreateParticles(int32_t index, float x, float y, int32_t type, int32_t number) {
  ParticleSystem* s = ParticleSystem_Get(index);
  if (s == nullptr) {
    ReportBadSystem();
    return;
  }
  ParticleSystem_MakeParticles(*s, index, x, y, type, number, 0);
}

void ParticleSystem_CreateParticlesColor(int32_t index, float x, float y, int32_t type, uint32_t colour,
                                         int32_t number) {
  ParticleSystem* s = ParticleSystem_Get(index);
  if (s == nullptr) {
    ReportBadSystem();
    return;
  }
  const int32_t made = ParticleSystem_MakeParticles(*s, index, x, y, type, number, 0);
  for (size_t i = s->particles.size() - static_cast<size_t>(made); i < s->particles.size(); ++i)
    s->particles[i].colour = colour;
}

void ParticleSystem_ClearParticles(int32_t index) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) {
    s->particles.clear();
    s->fullReported = false;
  }
}

int32_t ParticleSystem_ParticleCount(int32_t index) {
  ParticleSystem* s = ParticleSystem_Get(index);
  return s != nullptr ? static_cast<int32_t>(s->particles.size()) : 0;
}

// ---------------------------------------------------------------------------
// Update

void ParticleSystem_Update(int32_t index) {
  ParticleSystem* s = ParticleSystem_Get(index);
  if (s == nullptr) return;
  UpdatePasses(*s, index);
  for (size_t e = 0; e < s->emitters.size(); ++e) {
    const ParticleEmitter& emitter = s->emitters[e];
    if (emitter.inUse && emitter.number != 0)
      ParticleEmitter_Burst(index, static_cast<int32_t>(e), emitter.type, emitter.number);
  }
  if (s->particles.size() < static_cast<size_t>(kParticleSystemMaxParticles)) s->fullReported = false;
}

void ParticleSystem_UpdateAll() {
  for (int32_t i = 0; i < ParticleSystem_Count(); ++i) {
    const ParticleSystem* s = ParticleSystem_Get(i);
    if (s != nullptr && s->automaticUpdate) ParticleSystem_Update(i);
  }
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

void Particle_Init() {
  ParticleType_FreeAll();
  ParticleSystem_DestroyAll();
  Effect_Forget();
}

void Particle_Shutdown() {
  ParticleType_FreeAll();
  ParticleSystem_DestroyAll();
  Effect_Forget();
  Particle_FreeShapeTextures();
}
