// Frame pacing against a fake clock: the budget of a frame, no catching up
// after a slow frame, the room speed floor, and the frames-per-second count.
#include <gtest/gtest.h>

#include "Platform/Clock.h"
#include "Room/Room_Class.h"
#include "Run/Run_Global.h"

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = Clock_SetSource(&clock);
    g_CurrentRoom = &room;
    room.speed = 30;
  }
  void TearDown() override {
    g_CurrentRoom = nullptr;
    Clock_SetSource(previous);
  }

  // Enters the loop at time `start` (a whole second) and runs one pacing.
  void Enter(int64_t start) {
    clock.Set(start);
    Run_EnterMainLoop();
  }

  TFakeClock clock{0, 1};
  IClock* previous = nullptr;
  CRoom room;
};

TEST_F(FrameTest, EachFrameEndsOneBudgetAfterThePreviousWait) {
  Enter(10000000);
  const int64_t entered = g_FrameTarget;
  for (int frame = 1; frame <= 3; ++frame) {
    Run_PaceFrame();
    EXPECT_EQ(g_FrameTarget, entered + frame * 33333) << frame;
  }
}

TEST_F(FrameTest, ASlowFrameWaitsNothingAndDoesNotCatchUp) {
  Enter(10000000);
  Run_PaceFrame();
  clock.Advance(50000);  // the step took longer than a frame
  EXPECT_EQ(Run_PaceFrame(), 0);
  const int64_t late = g_FrameTarget;
  EXPECT_GE(Run_PaceFrame(), 33000);
  EXPECT_EQ(g_FrameTarget, late + 33333);
}

TEST_F(FrameTest, ARoomSpeedOfZeroBecomesOneInTheRoom) {
  room.speed = 0;
  Enter(10000000);
  clock.SetStep(1000);  // keep the one-second spin short
  const int64_t wait = Run_PaceFrame();
  EXPECT_EQ(room.speed, 1);
  EXPECT_GT(wait, 990000);
  EXPECT_LE(wait, 1000000);
}

TEST_F(FrameTest, FpsIsTheFrameCountOfThePreviousSecond) {
  Enter(10000000);
  for (int frame = 0; frame < 30; ++frame) Run_PaceFrame();
  EXPECT_EQ(g_Fps, 0);  // still inside the first second
  Run_PaceFrame();
  EXPECT_EQ(g_Fps, 30);
  EXPECT_EQ(g_FrameCounter, 1);
}

}  // namespace
