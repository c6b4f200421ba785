/*
 * Drives the value operators, conversions and copy rules through tables of cases. Each binary case
 * builds its two operands with Make, applies Value_ApplyBinary to the left operand in place, and
 * checks either the error text with the left value as it was, or the kind and value of the result.
 * In every case it also checks that the right operand did not change. The unary table, the
 * rounding helpers and the ownership test are checked directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Code_Value.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One operand as written in a case: a real, a string, or a null string.
struct Operand {
  // NullStr is a string value with no text, used to show that a null string acts as an empty one.
  enum Kind { Real, Str, NullStr } kind;
  double real;
  const char* text;
};
Operand R(double v) { return {Operand::Real, v, nullptr}; }
Operand S(const char* s) { return {Operand::Str, 0, s}; }
Operand N() { return {Operand::NullStr, 0, nullptr}; }

// For NullStr only the kind is set, so the rest stays as the default constructor left it.
CValue Make(const Operand& o) {
  CValue v;
  if (o.kind == Operand::Real) v.SetReal(o.real);
  else if (o.kind == Operand::Str) v.SetString(o.text);
  else v.kind = VALUE_STRING;
  return v;
}

// One row of the binary table: op is applied to left with right, and either error holds the
// expected message or result the expected value.
struct BinaryCase {
  const char* name;
  int op;
  Operand left, right;
  // Expected: an error message, or a real / string result.
  const char* error;
  Operand result;
};

// Mixed or wrong operand kinds fail with a message naming the operator; real * string repeats the
// string, but string * real is an error, and a string cannot be compared with a real.
TEST(ValueOperators, BinaryTable) {
  // Where an operand must be whole, halves round to even as in Value_RealToInt: a repeat count of
  // 2.5 becomes 2, and in the bit rows 2.5 becomes 2 (5 | 2 = 7) and 3.5 becomes 4 (6 & 4 = 4).
  // Shift counts wrap at 32, so 1 << 33 equals 1 << 1, and 1 << 31 lands on the 32-bit minimum.
  // Logical operators count a real as true from 0.5 up. mod keeps the sign of the left operand and
  // keeps fractions, as 5.5 mod 2 = 1.5.
  const BinaryCase cases[] = {
      {"concat", OP_PLUS, S("ab"), S("cd"), nullptr, S("abcd")},
      {"concat empties", OP_PLUS, S(""), N(), nullptr, S("")},
      {"real+string", OP_PLUS, R(1), S("a"), "Wrong type of arguments to +.", R(0)},
      {"string+real", OP_PLUS, S("a"), R(1), "Wrong type of arguments to +.", R(0)},
      {"sum", OP_PLUS, R(1.5), R(2), nullptr, R(3.5)},
      {"minus string", OP_MINUS, S("a"), S("b"), "Wrong type of arguments to -.", R(0)},
      {"repeat 3", OP_MULTIPLY, R(3), S("ab"), nullptr, S("ababab")},
      {"repeat 2.5 rounds to 2", OP_MULTIPLY, R(2.5), S("ab"), nullptr, S("abab")},
      {"repeat 0", OP_MULTIPLY, R(0), S("ab"), nullptr, S("")},
      {"repeat -1", OP_MULTIPLY, R(-1), S("ab"), nullptr, S("")},
      {"repeat NaN", OP_MULTIPLY, R(kNaN), S("ab"), nullptr, S("")},
      {"string times real", OP_MULTIPLY, S("ab"), R(3), "Wrong type of arguments to *.", R(0)},
      {"product", OP_MULTIPLY, R(3), R(-2), nullptr, R(-6)},
      {"quotient", OP_DIVIDE, R(1), R(4), nullptr, R(0.25)},
      {"div by 0", OP_DIVIDE, R(1), R(0), "Division by 0.", R(0)},
      {"div by -0", OP_DIVIDE, R(1), R(-0.0), "Division by 0.", R(0)},
      {"divide by NaN divides", OP_DIVIDE, R(1), R(kNaN), nullptr, R(kNaN)},
      {"slash strings", OP_DIVIDE, S("a"), R(0), "Wrong type of arguments to /.", R(0)},
      {"7 div 2", OP_DIV, R(7), R(2), nullptr, R(3)},
      {"-7 div 2", OP_DIV, R(-7), R(2), nullptr, R(-3)},
      {"7.9 div 2.9", OP_DIV, R(7.9), R(2.9), nullptr, R(3)},
      {"5 div 0.5", OP_DIV, R(5), R(0.5), "Division by 0.", R(0)},
      {"div by 0", OP_DIV, R(5), R(0), "Division by 0.", R(0)},
      {"INT_MIN div -1", OP_DIV, R(-2147483648.0), R(-1), nullptr, R(-2147483648.0)},
      {"div string", OP_DIV, S("a"), R(2), "Wrong type of arguments to div.", R(0)},
      {"-7 mod 3", OP_MOD, R(-7), R(3), nullptr, R(-1)},
      {"7 mod -3", OP_MOD, R(7), R(-3), nullptr, R(1)},
      {"5.5 mod 2", OP_MOD, R(5.5), R(2), nullptr, R(1.5)},
      {"1 mod 0", OP_MOD, R(1), R(0), "Modulo by 0.", R(0)},
      {"mod string", OP_MOD, R(1), S("a"), "Wrong type of arguments to mod.", R(0)},
      {"and 0.5", OP_AND, R(0.5), R(0.5), nullptr, R(1)},
      {"and 0.49", OP_AND, R(0.49), R(1), nullptr, R(0)},
      {"or 0.49 0", OP_OR, R(0.49), R(0), nullptr, R(0)},
      {"or 0 1", OP_OR, R(0), R(1), nullptr, R(1)},
      {"xor 1 1", OP_XOR, R(1), R(1), nullptr, R(0)},
      {"xor 1 0", OP_XOR, R(1), R(0), nullptr, R(1)},
      {"xor string", OP_XOR, R(1), S("a"), "Wrong type of arguments for ^^.", R(0)},
      {"and string", OP_AND, S("a"), R(1), "Wrong type of arguments for &&.", R(0)},
      {"or string", OP_OR, S("a"), R(1), "Wrong type of arguments for ||.", R(0)},
      {"bit or", OP_BIT_OR, R(5), R(2.5), nullptr, R(7)},
      {"bit and", OP_BIT_AND, R(6), R(3.5), nullptr, R(4)},
      {"bit xor", OP_BIT_XOR, R(6), R(3), nullptr, R(5)},
      {"bit or string", OP_BIT_OR, S("a"), R(1), "Wrong type of arguments for |.", R(0)},
      {"bit and string", OP_BIT_AND, S("a"), R(1), "Wrong type of arguments for &.", R(0)},
      {"bit xor string", OP_BIT_XOR, S("a"), R(1), "Wrong type of arguments for ^.", R(0)},
      {"1 << 33", OP_SHIFT_LEFT, R(1), R(33), nullptr, R(2)},
      {"1 << 31", OP_SHIFT_LEFT, R(1), R(31), nullptr, R(-2147483648.0)},
      {"-8 >> 1", OP_SHIFT_RIGHT, R(-8), R(1), nullptr, R(-4)},
      {"shl string", OP_SHIFT_LEFT, S("a"), R(1), "Wrong type of arguments for <<.", R(0)},
      {"shr string", OP_SHIFT_RIGHT, S("a"), R(1), "Wrong type of arguments for >>.", R(0)},
      {"a < b", OP_LESS, S("a"), S("b"), nullptr, R(1)},
      {"b < a", OP_LESS, S("b"), S("a"), nullptr, R(0)},
      {"high bytes are unsigned", OP_GREATER, S("\xC3\xA9"), S("z"), nullptr, R(1)},
      {"empty == null", OP_EQUAL, S(""), N(), nullptr, R(1)},
      {"null < a", OP_LESS, N(), S("a"), nullptr, R(1)},
      {"a > null", OP_GREATER, S("a"), N(), nullptr, R(1)},
      {"'=' compares", OP_EQUAL_ASSIGN, R(2), R(2), nullptr, R(1)},
      {"<=", OP_LESS_EQUAL, R(2), R(2), nullptr, R(1)},
      {">=", OP_GREATER_EQUAL, R(1), R(2), nullptr, R(0)},
      {"!=", OP_NOT_EQUAL, R(1), R(2), nullptr, R(1)},
      {"string vs real", OP_EQUAL, S("a"), R(1), "Cannot compare arguments.", R(0)},
      {"inf == inf is false", OP_EQUAL, R(kInf), R(kInf), nullptr, R(0)},
      {"inf != inf", OP_NOT_EQUAL, R(kInf), R(kInf), nullptr, R(1)},
      {"inf >= inf is false", OP_GREATER_EQUAL, R(kInf), R(kInf), nullptr, R(0)},
      {"NaN < 1 is false", OP_LESS, R(kNaN), R(1), nullptr, R(0)},
      {"NaN != NaN", OP_NOT_EQUAL, R(kNaN), R(kNaN), nullptr, R(1)},
      {"-inf < inf", OP_LESS, R(-kInf), R(kInf), nullptr, R(1)},
      {"unknown", 300, R(1), R(1), "Internal error: unknown binary operator.", R(0)},
  };
  // Strings compare byte by byte as unsigned, and a null string compares as empty; the rows expect
  // infinities to compare unequal even to themselves and NaN to fail every ordered test.
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    CValue left = Make(c.left);
    CValue right = Make(c.right);
    // Copied before the call so that after an error the left operand's kind and text can be
    // checked against what they were.
    CValue leftBefore(left);
    const char* message = nullptr;
    // The result replaces left in place; on failure message points at the error text.
    bool ok = Value_ApplyBinary(c.op, left, right, &message);
    if (c.error != nullptr) {
      EXPECT_FALSE(ok);
      ASSERT_NE(message, nullptr);
      EXPECT_STREQ(message, c.error);
      // The left value is unchanged on an error.
      EXPECT_EQ(left.kind, leftBefore.kind);
      EXPECT_STREQ(left.Text(), leftBefore.Text());
      continue;
    }
    ASSERT_TRUE(ok) << (message ? message : "");
    if (c.result.kind == Operand::Real) {
      ASSERT_EQ(left.kind, VALUE_REAL);
      // Comparing two strings gives a real, so the left operand's string buffer must be gone, not
      // just ignored.
      EXPECT_EQ(left.str, nullptr);
      // NaN never equals itself, so a NaN result is checked with isnan instead.
      if (std::isnan(c.result.real)) EXPECT_TRUE(std::isnan(left.val));
      else EXPECT_EQ(left.val, c.result.real);
    } else {
      ASSERT_EQ(left.kind, VALUE_STRING);
      EXPECT_STREQ(left.Text(), c.result.text);
    }
    // The right value is never changed.
    EXPECT_EQ(right.kind, Make(c.right).kind);
    EXPECT_STREQ(right.Text(), Make(c.right).Text());
  }
}

TEST(ValueOperators, UnaryTable) {
  // OP_NOT is true below 0.5 and for NaN; OP_BIT_NOT rounds first, so ~2.5 is ~2, which is -3.
  struct Case {
    int op;
    double in;
    double out;
  } cases[] = {
      {OP_NOT, 0.5, 0}, {OP_NOT, 0.4, 1}, {OP_NOT, kNaN, 1},    {OP_PLUS, -3, -3},
      {OP_MINUS, 2, -2}, {OP_BIT_NOT, 0, -1}, {OP_BIT_NOT, 2.5, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    CValue v(c.in);
    const char* message = nullptr;
    ASSERT_TRUE(Value_ApplyUnary(c.op, v, &message));
    EXPECT_EQ(v.val, c.out);
  }
  CValue s("x");
  const char* message = nullptr;
  // A string operand fails unary minus and keeps its text.
  EXPECT_FALSE(Value_ApplyUnary(OP_MINUS, s, &message));
  EXPECT_STREQ(message, "Wrong type of arguments to unary operator.");
  EXPECT_STREQ(s.Text(), "x");
  CValue r(1.0);
  // OP_DIVIDE has no unary form.
  EXPECT_FALSE(Value_ApplyUnary(OP_DIVIDE, r, &message));
  EXPECT_STREQ(message, "Internal error: unknown unary operator.");
}

TEST(ValueConversions, RealToIntAndTruth) {
  // Halves round to even: 3.5 to 4, 2.5 to 2, -0.5 to 0, -2.5 to -2; values beyond the 32-bit
  // range, NaN and -inf all give INT32_MIN.
  EXPECT_EQ(Value_RealToInt(3.5), 4);
  EXPECT_EQ(Value_RealToInt(2.5), 2);
  EXPECT_EQ(Value_RealToInt(-0.5), 0);
  EXPECT_EQ(Value_RealToInt(-2.5), -2);
  EXPECT_EQ(Value_RealToInt(3e9), INT32_MIN);
  EXPECT_EQ(Value_RealToInt(kNaN), INT32_MIN);
  EXPECT_EQ(Value_RealToInt(-kInf), INT32_MIN);
  // A real is true from 0.5 up, and NaN is false.
  EXPECT_TRUE(Value_RealIsTrue(0.5));
  EXPECT_FALSE(Value_RealIsTrue(0.4999));
  EXPECT_FALSE(Value_RealIsTrue(kNaN));
}

TEST(ValueOwnership, CopyRules) {
  CValue a("hello");
  // String text lives in a block from MemoryManager.
  ASSERT_TRUE(MemoryManager::IsOwnBlock(a.str));
  CValue b("a much longer text than hello");
  // Kept to show that Copy writes into the existing buffer rather than allocating a new one.
  char* bigBuffer = b.str;
  b.Copy(a);
  // The destination's larger buffer is reused.
  EXPECT_EQ(b.str, bigBuffer);
  EXPECT_STREQ(b.str, "hello");
  EXPECT_NE(a.str, b.str);

  // A small destination buffer is replaced.
  CValue c("hi");
  c.Copy(b);
  EXPECT_STREQ(c.str, "hello");

  // An empty source string leaves a null string.
  CValue empty("");
  // An empty text is stored as a null pointer, not as a one-byte buffer.
  EXPECT_EQ(empty.str, nullptr);
  c.Copy(empty);
  EXPECT_EQ(c.kind, VALUE_STRING);
  EXPECT_EQ(c.str, nullptr);

  // A real source releases the destination's string.
  CValue real(7.0);
  b.Copy(real);
  EXPECT_EQ(b.kind, VALUE_REAL);
  EXPECT_EQ(b.str, nullptr);
  EXPECT_EQ(b.val, 7.0);

  // Self copy is harmless; moving leaves the real 0 behind.
  a.Copy(a);
  EXPECT_STREQ(a.str, "hello");
  // The moved-from value becomes a real with no string, so the text belongs to moved alone.
  CValue moved(std::move(a));
  EXPECT_STREQ(moved.str, "hello");
  EXPECT_EQ(a.kind, VALUE_REAL);
  EXPECT_EQ(a.str, nullptr);
}

}  // namespace
