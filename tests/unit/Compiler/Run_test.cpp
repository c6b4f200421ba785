// Code text compiled and run on both engines: the virtual machine and the
// tree interpreter.  The built-in log(...) records its arguments, so each
// case states what the program must have logged.
#include <string>

#include "CompilerFixture.h"
#include "Code/VM_Translate.h"

namespace compiler_test {
namespace {

struct RunCase {
  const char* text;
  const char* logged;
};

class RunBoth : public CompilerTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool vm() const { return GetParam(); }
  std::string Logged(const std::string& text) {
    Log().clear();
    std::string error;
    if (!Run(text, vm(), &error)) return "failed: " + error;
    return Log();
  }
  void Expect(const RunCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(Logged(cases[i].text), cases[i].logged) << cases[i].text;
  }
  void AddInstances() {
    static FakeInstance a, b, c;
    a.id = 100010;
    a.object = 1;
    b.id = 100011;
    b.object = 2;
    c.id = 100012;
    c.object = 1;
    for (FakeInstance* f : {&a, &b, &c}) f->variables.Clear();
    Instances() = {&a, &b, &c};
  }
};

TEST_P(RunBoth, OperatorsOnRunTimeValues) {
  const RunCase cases[] = {
      {"a = 1; b = 2; c = 3; log(a + b * c, (a + b) * c, c - b - a, b * c mod 4, 7 / b)", "7,9,0,2,3.5;"},
      {"a = 7; b = -7; c = 2; log(a div c, b div c, a mod -3, b mod 3, 5.5 mod c)", "3,-3,1,-1,1.5;"},
      {"a = 1; b = 3; log(a << b + 1, -8 >> a, a | 6, 7 & 2 + 1, 5 ^ a, ~a)", "16,-4,7,3,4,-2;"},
      {"a = 'a'; b = 'b'; log(a < b, a == 'a', a != b, b >= a, 3 * a, a + b)", "1,1,1,1,aaa,ab;"},
      {"a = 1; b = 0; log(a && b, a || b, a xor a, !b, not a, -a)", "0,1,0,1,0,-1;"},
      {"a = 0; if a && log(9) log(1)", "9;"},  // no short-circuit
  };
  Expect(cases, std::size(cases));
}

TEST_P(RunBoth, Statements) {
  const RunCase cases[] = {
      {"a = 3; if a > 2 log(1) else log(2); if (a < 2) then log(3) else { log(4) }", "1;4;"},
      {"i = 0; while i < 3 { i += 1; if i == 2 continue; log(i) }", "1;3;"},
      {"i = 0; while (true) do { i += 1; if i > 2 break } log(i)", "3;"},
      {"i = 0; do { i += 1; if i < 3 continue; log(i) } until i >= 3", "3;"},
      {"do log(1) until true", "1;"},
      {"for (i = 0; i < 5; i += 1) { if i == 1 continue; if i == 3 break; log(i) }", "0;2;"},
      {"n = 0; repeat 3 { n += 1; if n == 2 continue; log(n) } repeat (0) log(9); repeat -1 log(9)", "1;3;"},
      {"repeat 4 { log(1); break }", "1;"},
      {"a = 2; switch (a) { case 1: log(1); case 2: log(2); case 3: log(3); break; case 4: log(4); default: log(5) }",
       "2;3;"},
      {"switch (2) { default: log(0); case 2: log(2) }", "0;2;"},
      {"switch (7) { case 1: log(1) } log(8)", "8;"},
      {"s = 'b'; switch s { case 'a': log(1); break; case 'b': log(2); break; }", "2;"},
      {"a = 3; switch (a) { case a - 1: log(0); break; case 1 + 2: log(3) }", "3;"},
      {"for (i = 0; i < 3; i += 1) { switch (i) { case 1: continue; } log(i) }", "0;2;"},
      {"log(1); exit; log(2)", "1;"},
      {"log(1); return 2; log(3)", "1;"},
      {"{ ; } ;", ""},
  };
  Expect(cases, std::size(cases));
}

TEST_P(RunBoth, ContinueInsideSwitchDoesNotGrowTheStack) {
  EXPECT_EQ(Logged("n = 0; for (i = 0; i < 20000; i += 1) { switch (i mod 2) { case 0: continue; } n += 1 } log(n)"),
            "10000;");
}

TEST_P(RunBoth, VariablesScopesAndArrays) {
  const RunCase cases[] = {
      {"globalvar g, h; g = 5; global.h = 6; log(global.g, h)", "5,6;"},
      {"var t; t = 3; log(t, self.t)", "3,0;"},
      {"self.u = 4; other.u = 9; log(u, other.u, self.u)", "4,9,4;"},
      {"a[3] = 7; a[0] = 5; log(a[3], a, a[0, 0])", "7,5,5;"},
      {"for (i = 0; i < 3; i += 1) for (j = 0; j < 3; j += 1) m[i, j] = i * 10 + j; log(m[2, 1], m[0, 2])", "21,2;"},
      {"a = 5; a += 2; a -= 1; a *= 3; a /= 2; b = 6; b |= 1; b &= 3; b ^= 8; s = 'a'; s += 'b'; log(a, b, s)",
       "9,11,ab;"},
      {"x1[2] = 1; x1[2] += 5; i = 1; m[i, i + 1] = 2; m[i, i + 1] *= 4; log(x1[2], m[1, 2])", "6,8;"},
      {"log(1, 'a', 2.5, -3, 100000, 4294967296)", "1,a,2.5,-3,100000,4294967296;"},
      {"log(two(3, 4))", "34;"},
  };
  Expect(cases, std::size(cases));
}

TEST_P(RunBoth, ScriptsWithArguments) {
  AddScript("add3", "return argument0 + argument1 * 10 + argument2 * 100");
  AddScript("fib", "if argument0 < 2 return argument0; return fib(argument0 - 1) + fib(argument0 - 2)");
  AddScript("noreturn", "a = 1");
  AddScript("early", "exit; return 5");
  AddScript("inner", "return argument0 * 2");
  AddScript("outer", "return inner(argument0 + 1) + argument0");
  const RunCase cases[] = {
      {"log(add3(1, 2, 3), add3(4))", "321,4;"},
      {"log(fib(15))", "610;"},
      {"log(noreturn(), early())", "0,0;"},
      {"log(outer(5))", "17;"},
  };
  Expect(cases, std::size(cases));
}

TEST_P(RunBoth, WithStatements) {
  AddInstances();
  const RunCase cases[] = {
      {"with (other) log(self_id(), other_id())", "100002,100001;"},
      {"with (self) log(self_id(), other_id())", "100001,100001;"},
      {"with (noone) log(1); with (5) log(2); with (100099) log(3)", ""},
      {"with (100011) { a = 4; log(self_id(), other_id()) } log((100011).a)", "100011,100001;4;"},
      {"with (2) log(self_id())", "100011;"},
      {"n = 0; with (all) { n += 1 } log(n)", "0;"},  // n is each instance's own
      {"with (all) { log(1); break }", "1;"},
  };
  Expect(cases, std::size(cases));
}

// Constant instance ids too large for the 16-bit immediate of a variable
// reference go on the stack; the values around them must be unaffected.
TEST_P(RunBoth, InstanceIdsBeyondTheImmediate) {
  static FakeInstance far;
  far.id = 200000;
  far.variables.Clear();
  Instances() = {&far};
  const RunCase cases[] = {
      {"(200000).hp = 5; log(1 + (200000).hp, (200000).hp * 2)", "6,10;"},
      {"(200000).hp = 5; (200000).hp += 2; log(3 * (200000).hp - 1)", "20;"},
  };
  Expect(cases, std::size(cases));
}

INSTANTIATE_TEST_SUITE_P(Engines, RunBoth, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "VM" : "Tree"; });

// Counted loops over local arrays, which the VM runs in one step of its
// internal form, log what their instructions log one by one (the form off,
// as while breakpoints are armed).
class VMCountedLoops : public CompilerTest {
 protected:
  std::string Logged(const std::string& text) {
    Log().clear();
    std::string error;
    if (!Run(text, true, &error)) return "failed: " + error;
    return Log();
  }
  std::string LoggedWithoutTheForm(const std::string& text) {
    g_VMBreakpointsArmed = 1;
    std::string logged = Logged(text);
    g_VMBreakpointsArmed = 0;
    return logged;
  }
};

TEST_F(VMCountedLoops, LocalArrayFillsAndSums) {
  const RunCase cases[] = {
      // Made on the first pass, written in place on the next ones.
      {"var a, i, k, s; s = 0; for (k = 0; k < 3; k += 1) { for (i = 0; i < 5; i += 1) { a[i] = i }"
       " for (i = 0; i < 5; i += 1) { s += a[i] } } log(s, a[4], i)",
       "30,4,5;"},
      // A value other than the counter; an element holding a string on
      // the way; elements past the end made on the way.
      {"var a, i, v; a[3] = 'x'; v = 7; for (i = 0; i < 6; i += 1) { a[i] = v } log(a[3], a[5], i)", "7,7,6;"},
      // The value a string, and the array itself (its element 0).
      {"var a, i, k, t; t = 'q'; for (k = 0; k < 2; k += 1) for (i = 0; i < 3; i += 1) { a[i] = t } log(a[2])",
       "q;"},
      {"var a, i, k; a = 5; for (k = 0; k < 2; k += 1) for (i = 0; i < 3; i += 1) { a[i] = a } log(a, a[2])",
       "5,5;"},
      // The counter's own array: its element 0 is the counter.
      {"var i, k; for (k = 0; k < 2; k += 1) for (i = 0; i < 4; i += 1) { i[i] = i } log(i, i[3], k)", "4,3,2;"},
      // A step that is not whole (indexes truncated), a bound that is not
      // whole, a loop that does not run, a counter holding a string.
      {"var a, i, k; for (k = 0; k < 2; k += 1) for (i = 0; i < 3; i += 0.5) { a[i] = i } log(a[1], a[2], i)",
       "1.5,2.5,3;"},
      {"var a, i, k; for (k = 0; k < 2; k += 1) for (i = 0; i < 2.5; i += 1) { a[i] = k } log(a[2], i)", "1,3;"},
      {"var a, i; a[0] = 9; for (i = 3; i < 2; i += 1) { a[i] = i } log(a, i)", "9,3;"},
      {"var a, i; i = 'z'; a[0] = 1; a[i] = 4; log(a)", "4;"},
      {"var a, i; for (i = 0; i < 3; i += 1) { a[i] = i } for (i = 2; i < 40000; i += 1) { a[i] = i } log(a[39999])",
       "39999;"},
      // Sums and products of elements: the sum's own array and the
      // counter's (element 0 is the variable itself), a step that is not
      // whole, an element stored on the way.
      {"var s, i, k; for (k = 0; k < 2; k += 1) { s = 1; s[1] = 2; s[2] = 3; for (i = 0; i < 3; i += 1) { s += s[i] } }"
       " log(s, i)",
       "7,3;"},
      {"var s, i, k; for (k = 0; k < 2; k += 1) { s = 0; i[1] = 5; i[2] = 6; for (i = 0; i < 3; i += 1) { s += i[i] } }"
       " log(s)",
       "11;"},
      {"var a, p, i; for (i = 0; i < 6; i += 1) { a[i] = i + 1 } p = 1; for (i = 0; i < 6; i += 0.5) { p *= a[i] }"
       " log(p); p = 100; for (i = 1; i < 6; i += 2) { p -= a[i] } log(p, i)",
       "518400;88,7;"},
      {"var a, s, i; for (i = 0; i < 4; i += 1) { a[i] = i } a[2] = true; s = 0; for (i = 0; i < 4; i += 1) { s += a[i] }"
       " log(s)",
       "5;"},
      // Arrays of self and global ones, indexes worked out from the
      // counter (rows and columns, a constant row or column, several
      // passes on one element), written again in place and summed.
      {"var i, s, k; for (k = 0; k < 2; k += 1) for (i = 0; i < 3000; i += 1) { m[i div 1000, i mod 1000] = i }"
       " s = 0; for (i = 0; i < 3000; i += 1) { s += m[i div 1000, i mod 1000] } log(s, m[2, 999], m[1, 0])",
       "4498500,2999,1000;"},
      {"var i, s, k; for (k = 0; k < 2; k += 1) { for (i = 0; i < 5; i += 1) { global.g[i] = k } for (i = 0; i < 5; i += 1)"
       " { m[i, 2] = i } for (i = 0; i < 5; i += 1) { m[3, i + 1] = k } } s = 0; for (i = 0; i < 5; i += 1) { s -= m[i, 2] }"
       " log(s, global.g[4], m[3, 5], m[3, 0])",
       "-8,1,1,0;"},
      {"var i, s, k; for (k = 0; k < 2; k += 1) for (i = 0; i < 9; i += 1) { d[i div 3] = i } s = 1;"
       " for (i = 0; i < 9; i += 1) { s *= d[i div 3] + 1 } log(d[0], d[2], s)",
       "2,8,4251528;"},
  };
  for (const RunCase& c : cases) {
    const std::string logged = Logged(c.text);
    EXPECT_EQ(logged, LoggedWithoutTheForm(c.text)) << c.text;
    EXPECT_EQ(logged, c.logged) << c.text;
  }
}

// Where the two engines are documented to differ.
class EngineDifferences : public CompilerTest {
 protected:
  std::string Logged(const std::string& text, bool vm) {
    Log().clear();
    std::string error;
    if (!Run(text, vm, &error)) return "failed: " + error;
    return Log();
  }
};

TEST_F(EngineDifferences, HalfFractionalIndicesTolerancesAndVisitOrder) {
  const struct {
    const char* text;
    const char* tree;
    const char* vm;
  } cases[] = {
      // A real is true from 0.5 up in operators, above 0.5 in the VM.
      {"a = 0.5; log(a && 1, !a)", "1,0;", "0,1;"},
      // if tests strictly above 0.5 in both.
      {"a = 0.5; if a log(1) else log(0)", "0;", "0;"},
      // Loop conditions are rounded to single precision by the interpreter.
      {"i = 0; c = 0.49999999; while c { i += 1; if i > 2 break } log(i)", "3;", "0;"},
      // Indices round to nearest in the tree interpreter and truncate in the VM.
      {"arr[1] = 10; arr[2] = 20; i = 1.5; log(arr[i])", "20;", "10;"},
      {"repeat 2.6 log(1)", "1;1;1;", "1;1;"},
      {"n = 2.5; repeat n log(1)", "1;1;", "1;1;"},
      // The VM compares numbers within a tolerance.
      {"a = 1; log(a == 1.000001, a == 1.0001)", "0,0;", "1,0;"},
      // Reading through noone fails in the interpreter and gives 0 in the VM.
      {"log(noone.a)", "failed: Error in code at line 1:\n   log(noone.a)\n\nat position 11: Unknown variable a", "0;"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Logged(c.text, false), c.tree) << c.text;
    EXPECT_EQ(Logged(c.text, true), c.vm) << c.text;
  }

  // with over three instances: list order in the interpreter, last first in
  // the VM; break inside with (self) leaves the enclosing loop only in the
  // interpreter.
  static FakeInstance a, b, c;
  a.id = 100010;
  b.id = 100011;
  c.id = 100012;
  Instances() = {&a, &b, &c};
  EXPECT_EQ(Logged("with (all) log(self_id())", false), "100010;100011;100012;");
  EXPECT_EQ(Logged("with (all) log(self_id())", true), "100012;100011;100010;");
  EXPECT_EQ(Logged("repeat 3 { log(1); with (self) break; }", false), "1;");
  EXPECT_EQ(Logged("repeat 3 { log(1); with (self) break; }", true), "1;1;1;");
}

// Errors of the tree interpreter.
TEST_F(CompilerTest, TreeInterpreterErrors) {
  const struct {
    const char* text;
    int position;
    const char* message;
  } cases[] = {
      {"x1[32000] = 1", 4, "Array index >= 32000"},
      {"x1[-1] = 1", 4, "Negative array index"},
      {"x1['a'] = 1", 5, "Wrong type of array index"},
      {"a = 'o'; a.b = 1", 10, "Wrong type of variable index"},
      {"case 3: a = 1", 1, "Case statement only allowed inside switch statement."},
      {"default: a = 1", 1, "Default statement only allowed inside switch statement."},
      {"if 'a' b = 1", 5, "Expression expected"},
      {"while 'a' b = 1", 8, "bool expression expected"},
      {"do b = 1 until 'a'", 17, "bool expression expected"},
      {"for (i = 0; 'a'; i += 1) {}", 14, "Expression expected"},
      {"repeat 'a' b = 1", 9, "Repeat count must be a number"},
      {"with ('a') b = 1", 8, "Object id expected"},
      {"with (global) b = 1", 7, "Cannot use global in with statement."},
      {"with (local) b = 1", 7, "Cannot use local in with statement."},
      {"noone.a = 1", 1, "Cannot assign to the variable"},
      {"instance_count = 1", 1, "Cannot assign to the variable"},
      {"a = 'x'; b = a + 1", 18, "Wrong type of arguments to +."},
      {"a = 'x'; a += 1", 10, "Wrong type of arguments to +."},
      {"noone.a += 1", 1, "Unknown variable a"},
      {"b = noone.c[2]", 11, "Unknown variable c or array index out of bounds"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Run(c.text, false, &error)) << c.text;
    EXPECT_EQ(error, "Error in code at line 1:\n   " + std::string(c.text) + "\n\nat position " +
                         std::to_string(c.position) + ": " + c.message)
        << c.text;
  }
}

TEST_F(CompilerTest, TreeInterpreterEndlessRecursionIsAnError) {
  AddScript("endless", "return endless(argument0 + 1)");
  std::string error;
  EXPECT_FALSE(Run("a = endless(0)", false, &error));
  EXPECT_NE(error.find("Stack overflow..."), std::string::npos) << error;
}

TEST_F(CompilerTest, TreeInterpreterUnsetVariables) {
  g_ErrorOnUnsetVariable = true;
  Log().clear();
  EXPECT_TRUE(Run("log(noone.a); never_set += 1; log(never_set)", false));
  EXPECT_EQ(Log(), "0;1;");
  g_ErrorOnUnsetVariable = false;
}

TEST_F(CompilerTest, EvaluateGivesErrorOnlyUnderTheTreeInterpreter) {
  programText = "1 + noone.a";
  for (bool vm : {false, true}) {
    g_UseVM = vm;
    CCode code(programText.c_str(), true);
    ASSERT_TRUE(code.Compile("Expr"));
    CValue result;
    Code_Evaluate(AsInstance(&selfInstance), AsInstance(&otherInstance), &code, &result);
    if (vm) {
      EXPECT_EQ(result.kind, VALUE_REAL);
      EXPECT_EQ(result.val, 1.0);
    } else {
      EXPECT_STREQ(result.Text(), "ERROR");
    }
  }
  g_UseVM = 1;
}

}  // namespace
}  // namespace compiler_test
