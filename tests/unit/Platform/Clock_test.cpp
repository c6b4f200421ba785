/*
 * Checks the clock layer: the real source moves forward by at least a requested sleep, and a fake
 * source installed through Clock_SetSource drives GetMicroseconds and SleepMicroseconds so sleep
 * counts and elapsed time can be checked exactly.
 */
#include <gtest/gtest.h>

#include "Platform/Clock.h"

namespace {

// Installs a fake clock for one test.
struct FakeClockScope
{
    // Clock_SetSource returns the source it replaces, and the destructor puts it back, so a
    // failing test cannot leave the fake installed for later tests.
    explicit FakeClockScope(TFakeClock* clock) { previous = Clock_SetSource(clock); }
    ~FakeClockScope() { Clock_SetSource(previous); }
    IClock* previous;
};

} // namespace

TEST(Clock, RealClockIsMonotonicMicroseconds)
{
    int64_t a = GetMicroseconds();
    SleepMicroseconds(2000);
    int64_t b = GetMicroseconds();
    EXPECT_GE(b - a, 2000);
    EXPECT_LT(b - a, 2000000);
}

TEST(Clock, SleepSleepsInMillisecondStepsThenSpins)
{
    // The expected counts: 5000 microseconds sleeps 4 times, 1001 sleeps once, and 1000 or less
    // never sleeps.
    struct { int64_t wait; int sleeps; } cases[] = {
        {-5, 0}, {0, 0}, {500, 0}, {1000, 0}, {1001, 1}, {5000, 4},
    };
    for (const auto& c : cases) {
        TFakeClock clock(1000000, 1);
        FakeClockScope scope(&clock);
        int64_t start = GetMicroseconds();
        SleepMicroseconds(c.wait);
        EXPECT_EQ(clock.Sleeps(), c.sleeps) << c.wait;
        int64_t elapsed = GetMicroseconds() - start;
        EXPECT_GE(elapsed, c.wait) << c.wait;
        EXPECT_LT(elapsed, c.wait < 0 ? 10 : c.wait + 10) << c.wait;
    }
}

TEST(Clock, FakeClockMovesOnlyWhenTold)
{
    TFakeClock clock(50, 0);
    FakeClockScope scope(&clock);
    EXPECT_EQ(GetMicroseconds(), 50);
    EXPECT_EQ(GetMicroseconds(), 50);
    clock.Advance(25);
    EXPECT_EQ(GetMicroseconds(), 75);
    clock.Set(7);
    EXPECT_EQ(GetMicroseconds(), 7);
}
