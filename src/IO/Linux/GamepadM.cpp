// The gamepad layer of this platform: four pads that never connect.  Nothing
// feeds them, so every query answers as for a disconnected pad.
#include "IO/Gamepad.h"

namespace {
constexpr int32_t kPads = 4;
constexpr int32_t kButtons = 16;
constexpr int32_t kAxes = 4;
}  // namespace

void GamePad_Init() {
  GamePad_Quit();
  Gamepad_SetCount(kPads);
  for (int32_t i = 0; i < kPads; ++i) {
    g_Gamepads[i] = new CGamepad();
    g_Gamepads[i]->Init(kButtons, kAxes);
  }
}

void GamePad_Quit() {
  for (int32_t i = 0; i < g_GamepadCount; ++i) {
    delete g_Gamepads[i];  // frees the value arrays with the pad
    g_Gamepads[i] = nullptr;
  }
  Gamepad_SetCount(0);
}

void GamePad_Update() {}
bool GamePad_IsSupported() { return false; }
void GamePad_Poll() {}
int32_t GamePad_MapButton(int32_t, int32_t button) { return button; }
int32_t GamePad_MapAxis(int32_t, int32_t axis) { return axis; }
void Joystick_DispatchEvents() {}
