/*
 * Pins the Num helpers against tables of inputs and exact expected integers. It covers
 * real-to-integer conversion by rounding or truncation at 16, 32 and 64 bits, and an unsigned
 * store that keeps the low 32 bits of a 64-bit truncation. It also covers 32- and 64-bit
 * arithmetic, shifts that wrap instead of overflowing, and clamping to int32. The tables include
 * infinities and NaN.
 */
#include "Platform/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Numbers, RealToIntegerConversions) {
  struct Case {
    double v;
    int32_t round32, trunc32;
    int16_t trunc16;
    int64_t trunc64;
  };
  // Rounding sends halves to the even neighbour (0.5 to 0, 2.5 to 2, -1.5 to -2). A result outside
  // the target type, an infinity or NaN gives that type's minimum. So 2147483647.5 rounds to
  // INT32_MIN while truncating it stays INT32_MAX, and 40000 truncates to INT16_MIN.
  const Case cases[] = {
      {0.5, 0, 0, 0, 0},
      {1.5, 2, 1, 1, 1},
      {2.5, 2, 2, 2, 2},
      {3.5, 4, 3, 3, 3},
      {-0.5, 0, 0, 0, 0},
      {-1.5, -2, -1, -1, -1},
      {-2.5, -2, -2, -2, -2},
      {2.4999, 2, 2, 2, 2},
      {-7.9, -8, -7, -7, -7},
      {2147483647.0, INT32_MAX, INT32_MAX, INT16_MIN, 2147483647},
      {2147483647.4, INT32_MAX, INT32_MAX, INT16_MIN, 2147483647},
      {2147483647.5, INT32_MIN, INT32_MAX, INT16_MIN, 2147483647},
      {2147483648.0, INT32_MIN, INT32_MIN, INT16_MIN, 2147483648LL},
      {-2147483648.0, INT32_MIN, INT32_MIN, INT16_MIN, -2147483648LL},
      {-2147483648.5, INT32_MIN, INT32_MIN, INT16_MIN, -2147483648LL},
      {-2147483649.0, INT32_MIN, INT32_MIN, INT16_MIN, -2147483649LL},
      {32767.9, 32768, 32767, 32767, 32767},
      {-32768.9, -32769, -32768, -32768, -32768},
      {40000.0, 40000, 40000, INT16_MIN, 40000},
      {1e300, INT32_MIN, INT32_MIN, INT16_MIN, INT64_MIN},
      {kInf, INT32_MIN, INT32_MIN, INT16_MIN, INT64_MIN},
      {-kInf, INT32_MIN, INT32_MIN, INT16_MIN, INT64_MIN},
      {kNaN, INT32_MIN, INT32_MIN, INT16_MIN, INT64_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.v);
    EXPECT_EQ(Num::RoundToInt32(c.v), c.round32);
    EXPECT_EQ(Num::TruncToInt32(c.v), c.trunc32);
    EXPECT_EQ(Num::TruncToInt16(c.v), c.trunc16);
    EXPECT_EQ(Num::TruncToInt64(c.v), c.trunc64);
  }
}

TEST(Numbers, UnsignedStoreKeepsLow32BitsOfA64BitTruncation) {
  EXPECT_EQ(Num::TruncToUInt32Wrap(4294967295.0), 4294967295u);
  // 4294967301.9 truncates to 2^32 + 5, whose low 32 bits are 5. -1.5 truncates to -1, all ones.
  EXPECT_EQ(Num::TruncToUInt32Wrap(4294967296.0), 0u);
  EXPECT_EQ(Num::TruncToUInt32Wrap(4294967301.9), 5u);
  EXPECT_EQ(Num::TruncToUInt32Wrap(-1.5), 0xFFFFFFFFu);
  EXPECT_EQ(Num::TruncToUInt32Wrap(kNaN), 0u);  // low half of 0x8000000000000000
  EXPECT_EQ(Num::TruncToUInt32Wrap(kInf), 0u);
  EXPECT_EQ(Num::TruncToUInt32Wrap(1e300), 0u);
}

TEST(Numbers, WrapAroundArithmeticAndShifts) {
  EXPECT_EQ(Num::Add32(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(Num::Sub32(INT32_MIN, 1), INT32_MAX);
  // 65536 * 65536 is 2^32, which wraps to 0.
  EXPECT_EQ(Num::Mul32(65536, 65536), 0);
  EXPECT_EQ(Num::Mul32(214013, 2000000000), static_cast<int32_t>(214013u * 2000000000u));
  EXPECT_EQ(Num::Neg32(INT32_MIN), INT32_MIN);
  EXPECT_EQ(Num::Div32(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(Num::Rem32(INT32_MIN, -1), 0);
  // Division truncates toward zero, so -7 / 2 is -3 with remainder -1.
  EXPECT_EQ(Num::Div32(-7, 2), -3);
  EXPECT_EQ(Num::Rem32(-7, 2), -1);
  EXPECT_EQ(Num::Div64(INT64_MIN, -1), INT64_MIN);
  EXPECT_EQ(Num::Sar32(-8, 1), -4);
  EXPECT_EQ(Num::Sar32(-1, 31), -1);
  EXPECT_EQ(Num::Sar32(INT32_MIN, 33), INT32_MIN / 2);  // count taken modulo 32
  EXPECT_EQ(Num::Shl32(1, 31), INT32_MIN);
  // A count of 32 taken modulo 32 is 0, so 1 stays 1.
  EXPECT_EQ(Num::Shl32(1, 32), 1);
  EXPECT_EQ(Num::Sar64(-16, 2), -4);
  EXPECT_EQ(Num::ClampToInt32(5000000000LL), INT32_MAX);
  EXPECT_EQ(Num::ClampToInt32(-5000000000LL), INT32_MIN);
}

}  // namespace
