// Busy waiting on the monotonic microsecond clock (GetMicroseconds), used to
// pace frames: the thread never sleeps, so the wait ends as close to its time
// as the clock allows.
#pragma once

#include <cstdint>

// Spins for the given number of microseconds and returns the last clock
// reading.  A time of 0 or less returns the current reading at once.
int64_t SpinWaitMicroseconds(int64_t time);
