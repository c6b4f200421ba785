// The update of a particle system: ageing, motion, the deflectors, changers
// and destroyers, appearance, then the streams of the emitters.
//
// The particles are walked in blocks of consecutive particles.  Within a
// block each pass runs over every particle before the next pass starts, so
// that the sines, cosines and directions of the whole block are taken in
// batches (several particles to a vector register) instead of one particle
// at a time; every particle still gets exactly the values the passes give
// it one by one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A type's record and gravity vector, looked up again only when the type
// changes from one particle to the next (neighbours are mostly of one type).
// Types neither move nor change during an update: no game code runs in it.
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

// The colour of a living particle of a two- or three-colour type at the
// fraction f of its life.  Particles made together share their age and
// life, so the last answer is kept and given again for the same type and
// fraction.
struct ColourBlend {
  const ParticleType* type = nullptr;
  float f = 0;
  uint32_t colour = 0;

  uint32_t For(const ParticleType& t, float fraction) {
    if (&t == type && fraction == f) return colour;
    type = &t;
    f = fraction;
    if (t.colourMode == PT_COLOUR_TWO) {
      colour = MergeColour(t.colour[0], t.colour[1], std::min(fraction, 1.0f));
    } else {
      const float half = 2 * fraction;
      colour = half < 1 ? MergeColour(t.colour[0], t.colour[1], half)
                        : MergeColour(t.colour[1], t.colour[2], std::min(half, 2.0f) - 1);
    }
    return colour;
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
// from before the pass are of generation 0.  True when it died.
bool AgeOne(ParticleSystem& s, int32_t index, size_t i, size_t before, uint32_t generations, const ParticleType& t) {
  Particle& p = s.particles[i];
  p.age = Num::Add32(p.age, 1);
  int32_t number, type;
  const bool dies = p.age >= p.life;
  if (dies) {
    p.alive = 0;
    number = t.deathNumber;
    type = t.deathType;
  } else {
    number = t.stepNumber;
    type = t.stepType;
  }
  if (number == 0) return dies;
  const uint32_t generation = i < before ? 0 : p.generation;
  if (generation >= generations) return dies;  // a chain of a type that spawns its own kind: cut here
  const float x = p.x, y = p.y;                // p moves when particles are appended
  if (number > 0)
    ParticleSystem_MakeParticles(s, index, x, y, type, number, generation + 1);
  else if (OneIn(number))
    ParticleSystem_MakeParticles(s, index, x, y, type, 1, generation + 1);
  return dies;
}

// Two particles side by side in SSE registers: a in the low lane, b in the
// next.
inline __m128 Floats(float a, float b) { return _mm_setr_ps(a, b, 0, 0); }
inline __m128d Doubles(double a, double b) { return _mm_setr_pd(a, b); }
inline __m128 Lanes(bool a, bool b) { return _mm_castsi128_ps(_mm_setr_epi32(-int32_t(a), -int32_t(b), 0, 0)); }
inline __m128 Choose(__m128 mask, __m128 yes, __m128 no) {
  return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
// A mask of float lanes as a mask of the double lanes of the same particles.
inline __m128d Wide(__m128 mask) { return _mm_castps_pd(_mm_unpacklo_ps(mask, mask)); }
inline void Put(float* a, float* b, __m128 v) {
  _mm_store_ss(a, v);
  _mm_store_ss(b, _mm_shuffle_ps(v, v, 1));
}
inline void Put(double* a, double* b, __m128d v) {
  _mm_storel_pd(a, v);
  _mm_storeh_pd(b, v);
}
inline __m128 Narrow(__m128d v) { return _mm_cvtpd_ps(v); }
inline __m128d Widen(__m128 v) { return _mm_cvtps_pd(v); }

// The pushes of the attractors on the particles of the lanes that turns
// marks, at (x, y): additive ones into the velocity (vx, vy), the others
// into the displacement (dx, dy).
void PushPair(const std::vector<ParticleAttractor>& attractors, __m128 turns, __m128 x, __m128 y, __m128* vx,
              __m128* vy, __m128* dx, __m128* dy) {
  float px[4], py[4], ux[4], uy[4], sx[4] = {}, sy[4] = {};
  _mm_storeu_ps(px, x);
  _mm_storeu_ps(py, y);
  _mm_storeu_ps(ux, *vx);
  _mm_storeu_ps(uy, *vy);
  const int lanes = _mm_movemask_ps(turns);
  for (int j = 0; j < 2; ++j) {
    if (!(lanes & (1 << j))) continue;
    for (const ParticleAttractor& attractor : attractors) {
      float pushX, pushY;
      if (!attractor.inUse || !AttractorPush(attractor, px[j], py[j], &pushX, &pushY)) continue;
      if (attractor.additive) {
        ux[j] += pushX;
        uy[j] += pushY;
      } else {
        sx[j] += pushX;
        sy[j] += pushY;
      }
    }
  }
  *vx = _mm_loadu_ps(ux);
  *vy = _mm_loadu_ps(uy);
  *dx = _mm_loadu_ps(sx);
  *dy = _mm_loadu_ps(sy);
}

// The motion of a block, in phases over pairs of particles (lanes 2i and
// 2i + 1; an odd one out fills both lanes of the last pair, is computed
// twice alike and stored alike twice).  The two heavy phases, the velocity
// vectors turned into directions and the sines and cosines of the moves,
// are tight loops over the block's arrays, so that their long chains of
// divisions and series overlap from one pair to the next.
struct MotionBlock {
  alignas(16) float speed[kBlock], direction[kBlock], vx[kBlock], vy[kBlock], dx[kBlock], dy[kBlock];
  alignas(32) double moveSpeed[kBlock], angle[kBlock], sine[kBlock], cosine[kBlock];
  // Bits of the lanes of each pair whose motion goes through the velocity
  // vector, whose move needs a sine and cosine taken, and of those, whose
  // sine and cosine go into the cache.
  uint8_t turns[kBlock / 2], fresh[kBlock / 2], keep[kBlock / 2];
};

inline __m128 Two(const float* f) { return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(f)); }
inline void PutTwo(float* f, __m128 v) { _mm_storel_pi(reinterpret_cast<__m64*>(f), v); }

// Increments, and the velocity vectors with gravity and the attractors.
void MoveStart(Particle* p, size_t n, TypeCache& cache, const std::vector<ParticleAttractor>& attractors,
               MotionBlock& m) {
  const __m128 zero = _mm_setzero_ps();
  const bool attracted = !attractors.empty();
  // The lanes after the last pair, up to a multiple of four, stand still
  // and need nothing taken: the four-lane loops read them.
  for (size_t i = (n + 1) & ~size_t(1); i < ((n + 3) & ~size_t(3)); ++i) {
    m.speed[i] = m.direction[i] = m.vx[i] = m.vy[i] = 0;
    m.angle[i] = m.sine[i] = m.cosine[i] = 0;
    m.turns[i / 2] = m.fresh[i / 2] = m.keep[i / 2] = 0;
  }
  for (size_t i = 0; i < n; i += 2) {
    Particle &a = p[i], &b = p[std::min(i + 1, n - 1)];
    const ParticleType& ta = cache.For(a.type);
    const double gravityXa = cache.gravityX, gravityYa = cache.gravityY;
    const ParticleType& tb = cache.For(b.type);
    __m128 speed = _mm_add_ps(Floats(a.speed, b.speed), Floats(ta.speedIncr, tb.speedIncr));
    speed = _mm_andnot_ps(_mm_cmplt_ps(speed, zero), speed);  // below 0 (not -0, not NaN): 0
    const __m128 direction = _mm_add_ps(Floats(a.direction, b.direction), Floats(ta.dirIncr, tb.dirIncr));
    Put(&a.orientation, &b.orientation,
        _mm_add_ps(Floats(a.orientation, b.orientation), Floats(ta.orientIncr, tb.orientIncr)));
    PutTwo(&m.speed[i], speed);
    PutTwo(&m.direction[i], direction);
    const bool turnsA = ta.gravity != 0 || attracted, turnsB = tb.gravity != 0 || attracted;
    m.turns[i / 2] = static_cast<uint8_t>(turnsA | turnsB << 1);
    if (!(turnsA || turnsB)) continue;
    const __m128 turns = Lanes(turnsA, turnsB);
    __m128d trigSine = Doubles(a.trigSine, b.trigSine), trigCosine = Doubles(a.trigCosine, b.trigCosine);
    const __m128 trigDirection = Floats(a.trigDirection, b.trigDirection);
    const __m128 stale = _mm_andnot_ps(_mm_cmpeq_ps(direction, trigDirection), turns);
    if (_mm_movemask_ps(stale)) {
      __m128d sine, cosine;
      Particle_SinCosBoth(Widen(direction), &sine, &cosine);
      trigSine = Particle_Select2(Wide(stale), sine, trigSine);
      trigCosine = Particle_Select2(Wide(stale), cosine, trigCosine);
      Put(&a.trigSine, &b.trigSine, trigSine);
      Put(&a.trigCosine, &b.trigCosine, trigCosine);
      Put(&a.trigDirection, &b.trigDirection, Choose(stale, direction, trigDirection));
    }
    const __m128d speedD = Widen(speed);
    __m128 vx = Narrow(speedD * trigCosine);
    __m128 vy = Narrow(_mm_xor_pd(speedD, _mm_set1_pd(-0.0)) * trigSine);
    if (ta.gravity != 0 || tb.gravity != 0) {
      const __m128 pulled = Lanes(ta.gravity != 0, tb.gravity != 0);
      vx = Choose(pulled, Narrow(Widen(vx) + Doubles(gravityXa, cache.gravityX)), vx);
      vy = Choose(pulled, Narrow(Widen(vy) - Doubles(gravityYa, cache.gravityY)), vy);
    }
    __m128 dx = zero, dy = zero;
    if (attracted) PushPair(attractors, turns, Floats(a.x, b.x), Floats(a.y, b.y), &vx, &vy, &dx, &dy);
    PutTwo(&m.vx[i], vx);
    PutTwo(&m.vy[i], vy);
    PutTwo(&m.dx[i], dx);
    PutTwo(&m.dy[i], dy);
  }
}

// The velocity vectors turned into directions and speeds.
void MoveTurn(size_t n, MotionBlock& m) {
  for (size_t i = 0; i < n; i += 2) {
    const int turns = m.turns[i / 2];
    if (!turns) continue;
    const __m128 direction = Two(&m.direction[i]);
    __m128 turned = direction;
    const __m128 length = Particle_VectorToDirection2(Two(&m.vx[i]), Two(&m.vy[i]), &turned);
    if (turns == 3) {
      PutTwo(&m.direction[i], turned);
      PutTwo(&m.speed[i], length);
    } else {
      const __m128 mask = Lanes(turns & 1, turns & 2);
      PutTwo(&m.direction[i], Choose(mask, turned, direction));
      PutTwo(&m.speed[i], Choose(mask, length, Two(&m.speed[i])));
    }
  }
}

// The lanes of a four-lane group whose bits are set in mask.
__attribute__((target("avx2"))) inline __m128 Lanes4(int mask) {
  const __m128i bits = _mm_setr_epi32(1, 2, 4, 8);
  return _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(mask), bits), bits));
}
__attribute__((target("avx2"))) inline __m256d WideLanes4(int mask) {
  const __m256i bits = _mm256_setr_epi64x(1, 2, 4, 8);
  return _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(_mm256_set1_epi64x(mask), bits), bits));
}

// MoveTurn four lanes at a time.
__attribute__((target("avx2"))) void MoveTurn4(size_t n, MotionBlock& m) {
  for (size_t i = 0; i < n; i += 4) {
    const int turns = m.turns[i / 2] | m.turns[i / 2 + 1] << 2;
    if (!turns) continue;
    const __m128 direction = _mm_load_ps(&m.direction[i]);
    __m128 turned = direction;
    const __m128 length = Particle_VectorToDirection4(_mm_load_ps(&m.vx[i]), _mm_load_ps(&m.vy[i]), &turned);
    if (turns == 15) {
      _mm_store_ps(&m.direction[i], turned);
      _mm_store_ps(&m.speed[i], length);
    } else {
      const __m128 mask = Lanes4(turns);
      _mm_store_ps(&m.direction[i], _mm_blendv_ps(direction, turned, mask));
      _mm_store_ps(&m.speed[i], _mm_blendv_ps(_mm_load_ps(&m.speed[i]), length, mask));
    }
  }
}

// This step's wiggles, and which moves need a sine and cosine taken: a
// wiggled direction is taken for this move only, an unwiggled one goes
// into the cache, which answers while it holds.
void MoveAngles(const Particle* p, size_t n, TypeCache& cache, MotionBlock& m) {
  for (size_t i = 0; i < n; i += 2) {
    const Particle &a = p[i], &b = p[std::min(i + 1, n - 1)];
    const ParticleType& ta = cache.For(a.type);
    const ParticleType& tb = cache.For(b.type);
    const __m128 direction = Two(&m.direction[i]);
    __m128d moveSpeed = Widen(Two(&m.speed[i])), angle = Widen(direction);
    __m128 wiggled = _mm_setzero_ps();
    if (ta.speedWiggle != 0 || tb.speedWiggle != 0 || ta.dirWiggle != 0 || tb.dirWiggle != 0) {
      const Particle* const q[2] = {&a, &b};
      const ParticleType* const t[2] = {&ta, &tb};
      double moved[2], turnedTo[2];
      _mm_storeu_pd(moved, moveSpeed);
      _mm_storeu_pd(turnedTo, angle);
      for (int j = 0; j < 2; ++j) {
        const int64_t age = q[j]->age, seed = q[j]->seed;
        if (t[j]->speedWiggle != 0)
          moved[j] += (Particle_Triangle(static_cast<double>((age + 4 * seed) % 20) / 5) - 1) * t[j]->speedWiggle;
        if (t[j]->dirWiggle != 0)
          turnedTo[j] += (Particle_Triangle(static_cast<double>((age + 3 * seed) % 24) / 6) - 1) * t[j]->dirWiggle;
      }
      moveSpeed = _mm_loadu_pd(moved);
      angle = _mm_loadu_pd(turnedTo);
      wiggled = Lanes(ta.dirWiggle != 0, tb.dirWiggle != 0);
    }
    _mm_store_pd(&m.moveSpeed[i], moveSpeed);
    _mm_store_pd(&m.angle[i], angle);
    const __m128 cached = _mm_andnot_ps(wiggled, _mm_cmpeq_ps(direction, Floats(a.trigDirection, b.trigDirection)));
    const int fresh = ~_mm_movemask_ps(cached) & 3;
    m.fresh[i / 2] = static_cast<uint8_t>(fresh);
    m.keep[i / 2] = static_cast<uint8_t>(fresh & ~_mm_movemask_ps(wiggled));
    if (fresh != 3) {
      _mm_store_pd(&m.sine[i], Doubles(a.trigSine, b.trigSine));
      _mm_store_pd(&m.cosine[i], Doubles(a.trigCosine, b.trigCosine));
    }
  }
}

// The sines and cosines of the moves that need them taken.
void MoveSines(Particle* p, size_t n, MotionBlock& m) {
  for (size_t i = 0; i < n; i += 2) {
    const int fresh = m.fresh[i / 2];
    if (!fresh) continue;
    __m128d sine, cosine;
    Particle_SinCosBoth(_mm_load_pd(&m.angle[i]), &sine, &cosine);
    if (fresh != 3) {
      const __m128d taken = Wide(Lanes(fresh & 1, fresh & 2));
      sine = Particle_Select2(taken, sine, _mm_load_pd(&m.sine[i]));
      cosine = Particle_Select2(taken, cosine, _mm_load_pd(&m.cosine[i]));
    }
    _mm_store_pd(&m.sine[i], sine);
    _mm_store_pd(&m.cosine[i], cosine);
    if (const int keep = m.keep[i / 2]) {
      Particle &a = p[i], &b = p[std::min(i + 1, n - 1)];
      const __m128 kept = Lanes(keep & 1, keep & 2);
      Put(&a.trigSine, &b.trigSine, Particle_Select2(Wide(kept), sine, Doubles(a.trigSine, b.trigSine)));
      Put(&a.trigCosine, &b.trigCosine, Particle_Select2(Wide(kept), cosine, Doubles(a.trigCosine, b.trigCosine)));
      Put(&a.trigDirection, &b.trigDirection,
          Choose(kept, Two(&m.direction[i]), Floats(a.trigDirection, b.trigDirection)));
    }
  }
}

// MoveSines four lanes at a time.
__attribute__((target("avx2"))) void MoveSines4(Particle* p, size_t n, MotionBlock& m) {
  for (size_t i = 0; i < n; i += 4) {
    const int fresh = m.fresh[i / 2] | m.fresh[i / 2 + 1] << 2;
    if (!fresh) continue;
    __m256d sine, cosine;
    Particle_SinCosAll4(_mm256_load_pd(&m.angle[i]), &sine, &cosine);
    if (fresh != 15) {
      const __m256d taken = WideLanes4(fresh);
      sine = _mm256_blendv_pd(_mm256_load_pd(&m.sine[i]), sine, taken);
      cosine = _mm256_blendv_pd(_mm256_load_pd(&m.cosine[i]), cosine, taken);
    }
    _mm256_store_pd(&m.sine[i], sine);
    _mm256_store_pd(&m.cosine[i], cosine);
    for (size_t pair = i / 2; pair < i / 2 + 2; ++pair) {
      const int keep = m.keep[pair];
      if (!keep) continue;
      Particle &a = p[2 * pair], &b = p[std::min(2 * pair + 1, n - 1)];
      const __m128 kept = Lanes(keep & 1, keep & 2);
      const __m128d s = _mm_load_pd(&m.sine[2 * pair]), c = _mm_load_pd(&m.cosine[2 * pair]);
      Put(&a.trigSine, &b.trigSine, Particle_Select2(Wide(kept), s, Doubles(a.trigSine, b.trigSine)));
      Put(&a.trigCosine, &b.trigCosine, Particle_Select2(Wide(kept), c, Doubles(a.trigCosine, b.trigCosine)));
      Put(&a.trigDirection, &b.trigDirection,
          Choose(kept, Two(&m.direction[2 * pair]), Floats(a.trigDirection, b.trigDirection)));
    }
  }
}

// The moves, and the new speeds and directions.
void MoveEnd(Particle* p, size_t n, const MotionBlock& m) {
  for (size_t i = 0; i < n; i += 2) {
    Particle &a = p[i], &b = p[std::min(i + 1, n - 1)];
    const __m128 x = Floats(a.x, b.x), y = Floats(a.y, b.y);
    const __m128d moveSpeed = _mm_load_pd(&m.moveSpeed[i]);
    __m128d dx = _mm_setzero_pd(), dy = _mm_setzero_pd();
    if (m.turns[i / 2]) {
      dx = Widen(Two(&m.dx[i]));
      dy = Widen(Two(&m.dy[i]));
    }
    const __m128 newX = Narrow((Widen(x) + _mm_load_pd(&m.cosine[i]) * moveSpeed) + dx);
    const __m128 newY = Narrow((Widen(y) - _mm_load_pd(&m.sine[i]) * moveSpeed) + dy);
    Put(&a.xPrevious, &b.xPrevious, x);
    Put(&a.yPrevious, &b.yPrevious, y);
    Put(&a.x, &b.x, newX);
    Put(&a.y, &b.y, newY);
    Put(&a.speed, &b.speed, Two(&m.speed[i]));
    Put(&a.direction, &b.direction, Two(&m.direction[i]));
  }
}

// Motion of the n particles from p (at most kBlock): increments, then
// gravity and attractors through the velocity vector (only when there are
// any: a direction is otherwise never reduced), then the move with this
// step's wiggles.  Dead ones are moved too: they are dropped before
// anything reads them again.
void MoveBlock(Particle* p, size_t n, TypeCache& cache, const std::vector<ParticleAttractor>& attractors) {
  MotionBlock m;
  const bool wide = Particle_WideLanes();
  MoveStart(p, n, cache, attractors, m);
  if (wide)
    MoveTurn4(n, m);
  else
    MoveTurn(n, m);
  MoveAngles(p, n, cache, m);
  if (wide)
    MoveSines4(p, n, m);
  else
    MoveSines(p, n, m);
  MoveEnd(p, n, m);
}

// Appearance of the living particles among the n from p: size, colour and
// alpha over the life.  A particle at its birth (a changer made it anew)
// draws its colour as a new particle does.
void AppearBlock(Particle* p, size_t n, TypeCache& cache, ColourBlend& blend) {
  for (size_t k = 0; k < n; ++k) {
    Particle& q = p[k];
    if (!q.alive) continue;
    const ParticleType& t = cache.For(q.type);
    q.size += t.sizeIncr;
    if (q.size < 0) q.size = 0;
    if (q.age > 0 && q.life > 0) {
      if (t.colourMode == PT_COLOUR_TWO || t.colourMode == PT_COLOUR_THREE)
        q.colour = blend.For(t, static_cast<float>(q.age) / static_cast<float>(q.life));
    } else {
      Particle_UpdateColor(q);
    }
    if (q.life > 0) {
      const float f = 2.0f * static_cast<float>(q.age) / static_cast<float>(q.life);
      q.alpha = f < 1 ? f * t.alpha2 + (1 - f) * t.alpha1 : (2 - f) * t.alpha2 + (f - 1) * t.alpha3;
    } else {
      q.alpha = t.alpha2;
    }
  }
}

// Motion or appearance over every particle, block by block.
template <typename Pass>
void EachBlock(ParticleSystem& s, Pass pass) {
  for (size_t b = 0; b < s.particles.size(); b += kBlock)
    pass(&s.particles[b], std::min(kBlock, s.particles.size() - b));
}

// The passes of one update up to the streams: ageing, motion, deflectors,
// changers, destroyers, appearance.  Without deflectors, changers and
// destroyers, each block is aged, moved and coloured before the next: a
// particle's motion and look depend on nothing but itself and its type, and
// neither draws random numbers (a living particle is past its birth), so the
// result is that of the separate passes, with one walk over the array
// instead of three.
void UpdatePasses(ParticleSystem& s, int32_t index) {
  const size_t before = s.particles.size();
  const uint32_t generations = static_cast<uint32_t>(ParticleType_Count());
  const bool oneWalk = s.deflectors.empty() && s.changers.empty() && s.destroyers.empty();
  TypeCache cache;
  ColourBlend blend;
  size_t dead = 0;
  for (size_t b = 0; b < s.particles.size();) {
    const size_t e = std::min(b + kBlock, s.particles.size());
    // Each particle of the next block is asked from memory as its
    // counterpart in this one is aged, so that the block is there by the
    // time it is aged in turn.
    const size_t ahead = std::min(e + kBlock, s.particles.size());
    for (size_t i = b; i < e; ++i) {
      if (i + kBlock < ahead) {
        const char* next = reinterpret_cast<const char*>(&s.particles[i + kBlock]);
        __builtin_prefetch(next, 1);
        __builtin_prefetch(next + sizeof(Particle) - 1, 1);
      }
      dead += AgeOne(s, index, i, before, generations, cache.For(s.particles[i].type));
    }
    if (oneWalk) {
      Particle* block = &s.particles[b];  // after the ageing, which may have moved the array
      MoveBlock(block, e - b, cache, s.attractors);
      AppearBlock(block, e - b, cache, blend);
    }
    b = e;
  }
  s.particles.RemoveDead(dead);
  if (oneWalk) return;
  EachBlock(s, [&](Particle* p, size_t n) { MoveBlock(p, n, cache, s.attractors); });
  if (!s.deflectors.empty()) ParticleDeflector_Apply(s);
  if (!s.changers.empty()) ParticleChanger_Apply(s);
  if (!s.destroyers.empty()) {
    ParticleDestroyer_Apply(s);
    s.particles.RemoveDead();
  }
  EachBlock(s, [&](Particle* p, size_t n) { AppearBlock(p, n, cache, blend); });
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
