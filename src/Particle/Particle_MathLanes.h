// The arithmetic of the particle trigonometry, shared by the single forms
// (Particle_Math.cpp) and by lane forms that take two values at once in SSE2
// registers or four in AVX2 registers, for the update's inner loops.  The
// series are templates over a double and a register of lanes, so every form
// does every operation in the same order on the same values and gives the
// same bits.  The lane forms leave to the caller the rare lanes the series
// do not cover: they answer those lanes as a bit mask (bit 0 the low lane).
//
// The four-lane forms are for processors with AVX2 only (Particle_WideLanes
// tells); they are compiled for it function by function, so the rest of the
// program runs on any x86-64 processor.
#pragma once

#include <emmintrin.h>
#include <immintrin.h>

#include <cmath>
#include <cstdint>

#include "Particle/Particle_Math.h"

constexpr double kParticleDegrees = 3.14159265358979323846 / 180.0;
constexpr double kParticlePi = 3.14159265358979323846;
// Adding and taking away 1.5 * 2^52 rounds a double of magnitude below 2^51
// to a whole number, which then lies in the low bits of the sum.
constexpr double kParticleRoundMagic = 6755399441055744.0;

// The templates below take registers by reference and give them through
// pointers: they are compiled without AVX, and an AVX register passed by
// value to or from such a function has another calling convention (clang
// refuses it; GCC warns, at the end of the file that instantiates them, so
// the warning stays off for the two files that include this header).  They
// are always inlined, into functions compiled for AVX2 where they work on
// AVX registers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Sine and cosine go through a table of the 256 steps of 1.40625 degrees
// round the turn: an angle is a whole number of steps (its low eight bits
// pick the entry) and a rest r of at most 0.71 degrees (0.0123 radians),
// and sin (a + r) = sin a + (sin a (cos r - 1) + cos a sin r), likewise
// cosine.  Right angles are entries of their own with exact values, so they
// give exact results.
constexpr double kParticleStep = 1.40625;
// Angles at least this large (in degrees) go to the library: below it the
// step count times the step is exact.
constexpr double kParticleTableLimit = 1e12;
// sin and cos of k steps, k = 0 .. 255, side by side at 2 k and 2 k + 1
// (16-byte aligned: one load gives both).
extern const double* const g_ParticleStepPairs;

// degrees = k steps + r (the subtraction is exact): gives r in radians, and
// k + kParticleRoundMagic, whose low eight bits are k mod 256.  For
// |degrees| < kParticleTableLimit.
template <typename T>
__attribute__((always_inline)) inline void Particle_ReduceSteps(const T& degrees, T* shifted, T* radians) {
  *shifted = degrees * (1.0 / kParticleStep) + kParticleRoundMagic;
  const T k = *shifted - kParticleRoundMagic;
  *radians = (degrees - k * kParticleStep) * kParticleDegrees;
}

// The sine and cosine of a + x from those of a (sa, ca), |x| <= 0.0123: the
// series of sin x to x^7 and of cos x - 1 to x^6, whose first left-out
// terms are below 2e-20.
template <typename T>
__attribute__((always_inline)) inline void Particle_SinCosNear(const T& x, const T& sa, const T& ca, T* s, T* c) {
  const T x2 = x * x;
  const T sx = x + (x * x2) * (-1.0 / 6 + x2 * (1.0 / 120 - x2 * (1.0 / 5040)));
  const T cx = x2 * (-0.5 + x2 * (1.0 / 24 - x2 * (1.0 / 720)));
  *s = sa + (sa * cx + ca * sx);
  *c = ca + (ca * cx - sa * sx);
}

// atan2 goes through a table of atan (k / 64), k = 0 .. 64: with n the
// smaller and d the larger of |x| and |y|, and c = k / 64 near n / d,
// atan (n / d) = atan c + atan u with u = (n - c d) / (d + c n), |u| below
// about 1/128.  k comes from n / d in single precision (only its nearness
// matters), so the one division of doubles is that of u.  For coordinates
// from floats, c d and c n are exact, and so are the difference and the
// sum: u is rounded once.
extern const double* const g_ParticleAtanSixtyFourths;
constexpr double kParticleRadiansToDegrees = 180.0 / 3.14159265358979323846;

// k for n / d (0 .. 64): 0 where the quotient is not a number.
inline __m128i Particle_AtanIndex(__m128 n, __m128 d) {
  const __m128i k = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_div_ps(n, d), _mm_set1_ps(64)), _mm_set1_ps(0.5f)));
  return _mm_andnot_si128(_mm_srai_epi32(k, 31), k);
}

// atan (n / d) - atan c, c = k / 64: the series of atan u to u^7, whose
// first left-out term is below 2e-19 of u.
template <typename T>
__attribute__((always_inline)) inline void Particle_AtanSeries(const T& n, const T& d, const T& c, T* series) {
  const T u = (n - c * d) / (d + c * n), u2 = u * u;
  *series = u + (u * u2) * (-1.0 / 3 + u2 * (1.0 / 5 - u2 * (1.0 / 7)));
}

// ---------------------------------------------------------------------------
// Two lanes

inline __m128d Particle_Select2(__m128d mask, __m128d a, __m128d b) {
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
inline __m128d Particle_Abs2(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
// Particle_SinCos of two angles.  Lanes whose angle is not below
// kParticleTableLimit in magnitude (or is not a number) are answered in the
// mask and left to the single form.
inline int Particle_SinCos2(__m128d degrees, __m128d* sine, __m128d* cosine) {
  __m128d shifted, radians;
  Particle_ReduceSteps(degrees, &shifted, &radians);
  const __m128i k = _mm_and_si128(_mm_castpd_si128(shifted), _mm_set1_epi64x(255));
  const __m128d p0 = _mm_load_pd(g_ParticleStepPairs + 2 * _mm_cvtsi128_si32(k)),
                p1 = _mm_load_pd(g_ParticleStepPairs + 2 * _mm_cvtsi128_si32(_mm_unpackhi_epi64(k, k)));
  const __m128d sa = _mm_unpacklo_pd(p0, p1), ca = _mm_unpackhi_pd(p0, p1);
  Particle_SinCosNear(radians, sa, ca, sine, cosine);
  return _mm_movemask_pd(_mm_cmpnlt_pd(Particle_Abs2(degrees), _mm_set1_pd(kParticleTableLimit)));
}

// The parts of a vector's direction that both widths take in floats: the
// smaller (n) and the larger (d) of |vx| and |vy|, whether |vy| is the
// larger (steep), the index of atan (n / d) in the table, the lanes whose
// direction stays (vx is 0 and vy is 0 or not a number) and the rare lanes
// left to the single form (an infinite or not-a-number coordinate, where the
// direction does not stay).
struct ParticleVectorParts {
  __m128 n, d, steep, stays, rare;
  __m128i k;
};
inline ParticleVectorParts Particle_VectorParts(__m128 vx, __m128 vy) {
  ParticleVectorParts p;
  const __m128 sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps();
  const __m128 ax = _mm_andnot_ps(sign, vx), ay = _mm_andnot_ps(sign, vy);
  p.steep = _mm_cmpgt_ps(ay, ax);
  p.n = _mm_or_ps(_mm_and_ps(p.steep, ax), _mm_andnot_ps(p.steep, ay));
  p.d = _mm_or_ps(_mm_and_ps(p.steep, ay), _mm_andnot_ps(p.steep, ax));
  p.k = Particle_AtanIndex(p.n, p.d);
  p.stays = _mm_and_ps(_mm_cmpeq_ps(vx, zero), _mm_cmpngt_ps(ay, zero));
  p.rare = _mm_andnot_ps(p.stays, _mm_cmpunord_ps(_mm_sub_ps(vx, vx), _mm_sub_ps(vy, vy)));
  return p;
}

// The direction from atan (n / d) in radians (a, 0 .. pi / 4) in two lanes,
// with masks: steep, vx below 0, vy below 0.  The angle goes into its
// octant, to degrees, then to the counter-clockwise screen angle in
// [0, 360).
inline __m128d Particle_OctantDirection2(__m128d a, __m128d steep, __m128d left, __m128d up) {
  a = Particle_Select2(steep, kParticlePi / 2 - a, a);
  a = Particle_Select2(left, kParticlePi - a, a);
  const __m128d degrees = a * kParticleRadiansToDegrees;
  const __m128d d = Particle_Select2(up, degrees, 360.0 - degrees);
  return Particle_Select2(_mm_cmpge_pd(d, _mm_set1_pd(360)), d - 360.0, d);
}

// The direction and length of each of the two vectors in the low lanes of
// vx and vy: answers their speeds, and turns the low lanes of *direction
// into their directions (left as they are where the direction stays).
inline __m128 Particle_VectorToDirection2(__m128 vx, __m128 vy, __m128* direction) {
  const __m128 speed = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
  const ParticleVectorParts p = Particle_VectorParts(vx, vy);
  const __m128d n = _mm_cvtps_pd(p.n), d = _mm_cvtps_pd(p.d), c = _mm_cvtepi32_pd(p.k) * (1.0 / 64);
  const double* at = g_ParticleAtanSixtyFourths;
  __m128d series;
  Particle_AtanSeries(n, d, c, &series);
  const __m128d a = _mm_setr_pd(at[_mm_cvtsi128_si32(p.k)], at[_mm_cvtsi128_si32(_mm_srli_si128(p.k, 4))]) + series;
  const __m128d zero = _mm_setzero_pd();
  const __m128d turned =
      Particle_OctantDirection2(a, _mm_castps_pd(_mm_unpacklo_ps(p.steep, p.steep)),
                                _mm_cmplt_pd(_mm_cvtps_pd(vx), zero), _mm_cmplt_pd(_mm_cvtps_pd(vy), zero));
  *direction = _mm_or_ps(_mm_and_ps(p.stays, *direction), _mm_andnot_ps(p.stays, _mm_cvtpd_ps(turned)));
  if (const int rare = _mm_movemask_ps(p.rare) & 3) {
    float lanes[4], dx[4], dy[4];
    _mm_storeu_ps(lanes, *direction);
    _mm_storeu_ps(dx, vx);
    _mm_storeu_ps(dy, vy);
    for (int j = 0; j < 2; ++j) {
      float ignored;
      if (rare & (1 << j)) Particle_VectorToDirection(dx[j], dy[j], &lanes[j], &ignored);
    }
    *direction = _mm_loadu_ps(lanes);
  }
  return speed;
}

// Particle_SinCos of two angles, every lane (the rare ones by the single
// form).
inline void Particle_SinCosBoth(__m128d degrees, __m128d* sine, __m128d* cosine) {
  if (const int single = Particle_SinCos2(degrees, sine, cosine)) {
    double d[2], s[2], c[2];
    _mm_storeu_pd(d, degrees);
    _mm_storeu_pd(s, *sine);
    _mm_storeu_pd(c, *cosine);
    for (int j = 0; j < 2; ++j)
      if (single & (1 << j)) Particle_SinCos(d[j], &s[j], &c[j]);
    *sine = _mm_loadu_pd(s);
    *cosine = _mm_loadu_pd(c);
  }
}

// ---------------------------------------------------------------------------
// Four lanes (AVX2)

#define PARTICLE_AVX2 __attribute__((target("avx2"), always_inline))

PARTICLE_AVX2 inline __m256d Particle_Select4(__m256d mask, __m256d a, __m256d b) {
  return _mm256_blendv_pd(b, a, mask);
}
PARTICLE_AVX2 inline __m256d Particle_Abs4(__m256d v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }

// Particle_SinCos2 of four angles.
PARTICLE_AVX2 inline int Particle_SinCos4(__m256d degrees, __m256d* sine, __m256d* cosine) {
  __m256d shifted, radians;
  Particle_ReduceSteps(degrees, &shifted, &radians);
  const __m256i k = _mm256_and_si256(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(255));
  const __m128i k01 = _mm256_castsi256_si128(k), k23 = _mm256_extracti128_si256(k, 1);
  const double* pair = g_ParticleStepPairs;
  const __m256d p02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(pair + 2 * _mm_cvtsi128_si32(k01))),
                                           _mm_load_pd(pair + 2 * _mm_cvtsi128_si32(k23)), 1);
  const __m256d p13 =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(pair + 2 * _mm_extract_epi32(k01, 2))),
                           _mm_load_pd(pair + 2 * _mm_extract_epi32(k23, 2)), 1);
  const __m256d sa = _mm256_unpacklo_pd(p02, p13), ca = _mm256_unpackhi_pd(p02, p13);
  Particle_SinCosNear(radians, sa, ca, sine, cosine);
  return _mm256_movemask_pd(
      _mm256_cmp_pd(Particle_Abs4(degrees), _mm256_set1_pd(kParticleTableLimit), _CMP_NLT_UQ));
}

// Particle_SinCos of four angles, every lane (the rare ones by the single
// form).
PARTICLE_AVX2 inline void Particle_SinCosAll4(__m256d degrees, __m256d* sine, __m256d* cosine) {
  if (const int single = Particle_SinCos4(degrees, sine, cosine)) {
    alignas(32) double d[4], s[4], c[4];
    _mm256_store_pd(d, degrees);
    _mm256_store_pd(s, *sine);
    _mm256_store_pd(c, *cosine);
    for (int j = 0; j < 4; ++j)
      if (single & (1 << j)) Particle_SinCos(d[j], &s[j], &c[j]);
    *sine = _mm256_load_pd(s);
    *cosine = _mm256_load_pd(c);
  }
}

// Particle_OctantDirection2 of four lanes.
PARTICLE_AVX2 inline __m256d Particle_OctantDirection4(__m256d a, __m256d steep, __m256d left, __m256d up) {
  a = Particle_Select4(steep, kParticlePi / 2 - a, a);
  a = Particle_Select4(left, kParticlePi - a, a);
  const __m256d degrees = a * kParticleRadiansToDegrees;
  const __m256d d = Particle_Select4(up, degrees, 360.0 - degrees);
  return Particle_Select4(_mm256_cmp_pd(d, _mm256_set1_pd(360), _CMP_GE_OS), d - 360.0, d);
}

// atan (n / d) of the four vectors in vx and vy (the first half of
// Particle_VectorToDirection4, which a caller can run in a loop of its own).
PARTICLE_AVX2 inline __m256d Particle_FirstOctant4(__m128 vx, __m128 vy) {
  const ParticleVectorParts p = Particle_VectorParts(vx, vy);
  const __m256d n = _mm256_cvtps_pd(p.n), d = _mm256_cvtps_pd(p.d), c = _mm256_cvtepi32_pd(p.k) * (1.0 / 64);
  const double* at = g_ParticleAtanSixtyFourths;
  __m256d series;
  Particle_AtanSeries(n, d, c, &series);
  return _mm256_setr_pd(at[_mm_cvtsi128_si32(p.k)], at[_mm_extract_epi32(p.k, 1)], at[_mm_extract_epi32(p.k, 2)],
                        at[_mm_extract_epi32(p.k, 3)]) +
         series;
}

// The second half: from the four vectors and their Particle_FirstOctant4,
// Particle_VectorToDirection4's speeds and directions.
PARTICLE_AVX2 inline __m128 Particle_VectorToDirectionFrom4(__m128 vx, __m128 vy, __m256d a, __m128* direction) {
  const __m128 speed = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
  const ParticleVectorParts p = Particle_VectorParts(vx, vy);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d turned = Particle_OctantDirection4(
      a, _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(p.steep))),
      _mm256_cmp_pd(_mm256_cvtps_pd(vx), zero, _CMP_LT_OS), _mm256_cmp_pd(_mm256_cvtps_pd(vy), zero, _CMP_LT_OS));
  *direction = _mm_blendv_ps(_mm256_cvtpd_ps(turned), *direction, p.stays);
  if (const int rare = _mm_movemask_ps(p.rare)) {
    alignas(16) float lanes[4], dx[4], dy[4];
    _mm_store_ps(lanes, *direction);
    _mm_store_ps(dx, vx);
    _mm_store_ps(dy, vy);
    for (int j = 0; j < 4; ++j) {
      float ignored;
      if (rare & (1 << j)) Particle_VectorToDirection(dx[j], dy[j], &lanes[j], &ignored);
    }
    *direction = _mm_load_ps(lanes);
  }
  return speed;
}

// Particle_VectorToDirection2 of the four vectors in vx and vy.
PARTICLE_AVX2 inline __m128 Particle_VectorToDirection4(__m128 vx, __m128 vy, __m128* direction) {
  return Particle_VectorToDirectionFrom4(vx, vy, Particle_FirstOctant4(vx, vy), direction);
}
