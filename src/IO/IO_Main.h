// The input state that game code reads: keyboard and up to five mouse
// devices, refreshed once per step from the platform's input layer or from a
// playback file, optionally recorded to a file, and the on-screen virtual
// buttons that map touches to keys or mouse buttons.
#pragma once

#include <cstdint>

struct CValue;
#include <cstdio>

class IniFile;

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

// --- Keyboard (keys 0..255; outside that getters answer 0, setters do nothing)
// What the setters (and IO_Clear) write into the typed text, the last
// character and the last and current key stays until the player types or
// presses again: the platform's poll copies only what the player changed.

bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
void IO_ClearKey(int key);
int IO_GetLastKey();
void IO_SetLastKey(int key);
int IO_GetKey();
void IO_SetKey(int key);
uint16_t IO_GetLastChar();
// Stores the low byte of the value sign-extended to 16 bits.
void IO_SetLastChar(int value);
// The typed text as UTF-8, valid until the next call.
const char* IO_GetKeyboardString();
// Decodes UTF-8 (null: empty) into at most 1024 characters.
void IO_SetKeyboardString(const char* text);
void IO_ClearKeyboardString();
// A key through the key map (keys outside 0..255 pass unchanged).
int IO_MapKey(int key);
void IO_SetKeyMap(int key, int target);
void IO_ResetKeyMap();
// A key from an options.ini name: a "VK_" constant's value (0 when there is
// none), 0 for an "MB_" name, else the first character's byte (0 for white
// space).
int IO_KeyCodeFromName(const char* name);
// The constants by name without regard to case that the key names above
// read; installed by the constant table when its code starts (unset: no
// constant is found).
extern const CValue* (*g_IOFindConstant)(const char* name);

// --- Mouse (device 0..4, button 1..3; outside those getters answer 0) -------

bool IO_MouseButtonDown(int button, int device);
bool IO_MouseButtonPressed(int button, int device);
bool IO_MouseButtonReleased(int button, int device);
bool IO_MouseWheelUp(int device);
bool IO_MouseWheelDown(int device);
int IO_GetMouseButton(int device);
int IO_GetMouseLastButton(int device);
// A button outside 1..3 is ignored.
void IO_SetMouseButton(int button, int device);
void IO_SetMouseLastButton(int button, int device);
void IO_ClearMouseButton(int button, int device);
void IO_ClearMouseDevice(int device);
// The value of an "MB_" constant, else 0.
int IO_MouseButtonFromName(const char* name);

// --- Whole state and life cycle -----------------------------------------------

// Start-up: clears the state, sets the identity key map, opens the record
// or playback file, empties the virtual buttons.
void IO_Init();
// Shutdown: the gamepad layer's end, the record file, the virtual buttons.
void IO_End();
// Empties the typed text, last key, current key, last character, the key
// arrays, and mouse device 0's buttons, flags and wheel.
void IO_Clear();
// Clears the one-step flags (pressed, released, wheel) before a new step.
void IO_ClearStepFlags();
// Once per step: the one-step flags cleared, then the state refreshed from
// the playback file or the platform, then recorded.
void IO_Update();
// The refresh alone: platform poll, gamepad hook, virtual buttons.
void IO_PollInput();

// --- Record and playback -----------------------------------------------------------

constexpr int32_t kInputFrameSize = 2939;
extern FILE* g_InputRecordFile;
// One frame of the record file; false at the end of the file (or without
// one).  A frame is read whole before any of it reaches the state, so a
// short last frame ends the playback and changes nothing.
bool IO_ReadRecordFrame();
void IO_WriteRecordFrame();
// The frame of the current state, field by field, little-endian.
void IO_EncodeFrame(uint8_t frame[kInputFrameSize]);
void IO_DecodeFrame(const uint8_t frame[kInputFrameSize]);
// Closes the record file (shutdown, tests).
void IO_CloseRecordFile();

// --- Virtual buttons -------------------------------------------------------------

struct VirtualButton {
  uint16_t flags;  // bit 0 in use, bit 1 shown
  uint16_t slot;
  int32_t x, y, right, bottom, w, h, u, v;
  int32_t key;
  int32_t button;
};
constexpr int32_t kVirtualButtons = 128;
extern VirtualButton* g_VirtualButtons;  // kVirtualButtons slots, or null before IO_Init

struct TouchPoint {
  int32_t state;  // negative while touching
  int32_t x, y;
  int32_t unused[2];
};
extern TouchPoint g_TouchPoints[128];
extern uint32_t g_VirtualButtonMask;
extern char* g_VirtualButtonTexture;
extern int32_t g_ClickOnTap;
// The GUI layer's size; -1 means the screen target's.
extern int32_t g_GuiWidth, g_GuiHeight;

void IO_LoadVirtualButtons(IniFile* ini);
void IO_ReadTapOptions(IniFile* ini);
VirtualButton* IO_FindFreeVirtualKey();
void IO_DeleteVirtualKey(int index);
void IO_ClearVirtualKeys();
void IO_UpdateVirtualButtons();
void IO_DrawVirtualButtons();
