/*
 * Keeps each pad's button and axis readings as float arrays allocated through MemoryManager, and
 * the device table as a growable array of pad pointers. Init, or SetCounts alone, sizes the
 * arrays. Each Update first copies the current buttons into the previous ones and then takes the
 * new values, so ButtonPressed and ButtonReleased compare two consecutive refreshes against
 * buttonThreshold. Disconnecting zeroes the values but keeps the arrays.
 */
#include "IO/Gamepad.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Platform/MemoryManager.h"

int32_t g_GamepadCount = 0;
CGamepad** g_Gamepads = nullptr;

namespace {

// Resizes a value array, new elements 0.
void Resize(float** values, int32_t oldCount, int32_t count) {
  float* fresh = count > 0 ? static_cast<float*>(MemoryManager::Alloc(count * 4, __FILE__, __LINE__, true)) : nullptr;
  // Copies the smaller of the two counts, so growing keeps every old value and shrinking drops the
  // tail: going from 16 to 10 buttons keeps the first 10.
  if (*values != nullptr && fresh != nullptr)
    std::memcpy(fresh, *values, static_cast<size_t>(oldCount < count ? oldCount : count) * 4);
  if (*values != nullptr) MemoryManager::Free(*values);
  *values = fresh;
}

bool InRange(int32_t i, int32_t count) { return i >= 0 && i < count; }

}  // namespace

void CGamepad::Init(int32_t nButtons, int32_t nAxes) {
  // Reset zeroes both counts, so the SetCounts that follows always allocates fresh zeroed arrays
  // instead of keeping old values.
  Free();
  Reset();
  SetCounts(nButtons, nAxes);
}

void CGamepad::Free() {
  for (float** values : {&previousButtons, &buttons, &axes}) {
    if (*values != nullptr) MemoryManager::Free(*values);
    *values = nullptr;
  }
}

void CGamepad::Reset() {
  Free();
  connected = false;
  buttonCount = axisCount = 0;
  buttonThreshold = 0.5f;
  axisDeadZone = 0.0f;
  vibrationLeft = vibrationRight = 0.0f;
  description[0] = '\0';
}

void CGamepad::SetCounts(int32_t nButtons, int32_t nAxes) {
  if (nButtons < 0) nButtons = 0;
  if (nAxes < 0) nAxes = 0;
  // The null test covers arrays released by Free, which leaves the counts unchanged; without it,
  // SetCounts with the same counts after Free would leave null arrays that Update copies into.
  if (nButtons != buttonCount || (nButtons > 0 && buttons == nullptr)) {
    // Both button arrays are resized together so that each holds buttonCount entries, which the
    // pressed and released tests index in step.
    Resize(&previousButtons, buttonCount, nButtons);
    Resize(&buttons, buttonCount, nButtons);
    buttonCount = nButtons;
  }
  if (nAxes != axisCount || (nAxes > 0 && axes == nullptr)) {
    Resize(&axes, axisCount, nAxes);
    axisCount = nAxes;
  }
}

void CGamepad::ClearValues() {
  if (previousButtons != nullptr) std::memset(previousButtons, 0, static_cast<size_t>(buttonCount) * 4);
  if (buttons != nullptr) std::memset(buttons, 0, static_cast<size_t>(buttonCount) * 4);
  if (axes != nullptr) std::memset(axes, 0, static_cast<size_t>(axisCount) * 4);
}

void CGamepad::SetConnected(bool value) {
  connected = value;
  if (!value) ClearValues();
}

void CGamepad::SetDescription(const char* text) {
  // An unchanged text is skipped; longer text is cut to 511 characters plus the terminator.
  if (text == nullptr || std::strncmp(text, description, sizeof description) == 0) return;
  std::strncpy(description, text, sizeof description - 1);
  description[sizeof description - 1] = '\0';
}

// The caller's arrays must hold at least buttonCount and axisCount floats. A null newButtons still
// moves the current values into the previous ones, so a press from the last refresh stops
// reporting as pressed.
void CGamepad::Update(const float* newButtons, const float* newAxes) {
  if (buttonCount > 0) {
    std::memcpy(previousButtons, buttons, static_cast<size_t>(buttonCount) * 4);
    if (newButtons != nullptr) std::memcpy(buttons, newButtons, static_cast<size_t>(buttonCount) * 4);
  }
  if (axisCount > 0 && newAxes != nullptr) std::memcpy(axes, newAxes, static_cast<size_t>(axisCount) * 4);
}

bool CGamepad::ButtonDown(int32_t i) const { return InRange(i, buttonCount) && buttons[i] >= buttonThreshold; }
bool CGamepad::ButtonPressed(int32_t i) const {
  // True only on the refresh that crosses the threshold upward: with threshold 0.5, previous 0.3
  // and current 0.8 it is true, and after the next Update with 0.8 again it is false.
  return InRange(i, buttonCount) && buttons[i] >= buttonThreshold && previousButtons[i] < buttonThreshold;
}
bool CGamepad::ButtonReleased(int32_t i) const {
  return InRange(i, buttonCount) && buttons[i] < buttonThreshold && previousButtons[i] >= buttonThreshold;
}
float CGamepad::ButtonValue(int32_t i) const { return InRange(i, buttonCount) ? buttons[i] : 0.0f; }

double CGamepad::AxisValue(int32_t i) const {
  if (!InRange(i, axisCount)) return 0.0;
  const double v = axes[i], d = axisDeadZone;
  if (d <= 0.0) return v;
  if (std::fabs(v) < d) return 0.0;
  // Readings outside the dead zone are rescaled to still reach 1: with dead zone 0.2, -0.6 gives
  // -(0.4 / 0.8) = -0.5, 1.0 gives 1.0, and 0.1 gives 0.
  return (v >= 0.0 ? 1.0 : -1.0) * (std::fabs(v) - d) / (1.0 - d);
}

void CGamepad::SetVibration(float left, float right) {
  auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
  vibrationLeft = clamp(left);
  vibrationRight = clamp(right);
}

void Gamepad_SetCount(int32_t n) {
  if (n < 0) n = 0;
  if (n == g_GamepadCount) return;
  // The table is value-initialised, so new slots start null. The first min(old, n) pointers are
  // carried over.
  CGamepad** table = n > 0 ? new CGamepad*[static_cast<size_t>(n)]() : nullptr;
  for (int32_t i = 0; i < n && i < g_GamepadCount; ++i) table[i] = g_Gamepads[i];
  delete[] g_Gamepads;
  g_Gamepads = table;
  g_GamepadCount = n;
}
