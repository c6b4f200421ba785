// The update of a particle system: ageing, motion, the deflectors, changers
// and destroyers, appearance, then the streams of the emitters.
//
// The particles are walked in blocks of consecutive particles.  Once a
// block is aged (and, where nothing else can change them, given its new
// look), the values its motion reads are copied out into one array per
// value (lanes); the motion runs over those arrays in vector registers,
// four particles at a time, pass after pass (the velocity vectors turned
// into directions and the sines and cosines of the moves each in a tight
// loop, so that their long chains of divisions and series overlap from one
// group of particles to the next); the results go back into the particles
// with their new look.  Every particle gets exactly the values the passes
// give it one particle at a time.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <emmintrin.h>
#include <immintrin.h>

#include "Base/Random.h"
#include "Particle/Particle_Items.h"
#include "Particle/Particle_Math.h"
#include "Particle/Particle_MathLanes.h"
#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"
#include "Platform/Numbers.h"

namespace {

// Particles to a block: the block's records (88 bytes each) and its work
// arrays stay in the first-level cache between the passes.
constexpr size_t kBlock = 64;

// Whether a count -k chance of 1 in k comes up: Random_Real(1) * k truncated
// toward zero is 0.
bool OneIn(int32_t number) { return Num::TruncToInt32(Random_Real(1.0) * -static_cast<double>(number)) == 0; }

// A type's record with what the motion reads of it (its gravity as a
// vector), looked up again only when the type changes from one particle to
// the next (neighbours are mostly of one type).  Types neither move nor
// change during an update: no game code runs in it.
struct TypeCache {
  int32_t index = 0;
  const ParticleType* type = nullptr;
  double gravityX = 0, gravityY = 0;
  int32_t pulled = 0;   // all ones when the type has gravity
  bool wiggles = false;  // the type wiggles the speed or the direction of the moves

  const ParticleType& For(int32_t t) {
    if (type == nullptr || t != index) {
      index = t;
      type = &ParticleType_Record(t);
      double sine, cosine;
      Particle_SinCos(type->gravityDir, &sine, &cosine);
      gravityX = type->gravity * cosine;
      gravityY = type->gravity * sine;
      pulled = -int32_t(type->gravity != 0);
      wiggles = type->speedWiggle != 0 || type->dirWiggle != 0;
    }
    return *type;
  }
};

// MergeColor (Base/Color) with the processor's rounding of the mixed
// channels (to nearest, ties to even: Num::RoundToInt32 under the rounding
// mode every program runs in) instead of a library call per channel.
inline uint32_t MergeColour(int32_t colour1, int32_t colour2, float amount) {
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double a = (colour1 >> shift) & 0xFF;
    const double b = (colour2 >> shift) & 0xFF;
    const double mixed = (1.0 - static_cast<double>(amount)) * a + static_cast<double>(amount) * b;
#if defined(__SSE2__)
    const int32_t rounded = _mm_cvtsd_si32(_mm_set_sd(mixed));
#else
    const int32_t rounded = Num::RoundToInt32(mixed);
#endif
    result |= static_cast<uint32_t>(rounded & 0xFF) << shift;
  }
  return result;
}

// The colour (of a two- or three-colour type) and the alpha of a living
// particle at an age of its life.  Particles made together share their age
// and life, so the last answer is kept and given again for the same type,
// age and life.
struct LifeLook {
  const ParticleType* type = nullptr;
  int32_t age = 0, life = 0;
  uint32_t colour = 0;
  float alpha = 0;

  // The answer is mostly the last one: only a new one is worked out out of
  // line.
  __attribute__((always_inline)) void For(const ParticleType& t, int32_t atAge, int32_t ofLife) {
    if (&t != type || atAge != age || ofLife != life) Compute(t, atAge, ofLife);
  }

  __attribute__((noinline)) void Compute(const ParticleType& t, int32_t atAge, int32_t ofLife) {
    type = &t;
    age = atAge;
    life = ofLife;
    const float fraction = static_cast<float>(age) / static_cast<float>(life);
    if (t.colourMode == PT_COLOUR_TWO) {
      colour = MergeColour(t.colour[0], t.colour[1], std::min(fraction, 1.0f));
    } else if (t.colourMode == PT_COLOUR_THREE) {
      const float half = 2 * fraction;
      colour = half < 1 ? MergeColour(t.colour[0], t.colour[1], half)
                        : MergeColour(t.colour[1], t.colour[2], std::min(half, 2.0f) - 1);
    }
    alpha = Alpha(t, age, life);
  }

  static float Alpha(const ParticleType& t, int32_t age, int32_t life) {
    if (life <= 0) return t.alpha2;
    const float f = 2.0f * static_cast<float>(age) / static_cast<float>(life);
    return f < 1 ? f * t.alpha2 + (1 - f) * t.alpha1 : (2 - f) * t.alpha2 + (f - 1) * t.alpha3;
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

// The step or death particles of particle i: number of the type at its
// place.  Particles made here are appended, and the walk reaches them in
// the same pass.  Particles from before the pass are of generation 0.
__attribute__((noinline)) void Spawn(ParticleSystem& s, int32_t index, size_t i, size_t before,
                                     uint32_t generations, int32_t number, int32_t type) {
  const Particle& p = s.particles[i];
  const uint32_t generation = i < before ? 0 : p.generation;
  if (generation >= generations) return;  // a chain of a type that spawns its own kind: cut here
  const float x = p.x, y = p.y;           // p moves when particles are appended
  if (number > 0)
    ParticleSystem_MakeParticles(s, index, x, y, type, number, generation + 1);
  else if (OneIn(number))
    ParticleSystem_MakeParticles(s, index, x, y, type, 1, generation + 1);
}

// ---------------------------------------------------------------------------
// Lanes

// A block's particles side by side, one array per value.  Lanes from the
// block's count up to the next multiple of four stand still and need
// nothing taken.  Masks hold all ones for a lane where they hold, 0
// elsewhere.
struct Lanes {
  size_t count = 0;
  bool anyTurns = false;    // some lane's motion goes through the velocity vector
  bool anyWiggles = false;  // some lane's type wiggles its speed or direction
  alignas(32) float x[kBlock], y[kBlock], speed[kBlock], direction[kBlock], orientation[kBlock];
  alignas(32) float trigDirection[kBlock], vx[kBlock], vy[kBlock], dx[kBlock], dy[kBlock];
  alignas(32) float newX[kBlock], newY[kBlock];
  alignas(32) double trigSine[kBlock], trigCosine[kBlock], moveSpeed[kBlock], angle[kBlock];
  alignas(32) double octant[kBlock];  // the turn's angles within the first octant
  // What the motion reads of each lane's type.
  alignas(32) float speedIncr[kBlock], dirIncr[kBlock], orientIncr[kBlock];
  alignas(32) double gravityX[kBlock], gravityY[kBlock];
  alignas(32) int32_t turns[kBlock], pulled[kBlock], wiggled[kBlock];
  int32_t type[kBlock];
  // The colours, carried along so that the values from the speed to the
  // colour go back into the particles as they came.
  alignas(16) uint32_t colour[kBlock];
  // The type whose values the per-lane type arrays hold in their first
  // uniformLanes lanes (-1: none); a block of that type needs them filled
  // no further.
  int32_t uniformType = -1;
  bool uniformAttracted = false;
  size_t uniformLanes = 0;
};

inline __m128 Mask(const int32_t* m) { return _mm_load_ps(reinterpret_cast<const float*>(m)); }
inline __m128 Choose(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
// Lanes 0 and 1, and 2 and 3, of four floats as doubles; and back.
inline __m128d Low(__m128 v) { return _mm_cvtps_pd(v); }
inline __m128d High(__m128 v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
inline __m128 Join(__m128d low, __m128d high) { return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)); }
// A mask of four float lanes as masks of two double lanes.
inline __m128d LowMask(__m128 mask) { return _mm_castps_pd(_mm_unpacklo_ps(mask, mask)); }
inline __m128d HighMask(__m128 mask) { return _mm_castps_pd(_mm_unpackhi_ps(mask, mask)); }
// Two floats, at the lanes of a pair.
inline __m128 Two(const float* f) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(f)); }
inline void PutTwo(float* f, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(f), v); }
inline __m128d Wide(__m128 mask) { return _mm_castps_pd(_mm_unpacklo_ps(mask, mask)); }

// Copies particle p's motion values into lane k.
inline void LoadLane(Lanes& l, size_t k, const Particle& p) {
  l.x[k] = p.x;
  l.y[k] = p.y;
  l.speed[k] = p.speed;
  l.direction[k] = p.direction;
  l.orientation[k] = p.orientation;
  l.trigDirection[k] = p.trigDirection;
  l.trigSine[k] = p.trigSine;
  l.trigCosine[k] = p.trigCosine;
  l.type[k] = p.type;
}

// After the lanes are loaded: their types' increments and gravity, which
// lanes turn through the velocity vector, and the standing lanes after the
// last.  A block of one type (the usual case) has the same values in every
// lane.
void LoadTypes(Lanes& l, TypeCache& cache, bool attracted) {
  const size_t n = l.count, all = (n + 3) & ~size_t(3);
  const int32_t always = -int32_t(attracted);
  bool uniform = true;
  for (size_t k = 1; k < n; ++k) uniform &= l.type[k] == l.type[0];
  if (uniform && l.type[0] == l.uniformType && attracted == l.uniformAttracted && all <= l.uniformLanes) {
    // As the last block left them.
  } else if (uniform) {
    const ParticleType& t = cache.For(l.type[0]);
    const __m128 speedIncr = _mm_set1_ps(t.speedIncr), dirIncr = _mm_set1_ps(t.dirIncr),
                 orientIncr = _mm_set1_ps(t.orientIncr);
    const __m128d gravityX = _mm_set1_pd(cache.gravityX), gravityY = _mm_set1_pd(cache.gravityY);
    const __m128i pulled = _mm_set1_epi32(cache.pulled), turns = _mm_set1_epi32(cache.pulled | always);
    for (size_t i = 0; i < all; i += 4) {
      _mm_store_ps(&l.speedIncr[i], speedIncr);
      _mm_store_ps(&l.dirIncr[i], dirIncr);
      _mm_store_ps(&l.orientIncr[i], orientIncr);
      _mm_store_pd(&l.gravityX[i], gravityX);
      _mm_store_pd(&l.gravityX[i + 2], gravityX);
      _mm_store_pd(&l.gravityY[i], gravityY);
      _mm_store_pd(&l.gravityY[i + 2], gravityY);
      _mm_store_si128(reinterpret_cast<__m128i*>(&l.pulled[i]), pulled);
      _mm_store_si128(reinterpret_cast<__m128i*>(&l.turns[i]), turns);
    }
    l.anyTurns = (cache.pulled | always) != 0;
    l.anyWiggles = cache.wiggles;
    l.uniformType = l.type[0];
    l.uniformAttracted = attracted;
    l.uniformLanes = all;
  } else {
    l.uniformType = -1;
    l.anyTurns = l.anyWiggles = false;
    for (size_t k = 0; k < n; ++k) {
      const ParticleType& t = cache.For(l.type[k]);
      l.speedIncr[k] = t.speedIncr;
      l.dirIncr[k] = t.dirIncr;
      l.orientIncr[k] = t.orientIncr;
      l.gravityX[k] = cache.gravityX;
      l.gravityY[k] = cache.gravityY;
      l.pulled[k] = cache.pulled;
      l.turns[k] = cache.pulled | always;
      l.anyTurns |= l.turns[k] != 0;
      l.anyWiggles |= cache.wiggles;
    }
  }
  if (n < all) l.uniformLanes = n;  // the lanes after the last stand still
  for (size_t k = n; k < all; ++k) {
    l.x[k] = l.y[k] = l.speed[k] = l.direction[k] = l.orientation[k] = l.trigDirection[k] = 0;
    l.trigSine[k] = 0;
    l.trigCosine[k] = 1;
    l.speedIncr[k] = l.dirIncr[k] = l.orientIncr[k] = 0;
    l.gravityX[k] = l.gravityY[k] = 0;
    l.pulled[k] = l.turns[k] = l.wiggled[k] = 0;
  }
}

// The increments of lanes i to i + 3, their displacements cleared; false
// when none of them turns.  Otherwise gives their speeds and directions,
// their cached directions and the mask of those that are stale.
__attribute__((always_inline)) inline bool AddIncrements(Lanes& l, size_t i, __m128* speedOut, __m128* directionOut,
                                                         __m128* trigDirection, __m128* stale) {
  const __m128 zero = _mm_setzero_ps();
  __m128 speed = _mm_add_ps(_mm_load_ps(&l.speed[i]), _mm_load_ps(&l.speedIncr[i]));
  speed = _mm_andnot_ps(_mm_cmplt_ps(speed, zero), speed);  // below 0 (not -0, not NaN): 0
  const __m128 direction = _mm_add_ps(_mm_load_ps(&l.direction[i]), _mm_load_ps(&l.dirIncr[i]));
  _mm_store_ps(&l.speed[i], speed);
  _mm_store_ps(&l.direction[i], direction);
  _mm_store_ps(&l.orientation[i], _mm_add_ps(_mm_load_ps(&l.orientation[i]), _mm_load_ps(&l.orientIncr[i])));
  _mm_store_ps(&l.dx[i], zero);
  _mm_store_ps(&l.dy[i], zero);
  const __m128 turns = Mask(&l.turns[i]);
  if (!_mm_movemask_ps(turns)) return false;
  *speedOut = speed;
  *directionOut = direction;
  *trigDirection = _mm_load_ps(&l.trigDirection[i]);
  *stale = _mm_andnot_ps(_mm_cmpeq_ps(direction, *trigDirection), turns);
  return true;
}

// Increments; then for the lanes that turn, the velocity vectors with
// gravity (their sines and cosines from the cache, taken first where
// stale).  Two lanes at a time, or four with AVX2.
void StartLanes(Lanes& l) {
  const size_t all = (l.count + 3) & ~size_t(3);
  for (size_t i = 0; i < all; i += 4) {
    __m128 speed, direction, trigDirection, stale;
    if (!AddIncrements(l, i, &speed, &direction, &trigDirection, &stale)) continue;
    if (_mm_movemask_ps(stale)) {
      __m128d sine, cosine;
      Particle_SinCosBoth(Low(direction), &sine, &cosine);
      _mm_store_pd(&l.trigSine[i], Particle_Select2(LowMask(stale), sine, _mm_load_pd(&l.trigSine[i])));
      _mm_store_pd(&l.trigCosine[i], Particle_Select2(LowMask(stale), cosine, _mm_load_pd(&l.trigCosine[i])));
      Particle_SinCosBoth(High(direction), &sine, &cosine);
      _mm_store_pd(&l.trigSine[i + 2], Particle_Select2(HighMask(stale), sine, _mm_load_pd(&l.trigSine[i + 2])));
      _mm_store_pd(&l.trigCosine[i + 2],
                   Particle_Select2(HighMask(stale), cosine, _mm_load_pd(&l.trigCosine[i + 2])));
      _mm_store_ps(&l.trigDirection[i], Choose(stale, direction, trigDirection));
    }
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d speedLow = Low(speed), speedHigh = High(speed);
    __m128 vx = Join(speedLow * _mm_load_pd(&l.trigCosine[i]), speedHigh * _mm_load_pd(&l.trigCosine[i + 2]));
    __m128 vy = Join(_mm_xor_pd(speedLow, sign) * _mm_load_pd(&l.trigSine[i]),
                     _mm_xor_pd(speedHigh, sign) * _mm_load_pd(&l.trigSine[i + 2]));
    const __m128 pulled = Mask(&l.pulled[i]);
    if (_mm_movemask_ps(pulled)) {
      vx = Choose(pulled, Join(Low(vx) + _mm_load_pd(&l.gravityX[i]), High(vx) + _mm_load_pd(&l.gravityX[i + 2])), vx);
      vy = Choose(pulled, Join(Low(vy) - _mm_load_pd(&l.gravityY[i]), High(vy) - _mm_load_pd(&l.gravityY[i + 2])), vy);
    }
    _mm_store_ps(&l.vx[i], vx);
    _mm_store_ps(&l.vy[i], vy);
  }
}

__attribute__((target("avx2"))) void StartLanes4(Lanes& l) {
  const size_t all = (l.count + 3) & ~size_t(3);
  // The increments and the stale sines and cosines, then the velocity
  // vectors in a loop of their own: each loop is short enough for the
  // processor to overlap many groups of lanes.
  for (size_t i = 0; i < all; i += 4) {
    __m128 speed, direction, trigDirection, stale;
    if (!AddIncrements(l, i, &speed, &direction, &trigDirection, &stale) || !_mm_movemask_ps(stale)) continue;
    __m256d sine, cosine;
    Particle_SinCosAll4(_mm256_cvtps_pd(direction), &sine, &cosine);
    const __m256d staleWide = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(stale)));
    _mm256_store_pd(&l.trigSine[i], _mm256_blendv_pd(_mm256_load_pd(&l.trigSine[i]), sine, staleWide));
    _mm256_store_pd(&l.trigCosine[i], _mm256_blendv_pd(_mm256_load_pd(&l.trigCosine[i]), cosine, staleWide));
    _mm_store_ps(&l.trigDirection[i], _mm_blendv_ps(trigDirection, direction, stale));
  }
  for (size_t i = 0; i < all; i += 4) {
    const __m128 turns = Mask(&l.turns[i]);
    if (!_mm_movemask_ps(turns)) continue;
    const __m256d speedWide = _mm256_cvtps_pd(_mm_load_ps(&l.speed[i]));
    const __m256d sine = _mm256_load_pd(&l.trigSine[i]), cosine = _mm256_load_pd(&l.trigCosine[i]);
    __m128 vx = _mm256_cvtpd_ps(speedWide * cosine);
    __m128 vy = _mm256_cvtpd_ps(_mm256_xor_pd(speedWide, _mm256_set1_pd(-0.0)) * sine);
    const __m128 pulled = Mask(&l.pulled[i]);
    if (_mm_movemask_ps(pulled)) {
      vx = _mm_blendv_ps(vx, _mm256_cvtpd_ps(_mm256_cvtps_pd(vx) + _mm256_load_pd(&l.gravityX[i])), pulled);
      vy = _mm_blendv_ps(vy, _mm256_cvtpd_ps(_mm256_cvtps_pd(vy) - _mm256_load_pd(&l.gravityY[i])), pulled);
    }
    _mm_store_ps(&l.vx[i], vx);
    _mm_store_ps(&l.vy[i], vy);
  }
}

// The attractors' pushes on the lanes.
void PushLanes(Lanes& l, const std::vector<ParticleAttractor>& attractors) {
  for (size_t k = 0; k < l.count; ++k) {
    for (const ParticleAttractor& a : attractors) {
      float pushX, pushY;
      if (!a.inUse || !AttractorPush(a, l.x[k], l.y[k], &pushX, &pushY)) continue;
      if (a.additive) {
        l.vx[k] += pushX;
        l.vy[k] += pushY;
      } else {
        l.dx[k] += pushX;
        l.dy[k] += pushY;
      }
    }
  }
}

// The velocity vectors of the lanes that turn, turned into directions and
// speeds: two lanes at a time, or four with AVX2.
void TurnLanes(Lanes& l) {
  for (size_t i = 0; i < l.count; i += 2) {
    const __m128 turns = Two(reinterpret_cast<const float*>(&l.turns[i]));
    if (!_mm_movemask_ps(turns)) continue;
    const __m128 direction = Two(&l.direction[i]);
    __m128 turned = direction;
    const __m128 length = Particle_VectorToDirection2(Two(&l.vx[i]), Two(&l.vy[i]), &turned);
    PutTwo(&l.direction[i], Choose(turns, turned, direction));
    PutTwo(&l.speed[i], Choose(turns, length, Two(&l.speed[i])));
  }
}

__attribute__((target("avx2"))) void TurnLanes4(Lanes& l) {
  // The angles within the first octant, then the directions from them, in
  // loops of their own (see StartLanes4).
  for (size_t i = 0; i < l.count; i += 4) {
    if (!_mm_movemask_ps(Mask(&l.turns[i]))) continue;
    _mm256_store_pd(&l.octant[i], Particle_FirstOctant4(_mm_load_ps(&l.vx[i]), _mm_load_ps(&l.vy[i])));
  }
  for (size_t i = 0; i < l.count; i += 4) {
    const __m128 turns = Mask(&l.turns[i]);
    if (!_mm_movemask_ps(turns)) continue;
    const __m128 direction = _mm_load_ps(&l.direction[i]);
    __m128 turned = direction;
    const __m128 length = Particle_VectorToDirectionFrom4(_mm_load_ps(&l.vx[i]), _mm_load_ps(&l.vy[i]),
                                                          _mm256_load_pd(&l.octant[i]), &turned);
    _mm_store_ps(&l.direction[i], _mm_blendv_ps(direction, turned, turns));
    _mm_store_ps(&l.speed[i], _mm_blendv_ps(_mm_load_ps(&l.speed[i]), length, turns));
  }
}

// This step's wiggles: the speeds and directions of the moves of the lanes
// whose types wiggle them (the others move with their own).
void WiggleLanes(Lanes& l, TypeCache& cache, const Particle* p) {
  for (size_t k = 0; k < l.count; ++k) {
    const ParticleType& t = cache.For(l.type[k]);
    const int64_t age = p[k].age, seed = p[k].seed;
    l.moveSpeed[k] = l.speed[k];
    l.angle[k] = l.direction[k];
    l.wiggled[k] = -(t.dirWiggle != 0);
    if (t.speedWiggle != 0)
      l.moveSpeed[k] += (Particle_Triangle(static_cast<double>((age + 4 * seed) % 20) / 5) - 1) * t.speedWiggle;
    if (t.dirWiggle != 0)
      l.angle[k] += (Particle_Triangle(static_cast<double>((age + 3 * seed) % 24) / 6) - 1) * t.dirWiggle;
  }
  for (size_t k = l.count; k < ((l.count + 3) & ~size_t(3)); ++k) {
    l.moveSpeed[k] = l.angle[k] = 0;
    l.wiggled[k] = 0;
  }
}

// The moves: the sine and cosine of each move's direction (from the cache
// while it holds; a wiggled direction is taken for this move only, an
// unwiggled one goes into the cache), and the new places.  Two lanes at a
// time, or four with AVX2.
void FinishLanes(Lanes& l) {
  for (size_t i = 0; i < l.count; i += 2) {
    const __m128 direction = Two(&l.direction[i]), trigDirection = Two(&l.trigDirection[i]);
    __m128d angle = Low(direction), moveSpeed = Low(Two(&l.speed[i]));
    __m128 wiggled = _mm_setzero_ps();
    if (l.anyWiggles) {
      angle = _mm_load_pd(&l.angle[i]);
      moveSpeed = _mm_load_pd(&l.moveSpeed[i]);
      wiggled = Two(reinterpret_cast<const float*>(&l.wiggled[i]));
    }
    const __m128 cached = _mm_andnot_ps(wiggled, _mm_cmpeq_ps(direction, trigDirection));
    __m128d sine = _mm_load_pd(&l.trigSine[i]), cosine = _mm_load_pd(&l.trigCosine[i]);
    if ((_mm_movemask_ps(cached) & 3) != 3) {
      __m128d freshSine, freshCosine;
      Particle_SinCosBoth(angle, &freshSine, &freshCosine);
      const __m128 keep = _mm_andnot_ps(_mm_or_ps(cached, wiggled), _mm_castsi128_ps(_mm_set1_epi32(-1)));
      _mm_store_pd(&l.trigSine[i], Particle_Select2(Wide(keep), freshSine, sine));
      _mm_store_pd(&l.trigCosine[i], Particle_Select2(Wide(keep), freshCosine, cosine));
      PutTwo(&l.trigDirection[i], Choose(keep, direction, trigDirection));
      sine = Particle_Select2(Wide(cached), sine, freshSine);
      cosine = Particle_Select2(Wide(cached), cosine, freshCosine);
    }
    PutTwo(&l.newX[i], _mm_cvtpd_ps((Low(Two(&l.x[i])) + cosine * moveSpeed) + Low(Two(&l.dx[i]))));
    PutTwo(&l.newY[i], _mm_cvtpd_ps((Low(Two(&l.y[i])) - sine * moveSpeed) + Low(Two(&l.dy[i]))));
  }
}

__attribute__((target("avx2"))) void FinishLanes4(Lanes& l) {
  for (size_t i = 0; i < l.count; i += 4) {
    const __m128 direction = _mm_load_ps(&l.direction[i]), trigDirection = _mm_load_ps(&l.trigDirection[i]);
    __m256d angle = _mm256_cvtps_pd(direction), moveSpeed = _mm256_cvtps_pd(_mm_load_ps(&l.speed[i]));
    __m128 wiggled = _mm_setzero_ps();
    if (l.anyWiggles) {
      angle = _mm256_load_pd(&l.angle[i]);
      moveSpeed = _mm256_load_pd(&l.moveSpeed[i]);
      wiggled = Mask(&l.wiggled[i]);
    }
    const __m128 cached = _mm_andnot_ps(wiggled, _mm_cmpeq_ps(direction, trigDirection));
    __m256d sine = _mm256_load_pd(&l.trigSine[i]), cosine = _mm256_load_pd(&l.trigCosine[i]);
    if (_mm_movemask_ps(cached) != 15) {
      __m256d freshSine, freshCosine;
      Particle_SinCosAll4(angle, &freshSine, &freshCosine);
      const __m128 keep = _mm_andnot_ps(_mm_or_ps(cached, wiggled), _mm_castsi128_ps(_mm_set1_epi32(-1)));
      const __m256d keepWide = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(keep)));
      const __m256d cachedWide = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(cached)));
      _mm256_store_pd(&l.trigSine[i], _mm256_blendv_pd(sine, freshSine, keepWide));
      _mm256_store_pd(&l.trigCosine[i], _mm256_blendv_pd(cosine, freshCosine, keepWide));
      _mm_store_ps(&l.trigDirection[i], _mm_blendv_ps(trigDirection, direction, keep));
      sine = _mm256_blendv_pd(freshSine, sine, cachedWide);
      cosine = _mm256_blendv_pd(freshCosine, cosine, cachedWide);
    }
    const __m256d x = _mm256_cvtps_pd(_mm_load_ps(&l.x[i])), y = _mm256_cvtps_pd(_mm_load_ps(&l.y[i]));
    _mm_store_ps(&l.newX[i], _mm256_cvtpd_ps((x + cosine * moveSpeed) + _mm256_cvtps_pd(_mm_load_ps(&l.dx[i]))));
    _mm_store_ps(&l.newY[i], _mm256_cvtpd_ps((y - sine * moveSpeed) + _mm256_cvtps_pd(_mm_load_ps(&l.dy[i]))));
  }
}

// Motion of the lanes (loaded from the particles from p): increments, then
// gravity and attractors through the velocity vector (only where there are
// any: a direction is otherwise never reduced), then the move with this
// step's wiggles.
void MoveLanes(Lanes& l, TypeCache& cache, const std::vector<ParticleAttractor>& attractors, const Particle* p) {
  const bool wide = Particle_WideLanes();
  LoadTypes(l, cache, !attractors.empty());
  if (wide)
    StartLanes4(l);
  else
    StartLanes(l);
  if (!attractors.empty()) PushLanes(l, attractors);
  if (l.anyTurns) {
    if (wide)
      TurnLanes4(l);
    else
      TurnLanes(l);
  }
  if (l.anyWiggles) WiggleLanes(l, cache, p);
  if (wide)
    FinishLanes4(l);
  else
    FinishLanes(l);
}

// Copies lane k's motion back into particle p.
inline void StoreLane(const Lanes& l, size_t k, Particle& p) {
  p.xPrevious = l.x[k];
  p.yPrevious = l.y[k];
  p.x = l.newX[k];
  p.y = l.newY[k];
  p.speed = l.speed[k];
  p.direction = l.direction[k];
  p.orientation = l.orientation[k];
  p.trigDirection = l.trigDirection[k];
  p.trigSine = l.trigSine[k];
  p.trigCosine = l.trigCosine[k];
}

// The motion values of a block's particles into the lanes, and back: four
// particles at a time, their neighbouring fields moved in one load or store
// each and turned from rows into lanes (or back) in registers; the rest one
// by one.
static_assert(offsetof(Particle, y) == offsetof(Particle, x) + 4 &&
                  offsetof(Particle, xPrevious) == offsetof(Particle, x) + 8 &&
                  offsetof(Particle, yPrevious) == offsetof(Particle, x) + 12,
              "the place and the last place lie side by side");
static_assert(offsetof(Particle, direction) == offsetof(Particle, speed) + 4 &&
                  offsetof(Particle, orientation) == offsetof(Particle, speed) + 8 &&
                  offsetof(Particle, colour) == offsetof(Particle, speed) + 12,
              "the speed, direction, orientation and colour lie side by side");
static_assert(offsetof(Particle, trigCosine) == offsetof(Particle, trigSine) + 8, "the cached sine and cosine");

void LoadLanes(Lanes& l, const Particle* p, size_t n) {
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    const Particle* q = p + k;
    __m128 a0 = _mm_loadu_ps(&q[0].x), a1 = _mm_loadu_ps(&q[1].x), a2 = _mm_loadu_ps(&q[2].x),
           a3 = _mm_loadu_ps(&q[3].x);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _mm_store_ps(&l.x[k], a0);
    _mm_store_ps(&l.y[k], a1);
    __m128 b0 = _mm_loadu_ps(&q[0].speed), b1 = _mm_loadu_ps(&q[1].speed), b2 = _mm_loadu_ps(&q[2].speed),
           b3 = _mm_loadu_ps(&q[3].speed);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    _mm_store_ps(&l.speed[k], b0);
    _mm_store_ps(&l.direction[k], b1);
    _mm_store_ps(&l.orientation[k], b2);
    _mm_store_ps(reinterpret_cast<float*>(&l.colour[k]), b3);
    const __m128d t0 = _mm_loadu_pd(&q[0].trigSine), t1 = _mm_loadu_pd(&q[1].trigSine),
                  t2 = _mm_loadu_pd(&q[2].trigSine), t3 = _mm_loadu_pd(&q[3].trigSine);
    _mm_store_pd(&l.trigSine[k], _mm_unpacklo_pd(t0, t1));
    _mm_store_pd(&l.trigSine[k + 2], _mm_unpacklo_pd(t2, t3));
    _mm_store_pd(&l.trigCosine[k], _mm_unpackhi_pd(t0, t1));
    _mm_store_pd(&l.trigCosine[k + 2], _mm_unpackhi_pd(t2, t3));
    for (size_t j = 0; j < 4; ++j) {
      l.trigDirection[k + j] = q[j].trigDirection;
      l.type[k + j] = q[j].type;
    }
  }
  for (; k < n; ++k) {
    LoadLane(l, k, p[k]);
    l.colour[k] = p[k].colour;
  }
}

void StoreLanes(const Lanes& l, Particle* p, size_t n) {
  size_t k = 0;
  for (; k + 4 <= n; k += 4) {
    Particle* q = p + k;
    __m128 a0 = _mm_load_ps(&l.newX[k]), a1 = _mm_load_ps(&l.newY[k]), a2 = _mm_load_ps(&l.x[k]),
           a3 = _mm_load_ps(&l.y[k]);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _mm_storeu_ps(&q[0].x, a0);
    _mm_storeu_ps(&q[1].x, a1);
    _mm_storeu_ps(&q[2].x, a2);
    _mm_storeu_ps(&q[3].x, a3);
    __m128 b0 = _mm_load_ps(&l.speed[k]), b1 = _mm_load_ps(&l.direction[k]), b2 = _mm_load_ps(&l.orientation[k]),
           b3 = _mm_load_ps(reinterpret_cast<const float*>(&l.colour[k]));
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    _mm_storeu_ps(&q[0].speed, b0);
    _mm_storeu_ps(&q[1].speed, b1);
    _mm_storeu_ps(&q[2].speed, b2);
    _mm_storeu_ps(&q[3].speed, b3);
    const __m128d s01 = _mm_load_pd(&l.trigSine[k]), s23 = _mm_load_pd(&l.trigSine[k + 2]),
                  c01 = _mm_load_pd(&l.trigCosine[k]), c23 = _mm_load_pd(&l.trigCosine[k + 2]);
    _mm_storeu_pd(&q[0].trigSine, _mm_unpacklo_pd(s01, c01));
    _mm_storeu_pd(&q[1].trigSine, _mm_unpackhi_pd(s01, c01));
    _mm_storeu_pd(&q[2].trigSine, _mm_unpacklo_pd(s23, c23));
    _mm_storeu_pd(&q[3].trigSine, _mm_unpackhi_pd(s23, c23));
    for (size_t j = 0; j < 4; ++j) q[j].trigDirection = l.trigDirection[k + j];
  }
  for (; k < n; ++k) StoreLane(l, k, p[k]);
}

// ---------------------------------------------------------------------------
// Appearance

// Size, colour and alpha over the life.  A particle at its birth (a changer
// made it anew) draws its colour as a new particle does.
__attribute__((always_inline)) inline void AppearOne(Particle& q, const ParticleType& t, LifeLook& look) {
  q.size += t.sizeIncr;
  if (q.size < 0) q.size = 0;
  if (q.age > 0 && q.life > 0) {
    look.For(t, q.age, q.life);
    if (t.colourMode == PT_COLOUR_TWO || t.colourMode == PT_COLOUR_THREE) q.colour = look.colour;
    q.alpha = look.alpha;
  } else {
    Particle_UpdateColor(q);
    q.alpha = LifeLook::Alpha(t, q.age, q.life);
  }
}

// ---------------------------------------------------------------------------
// The passes

// The passes of one update up to the streams: ageing, motion, deflectors,
// changers, destroyers, appearance.  Without deflectors, changers and
// destroyers, each block is aged and coloured, then moved, before the next: a
// particle's motion and look depend on nothing but itself and its type, and
// neither draws random numbers (a living particle is past its birth), so the
// result is that of the separate passes, with one walk over the array
// instead of three.  Dead particles are moved too: they are dropped before
// anything reads them again.
void UpdatePasses(ParticleSystem& s, int32_t index) {
  const size_t before = s.particles.size();
  const uint32_t generations = static_cast<uint32_t>(ParticleType_Count());
  const bool oneWalk = s.deflectors.empty() && s.changers.empty() && s.destroyers.empty();
  TypeCache cache;
  LifeLook look;
  Lanes lanes;
  size_t dead = 0;
  for (size_t b = 0; b < s.particles.size();) {
    const size_t e = std::min(b + kBlock, s.particles.size());
    // Each particle of the next block is asked from memory as its
    // counterpart in this one is aged, so that the block is there by the
    // time it is aged in turn.
    const size_t ahead = std::min(e + kBlock, s.particles.size());
    // Ageing: one step older; at the end of its life a particle dies and
    // makes its death particles, otherwise its step particles.
    // The block is reached through a pointer taken again after particles
    // are made, which may move the array.
    Particle* block = &s.particles[b];
    for (size_t k = 0; k < e - b; ++k) {
      if (b + k + kBlock < ahead) {
        const char* next = reinterpret_cast<const char*>(block + k + kBlock);
        __builtin_prefetch(next, 1);
        __builtin_prefetch(next + sizeof(Particle) - 1, 1);
      }
      Particle& p = block[k];
      const ParticleType& t = cache.For(p.type);
      p.age = Num::Add32(p.age, 1);
      if (p.age >= p.life) {
        p.alive = 0;
        ++dead;
        if (t.deathNumber != 0) {
          Spawn(s, index, b + k, before, generations, t.deathNumber, t.deathType);
          block = &s.particles[b];
        }
      } else {
        if (t.stepNumber != 0) {
          Spawn(s, index, b + k, before, generations, t.stepNumber, t.stepType);
          block = &s.particles[b];
        }
        // The look depends on the age alone, not on the motion: it is
        // taken while the particle is at hand.
        if (oneWalk && block[k].alive) AppearOne(block[k], t, look);
      }
    }
    if (oneWalk) {
      lanes.count = e - b;
      LoadLanes(lanes, block, lanes.count);
      MoveLanes(lanes, cache, s.attractors, block);
      StoreLanes(lanes, block, lanes.count);
    }
    b = e;
  }
  s.particles.RemoveDead(dead);
  if (oneWalk) return;
  for (size_t b = 0; b < s.particles.size(); b += kBlock) {
    Particle* block = &s.particles[b];
    lanes.count = std::min(kBlock, s.particles.size() - b);
    LoadLanes(lanes, block, lanes.count);
    MoveLanes(lanes, cache, s.attractors, block);
    StoreLanes(lanes, block, lanes.count);
  }
  if (!s.deflectors.empty()) ParticleDeflector_Apply(s);
  if (!s.changers.empty()) ParticleChanger_Apply(s);
  if (!s.destroyers.empty()) {
    ParticleDestroyer_Apply(s);
    s.particles.RemoveDead();
  }
  for (Particle& p : s.particles)
    if (p.alive) AppearOne(p, cache.For(p.type), look);
}

}  // namespace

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
