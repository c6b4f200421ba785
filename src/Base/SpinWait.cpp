#include "Base/SpinWait.h"

#include <ctime>

namespace {

int64_t MonotonicMicroseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec) / 1000;
}

MicrosecondClock g_SpinWaitClock = MonotonicMicroseconds;

}  // namespace

MicrosecondClock SpinWait_SetClock(MicrosecondClock clock) {
  MicrosecondClock previous = g_SpinWaitClock;
  g_SpinWaitClock = clock != nullptr ? clock : MonotonicMicroseconds;
  return previous;
}

int64_t SpinWaitMicroseconds(int64_t time) {
  int64_t last = g_SpinWaitClock();
  while (time > 0) {
    int64_t now = g_SpinWaitClock();
    time -= now - last;
    last = now;
  }
  return last;
}
