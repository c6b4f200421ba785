// The VM's internal form: sequences it runs in one step ("push a; push b;
// op; pop c", compare-and-branch, ...) must give exactly what the
// instructions give one by one, and must hand every case they do not cover
// (strings, missing or built-in variables, branches into the middle, stack
// limits) to the usual path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_Stack.h"
#include "Code/VM_Translate.h"
#include "Platform/Numbers.h"
#include "VMTestWorld.h"
#include "Variable/Variable_Main.h"

using ::testing::HasSubstr;

namespace {

double Real(const CValue& v) { return v.kind == VALUE_REAL ? v.val : -999999; }

std::string Ref(const char* target, const char* name) {
  return std::string(target) + "." + std::to_string(VMTestWorld::Var(name));
}

}  // namespace

TEST(VMInternalForm, CombinedSequencesOnEveryPlainTarget) {
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 0);
  for (const char* target : {"local", "self", "global", "gvar"}) {
    SCOPED_TRACE(target);
    const std::string a = Ref(target, "ta"), b = Ref(target, "tb"), c = Ref(target, "tc");
    // a = 6; b = 4; c = a * b; c = c - 1 (as push a; push b; mul; pop c and
    // push c; push.e 1; sub; pop c); then a + b + c through a value on top.
    const std::string program = "push.e 6\npop.v.i " + a + "\npush.e 4\npop.v.i " + b +
                                "\npush.v " + a + "\npush.v " + b + "\nmul.v.v\npop.v.v " + c +
                                "\npush.v " + c + "\npush.e 1\nsub.i.v\npop.v.v " + c +
                                "\npush.v " + a + "\npush.v " + b + "\nadd.v.v\npush.v " + c +
                                "\nadd.v.v\npush.d 0.5\nmul.d.v\n";
    EXPECT_EQ(Real(world.Run(program, self)), (6 + 4 + 23) * 0.5);
  }
  EXPECT_EQ(VMStrings::LiveCount(), 0);
  EXPECT_FALSE(world.exited);
}

TEST(VMInternalForm, SelfVariablesFollowSelfThroughAWith) {
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 0);
  FakeInstance* other = world.Add(100002, 1);
  for (const char* target : {"self", "gvar"}) {
    SCOPED_TRACE(target);
    const std::string cb = Ref(target, "wc");
    // cb = 3 for self and 40 for the other instance; with (other) cb *= 2;
    // then self's cb + the other's.
    const std::string program = "push.e 3\npop.v.i " + cb + "\npush.e 40\npop.v.i " + Ref("100002", "wc") +
                                "\npush.i 100002\npushenv end\nbody: push.v " + cb + "\npush.e 2\nmul.i.v\npop.v.v " +
                                cb + "\nend: popenv body\npush.v " + cb + "\npush.v " + Ref("100002", "wc") +
                                "\nadd.v.v\n";
    EXPECT_EQ(Real(world.Run(program, self, other)), 83);
  }
}

TEST(VMInternalForm, CasesTheShortWaysLeaveToTheUsualPath) {
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 0);
  const std::string s = Ref("self", "fs"), t = Ref("self", "ft"), u = Ref("self", "fu");

  // Strings: concatenation through push; push; add; pop.
  world.Run("push.s \"ab\"\npop.v.s " + s + "\npush.s \"c\"\npop.v.s " + t + "\npush.v " + s + "\npush.v " + t +
                "\nadd.v.v\npop.v.v " + u,
            self);
  CValue joined = world.Run("push.v " + u, self);
  EXPECT_STREQ(joined.Text(), "abc");

  // A variable never set reads as 0 (and a combined read does not create it).
  EXPECT_EQ(Real(world.Run("push.v " + Ref("self", "never") + "\npush.e 5\nadd.i.v", self)), 5);
  EXPECT_EQ(self->variables.Find(VMTestWorld::Var("never")), nullptr);

  // A value holding a string moves into a variable by pop.v.v.
  world.Run("push.v " + s + "\npop.v.v " + Ref("self", "moved"), self);
  EXPECT_STREQ(world.Run("push.v " + Ref("self", "moved"), self).Text(), "ab");

  // Mixing a string with a number is the usual error.
  world.Run("push.v " + s + "\npush.e 1\nadd.i.v\npop.v.v " + u, self);
  EXPECT_TRUE(world.exited);
  EXPECT_EQ(VMStrings::LiveCount(), 0);
}

TEST(VMInternalForm, BranchIntoTheMiddleOfASequence) {
  VMTestWorld world;
  const std::string x = Ref("local", "mx");
  // "push x; push.e 2; mul" is one step from its first word; entered at its
  // second word it multiplies the value already on top.
  const std::string program = "push.e 3\npop.v.i " + x + "\npush.e 10\nconv.i.v\nb mid\npush.v " + x +
                              "\nmid: push.e 2\nmul.i.v\n";
  EXPECT_EQ(Real(world.Run(program)), 20);
  // And run from the start of the sequence it uses the variable.
  EXPECT_EQ(Real(world.Run("push.e 3\npop.v.i " + x + "\npush.v " + x + "\npush.e 2\nmul.i.v\n")), 6);
}

TEST(VMInternalForm, CompareAndBranchMatchesTheComparisons) {
  VMTestWorld world;
  const std::string a = Ref("local", "ca"), b = Ref("local", "cb");
  const double nan = std::nan("");
  struct {
    double left, right;
    const char* op;
    bool expect;
  } cases[] = {
      {1, 1.000001, "seq", true},  {1, 1.1, "seq", false},     {1, 1.000001, "sne", false},
      {1, 2, "slt", true},         {1, 1.000001, "slt", false}, {2, 2, "sle", true},
      {3, 2, "sgt", true},         {2, 2.000001, "sge", true},  {nan, 1, "seq", false},
      {nan, 1, "sne", false},      {nan, nan, "sle", false},    {-0.0, 0.0, "seq", true},
  };
  for (const auto& c : cases) {
    for (const char* branch : {"bt", "bf"}) {
      // a = left; b = right; if (a op b) result 1 else result 0, with the
      // right side once a variable and once a constant.
      for (bool constant : {false, true}) {
        char right[64];
        std::snprintf(right, sizeof right, "%.17g", c.right);
        const std::string pushRight =
            constant && !std::isnan(c.right) ? "push.d " + std::string(right) + "\n" : "push.v " + b + "\n";
        const std::string types = constant && !std::isnan(c.right) ? ".d.v" : ".v.v";
        const std::string program =
            "push.v global." + std::to_string(VMTestWorld::Var("gleft")) + "\npop.v.v " + a + "\npush.v global." +
            std::to_string(VMTestWorld::Var("gright")) + "\npop.v.v " + b + "\npush.v " + a + "\n" + pushRight +
            c.op + types + "\n" + branch + " yes\npush.e 0\nconv.i.v\nret.v\nyes: push.e 1\nconv.i.v\n";
        CValue left, rightValue;
        left.SetReal(c.left);
        rightValue.SetReal(c.right);
        Variable_SetGlobal(VMTestWorld::Var("gleft"), 0, &left);
        Variable_SetGlobal(VMTestWorld::Var("gright"), 0, &rightValue);
        const bool taken = Real(world.Run(program)) == 1;
        EXPECT_EQ(taken, std::string(branch) == "bt" ? c.expect : !c.expect)
            << c.left << " " << c.op << " " << c.right << " " << branch << (constant ? " constant" : "");
      }
    }
  }
}

TEST(VMInternalForm, StackLimitsStillHold) {
  VMTestWorld world;
  const std::string x = Ref("local", "sx");
  // A loop that pushes a combined result forever ends in the usual overflow.
  world.Run("push.e 1\npop.v.i " + x + "\nagain: push.v " + x + "\npush.e 1\nadd.i.v\nb again\n");
  EXPECT_THAT(VMTestWorld_LastError(world), HasSubstr("Stack overflow..."));
  // A combined store with too little on the stack is the usual underflow.
  VMTestWorld other;
  other.Run("add.v.v\npop.v.v " + x + "\n");
  EXPECT_TRUE(other.exited);
}

TEST(VMInternalForm, BuiltTheFirstTimeCodeRunsAndDroppedWithTheCode) {
  VMTestWorld world;
  VMAssembly program("push.e 2\npush.e 3\nmul.i.i\nconv.i.v");
  VMBuffer* code = program.Buffer();
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->translation, nullptr);
  CValue result;
  VM_Exec("t", nullptr, nullptr, code, &result, nullptr, "");
  EXPECT_EQ(result.val, 6);
  EXPECT_NE(code->translation, nullptr);
  // One entry per word and the end.
  const VMXOp* ops = VM_Translation(code);
  EXPECT_EQ(ops[code->size / 4].kind, eVMX_End);

  // With breakpoints written into the words the form is not used.
  code->AssignAddress(0);
  ASSERT_EQ(VM_AddBreakpoint(code->address + 4), 0);
  VM_ArmBreakpoints();
  EXPECT_EQ(VM_Translation(code), nullptr);
  VM_Exec("t", nullptr, nullptr, code, &result, nullptr, "");
  EXPECT_EQ(result.val, 6);
  VM_DisarmBreakpoints();
  EXPECT_NE(VM_Translation(code), nullptr);
  VM_ClearBreakpoints();
}

TEST(VMInternalForm, WholeDivisionAndModOfNumbers) {
  VMTestWorld world;
  const std::string a = Ref("global", "da"), b = Ref("global", "db");
  struct {
    double left, right;
  } cases[] = {{7, 3},    {-7, 3},   {7, -3},  {-4, 2},    {4, -2},        {7.5, 2},
               {-7.5, 2}, {1e300, 7}, {1e15, 3}, {2.5, 0.5}, {9007199254740993.0, 10}};
  for (const auto& c : cases) {
    CValue l, r;
    l.SetReal(c.left);
    r.SetReal(c.right);
    Variable_SetGlobal(VMTestWorld::Var("da"), 0, &l);
    Variable_SetGlobal(VMTestWorld::Var("db"), 0, &r);
    const double mod = Real(world.Run("push.v " + a + "\npush.v " + b + "\nmod.v.v"));
    const double expected = std::fmod(c.left, c.right);
    EXPECT_EQ(mod, expected) << c.left << " mod " << c.right;
    EXPECT_EQ(std::signbit(mod), std::signbit(expected)) << c.left << " mod " << c.right;
    // rem is whole division of the truncated operands.
    const double quotient = Real(world.Run("push.v " + a + "\npush.v " + b + "\nrem.v.v"));
    const int32_t l32 = Num::TruncToInt32(c.left), r32 = Num::TruncToInt32(c.right);
    if (r32 != 0) {
      EXPECT_EQ(quotient, static_cast<double>(Num::Div32(l32, r32))) << c.left << " div " << c.right;
    }
  }
  // Whole numbers on the stack, and the errors of a zero divisor.
  EXPECT_EQ(Real(world.Run("push.e -7\npush.e 2\nmod.i.i\nconv.i.v")), -1);
  EXPECT_EQ(Real(world.Run("push.e -7\npush.e 2\nrem.i.i\nconv.i.v")), -3);
  world.Run("push.e 1\nconv.i.v\npush.d 0.5\nrem.d.v");
  EXPECT_THAT(VMTestWorld_LastError(world), HasSubstr("DoRem :: Divide by zero"));
  VMTestWorld other;
  other.Run("push.e 1\nconv.i.v\npush.e 0\nmod.i.v");
  EXPECT_THAT(VMTestWorld_LastError(other), HasSubstr("DoMod :: Divide by zero"));
}

// Whole division of worked-out indexes by a multiply gives what the
// processor's division gives, at the ends of the range too.
TEST(VMInternalForm, WholeDivisionByAMultiply) {
  const int32_t divisors[] = {1, -1, 2, -2, 3, -3, 7, 10, 1000, -1000, 32000, 65536, 641, 2147483647, -2147483647,
                              INT32_MIN, 1 << 30, 999999937};
  std::vector<int32_t> values = {0, 1, -1, 2, -2, 999, 1000, 1001, -999, -1000, -1001, INT32_MAX, INT32_MIN,
                                 INT32_MAX - 1, INT32_MIN + 1, 1 << 30, -(1 << 30)};
  for (uint32_t k = 0, x = 12345; k < 2000; ++k) values.push_back(static_cast<int32_t>(x = x * 1664525u + 1013904223u));
  for (int32_t d : divisors) {
    const uint64_t magic = VM_XDivisorMagic(d);
    for (int32_t x : values) {
      ASSERT_EQ(VM_XWholeQuotient(x, d, magic), Num::Div32(x, d)) << x << " div " << d;
      ASSERT_EQ(VM_XWholeRemainder(x, d, magic), Num::Rem32(x, d)) << x << " mod " << d;
    }
  }
}

namespace {
bool FortyTwo(CInstance*, int32_t, CValue* out) {
  out->SetReal(42);
  return true;
}
}  // namespace

TEST(VMInternalForm, ArgumentSlotsReadLikeTheirGetter) {
  // argument0 has the VM's own getter, so the short ways read its slot;
  // argument1 has some other getter, which must still be called.
  Variable_BuiltIn_Provide("argument0", g_CodeArgumentGetters[0], nullptr);
  Variable_BuiltIn_Provide("argument1", FortyTwo, nullptr);
  VMTestWorld world;
  const std::string a0 = "self." + std::to_string(Variable_BuiltIn_Find("argument0"));
  const std::string a1 = "gvar." + std::to_string(Variable_BuiltIn_Find("argument1"));
  const std::string x = Ref("local", "ax");

  Code_SetArgument(0, VALUE_REAL, 5, nullptr);
  EXPECT_EQ(Real(world.Run("push.v " + a0 + "\npush.e 2\nsub.i.v")), 3);
  EXPECT_EQ(Real(world.Run("push.v " + a0 + "\npush.v " + a1 + "\nadd.v.v\npop.v.v " + x + "\npush.v " + x)), 47);
  // Compare-and-branch on the slot: 5 < 6 jumps over the push of 1.
  EXPECT_EQ(Real(world.Run("push.v " + a0 + "\npush.e 6\nslt.i.v\nbt two\npush.e 1\nconv.i.v\nb out\ntwo: push.e 2\nconv.i.v\nout:")),
            2);
  Code_SetArgument(0, VALUE_REAL, -0.0, nullptr);
  const CValue zero = world.Run("push.v " + a0);
  EXPECT_TRUE(zero.kind == VALUE_REAL && std::signbit(zero.val));

  // A string slot is the usual path's: a copy pushed, and the usual error
  // when mixed with a number.
  Code_SetArgument(0, VALUE_STRING, 0, "ab");
  EXPECT_STREQ(world.Run("push.v " + a0 + "\npush.v " + a0 + "\nadd.v.v").Text(), "abab");
  EXPECT_STREQ(g_Arguments[0].Text(), "ab");
  EXPECT_FALSE(world.exited);
  world.Run("push.v " + a0 + "\npush.e 2\nsub.i.v");
  EXPECT_TRUE(world.exited);
  EXPECT_EQ(VMStrings::LiveCount(), 0);

  Variable_BuiltIn_Provide("argument0", nullptr, nullptr);
  Variable_BuiltIn_Provide("argument1", nullptr, nullptr);
  Code_FreeArguments();
}

namespace {

// What a program gives: its result and the error it stopped with.
std::string Outcome(const std::string& program) {
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 0);
  const CValue r = world.Run(program, self);
  std::string text = r.kind == VALUE_STRING ? std::string("s:") + r.Text() : std::to_string(r.val);
  if (r.kind == VALUE_REAL && std::signbit(r.val)) text += " (negative)";
  return text + " | " + VMTestWorld_LastError(world);
}

// A program's outcome through the internal form and with the form switched
// off (as while breakpoints are armed), which must agree: `before` runs
// ahead of each run, `after` gives more of the state to compare.
void ExpectSameWithoutTheForm(const std::string& program, const std::function<std::string()>& after = nullptr,
                              const std::function<void()>& before = nullptr) {
  if (before) before();
  std::string withForm = Outcome(program);
  if (after) withForm += after();
  if (before) before();
  g_VMBreakpointsArmed = 1;
  std::string without = Outcome(program);
  g_VMBreakpointsArmed = 0;
  if (after) without += after();
  EXPECT_EQ(withForm, without);
}

// The kinds of the entries of a program's table, made by a run.
std::vector<int> TableKinds(const std::string& program) {
  VMTestWorld world;
  VMAssembly assembly(program);
  CValue result;
  VM_Exec("t", world.Add(100001, 0)->AsInstance(), nullptr, assembly.Buffer(), &result, nullptr, "");
  std::vector<int> kinds;
  for (const VMXOp* op = VM_Translation(assembly.Buffer()); op->kind != eVMX_End; ++op) kinds.push_back(op->kind);
  return kinds;
}

}  // namespace

TEST(VMInternalForm, WholeAssignmentsGiveWhatTheInstructionsGive) {
  // Each program runs through the internal form and again with the form
  // switched off (as while breakpoints are armed); both must agree.
  const std::string a = Ref("local", "ca"), b = Ref("self", "cb"), c = Ref("global", "cc"), d = Ref("local", "cd"),
                    s = Ref("self", "cs"), never = Ref("local", "cnever");
  const std::string setup = "push.e 7\npop.v.i " + a + "\npush.e 3\npop.v.i " + b + "\npush.d 0.5\npop.v.d " + c +
                            "\npush.e 100\npop.v.i " + d + "\npush.s \"x\"\npop.v.s " + s + "\n";
  const std::string chains[] = {
      // (a - b) * 2
      "push.v " + a + "\npush.v " + b + "\nsub.v.v\npush.e 2\nmul.i.v\npop.v.v " + d,
      // d - (a * 2 - 1): the outer value on the left
      "push.v " + d + "\npush.v " + a + "\npush.e 2\nmul.i.v\npush.e 1\nsub.i.v\nsub.v.v\npop.v.v " + d,
      // d * (a * 0.5 + c) into another variable
      "push.v " + d + "\npush.v " + a + "\npush.d 0.5\nmul.d.v\npush.v " + c + "\nadd.v.v\nmul.v.v\npop.v.v " + b,
      // a - b - c and a * b + c: two variables, then the steps
      "push.v " + a + "\npush.v " + b + "\nsub.v.v\npush.v " + c + "\nsub.v.v\npop.v.v " + d,
      "push.v " + a + "\npush.v " + b + "\nmul.v.v\npush.v " + c + "\nadd.v.v\npush.e 3\nsub.i.v\npop.v.v " + a,
      // seven steps: longer than one entry takes
      "push.v " + a + "\npush.e 1\nadd.i.v\npush.e 1\nadd.i.v\npush.e 1\nadd.i.v\npush.e 1\nadd.i.v\npush.e 1\nadd.i.v"
      "\npush.e 1\nadd.i.v\npush.e 1\nadd.i.v\npop.v.v " + d,
      // -0 kept: 0 * -1
      "push.e 0\npop.v.i " + d + "\npush.v " + d + "\npush.e -1\nmul.i.v\npush.e 0\nmul.i.v\npop.v.v " + d,
      // a string in the chain, or as the outer value: the usual error
      "push.v " + a + "\npush.v " + s + "\nadd.v.v\npush.e 1\nadd.i.v\npop.v.v " + d,
      "push.v " + s + "\npush.v " + a + "\npush.e 1\nadd.i.v\nadd.v.v\npop.v.v " + d,
      // a variable never set
      "push.v " + a + "\npush.v " + never + "\nadd.v.v\npush.e 1\nadd.i.v\npop.v.v " + d,
      // stores into a variable holding a string, and into one never set
      "push.s \"x\"\npop.v.s " + d + "\npush.v " + a + "\npush.v " + b + "\nsub.v.v\npop.v.v " + d,
      "push.v " + a + "\npush.e 2\nmul.i.v\npush.e 1\nsub.i.v\npop.v.v " + s + "\npush.v " + s + "\npop.v.v " + d,
      "push.v " + a + "\npush.e 1\nadd.i.v\npop.v.v " + Ref("local", "cnew") + "\npush.v " + Ref("local", "cnew") +
          "\npush.v " + a + "\nmul.v.v\npop.v.v " + d,
      // loops whose step is followed by the test of the stepped variable:
      // d counts the passes; steps of 0.1 meet the bound within epsilon
      "push.e 0\npop.v.i " + d + "\npush.e 0\npop.v.i " + a + "\ntop: push.v " + a + "\npush.e 1\nslt.i.v\nbf out"
      "\npush.v " + d + "\npush.e 1\nadd.i.v\npop.v.v " + d + "\npush.v " + a + "\npush.d 0.1\nadd.d.v\npop.v.v " + a +
          "\nb top\nout:",
      "push.e 10\npop.v.i " + a + "\ntop: push.v " + a + "\npush.v " + c + "\nsge.v.v\nbt more\nb out\nmore: push.v " + a +
          "\npush.e 3\nsub.i.v\npop.v.v " + a + "\nb top\nout: push.v " + a + "\npop.v.v " + d,
      // a string constant added to a variable: into itself (three times),
      // into another, onto an empty string and with an empty constant; the
      // result read as d + b with b the empty string
      "push.v " + s + "\npush.s \"y\"\nadd.s.v\npop.v.v " + s + "\npush.v " + s + "\npush.s \"z\"\nadd.s.v\npop.v.v " +
          s + "\npush.v " + s + "\npush.s \"y\"\nadd.s.v\npop.v.v " + s + "\npush.v " + s + "\npop.v.v " + d +
          "\npush.s \"\"\npop.v.s " + b,
      "push.v " + s + "\npush.s \"yz\"\nadd.s.v\npop.v.v " + d + "\npush.s \"\"\npop.v.s " + b,
      "push.s \"\"\npop.v.s " + d + "\npush.v " + d + "\npush.s \"w\"\nadd.s.v\npop.v.v " + d + "\npush.v " + d +
          "\npush.s \"\"\nadd.s.v\npop.v.v " + d + "\npush.s \"\"\npop.v.s " + b,
      // ... onto a number or a variable never set: the usual error
      "push.v " + a + "\npush.s \"y\"\nadd.s.v\npop.v.v " + d,
      "push.v " + never + "\npush.s \"y\"\nadd.s.v\npop.v.v " + d,
      // a bound holding a string: the usual error, after the step is stored
      "top: push.v " + a + "\npush.v " + s + "\nslt.v.v\nbf out\npush.v " + a + "\npush.e 1\nadd.i.v\npop.v.v " + a +
          "\nb top\nout:",
  };
  // A step followed at once by a test of the stepped variable, for every
  // operator and comparison, with the result below, near and above the
  // bound (6 - 1 = 5, 2.5 * 2 = 5, 4 + 1 = 5 against 4.99999, 5, 6).
  std::vector<std::string> programs(std::begin(chains), std::end(chains));
  const struct {
    const char* op;
    const char* start;
    const char* by;
  } steps[] = {{"add", "4", "1"}, {"sub", "6", "1"}, {"mul", "2.5", "2"}};
  for (const auto& step : steps)
    for (const char* cmp : {"slt", "sle", "seq", "sne", "sge", "sgt"})
      for (const char* bound : {"4.99999", "5", "6"})
        for (const char* branch : {"bt", "bf"})
          programs.push_back("push.d " + std::string(step.start) + "\npop.v.d " + a + "\npush.v " + a + "\npush.d " +
                             step.by + "\n" + step.op + ".d.v\npop.v.v " + a + "\npush.v " + a + "\npush.d " + bound +
                             "\n" + cmp + ".d.v\n" + branch + " yes\npush.e 0\npop.v.i " + d +
                             "\nb out\nyes: push.e 1\npop.v.i " + d + "\nout:");
  for (const std::string& chain : programs) {
    SCOPED_TRACE(chain);
    ExpectSameWithoutTheForm(setup + chain + "\npush.v " + d + "\npush.v " + b + "\nadd.v.v");
  }
  // Each step of a (cached) local by a constant and test against a
  // constant above was one entry.
  for (size_t k = std::size(chains); k < programs.size(); ++k) {
    const std::vector<int> kinds = TableKinds(setup + programs[k]);
    EXPECT_TRUE(std::any_of(kinds.begin(), kinds.end(),
                            [](int kind) { return kind >= eVMX_LoopStep && kind < eVMX_LoopStep + 18; }))
        << programs[k];
  }
}

TEST(VMInternalForm, LocalsMadeWhileTheCodeRunsAreReadAndWrittenAlike) {
  // The short ways find a code's locals once and keep them; locals that do
  // not exist yet when the code starts are made on the way by the usual
  // path, by a short way's store, as a string, and as an array grown by an
  // element store, and each pass of a loop reads them again.
  const std::string x = Ref("local", "mx"), y = Ref("local", "my"), i = Ref("local", "mi"), s = Ref("local", "ms"),
                    arr = "stack." + std::to_string(VMTestWorld::Var("marr")) + "[]";
  const std::string program =
      "push.e 0\npop.v.i " + i + "\ntop: push.v " + y + "\npush.v " + x + "\npush.e 1\nadd.i.v\nadd.v.v\npop.v.v " + y +
      "\npush.v " + i + "\npush.e 1\nslt.i.v\nbt text\npush.v " + i + "\npush.e 2\nmul.i.v\npop.v.v " + x +
      "\nb element\ntext: push.s \"t\"\npop.v.s " + s + "\npush.v " + s + "\npush.s \"u\"\nadd.s.v\npop.v.v " + s +
      "\nelement: push.v " + i + "\npush.e -7\npush.v " + i + "\nconv.v.i\npop.v.v " + arr + "\npush.v " + x +
      "\npush.e -7\npush.v " + i + "\nconv.v.i\npush.v " + arr + "\nadd.v.v\npop.v.v " + x + "\npush.v " + i +
      "\npush.e 1\nadd.i.v\npop.v.v " + i + "\npush.v " + i + "\npush.e 4\nslt.i.v\nbt top\npush.v " + y +
      "\npush.v " + x + "\nmul.v.v\npush.v " + s + "\npop.v.v " + y;
  // y = 1, 2, 6, 13 and x = 0, 3, 6, 9 (i * 2 + i after the first pass):
  // 117; s ends as "tu".
  ExpectSameWithoutTheForm(program);
  ExpectSameWithoutTheForm("push.s \"\"\npop.v.s " + s + "\n" + program);
  EXPECT_EQ(Outcome(program), "117.000000 | ");
}

namespace {

// The instructions of an array element access: the selector, the index (a
// variable converted to an int, or an int constant) and the access.
std::string Element(int selector, const std::string& index, const std::string& access, const char* array) {
  const bool constant = index[0] >= '0' && index[0] <= '9';
  return "push.e " + std::to_string(selector) + "\n" +
         (constant ? "push.i " + index : "push.v " + index + "\nconv.v.i") + "\n" + access + " stack." +
         std::to_string(VMTestWorld::Var(array)) + "[]\n";
}

// The kinds of the entries of a program's table whose second operand is an
// array element (with a worked-out index only, when asked), and of the
// element entries.
std::vector<int> ElementKinds(const std::string& program, bool workedOnly = false) {
  VMTestWorld world;
  VMAssembly assembly(program);
  CValue result;
  VM_Exec("t", world.Add(100001, 0)->AsInstance(), nullptr, assembly.Buffer(), &result, nullptr, "");
  std::vector<int> kinds;
  for (const VMXOp* op = VM_Translation(assembly.Buffer()); op->kind != eVMX_End; ++op)
    if (op->b.form == kVMXElement && (!workedOnly || op->b.indexIsVar == kVMXIndexWorked)) kinds.push_back(op->kind);
  return kinds;
}

}  // namespace

TEST(VMInternalForm, ArrayElementsGiveWhatTheInstructionsGive) {
  const std::string i = Ref("local", "ei"), d = Ref("local", "ed"), b = Ref("self", "eb"), s = Ref("self", "es"),
                    x = Ref("local", "ex");
  // d is the result, b is 3 (added to it at the end), s holds a string.
  const std::string setup = "push.e 0\npop.v.i " + d + "\npush.e 3\npop.v.i " + b + "\npush.s \"t\"\npop.v.s " + s + "\n";
  std::vector<std::string> programs;
  const struct {
    int selector;
    const char* name;
  } targets[] = {{-7, "local"}, {-1, "self"}, {-5, "global"}, {-6, "gvar"}};
  for (const auto& target : targets) {
    const int t = target.selector;
    // arr[i] = i * 2 for i in 0..4, grown one element at a time; d sums
    // arr[i]; d += arr[1] * 3 and d + 1 + arr[2]; and 1000 more when d is
    // above arr[4].
    programs.push_back("push.e 0\npop.v.i " + i + "\ntop: push.v " + i + "\npush.e 5\nslt.i.v\nbf sum\npush.v " + i +
                       "\npush.e 2\nmul.i.v\n" + Element(t, i, "pop.v.v", "arr") + "push.v " + i +
                       "\npush.e 1\nadd.i.v\npop.v.v " + i + "\nb top\nsum: push.e 0\npop.v.i " + i +
                       "\nagain: push.v " + i + "\npush.e 5\nslt.i.v\nbf more\npush.v " + d + "\n" +
                       Element(t, i, "push.v", "arr") + "add.v.v\npop.v.v " + d + "\npush.v " + i +
                       "\npush.e 1\nadd.i.v\npop.v.v " + i + "\nb again\nmore: push.v " + d + "\n" +
                       Element(t, "1", "push.v", "arr") + "push.e 3\nmul.i.v\nadd.v.v\npop.v.v " + d + "\npush.v " +
                       d + "\npush.e 1\nadd.i.v\n" + Element(t, "2", "push.v", "arr") + "add.v.v\npop.v.v " + d +
                       "\npush.v " + d + "\n" + Element(t, "4", "push.v", "arr") + "sgt.v.v\nbf done\npush.v " + d +
                       "\npush.e 1000\nadd.i.v\npop.v.v " + d + "\ndone:");
    // An index that is not whole (2.7 stores element 2), the scalar read
    // as element 0 and stored into an element of its own array, an element
    // of row 1 made by a store, and a missing element of a shorter row.
    const std::string arr2 = std::string(target.name) + "." + std::to_string(VMTestWorld::Var("arr2"));
    programs.push_back("push.d 2.7\npop.v.d " + i + "\npush.e 9\npop.v.i " + x + "\npush.v " + x + "\n" +
                       Element(t, i, "pop.v.v", "arr2") + "push.e 5\npop.v.i " + arr2 + "\n" +
                       Element(t, "0", "push.v", "arr2") + "pop.v.v " + x + "\npush.v " + arr2 + "\n" +
                       Element(t, "32001", "pop.v.v", "arr2") + "push.v " + x + "\n" +
                       Element(t, "1", "pop.v.v", "arr2") + Element(t, i, "push.v", "arr2") +
                       Element(t, "32001", "push.v", "arr2") + "add.v.v\n" + Element(t, "1", "push.v", "arr2") +
                       "add.v.v\npop.v.v " + d);
    // A string stored into an element and read back (the usual way; the
    // result is d + b with b the empty string), and an index holding a
    // string (converted as conv converts it).
    programs.push_back("push.v " + s + "\n" + Element(t, "3", "pop.v.v", "arr3") + Element(t, "3", "push.v", "arr3") +
                       "pop.v.v " + d + "\npush.s \"\"\npop.v.s " + b);
    programs.push_back(Element(t, s, "push.v", "arr3") + "pop.v.v " + d);
    // A negative index, and one past the elements of a row: the usual
    // errors.
    programs.push_back("push.e -1\npop.v.i " + i + "\npush.e 1\nconv.i.v\n" + Element(t, i, "pop.v.v", "arr4"));
    programs.push_back("push.e 1\nconv.i.v\n" + Element(t, "2", "pop.v.v", "arr5") + "push.e 3\npop.v.i " + i + "\n" +
                       Element(t, i, "push.v", "arr5") + "pop.v.v " + d);
  }
  for (const std::string& chain : programs) {
    SCOPED_TRACE(chain);
    ExpectSameWithoutTheForm(setup + chain + "\npush.v " + d + "\npush.v " + b + "\nadd.v.v");
  }
  // The accesses above are entries of their own: pushed, popped, stored
  // from a variable, and read as the operand of a store, of an operator on
  // a value and of a compare-and-branch.
  const std::vector<int> kinds = ElementKinds(setup + programs[0] + "\n" + programs[1]);
  for (int kind : {int(eVMX_PushElement), int(eVMX_PopElement), int(eVMX_StoreElement), eVMX_BinStoreElement + 0,
                   eVMX_BinTop + 0, eVMX_CompareJump + 5})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
}

TEST(VMInternalForm, WorkedOutArrayIndexesGiveWhatTheInstructionsGive) {
  // Indexes worked out from variables and constants, as a[i div 4, i mod 4]
  // and a[i + 1] compile: each is stored from a variable and read back
  // into a sum, for whole, fractional, negative and string values.
  const std::string i = Ref("local", "wi"), d = Ref("local", "wd");
  auto part = [&](const std::string& constant, const char* op) {
    return "push.v " + i + "\n" + (op[0] != 0 ? constant + "\n" + op + "\n" : "") + "conv.v.i\n";
  };
  auto rows = [](const std::string& row, const std::string& column) {
    return row + "push.i 32000\nmul.i.i\n" + column + "add.i.i\n";
  };
  const std::string indexes[] = {
      rows(part("push.e 4", "rem.i.v"), part("push.e 4", "mod.i.v")),
      part("push.e 1", "add.i.v"),
      part("push.d 1.5", "mul.d.v"),
      rows("push.i 1\n", part("push.e 2", "sub.i.v")),
      rows(part("push.d 2.5", "mod.d.v"), part("", "")),
      rows(part("push.e -3", "mod.i.v"), part("push.e 3", "rem.i.v")),
  };
  auto element = [&](int selector, const std::string& index, const char* access, int form) {
    return "push.e " + std::to_string(selector) + "\n" + index + access + " stack." +
           std::to_string(VMTestWorld::Var(("warr" + std::to_string(form)).c_str())) + "[]\n";
  };
  const char* values[] = {"push.e 0\npop.v.i", "push.e 5\npop.v.i", "push.e 11\npop.v.i", "push.d 2.7\npop.v.d",
                          "push.e 7\npop.v.i"};
  // Then one more value that the operators refuse or that makes the index
  // negative: the usual error (whose report shows the locals and arrays),
  // after which the value the stopped code leaves is whatever lay on the
  // stack, which the internal form does not write alike.
  const char* failing[] = {"push.s \"3\"\npop.v.s", "push.e -5\npop.v.i", "push.i 280000\npop.v.i"};
  auto outcomeOrError = [](const std::string& program) {
    const std::string outcome = Outcome(program);
    const size_t bar = outcome.find(" | ");
    return bar + 3 < outcome.size() ? outcome.substr(bar) : outcome;
  };
  for (int selector : {-7, -6}) {
    for (int form = 0; form < static_cast<int>(std::size(indexes)); ++form) {
      auto step = [&](const char* value) {
        return std::string(value) + " " + i + "\npush.v " + i + "\n" + element(selector, indexes[form], "pop.v.v", form) +
               "push.v " + d + "\n" + element(selector, indexes[form], "push.v", form) + "add.v.v\npop.v.v " + d + "\n";
      };
      std::string program = "push.e 0\npop.v.i " + d + "\n";
      for (const char* value : values) program += step(value);
      SCOPED_TRACE(program);
      ExpectSameWithoutTheForm(program + "push.v " + d);
      for (const char* value : failing) {
        SCOPED_TRACE(value);
        const std::string withForm = outcomeOrError(program + step(value) + "push.v " + d);
        g_VMBreakpointsArmed = 1;
        EXPECT_EQ(withForm, outcomeOrError(program + step(value) + "push.v " + d));
        g_VMBreakpointsArmed = 0;
      }
      if (selector == -7 && form == 0) {
        // Stored and read as entries of their own.
        const std::vector<int> kinds = ElementKinds(program, true);
        for (int kind : {int(eVMX_StoreElement), eVMX_BinStoreElement + 0})
          EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
      }
    }
  }
}

namespace {

// Built-ins of self for the tests below: "bx" holds any value and can be
// set (a string or a non-real cannot be stored through it: the setter
// refuses); "by" is read-only; "bz" fails every read.
CValue g_Bx;
bool GetBx(CInstance*, int32_t, CValue* out) {
  out->Copy(g_Bx);
  return true;
}
bool SetBx(CInstance*, int32_t, const CValue* value) {
  g_Bx.Copy(*value);
  return true;
}
bool GetBy(CInstance*, int32_t, CValue* out) {
  out->SetReal(2.5);
  return true;
}
bool GetBz(CInstance*, int32_t, CValue*) { return false; }

}  // namespace

TEST(VMInternalForm, BuiltinsOfSelfGiveWhatTheInstructionsGive) {
  Variable_BuiltIn_Provide("argument2", GetBx, SetBx);
  Variable_BuiltIn_Provide("argument3", GetBy, nullptr);
  Variable_BuiltIn_Provide("argument4", GetBz, nullptr);
  std::string bx, gx, by, bz;
  {
    VMTestWorld world;  // (the table of built-ins is made with the handlers)
    bx = "self." + std::to_string(Variable_BuiltIn_Find("argument2"));
    gx = "gvar." + std::to_string(Variable_BuiltIn_Find("argument2"));
    by = "self." + std::to_string(Variable_BuiltIn_Find("argument3"));
    bz = "self." + std::to_string(Variable_BuiltIn_Find("argument4"));
  }
  const std::string d = Ref("local", "bd"), v = Ref("self", "bv"), s = Ref("self", "bs");
  // d is the result; v holds 3, s a string.
  const std::string setup = "push.e 0\npop.v.i " + d + "\npush.e 3\npop.v.i " + v + "\npush.s \"t\"\npop.v.s " + s + "\n";
  std::vector<std::string> programs;
  // A built-in compared with a constant or a variable and branched on, for
  // every comparison, through self and through global-or-self.
  for (const std::string& x : {bx, gx})
    for (const char* cmp : {"slt", "sle", "seq", "sne", "sge", "sgt"})
      for (const std::string& right : {std::string("push.d 3.00000001\n"), "push.v " + v + "\n"})
        programs.push_back("push.v " + x + "\n" + right + cmp + (right[5] == 'd' ? ".d.v" : ".v.v") +
                           "\nbt yes\npush.e 1\npop.v.i " + d + "\nb out\nyes: push.e 2\npop.v.i " + d + "\nout:");
  // A built-in combined with an operand and stored into itself or another
  // built-in; the read-only one refuses the store (the usual error).
  for (const char* op : {"add", "sub", "mul"}) {
    programs.push_back("push.v " + bx + "\npush.e 4\n" + op + ".i.v\npop.v.v " + gx + "\npush.v " + bx + "\npop.v.v " + d);
    programs.push_back("push.v " + by + "\npush.v " + v + "\n" + op + ".v.v\npop.v.v " + bx + "\npush.v " + bx +
                       "\npop.v.v " + d);
    programs.push_back("push.v " + bx + "\npush.e 1\n" + op + ".i.v\npop.v.v " + by);
  }
  // A string operand, a read that fails, and a loop counting a built-in
  // up to a bound.
  programs.push_back("push.v " + bx + "\npush.v " + s + "\nslt.v.v\nbf out\npush.e 1\npop.v.i " + d + "\nout:");
  programs.push_back("push.v " + bx + "\npush.v " + s + "\nadd.v.v\npop.v.v " + bx);
  programs.push_back("push.v " + bz + "\npush.e 1\nslt.i.v\nbf out\npush.e 1\npop.v.i " + d + "\nout:");
  programs.push_back("top: push.v " + bx + "\npush.e 10\nslt.i.v\nbf out\npush.v " + bx + "\npush.e 1\nadd.i.v\npop.v.v " +
                     bx + "\nb top\nout: push.v " + bx + "\npop.v.v " + d);
  // bx holding a real, -0, a string (the usual path's: a string result or
  // the usual error), and nothing set yet as a real.
  CValue starts[4];
  starts[0].SetReal(3);
  starts[1].SetReal(-0.0);
  starts[2].SetString("ab");
  for (const CValue& start : starts) {
    for (const std::string& chain : programs) {
      SCOPED_TRACE(chain);
      ExpectSameWithoutTheForm(
          setup + chain + "\npush.v " + d,
          [] { return std::string(" bx=") + (g_Bx.kind == VALUE_STRING ? g_Bx.Text() : std::to_string(g_Bx.val)); },
          [&] { g_Bx.Copy(start); });
    }
  }
  EXPECT_EQ(VMStrings::LiveCount(), 0);
  // The programs above do use the entries of their own.
  VMTestWorld world;
  VMAssembly assembly(setup + programs[0] + "\n" + programs.back() + "\n" +
                      "push.v " + bx + "\npush.e 4\nmul.i.v\npop.v.v " + gx);
  CValue result;
  g_Bx.SetReal(1);
  VM_Exec("t", world.Add(100001, 0)->AsInstance(), nullptr, assembly.Buffer(), &result, nullptr, "");
  std::vector<int> kinds;
  for (const VMXOp* op = VM_Translation(assembly.Buffer()); op->kind != eVMX_End; ++op) kinds.push_back(op->kind);
  for (int kind : {eVMX_BuiltinCompareJump + 0, eVMX_BuiltinStore + 0, eVMX_BuiltinStore + 2})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
  for (const char* name : {"argument2", "argument3", "argument4"}) Variable_BuiltIn_Provide(name, nullptr, nullptr);
  g_Bx.Free();
}

namespace {

// A built-in of self over the instance's own float, whose row names the
// field: the combined entries read the field, the usual path the getter.
bool GetBf(CInstance* self, int32_t, CValue* out) {
  out->SetReal(reinterpret_cast<FakeInstance*>(self)->real);
  return true;
}
bool SetBf(CInstance* self, int32_t, const CValue* value) {
  reinterpret_cast<FakeInstance*>(self)->real = static_cast<float>(value->val);
  return true;
}

}  // namespace

TEST(VMInternalForm, BuiltinsReadFromTheirFieldGiveWhatTheGetterGives) {
  FakeInstance probe;
  const int32_t field = static_cast<int32_t>(reinterpret_cast<char*>(&probe.real) - reinterpret_cast<char*>(&probe));
  Variable_BuiltIn_Provide("argument2", GetBf, SetBf, field);
  std::string bf;
  {
    VMTestWorld world;
    bf = "self." + std::to_string(Variable_BuiltIn_Find("argument2"));
    EXPECT_EQ(g_BuiltinVariables[Variable_BuiltIn_Find("argument2")].field, field);
  }
  const std::string d = Ref("local", "fd");
  // Stores through the setter are seen by the next read of the field, in
  // compares and in stores; the float's rounding shows (0.1 as a float).
  const std::string programs[] = {
      // (counted in d, so that a wrong read ends the loop too)
      "push.e 0\npop.v.i " + d + "\ntop: push.v " + bf + "\npush.e 10\nslt.i.v\nbf out\npush.v " + bf + "\npush.d 0.75\nadd.d.v\npop.v.v " + bf +
          "\npush.v " + d + "\npush.e 1\nadd.i.v\npop.v.v " + d + "\npush.v " + d + "\npush.e 100\nslt.i.v\nbt top\n"
          "out: push.v " + bf + "\npush.v " + d + "\nadd.v.v",
      "push.v " + bf + "\npush.d 0.1\nmul.d.v\npop.v.v " + bf + "\npush.v " + bf + "\npush.d 0.15\nsge.d.v\nbt yes\n"
          "push.e 1\npop.v.i " + d + "\nb out\nyes: push.e 2\npop.v.i " + d + "\nout: push.v " + bf + "\npush.v " + d +
          "\nadd.v.v",
  };
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    ExpectSameWithoutTheForm(program);
  }
  // A row provided again without a field loses it.
  Variable_BuiltIn_Provide("argument2", GetBf, SetBf);
  {
    VMTestWorld world;
    EXPECT_EQ(g_BuiltinVariables[Variable_BuiltIn_Find("argument2")].field, -1);
  }
  Variable_BuiltIn_Provide("argument2", nullptr, nullptr);
}
