// The system's own pseudo-random generator (WELL512a) with its seeding and
// the real and integer draws used by the random built-ins, particles,
// effects and placement code.  One process-wide state, no lock.
#pragma once

#include <cstdint>

struct RandomState {
  uint32_t words[16];
  int32_t index;  // the current word, 0..15
  int32_t seed;   // the last seed given to Random_SetSeed
};

// Starts as Random_SetSeed(0) leaves it, so a game that never seeds draws
// the same sequence on every run.
extern RandomState g_RandomState;

// Refills the state from the seed with the C library's classic linear
// congruential step; returns the seed.
int32_t Random_SetSeed(int32_t seed);

// The next 32-bit output.
uint32_t Random_Next();

// x times the next output over 2^32: in [0, x), or (x, 0] for a negative x.
double Random_Real(double x);

// The next output modulo abs(n), in 0 .. abs(n) - 1.  A bound of 0 answers 0
// and leaves the generator untouched.
int32_t Random_Int(int32_t n);
