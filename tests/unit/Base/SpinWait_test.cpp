#include "Base/SpinWait.h"

#include <gtest/gtest.h>

#include <ctime>

#include "Linux/BrickloomM.h"

namespace {

// Each reading of the fake clock moves it on by 100 microseconds.
class SpinWaitTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock_SetSource(&clock_); }
  void TearDown() override { Clock_SetSource(nullptr); }
  TFakeClock clock_{1000, 100};
};

TEST_F(SpinWaitTest, SpinsUntilTimeIsUsedUp) {
  // Readings 1000, 1100, 1200, 1300, 1400: 400 elapsed covers 350.
  EXPECT_EQ(SpinWaitMicroseconds(350), 1400);
  EXPECT_EQ(clock_.Sleeps(), 0);
  EXPECT_EQ(GetMicroseconds(), 1500);  // exactly five readings were taken
}

TEST_F(SpinWaitTest, NoTimeReturnsCurrentReadingAtOnce) {
  EXPECT_EQ(SpinWaitMicroseconds(0), 1000);
  EXPECT_EQ(SpinWaitMicroseconds(-5000), 1100);
  EXPECT_EQ(GetMicroseconds(), 1200);
}

TEST(SpinWait, RealClockWaitsAtLeastTheTime) {
  timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  SpinWaitMicroseconds(3000);
  clock_gettime(CLOCK_MONOTONIC, &end);
  int64_t elapsed = (end.tv_sec - start.tv_sec) * 1000000 + (end.tv_nsec - start.tv_nsec) / 1000;
  EXPECT_GE(elapsed, 2999);
}

}  // namespace
