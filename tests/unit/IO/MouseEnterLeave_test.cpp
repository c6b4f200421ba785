// The mouse phase: entering and leaving an instance, and no mouse events
// while the window is hidden.
#include <string>

#include "../Run/RunFixture.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Run/IO_Dispatch.h"

namespace run_test {
namespace {

class MousePhase : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    savedRect = PresentRect;
    savedW = g_ScreenWidth;
    savedH = g_ScreenHeight;
    // Window pixels are screen-target pixels.
    PresentRect = {0, 0, 640, 480};
    g_ScreenWidth = 640;
    g_ScreenHeight = 480;
    g_MouseRoomX = g_MouseRoomY = g_MouseRoomPrevX = g_MouseRoomPrevY = 0;
  }
  void TearDown() override {
    PresentRect = savedRect;
    g_ScreenWidth = savedW;
    g_ScreenHeight = savedH;
    g_WindowVisible = 1;
    Platform_SetMousePosition(0, 0);
    RunTest::TearDown();
  }
  // One step's input update and mouse phase with the pointer at (x, y).
  std::string StepAt(int x, int y) {
    log.clear();
    Platform_SetMousePosition(x, y);
    IO_Update();
    IO_HandleMouse();
    return log;
  }
  PresentRectangle savedRect{};
  int32_t savedW = 0, savedH = 0;
};

TEST_F(MousePhase, EnterAndLeaveFireOnceEach) {
  const int32_t a = AddSolidShape("a");
  SetEvent(a, ev_mouse, 10, "log(event_type, event_number)");
  SetEvent(a, ev_mouse, 11, "log(event_type, event_number)");
  Object_BuildEventLists();
  Add(a, 100, 100);  // covers 100..109

  EXPECT_EQ(StepAt(0, 0), "");
  EXPECT_EQ(StepAt(105, 105), "6,10;");
  EXPECT_EQ(StepAt(106, 104), "");
  EXPECT_EQ(StepAt(300, 300), "6,11;");
  EXPECT_EQ(StepAt(300, 300), "");

  // Hidden window: no events, and the positions stay where they were.
  g_WindowVisible = 0;
  EXPECT_EQ(StepAt(105, 105), "");
  EXPECT_EQ(g_MouseRoomX, 300);
  g_WindowVisible = 1;
  EXPECT_EQ(StepAt(105, 105), "6,10;");
  EXPECT_EQ(g_MouseRoomPrevX, 300);
  EXPECT_EQ(g_MouseRoomX, 105);
}

}  // namespace
}  // namespace run_test
