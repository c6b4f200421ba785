/*
 * Calls the math and string built-ins that InitMathFunctions registers by name, through the
 * BuiltinTest helpers Real, Call and Reported, and compares both the results and any reported
 * run-time error. The fixture copies g_RandomState in SetUp and puts it back in TearDown, so
 * reseeding or drawing in one test never shifts the numbers another test sees. Several tests step
 * the generator directly with Random_SetSeed, Random_Next or Random_Int and then call a built-in
 * from the same seed. This works because the built-ins and those direct calls share the one global
 * state.
 */
#include <cmath>
#include <limits>
#include <set>

#include "BuiltinTest.h"
#include "Base/Random.h"
#include "Code/VM.h"
#include "Function/Function_Math.h"

namespace {

class MathBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // Registers the group after the base setup, so every test below can reach the built-ins by
    // name.
    InitMathFunctions();
    // Taken after the base setup. Restoring it in TearDown also undoes randomize and
    // random_set_seed, so test order cannot change later draws.
    saved_ = g_RandomState;
  }
  void TearDown() override {
    g_RandomState = saved_;
    BuiltinTest::TearDown();
  }
  RandomState saved_;
};

// Passed to round, sign and arccos to check how each treats a value that compares unequal to
// everything.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(MathBuiltins, RegistersTheGroupInOrder) {
  // Each row is a name and an argument count, in registration order. The rows marked -1 (min, max,
  // mean, median, choose) are called below with differing argument counts, including none.
  ExpectRows({{"is_real", 1},         {"is_string", 1},          {"random", 1},
              {"random_range", 2},    {"irandom", 1},            {"irandom_range", 2},
              {"random_set_seed", 1}, {"random_get_seed", 0},    {"randomize", 0},
              {"abs", 1},             {"round", 1},              {"floor", 1},
              {"ceil", 1},            {"sign", 1},               {"frac", 1},
              {"sqrt", 1},            {"sqr", 1},                {"exp", 1},
              {"ln", 1},              {"log2", 1},               {"log10", 1},
              {"sin", 1},             {"cos", 1},                {"tan", 1},
              {"arcsin", 1},          {"arccos", 1},             {"arctan", 1},
              {"arctan2", 2},         {"degtorad", 1},           {"radtodeg", 1},
              {"power", 2},           {"logn", 2},               {"min", -1},
              {"max", -1},            {"min3", 3},               {"max3", 3},
              {"mean", -1},           {"median", -1},            {"choose", -1},
              {"clamp", 3},           {"lerp", 3},               {"real", 1},
              {"string", 1},          {"string_format", 3},      {"chr", 1},
              {"ansi_char", 1},       {"ord", 1},                {"string_length", 1},
              {"string_pos", 2},      {"string_copy", 3},        {"string_char_at", 2},
              {"string_byte_length", 1}, {"string_byte_at", 2},  {"string_set_byte_at", 3},
              {"string_delete", 3},   {"string_insert", 3},      {"string_lower", 1},
              {"string_upper", 1},    {"string_repeat", 2},      {"string_letters", 1},
              {"string_digits", 1},   {"string_lettersdigits", 1}, {"string_replace", 3},
              {"string_replace_all", 3}, {"string_count", 2},    {"point_distance", 4},
              {"point_direction", 4}, {"lengthdir_x", 2},        {"lengthdir_y", 2},
              {"point_distance_3d", 6}, {"dot_product", 4},      {"dot_product_normalised", 4},
              {"dot_product_3d", 6},  {"dot_product_3d_normalised", 6}, {"math_set_epsilon", 1}});
}

TEST_F(MathBuiltins, RoundingAndElementaryFunctions) {
  struct Case {
    const char* name;
    double x;
    double expected;
  };
  // round takes halves to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2) and turns an out-of-range
  // value or NaN into -2147483648. abs and degtorad are compared with float-rounded values, and
  // frac keeps the sign of its argument (-1.25 gives -0.25).
  const Case cases[] = {
      {"round", 2.5, 2},           {"round", 3.5, 4},        {"round", -2.5, -2},
      {"round", 3e10, -2147483648.0}, {"round", kNaN, -2147483648.0},
      {"floor", -0.5, -1},         {"floor", 2.9, 2},        {"ceil", 1.2, 2},
      {"ceil", -0.5, 0},           {"abs", 0.1, static_cast<double>(0.1f)},
      {"abs", -3.0, 3},            {"sign", kNaN, -1},       {"sign", -0.1, -1},
      {"sign", 0.0, 0},            {"sign", 7, 1},           {"frac", -1.25, -0.25},
      {"frac", 2.75, 0.75},        {"sqr", -3, 9},           {"sqrt", 16, 4},
      {"log2", 8, 3},              {"log10", 1000, 3},       {"ln", 1, 0},
      {"degtorad", 180, static_cast<double>(3.14159274f)},
      {"radtodeg", static_cast<double>(3.14159274f), 180},
      // Single-precision trigonometry snapped near 0.
      {"sin", 3.14159265, 0},      {"cos", 1.5707963, 0},    {"tan", 0, 0},
      {"sin", 0.5, static_cast<double>(std::sin(0.5f))},
      {"arctan", 1, static_cast<double>(std::atan(1.0f))},
      {"arcsin", 1.00000001, static_cast<double>(1.5707964f)},
      {"arccos", 1, 0},
  };
  for (const Case& c : cases) {
    // Labels any failure with the built-in's name and argument. Each case also expects no reported
    // error.
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x));
    EXPECT_DOUBLE_EQ(Real(c.name, {R(c.x)}), c.expected);
    EXPECT_EQ(Reported(), "");
  }
  // A negative square root yields NaN with no report, unlike the arc functions in the next test.
  EXPECT_TRUE(std::isnan(Real("sqrt", {R(-1)})));
  EXPECT_EQ(Reported(), "");
  // logn(8, 2) is 3 and logn(2, 8) is 1/3, so the second argument is the base.
  EXPECT_DOUBLE_EQ(Real("logn", {R(8), R(2)}), 3.0);
  EXPECT_DOUBLE_EQ(Real("logn", {R(2), R(8)}), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(Real("power", {R(2), R(10)}), 1024.0);
  // The expected value is single-precision atan2 with y passed first, so arctan2 takes y before x.
  EXPECT_DOUBLE_EQ(Real("arctan2", {R(1), R(-1)}), static_cast<double>(std::atan2(1.0f, -1.0f)));
}

TEST_F(MathBuiltins, ArcFunctionsOutsideTheirRangeReport) {
  // In the table above, 1.00000001 becomes exactly 1 in single precision and is accepted.
  // 1.0000001 becomes the float just above 1, so arcsin returns 0 and reports.
  EXPECT_EQ(Real("arcsin", {R(1.0000001)}), 0.0);
  EXPECT_EQ(Reported(), "Error in function arcsin().");
  EXPECT_EQ(Real("arccos", {R(-2)}), 0.0);
  EXPECT_EQ(Reported(), "Error in function arccos().");
  // NaN also counts as out of range and gets the same report.
  EXPECT_EQ(Real("arccos", {R(kNaN)}), 0.0);
  EXPECT_EQ(Reported(), "Error in function arccos().");
}

TEST_F(MathBuiltins, KindTests) {
  // These go by the value's kind, not its content: the string "1" is not real, and the empty
  // string is still a string.
  EXPECT_EQ(Real("is_real", {R(1)}), 1.0);
  EXPECT_EQ(Real("is_real", {S("1")}), 0.0);
  EXPECT_EQ(Real("is_string", {S("")}), 1.0);
  EXPECT_EQ(Real("is_string", {R(0)}), 0.0);
}

TEST_F(MathBuiltins, RandomSequencesRepeatFromTheSameSeed) {
  // Reseeds with the same seed on every call, so both runs must give the same 80 values.
  auto draw = [&]() {
    std::vector<double> out;
    Call("random_set_seed", {R(12345)});
    for (int i = 0; i < 20; ++i) {
      out.push_back(Real("random", {R(10)}));
      // The bounds are given high first, yet the range checks below still expect values in [-5,
      // 5).
      out.push_back(Real("random_range", {R(5), R(-5)}));
      out.push_back(Real("irandom", {R(100)}));
      out.push_back(Real("irandom_range", {R(-7), R(7)}));
    }
    return out;
  };
  std::vector<double> first = draw();
  std::vector<double> second = draw();
  EXPECT_EQ(first, second);
  // Steps by four because each loop pass above pushes four draws; only random and random_range
  // have their ranges checked here.
  for (size_t i = 0; i < first.size(); i += 4) {
    EXPECT_GE(first[i], 0.0);
    EXPECT_LT(first[i], 10.0);
    EXPECT_GE(first[i + 1], -5.0);
    EXPECT_LT(first[i + 1], 5.0);
  }

  // random is one generator step over 2^32; irandom two steps, the second
  // giving the high 31 bits.
  Random_SetSeed(99);
  uint32_t step = Random_Next();
  uint64_t low = Random_Next();
  // irandom joins low and high into a 63-bit value and takes it modulo n + 1, so irandom(1000) can
  // give any value from 0 to 1000 inclusive.
  uint64_t high = Random_Next() & 0x7FFFFFFFu;
  Call("random_set_seed", {R(99)});
  // Reseeding with 99 replays the steps drawn above, so random(1) must equal the first step
  // divided by 2^32.
  EXPECT_DOUBLE_EQ(Real("random", {R(1)}), step / 4294967296.0);
  EXPECT_EQ(Real("irandom", {R(1000)}), static_cast<double>(((high << 32) | low) % 1001));
}

TEST_F(MathBuiltins, WholeRandomNumbersCoverTheirRange) {
  struct Case {
    const char* name;
    std::vector<double> args;
    std::set<double> expected;
  };
  // Each expected set holds every value the call can give. irandom(4.7) spans 0 to 4, a negative
  // bound spans up to 0, reversed range bounds are swapped, and the bounds -1.5 and 1.5 give -1 to
  // 2.
  const Case cases[] = {
      {"irandom", {4.7}, {0, 1, 2, 3, 4}},
      {"irandom", {-3}, {-3, -2, -1, 0}},
      {"irandom", {0}, {0}},
      {"irandom_range", {5, 5}, {5}},
      {"irandom_range", {3, 1}, {1, 2, 3}},
      {"irandom_range", {-1.5, 1.5}, {-1, 0, 1, 2}},
  };
  // A fixed seed makes the 400 draws per case the same on every run, so seeing every value is
  // repeatable.
  Random_SetSeed(7);
  for (const Case& c : cases) {
    std::set<double> seen;
    for (int i = 0; i < 400; ++i) {
      // Picks the one- or two-argument form from the size of the case's argument list.
      CValue v = c.args.size() == 1 ? Call(c.name, {R(c.args[0])}) : Call(c.name, {R(c.args[0]), R(c.args[1])});
      seen.insert(v.val);
    }
    EXPECT_EQ(seen, c.expected) << c.name << " " << c.args[0];
  }
}

TEST_F(MathBuiltins, SeedIsKeptAsAnUnsignedWord) {
  Call("random_set_seed", {R(-1)});
  // The seed is kept modulo 2^32: -1 comes back as 4294967295, and 2^32 + 5 comes back as 5.
  EXPECT_EQ(Real("random_get_seed", {}), 4294967295.0);
  Call("random_set_seed", {R(4294967296.0 + 5)});
  EXPECT_EQ(Real("random_get_seed", {}), 5.0);
  double seed = Real("randomize", {});
  // randomize's return, taken as a signed 32-bit value and read back unsigned, must match the
  // stored seed.
  EXPECT_EQ(static_cast<uint32_t>(static_cast<int32_t>(seed)), static_cast<uint32_t>(Real("random_get_seed", {})));
}

TEST_F(MathBuiltins, ChooseCopiesOneArgument) {
  // With no arguments, choose gives the real 0.
  EXPECT_EQ(Real("choose", {}), 0.0);
  Random_SetSeed(3);
  // Random_Int(3) from seed 3 predicts the index that choose draws after the same reseed. The
  // chosen argument must keep its own kind: a real for index 1, a string otherwise.
  int32_t pick = Random_Int(3);
  Random_SetSeed(3);
  CValue v = Call("choose", {S("a"), R(2), S("c")});
  if (pick == 1) {
    EXPECT_EQ(v.kind, VALUE_REAL);
    EXPECT_EQ(v.val, 2.0);
  } else {
    EXPECT_EQ(v.kind, VALUE_STRING);
    EXPECT_STREQ(v.Text(), pick == 0 ? "a" : "c");
  }
}

TEST_F(MathBuiltins, MinimumAndMaximum) {
  EXPECT_EQ(Real("min", {R(3), R(1), R(2)}), 1.0);
  EXPECT_EQ(Real("max", {R(3), R(1), R(2)}), 3.0);
  EXPECT_EQ(Real("min3", {R(3), R(-1), R(2)}), -1.0);
  EXPECT_EQ(Real("max3", {R(3), R(9), R(2)}), 9.0);
  EXPECT_EQ(Real("max", {}), 0.0);
  // The first of equal values wins: 0 and -0 compare equal.
  EXPECT_FALSE(std::signbit(Real("min", {R(0.0), R(-0.0)})));
  EXPECT_TRUE(std::signbit(Real("max", {R(-0.0), R(0.0)})));

  // A string argument makes the result 0 and reports an error.
  EXPECT_EQ(Real("max", {R(1), S("a")}), 0.0);
  EXPECT_EQ(Reported(), "Error max(): illegal argument; strings not permitted");
  // min3 reports under the name min(), not min3().
  EXPECT_EQ(Real("min3", {S("a"), R(1), R(2)}), 0.0);
  EXPECT_EQ(Reported(), "Error min(): illegal argument; strings not permitted");
}

TEST_F(MathBuiltins, MeanMedianClampLerp) {
  EXPECT_EQ(Real("mean", {R(1), R(2), R(3), R(4)}), 2.5);
  EXPECT_EQ(Real("mean", {}), 0.0);
  EXPECT_EQ(Real("median", {R(3), R(1), R(2)}), 2.0);
  // With an even count, the upper of the two middle values is returned: 1, 2, 3, 4 gives 3.
  EXPECT_EQ(Real("median", {R(4), R(1), R(3), R(2)}), 3.0);
  // The middle value 3e9 comes back as 2147483647, the largest signed 32-bit value.
  EXPECT_EQ(Real("median", {R(3e9), R(4e9), R(1)}), 2147483647.0);
  EXPECT_EQ(Real("median", {}), 0.0);
  // When the lower bound 10 is above the upper bound 0, the upper bound is the result.
  EXPECT_EQ(Real("clamp", {R(5), R(10), R(0)}), 0.0);
  EXPECT_EQ(Real("clamp", {R(-5), R(0), R(10)}), 0.0);
  EXPECT_EQ(Real("clamp", {R(5), R(0), R(10)}), 5.0);
  // lerp(2, 4, 0.25) is 2 + (4 - 2) * 0.25, which is 2.5.
  EXPECT_EQ(Real("lerp", {R(2), R(4), R(0.25)}), 2.5);
}

TEST_F(MathBuiltins, DirectionsAndLengths) {
  struct Case {
    double x2, y2, expected;
  };
  // Directions are measured with y growing downward: a point below the origin (y 10) is at 270 and
  // one above is at 90. A zero-length vector gives 0.
  const Case cases[] = {{0, 10, 270}, {0, -10, 90}, {0, 0, 0}, {10, 0, 0}, {-10, 0, 180}, {10, -10, 45}, {10, 10, 315}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Real("point_direction", {R(0), R(0), R(c.x2), R(c.y2)}), c.expected, 1e-4) << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(Real("lengthdir_x", {R(10), R(90)}), 0.0);
  // lengthdir_y is negative for an angle of 90, matching the downward y of point_direction.
  EXPECT_EQ(Real("lengthdir_y", {R(10), R(90)}), -10.0);
  EXPECT_EQ(Real("lengthdir_x", {R(10), R(180)}), -10.0);
  EXPECT_EQ(Real("lengthdir_y", {R(10), R(0)}), 0.0);
  // Only approximate, because the cosine of 60 is not exact in single precision.
  EXPECT_NEAR(Real("lengthdir_x", {R(10), R(60)}), 5.0, 1e-5);
  // A 3-4-5 triangle. The 3D case (2, 3, 6) has length 7.
  EXPECT_EQ(Real("point_distance", {R(1), R(1), R(4), R(5)}), 5.0);
  EXPECT_EQ(Real("point_distance_3d", {R(0), R(0), R(0), R(2), R(3), R(6)}), 7.0);
}

TEST_F(MathBuiltins, DotProducts) {
  // 1*3 + 2*4 is 11, and in 3D 4 + 10 + 18 is 32.
  EXPECT_EQ(Real("dot_product", {R(1), R(2), R(3), R(4)}), 11.0);
  EXPECT_EQ(Real("dot_product_3d", {R(1), R(2), R(3), R(4), R(5), R(6)}), 32.0);
  // 15 divided by the lengths 3 and the square root of 50 gives the square root of 0.5.
  EXPECT_DOUBLE_EQ(Real("dot_product_normalised", {R(3), R(0), R(5), R(5)}), std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(Real("dot_product_3d_normalised", {R(0), R(0), R(2), R(0), R(0), R(-7)}), -1.0);
  // A zero-length vector gives NaN, since 0 is divided by 0.
  EXPECT_TRUE(std::isnan(Real("dot_product_normalised", {R(0), R(0), R(1), R(1)})));
}

TEST_F(MathBuiltins, EpsilonAcceptsOnlyZeroToOne) {
  // Set to the same value before and after the test, so other tests always see this epsilon.
  g_MathEpsilon = 0.00001;
  EXPECT_EQ(Real("math_set_epsilon", {R(0.25)}), 0.0);
  EXPECT_EQ(g_MathEpsilon, 0.25);
  // A string argument is ignored without a report.
  Call("math_set_epsilon", {S("0.5")});
  EXPECT_EQ(g_MathEpsilon, 0.25);
  EXPECT_EQ(Reported(), "");
  // 1 is rejected: the epsilon is unchanged, g_ErrorLast holds a fatal error and the message is
  // reported.
  Call("math_set_epsilon", {R(1)});
  EXPECT_EQ(g_MathEpsilon, 0.25);
  EXPECT_NE(std::string(g_ErrorLast).find("FATAL ERROR"), std::string::npos);
  EXPECT_EQ(Reported(), "math_set_epsilon :: value should be between 0 and 1");
  g_MathEpsilon = 0.00001;
}

}  // namespace
