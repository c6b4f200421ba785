// The input state, its accessors and its life cycle.
#include "IO/IO_Main.h"

#include <cstring>

#include "Base/UTF8.h"
#include "IO/Gamepad.h"
#include "IO/Linux/InputM.h"
#include "Platform/Numbers.h"
#include "Support/Code_Value.h"
#include "Support/Support_RunOptions.h"

InputState g_InputState;
int32_t keyboardStringLength = 0;
// Identity until IO_SetKeyMap changes an entry.
int32_t g_KeyMap[256];

// Stays null until it is set; every prefixed name then reads as 0.
const CValue* (*g_IOFindConstant)(const char* name) = nullptr;

namespace {

// Runs at static initialisation, so IO_MapKey returns keys unchanged even before IO_Init.
struct KeyMapInit {
  KeyMapInit() { IO_ResetKeyMap(); }
} s_KeyMapInit;

bool KeyOk(int key) { return key >= 0 && key < 256; }

// Packs buttons 1 to 3 of devices 0 to 4 three per device: device 2, button 3 gives 2*3+3-1 = 8,
// and the range is 0 to 14.
int MouseIndex(int button, int device) {
  if (button < 1 || button > 3 || device < 0 || device > 4) return -1;
  return device * 3 + button - 1;
}

bool DeviceOk(int device) { return device >= 0 && device < 5; }

// Room for 1024 three-byte characters and the terminator.
char s_KeyboardStringUtf8[1024 * 3 + 1];

// The value of a constant whose name starts with prefix, looked up without
// regard to case; false when the name has another prefix.
bool PrefixedConstant(const char* name, const char* prefix, int* value) {
  if (strncmp(name, prefix, strlen(prefix)) != 0) return false;
  // A missing lookup or an unknown name still counts as a match and yields 0, so the caller stops
  // there rather than trying the name another way.
  const CValue* constant = g_IOFindConstant != nullptr ? g_IOFindConstant(name) : nullptr;
  *value = constant != nullptr ? Num::RoundToInt32(constant->val) : 0;
  return true;
}

}  // namespace

// --- Keyboard -------------------------------------------------------------------

bool IO_KeyDown(int key) { return KeyOk(key) && g_InputState.keyDown[key]; }
bool IO_KeyPressed(int key) { return KeyOk(key) && g_InputState.keyPressed[key]; }
bool IO_KeyReleased(int key) { return KeyOk(key) && g_InputState.keyReleased[key]; }

void IO_ClearKey(int key) {
  if (!KeyOk(key)) return;
  g_InputState.keyDown[key] = 0;
  g_InputState.keyPressed[key] = 0;
  g_InputState.keyReleased[key] = 0;
}

int IO_GetLastKey() { return g_InputState.lastKey; }
void IO_SetLastKey(int key) {
  if (!KeyOk(key)) return;
  g_InputState.lastKey = key;
  Platform_DropInputChanges(kLastKeyChanged);
}
int IO_GetKey() { return g_InputState.currentKey; }
void IO_SetKey(int key) {
  if (!KeyOk(key)) return;
  g_InputState.currentKey = key;
  Platform_DropInputChanges(kCurrentKeyChanged);
}
uint16_t IO_GetLastChar() { return g_InputState.lastChar; }
void IO_SetLastChar(int value) {
  // Only the low byte is kept, sign-extended through int8 and int16 before it is stored unsigned:
  // 0x41 gives 0x0041, 0xE9 gives 0xFFE9, and 0x141 gives 0x0041.
  g_InputState.lastChar = static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(value & 0xFF)));
  Platform_DropInputChanges(kLastCharChanged);
}

// The text lives in one static buffer that the next call overwrites, so callers that keep it must
// copy it. Reading stops at the first zero unit, not at keyboardStringLength.
const char* IO_GetKeyboardString() {
  char* out = s_KeyboardStringUtf8;
  for (int i = 0; i < 1024 && g_InputState.keyboardString[i] != 0; ++i)
    UTF8_Encode(&out, g_InputState.keyboardString[i]);
  *out = '\0';
  return s_KeyboardStringUtf8;
}

void IO_SetKeyboardString(const char* text) {
  int n = 0;
  if (text != nullptr) {
    const char* cursor = text;
    // Stops after 1024 units or at a decoded 0; a null text leaves the string empty.
    while (n < 1024 && *cursor != '\0') {
      const uint16_t code = UTF8_Decode(&cursor);
      if (code == 0) break;
      g_InputState.keyboardString[n++] = code;
    }
  }
  // The terminator goes at index n, which reaches 1024 when the text fills the limit.
  g_InputState.keyboardString[n] = 0;
  keyboardStringLength = n;
  Platform_DropInputChanges(kTypedTextChanged);
}

void IO_ClearKeyboardString() {
  g_InputState.keyboardString[0] = 0;
  keyboardStringLength = 0;
  Platform_DropInputChanges(kTypedTextChanged);
}

// Codes outside 0 to 255 pass through unchanged rather than being rejected.
int IO_MapKey(int key) { return KeyOk(key) ? g_KeyMap[key] : key; }
void IO_SetKeyMap(int key, int target) {
  if (KeyOk(key)) g_KeyMap[key] = target;
}
void IO_ResetKeyMap() {
  for (int i = 0; i < 256; ++i) g_KeyMap[i] = i;
}

// VK_ names come from the constant table, and MB_ names give 0 because they name mouse buttons.
// Any other name gives the code of its first byte, so "A" and "Apple" both give 65, while a
// leading blank gives 0.
int IO_KeyCodeFromName(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  int value = 0;
  if (PrefixedConstant(name, "VK_", &value)) return value;
  if (strncmp(name, "MB_", 3) == 0) return 0;
  const unsigned char c = static_cast<unsigned char>(name[0]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 0;
  return c;
}

// --- Mouse -----------------------------------------------------------------------

bool IO_MouseButtonDown(int button, int device) {
  const int i = MouseIndex(button, device);
  return i >= 0 && g_InputState.mouseDown[i];
}
bool IO_MouseButtonPressed(int button, int device) {
  const int i = MouseIndex(button, device);
  return i >= 0 && g_InputState.mousePressed[i];
}
bool IO_MouseButtonReleased(int button, int device) {
  const int i = MouseIndex(button, device);
  return i >= 0 && g_InputState.mouseReleased[i];
}
bool IO_MouseWheelUp(int device) { return DeviceOk(device) && g_InputState.wheelUp[device]; }
bool IO_MouseWheelDown(int device) { return DeviceOk(device) && g_InputState.wheelDown[device]; }
int IO_GetMouseButton(int device) { return DeviceOk(device) ? g_InputState.mouseButton[device] : 0; }
int IO_GetMouseLastButton(int device) { return DeviceOk(device) ? g_InputState.mouseLastButton[device] : 0; }

// Only 1 to 3 are accepted, so this cannot set 0; IO_ClearMouseDevice writes 0 directly.
void IO_SetMouseButton(int button, int device) {
  if (DeviceOk(device) && button >= 1 && button <= 3) g_InputState.mouseButton[device] = button;
}
void IO_SetMouseLastButton(int button, int device) {
  if (DeviceOk(device) && button >= 1 && button <= 3) g_InputState.mouseLastButton[device] = button;
}

void IO_ClearMouseButton(int button, int device) {
  const int i = MouseIndex(button, device);
  if (i < 0) return;
  g_InputState.mouseDown[i] = 0;
  g_InputState.mousePressed[i] = 0;
  g_InputState.mouseReleased[i] = 0;
}

void IO_ClearMouseDevice(int device) {
  if (!DeviceOk(device)) return;
  g_InputState.mouseLastButton[device] = 0;
  g_InputState.mouseButton[device] = 0;
  for (int b = 1; b <= 3; ++b) IO_ClearMouseButton(b, device);
  g_InputState.wheelUp[device] = 0;
  g_InputState.wheelDown[device] = 0;
}

int IO_MouseButtonFromName(const char* name) {
  int value = 0;
  // Only the low byte of the constant is kept: 257 gives 1.
  if (name != nullptr && PrefixedConstant(name, "MB_", &value)) return value & 0xFF;
  return 0;
}

// --- Life cycle ---------------------------------------------------------------------

void IO_Clear() {
  // Only mouse device 0 is cleared; other devices keep their state.
  IO_ClearKeyboardString();
  g_InputState.lastKey = 0;
  g_InputState.currentKey = 0;
  g_InputState.lastChar = 0;
  Platform_DropInputChanges(kLastKeyChanged | kCurrentKeyChanged | kLastCharChanged);
  memset(g_InputState.keyDown, 0, sizeof g_InputState.keyDown);
  memset(g_InputState.keyPressed, 0, sizeof g_InputState.keyPressed);
  memset(g_InputState.keyReleased, 0, sizeof g_InputState.keyReleased);
  IO_ClearMouseDevice(0);
}

// Only one-step edges and wheel flags are cleared; held states such as keyDown and mouseDown carry
// over to the next step.
void IO_ClearStepFlags() {
  memset(g_InputState.keyPressed, 0, sizeof g_InputState.keyPressed);
  memset(g_InputState.keyReleased, 0, sizeof g_InputState.keyReleased);
  memset(g_InputState.mousePressed, 0, sizeof g_InputState.mousePressed);
  memset(g_InputState.mouseReleased, 0, sizeof g_InputState.mouseReleased);
  memset(g_InputState.wheelUp, 0, sizeof g_InputState.wheelUp);
  memset(g_InputState.wheelDown, 0, sizeof g_InputState.wheelDown);
}

void IO_Init() {
  memset(g_TouchPoints, 0, sizeof g_TouchPoints);
  IO_Clear();
  IO_ResetKeyMap();
  // Closed before any reopen, so a second IO_Init does not keep the earlier file open.
  IO_CloseRecordFile();
  // Playback wins over recording; either needs a file name.
  if (g_PlaybackInput) g_RecordInput = false;
  if ((g_RecordInput || g_PlaybackInput) && g_InputRecordFileName != nullptr) {
    // Playback reads an existing file, while recording creates or truncates one; a failed open
    // leaves the file null.
    g_InputRecordFile = fopen(g_InputRecordFileName, g_PlaybackInput ? "rb" : "w+b");
    // Unbuffered, so each frame goes straight to the file.
    if (g_InputRecordFile != nullptr) setvbuf(g_InputRecordFile, nullptr, _IONBF, 0);
  }
  // Allocated once and reused by later calls, then zeroed, with each button's slot set to its own
  // index.
  if (g_VirtualButtons == nullptr) g_VirtualButtons = new VirtualButton[kVirtualButtons];
  memset(g_VirtualButtons, 0, sizeof(VirtualButton) * kVirtualButtons);
  for (int i = 0; i < kVirtualButtons; ++i) g_VirtualButtons[i].slot = static_cast<uint16_t>(i);
  g_VirtualButtonMask = 0;
}

void IO_End() {
  GamePad_Quit();
  IO_CloseRecordFile();
  // Set to null afterwards so that a later IO_Init allocates the buttons again.
  delete[] g_VirtualButtons;
  g_VirtualButtons = nullptr;
}

void IO_PollInput() {
  IO_PollPlatform();
  GamePad_Update();
  // Virtual buttons are updated last, after the platform input and the pads have been refreshed.
  IO_UpdateVirtualButtons();
}

void IO_Update() {
  // Edges are cleared before the refresh so that this step's pressed and released flags come only
  // from this frame. IO_Init turns recording off under playback, so a step normally either reads a
  // frame or writes one.
  IO_ClearStepFlags();
  if (g_PlaybackInput) IO_ReadRecordFrame();
  else IO_PollInput();
  if (g_RecordInput) IO_WriteRecordFrame();
}
