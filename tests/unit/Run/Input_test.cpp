// The input layer: ranges of the accessors, the typed text, the record file
// and its playback, the keyboard and mouse events of each step, virtual
// buttons and gamepad records.
#include <cstdio>
#include <string>
#include <vector>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/Gamepad.h"
#include "Run/IO_Dispatch.h"
#include "RunFixture.h"
#include "Support/IniFile.h"
#include "TestSupport.h"

namespace run_test {
namespace {

// Key codes 300 and -1 are ignored, leaving the key at 0.
TEST_F(RunTest, AccessorsIgnoreValuesOutsideTheirRanges) {
  IO_SetKey(300);
  IO_SetKey(-1);
  EXPECT_EQ(IO_GetKey(), 0);
  IO_SetMouseButton(0, 0);
  IO_SetMouseButton(2, 5);
  EXPECT_EQ(IO_GetMouseButton(0), 0);
  g_InputState.mouseDown[14] = 1;
  EXPECT_TRUE(IO_MouseButtonDown(3, 4));
  EXPECT_FALSE(IO_MouseButtonDown(4, 4));
  EXPECT_FALSE(IO_KeyDown(256));
  IO_SetLastChar(0xE9);
  EXPECT_EQ(IO_GetLastChar(), 0xFFE9);  // the low byte, sign-extended
  // A negative code has no mapping and comes back unchanged.
  EXPECT_EQ(IO_MapKey(-5), -5);
  IO_SetKeyMap(65, 66);
  EXPECT_EQ(IO_MapKey(65), 66);
  // Clears the 65 to 66 mapping so it does not outlive the test.
  IO_ResetKeyMap();
}

TEST_F(RunTest, KeyAndButtonNamesFromOptions) {
  struct Case {
    const char* name;
    int key;
  };
  // Virtual key names give their codes and a single letter its character code, while a space, a
  // mouse button name or an unknown name give 0.
  for (const Case& k : {Case{"VK_LEFT", 37}, Case{"a", 97}, Case{"MB_LEFT", 0}, Case{" ", 0}, Case{"VK_NOSUCH", 0}})
    EXPECT_EQ(IO_KeyCodeFromName(k.name), k.key) << k.name;
  EXPECT_EQ(IO_MouseButtonFromName("MB_RIGHT"), 2);
  EXPECT_EQ(IO_MouseButtonFromName("left"), 0);
}

TEST_F(RunTest, TypedTextIsKeptAsUtf16AndGivenAsUtf8) {
  // The two UTF-8 bytes of the accented letter become one UTF-16 unit, 0xE9, and convert back to
  // the same bytes; 2000 characters are cut to 1024, and a null string clears the text.
  IO_SetKeyboardString("\xC3\xA9");
  EXPECT_EQ(keyboardStringLength, 1);
  EXPECT_EQ(g_InputState.keyboardString[0], 0xE9);
  EXPECT_STREQ(IO_GetKeyboardString(), "\xC3\xA9");
  IO_SetKeyboardString(std::string(2000, 'x').c_str());
  EXPECT_EQ(keyboardStringLength, 1024);
  EXPECT_EQ(std::string(IO_GetKeyboardString()).size(), 1024u);
  IO_SetKeyboardString(nullptr);
  EXPECT_STREQ(IO_GetKeyboardString(), "");
}

// Each step's key events, as "type,number" pairs.
TEST_F(RunTest, KeyboardAndMouseEventsOfEachStep) {
  const int32_t a = AddSolidShape("a");  // under the mouse at (0, 0)
  for (int type : {ev_keyboard, ev_keypress, ev_keyrelease})
    for (int number : {0, 1, 65, 66})
      SetEvent(a, type, number, "log(event_type, event_number)");
  for (int number : {0, 3, 4, 7, 12, 13, 50, 53, 56})
    SetEvent(a, ev_mouse, number, "log(event_type, event_number)");
  Object_BuildEventLists();
  Add(a, 0, 0);

  // Each step polls the platform events, then raises the key and mouse events and returns what the
  // listener logged.
  auto step = [&] {
    log.clear();
    IO_Update();
    IO_HandleKeyboard();
    IO_HandleMouse();
    return log;
  };
  // Nothing held: the no-key events and the no-button event.
  EXPECT_EQ(step(), "5,0;9,0;10,0;6,3;");
  Platform_KeyDown('a', 0, 'a');
  Platform_KeyDown('b', 0, 'b');
  // In the first step with a and b held, each key gets a held and a press event, followed by the
  // any-key pair with number 1.
  EXPECT_EQ(step(), "5,65;9,65;5,66;9,66;5,1;9,1;10,0;6,3;");
  // Still held a step later: held events only, and the press type falls back to its no-key number
  // 0.
  EXPECT_EQ(step(), "5,65;5,66;5,1;9,0;10,0;6,3;");
  Platform_KeyUp('a', 0, 'a');
  Platform_MouseDown(1, 0, 0);
  // Releasing a gives its release event while b stays held; the mouse press replaces the no-button
  // number 3 with several mouse events.
  EXPECT_EQ(step(), "10,65;5,66;5,1;9,0;10,1;6,0;6,50;6,4;6,12;6,53;");
  Platform_MouseUp(1, 0, 0);
  Platform_KeyUp('b', 0, 'b');
  EXPECT_EQ(step(), "10,66;5,0;9,0;10,1;6,3;6,7;6,13;6,56;");
  // A tap and a click whose press and release both come before one poll:
  // every event of the press and of the release in that one step.
  Platform_KeyDown('a', 0, 'a');
  Platform_KeyUp('a', 0, 'a');
  Platform_MouseDown(1, 0, 0);
  Platform_MouseUp(1, 0, 0);
  // Press and release in one poll: the tap gives its held, press and release events, the click
  // both its press and release events, and the next step is idle again.
  EXPECT_EQ(step(), "5,65;9,65;10,65;5,1;9,1;10,1;6,0;6,50;6,4;6,12;6,53;6,7;6,13;6,56;");
  EXPECT_EQ(step(), "5,0;9,0;10,0;6,3;");
}

class RecordTest : public RunTest {
 protected:
  // Closing the file and clearing the globals keeps the next test from recording or playing back;
  // the file is removed as well.
  void TearDown() override {
    IO_CloseRecordFile();
    g_InputRecordFileName = nullptr;
    g_RecordInput = g_PlaybackInput = false;
    std::remove(path.c_str());
    RunTest::TearDown();
  }
  // Restarts the input layer on the file, recording or playing back.
  void Open(bool record, bool playback) {
    g_InputRecordFileName = path.data();
    g_RecordInput = record;
    g_PlaybackInput = playback;
    IO_Init();
  }
  // Encodes the current input state as one frame, so steps can be compared byte for byte.
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> frame(kInputFrameSize);
    IO_EncodeFrame(frame.data());
    return frame;
  }
  std::string path = TestTempDir() + "record_test.bin";
};

TEST_F(RecordTest, PlaybackGivesBackEveryRecordedStep) {
  Open(true, false);
  std::vector<std::vector<uint8_t>> recorded;
  Platform_KeyDown('a', 0, 'a');
  Platform_KeyTyped('a', "a");
  for (int i = 0; i < 3; ++i) {
    if (i == 1) Platform_MouseDown(2, 0, 0);
    if (i == 2) Platform_KeyUp('a', 0, 'a');
    IO_Update();
    recorded.push_back(Frame());
  }
  IO_CloseRecordFile();
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  // One frame per IO_Update, three in all.
  EXPECT_EQ(std::ftell(f), 3 * kInputFrameSize);
  std::fclose(f);

  // Clearing the state first makes the compared frames come from the file, not from what is left
  // in memory.
  IO_Clear();
  Open(false, true);
  for (int i = 0; i < 3; ++i) {
    IO_Update();
    EXPECT_EQ(Frame(), recorded[i]) << "step " << i;
  }
  // Past the end the one-step flags are cleared and the rest stays.
  IO_Update();
  EXPECT_TRUE(IO_MouseButtonDown(2, 0));
  EXPECT_FALSE(IO_KeyReleased(65));
  EXPECT_EQ(g_InputState.keyboardString[0], 'a');
}

TEST_F(RecordTest, PlaybackWinsOverRecordingAndAShortFrameEndsIt) {
  std::vector<uint8_t> frame(kInputFrameSize + 100, 0);
  frame[2052] = 65;  // last key of the first frame
  frame[2931] = 77;  // the mouse at (77, 300)
  frame[2935] = 300 & 0xFF;
  frame[2936] = 300 >> 8;
  for (size_t i = 2; i < 2052; i += 2) frame[i] = 'x';  // a text without its terminator
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(frame.data(), 1, frame.size(), f);
  std::fclose(f);

  // With both flags set playback wins and recording is switched off, so the file is never written
  // to.
  Open(true, true);
  EXPECT_FALSE(g_RecordInput);
  IO_Update();
  EXPECT_EQ(IO_GetLastKey(), 65);
  EXPECT_EQ(Window_MouseX(), 77);  // the recorded position is the pointer's
  EXPECT_EQ(Window_MouseY(), 300);
  EXPECT_EQ(keyboardStringLength, 1024);  // cut at the end of its array
  EXPECT_EQ(std::string(IO_GetKeyboardString()), std::string(1024, 'x'));
  IO_SetLastKey(0);
  IO_Update();  // 100 bytes left: not a frame
  EXPECT_EQ(IO_GetLastKey(), 0);
  f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  EXPECT_EQ(std::ftell(f), static_cast<long>(frame.size()));  // nothing written
  std::fclose(f);
}

TEST_F(RunTest, VirtualButtonsTurnTouchesIntoKeysAndButtons) {
  g_ScreenWidth = 640;
  g_ScreenHeight = 480;
  VirtualButton* key = IO_FindFreeVirtualKey();
  *key = VirtualButton{1, key->slot, 10, 10, 60, 60, 50, 50, 0, 0, 65, 0};
  VirtualButton* mouse = IO_FindFreeVirtualKey();
  *mouse = VirtualButton{1, mouse->slot, 100, 10, 150, 60, 50, 50, 0, 0, 0, 2};
  EXPECT_EQ(key->slot, 0);
  EXPECT_EQ(mouse->slot, 1);

  auto touch = [](int x, int y) { g_TouchPoints[0] = TouchPoint{-1, x, y, {0, 0}}; };
  touch(20, 20);
  // The step flags are cleared before each update, as a step would do.
  IO_ClearStepFlags();
  IO_UpdateVirtualButtons();
  // The first touch inside the key presses it without holding it yet; the touch point's state
  // reads 0 afterwards.
  EXPECT_TRUE(IO_KeyPressed(65));
  EXPECT_FALSE(IO_KeyDown(65));
  EXPECT_EQ(g_TouchPoints[0].state, 0);
  touch(20, 20);
  IO_ClearStepFlags();
  IO_UpdateVirtualButtons();
  // Touching it again in the next update holds the key and no longer presses it.
  EXPECT_TRUE(IO_KeyDown(65));
  EXPECT_FALSE(IO_KeyPressed(65));
  touch(120, 20);  // off the key, onto the mouse button
  IO_ClearStepFlags();
  IO_UpdateVirtualButtons();
  // Moving the touch onto the other button releases the key and presses mouse button 2.
  EXPECT_TRUE(IO_KeyReleased(65));
  EXPECT_TRUE(IO_MouseButtonPressed(2, 0));

  IO_DeleteVirtualKey(0);
  IO_DeleteVirtualKey(128);
  // Deleting slot 0 frees it, so the search hands it out first.
  EXPECT_EQ(IO_FindFreeVirtualKey(), &g_VirtualButtons[0]);
  IO_ClearVirtualKeys();
  EXPECT_EQ(g_VirtualButtons[1].flags, 0);
}

TEST_F(RunTest, VirtualButtonsFromOptions) {
  IniFile ini;
  ini.LoadFromString(
      "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=3\nTEXTURE=pad.png\n"
      "[IO_BUTTON_0]\nX=5\nY=6\nW=10\nH=20\nKEY=VK_LEFT\n"
      "[IO_BUTTON_1]\nX=1\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
      "[IO_BUTTON_2]\nKEY=q\n"
      "[IPAD_OPTIONS]\nCLICK_ON_TAP=1\n");
  IO_LoadVirtualButtons(&ini);
  const VirtualButton& first = g_VirtualButtons[0];
  // W and H are added to X and Y: 5 + 10 = 15 and 6 + 20 = 26.
  EXPECT_EQ(first.flags, 1);  // in use, not shown
  EXPECT_EQ(first.right, 15);
  EXPECT_EQ(first.bottom, 26);
  EXPECT_EQ(first.key, 37);
  // MB_LEFT given as a KEY yields key 0; the mouse button comes from BUTTON.
  EXPECT_EQ(g_VirtualButtons[1].key, 0);
  EXPECT_EQ(g_VirtualButtons[1].button, 2);
  EXPECT_EQ(g_VirtualButtons[2].key, 'q');
  // NUM_BUTTONS is 3, so slot 3 stays unused.
  EXPECT_EQ(g_VirtualButtons[3].flags, 0);
  EXPECT_STREQ(g_VirtualButtonTexture, "pad.png");
  EXPECT_EQ(g_ClickOnTap, 1);
}

TEST(GamepadTest, ThresholdDeadZoneAndRanges) {
  CGamepad pad;
  pad.Init(2, 1);
  const float first[2] = {0.4f, 0.5f};
  pad.Update(first, nullptr);
  const float second[2] = {0.5f, 0.49f};
  const float axis[1] = {0.6f};
  pad.Update(second, axis);
  // Button 0 went from 0.4 to 0.5, so 0.5 counts as down and it is pressed; button 1 dropped from
  // 0.5 to 0.49 and is released.
  EXPECT_TRUE(pad.ButtonPressed(0));
  EXPECT_TRUE(pad.ButtonDown(0));
  EXPECT_TRUE(pad.ButtonReleased(1));
  // An index past the two buttons reads as up.
  EXPECT_FALSE(pad.ButtonDown(2));
  EXPECT_EQ(pad.ButtonCount(), 0);  // not connected, yet answers its values
  pad.axisDeadZone = 0.2f;
  // 0.6 reads as 0.5, which matches (0.6 - 0.2) / (1 - 0.2); below, 0.1 lies inside the dead zone
  // and gives 0, while -1 stays -1.
  EXPECT_NEAR(pad.AxisValue(0), 0.5, 1e-6);
  const float small[1] = {0.1f}, full[1] = {-1.0f};
  pad.Update(second, small);
  EXPECT_EQ(pad.AxisValue(0), 0.0);
  pad.Update(second, full);
  EXPECT_NEAR(pad.AxisValue(0), -1.0, 1e-6);
  EXPECT_EQ(pad.AxisValue(1), 0.0);
  // Vibration is clamped to 0 to 1: 1.5 becomes 1 and -2 becomes 0.
  pad.SetVibration(1.5f, -2.0f);
  EXPECT_EQ(pad.vibrationLeft, 1.0f);
  EXPECT_EQ(pad.vibrationRight, 0.0f);
  pad.SetConnected(true);
  EXPECT_EQ(pad.ButtonCount(), 2);
  pad.SetConnected(false);
  EXPECT_FALSE(pad.ButtonDown(0));  // disconnecting clears the values

  Gamepad_SetCount(4);
  // Raising the count leaves the new slots empty; the count goes back to 0 after the check.
  EXPECT_EQ(g_Gamepads[3], nullptr);
  Gamepad_SetCount(0);
}

}  // namespace
}  // namespace run_test
