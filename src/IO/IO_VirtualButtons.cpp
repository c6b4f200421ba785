// On-screen virtual buttons: rectangles of the GUI layer that turn touches
// into key or mouse-button flags, described in options.ini or added by game
// code, and drawn as white rectangles after each step.
#include <cstring>

#include "Graphics_API/CommonOpenGL.h"
#include "IO/IO_Main.h"
#include "Platform/MemoryManager.h"
#include "Support/IniFile.h"

// Every function below returns at once while this is null.
VirtualButton* g_VirtualButtons = nullptr;
// A touch with a negative state is tested once by IO_UpdateVirtualButtons and then set to 0.
TouchPoint g_TouchPoints[128];
// Bit j is set when some touch lay on slot j at the last update; the next update compares its new
// mask with this one to find presses and releases.
uint32_t g_VirtualButtonMask = 0;
char* g_VirtualButtonTexture = nullptr;
int32_t g_ClickOnTap = 0;

namespace {

// Bit 0 marks a slot that takes touches; bit 1 (shown) is read only when drawing.
bool InUse(const VirtualButton& b) { return (b.flags & 1) != 0; }

void GuiSize(int32_t* gw, int32_t* gh) {
  *gw = g_GuiWidth != -1 ? g_GuiWidth : g_ScreenWidth;
  *gh = g_GuiHeight != -1 ? g_GuiHeight : g_ScreenHeight;
}

// Only raises flags and never clears them; keys outside 0..255 are ignored.
void SetKeyFlags(int32_t key, bool pressed, bool down, bool released) {
  if (key < 0 || key > 255) return;
  if (pressed) g_InputState.keyPressed[key] = 1;
  if (down) g_InputState.keyDown[key] = 1;
  if (released) g_InputState.keyReleased[key] = 1;
}

// Buttons 1..3 go to entries 0..2, which are mouse device 0's under the device * 3 + button - 1
// layout.
void SetButtonFlags(int32_t button, bool pressed, bool down, bool released) {
  if (button < 1 || button > 3) return;
  if (pressed) g_InputState.mousePressed[button - 1] = 1;
  if (down) g_InputState.mouseDown[button - 1] = 1;
  if (released) g_InputState.mouseReleased[button - 1] = 1;
}

}  // namespace

// A slot counts as free only when all of its flags are 0, so a slot with only the shown bit set is
// never reused.
VirtualButton* IO_FindFreeVirtualKey() {
  if (g_VirtualButtons == nullptr) return nullptr;
  for (int i = 0; i < kVirtualButtons; ++i)
    if (g_VirtualButtons[i].flags == 0) return &g_VirtualButtons[i];
  return nullptr;
}

void IO_DeleteVirtualKey(int index) {
  if (g_VirtualButtons != nullptr && index >= 0 && index < kVirtualButtons) g_VirtualButtons[index].flags = 0;
}

void IO_ClearVirtualKeys() {
  if (g_VirtualButtons == nullptr) return;
  for (int i = 0; i < kVirtualButtons; ++i) g_VirtualButtons[i].flags = 0;
}

void IO_ReadTapOptions(IniFile* ini) { g_ClickOnTap = ini->ReadInteger("IPAD_OPTIONS", "CLICK_ON_TAP", 0); }

// Reads sections IO_BUTTON_0 to IO_BUTTON_<NUM_BUTTONS-1>. Loaded buttons get flags 1, in use but
// not shown, so they take touches but IO_DrawVirtualButtons never draws them.
void IO_LoadVirtualButtons(IniFile* ini) {
  if (ini == nullptr) return;
  const int32_t count = ini->ReadInteger("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
  const char* texture = ini->ReadString("IO_VIRTUAL_BUTTONS", "TEXTURE", nullptr);
  if (texture != nullptr) {
    // The texture name is this module's own copy; the previous copy is freed before it is
    // replaced.
    if (g_VirtualButtonTexture != nullptr) MemoryManager::Free(g_VirtualButtonTexture);
    const size_t n = strlen(texture) + 1;
    g_VirtualButtonTexture = static_cast<char*>(MemoryManager::Alloc(static_cast<int>(n), __FILE__, __LINE__, false));
    memcpy(g_VirtualButtonTexture, texture, n);
  }
  for (int32_t i = 0; i < count; ++i) {
    VirtualButton* button = IO_FindFreeVirtualKey();
    // Once the slots run out, the remaining sections are read by no button and skipped.
    if (button == nullptr) continue;
    char section[32];
    snprintf(section, sizeof section, "IO_BUTTON_%d", i);
    button->x = ini->ReadInteger(section, "X", 0);
    button->y = ini->ReadInteger(section, "Y", 0);
    button->w = ini->ReadInteger(section, "W", 0);
    button->h = ini->ReadInteger(section, "H", 0);
    button->u = ini->ReadInteger(section, "U", 0);
    button->v = ini->ReadInteger(section, "V", 0);
    // Right and bottom are exclusive: X 10 and W 20 give right 30, and the hit test accepts 10 to
    // 29.
    button->right = button->x + button->w;
    button->bottom = button->y + button->h;
    // At update a nonzero key wins; the mouse button is used only when the key is 0.
    button->key = IO_KeyCodeFromName(ini->ReadString(section, "KEY", nullptr));
    button->button = IO_MouseButtonFromName(ini->ReadString(section, "BUTTON", nullptr));
    button->flags = 1;
  }
  IO_ReadTapOptions(ini);
}

void IO_UpdateVirtualButtons() {
  if (g_VirtualButtons == nullptr) return;
  int32_t gw, gh;
  GuiSize(&gw, &gh);
  uint32_t mask = 0;
  for (TouchPoint& touch : g_TouchPoints) {
    // Only touches with a negative state are tested.
    if (touch.state >= 0) continue;
    // Only the first 32 slots fit the mask.
    for (int j = 0; j < 32; ++j) {
      const VirtualButton& b = g_VirtualButtons[j];
      if (!InUse(b)) continue;
      // A zero-size screen maps nothing.
      if (g_ScreenWidth == 0 || g_ScreenHeight == 0) continue;
      // Screen-target pixels are scaled to GUI pixels: with a 480-wide GUI on a 960-wide screen,
      // touch x 300 becomes 150. The 64-bit product cannot overflow.
      const int64_t tx = static_cast<int64_t>(gw) * touch.x / g_ScreenWidth;
      const int64_t ty = static_cast<int64_t>(gh) * touch.y / g_ScreenHeight;
      if (b.x <= tx && tx < b.right && b.y <= ty && ty < b.bottom) mask |= 1u << j;
    }
    // Reset so the touch is not counted again until the touch layer marks it negative once more.
    touch.state = 0;
  }
  // For each slot, now and changed give the flag: now and changed is a press, now and unchanged is
  // held down, changed and not now is a release. A button touched in two steps in a row gets only
  // the down flag in the second step.
  const uint32_t changed = mask ^ g_VirtualButtonMask;
  for (int j = 0; j < 32; ++j) {
    const VirtualButton& b = g_VirtualButtons[j];
    if (!InUse(b)) continue;
    const bool now = (mask >> j) & 1, ch = (changed >> j) & 1;
    if (b.key != 0) SetKeyFlags(b.key, now && ch, now && !ch, ch && !now);
    else SetButtonFlags(b.button, now && ch, now && !ch, ch && !now);
  }
  // Saved for the next update's comparison.
  g_VirtualButtonMask = mask;
}

// Draws each shown slot as two white triangles, scaling GUI coordinates back to screen-target
// pixels.
void IO_DrawVirtualButtons() {
  if (g_VirtualButtons == nullptr) return;
  int shown = 0;
  for (int i = 0; i < kVirtualButtons; ++i)
    if (g_VirtualButtons[i].flags & 2) ++shown;
  if (shown == 0) return;
  int32_t gw, gh;
  GuiSize(&gw, &gh);
  // Returning here avoids dividing by a zero GUI size.
  if (gw == 0 || gh == 0) return;
  // The six vertices per shown slot match the loop below, which skips the same slots, those
  // without bit 1.
  Vertex2D* v = static_cast<Vertex2D*>(Graphics::AllocVerts(PR_TRIANGLELIST, nullptr, sizeof(Vertex2D), shown * 6));
  if (v == nullptr) return;
  for (int i = 0; i < kVirtualButtons; ++i) {
    const VirtualButton& b = g_VirtualButtons[i];
    if (!(b.flags & 2)) continue;
    // With a 960-wide screen and a 480-wide GUI, b.x 10 becomes left 20.
    const float left = static_cast<float>(static_cast<double>(g_ScreenWidth) * b.x / gw);
    const float top = static_cast<float>(static_cast<double>(g_ScreenHeight) * b.y / gh);
    const float right = static_cast<float>(static_cast<double>(g_ScreenWidth) * b.right / gw);
    const float bottom = static_cast<float>(static_cast<double>(g_ScreenHeight) * b.bottom / gh);
    const float corners[6][2] = {{left, top}, {right, top}, {right, bottom}, {right, bottom}, {left, bottom}, {left, top}};
    for (const auto& c : corners) {
      *v++ = Vertex2D{0.0f, 0.0f, 0xFFFFFFFFu, c[0], c[1], 0.5f};
    }
  }
}
