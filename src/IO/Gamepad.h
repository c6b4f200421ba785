// Gamepad device records: one pad's buttons and axes as reals, with the
// previous refresh's buttons so that pressed and released can be told.
#pragma once

#include <cstdint>

class CGamepad {
 public:
  CGamepad() = default;
  ~CGamepad() { Free(); }
  CGamepad(const CGamepad&) = delete;
  CGamepad& operator=(const CGamepad&) = delete;

  void Init(int32_t buttons, int32_t axes);
  void Free();
  void Reset();
  void SetCounts(int32_t buttons, int32_t axes);
  void ClearValues();
  void SetConnected(bool connected);
  void SetDescription(const char* text);
  // New values: the current buttons become the previous ones.
  void Update(const float* buttons, const float* axes);

  int32_t ButtonCount() const { return connected ? buttonCount : 0; }
  int32_t AxisCount() const { return connected ? axisCount : 0; }
  bool ButtonDown(int32_t i) const;
  bool ButtonPressed(int32_t i) const;
  bool ButtonReleased(int32_t i) const;
  float ButtonValue(int32_t i) const;
  double AxisValue(int32_t i) const;
  void SetVibration(float left, float right);

  bool connected = false;
  int32_t buttonCount = 0;
  int32_t axisCount = 0;
  float* previousButtons = nullptr;
  float* buttons = nullptr;
  float* axes = nullptr;
  float buttonThreshold = 0.5f;
  float axisDeadZone = 0.0f;
  float vibrationLeft = 0.0f;
  float vibrationRight = 0.0f;
  char description[512] = {};
};

// The device table: one record per slot (null for an empty slot).
extern int32_t g_GamepadCount;
extern CGamepad** g_Gamepads;
// Resizes the table; new slots are empty.  Shrinking does not delete the
// records of the slots dropped (the caller deletes them first).
void Gamepad_SetCount(int32_t n);

// The platform's gamepad layer.  On this platform it makes 4 pads of 16
// buttons and 4 axes that never connect, reports pads as unsupported and
// polls nothing.
//
// GamePad_Init fills the table (a table made before is deleted first);
// GamePad_Quit deletes every pad and empties it.  GamePad_Update is the
// per-step refresh of the input update, GamePad_Poll the refresh on demand
// that the reading built-ins ask for where pads are not event-driven.
void GamePad_Init();
void GamePad_Quit();
void GamePad_Update();
bool GamePad_IsSupported();
void GamePad_Poll();
// The pad's own number of a button or an axis of the built-ins.
int32_t GamePad_MapButton(int32_t device, int32_t button);
int32_t GamePad_MapAxis(int32_t device, int32_t axis);
// The joystick event phase of a step; nothing on this platform.
void Joystick_DispatchEvents();
