// The Gamepad group over this platform's four pads that never connect, and
// over a pad fed by hand to see thresholds and dead zones at work.
#include <gtest/gtest.h>

#include "BuiltinTest.h"
#include "Function/Function_Services.h"
#include "IO/Gamepad.h"

namespace {

// Registers the Gamepad group before each test and quits the pads afterwards, so pad state and
// settings changed by one test never reach the next.
class GamepadBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // Registration also builds the pad table, which the first test counts.
    InitGamepadFunctions();
  }
  void TearDown() override {
    GamePad_Quit();
    BuiltinTest::TearDown();
  }
  // Connects pad 0 with the buttons and axes given (the previous buttons
  // become the ones set before).
  static void Feed(const float buttons[16], const float axes[4]) {
    g_Gamepads[0]->SetConnected(true);
    // Update takes sixteen button and four axis values; calling Feed twice gives a previous and a
    // current state, which the pressed and released checks compare.
    g_Gamepads[0]->Update(buttons, axes);
  }
};

TEST_F(GamepadBuiltins, RegistersSixteenNamesAndMakesFourPads) {
  ExpectRows({{"gamepad_is_supported", 0},         {"gamepad_get_device_count", 0},
              {"gamepad_is_connected", 1},         {"gamepad_get_description", 1},
              {"gamepad_get_button_threshold", 1}, {"gamepad_set_button_threshold", 2},
              {"gamepad_get_axis_deadzone", 1},    {"gamepad_set_axis_deadzone", 2},
              {"gamepad_button_count", 1},         {"gamepad_axis_count", 1},
              {"gamepad_button_check", 2},         {"gamepad_button_check_pressed", 2},
              {"gamepad_button_check_released", 2}, {"gamepad_button_value", 2},
              {"gamepad_axis_value", 2},           {"gamepad_set_vibration", 3}});
  // The table has four pads even though none is connected.
  ASSERT_EQ(g_GamepadCount, 4);
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(g_Gamepads[i], nullptr);
    // The pads carry 16 buttons and 4 axes, yet gamepad_button_count answers 0 while a pad is
    // disconnected.
    EXPECT_EQ(g_Gamepads[i]->buttonCount, 16);
    EXPECT_EQ(g_Gamepads[i]->axisCount, 4);
  }
  // Registering again (a restart) replaces the pads instead of adding more.
  InitGamepadFunctions();
  EXPECT_EQ(g_GamepadCount, 4);
}

TEST_F(GamepadBuiltins, PadsOfThisPlatformAnswerAsDisconnected) {
  EXPECT_EQ(Real("gamepad_is_supported", {}), 0);
  // Four devices are reported even though gamepad_is_supported answers 0.
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 4);
  for (int device = 0; device < 4; ++device) {
    EXPECT_EQ(Real("gamepad_is_connected", {R(device)}), 0);
    EXPECT_EQ(Real("gamepad_button_count", {R(device)}), 0);
    EXPECT_EQ(Real("gamepad_axis_count", {R(device)}), 0);
    EXPECT_EQ(Text("gamepad_get_description", {R(device)}), "");
    for (const char* name : {"gamepad_button_check", "gamepad_button_check_pressed", "gamepad_button_check_released",
                             "gamepad_button_value", "gamepad_axis_value"})
      EXPECT_EQ(Real(name, {R(device), R(0)}), 0) << name;
  }
  EXPECT_EQ(Reported(), "");
}

TEST_F(GamepadBuiltins, ThresholdAndDeadZoneKeepTheirRange) {
  // The defaults are a 0.5 button threshold and no dead zone.
  EXPECT_FLOAT_EQ(Real("gamepad_get_button_threshold", {R(0)}), 0.5);
  EXPECT_EQ(Real("gamepad_get_axis_deadzone", {R(0)}), 0);

  // 1.5 is rejected with a message, and the old threshold of 0.5 stays.
  Call("gamepad_set_button_threshold", {R(0), R(1.5)});
  EXPECT_EQ(Reported(), "Button threshold is outside the accepted range");
  EXPECT_FLOAT_EQ(Real("gamepad_get_button_threshold", {R(0)}), 0.5);
  Call("gamepad_set_axis_deadzone", {R(1), R(-0.1)});
  EXPECT_EQ(Reported(), "Axis dead zone is outside the accepted range");
  EXPECT_EQ(Real("gamepad_get_axis_deadzone", {R(1)}), 0);

  // The ends of the range are accepted, each pad keeping its own.
  Call("gamepad_set_button_threshold", {R(0), R(1)});
  Call("gamepad_set_axis_deadzone", {R(1), R(0)});
  Call("gamepad_set_axis_deadzone", {R(2), R(0.25)});
  EXPECT_EQ(Reported(), "");
  EXPECT_EQ(Real("gamepad_get_button_threshold", {R(0)}), 1);
  EXPECT_EQ(Real("gamepad_get_button_threshold", {R(1)}), 0.5);
  EXPECT_EQ(Real("gamepad_get_axis_deadzone", {R(2)}), 0.25);
  // The rejection also reaches the console with an error prefix.
  EXPECT_NE(Console().find("ERROR!!! :: Button threshold is outside the accepted range\n"), std::string::npos);
}

TEST_F(GamepadBuiltins, DevicesOutsideTheTableAnswerDefaultsSilently) {
  for (double device : {4.0, -1.0, 3.5 /* rounds to 4 */}) {
    EXPECT_EQ(Real("gamepad_is_connected", {R(device)}), 0);
    // An unknown device answers threshold 0, not the 0.5 a real pad starts with.
    EXPECT_EQ(Real("gamepad_get_button_threshold", {R(device)}), 0);
    EXPECT_EQ(Text("gamepad_get_description", {R(device)}), "");
    // Setting on an unknown device is ignored and answers 0 without a message.
    EXPECT_EQ(Real("gamepad_set_button_threshold", {R(device), R(7)}), 0);
    EXPECT_EQ(Real("gamepad_axis_value", {R(device), R(0)}), 0);
    EXPECT_EQ(Real("gamepad_set_vibration", {R(device), R(1), R(1)}), 0);
  }
  EXPECT_EQ(Reported(), "");
  // 2.5 rounds to 2 (ties to even): a pad of the table.
  Call("gamepad_set_axis_deadzone", {R(2.5), R(0.5)});
  EXPECT_EQ(g_Gamepads[2]->axisDeadZone, 0.5f);
}

TEST_F(GamepadBuiltins, TooFewArgumentsAreShownAsAnError) {
  for (const char* name : {"gamepad_is_connected", "gamepad_button_check", "gamepad_set_vibration"}) {
    Error_Reset();
    // Too few arguments answer 0 and report the argument-count message; Error_Reset clears the
    // previous message first.
    EXPECT_EQ(CallWith(name, {}).val, 0) << name;
    EXPECT_EQ(Reported(), "Wrong number of arguments to function or script.") << name;
  }
  // Two of the three vibration arguments are still too few.
  EXPECT_EQ(CallWith("gamepad_set_vibration", {R(0), R(1)}).val, 0);
  EXPECT_EQ(Reported(), "Wrong number of arguments to function or script.");
}

TEST_F(GamepadBuiltins, ConnectedPadReadsButtonsAndAxesThroughThresholdAndDeadZone) {
  const float none[16] = {};
  float buttons[16] = {};
  buttons[0] = 0.5f;  // at the threshold: down, and pressed this step
  buttons[1] = 0.49f;
  const float axes[4] = {0.6f, -0.1f, -1.0f, 0.2f};
  Feed(none, axes);
  // Feeding "none" first makes button 0 up in the previous state, so it counts as pressed in this
  // step.
  Feed(buttons, axes);
  EXPECT_EQ(Real("gamepad_button_count", {R(0)}), 16);
  EXPECT_EQ(Real("gamepad_button_check", {R(0), R(0)}), 1);
  EXPECT_EQ(Real("gamepad_button_check_pressed", {R(0), R(0)}), 1);
  EXPECT_EQ(Real("gamepad_button_check", {R(0), R(1)}), 0);
  // The raw value is returned even though 0.49 is below the threshold and the button counts as up.
  EXPECT_FLOAT_EQ(Real("gamepad_button_value", {R(0), R(1)}), 0.49f);
  // Button 16 is one past the last and answers 0.
  EXPECT_EQ(Real("gamepad_button_value", {R(0), R(16)}), 0);
  // With a zero dead zone the axis comes back unchanged.
  EXPECT_FLOAT_EQ(Real("gamepad_axis_value", {R(0), R(0)}), 0.6f);

  Call("gamepad_set_axis_deadzone", {R(0), R(0.2)});
  // The value is rescaled past the zone: (0.6 - 0.2) / (1 - 0.2) = 0.5; -0.1 lies inside the zone
  // and reads 0, and -1 stays -1.
  EXPECT_NEAR(Real("gamepad_axis_value", {R(0), R(0)}), 0.5, 1e-6);
  EXPECT_EQ(Real("gamepad_axis_value", {R(0), R(1)}), 0);
  EXPECT_EQ(Real("gamepad_axis_value", {R(0), R(2)}), -1);
  EXPECT_NEAR(Real("gamepad_axis_value", {R(0), R(3)}), 0, 1e-6);  // at the edge of the zone
  // Axis 4 is past the last axis and answers 0.
  EXPECT_EQ(Real("gamepad_axis_value", {R(0), R(4)}), 0);

  // Feeding "none" after the buttons makes button 0 released and no longer pressed.
  Feed(none, axes);
  EXPECT_EQ(Real("gamepad_button_check_released", {R(0), R(0)}), 1);
  EXPECT_EQ(Real("gamepad_button_check_pressed", {R(0), R(0)}), 0);

  // Both motors are clamped to 0..1: 1.5 becomes 1 and -2 becomes 0.
  Call("gamepad_set_vibration", {R(0), R(1.5), R(-2)});
  EXPECT_EQ(g_Gamepads[0]->vibrationLeft, 1.0f);
  EXPECT_EQ(g_Gamepads[0]->vibrationRight, 0.0f);
}

}  // namespace
