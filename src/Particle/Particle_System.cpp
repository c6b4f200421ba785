// The particle system table, making particles from their types, and the
// update of a system: ageing, motion, the deflectors, changers and
// destroyers, appearance, then the streams of the emitters.
#include "Particle/Particle_System.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Base/Color.h"
#include "Base/Console.h"
#include "Base/Random.h"
#include "Particle/Particle_Draw.h"
#include "Particle/Particle_Effect.h"
#include "Particle/Particle_Items.h"
#include "Particle/Particle_Services.h"
#include "Particle/Particle_Type.h"
#include "Platform/Numbers.h"

namespace {

// The table grows by one slot; a record never moves and keeps its slot when
// its system is destroyed.
std::vector<std::unique_ptr<ParticleSystem>> s_Systems;

constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// Whether a count -k chance of 1 in k comes up: Random_Real(1) * k truncated
// toward zero is 0.
bool OneIn(int32_t number) { return Num::TruncToInt32(Random_Real(1.0) * -static_cast<double>(number)) == 0; }

void ReportBadType() { g_Console.Output("%s", "part_particles_create :: particle type does not exist!"); }
void ReportBadSystem() { g_Console.Output("%s", "part_particles_create :: particle system does not exist!"); }

// Removes the particles whose alive flag is clear, keeping the order of the
// others.
void RemoveDead(ParticleSystem& s) {
  s.particles.erase(std::remove_if(s.particles.begin(), s.particles.end(), [](const Particle& p) { return !p.alive; }),
                    s.particles.end());
}

// Ageing: every particle grows one step older; those at the end of their
// life die and make their death particles, the others make their step
// particles.  Particles made here are appended and aged in the same walk.
void AgeParticles(ParticleSystem& s, int32_t index) {
  const size_t before = s.particles.size();
  const uint32_t generations = static_cast<uint32_t>(ParticleType_Count());
  for (size_t i = 0; i < s.particles.size(); ++i) {
    Particle& p = s.particles[i];
    p.age = Num::Add32(p.age, 1);
    const ParticleType& t = ParticleType_Record(p.type);
    int32_t number, type;
    if (p.age >= p.life) {
      p.alive = 0;
      number = t.deathNumber;
      type = t.deathType;
    } else {
      number = t.stepNumber;
      type = t.stepType;
    }
    if (number == 0) continue;
    const uint32_t generation = i < before ? 0 : p.generation;
    if (generation >= generations) continue;  // a chain of a type that spawns its own kind: cut here
    const float x = p.x, y = p.y;             // p may move when particles are appended
    if (number > 0)
      ParticleSystem_MakeParticles(s, index, x, y, type, number, generation + 1);
    else if (OneIn(number))
      ParticleSystem_MakeParticles(s, index, x, y, type, 1, generation + 1);
  }
  RemoveDead(s);
}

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

// Motion: increments, then gravity and attractors through the velocity
// vector (only when there are any: a direction is otherwise never reduced),
// then the move with this step's wiggles.
void MoveParticles(ParticleSystem& s) {
  const bool anyAttractor = !s.attractors.empty();
  for (Particle& p : s.particles) {
    const ParticleType& t = ParticleType_Record(p.type);
    p.xPrevious = p.x;
    p.yPrevious = p.y;
    p.speed += t.speedIncr;
    if (p.speed < 0) p.speed = 0;
    p.direction += t.dirIncr;
    p.orientation += t.orientIncr;
    float dx = 0, dy = 0;
    if (t.gravity != 0 || anyAttractor) {
      float vx = static_cast<float>(p.speed * std::cos(p.direction * kDegrees));
      float vy = static_cast<float>(-p.speed * std::sin(p.direction * kDegrees));
      if (t.gravity != 0) {
        vx = static_cast<float>(vx + t.gravity * std::cos(t.gravityDir * kDegrees));
        vy = static_cast<float>(vy - t.gravity * std::sin(t.gravityDir * kDegrees));
      }
      for (const ParticleAttractor& a : s.attractors) {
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
    double speed = p.speed, direction = p.direction;
    if (t.speedWiggle != 0 || t.dirWiggle != 0) {
      const int64_t age = p.age, seed = p.seed;
      speed += (Particle_Triangle(static_cast<double>((age + 4 * seed) % 20) / 5) - 1) * t.speedWiggle;
      direction += (Particle_Triangle(static_cast<double>((age + 3 * seed) % 24) / 6) - 1) * t.dirWiggle;
    }
    const double radians = direction * kDegrees;
    p.x = static_cast<float>(p.x + std::cos(radians) * speed + dx);
    p.y = static_cast<float>(p.y - std::sin(radians) * speed + dy);
  }
}

void UpdateAppearance(ParticleSystem& s) {
  for (Particle& p : s.particles) {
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
}

// Frees every particle and item list of a system and sets its defaults.
void ResetRecord(ParticleSystem& s) {
  const uint8_t inUse = s.inUse;
  s = ParticleSystem{};
  s.inUse = inUse;
}

}  // namespace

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
}

void Particle_VectorToDirection(float vx, float vy, float* direction, float* speed) {
  *speed = std::sqrt(vx * vx + vy * vy);
  double d;
  if (vx != 0) {
    const double a = std::atan2(static_cast<double>(vy), static_cast<double>(vx)) / kDegrees;
    d = a <= 0 ? -a : 360 - a;
  } else if (vy > 0) {
    d = 270;
  } else if (vy < 0) {
    d = 90;
  } else {
    return;  // no motion: the direction stays
  }
  *direction = static_cast<float>(d - 360 * std::floor(d / 360));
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
    std::vector<Particle>().swap(s->particles);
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
  AgeParticles(*s, index);
  MoveParticles(*s);
  if (!s->deflectors.empty()) ParticleDeflector_Apply(*s);
  if (!s->changers.empty()) ParticleChanger_Apply(*s);
  if (!s->destroyers.empty()) {
    ParticleDestroyer_Apply(*s);
    RemoveDead(*s);
  }
  UpdateAppearance(*s);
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
