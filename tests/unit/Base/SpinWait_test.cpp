#include "Base/SpinWait.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

int64_t g_FakeNow = 0;
int g_Reads = 0;

// Each reading moves the fake clock on by 100 microseconds.
int64_t FakeClock() {
  ++g_Reads;
  g_FakeNow += 100;
  return g_FakeNow;
}

class SpinWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_FakeNow = 1000;
    g_Reads = 0;
    SpinWait_SetClock(FakeClock);
  }
  void TearDown() override { SpinWait_SetClock(nullptr); }
};

TEST_F(SpinWaitTest, SpinsUntilTimeIsUsedUp) {
  // Start at 1100, then 1200, 1300, 1400, 1500: 400 elapsed covers 350.
  EXPECT_EQ(SpinWaitMicroseconds(350), 1500);
  EXPECT_EQ(g_Reads, 5);
}

TEST_F(SpinWaitTest, NoTimeReturnsCurrentReadingAtOnce) {
  EXPECT_EQ(SpinWaitMicroseconds(0), 1100);
  EXPECT_EQ(SpinWaitMicroseconds(-5000), 1200);
  EXPECT_EQ(g_Reads, 2);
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
