/*
 * Routes every time reading and every sleep through the g_Clock pointer, which starts at a
 * CLOCK_MONOTONIC clock and is swapped by Clock_SetSource.
 */
#include "Platform/Clock.h"

#include <time.h>
#include <unistd.h>

namespace {

class TMonotonicClock : public IClock
{
public:
    int64_t Now() override
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Integer division truncates the result; for example, 1 s and 2500 ns gives 1000002.
        return (int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec) / 1000;
    }
    void Sleep(int64_t microseconds) override
    {
        if (microseconds <= 0)
            return;
        // A signal may end the sleep early: callers measure what passed.
        timespec ts;
        ts.tv_sec = time_t(microseconds / 1000000);
        ts.tv_nsec = long(microseconds % 1000000) * 1000;
        clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr);
    }
};

TMonotonicClock g_MonotonicClock;
IClock* g_Clock = &g_MonotonicClock;

} // namespace

IClock* Clock_SetSource(IClock* clock)
{
    IClock* previous = g_Clock;
    g_Clock = clock != nullptr ? clock : &g_MonotonicClock;
    return previous;
}

int64_t GetMicroseconds()
{
    return g_Clock->Now();
}

void Clock_Sleep(int64_t microseconds)
{
    g_Clock->Sleep(microseconds);
}

void SleepMicroseconds(int64_t microseconds)
{
    if (microseconds < 0)
        return;
    int64_t last = GetMicroseconds();
    while (microseconds > 1000) {
        g_Clock->Sleep(1000);
        int64_t now = GetMicroseconds();
        // The measured time is subtracted rather than 1000, so a sleep that a signal cut short or
        // that overran is accounted for, and a negative remainder ends both loops.
        microseconds -= now - last;
        last = now;
    }
    // This busy wait ends only when successive readings advance.
    while (microseconds > 0) {
        int64_t now = GetMicroseconds();
        microseconds -= now - last;
        last = now;
    }
}
