// The Gamepad group: the gamepad_* built-ins over the pad table of the input
// layer.  Device, button and axis numbers are rounded.  Too few arguments
// are reported through the plain error output; a device outside the table
// answers the default without a word.
#include "Code/Code_Error.h"
#include "Function/Function_Args.h"
#include "Function/Function_Services.h"
#include "IO/Gamepad.h"

namespace {

// Expands to the common built-in signature; the handlers below that ignore argc and args cast them
// to void.
#define HANDLER(name) void name(CValue& result, CInstance*, CInstance*, int argc, CValue* args)

// The pad of argument 0 after the count check, or null (the result keeps its
// default).
CGamepad* Pad(int argc, const CValue* args, int needed) {
  // The count check comes first and is the only case that shows an error.
  if (argc < needed) {
    Error_Show("Wrong number of arguments to function or script.", false);
    return nullptr;
  }
  // The device number is rounded; anything outside 0 to g_GamepadCount - 1 gives null without a
  // message.
  const int32_t device = ArgInt(argc, args, 0);
  if (device < 0 || device >= g_GamepadCount) return nullptr;
  return g_Gamepads[device];
}

// Where pads are not event-driven the reading built-ins refresh them first.
void PollIfNeeded() {
  // Polling happens only when GamePad_IsSupported answers false.
  if (!GamePad_IsSupported()) GamePad_Poll();
}

// Flags are answered as 1 or 0.
void Answer(CValue& result, bool flag) { result.SetReal(flag ? 1.0 : 0.0); }

HANDLER(F_GamepadIsSupported) {
  (void)argc;
  (void)args;
  Answer(result, GamePad_IsSupported());
}

HANDLER(F_GamepadGetDeviceCount) {
  (void)argc;
  (void)args;
  result.SetReal(g_GamepadCount);
}

HANDLER(F_GamepadIsConnected) {
  result.SetReal(0.0);
  // The result is set to 0 first so a missing pad answers 0.
  if (CGamepad* pad = Pad(argc, args, 1)) Answer(result, pad->connected);
}

HANDLER(F_GamepadGetDescription) {
  // The result starts as SetString(nullptr), which is what a missing pad leaves.
  result.SetString(nullptr);
  if (CGamepad* pad = Pad(argc, args, 1)) result.SetString(pad->description);
}

HANDLER(F_GamepadGetButtonThreshold) {
  result.SetReal(0.0);
  if (CGamepad* pad = Pad(argc, args, 1)) result.SetReal(pad->buttonThreshold);
}

// A threshold or dead zone of 0 to 1 (as a float), else the message and no
// change.
void SetLimit(CValue& result, int argc, const CValue* args, float CGamepad::*field, const char* message) {
  // The member pointer lets one routine set either field; both need the device and the value. A
  // value below 0 or above 1 shows message and leaves the field unchanged, so 1.0 is accepted and
  // 1.01 is not.
  result.SetReal(0.0);
  CGamepad* pad = Pad(argc, args, 2);
  if (pad == nullptr) return;
  const float value = ArgFloat(argc, args, 1);
  if (value < 0.0f || value > 1.0f) {
    Error_Show(message, false);
    return;
  }
  pad->*field = value;
}

HANDLER(F_GamepadSetButtonThreshold) {
  SetLimit(result, argc, args, &CGamepad::buttonThreshold, "Button threshold is outside the accepted range");
}

HANDLER(F_GamepadGetAxisDeadzone) {
  result.SetReal(0.0);
  if (CGamepad* pad = Pad(argc, args, 1)) result.SetReal(pad->axisDeadZone);
}

HANDLER(F_GamepadSetAxisDeadzone) {
  SetLimit(result, argc, args, &CGamepad::axisDeadZone, "Axis dead zone is outside the accepted range");
}

HANDLER(F_GamepadButtonCount) {
  result.SetReal(0.0);
  if (CGamepad* pad = Pad(argc, args, 1)) result.SetReal(pad->ButtonCount());
}

HANDLER(F_GamepadAxisCount) {
  result.SetReal(0.0);
  if (CGamepad* pad = Pad(argc, args, 1)) result.SetReal(pad->AxisCount());
}

// The pad and the pad's own button number for (device, button).
CGamepad* ButtonOf(int argc, const CValue* args, int32_t* button) {
  // The pads are polled before the device is looked up, so a check reads the current state.
  PollIfNeeded();
  CGamepad* pad = Pad(argc, args, 2);
  // GamePad_MapButton turns the device and button number into the pad's own button index; button
  // is written only when the pad exists.
  if (pad != nullptr) *button = GamePad_MapButton(ArgInt(argc, args, 0), ArgInt(argc, args, 1));
  return pad;
}

HANDLER(F_GamepadButtonCheck) {
  result.SetReal(0.0);
  // button is only read when ButtonOf found a pad, so its initial 0 is never used for a lookup.
  int32_t button = 0;
  if (CGamepad* pad = ButtonOf(argc, args, &button)) Answer(result, pad->ButtonDown(button));
}

HANDLER(F_GamepadButtonCheckPressed) {
  result.SetReal(0.0);
  int32_t button = 0;
  if (CGamepad* pad = ButtonOf(argc, args, &button)) Answer(result, pad->ButtonPressed(button));
}

HANDLER(F_GamepadButtonCheckReleased) {
  result.SetReal(0.0);
  int32_t button = 0;
  if (CGamepad* pad = ButtonOf(argc, args, &button)) Answer(result, pad->ButtonReleased(button));
}

HANDLER(F_GamepadButtonValue) {
  result.SetReal(0.0);
  int32_t button = 0;
  if (CGamepad* pad = ButtonOf(argc, args, &button)) result.SetReal(pad->ButtonValue(button));
}

HANDLER(F_GamepadAxisValue) {
  result.SetReal(0.0);
  PollIfNeeded();
  CGamepad* pad = Pad(argc, args, 2);
  if (pad == nullptr) return;
  // The axis is mapped with the device just as buttons are in ButtonOf.
  result.SetReal(pad->AxisValue(GamePad_MapAxis(ArgInt(argc, args, 0), ArgInt(argc, args, 1))));
}

HANDLER(F_GamepadSetVibration) {
  result.SetReal(0.0);
  PollIfNeeded();
  // Arguments 1 and 2 go to SetVibration as single-precision reals without a range check.
  if (CGamepad* pad = Pad(argc, args, 3)) pad->SetVibration(ArgFloat(argc, args, 1), ArgFloat(argc, args, 2));
}

}  // namespace

void InitGamepadFunctions() {
  // Each row pairs a built-in name with its handler and the argument count it is registered with.
  struct Row {
    const char* name;
    FunctionHandler handler;
    int32_t argc;
  };
  static const Row kRows[] = {
      {"gamepad_is_supported", F_GamepadIsSupported, 0},
      {"gamepad_get_device_count", F_GamepadGetDeviceCount, 0},
      {"gamepad_is_connected", F_GamepadIsConnected, 1},
      {"gamepad_get_description", F_GamepadGetDescription, 1},
      {"gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1},
      {"gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2},
      {"gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1},
      {"gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2},
      {"gamepad_button_count", F_GamepadButtonCount, 1},
      {"gamepad_axis_count", F_GamepadAxisCount, 1},
      {"gamepad_button_check", F_GamepadButtonCheck, 2},
      {"gamepad_button_check_pressed", F_GamepadButtonCheckPressed, 2},
      {"gamepad_button_check_released", F_GamepadButtonCheckReleased, 2},
      {"gamepad_button_value", F_GamepadButtonValue, 2},
      {"gamepad_axis_value", F_GamepadAxisValue, 2},
      {"gamepad_set_vibration", F_GamepadSetVibration, 3},
  };
  // Rows are registered in table order before the input layer is set up by GamePad_Init.
  for (const Row& row : kRows) Code_Function_Add(row.name, row.handler, row.argc);
  GamePad_Init();
}
