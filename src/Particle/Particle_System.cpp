// The particle system table and making particles from their types (the
// update is in Particle_Update.cpp).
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

void ReportBadType() { g_Console.Output("%s", "part_particles_create :: particle type does not exist!\n"); }
void ReportBadSystem() { g_Console.Output("%s", "part_particles_create :: particle system does not exist!\n"); }

// Frees every particle and item list of a system and sets its defaults.
void ResetRecord(ParticleSystem& s) {
  // The in-use flag outlives the reset, so a cleared system stays in use, and
  // ParticleSystem_Create can set the flag before calling ParticleSystem_Reset.
  const uint8_t inUse = s.inUse;
  s = ParticleSystem{};
  s.inUse = inUse;
}

}  // namespace

// ---------------------------------------------------------------------------
// The particle array

void ParticleArray::RemoveDead(size_t dead) {
  // Dead particles at the head are skipped by moving head_ forward, and each one is taken off the
  // count. Only if dead ones remain further in does remove_if compact the rest, keeping their
  // order. For example, with 3 dead and the first two at the head, head_ moves by 2 and one
  // particle is left for remove_if.
  for (; dead > 0 && head_ < data_.size() && !data_[head_].alive; --dead) ++head_;
  if (dead > 0) {
    Particle* kept = std::remove_if(begin(), end(), [](const Particle& p) { return !p.alive; });
    data_.resize(static_cast<size_t>(kept - data_.data()));
  }
  if (empty()) clear();
}

void ParticleArray::MoveDown() {
  if (head_ == 0) return;
  // Erasing the skipped slots moves every kept particle down, so afterwards the live ones start at
  // data_[0].
  data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
  head_ = 0;
}

void ParticleArray::MakeRoom(size_t n) {
  MoveDown();
  // Capacity only grows when n is above half of it. With capacity 100, n = 60 reserves 120, while
  // n = 40 changes nothing.
  if (n > data_.capacity() / 2) data_.reserve(2 * n);
}

// ---------------------------------------------------------------------------
// Table and settings

int32_t ParticleSystem_Count() { return static_cast<int32_t>(s_Systems.size()); }

// Answers null both for an index out of range and for a freed slot. The setters below all go
// through here, so a bad index makes them do nothing.
ParticleSystem* ParticleSystem_Get(int32_t index) {
  if (index < 0 || index >= ParticleSystem_Count()) return nullptr;
  ParticleSystem* s = s_Systems[static_cast<size_t>(index)].get();
  return s->inUse ? s : nullptr;
}

int32_t ParticleSystem_Create() {
  // Takes the lowest free slot and appends a record only when every slot is in use.
  int32_t index = 0;
  while (index < ParticleSystem_Count() && s_Systems[static_cast<size_t>(index)]->inUse) ++index;
  if (index == ParticleSystem_Count()) s_Systems.push_back(std::make_unique<ParticleSystem>());
  s_Systems[static_cast<size_t>(index)]->inUse = 1;
  ParticleSystem_Reset(index);
  return index;
}

void ParticleSystem_Reset(int32_t index) {
  // Checks only the range and not the in-use flag, so it also resets a freed record.
  if (index >= 0 && index < ParticleSystem_Count()) ResetRecord(*s_Systems[static_cast<size_t>(index)]);
}

void ParticleSystem_Clear(int32_t index) {
  if (ParticleSystem_Get(index) != nullptr) ParticleSystem_Reset(index);
}

void ParticleSystem_Destroy(int32_t index) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) {
    // Frees the record's lists while it is still in use, then marks it free; the record keeps its
    // slot in the table.
    ParticleSystem_Reset(index);
    s->inUse = 0;
  }
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }

void ParticleSystem_DestroyAll() {
  // Unlike ParticleSystem_Destroy, this drops the records themselves. Indices start again from 0,
  // and pointers that ParticleSystem_Get gave out no longer name records.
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
  // A range of zero, a reversed range or a not-a-number range all give min.
  if (!(d > 0)) return min;
  if (distribution != PS_DISTR_GAUSSIAN && distribution != PS_DISTR_INVGAUSSIAN)
    return static_cast<float>(min + Random_Real(1.0) * d);
  // Rejection sampling of a normal curve over -3..3.
  float x;
  for (;;) {
    // A value spread over -3..3 is kept with probability exp(-x²/2).
    x = static_cast<float>((Random_Real(1.0) - 0.5) * 6);
    const double r = Random_Real(1.0);
    if (r < std::exp(-x * x / 2.0)) break;
  }
  // Maps -3..3 onto min..max, so x = 0 lands in the middle.
  if (distribution == PS_DISTR_GAUSSIAN) return static_cast<float>(min + d * (x + 3.0) / 6.0);
  // With min 0 and max 10, x = 0.5 gives 0.83, and x = -0.5 becomes 5.5, which gives 9.17. Draws
  // near 0 therefore land near the two ends.
  if (x < 0) x += 6;  // the two halves swapped: values gather at both ends
  return static_cast<float>(min + d * x / 6.0);
}

void Particle_UpdateColor(Particle& p) {
  const ParticleType& t = ParticleType_Record(p.type);
  // Once a particle has aged and has a life, only the two- and three-colour modes change it, by
  // age / life; every other mode keeps its birth colour.
  if (p.age > 0 && p.life > 0) {
    const float f = static_cast<float>(p.age) / static_cast<float>(p.life);
    if (t.colourMode == PT_COLOUR_TWO) {
      p.colour = static_cast<uint32_t>(MergeColor(t.colour[0], t.colour[1], std::min(f, 1.0f)));
    } else if (t.colourMode == PT_COLOUR_THREE) {
      // The first half of the life fades colour 0 into colour 1, the second half colour 1 into
      // colour 2. For example, f = 0.75 gives half = 1.5, a merge halfway from colour 1 to colour
      // 2.
      const float half = 2 * f;
      p.colour = static_cast<uint32_t>(half < 1 ? MergeColor(t.colour[0], t.colour[1], half)
                                                : MergeColor(t.colour[1], t.colour[2], std::min(half, 2.0f) - 1));
    }
    return;
  }
  // At birth.
  auto channel = [&](int w) {
    // Channel w draws uniformly between colour[w] and colour[w + 1], so the three channels read
    // the pairs (0,1), (2,3) and (4,5).
    const float value = Particle_RandomRange(static_cast<float>(t.colour[w]), static_cast<float>(t.colour[w + 1]), 0);
    return static_cast<uint8_t>(Num::RoundToInt32(value));
  };
  switch (t.colourMode) {
    case PT_COLOUR_RGB: {
      const uint8_t r = channel(0), g = channel(2), b = channel(4);
      // Red goes in the low byte, then green, then blue.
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
  // Each of these ranges is drawn uniformly (distribution 0).
  p.speed = Particle_RandomRange(t.speedMin, t.speedMax, 0);
  p.direction = Particle_RandomRange(t.dirMin, t.dirMax, 0);
  p.orientation = Particle_RandomRange(t.orientMin, t.orientMax, 0);
  // age must be 0 before Particle_UpdateColor is called, so that it takes the birth branch.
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

int32_t ParticleSystem_Room(ParticleSystem& s, int32_t index, int64_t wanted) {
  // Gives how many of wanted still fit under kParticleSystemMaxParticles. With room 5 and wanted
  // 8, it makes 5 and reports 3 not made.
  const int64_t room = kParticleSystemMaxParticles - static_cast<int64_t>(s.particles.size());
  if (wanted <= room) return static_cast<int32_t>(wanted);
  // The report comes once per system, until ParticleSystem_ClearParticles clears fullReported.
  if (!s.fullReported) {
    g_Console.Output("part_particles_create :: particle system %d is full (at most %d particles), %lld not made\n",
                     index, kParticleSystemMaxParticles, static_cast<long long>(wanted - room));
    s.fullReported = true;
  }
  // Clamped at 0 in case the system already holds more than the limit.
  return static_cast<int32_t>(std::max<int64_t>(room, 0));
}

int32_t ParticleSystem_MakeParticles(ParticleSystem& s, int32_t index, float x, float y, int32_t type,
                                     int32_t number, uint32_t generation) {
  // The type is checked before the number, so a bad type is reported even when number is 0.
  if (ParticleType_Get(type) == nullptr) {
    ReportBadType();
    return 0;
  }
  if (number <= 0) return 0;
  const int32_t made = ParticleSystem_Room(s, index, number);
  for (int32_t i = 0; i < made; ++i) {
    // New particles are appended, so the last `made` entries are this call's particles.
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
  // Relies on the new particles being the last ones appended; when made is 0 the loop is empty.
  for (size_t i = s->particles.size() - static_cast<size_t>(made); i < s->particles.size(); ++i)
    s->particles[i].colour = colour;
}

void ParticleSystem_ClearParticles(int32_t index) {
  if (ParticleSystem* s = ParticleSystem_Get(index)) {
    s->particles.clear();
    // Lets the next overflow of this system be reported again.
    s->fullReported = false;
  }
}

int32_t ParticleSystem_ParticleCount(int32_t index) {
  ParticleSystem* s = ParticleSystem_Get(index);
  return s != nullptr ? static_cast<int32_t>(s->particles.size()) : 0;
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
  // Shape textures are freed only at shutdown; Particle_Init leaves them in place.
  Particle_FreeShapeTextures();
}
