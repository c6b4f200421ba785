/*
 * Holds one global generator state of 16 words and a position. Random_SetSeed refills the words.
 * Random_Next mixes three words into the current one, steps the position back by one and rewrites
 * the word there. The real and integer draws scale or reduce that output.
 */
#include "Base/Random.h"

#include "Platform/Numbers.h"

RandomState g_RandomState = {
    {38, 162, 567, 1890, 6210, 20317, 849, 2811, 9218, 30140, 0x7FFF809Fu, 0x7FFFE02Fu, 6208, 20311,
     829, 2745},
    0,
    0,
};

int32_t Random_SetSeed(int32_t seed) {
  g_RandomState.index = 0;
  g_RandomState.seed = seed;
  int32_t x = seed;
  for (int i = 0; i < 16; ++i) {
    // The shift copies the sign bit down before the top bit is masked off,
    // which is why some words come out as 0x7FFFxxxx.
    x = Num::Sar32(Num::Add32(Num::Mul32(x, 214013), 2531011), 16) & 0x7FFFFFFF;
    g_RandomState.words[i] = static_cast<uint32_t>(x);
  }
  return seed;
}

uint32_t Random_Next() {
  uint32_t* w = g_RandomState.words;
  // The mask keeps any stored index inside the 16 words.
  unsigned i = static_cast<unsigned>(g_RandomState.index) & 15u;
  uint32_t p = w[i];
  uint32_t y = w[(i + 13) & 15u];
  uint32_t q = p ^ y ^ (p << 16) ^ (y << 15);
  uint32_t r = w[(i + 9) & 15u];
  r ^= r >> 11;
  p = q ^ r;
  w[i] = p;
  uint32_t s = p ^ ((p << 5) & 0xDA442D20u);
  // Adding 15 modulo 16 steps back one word: from 0 it goes to 15. The word written there is the
  // one returned.
  i = (i + 15) & 15u;
  p = w[i];
  w[i] = p ^ q ^ s ^ (p << 2) ^ (q << 18) ^ (r << 28);
  g_RandomState.index = static_cast<int32_t>(i);
  return w[i];
}

double Random_Real(double x) {
  long double fraction = static_cast<long double>(Random_Next()) / 4294967296.0L;
  return static_cast<double>(static_cast<long double>(x) * fraction);
}

int32_t Random_Int(int32_t n) {
  if (n == 0) return 0;
  // The bound is unsigned so that INT32_MIN has a magnitude of 2^31 too.
  uint32_t bound = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  return static_cast<int32_t>(Random_Next() % bound);
}
