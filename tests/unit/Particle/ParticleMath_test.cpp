// The batch forms of the particle trigonometry give every element the bits
// of the single form: for ordinary angles and vectors, at quadrant and
// octant boundaries, and for the inputs the single form hands to the
// library (huge, infinite, not a number, zero vectors), at every position
// in a batch and with batch lengths that leave partial lane groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Particle/Particle_Math.h"

namespace {

template <typename T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<double> Angles() {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  std::vector<double> a = {0, -0.0, 45, -45, 90, 135, 180, 225, 270, 315, 360, 44.999999999, 45.000000001, -720,
                           1e15, -1e15, 9.99e14, 1e300, inf, -inf, nan, 5e-324, 1e-310};
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> wide(-1e6, 1e6), turn(-720, 720);
  for (int i = 0; i < 3000; ++i) a.push_back(i % 2 ? wide(rng) : turn(rng));
  for (int i = -8; i <= 8; ++i) a.push_back(std::nextafter(45.0 * i, 1e9));  // just past each octant
  return a;
}

// The batches two lanes at a time, and four where the processor has AVX2.
class ParticleMathTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { wasWide = Particle_SetWideLanes(GetParam()); }
  void TearDown() override { Particle_SetWideLanes(wasWide); }
  bool wasWide = false;
};
INSTANTIATE_TEST_SUITE_P(Lanes, ParticleMathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Narrow"; });

TEST_P(ParticleMathTest, SinCosBatchGivesTheBitsOfTheSingleForm) {
  const std::vector<double> angles = Angles();
  for (size_t length : {size_t(1), size_t(3), size_t(4), size_t(5), size_t(63), angles.size()}) {
    for (size_t start = 0; start + length <= angles.size(); start += length) {
      std::vector<double> s(length), c(length);
      Particle_SinCosBatch(&angles[start], s.data(), c.data(), length);
      for (size_t i = 0; i < length; ++i) {
        double s1, c1;
        Particle_SinCos(angles[start + i], &s1, &c1);
        ASSERT_TRUE(SameBits(s[i], s1) && SameBits(c[i], c1)) << angles[start + i] << " at " << i << " of " << length;
      }
    }
  }
  Particle_SinCosBatch(nullptr, nullptr, nullptr, 0);  // an empty batch touches nothing
}

TEST_P(ParticleMathTest, VectorToDirectionBatchGivesTheBitsOfTheSingleForm) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = HUGE_VALF, tiny = 1e-45f;
  std::vector<float> xs = {0, -0.0f, 1, -1, 3, -3, 1e-30f, tiny, -tiny, 1e30f, -1e30f, 3e38f, inf, -inf, nan},
                     ys = xs;
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> v(-5, 5);
  for (int i = 0; i < 2000; ++i) {
    xs.push_back(v(rng));
    ys.push_back(i % 7 == 0 ? xs.back() * (i % 2 ? 1 : -1) : v(rng));  // some on the diagonals
  }
  // Every x with every y of the edge values, then the random pairs.
  std::vector<float> vx, vy;
  for (size_t i = 0; i < 15; ++i)
    for (size_t j = 0; j < 15; ++j) {
      vx.push_back(xs[i]);
      vy.push_back(ys[j]);
    }
  for (size_t i = 15; i < xs.size(); ++i) {
    vx.push_back(xs[i]);
    vy.push_back(ys[i]);
  }
  for (size_t length : {size_t(1), size_t(2), size_t(4), size_t(7), vx.size()}) {
    for (size_t start = 0; start + length <= vx.size(); start += length) {
      std::vector<float> direction(length), speed(length);
      for (size_t i = 0; i < length; ++i) direction[i] = float(start + i);  // kept for zero vectors
      Particle_VectorToDirectionBatch(&vx[start], &vy[start], direction.data(), speed.data(), length);
      for (size_t i = 0; i < length; ++i) {
        float d1 = float(start + i), s1;
        Particle_VectorToDirection(vx[start + i], vy[start + i], &d1, &s1);
        ASSERT_TRUE(SameBits(direction[i], d1) && SameBits(speed[i], s1))
            << vx[start + i] << "," << vy[start + i] << " at " << i << " of " << length;
      }
    }
  }
}

}  // namespace
