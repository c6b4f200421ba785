#include "Base/SpinWait.h"

#include <gtest/gtest.h>

#include <ctime>

#include "Platform/Clock.h"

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

// The frame wait sleeps all but its last 300 microseconds in one sleep and
// spins those; a wait that short never sleeps.
TEST(FrameWait, SleepsThenSpinsTheLastFraction) {
  TFakeClock clock{1000, 1};
  Clock_SetSource(&clock);
  EXPECT_EQ(WaitMicroseconds(33333), 1000 + 33333);
  EXPECT_EQ(clock.Sleeps(), 1);
  EXPECT_EQ(WaitMicroseconds(kSpinMarginMicroseconds), 34334 + kSpinMarginMicroseconds);
  EXPECT_EQ(WaitMicroseconds(0), 34335 + kSpinMarginMicroseconds);
  EXPECT_EQ(clock.Sleeps(), 1);
  Clock_SetSource(nullptr);
}

// On the real clock the wait lasts its time and leaves the processor free.
TEST(FrameWait, RealClockWaitsWithoutKeepingTheProcessorBusy) {
  auto cpu = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
  };
  timespec start, end;
  const int64_t cpuBefore = cpu();
  clock_gettime(CLOCK_MONOTONIC, &start);
  WaitMicroseconds(200000);
  clock_gettime(CLOCK_MONOTONIC, &end);
  const int64_t used = cpu() - cpuBefore;
  const int64_t elapsed = (end.tv_sec - start.tv_sec) * 1000000 + (end.tv_nsec - start.tv_nsec) / 1000;
  EXPECT_GE(elapsed, 199999);
  EXPECT_LT(used, 50000) << "a busy wait";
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
