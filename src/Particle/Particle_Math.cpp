// Sine and cosine in degrees and vectors turned into directions, one at a
// time and in batches.  Both forms are made of the arithmetic in
// Particle_MathLanes.h (a vector's single form is the first lane of the
// two-lane form), so the batches give every element the single form's bits.
#include "Particle/Particle_Math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "Particle/Particle_MathLanes.h"

namespace {

struct AtanTable {
  double at[65];
  AtanTable() {
    for (int k = 0; k <= 64; ++k) at[k] = std::atan(k / 64.0);
  }
};
const AtanTable s_Atan;

// The step table.  Each entry is worked out in extended precision from the
// first eighth of the turn, where the angle's own rounding moves neither
// value by more than a part in 2^64, and the rest is placed by symmetry:
// right angles are exactly 0 (never -0) and 1 and every sign is exact.
struct StepTable {
  alignas(16) double pairs[512];
  StepTable() {
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int k = 0; k <= 32; ++k) {
      const long double a = k * pi / 128;
      const double s = static_cast<double>(sinl(a)), c = static_cast<double>(cosl(a));
      // k steps, and 64 - k steps with the two exchanged.
      const double first[2][2] = {{s, c}, {c, s}};
      for (int m = 0; m < 2; ++m) {
        const int j = m == 0 ? k : 64 - k;
        const double sj = first[m][0], cj = first[m][1];
        const double quadrants[4][2] = {{sj, cj}, {cj, -sj}, {-sj, -cj}, {-cj, sj}};
        for (int q = 0; q < 4; ++q) {
          pairs[2 * ((j + 64 * q) & 255)] = quadrants[q][0];
          pairs[2 * ((j + 64 * q) & 255) + 1] = quadrants[q][1];
        }
      }
    }
    for (double& value : pairs) value += 0.0;  // -0 to 0
  }
};
const StepTable s_Steps;

}  // namespace

const double* const g_ParticleAtanSixtyFourths = s_Atan.at;
const double* const g_ParticleStepPairs = s_Steps.pairs;

namespace {

bool s_WideLanes = __builtin_cpu_supports("avx2");

// The batches four lanes at a time.
__attribute__((target("avx2"))) void SinCosBatch4(const double* degrees, double* sine, double* cosine, size_t n) {
  for (size_t i = 0; i < n; i += 4) {
    alignas(32) double d[4] = {}, s[4], c[4];
    const size_t lanes = n - i < 4 ? n - i : 4;
    for (size_t j = 0; j < lanes; ++j) d[j] = degrees[i + j];
    __m256d vs, vc;
    Particle_SinCosAll4(_mm256_load_pd(d), &vs, &vc);
    _mm256_store_pd(s, vs);
    _mm256_store_pd(c, vc);
    for (size_t j = 0; j < lanes; ++j) {
      sine[i + j] = s[j];
      cosine[i + j] = c[j];
    }
  }
}

__attribute__((target("avx2"))) void VectorToDirectionBatch4(const float* vx, const float* vy, float* direction,
                                                             float* speed, size_t n) {
  for (size_t i = 0; i < n; i += 4) {
    alignas(16) float x[4] = {1, 1, 1, 1}, y[4] = {}, d[4] = {}, s[4];
    const size_t lanes = n - i < 4 ? n - i : 4;
    for (size_t j = 0; j < lanes; ++j) {
      x[j] = vx[i + j];
      y[j] = vy[i + j];
      d[j] = direction[i + j];
    }
    __m128 turned = _mm_load_ps(d);
    _mm_store_ps(s, Particle_VectorToDirection4(_mm_load_ps(x), _mm_load_ps(y), &turned));
    _mm_store_ps(d, turned);
    for (size_t j = 0; j < lanes; ++j) {
      direction[i + j] = d[j];
      speed[i + j] = s[j];
    }
  }
}

}  // namespace

bool Particle_WideLanes() { return s_WideLanes; }

bool Particle_SetWideLanes(bool wide) {
  const bool previous = s_WideLanes;
  s_WideLanes = wide && __builtin_cpu_supports("avx2");
  return previous;
}

void Particle_SinCos(double degrees, double* sine, double* cosine) {
  if (!(std::fabs(degrees) < kParticleTableLimit)) {  // huge, infinite or not a number
    *sine = std::sin(degrees * kParticleDegrees);
    *cosine = std::cos(degrees * kParticleDegrees);
    return;
  }
  double shifted, radians;
  Particle_ReduceSteps(degrees, &shifted, &radians);
  int64_t bits;
  std::memcpy(&bits, &shifted, sizeof bits);
  const int k = static_cast<int>(bits & 255);
  Particle_SinCosNear(radians, g_ParticleStepPairs[2 * k], g_ParticleStepPairs[2 * k + 1], sine, cosine);
}

void Particle_SinCosBatch(const double* degrees, double* sine, double* cosine, size_t n) {
  if (s_WideLanes) return SinCosBatch4(degrees, sine, cosine, n);
  for (size_t i = 0; i < n; i += 2) {
    const bool pair = i + 1 < n;
    __m128d s, c;
    Particle_SinCosBoth(_mm_setr_pd(degrees[i], pair ? degrees[i + 1] : 0), &s, &c);
    _mm_storel_pd(&sine[i], s);
    _mm_storel_pd(&cosine[i], c);
    if (pair) {
      _mm_storeh_pd(&sine[i + 1], s);
      _mm_storeh_pd(&cosine[i + 1], c);
    }
  }
}

void Particle_VectorToDirection(float vx, float vy, float* direction, float* speed) {
  if (std::isfinite(vx) && std::isfinite(vy)) {
    // The first of two lanes, so that a batch gives the same bits.
    __m128 turned = _mm_set_ss(*direction);
    *speed = _mm_cvtss_f32(Particle_VectorToDirection2(_mm_set_ss(vx), _mm_set_ss(vy), &turned));
    *direction = _mm_cvtss_f32(turned);
    return;
  }
  *speed = std::sqrt(vx * vx + vy * vy);
  double d;
  if (vx != 0) {
    const double a = std::atan2(vy, vx) / kParticleDegrees;
    d = a <= 0 ? -a : 360 - a;
  } else if (vy > 0) {
    d = 270;
  } else if (vy < 0) {
    d = 90;
  } else {
    return;  // no motion: the direction stays
  }
  *direction = static_cast<float>(d);
}

void Particle_VectorToDirectionBatch(const float* vx, const float* vy, float* direction, float* speed, size_t n) {
  if (s_WideLanes) return VectorToDirectionBatch4(vx, vy, direction, speed, n);
  for (size_t i = 0; i < n; i += 2) {
    const size_t lanes = i + 1 < n ? 2 : 1;
    float x[4] = {1, 1, 1, 1}, y[4] = {}, d[4] = {}, s[4];
    for (size_t j = 0; j < lanes; ++j) {
      x[j] = vx[i + j];
      y[j] = vy[i + j];
      d[j] = direction[i + j];
    }
    __m128 turned = _mm_loadu_ps(d);
    _mm_storeu_ps(s, Particle_VectorToDirection2(_mm_loadu_ps(x), _mm_loadu_ps(y), &turned));
    _mm_storeu_ps(d, turned);
    for (size_t j = 0; j < lanes; ++j) {
      direction[i + j] = d[j];
      speed[i + j] = s[j];
    }
  }
}
