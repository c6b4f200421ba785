// Explicit numeric conversions with the results of the 32-bit x86 design that
// game code and stored data rely on.  Every real-to-integer conversion and
// every piece of wrap-around integer arithmetic in the system goes through
// these functions instead of plain casts, whose results are undefined in C++
// for NaN and out-of-range values.
#pragma once

#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/Inline.h"

namespace Num {

// The "integer indefinite" value x86 produces for NaN and out-of-range reals.
constexpr int32_t kInt32Indefinite = INT32_MIN;
constexpr int16_t kInt16Indefinite = INT16_MIN;
constexpr int64_t kInt64Indefinite = INT64_MIN;

// Round to nearest, ties to even, into int32 (the x87/SSE default rounding).
// NaN and values outside the int32 range give INT32_MIN.
inline int32_t RoundToInt32(double v) {
  double r = std::nearbyint(v);
  if (r >= -2147483648.0 && r <= 2147483647.0) return static_cast<int32_t>(r);
  return kInt32Indefinite;
}

// Truncate toward zero into int32; NaN and out of range give INT32_MIN.
// (Always inline: the VM's loop uses it in many places.)
FORCE_INLINE inline int32_t TruncToInt32(double v) {
#if defined(__SSE2__)
  // The processor's own truncation gives exactly this, indefinite included.
  return _mm_cvttsd_si32(_mm_set_sd(v));
#else
  if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  return kInt32Indefinite;
#endif
}

// Truncate toward zero into int16 as a 16-bit x86 store does; NaN and out of
// range give INT16_MIN.
inline int16_t TruncToInt16(double v) {
  if (v > -32769.0 && v < 32768.0) return static_cast<int16_t>(v);
  return kInt16Indefinite;
}

// Truncate toward zero into int64; NaN and out of range give INT64_MIN.
inline int64_t TruncToInt64(double v) {
  if (v >= -9223372036854775808.0 && v < 9223372036854775808.0) return static_cast<int64_t>(v);
  return kInt64Indefinite;
}

// Round half to even into int64; NaN and out of range give INT64_MIN.
inline int64_t RoundToInt64(double v) {
  double r = std::nearbyint(v);
  if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) return static_cast<int64_t>(r);
  return kInt64Indefinite;
}

// Truncate toward zero into a 64-bit integer and keep its low 32 bits, as a
// 64-bit truncation followed by a 32-bit store does.  NaN and values outside
// the int64 range truncate to the 64-bit "integer indefinite"
// 0x8000000000000000, whose low 32 bits are 0.
inline uint32_t TruncToUInt32Wrap(double v) {
  return static_cast<uint32_t>(static_cast<uint64_t>(TruncToInt64(v)));
}

// Wrap-around 32-bit arithmetic, done in unsigned types so it is defined.
inline int32_t Add32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t Sub32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t Mul32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t Neg32(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }
inline int64_t Add64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
inline int64_t Sub64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
inline int64_t Mul64(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }
inline int64_t Neg64(int64_t a) { return static_cast<int64_t>(0ull - static_cast<uint64_t>(a)); }

// Integer division and remainder that never trap: INT_MIN / -1 gives INT_MIN
// and remainder 0.  Division by zero is the caller's to report; here it
// gives 0.
inline int32_t Div32(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return Neg32(a);
  return a / b;
}
inline int32_t Rem32(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}
inline int64_t Div64(int64_t a, int64_t b) {
  if (b == 0) return 0;
  if (b == -1) return Neg64(a);
  return a / b;
}
inline int64_t Rem64(int64_t a, int64_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}

// Shifts with the x86 behaviour: the count is taken modulo 32 (64 for the
// 64-bit forms); the right shift of a signed value is arithmetic.
inline int32_t Shl32(int32_t a, int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(a) << (n & 31)); }
inline int32_t Sar32(int32_t a, int32_t n) {
  n &= 31;
  uint32_t u = static_cast<uint32_t>(a) >> n;
  if (a < 0 && n) u |= ~(0xFFFFFFFFu >> n);
  return static_cast<int32_t>(u);
}
inline int64_t Shl64(int64_t a, int64_t n) { return static_cast<int64_t>(static_cast<uint64_t>(a) << (n & 63)); }
inline int64_t Sar64(int64_t a, int64_t n) {
  n &= 63;
  uint64_t u = static_cast<uint64_t>(a) >> n;
  if (a < 0 && n) u |= ~(0xFFFFFFFFFFFFFFFFull >> n);
  return static_cast<int64_t>(u);
}

// Saturating conversion of a 64-bit integer into int32, as a string-to-long
// parse behaves where long has 32 bits.
inline int32_t ClampToInt32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// A real used as a flag: true from 0.5 up.
inline bool RealIsTrue(double v) { return v >= 0.5; }

}  // namespace Num
