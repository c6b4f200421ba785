// The input state and its accessors.
#include "IO/IO_Main.h"

#include <cstring>

InputState g_InputState;
int32_t keyboardStringLength = 0;
int32_t g_KeyMap[256];

namespace {

struct KeyMapInit {
  KeyMapInit() { IO_ResetKeyMap(); }
} s_KeyMapInit;

int MouseIndex(int button, int device) {
  if (button < 1 || button > 3 || device < 0 || device > 4) return -1;
  return device * 3 + button - 1;
}

}  // namespace

void IO_ResetKeyMap() {
  for (int i = 0; i < 256; ++i) g_KeyMap[i] = i;
}

void IO_Clear() {
  memset(&g_InputState, 0, sizeof g_InputState);
  keyboardStringLength = 0;
  IO_ResetKeyMap();
}

int IO_MapKey(int key) { return key >= 0 && key < 256 ? g_KeyMap[key] : key; }

void IO_ClearStepFlags() {
  memset(g_InputState.keyPressed, 0, sizeof g_InputState.keyPressed);
  memset(g_InputState.keyReleased, 0, sizeof g_InputState.keyReleased);
  memset(g_InputState.mousePressed, 0, sizeof g_InputState.mousePressed);
  memset(g_InputState.mouseReleased, 0, sizeof g_InputState.mouseReleased);
  memset(g_InputState.wheelUp, 0, sizeof g_InputState.wheelUp);
  memset(g_InputState.wheelDown, 0, sizeof g_InputState.wheelDown);
}

bool IO_KeyDown(int key) { return key >= 0 && key < 256 && g_InputState.keyDown[key]; }
bool IO_KeyPressed(int key) { return key >= 0 && key < 256 && g_InputState.keyPressed[key]; }
bool IO_KeyReleased(int key) { return key >= 0 && key < 256 && g_InputState.keyReleased[key]; }

bool IO_MouseButtonDown(int button, int device) {
  int i = MouseIndex(button, device);
  return i >= 0 && g_InputState.mouseDown[i];
}
bool IO_MouseButtonPressed(int button, int device) {
  int i = MouseIndex(button, device);
  return i >= 0 && g_InputState.mousePressed[i];
}
bool IO_MouseButtonReleased(int button, int device) {
  int i = MouseIndex(button, device);
  return i >= 0 && g_InputState.mouseReleased[i];
}
int IO_GetMouseButton(int device) { return device >= 0 && device < 5 ? g_InputState.mouseButton[device] : 0; }
