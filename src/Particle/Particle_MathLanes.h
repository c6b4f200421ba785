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

// atan(k / 16) for k = 0 .. 16.
extern const double* const g_ParticleAtanSixteenths;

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

// The series of sine and cosine of x, |x| <= pi / 4, to the terms of x^15
// and x^16, whose first left-out terms are below 5e-17.  They are summed in
// pairs of terms (Estrin's scheme): the same accuracy as nesting them, with
// a quarter of the dependent steps.
template <typename T>
__attribute__((always_inline)) inline void Particle_SinCosSeries(const T& x, T* s, T* c) {
  const T x2 = x * x, x4 = x2 * x2, x8 = x4 * x4;
  const T s01 = 1.0 - x2 * (1.0 / 6), s23 = 1.0 / 120 - x2 * (1.0 / 5040), s45 = 1.0 / 362880 - x2 * (1.0 / 39916800),
          s67 = 1.0 / 6227020800 - x2 * (1.0 / 1307674368000);
  *s = x * ((s01 + s23 * x4) + (s45 + s67 * x4) * x8);
  const T c01 = 1.0 - x2 * 0.5, c23 = 1.0 / 24 - x2 * (1.0 / 720), c45 = 1.0 / 40320 - x2 * (1.0 / 3628800),
          c67 = 1.0 / 479001600 - x2 * (1.0 / 87178291200);
  *c = (c01 + c23 * x4) + ((c45 + c67 * x4) + x8 * (1.0 / 20922789888000)) * x8;
}

// degrees = 90 q + r with |r| about 45 at most (the subtraction is exact):
// gives r in radians, and q + kParticleRoundMagic, whose low two bits are
// the quadrant q mod 4.  For |degrees| < 1e15.
template <typename T>
__attribute__((always_inline)) inline void Particle_ReduceDegrees(const T& degrees, T* shifted, T* radians) {
  *shifted = degrees * (1.0 / 90) + kParticleRoundMagic;
  const T q = *shifted - kParticleRoundMagic;
  *radians = (degrees - q * 90) * kParticleDegrees;
}

// atan t near the nearest sixteenth c (t = the smaller over the larger of
// |x| and |y|, 0..1): atan t = atan c + atan u with u = (t - c) / (1 + t c),
// |u| < 1/32, whose series to u^11 leaves out less than 3e-21.  This answers
// the series of atan u.
template <typename T>
__attribute__((always_inline)) inline void Particle_AtanSeries(const T& t, const T& c, T* series) {
  const T u = (t - c) / (1.0 + t * c), u2 = u * u;
  *series = u * (1.0 - u2 * (1.0 / 3 - u2 * (1.0 / 5 - u2 * (1.0 / 7 - u2 * (1.0 / 9 - u2 / 11.0)))));
}

// ---------------------------------------------------------------------------
// Two lanes

inline __m128d Particle_Select2(__m128d mask, __m128d a, __m128d b) {
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
inline __m128d Particle_Abs2(__m128d v) { return _mm_andnot_pd(_mm_set1_pd(-0.0), v); }
// All ones in each 64-bit lane whose low 32 bits equal those of value.
inline __m128d Particle_LaneEquals2(__m128i lanes, int32_t value) {
  return _mm_castsi128_pd(_mm_cmpeq_epi32(_mm_shuffle_epi32(lanes, _MM_SHUFFLE(2, 2, 0, 0)), _mm_set1_epi32(value)));
}

// Particle_SinCos of two angles.  Lanes whose angle is not below 1e15 in
// magnitude (or is not a number) are answered in the mask and left to the
// single form.  The quadrant picks the sine or the cosine series and its
// sign (a flip of the sign bit, as multiplying by -1 is).
inline int Particle_SinCos2(__m128d degrees, __m128d* sine, __m128d* cosine) {
  __m128d shifted, radians, s, c;
  Particle_ReduceDegrees(degrees, &shifted, &radians);
  Particle_SinCosSeries(radians, &s, &c);
  const __m128i quadrant = _mm_and_si128(_mm_castpd_si128(shifted), _mm_set1_epi64x(3));
  const __m128d odd = _mm_or_pd(Particle_LaneEquals2(quadrant, 1), Particle_LaneEquals2(quadrant, 3));
  const __m128d sineSign = _mm_castsi128_pd(_mm_slli_epi64(_mm_srli_epi64(quadrant, 1), 63));
  const __m128d cosineSign =
      _mm_castsi128_pd(_mm_slli_epi64(_mm_srli_epi64(_mm_add_epi64(quadrant, _mm_set1_epi64x(1)), 1), 63));
  *sine = _mm_xor_pd(Particle_Select2(odd, c, s), sineSign);
  *cosine = _mm_xor_pd(Particle_Select2(odd, s, c), cosineSign);
  return _mm_movemask_pd(_mm_cmpnlt_pd(Particle_Abs2(degrees), _mm_set1_pd(1e15)));
}

// Particle_Atan2Degrees of two lanes.  Lanes with an infinite or
// not-a-number coordinate, or with both 0, are answered in the mask and left
// to the single form.
inline int Particle_Atan2Degrees2(__m128d y, __m128d x, __m128d* degrees) {
  const __m128d ax = Particle_Abs2(x), ay = Particle_Abs2(y), huge = _mm_set1_pd(HUGE_VAL), zero = _mm_setzero_pd();
  const __m128d covered = _mm_andnot_pd(_mm_and_pd(_mm_cmpeq_pd(ax, zero), _mm_cmpeq_pd(ay, zero)),
                                        _mm_and_pd(_mm_cmplt_pd(ax, huge), _mm_cmplt_pd(ay, huge)));
  const __m128d steep = _mm_cmpgt_pd(ay, ax);
  const __m128d t = _mm_and_pd(covered, Particle_Select2(steep, ax, ay) / Particle_Select2(steep, ay, ax));
  const __m128i k = _mm_cvttpd_epi32(t * 16.0 + 0.5);
  const __m128d c = _mm_cvtepi32_pd(k) / 16.0;
  const double* at = g_ParticleAtanSixteenths;
  __m128d series;
  Particle_AtanSeries(t, c, &series);
  __m128d a = _mm_set_pd(at[_mm_cvtsi128_si32(_mm_srli_si128(k, 4))], at[_mm_cvtsi128_si32(k)]) + series;
  a = Particle_Select2(steep, kParticlePi / 2 - a, a);
  a = Particle_Select2(_mm_cmplt_pd(x, zero), kParticlePi - a, a);
  a = Particle_Select2(_mm_cmplt_pd(y, zero), _mm_xor_pd(a, _mm_set1_pd(-0.0)), a);
  *degrees = a / kParticleDegrees;
  return _mm_movemask_pd(covered) ^ 3;
}

// Particle_VectorToDirection of the two vectors in the low lanes of vx and
// vy: answers their speeds, and turns the low lanes of *direction into
// their directions (left as they are for a vector of length 0).
inline __m128 Particle_VectorToDirection2(__m128 vx, __m128 vy, __m128* direction) {
  const __m128 speed = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
  const __m128d x = _mm_cvtps_pd(vx), y = _mm_cvtps_pd(vy), zero = _mm_setzero_pd();
  __m128d a;
  const int single = Particle_Atan2Degrees2(y, x, &a);
  __m128d d = Particle_Select2(_mm_cmple_pd(a, zero), _mm_xor_pd(a, _mm_set1_pd(-0.0)), 360.0 - a);
  d = Particle_Select2(_mm_cmpge_pd(d, _mm_set1_pd(360)), d - 360.0, d);
  const __m128 moving = _mm_cmpneq_ps(vx, _mm_setzero_ps()), up = _mm_cmpgt_ps(vy, _mm_setzero_ps()),
               down = _mm_cmplt_ps(vy, _mm_setzero_ps());
  __m128 still = _mm_or_ps(_mm_and_ps(up, _mm_set1_ps(270)), _mm_andnot_ps(up, _mm_and_ps(down, _mm_set1_ps(90))));
  still = _mm_or_ps(still, _mm_andnot_ps(_mm_or_ps(up, down), *direction));
  *direction = _mm_or_ps(_mm_and_ps(moving, _mm_cvtpd_ps(d)), _mm_andnot_ps(moving, still));
  if (const int rare = single & _mm_movemask_ps(moving)) {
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
  __m256d shifted, radians, s, c;
  Particle_ReduceDegrees(degrees, &shifted, &radians);
  Particle_SinCosSeries(radians, &s, &c);
  const __m256i quadrant = _mm256_and_si256(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(3));
  const __m256d odd = _mm256_castsi256_pd(_mm256_slli_epi64(quadrant, 63));  // the sign bit picks
  const __m256d sineSign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(quadrant, 1), 63));
  const __m256d cosineSign = _mm256_castsi256_pd(
      _mm256_slli_epi64(_mm256_srli_epi64(_mm256_add_epi64(quadrant, _mm256_set1_epi64x(1)), 1), 63));
  *sine = _mm256_xor_pd(_mm256_blendv_pd(s, c, odd), sineSign);
  *cosine = _mm256_xor_pd(_mm256_blendv_pd(c, s, odd), cosineSign);
  return _mm256_movemask_pd(_mm256_cmp_pd(Particle_Abs4(degrees), _mm256_set1_pd(1e15), _CMP_NLT_UQ));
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

// Particle_Atan2Degrees2 of four lanes.
PARTICLE_AVX2 inline int Particle_Atan2Degrees4(__m256d y, __m256d x, __m256d* degrees) {
  const __m256d ax = Particle_Abs4(x), ay = Particle_Abs4(y), huge = _mm256_set1_pd(HUGE_VAL),
                zero = _mm256_setzero_pd();
  const __m256d covered =
      _mm256_andnot_pd(_mm256_and_pd(_mm256_cmp_pd(ax, zero, _CMP_EQ_OQ), _mm256_cmp_pd(ay, zero, _CMP_EQ_OQ)),
                       _mm256_and_pd(_mm256_cmp_pd(ax, huge, _CMP_LT_OS), _mm256_cmp_pd(ay, huge, _CMP_LT_OS)));
  const __m256d steep = _mm256_cmp_pd(ay, ax, _CMP_GT_OS);
  const __m256d t = _mm256_and_pd(covered, Particle_Select4(steep, ax, ay) / Particle_Select4(steep, ay, ax));
  const __m128i k = _mm256_cvttpd_epi32(t * 16.0 + 0.5);
  const __m256d c = _mm256_cvtepi32_pd(k) / 16.0;
  const double* at = g_ParticleAtanSixteenths;
  __m256d series;
  Particle_AtanSeries(t, c, &series);
  __m256d a = _mm256_setr_pd(at[_mm_cvtsi128_si32(k)], at[_mm_extract_epi32(k, 1)], at[_mm_extract_epi32(k, 2)],
                             at[_mm_extract_epi32(k, 3)]) +
              series;
  a = Particle_Select4(steep, kParticlePi / 2 - a, a);
  a = Particle_Select4(_mm256_cmp_pd(x, zero, _CMP_LT_OS), kParticlePi - a, a);
  a = Particle_Select4(_mm256_cmp_pd(y, zero, _CMP_LT_OS), _mm256_xor_pd(a, _mm256_set1_pd(-0.0)), a);
  *degrees = a / kParticleDegrees;
  return _mm256_movemask_pd(covered) ^ 15;
}

// Particle_VectorToDirection2 of the four vectors in vx and vy.
PARTICLE_AVX2 inline __m128 Particle_VectorToDirection4(__m128 vx, __m128 vy, __m128* direction) {
  const __m128 speed = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(vx, vx), _mm_mul_ps(vy, vy)));
  const __m256d x = _mm256_cvtps_pd(vx), y = _mm256_cvtps_pd(vy), zero = _mm256_setzero_pd();
  __m256d a;
  const int single = Particle_Atan2Degrees4(y, x, &a);
  __m256d d = Particle_Select4(_mm256_cmp_pd(a, zero, _CMP_LE_OS), _mm256_xor_pd(a, _mm256_set1_pd(-0.0)), 360.0 - a);
  d = Particle_Select4(_mm256_cmp_pd(d, _mm256_set1_pd(360), _CMP_GE_OS), d - 360.0, d);
  const __m128 moving = _mm_cmpneq_ps(vx, _mm_setzero_ps()), up = _mm_cmpgt_ps(vy, _mm_setzero_ps()),
               down = _mm_cmplt_ps(vy, _mm_setzero_ps());
  __m128 still = _mm_or_ps(_mm_and_ps(up, _mm_set1_ps(270)), _mm_andnot_ps(up, _mm_and_ps(down, _mm_set1_ps(90))));
  still = _mm_or_ps(still, _mm_andnot_ps(_mm_or_ps(up, down), *direction));
  *direction = _mm_blendv_ps(still, _mm256_cvtpd_ps(d), moving);
  if (const int rare = single & _mm_movemask_ps(moving)) {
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
