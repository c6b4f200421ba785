// The Linux keyboard and mouse input layer: X key symbols become the
// system's virtual-key codes, and the platform's own copy of the input state
// is copied into the game's input state once per step.
#pragma once

#include <cstdint>

// What the player changed since the last poll: only those values are copied
// into the game's input state, so a value that game code wrote (or that
// io_clear emptied) stays until the player types or presses again.
enum PlatformInputChange : uint8_t {
  kTypedTextChanged = 1,
  kLastCharChanged = 2,
  kLastKeyChanged = 4,
  kCurrentKeyChanged = 8,
};

struct PlatformInputState {
  uint16_t typed[1025];
  int32_t typedLength;  // characters in typed while kTypedTextChanged is set
  uint16_t lastChar;
  int32_t lastKey, currentKey;
  uint8_t held[256], pressed[256], released[256];
  int32_t lastButton, currentButton;
  uint8_t buttonHeld[4], buttonPressed[4], buttonReleased[4];  // index 1..3
  uint8_t wheelUp, wheelDown;
  int32_t pointerX, pointerY;  // window pixels
  bool firstPoll;
  uint8_t changed;  // PlatformInputChange bits
};
extern PlatformInputState PlatformInput;

int KeySymToVirtualKey(unsigned long keysym, int typedByte);
void Platform_KeyDown(unsigned long keysym, int unused, int typedByte);
// The text a key press typed (UTF-8, null or empty for keys that type
// nothing): each character goes to the last character and, from a blank up,
// to the typed text; a backspace deletes the text's last character.
void Platform_KeyTyped(unsigned long keysym, const char* text);
void Platform_KeyUp(unsigned long keysym, int unused, int typedByte);
void Platform_MouseDown(int button, int x, int y);
void Platform_MouseUp(int button, int x, int y);
void Platform_SetMousePosition(int x, int y);
// Copies the platform's input into the game's input state (once per step).
void IO_PollPlatform();
// Game code wrote these values (PlatformInputChange bits) of the input
// state: what the player changed before that and was not polled yet is
// dropped, so the game's value stands.
void Platform_DropInputChanges(uint8_t changes);
// Back to the start state (start-up, tests).
void Platform_ResetInput();
// Forgets every key and button held, pressed or released since the last
// poll, keeping the pointer.  A modal dialog takes the keyboard and mouse, so
// releases during it never reach the game window; without this a key held
// when the box opened would stay held, and its next press would not count.
void Platform_ForgetKeysAndButtons();
