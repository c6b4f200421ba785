// The game window and the graphics layer for tests that draw for real under
// the X server named by DISPLAY.
#pragma once

#include <cstdlib>
#include <string>

#include "Base/Console.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"

// Opens a width x height window and starts graphics in it, keeping the
// start-up lines off the console; false without a display with GLX.
inline bool OpenTestWindow(int width, int height) {
  if (!getenv("DISPLAY")) return false;
  std::string log;
  Console_SetCapture(&log);
  Window_Create(width, height);
  const bool ready =
      g_XDisplay && g_XWindow && Window_WaitMapped(5000) && GR_D3D_Init(nullptr, width, height, 16);
  Console_SetCapture(nullptr);
  return ready;
}
