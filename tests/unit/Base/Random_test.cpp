#include "Base/Random.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test starts from the process's start-up state and puts it back, so
// the default-state checks hold whatever order the tests run in.
class RandomTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = g_RandomState; }
  void TearDown() override { g_RandomState = saved_; }
  RandomState saved_;
};

const uint32_t kSeedZeroWords[16] = {38,   162,   567,        1890,       6210, 20317, 849, 2811,
                                     9218, 30140, 0x7FFF809F, 0x7FFFE02F, 6208, 20311, 829, 2745};

TEST_F(RandomTest, StartStateIsSeedZero) {
  EXPECT_EQ(0, std::memcmp(g_RandomState.words, kSeedZeroWords, sizeof kSeedZeroWords));
  EXPECT_EQ(g_RandomState.index, 0);
  EXPECT_EQ(g_RandomState.seed, 0);

  // Seeding computes the same words, including the ones where the sign bit
  // of the intermediate value was copied down by the shift.
  g_RandomState.words[0] = 12345;
  g_RandomState.index = 7;
  EXPECT_EQ(Random_SetSeed(0), 0);
  EXPECT_EQ(0, std::memcmp(g_RandomState.words, kSeedZeroWords, sizeof kSeedZeroWords));
  EXPECT_EQ(g_RandomState.index, 0);
}

TEST_F(RandomTest, FirstOutputsFromStartStateAndAfterSeedZero) {
  EXPECT_EQ(Random_Next(), 3451936207u);
  EXPECT_EQ(Random_Next(), 4135062255u);
  EXPECT_EQ(Random_Next(), 1095073265u);

  Random_SetSeed(0);
  EXPECT_EQ(Random_Int(6), 1);
  EXPECT_EQ(Random_Int(6), 3);
  EXPECT_EQ(Random_Int(6), 5);
}

TEST_F(RandomTest, SameSeedSameSequenceAcrossManyDraws) {
  // Long enough to wrap the 16-word state several times.
  for (int32_t seed : {1, -1, 2101988, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(seed);
    EXPECT_EQ(Random_SetSeed(seed), seed);
    EXPECT_EQ(g_RandomState.seed, seed);
    uint32_t first[100];
    for (uint32_t& v : first) v = Random_Next();
    Random_SetSeed(seed);
    for (uint32_t v : first) ASSERT_EQ(Random_Next(), v);
  }
  Random_SetSeed(1);
  uint32_t a = Random_Next();
  Random_SetSeed(2);
  EXPECT_NE(Random_Next(), a);
}

TEST_F(RandomTest, IntegerDrawBounds) {
  // A negative bound draws exactly like its absolute value.
  Random_SetSeed(77);
  int32_t positive[50];
  for (int32_t& v : positive) v = Random_Int(6);
  Random_SetSeed(77);
  for (int32_t v : positive) {
    ASSERT_EQ(Random_Int(-6), v);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
  }

  // abs of the smallest int32 is 2^31: the draw is the output's low 31 bits.
  Random_SetSeed(0);
  EXPECT_EQ(Random_Int(INT32_MIN), static_cast<int32_t>(3451936207u & 0x7FFFFFFFu));

  // A bound of 0 answers 0 without consuming a draw.
  Random_SetSeed(0);
  EXPECT_EQ(Random_Int(0), 0);
  EXPECT_EQ(Random_Next(), 3451936207u);
}

TEST_F(RandomTest, RealDrawIsOutputOverTwoToThe32) {
  EXPECT_DOUBLE_EQ(Random_Real(1.0), 3451936207.0 / 4294967296.0);
  EXPECT_DOUBLE_EQ(Random_Real(-10.0), -10.0 * (4135062255.0 / 4294967296.0));

  for (int i = 0; i < 2000; ++i) {
    double r = Random_Real(1.0);
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    double n = Random_Real(-3.0);
    ASSERT_GT(n, -3.0);
    ASSERT_LE(n, 0.0);
  }
}

}  // namespace
