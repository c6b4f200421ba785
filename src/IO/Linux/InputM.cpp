// Keyboard and mouse input from the X events of the main loop.
#include "IO/Linux/InputM.h"

#include <cctype>
#include <clocale>
#include <cstring>

#include "Base/UTF8.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/IO_Main.h"
#include "Platform/Numbers.h"

PlatformInputState PlatformInput = [] {
  PlatformInputState s{};
  s.firstPoll = true;
  return s;
}();

void Platform_DropInputChanges(uint8_t changes) { PlatformInput.changed &= uint8_t(~changes); }

void Platform_ResetInput() {
  PlatformInput = PlatformInputState{};
  PlatformInput.firstPoll = true;
}

void Platform_ForgetKeysAndButtons() {
  PlatformInputState& p = PlatformInput;
  p.currentKey = 0;
  p.changed |= kCurrentKeyChanged;
  p.currentButton = 0;
  memset(p.held, 0, sizeof p.held);
  memset(p.pressed, 0, sizeof p.pressed);
  memset(p.released, 0, sizeof p.released);
  memset(p.buttonHeld, 0, sizeof p.buttonHeld);
  memset(p.buttonPressed, 0, sizeof p.buttonPressed);
  memset(p.buttonReleased, 0, sizeof p.buttonReleased);
}

int KeySymToVirtualKey(unsigned long k, int typedByte) {
  switch (k) {
    case 0x0020: return 32;
    case 0xFF08: return 8;
    case 0xFF09: return 9;
    case 0xFF0D: return 13;
    case 0xFF13: return 19;
    case 0xFF1B: return 27;
    case 0xFF50: return 36;
    case 0xFF51: return 37;
    case 0xFF52: return 38;
    case 0xFF53: return 39;
    case 0xFF54: return 40;
    case 0xFF55: return 33;
    case 0xFF56: return 34;
    case 0xFF57: return 35;
    case 0xFF63: return 45;
    case 0xFF67: return 18;
    case 0xFFFF: return 46;
    case 0xFF9E: case 0xFFB0: return 96;
    case 0xFF9C: case 0xFFB1: return 97;
    case 0xFF99: case 0xFFB2: return 98;
    case 0xFF9B: case 0xFFB3: return 99;
    case 0xFF96: case 0xFFB4: return 100;
    case 0xFF9D: case 0xFFB5: return 101;
    case 0xFF98: case 0xFFB6: return 102;
    case 0xFF95: case 0xFFB7: return 103;
    case 0xFF97: case 0xFFB8: return 104;
    case 0xFF9A: case 0xFFB9: return 105;
    case 0xFFAA: return 106;
    case 0xFFAB: return 107;
    case 0xFFAD: return 109;
    case 0xFF9F: case 0xFFAE: return 110;
    case 0xFFAF: return 111;
    case 0xFFC8: return 128;
    case 0xFFC9: return 129;
    case 0xFFE1: return 160;
    case 0xFFE2: return 161;
    case 0xFFE3: return 162;
    case 0xFFE4: return 163;
    default: break;
  }
  if (k >= 0xFFBE && k <= 0xFFC7) return int(k - 0xFFBE) + 112;
  int c = int(int8_t(uint8_t(typedByte)));
  // Upper case in the C locale: only a..z change.
  if (c >= 'a' && c <= 'z') c -= 32;
  return c;
}

void Platform_KeyDown(unsigned long keysym, int, int typedByte) {
  int k = IO_MapKey(KeySymToVirtualKey(keysym, typedByte));
  if (k < 0 || k > 255) return;
  PlatformInput.lastKey = PlatformInput.currentKey = k;
  PlatformInput.changed |= kLastKeyChanged | kCurrentKeyChanged;
  if (!PlatformInput.held[k]) PlatformInput.pressed[k] = 1;
  PlatformInput.held[k] = 1;
}

void Platform_KeyUp(unsigned long keysym, int, int typedByte) {
  int k = IO_MapKey(KeySymToVirtualKey(keysym, typedByte));
  if (k < 0 || k > 255) return;
  if (PlatformInput.currentKey == k) {
    PlatformInput.currentKey = 0;
    PlatformInput.changed |= kCurrentKeyChanged;
  }
  // A press since the last poll stays reported: a quick tap between two
  // polls reaches the game as a press and a release in the same step.
  PlatformInput.held[k] = 0;
  PlatformInput.released[k] = 1;
}

namespace {

// The next character of a UTF-8 text as one 16-bit unit, the cursor moved
// past it; a four-byte form (a character beyond 16 bits) is skipped whole
// and reads as 0xFFFF, which is not stored.
uint16_t NextTypedUnit(const char** cursor) {
  const unsigned char lead = static_cast<unsigned char>(**cursor);
  if (lead < 0xF0) return UTF8_Decode(cursor);
  int i = 1;
  while (i < 4 && (*cursor)[i] != '\0') ++i;
  *cursor += i;
  return 0xFFFF;
}

}  // namespace

void Platform_KeyTyped(unsigned long, const char* text) {
  if (text == nullptr || *text == '\0') return;
  PlatformInputState& p = PlatformInput;
  // The first character since the last poll continues the text the game
  // sees now, which game code may have changed or emptied.
  if (!(p.changed & kTypedTextChanged)) {
    int n = 0;
    while (n < 1024 && g_InputState.keyboardString[n] != 0) {
      p.typed[n] = g_InputState.keyboardString[n];
      ++n;
    }
    p.typedLength = n;
  }
  int n = p.typedLength;
  for (const char* cursor = text; *cursor != '\0';) {
    const uint16_t unit = NextTypedUnit(&cursor);
    if (unit == 0 || unit == 0xFFFF) continue;
    p.lastChar = unit;
    p.changed |= kLastCharChanged | kTypedTextChanged;
    if (n > 1022) {
      // A full text restarts with its last character.
      p.typed[0] = p.typed[n - 1];
      n = 1;
    }
    if (unit == 8) {
      if (n > 0) --n;
    } else if (unit >= 32 && unit != 127) {
      p.typed[n++] = unit;
    }
  }
  p.typed[n] = 0;
  p.typedLength = n;
}

void Platform_MouseDown(int button, int, int) {
  if (button < 1 || button > 3) return;
  PlatformInput.lastButton = PlatformInput.currentButton = button;
  if (!PlatformInput.buttonHeld[button]) PlatformInput.buttonPressed[button] = 1;
  PlatformInput.buttonHeld[button] = 1;
}

void Platform_MouseUp(int button, int, int) {
  if (button < 1 || button > 3) return;
  PlatformInput.currentButton = 0;
  // As for keys, a click between two polls keeps its press.
  PlatformInput.buttonHeld[button] = 0;
  PlatformInput.buttonReleased[button] = 1;
}

void Platform_SetMousePosition(int x, int y) {
  PlatformInput.pointerX = x;
  PlatformInput.pointerY = y;
}

void IO_PollPlatform() {
  PlatformInputState& p = PlatformInput;
  InputState& s = g_InputState;
  if (p.firstPoll) {
    memcpy(p.typed, s.keyboardString, sizeof p.typed);
    p.typed[1024] = 0;
    p.typedLength = 0;
    while (p.typed[p.typedLength] != 0) ++p.typedLength;
    p.lastChar = s.lastChar;
    p.lastKey = s.lastKey;
    p.currentKey = s.currentKey;
    memcpy(p.held, s.keyDown, 256);
    memcpy(p.pressed, s.keyPressed, 256);
    memcpy(p.released, s.keyReleased, 256);
    p.lastButton = s.mouseLastButton[0];
    p.currentButton = s.mouseButton[0];
    for (int b = 1; b <= 3; ++b) {
      p.buttonHeld[b] = s.mouseDown[b - 1];
      p.buttonPressed[b] = s.mousePressed[b - 1];
      p.buttonReleased[b] = s.mouseReleased[b - 1];
    }
    p.firstPoll = false;
    p.changed = 0;
  }
  // The typed text, the last character and the last and current key are
  // copied only when the player changed them since the last poll: a value
  // game code wrote stays until then.
  if (p.changed & kLastCharChanged) s.lastChar = p.lastChar;

  // Window pixels to screen-target pixels through the rectangle the last
  // presentation covered, so a letterboxed picture maps edge to edge.
  int left = PresentRect.left, top = PresentRect.top;
  int pw = PresentRect.right - PresentRect.left, ph = PresentRect.bottom - PresentRect.top;
  int x = pw > 0 ? Num::TruncToInt32(double(p.pointerX - left) * g_ScreenWidth / pw) : p.pointerX;
  int y = ph > 0 ? Num::TruncToInt32(double(p.pointerY - top) * g_ScreenHeight / ph) : p.pointerY;
  g_MouseDeviceX[0] = g_MouseWindowX = x;
  g_MouseDeviceY[0] = g_MouseWindowY = y;

  if (p.changed & kTypedTextChanged) {
    memcpy(s.keyboardString, p.typed, sizeof(uint16_t) * size_t(p.typedLength + 1));
    keyboardStringLength = p.typedLength;
  }
  if (p.changed & kLastKeyChanged) s.lastKey = p.lastKey;
  if (p.changed & kCurrentKeyChanged) s.currentKey = p.currentKey;
  p.changed = 0;
  memcpy(s.keyDown, p.held, 256);
  for (int k = 0; k < 256; ++k) {
    if (p.pressed[k]) s.keyPressed[k] = 1;
    if (p.released[k]) s.keyReleased[k] = 1;
  }
  s.mouseLastButton[0] = p.lastButton;
  s.mouseButton[0] = p.currentButton;
  for (int b = 1; b <= 3; ++b) {
    s.mouseDown[b - 1] = p.buttonHeld[b];
    if (p.buttonPressed[b]) s.mousePressed[b - 1] = 1;
    if (p.buttonReleased[b]) s.mouseReleased[b - 1] = 1;
  }
  s.wheelUp[0] = p.wheelUp;
  s.wheelDown[0] = p.wheelDown;

  memset(p.pressed, 0, 256);
  memset(p.released, 0, 256);
  memset(p.buttonPressed, 0, sizeof p.buttonPressed);
  memset(p.buttonReleased, 0, sizeof p.buttonReleased);
  p.wheelUp = p.wheelDown = 0;
}
