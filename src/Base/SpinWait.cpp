#include "Base/SpinWait.h"

#include "Linux/BrickloomM.h"

int64_t SpinWaitMicroseconds(int64_t time) {
  int64_t last = GetMicroseconds();
  while (time > 0) {
    int64_t now = GetMicroseconds();
    time -= now - last;
    last = now;
  }
  return last;
}
