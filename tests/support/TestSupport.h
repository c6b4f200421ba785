// Shared helpers for the tests.
#pragma once

#include <string>

#include "Platform/Console.h"

// Captures everything the process console prints while it lives.
class ConsoleCapture {
 public:
  ConsoleCapture() { Console_SetCapture(&text_); }
  ~ConsoleCapture() { Console_SetCapture(nullptr); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// A folder of this test process's own under the system's temporary folder,
// ending in '/', made on first use and removed with everything in it when
// the process ends.  Test programs of several checkouts may run at once, so
// fixed names directly in the temporary folder would collide.
std::string TestTempDir();

// Opens the test program's window of the given size (unless one is open)
// with the graphics device on it (GR_D3D_Init with the flags given), and
// waits until the window is mapped; its console output is dropped.  False
// without an X display with GLX, where drawing tests skip.
bool OpenTestWindow(int width, int height, int flags = 0);
