// Shared helpers for the tests.
#pragma once

#include <unistd.h>

#include <chrono>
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

// The folder of the locales the build compiled for the tests (de_DE.UTF-8
// and fr_FR.UTF-8), to be named in LOCPATH; empty when the build could not
// make them (the system lacks the locales package).
std::string TestLocales();

// Opens the test program's window of the given size (unless one is open)
// with the graphics device on it (GR_D3D_Init with the flags given), and
// waits until the window is mapped; its console output is dropped.  False
// without an X display with GLX, where drawing tests skip.
bool OpenTestWindow(int width, int height, int flags = 0);

// How long a test waits for something that must come (bytes from a peer, an
// event, a sound that ends): a bound that only ends a test whose awaited
// event never arrives, far beyond what the busiest machine takes, so that
// load never decides a test.
constexpr int kTestPatienceSeconds = 60;

// Calls `step` and then checks `done`, pausing `pauseMicros` between rounds,
// until `done` holds; false only when the patience ran out first.
template <class Done, class Step>
bool WaitUntil(Done done, Step step, int pauseMicros = 1000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kTestPatienceSeconds);
  for (;;) {
    step();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(static_cast<useconds_t>(pauseMicros));
  }
}
template <class Done>
bool WaitUntil(Done done) {
  return WaitUntil(done, [] {});
}

// Measures what a span of code took of its own on the calling thread: the
// time it ran or was blocked (on a socket, a sleep, a lock), leaving out the
// time it stood ready while other processes had the processors.  A check
// that some code does not wait (for the network, for a peer) uses it, so
// that a busy machine does not fail it.
class OwnTime {
 public:
  OwnTime() { Restart(); }
  void Restart();
  double Milliseconds() const;
  // The time that passed on the clock, load and all.
  double WallMilliseconds() const;

 private:
  std::chrono::steady_clock::time_point start_;
  long long queuedAtStart_ = 0;
};
