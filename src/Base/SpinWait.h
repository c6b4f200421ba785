// Waiting on the monotonic microsecond clock (GetMicroseconds): a pure spin,
// and the wait that paces frames, which sleeps for all but the end of its
// time and spins only that end, so it ends as precisely as a spin while the
// processor stays free.
#pragma once

#include <cstdint>

// Spins for the given number of microseconds and returns the last clock
// reading.  A time of 0 or less returns the current reading at once.
int64_t SpinWaitMicroseconds(int64_t time);

// The last part of a wait that WaitMicroseconds spins instead of sleeping: a
// sleep on a busy machine ends a little after its time (a tenth of a
// millisecond is usual), and the spin absorbs that.
constexpr int64_t kSpinMarginMicroseconds = 300;

// Waits the given number of microseconds: sleeps (through the clock seam)
// until kSpinMarginMicroseconds before the end, then spins on the clock to
// it.  Returns the last clock reading; a time of 0 or less returns the
// current reading at once.
int64_t WaitMicroseconds(int64_t time);
