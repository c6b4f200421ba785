// The input state that game code reads: keyboard and up to five mouse
// devices, refreshed once per step from the platform's input layer.
#pragma once

#include <cstdint>

struct InputState {
  uint16_t lastChar;
  uint16_t keyboardString[1025];
  int32_t lastKey;
  int32_t currentKey;
  uint8_t keyDown[256];
  uint8_t keyReleased[256];
  uint8_t keyPressed[256];
  int32_t mouseLastButton[5];
  int32_t mouseButton[5];
  uint8_t mouseDown[15];  // device * 3 + button - 1
  uint8_t mouseReleased[15];
  uint8_t mousePressed[15];
  uint8_t wheelUp[5];
  uint8_t wheelDown[5];
};

extern InputState g_InputState;
extern int32_t keyboardStringLength;
extern int32_t g_KeyMap[256];

// Clears keyboard and mouse state; the key map becomes the identity.
void IO_Clear();
void IO_ResetKeyMap();
// A key through the key map (keys outside 0..255 pass unchanged).
int IO_MapKey(int key);
// Clears the one-step flags (pressed, released, wheel) before a new step.
void IO_ClearStepFlags();

bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
bool IO_MouseButtonDown(int button, int device);
bool IO_MouseButtonPressed(int button, int device);
bool IO_MouseButtonReleased(int button, int device);
int IO_GetMouseButton(int device);
