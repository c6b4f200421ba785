// The monotonic microsecond clock and sleeping, with the seam that lets tests
// install a clock of their own.
#pragma once

#include <cstdint>

// The clock seam: everything that reads time goes through GetMicroseconds,
// and every sleep of SleepMicroseconds through the same source, so a fake
// clock makes waiting deterministic in tests.
class IClock
{
public:
    virtual ~IClock() = default;
    virtual int64_t Now() = 0;
    virtual void Sleep(int64_t microseconds) = 0;
};

// A clock that moves only when told: each reading advances it by `step`
// microseconds (1 by default, so spinning waits end), and a sleep advances it by the time slept.
class TFakeClock : public IClock
{
public:
    explicit TFakeClock(int64_t start = 0, int64_t step = 1) : m_Now(start), m_Step(step) {}
    int64_t Now() override
    {
        int64_t now = m_Now;
        m_Now += m_Step;
        return now;
    }
    void Sleep(int64_t microseconds) override
    {
        m_Sleeps++;
        if (microseconds > 0)
            m_Now += microseconds;
    }
    void Set(int64_t now) { m_Now = now; }
    void Advance(int64_t delta) { m_Now += delta; }
    void SetStep(int64_t step) { m_Step = step; }
    int Sleeps() const { return m_Sleeps; }

private:
    int64_t m_Now;
    int64_t m_Step;
    int m_Sleeps = 0;
};

// Installs a clock (null: the real CLOCK_MONOTONIC one); answers the previous.
IClock* Clock_SetSource(IClock* clock);

// CLOCK_MONOTONIC in microseconds: (seconds x 10^9 + nanoseconds) / 1000.
int64_t GetMicroseconds();
// One sleep of the installed clock (CLOCK_MONOTONIC: at least about that
// long, unless a signal ends it early); nothing for 0 or less.
void Clock_Sleep(int64_t microseconds);
// Nothing for a negative time; sleeps in 1000-microsecond steps while more
// than 1000 remain, subtracting the measured time, then spins to the end.
void SleepMicroseconds(int64_t microseconds);
