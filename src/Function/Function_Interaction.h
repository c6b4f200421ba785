// The Interaction group: keyboard and mouse checks and key maps, message
// boxes, questions and input boxes (modal, or asynchronous with the answer
// arriving as an event), the splash-screen settings, the high-score rows,
// and the names of features this platform lacks (joysticks, file and colour
// pickers, menus), which answer fixed defaults.  InitWin8Functions registers
// the names of another platform's features, all refused with one console
// line.
#pragma once

#include <cstdint>
#include <string>

#include "Code/Code_Function.h"

// InitInteractionFunctions and InitWin8Functions are declared in
// Function/Function_Services.h.

// The splash-screen settings (kept; nothing shows splash screens here).
struct SplashSettings {
  std::string caption;  // empty: none
  bool fullscreen = false;
  bool showInMain = true;
  bool border = true;
  bool adapt = true;
  bool top = true;
  bool cursor = true;
  bool interrupt = true;
  bool stopOnKey = true;
  bool stopOnMouse = true;
  int32_t colour = 0;
  int32_t width = 640, height = 480;
  double scale = -1.0;
};
extern SplashSettings g_SplashSettings;
extern bool g_MouseDoubleClick;

// Button checks of a mouse device: button 0 is no button held (pressed,
// released), -1 any of the three, 1..3 that one; anything else 0.  The
// result becomes the real 0 or 1.
void Mouse_CheckButton(CValue& result, int32_t button, int32_t device);
void Mouse_CheckButtonPressed(CValue& result, int32_t button, int32_t device);
void Mouse_CheckButtonReleased(CValue& result, int32_t button, int32_t device);

// The text a message built-in shows for its argument: a string with the
// '#' line breaks applied, a real as `string` prints it (in at most 63
// characters).  False for a string value without text.
bool Interaction_MessageText(const CValue& value, std::string* text);

// Platform hooks: this platform shows no videos, images or text files and
// has no file pickers.
bool Video_Play();
bool Image_Show();
bool Text_Show();
const char* Interaction_GetOpenFilename();
const char* Interaction_GetSaveFilename();
