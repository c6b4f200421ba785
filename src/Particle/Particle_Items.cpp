// Emitters, attractors, destroyers, deflectors and changers: their lists in
// each system, their settings, the burst, and the passes of the update that
// deflect, change and destroy particles.
#include "Particle/Particle_Items.h"

#include <cmath>
#include <vector>

#include "Base/Random.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

namespace {

// Where each kind's list lies in a system, and its record after create and
// clear.
template <typename Item>
struct Kind;
// Each specialisation gives the list inside ParticleSystem and the fresh record used by Create and
// Clear. Emitters, destroyers and deflectors start value-initialised, all zero.
template <>
struct Kind<ParticleEmitter> {
  static std::vector<ParticleEmitter>& List(ParticleSystem& s) { return s.emitters; }
  static ParticleEmitter Defaults() { return {}; }
};
template <>
struct Kind<ParticleAttractor> {
  static std::vector<ParticleAttractor>& List(ParticleSystem& s) { return s.attractors; }
  // A new attractor starts with additive set. All its other fields are zero.
  static ParticleAttractor Defaults() {
    ParticleAttractor a{};
    a.additive = 1;
    return a;
  }
};
template <>
struct Kind<ParticleDestroyer> {
  static std::vector<ParticleDestroyer>& List(ParticleSystem& s) { return s.destroyers; }
  static ParticleDestroyer Defaults() { return {}; }
};
template <>
struct Kind<ParticleDeflector> {
  static std::vector<ParticleDeflector>& List(ParticleSystem& s) { return s.deflectors; }
  static ParticleDeflector Defaults() { return {}; }
};
template <>
struct Kind<ParticleChanger> {
  static std::vector<ParticleChanger>& List(ParticleSystem& s) { return s.changers; }
  // Type indices of -1 mean a new changer names no real types until ParticleChanger_SetTypes is
  // called.
  static ParticleChanger Defaults() {
    ParticleChanger c{};
    c.type1 = c.type2 = -1;
    return c;
  }
};

// The item in use at that index of a system in use, null otherwise.
template <typename Item>
Item* Find(int32_t system, int32_t item) {
  // Null for a bad system, an index outside the list, or a slot whose item was destroyed.
  ParticleSystem* s = ParticleSystem_Get(system);
  if (s == nullptr) return nullptr;
  std::vector<Item>& list = Kind<Item>::List(*s);
  if (item < 0 || static_cast<size_t>(item) >= list.size() || !list[static_cast<size_t>(item)].inUse) return nullptr;
  return &list[static_cast<size_t>(item)];
}

// Takes the lowest free slot or grows the list by one.
template <typename Item>
int32_t Create(int32_t system) {
  ParticleSystem* s = ParticleSystem_Get(system);
  if (s == nullptr) return -1;
  std::vector<Item>& list = Kind<Item>::List(*s);
  size_t slot = 0;
  while (slot < list.size() && list[slot].inUse) ++slot;
  if (slot == list.size()) list.emplace_back();
  // The slot is reset to defaults because a reused slot still holds the settings of its destroyed
  // item.
  list[slot] = Kind<Item>::Defaults();
  list[slot].inUse = 1;
  return static_cast<int32_t>(slot);
}

template <typename Item>
void Destroy(int32_t system, int32_t item) {
  // Only the flag is cleared and the list never shrinks here, so the indices of the other items
  // stay valid.
  if (Item* i = Find<Item>(system, item)) i->inUse = 0;
}

template <typename Item>
void DestroyAll(int32_t system) {
  // Swapping with an empty vector releases the storage too. The next Create starts again at slot
  // 0.
  if (ParticleSystem* s = ParticleSystem_Get(system)) std::vector<Item>().swap(Kind<Item>::List(*s));
}

template <typename Item>
void Clear(int32_t system, int32_t item) {
  if (Item* i = Find<Item>(system, item)) {
    *i = Kind<Item>::Defaults();
    i->inUse = 1;
  }
}

template <typename Item>
void SetRegion(Item* i, float xMin, float xMax, float yMin, float yMax) {
  i->xMin = xMin;
  i->xMax = xMax;
  i->yMin = yMin;
  i->yMax = yMax;
}

// Whether a region item acts at all, and whether (x, y) lies in its region,
// bounds included.
template <typename Item>
bool ValidRegion(const Item& i) {
  // A region with xMin >= xMax or yMin >= yMax acts on nothing. This also keeps RegionUV from
  // dividing by zero.
  return i.inUse && i.xMin < i.xMax && i.yMin < i.yMax;
}
template <typename Item>
bool InRegion(const Item& i, float x, float y) {
  return x >= i.xMin && x <= i.xMax && y >= i.yMin && y <= i.yMax;
}

// The point relative to the region's centre, each axis scaled to -1..1.
template <typename Item>
void RegionUV(const Item& i, float x, float y, double* u, double* v) {
  *u = (x - (static_cast<double>(i.xMin) + i.xMax) / 2) * 2 / (static_cast<double>(i.xMax) - i.xMin);
  *v = (y - (static_cast<double>(i.yMin) + i.yMax) / 2) * 2 / (static_cast<double>(i.yMax) - i.yMin);
}

}  // namespace

// ---------------------------------------------------------------------------
// Emitters

int32_t ParticleEmitter_Create(int32_t system) { return Create<ParticleEmitter>(system); }
void ParticleEmitter_Destroy(int32_t system, int32_t item) { Destroy<ParticleEmitter>(system, item); }
void ParticleEmitter_DestroyAll(int32_t system) { DestroyAll<ParticleEmitter>(system); }
// True only for an in-use item of an existing system, as Find decides.
bool ParticleEmitter_Exists(int32_t system, int32_t item) { return Find<ParticleEmitter>(system, item) != nullptr; }
void ParticleEmitter_Clear(int32_t system, int32_t item) { Clear<ParticleEmitter>(system, item); }

void ParticleEmitter_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution) {
  // The region is stored unchecked. An invalid region is still used by Burst, which does not call
  // ValidRegion.
  if (ParticleEmitter* e = Find<ParticleEmitter>(system, item)) {
    SetRegion(e, xMin, xMax, yMin, yMax);
    e->shape = shape;
    e->distribution = distribution;
  }
}

void ParticleEmitter_SetStream(int32_t system, int32_t item, int32_t type, int32_t number) {
  if (ParticleEmitter* e = Find<ParticleEmitter>(system, item)) {
    e->type = type;
    e->number = number;
  }
}

void ParticleEmitter_Burst(int32_t system, int32_t item, int32_t type, int32_t number) {
  // Nothing happens for a missing system or emitter. After this check ParticleSystem_Get cannot
  // return null below.
  const ParticleEmitter* found = Find<ParticleEmitter>(system, item);
  if (found == nullptr) return;
  const ParticleEmitter e = *found;  // the list does not change here, but keep no pointer into it
  ParticleSystem& s = *ParticleSystem_Get(system);
  if (number < 0) {
    if (Random_Int(number) != 0) return;  // a chance of 1 in -number
    number = 1;
  }
  // Zero particles, or a negative chance that failed before, ends the burst before any room is
  // asked for.
  if (number == 0) return;
  // A burst never tries more particles than the system has room for.
  number = ParticleSystem_Room(s, system, number);
  // Reserving once avoids repeated growth of the particle list while the loop adds one particle at
  // a time.
  s.particles.reserve(s.particles.size() + static_cast<size_t>(number));
  for (int32_t n = 0; n < number; ++n) {
    float a, b;
    // Rejection sampling: fractions a and b are redrawn until the point lies in the shape. For the
    // ellipse, a = b = 0.9 gives 0.16 + 0.16 = 0.32 > 0.25 and is rejected. The rectangle and line
    // always accept the first draw.
    for (;;) {
      a = Particle_RandomRange(0, 1, e.distribution);
      b = Particle_RandomRange(0, 1, e.distribution);
      if (e.distribution == PS_DISTR_INVGAUSSIAN && e.shape != PS_SHAPE_LINE) {
        // One fraction at the edges, the other uniform: the particles lie
        // along the border of the region.
        if (Random_Real(1.0) >= 0.5)
          b = Particle_RandomRange(0, 1, PS_DISTR_LINEAR);
        else
          a = Particle_RandomRange(0, 1, PS_DISTR_LINEAR);
      }
      if (e.shape == PS_SHAPE_ELLIPSE) {
        if ((a - 0.5) * (a - 0.5) + (b - 0.5) * (b - 0.5) <= 0.25) break;
      } else if (e.shape == PS_SHAPE_DIAMOND) {
        if (std::fabs(a - 0.5) + std::fabs(b - 0.5) <= 0.5) break;
      } else {
        // A line sets b to a, so points fall on the diagonal from (xMin, yMin) to (xMax, yMax).
        if (e.shape == PS_SHAPE_LINE) b = a;
        break;
      }
    }
    // The fractions are mapped onto the region: a = 0.25 over x 100..300 gives x = 150. The burst
    // uses the type argument, not the emitter's stored stream type.
    ParticleSystem_MakeParticles(s, system, e.xMin + a * (e.xMax - e.xMin), e.yMin + b * (e.yMax - e.yMin), type, 1,
                                 0);
  }
}

// ---------------------------------------------------------------------------
// Attractors

int32_t ParticleAttractor_Create(int32_t system) { return Create<ParticleAttractor>(system); }
void ParticleAttractor_Destroy(int32_t system, int32_t item) { Destroy<ParticleAttractor>(system, item); }
void ParticleAttractor_DestroyAll(int32_t system) { DestroyAll<ParticleAttractor>(system); }
bool ParticleAttractor_Exists(int32_t system, int32_t item) {
  return Find<ParticleAttractor>(system, item) != nullptr;
}
void ParticleAttractor_Clear(int32_t system, int32_t item) { Clear<ParticleAttractor>(system, item); }

void ParticleAttractor_SetPosition(int32_t system, int32_t item, float x, float y) {
  if (ParticleAttractor* a = Find<ParticleAttractor>(system, item)) {
    a->x = x;
    a->y = y;
  }
}

void ParticleAttractor_SetForce(int32_t system, int32_t item, float force, float distance, int32_t kind,
                                bool additive) {
  // All four values are stored as given, with no range checks.
  if (ParticleAttractor* a = Find<ParticleAttractor>(system, item)) {
    a->force = force;
    a->distance = distance;
    a->kind = kind;
    a->additive = additive;
  }
}

// ---------------------------------------------------------------------------
// Destroyers

int32_t ParticleDestroyer_Create(int32_t system) { return Create<ParticleDestroyer>(system); }
void ParticleDestroyer_Destroy(int32_t system, int32_t item) { Destroy<ParticleDestroyer>(system, item); }
void ParticleDestroyer_DestroyAll(int32_t system) { DestroyAll<ParticleDestroyer>(system); }
bool ParticleDestroyer_Exists(int32_t system, int32_t item) {
  return Find<ParticleDestroyer>(system, item) != nullptr;
}
void ParticleDestroyer_Clear(int32_t system, int32_t item) { Clear<ParticleDestroyer>(system, item); }

void ParticleDestroyer_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax,
                                 int32_t shape) {
  if (ParticleDestroyer* d = Find<ParticleDestroyer>(system, item)) {
    SetRegion(d, xMin, xMax, yMin, yMax);
    d->shape = shape;
  }
}

// Particles are only marked dead here and stay in the list during this pass. Every valid destroyer
// is tested against every particle.
void ParticleDestroyer_Apply(ParticleSystem& s) {
  for (const ParticleDestroyer& d : s.destroyers) {
    if (!ValidRegion(d)) continue;
    for (Particle& p : s.particles) {
      if (!InRegion(d, p.x, p.y)) continue;
      double u, v;
      // u and v place the point in the region scaled to -1..1. For x 0..100, y 0..50 and point
      // (75, 25), u = (75 - 50)*2/100 = 0.5 and v = 0, so an ellipse destroyer kills it (0.25 <=
      // 1).
      RegionUV(d, p.x, p.y, &u, &v);
      bool kill;
      switch (d.shape) {
        case PS_SHAPE_RECTANGLE: kill = true; break;
        case PS_SHAPE_ELLIPSE: kill = u * u + v * v <= 1; break;
        case PS_SHAPE_DIAMOND: kill = std::fabs(u) + std::fabs(v) <= 1; break;
        default: kill = false; break;  // the line and unknown shapes kill nothing
      }
      if (kill) p.alive = 0;
    }
  }
}

// ---------------------------------------------------------------------------
// Deflectors

int32_t ParticleDeflector_Create(int32_t system) { return Create<ParticleDeflector>(system); }
void ParticleDeflector_Destroy(int32_t system, int32_t item) { Destroy<ParticleDeflector>(system, item); }
void ParticleDeflector_DestroyAll(int32_t system) { DestroyAll<ParticleDeflector>(system); }
bool ParticleDeflector_Exists(int32_t system, int32_t item) {
  return Find<ParticleDeflector>(system, item) != nullptr;
}
void ParticleDeflector_Clear(int32_t system, int32_t item) { Clear<ParticleDeflector>(system, item); }

void ParticleDeflector_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax) {
  if (ParticleDeflector* d = Find<ParticleDeflector>(system, item)) SetRegion(d, xMin, xMax, yMin, yMax);
}

void ParticleDeflector_SetKind(int32_t system, int32_t item, int32_t kind) {
  if (ParticleDeflector* d = Find<ParticleDeflector>(system, item)) d->kind = kind;
}

void ParticleDeflector_SetFriction(int32_t system, int32_t item, float friction) {
  if (ParticleDeflector* d = Find<ParticleDeflector>(system, item)) d->friction = friction;
}

// Mirrors each particle in a deflector's region back across the point it
// started the step from, turns its direction and slows it by the friction.
void ParticleDeflector_Apply(ParticleSystem& s) {
  for (const ParticleDeflector& d : s.deflectors) {
    // Deflectors have no shape field, so the whole rectangle deflects.
    if (!ValidRegion(d)) continue;
    for (Particle& p : s.particles) {
      if (!InRegion(d, p.x, p.y)) continue;
      // A horizontal deflector mirrors the direction about the vertical axis: 30 becomes 150, and
      // 200 becomes -20 and then 340. With xPrevious 10 and x 14, x becomes 6.
      if (d.kind == PS_DEFLECT_HORIZONTAL) {
        p.direction = 180 - p.direction;
        if (p.direction < 0) p.direction += 360;
        p.x = p.xPrevious - (p.x - p.xPrevious);
      } else {
        p.direction = 360 - p.direction;  // not reduced: 0 becomes 360
        p.y = p.yPrevious - (p.y - p.yPrevious);
      }
      // Speed is clamped at 0. For example, speed 3 with friction 5 leaves 0.
      p.speed -= d.friction;
      if (p.speed < 0) p.speed = 0;
    }
  }
}

// ---------------------------------------------------------------------------
// Changers

int32_t ParticleChanger_Create(int32_t system) { return Create<ParticleChanger>(system); }
void ParticleChanger_Destroy(int32_t system, int32_t item) { Destroy<ParticleChanger>(system, item); }
void ParticleChanger_DestroyAll(int32_t system) { DestroyAll<ParticleChanger>(system); }
bool ParticleChanger_Exists(int32_t system, int32_t item) { return Find<ParticleChanger>(system, item) != nullptr; }
void ParticleChanger_Clear(int32_t system, int32_t item) { Clear<ParticleChanger>(system, item); }

void ParticleChanger_SetRegion(int32_t system, int32_t item, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape) {
  if (ParticleChanger* c = Find<ParticleChanger>(system, item)) {
    SetRegion(c, xMin, xMax, yMin, yMax);
    c->shape = shape;
  }
}

void ParticleChanger_SetTypes(int32_t system, int32_t item, int32_t type1, int32_t type2) {
  if (ParticleChanger* c = Find<ParticleChanger>(system, item)) {
    c->type1 = type1;
    c->type2 = type2;
  }
}

void ParticleChanger_SetKind(int32_t system, int32_t item, int32_t kind) {
  if (ParticleChanger* c = Find<ParticleChanger>(system, item)) c->kind = kind;
}

// Turns the particles of type 1 inside a changer's shape into type 2, whole
// or in their look or motion.  A changer whose type 2 does not exist changes
// nothing: there is no type to draw the new values from.
void ParticleChanger_Apply(ParticleSystem& s) {
  for (const ParticleChanger& c : s.changers) {
    // The region is checked first, then type 2, so a changer with either unset is skipped for all
    // particles.
    if (!ValidRegion(c) || ParticleType_Get(c.type2) == nullptr) continue;
    for (Particle& p : s.particles) {
      // Only particles whose current type equals type1 are changed. Once changed they carry type2,
      // so a later changer with type1 equal to that type2 can change them again in this same pass.
      if (p.type != c.type1 || !InRegion(c, p.x, p.y)) continue;
      double u, v;
      RegionUV(c, p.x, p.y, &u, &v);
      if (c.shape == PS_SHAPE_ELLIPSE && u * u + v * v > 1) continue;
      if (c.shape == PS_SHAPE_DIAMOND && std::fabs(u) + std::fabs(v) > 1) continue;
      // The new values come from a particle freshly made from type 2 at this particle's position.
      Particle fresh{};
      Particle_InitFromType(c.type2, fresh, p.x, p.y);
      p.type = c.type2;
      switch (c.kind) {
        case PS_CHANGE_ALL:
          // The generation is the only value carried over. The assignment replaces every other
          // field with the fresh particle's.
          fresh.generation = p.generation;
          p = fresh;
          break;
        // The look changes: orientation, colour, alpha, size and frame. Position, motion and life
        // stay as they were.
        case PS_CHANGE_SHAPE:
          p.orientation = fresh.orientation;
          p.colour = fresh.colour;
          p.alpha = fresh.alpha;
          p.size = fresh.size;
          p.frame = fresh.frame;
          break;
        // Any kind other than all or shape changes only speed and direction.
        default:
          p.speed = fresh.speed;
          p.direction = fresh.direction;
          break;
      }
    }
  }
}
