/*
 * Polls GetMicroseconds. The spin subtracts each elapsed interval from the time left, while the
 * paced wait sleeps in steps and rechecks the clock after each sleep until only the margin
 * remains.
 */
#include "Base/SpinWait.h"

#include "Platform/Clock.h"

int64_t SpinWaitMicroseconds(int64_t time) {
  int64_t last = GetMicroseconds();
  while (time > 0) {
    int64_t now = GetMicroseconds();
    time -= now - last;
    last = now;
  }
  return last;
}

int64_t WaitMicroseconds(int64_t time) {
  int64_t now = GetMicroseconds();
  if (time <= 0) return now;
  const int64_t end = now + time;
  while (end - now > kSpinMarginMicroseconds) {
    Clock_Sleep(end - now - kSpinMarginMicroseconds);
    now = GetMicroseconds();
  }
  while (now < end) now = GetMicroseconds();
  return now;
}
