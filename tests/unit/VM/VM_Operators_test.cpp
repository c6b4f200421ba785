// The VM's value instructions over hand-assembled programs: every case ends
// with its result converted to a value, or with the error it must report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "VMTestWorld.h"

namespace {

// One table row: an assembly program whose final value becomes the result, plus either the value
// it must produce or the fatal message it must report. When error is set, the two expected-value
// fields are not read.
struct Case {
  // Instructions are separated by newlines. In a binary instruction such as sub.d.i, the first
  // suffix names the type on top of the stack and the second the type beneath it, and the value
  // beneath is the left operand: push.e 7, push.d 0.5, sub.d.i gives 7 - 0.5 = 6.5.
  const char* program;
  const char* expectText;  // string result, or null for a real
  // Compared with exact equality, except that a NaN expectation accepts any NaN result, because
  // NaN never equals itself.
  double expectReal;
  const char* error;       // expected fatal message, or null
};

// Each row gets a fresh VMTestWorld, so no stack or exit state carries over between rows. An error
// row must have exited with status -1 and a message containing the expected text. Any other row
// must not have exited, and its result must have the right kind and value.
void RunCase(const Case& c) {
  VMTestWorld world;
  CValue result = world.Run(c.program);
  if (c.error != nullptr) {
    // Every expectation streams the program text because all rows fail at the same source line
    // inside the loops; the text identifies the failing row.
    EXPECT_TRUE(world.exited) << c.program;
    EXPECT_EQ(world.exitStatus, -1);
    // HasSubstr means only the quoted fragment must appear, so the rest of the message may change
    // without breaking the row.
    EXPECT_THAT(VMTestWorld_LastError(world), ::testing::HasSubstr(c.error)) << c.program;
    return;
  }
  // Console output is appended so that an unexpected exit shows what the VM printed.
  EXPECT_FALSE(world.exited) << c.program << "\n" << world.Console();
  if (c.expectText != nullptr) {
    // ASSERT stops before Text() or val is read from a value of the wrong kind. It only leaves
    // RunCase, so the remaining rows in the table still run.
    ASSERT_EQ(result.kind, VALUE_STRING) << c.program;
    EXPECT_STREQ(result.Text(), c.expectText) << c.program;
  } else {
    ASSERT_EQ(result.kind, VALUE_REAL) << c.program;
    if (std::isnan(c.expectReal))
      EXPECT_TRUE(std::isnan(result.val)) << c.program;
    else
      EXPECT_EQ(result.val, c.expectReal) << c.program;
  }
}

// Quiet NaN for use as expectReal; RunCase matches it with isnan, not equality.
const double kNaN = std::nan("");

}  // namespace

// The rows show 32-bit integer wraparound (2147483647 + 1 gives -2147483648, 65536 * 65536 gives
// 0). String repetition truncates its count (2.9 repeats twice) and yields empty for zero or
// negative counts. Division truncates toward zero (-7 / 2 gives -3). Mod keeps the dividend's
// sign. A 32-bit shift count wraps (1 << 33 gives 2). A divisor of 1e-11 already counts as zero.
TEST(VMArithmetic, TypePairsResultsAndMessages) {
  const Case cases[] = {
      // add
      {"push.d 1.5\npush.e 2\nadd.i.d\nconv.d.v", nullptr, 3.5, nullptr},
      {"push.e 2\npush.d 1.5\nadd.d.i\nconv.d.v", nullptr, 3.5, nullptr},
      {"push.d 1\npush.l 4294967296\nadd.l.d\nconv.d.v", nullptr, 4294967297.0, nullptr},
      {"push.i 2147483647\npush.e 1\nadd.i.i\nconv.i.v", nullptr, -2147483648.0, nullptr},
      {"push.s \"a\"\npush.s \"b\"\nadd.s.s\nconv.s.v", "ab", 0, nullptr},
      {"push.s null\npush.s \"x\"\nadd.s.s\nconv.s.v", "x", 0, nullptr},
      {"push.s \"a\"\nconv.s.v\npush.s \"b\"\nconv.s.v\nadd.v.v", "ab", 0, nullptr},
      {"push.d 1\nconv.d.v\npush.e 2\nadd.i.v", nullptr, 3, nullptr},
      {"push.s \"a\"\npush.d 1\nadd.d.s", nullptr, 0, "DoAdd :: Execution Error"},
      {"push.l 1\npush.l 2\nadd.l.l", nullptr, 0, "DoAdd :: Execution Error"},
      // sub
      {"push.e 7\npush.d 0.5\nsub.d.i\nconv.d.v", nullptr, 6.5, nullptr},
      {"push.s \"a\"\npush.s \"b\"\nsub.s.s", nullptr, 0, "DoSub :: Execution Engine - Cannot operate on string type"},
      {"push.l 1\npush.l 2\nsub.l.l", nullptr, 0, "DoSub:: Execution Error"},
      // mul and repetition
      {"push.e 3\npush.s \"ab\"\nmul.s.i\nconv.s.v", "ababab", 0, nullptr},
      {"push.d 2.9\npush.s \"ab\"\nmul.s.d\nconv.s.v", "abab", 0, nullptr},
      {"push.e 0\npush.s \"ab\"\nmul.s.i\nconv.s.v", "", 0, nullptr},
      {"push.e -2\npush.s \"ab\"\nmul.s.i\nconv.s.v", "", 0, nullptr},
      {"push.s \"ab\"\npush.e 3\nmul.i.s", nullptr, 0, "DoMul :: Execution Error"},
      {"push.i 65536\npush.i 65536\nmul.i.i\nconv.i.v", nullptr, 0, nullptr},
      // div
      {"push.e 7\npush.e 2\ndiv.i.i\nconv.i.v", nullptr, 3, nullptr},
      {"push.e -7\npush.e 2\ndiv.i.i\nconv.i.v", nullptr, -3, nullptr},
      {"push.e 7\npush.d 2\ndiv.d.i\nconv.d.v", nullptr, 3.5, nullptr},
      {"push.i -2147483648\npush.e -1\ndiv.i.i\nconv.i.v", nullptr, -2147483648.0, nullptr},
      {"push.e 5\npush.d 0.00000000001\ndiv.d.i", nullptr, 0, "DoDiv :: Divide by zero"},
      {"push.e 5\npush.e 0\ndiv.i.i", nullptr, 0, "DoDiv :: Divide by zero"},
      {"push.s \"a\"\npush.e 1\ndiv.i.s", nullptr, 0, "DoDiv :: Execution Engine - Cannot operate on string type"},
      // rem (the source operator div)
      {"push.d 7\npush.d 2\nrem.d.d\nconv.d.v", nullptr, 3, nullptr},
      {"push.d 7.9\npush.d 2.9\nrem.d.d\nconv.d.v", nullptr, 3, nullptr},
      {"push.e 5\npush.d 0.5\nrem.d.i", nullptr, 0, "DoRem :: Divide by zero"},
      {"push.i -2147483648\npush.e -1\nrem.i.i\nconv.i.v", nullptr, -2147483648.0, nullptr},
      {"push.l 1\npush.e 1\nrem.i.l", nullptr, 0, "DoRem :: Execution Error"},
      // mod
      {"push.e -7\npush.e 2\nmod.i.i\nconv.i.v", nullptr, -1, nullptr},
      {"push.d -7.5\npush.e 2\nmod.i.d\nconv.d.v", nullptr, -1.5, nullptr},
      {"push.i -2147483648\npush.e -1\nmod.i.i\nconv.i.v", nullptr, 0, nullptr},
      {"push.d 1\npush.e 0\nmod.i.d", nullptr, 0, "DoMod :: Divide by zero"},
      // and, or, xor
      {"push.d 6.9\npush.d 3.2\nand.d.d\nconv.d.v", nullptr, 2, nullptr},
      {"push.d -1\npush.i 255\nand.i.d\nconv.d.v", nullptr, 255, nullptr},
      {"push.e 12\npush.e 10\nor.i.i\nconv.i.v", nullptr, 14, nullptr},
      {"push.b 1\npush.b 1\nxor.b.b\nconv.b.v", nullptr, 0, nullptr},
      {"push.b 0\npush.b 1\nor.b.b\nconv.b.v", nullptr, 1, nullptr},
      {"push.s \"a\"\npush.e 1\nand.i.s", nullptr, 0, "DoAnd :: Execution Engine - Cannot operate on string type"},
      {"push.l 1\npush.e 1\nxor.i.l", nullptr, 0, "DoXor :: Execution Error"},
      // shifts
      {"push.e 1\npush.e 33\nshl.i.i\nconv.i.v", nullptr, 2, nullptr},
      {"push.e -8\npush.e 1\nshr.i.i\nconv.i.v", nullptr, -4, nullptr},
      {"push.e 1\npush.e 31\nshl.i.i\nconv.i.v", nullptr, -2147483648.0, nullptr},
      {"push.d 1\npush.e 40\nshl.i.d\nconv.d.v", nullptr, 1099511627776.0, nullptr},
      {"push.e 1\npush.d 33.7\nshl.d.i\nconv.d.v", nullptr, 2, nullptr},
      {"push.s \"a\"\npush.e 1\nshr.i.s", nullptr, 0, "DoShr :: Execution Engine - Cannot operate on string type"},
      // a value that is neither real nor string
      {"push.e 0\npush.e 0\npush.e 0\npush.e 5\npush.e 1\nadd.i.v", nullptr, 0, "Malformed variable"},
      {"push.e 0\npush.e 0\npush.e 0\npush.e 5\npush.e 1\nmul.i.v", nullptr, 0, "Variable is malformed"},
  };
  // A failing row does not stop later rows, because RunCase reports failures without aborting the
  // test.
  for (const Case& c : cases) RunCase(c);
}

TEST(VMArithmetic, SingleOperandInstructions) {
  const Case cases[] = {
      {"push.d 2.5\nneg.d\nconv.d.v", nullptr, -2.5, nullptr},
      {"push.i -2147483648\nneg.i\nconv.i.v", nullptr, -2147483648.0, nullptr},
      {"push.l 5\nneg.l\nconv.l.v", nullptr, -5, nullptr},
      {"push.d 3\nconv.d.v\nneg.v", nullptr, -3, nullptr},
      {"push.s \"a\"\nconv.s.v\nneg.v", nullptr, 0, "DoNeg :: Execution Engine - Cannot operate on string type"},
      {"push.e 0\nnot.i\nconv.i.v", nullptr, -1, nullptr},
      {"push.d 2.7\nnot.d\nconv.d.v", nullptr, -3, nullptr},
      {"push.b 0\nnot.b\nconv.b.v", nullptr, 1, nullptr},
      {"push.b 1\nnot.b\nconv.b.v", nullptr, 0, nullptr},
      {"push.s \"a\"\nnot.s", nullptr, 0, "DoNot :: Execution Engine - Cannot operate on string type"},
  };
  // Same loop as above, so each row runs regardless of earlier failures.
  for (const Case& c : cases) RunCase(c);
}

// Real equality uses a tolerance: a difference of 0.000001 compares equal, while 0.0001 does not.
// Integer comparison works on a 32-bit difference, so 2147483647 minus -2147483648 wraps negative
// and sgt reports false. A null string equals "" and compares greater than "a". Only the long pair
// and pairs mixing a string with a number are rejected.
TEST(VMCompare, NumbersWithinTheToleranceStringsAndBadPairs) {
  const Case cases[] = {
      {"push.d 1\npush.d 1.000001\nseq.d.d\nconv.b.v", nullptr, 1, nullptr},
      {"push.d 1\npush.d 1.0001\nseq.d.d\nconv.b.v", nullptr, 0, nullptr},
      {"push.d 1\npush.d 1.0001\nslt.d.d\nconv.b.v", nullptr, 1, nullptr},
      {"push.d 1.000001\npush.e 1\nsle.i.d\nconv.b.v", nullptr, 1, nullptr},
      {"push.e 2\npush.d 1.5\nsgt.d.i\nconv.b.v", nullptr, 1, nullptr},
      {"push.e 3\npush.e 3\nsge.i.i\nconv.b.v", nullptr, 1, nullptr},
      {"push.i 2147483647\npush.i -2147483648\nsgt.i.i\nconv.b.v", nullptr, 0, nullptr},  // 32-bit difference
      {"push.d 1.7\npush.b 1\nseq.b.d\nconv.b.v", nullptr, 1, nullptr},  // truncated real difference
      {"push.d 1\npush.l 1\nseq.l.d\nconv.b.v", nullptr, 1, nullptr},
      {"push.d 1\nconv.d.v\npush.e 1\nsne.i.v\nconv.b.v", nullptr, 0, nullptr},
      {"push.s \"a\"\npush.s \"b\"\nslt.s.s\nconv.b.v", nullptr, 1, nullptr},
      {"push.s \"b\"\npush.s \"a\"\nslt.s.s\nconv.b.v", nullptr, 0, nullptr},
      {"push.s null\npush.s \"\"\nseq.s.s\nconv.b.v", nullptr, 1, nullptr},
      {"push.s null\npush.s null\nseq.s.s\nconv.b.v", nullptr, 1, nullptr},
      {"push.s null\npush.s \"a\"\nsgt.s.s\nconv.b.v", nullptr, 1, nullptr},
      {"push.s \"a\"\npush.d 1\nseq.d.s", nullptr, 0, "DoSet :: Invalid comparison type"},
      {"push.l 1\npush.l 1\nseq.l.l", nullptr, 0, "DoSet :: Invalid comparison type"},
  };
  // Each row is checked independently, so one bad comparison row does not hide the others.
  for (const Case& c : cases) RunCase(c);
}

// Real to boolean needs a value above 0.5: 0.5 and -1 both give false, while 0.51 gives true. Real
// to int truncates toward zero, and an out-of-range real such as 3e10 gives -2147483648. String to
// boolean accepts only the exact lowercase "true". String to int or long reads a leading number,
// so "123abc" gives 123, and clamps to 32-bit limits. A null string reads as 0. Converting to the
// e type fails.
TEST(VMConvert, EveryTargetFromEverySource) {
  const Case cases[] = {
      {"push.d 0.5\nconv.d.b\nconv.b.v", nullptr, 0, nullptr},
      {"push.d 0.51\nconv.d.b\nconv.b.v", nullptr, 1, nullptr},
      {"push.d -1\nconv.d.b\nconv.b.v", nullptr, 0, nullptr},
      {"push.d 0.5\nconv.d.v\nconv.v.b\nconv.b.v", nullptr, 0, nullptr},
      {"push.d -2.7\nconv.d.i\nconv.i.v", nullptr, -2, nullptr},
      {"push.d 3e10\nconv.d.i\nconv.i.v", nullptr, -2147483648.0, nullptr},
      {"push.d 3e10\nconv.d.l\nconv.l.v", nullptr, 3e10, nullptr},
      {"push.l 4294967297\nconv.l.i\nconv.i.v", nullptr, 1, nullptr},
      {"push.e -1\nconv.i.l\nconv.l.v", nullptr, -1, nullptr},
      {"push.b 1\nconv.b.d\nconv.d.v", nullptr, 1, nullptr},
      {"push.s \"true\"\nconv.s.b\nconv.b.v", nullptr, 1, nullptr},
      {"push.s \"True\"\nconv.s.b\nconv.b.v", nullptr, 0, nullptr},
      {"push.s \"true \"\nconv.s.b\nconv.b.v", nullptr, 0, nullptr},
      {"push.s \"2.5\"\nconv.s.d\nconv.d.v", nullptr, 2.5, nullptr},
      {"push.s \"123abc\"\nconv.s.i\nconv.i.v", nullptr, 123, nullptr},
      {"push.s \"99999999999\"\nconv.s.i\nconv.i.v", nullptr, 2147483647, nullptr},
      {"push.s \"-99999999999\"\nconv.s.l\nconv.l.v", nullptr, -2147483648.0, nullptr},
      {"push.s null\nconv.s.d\nconv.d.v", nullptr, 0, nullptr},
      {"push.d 0.1\nconv.d.s\nconv.s.v", "0.1", 0, nullptr},
      {"push.d 1e20\nconv.d.v\nconv.v.s\nconv.s.v", "1e+20", 0, nullptr},
      {"push.e -42\nconv.i.s\nconv.s.v", "-42", 0, nullptr},
      {"push.l 4294967296\nconv.l.s\nconv.s.v", "4294967296", 0, nullptr},
      {"push.b 0\nconv.b.s\nconv.s.v", "false", 0, nullptr},
      {"push.s \"kept\"\nconv.s.v\nconv.v.s\nconv.s.v", "kept", 0, nullptr},
      {"push.e 1\nconv.i.e", nullptr, 0, "DoConv :: Execution Error"},
  };
  // Each conversion row runs in its own world, so the final failing conversion cannot disturb
  // earlier rows.
  for (const Case& c : cases) RunCase(c);
}
