// Hand-assembled programs through the VM: constants, branches, variables of
// every target, arrays, the stack instructions, calls, scripts, with-loops,
// exit and ret, the stack limit and the silent error path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/VM.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_Stack.h"
#include "Code/VM_Translate.h"
#include "Platform/MemoryManager.h"
#include "VMTestWorld.h"
#include "Variable/Variable_Main.h"

using ::testing::HasSubstr;

namespace {

double Real(const CValue& v) { return v.kind == VALUE_REAL ? v.val : -999999; }

CValue ReadVar(CVariableList& list, int32_t id, int32_t index = 0) {
  CValue v;
  list.GetValue(id, index, &v);
  return v;
}

}  // namespace

TEST(VMExec, ConstantsAndWhatTheCodeLeaves) {
  VMTestWorld world;
  struct {
    const char* program;
    double expect;
  } cases[] = {
      {"push.e 0xFFFF\nconv.i.v", -1},
      {"push.e 0x7FFF\nconv.i.v", 32767},
      {"push.i 32768\nconv.i.v", 32768},
      {"push.d 2.5\nconv.d.v", 2.5},
      {"push.l 4294967296\nconv.l.v", 4294967296.0},
      // An opcode without a handler is skipped with its operand.
      {"push.e 4\nword 0x50000000\nword 0\nword 0\nconv.i.v", 4},
      // A branch count of 1 falls through.
      {"push.e 1\nb @1\nconv.i.v", 1},
      {"push.b 1\nbt skip\npush.e 1\nconv.i.v\nret.v\nskip: push.e 2\nconv.i.v", 2},
      {"push.b 0\nbf skip\npush.e 1\nconv.i.v\nret.v\nskip: push.e 2\nconv.i.v", 2},
      {"push.b 0\nbt skip\npush.e 1\nconv.i.v\nret.v\nskip: push.e 2\nconv.i.v", 1},
  };
  for (const auto& c : cases) {
    CValue r = world.Run(c.program);
    EXPECT_EQ(Real(r), c.expect) << c.program;
  }
  // Empty code, and code that leaves nothing, leave the result alone.
  EXPECT_STREQ(world.Run("").Text(), "untouched");
  EXPECT_STREQ(world.Run("push.e 1\npopz.i").Text(), "untouched");
  EXPECT_FALSE(world.exited);
  EXPECT_EQ(VMStrings::LiveCount(), 0);
}

TEST(VMExec, LoopCountsDownWithDupAndBranches) {
  // repeat (5) total += 2, as the generator writes it, on a local.
  VMTestWorld world;
  int32_t total = VMTestWorld::Var("total");
  std::string program =
      "push.e 5\n"
      "dup.i\npush.i 0\nsle.i.i\nbt end\n"
      "again: push.v local." + std::to_string(total) + "\n"
      "push.e 2\nadd.i.v\npop.v.v local." + std::to_string(total) + "\n"
      "push.i 1\nsub.i.i\ndup.i\nconv.i.b\nbt again\n"
      "end: popz.i\n"
      "push.v local." + std::to_string(total) + "\n";
  EXPECT_EQ(Real(world.Run(program)), 10);
}

TEST(VMVariables, EveryTargetReadsAndWrites) {
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 3);
  FakeInstance* other = world.Add(100002, 4);
  FakeInstance* third = world.Add(100003, 4);
  const int32_t a = VMTestWorld::Var("a");
  const std::string A = std::to_string(a);

  world.Run("push.e 7\npop.v.i self." + A, self, other);
  world.Run("push.e 8\npop.v.i other." + A, self, other);
  world.Run("push.e 9\npop.v.i global." + A, self, other);
  EXPECT_EQ(Real(ReadVar(self->variables, a)), 7);
  EXPECT_EQ(Real(ReadVar(other->variables, a)), 8);
  CValue g;
  Variable_GetGlobal(a, 0, &g);
  EXPECT_EQ(Real(g), 9);

  // -6: self until the name is declared global.
  EXPECT_EQ(Real(world.Run("push.v gvar." + A, self, other)), 7);
  Variable_DefineGlobal(a);
  EXPECT_EQ(Real(world.Run("push.v gvar." + A, self, other)), 9);

  // An instance id in the immediate (bits 29 and 30), and one from the stack.
  EXPECT_EQ(Real(world.Run("push.v 100002." + A, self, other)), 8);
  EXPECT_EQ(Real(world.Run("push.i 100002\npush.v stack." + A, self, other)), 8);

  // An object index reads its first instance and writes all of them.
  world.Run("push.e 5\npop.v.i 4." + A, self, other);
  EXPECT_EQ(Real(ReadVar(other->variables, a)), 5);
  EXPECT_EQ(Real(ReadVar(third->variables, a)), 5);
  EXPECT_EQ(Real(world.Run("push.v 4." + A, self, other)), 5);

  // noone reads real 0 and writes nothing, without an error.
  EXPECT_EQ(Real(world.Run("push.v noone." + A, self, other)), 0);
  world.Run("push.e 1\npop.v.i noone." + A, self, other);

  // Locals live only for the run.
  EXPECT_EQ(Real(world.Run("push.e 3\npop.v.i local." + A + "\npush.v local." + A, self, other)), 3);
  EXPECT_EQ(Real(world.Run("push.v local." + A, self, other)), 0);

  // A string moves into the variable and back out as an independent copy.
  world.Run("push.s \"hi\"\npop.v.s self." + A, self, other);
  CValue s = world.Run("push.v self." + A, self, other);
  EXPECT_STREQ(s.Text(), "hi");
  EXPECT_FALSE(world.exited) << world.Console();
  EXPECT_EQ(VMStrings::LiveCount(), 0);
}

TEST(VMVariables, ArraysAndTheirErrors) {
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 0);
  const std::string A = std::to_string(VMTestWorld::Var("arr"));
  // arr[2, 5] = 4 through the stack index, read back; pop.i takes the value first.
  world.Run("push.e 4\npush.e -1\npush.i 64005\npop.v.i stack." + A + "[]", self);
  EXPECT_EQ(Real(world.Run("push.e -1\npush.i 64005\npush.v stack." + A + "[]", self)), 4);
  world.Run("push.e -1\npush.e 3\npush.e 6\npop.i.i stack." + A + "[]", self);
  EXPECT_EQ(Real(world.Run("push.e -1\npush.e 3\npush.v stack." + A + "[]", self)), 6);

  // Reading a row that has no such cell.
  world.Run("push.e -1\npush.i 32001\npush.v stack." + A + "[]", self);
  EXPECT_TRUE(world.exited);
  EXPECT_THAT(VMTestWorld_LastError(world),
              HasSubstr("Push :: Execution Error - Variable Index [1,1] out of range [3,0] - -1.arr(" + A + ",32001)"));

  // The array index check keeps 0..31999.
  for (int index : {0, 31999}) {
    VMTestWorld ok;
    ok.Run("push.i " + std::to_string(index) + "\nbreak -1\npopz.i");
    EXPECT_FALSE(ok.exited) << index;
  }
  VMTestWorld negative;
  negative.Run("push.e -1\nbreak -1");
  EXPECT_THAT(VMTestWorld_LastError(negative), HasSubstr("Array index must be +'ve"));
  VMTestWorld large;
  large.Run("push.i 32000\nbreak -1");
  EXPECT_THAT(VMTestWorld_LastError(large), HasSubstr("Array index must be < 32000"));
}

TEST(VMVariables, NumbersReplaceStringsInEveryListAndCell) {
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 0);
  const int32_t a = VMTestWorld::Var("mixed");
  const std::string A = std::to_string(a);
  // Each target holds a string that a number then replaces, scalar and cell;
  // the string comes back intact before it is replaced.
  for (const std::string target : {"self.", "global.", "gvar."}) {
    world.Run("push.s \"word\"\npop.v.s " + target + A, self);
    EXPECT_STREQ(world.Run("push.v " + target + A, self).Text(), "word") << target;
    EXPECT_EQ(Real(world.Run("push.d 2.5\npop.v.d " + target + A + "\npush.v " + target + A, self)), 2.5) << target;
  }
  world.Run("push.s \"cell\"\npush.e -1\npush.i 32002\npop.v.s stack." + A + "[]", self);
  EXPECT_STREQ(world.Run("push.e -1\npush.i 32002\npush.v stack." + A + "[]", self).Text(), "cell");
  world.Run("push.e 6\npush.e -1\npush.i 32002\npop.v.i stack." + A + "[]", self);
  EXPECT_EQ(Real(world.Run("push.e -1\npush.i 32002\npush.v stack." + A + "[]", self)), 6);
  EXPECT_EQ(Real(world.Run("push.s \"x\"\npop.v.s local." + A + "\npush.e 4\npop.v.i local." + A +
                           "\npush.v local." + A,
                           self)),
            4);
  EXPECT_FALSE(world.exited) << world.Console();
  EXPECT_EQ(VMStrings::LiveCount(), 0);
}

TEST(VMVariables, FailedReadsAndWritesReport) {
  {
    // A read-only built-in variable.
    VMTestWorld world;
    FakeInstance* self = world.Add(100001, 0);
    world.Run("push.e 1\npop.v.i self." + std::to_string(Variable_BuiltIn_Find("fps")), self);
    EXPECT_THAT(VMTestWorld_LastError(world), HasSubstr("Pop :: Execution Error - Variable set problem fps"));
  }
  {
    // A variable of an instance that does not exist.
    VMTestWorld world;
    std::string A = std::to_string(VMTestWorld::Var("missing"));
    world.Run("push.v 100009." + A);
    EXPECT_THAT(VMTestWorld_LastError(world),
                HasSubstr("Push :: Execution Error - Variable Get 100009.missing(" + A + ", 0)"));
  }
}

TEST(VMStack, DupAndPopMove) {
  VMTestWorld world;
  // dup.i 1 copies the top two items as a block: 1 2 1 2.
  EXPECT_EQ(Real(world.Run("push.e 1\npush.e 2\ndup.i 1\nsub.i.i\nsub.i.i\nsub.i.i\nconv.i.v")), 1 - (2 - (1 - 2)));
  // dup.v gives the copy its own string.
  CValue r = world.Run("push.s \"ab\"\nconv.s.v\ndup.v\nadd.v.v");
  EXPECT_STREQ(r.Text(), "abab");
  // pop.e with n equal to the item size swaps two items.
  EXPECT_EQ(Real(world.Run("push.e 10\npush.e 3\npop.e.i 1\nsub.i.i\nconv.i.v")), 3 - 10);
  // Two 16-byte values swapped.
  CValue s = world.Run("push.s \"a\"\nconv.s.v\npush.s \"b\"\nconv.s.v\npop.e.v 4\nadd.v.v");
  EXPECT_STREQ(s.Text(), "ba");
  EXPECT_FALSE(world.exited);
  EXPECT_EQ(VMStrings::LiveCount(), 0);
}

TEST(VMStack, OverflowAndUnderflowStopTheCode) {
  VMTestWorld world;
  world.Run("again: push.e 1\nb again");
  EXPECT_TRUE(world.exited);
  EXPECT_EQ(world.exitStatus, -1);
  EXPECT_THAT(VMTestWorld_LastError(world), HasSubstr("Stack overflow..."));
  EXPECT_THAT(world.Console(), HasSubstr("FATAL ERROR"));

  VMTestWorld under;
  under.Run("popz.v\npopz.v\npopz.v\npush.e 1");
  EXPECT_TRUE(under.exited);
}

TEST(VMStack, SilentErrorsOnlyStopTheCode) {
  VMTestWorld world;
  g_VMSilentErrors = 1;
  CValue r = world.Run("push.e 1\npush.e 0\ndiv.i.i\npush.e 5\nconv.i.v");
  g_VMSilentErrors = 0;
  EXPECT_FALSE(world.exited);
  EXPECT_EQ(g_ErrorLatch, 1);
  EXPECT_THAT(world.Console(), ::testing::Not(HasSubstr("ERROR!!!")));
  EXPECT_STREQ(r.Text(), "untouched");
}

// ---------------------------------------------------------------------------
// Calls

namespace {

std::vector<std::string> g_Calls;

void F_Record(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args) {
  std::string line = std::to_string(argc) + ":";
  for (int i = 0; i < argc; ++i) line += args[i].IsString() ? std::string(args[i].Text()) : std::to_string(args[i].val);
  g_Calls.push_back(line);
  result.SetString("done");
}

// Scripts for the tests: index -> code.
std::vector<CCode*> g_Scripts;
bool LookupScript(int32_t index, CCode** code, const char** name) {
  if (index < 0 || index >= static_cast<int32_t>(g_Scripts.size())) return false;
  *code = g_Scripts[static_cast<size_t>(index)];
  *name = "script";
  return true;
}

// A script's code object over an assembled program.
struct TestScript {
  explicit TestScript(const std::string& text) : assembly(text), code("", false) {
    EXPECT_NE(assembly.Buffer(), nullptr) << assembly.Error();
    code.code = assembly.Buffer();
    code.name = nullptr;
  }
  ~TestScript() { code.code = nullptr; }
  VMAssembly assembly;
  CCode code;
};

class VMCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Calls.clear();
    g_Scripts.clear();
    g_VMScriptLookup = LookupScript;
    Code_Function_Free();
    recorder = Code_Function_Add("record", F_Record, -1) - g_FunctionTable;
  }
  void TearDown() override {
    g_VMScriptLookup = nullptr;
    Code_Function_Free();
  }
  int32_t recorder = 0;
};

}  // namespace

TEST_F(VMCalls, BuiltInGetsItsArgumentsFirstOnTop) {
  VMTestWorld world;
  CValue r = world.Run("push.e 3\nconv.i.v\npush.s \"b\"\nconv.s.v\npush.s \"a\"\nconv.s.v\ncall.i " +
                       std::to_string(recorder) + " 3");
  ASSERT_EQ(g_Calls.size(), 1u);
  EXPECT_EQ(g_Calls[0], "3:ab3.000000");
  EXPECT_STREQ(r.Text(), "done");
  EXPECT_EQ(VMStrings::LiveCount(), 0);
}

namespace {

// A built-in that reports the argument slots as the script sees them.
std::string g_SeenSlots;
int32_t g_SeenCount = -1;
void F_SeeSlots(CValue& result, CInstance*, CInstance*, int, CValue*) {
  g_SeenSlots.clear();
  for (int i = 0; i < kArgumentSlots; ++i)
    g_SeenSlots += g_Arguments[i].IsString() ? std::string(g_Arguments[i].Text()) : std::to_string((int)g_Arguments[i].val);
  g_SeenCount = g_VMArgCount;
  result.SetReal(0);
}

}  // namespace

TEST_F(VMCalls, ScriptSlotsBeyondTheCountReadZero) {
  VMTestWorld world;
  int32_t see = Code_Function_Add("see", F_SeeSlots, 0) - g_FunctionTable;
  TestScript script("call.i " + std::to_string(see) + " 0\nret.v");
  g_Scripts.push_back(&script.code);
  for (int i = 0; i < 5; ++i) Code_SetArgument(i, VALUE_REAL, 9, nullptr);
  Code_SetArgument(1, VALUE_STRING, 0, "caller1");
  world.Run("push.e 2\nconv.i.v\npush.s \"x\"\nconv.s.v\ncall.i 100000 2\npopz.v");
  EXPECT_EQ(g_SeenSlots, "x200000000000000");
  EXPECT_EQ(g_SeenCount, 2);
  // The caller's slots are back.
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(g_Arguments[i].val, 9) << i;
  EXPECT_STREQ(g_Arguments[1].Text(), "caller1");

  // More than 16 arguments: the slots take the first 16, nothing more.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "push.e " + std::to_string(i) + "\nconv.i.v\n";
  world.Run(many + "call.i 100000 20\npopz.v");
  EXPECT_EQ(g_SeenSlots, "19181716151413121110987654");
  EXPECT_EQ(g_SeenCount, 16);
  EXPECT_FALSE(world.exited) << world.Console();
  EXPECT_EQ(VMStrings::LiveCount(), 0);
}

namespace {

// A built-in that leaves things in argument slots the script was not given.
void F_DirtySlots(CValue& result, CInstance*, CInstance*, int, CValue*) {
  Code_SetArgument(7, VALUE_STRING, 0, "junk");
  Code_SetArgument(3, VALUE_REAL, 4, nullptr);
  result.SetReal(0);
}

}  // namespace

TEST_F(VMCalls, EverySlotComesBackAsTheCallerLeftIt) {
  VMTestWorld world;
  int32_t dirty = Code_Function_Add("dirty", F_DirtySlots, 0) - g_FunctionTable;
  TestScript script("call.i " + std::to_string(dirty) + " 0\nret.v");
  g_Scripts.push_back(&script.code);
  for (int i = 0; i < kArgumentSlots; ++i) Code_SetArgument(i, VALUE_REAL, 0, nullptr);
  Code_SetArgument(5, VALUE_REAL, -0.0, nullptr);
  Code_SetArgument(9, VALUE_STRING, 0, "nine");
  world.Run("push.e 1\nconv.i.v\ncall.i 100000 1\npopz.v");
  for (int i = 0; i < kArgumentSlots; ++i) {
    SCOPED_TRACE(i);
    if (i == 9) {
      EXPECT_STREQ(g_Arguments[i].Text(), "nine");
      continue;
    }
    EXPECT_EQ(g_Arguments[i].kind, VALUE_REAL);
    EXPECT_EQ(g_Arguments[i].str, nullptr);
    EXPECT_EQ(g_Arguments[i].val, 0);
  }
  EXPECT_TRUE(std::signbit(g_Arguments[5].val));
  EXPECT_EQ(VMStrings::LiveCount(), 0);
  Code_FreeArguments();
}

TEST_F(VMCalls, SlotsWrittenDirectlyBetweenRunsAreSavedAroundCalls) {
  // Code outside the VM may write the slots without telling anyone (the
  // VM's record of which slots are in use is stale): a run must still give
  // its scripts zeroed slots and give the values back afterwards.
  VMTestWorld world;
  int32_t see = Code_Function_Add("see", F_SeeSlots, 0) - g_FunctionTable;
  TestScript script("call.i " + std::to_string(see) + " 0\nret.v");
  g_Scripts.push_back(&script.code);
  const std::string call = "push.e 1\nconv.i.v\ncall.i 100000 1\npopz.v";
  world.Run(call);  // leaves the record saying only slot 0 may be in use
  g_ArgumentsLive = 1;
  g_Arguments[6].SetReal(5);
  g_Arguments[2].SetString("two");
  world.Run(call);
  EXPECT_EQ(g_SeenSlots, "1000000000000000");
  EXPECT_EQ(g_Arguments[6].val, 5);
  EXPECT_STREQ(g_Arguments[2].Text(), "two");
  EXPECT_EQ(VMStrings::LiveCount(), 0);
  Code_FreeArguments();
}

TEST_F(VMCalls, LocalsOfOneCallNeverLeakIntoTheNext) {
  // A script sets and reads a local; the next script, run at the same call
  // depth (so on the same reused locals list), reads its own local that was
  // never set, and must get 0 whichever order places the two first.
  VMTestWorld world;
  const std::string p = "local." + std::to_string(VMTestWorld::Var("leak_p"));
  const std::string q = "local." + std::to_string(VMTestWorld::Var("leak_q"));
  TestScript setter("push.e 7\npop.v.i " + p + "\npush.v " + p + "\npush.e 1\nadd.i.v\npop.v.v " + p +
                    "\npush.v " + p + "\nret.v");
  TestScript reader("push.v " + q + "\npush.e 1\nadd.i.v\nret.v");
  g_Scripts = {&setter.code, &reader.code};
  // The caller once without locals and once with one of its own.
  const std::string x = "local." + std::to_string(VMTestWorld::Var("leak_x"));
  for (const std::string& caller : {std::string(), "push.e 3\npop.v.i " + x + "\npush.v " + x + "\npopz.v\n"}) {
    CValue r = world.Run(caller + "call.i 100000 0\npopz.v\ncall.i 100001 0\n");
    EXPECT_EQ(r.val, 1) << caller;
    r = world.Run(caller + "call.i 100000 0\n");
    EXPECT_EQ(r.val, 8) << caller;
  }
  EXPECT_FALSE(world.exited) << world.Console();
}

TEST_F(VMCalls, ReturnsImplicitReturnAndExit) {
  VMTestWorld world;
  TestScript returns("push.d 2.5\nconv.d.v\nret.v");
  TestScript falls("push.e 7\npopz.i");
  TestScript exits("exit.i\npush.e 9\nconv.i.v\nret.v");
  g_Scripts = {&returns.code, &falls.code, &exits.code};
  EXPECT_EQ(Real(world.Run("call.i 100000 0")), 2.5);
  EXPECT_EQ(Real(world.Run("call.i 100001 0")), 0);
  EXPECT_EQ(Real(world.Run("call.i 100002 0\npush.e 1\nadd.i.v")), 1);  // the caller goes on
  // exit and ret at the top level end the code.
  EXPECT_STREQ(world.Run("push.e 1\nconv.i.v\nexit.i").Text(), "untouched");
  EXPECT_EQ(Real(world.Run("push.e 4\nconv.i.v\nret.v\npush.e 5\nconv.i.v")), 4);
  // A script that does not exist.
  world.Run("call.i 100009 0");
  EXPECT_THAT(VMTestWorld_LastError(world), HasSubstr("call to non-existent script\n"));
}

TEST_F(VMCalls, EachRunCallsTheScriptsTheTableHoldsThen) {
  // Calls keep what the lookup found; a change of the table between runs
  // must still reach the next run's calls.
  VMTestWorld world;
  TestScript one("push.e 1\nconv.i.v\nret.v");
  TestScript two("push.e 2\nconv.i.v\nret.v");
  g_Scripts = {&one.code};
  EXPECT_EQ(Real(world.Run("call.i 100000 0\ncall.i 100000 0\nadd.v.v")), 2);
  g_Scripts = {&two.code};
  EXPECT_EQ(Real(world.Run("call.i 100000 0")), 2);
  g_Scripts.clear();
  world.Run("call.i 100000 0");
  EXPECT_THAT(VMTestWorld_LastError(world), HasSubstr("call to non-existent script\n"));
}

TEST_F(VMCalls, CallsAndReturnsOfTheInternalFormGiveWhatTheInstructionsGive) {
  // Each program runs through the internal form and again with the form
  // switched off (as while breakpoints are armed): result, error and the
  // calls of the recording built-in must agree.
  Variable_BuiltIn_Provide("argument0", g_CodeArgumentGetters[0], nullptr);
  VMTestWorld registry;  // the built-in variables, for argument0's id
  const std::string a0 = "self." + std::to_string(Variable_BuiltIn_Find("argument0"));
  const std::string x = "local." + std::to_string(VMTestWorld::Var("cx"));
  const std::string v = "self." + std::to_string(VMTestWorld::Var("cv"));
  const std::string record = "call.i " + std::to_string(recorder) + " 1\npopz.v\n";
  // 0: fib through argument0, with a call of the recorder at each leaf.
  TestScript fib("push.v " + a0 + "\npush.e 2\nslt.i.v\nbf more\npush.v " + a0 + "\n" + record + "push.v " + a0 +
                 "\nret.v\nmore: push.v " + a0 + "\npush.e 1\nsub.i.v\ncall.i 100000 1\npush.v " + a0 +
                 "\npush.e 2\nsub.i.v\ncall.i 100000 1\nadd.v.v\nret.v");
  // 1: its argument back; 2: its argument through script 1; 3: twice its
  // argument through two calls of script 1 (numbers add, strings join).
  TestScript same("push.v " + a0 + "\nret.v");
  TestScript through("push.v " + a0 + "\ncall.i 100001 1\nret.v");
  TestScript twice("push.v " + a0 + "\ncall.i 100001 1\npush.v " + a0 + "\ncall.i 100001 1\nadd.v.v\nret.v");
  // 4: a call of a script that does not exist; 5 and 6: the product and
  // the difference of two calls returned; 7: a return from inside a
  // with-loop.
  TestScript missing("push.v " + a0 + "\ncall.i 100009 1\nret.v");
  TestScript product("push.v " + a0 + "\npush.e 3\nmul.i.v\npop.v.v " + x + "\npush.v " + x + "\ncall.i 100001 1\n" +
                     "push.v " + x + "\npush.e 1\nadd.i.v\ncall.i 100001 1\nmul.v.v\nret.v");
  TestScript difference("push.v " + a0 + "\npush.e 1\nadd.i.v\ncall.i 100001 1\npush.v " + a0 +
                        "\ncall.i 100001 1\nsub.v.v\nret.v");
  TestScript inWith("push.i 100002\npushenv end\nbody: push.v " + v + "\nret.v\nend: popenv body\npush.e 0\nconv.i.v\nret.v");
  // 8: its argument less 3 returned.
  TestScript less("push.v " + a0 + "\npush.e 3\nsub.i.v\nret.v");
  g_Scripts = {&fib.code,    &same.code,    &through.code,   &twice.code,  &missing.code,
               &product.code, &difference.code, &inWith.code, &less.code};
  const std::string programs[] = {
      "push.e 10\nconv.i.v\ncall.i 100000 1",
      "push.s \"s\"\nconv.s.v\ncall.i 100002 1",
      "push.d 2.5\nconv.d.v\ncall.i 100003 1",
      "push.s \"ab\"\nconv.s.v\ncall.i 100003 1",
      "push.e 4\nconv.i.v\ncall.i 100005 1",
      "push.e 1\nconv.i.v\ncall.i 100004 1",
      "push.e 4\nconv.i.v\ncall.i 100006 1",
      // self's cv after a return from inside a with over the other instance
      "push.e 9\nconv.i.v\ncall.i 100007 1\npush.v " + v + "\nadd.v.v",
      // calls from inside a with-body, of code without with-loops (fib
      // calling itself) and with one: self stays the body's instance
      "push.e 0\npop.v.i " + x + "\npush.i 100002\npushenv end\nbody: push.e 5\nconv.i.v\ncall.i 100000 1\n" +
          "push.v " + v + "\nadd.v.v\npush.e 9\nconv.i.v\ncall.i 100007 1\nadd.v.v\npush.v " + v +
          "\nadd.v.v\npop.v.v " + x + "\nend: popenv body\npush.v " + x + "\npush.v " + v + "\nadd.v.v",
      // a local of the caller read around calls of code without locals
      "push.e 3\npop.v.i " + x + "\npush.v " + x + "\ncall.i 100001 1\npush.v " + x + "\nadd.v.v\npush.e 4\npop.v.i " +
          x + "\npush.v " + x + "\ncall.i 100008 1\nadd.v.v\npush.v " + x + "\nadd.v.v",
      "push.s \"s\"\nconv.s.v\ncall.i 100008 1",
      // at the top level a return ends the code with its value
      "push.e 3\npop.v.i " + x + "\npush.v " + x + "\nret.v\npush.e 5\nconv.i.v",
      "push.e 3\nconv.i.v\npush.e 4\nconv.i.v\nadd.v.v\nret.v\npush.e 5\nconv.i.v",
  };
  auto outcome = [&](const std::string& program) {
    VMTestWorld world;
    FakeInstance* self = world.Add(100001, 0);
    FakeInstance* other = world.Add(100002, 1);
    CValue one, two;
    one.SetReal(100);
    two.SetReal(200);
    self->variables.SetValue(VMTestWorld::Var("cv"), 0, &one);
    other->variables.SetValue(VMTestWorld::Var("cv"), 0, &two);
    g_Calls.clear();
    const CValue r = world.Run(program, self, other);
    std::string text = r.kind == VALUE_STRING ? std::string("s:") + r.Text() : std::to_string(r.val);
    for (const std::string& call : g_Calls) text += " " + call;
    return text + " | " + VMTestWorld_LastError(world);
  };
  for (const std::string& program : programs) {
    SCOPED_TRACE(program);
    const std::string withForm = outcome(program);
    g_VMBreakpointsArmed = 1;
    const std::string without = outcome(program);
    g_VMBreakpointsArmed = 0;
    EXPECT_EQ(withForm, without);
  }
  // What the returns from inside and around with-loops give: self comes
  // back as each caller left it.
  EXPECT_THAT(outcome(programs[7]), ::testing::StartsWith("300.000000 | "));
  EXPECT_THAT(outcome(programs[8]), ::testing::StartsWith("705.000000 "));
  EXPECT_THAT(outcome(programs[9]), ::testing::StartsWith("11.000000 | "));
  // An error inside a called script stops the code with the stack top in
  // the callee's part of the stack: no result is taken from there.
  EXPECT_THAT(outcome(programs[10]), ::testing::StartsWith("s:untouched | "));
  // The calls and returns above were entries of their own.
  std::vector<int> kinds;
  for (const TestScript* script : {&fib, &twice, &product, &difference, &less})
    for (const VMXOp* op = VM_Translation(script->assembly.Buffer()); op->kind != eVMX_End; ++op)
      kinds.push_back(op->kind);
  for (int kind : {eVMX_CallWith + 0, eVMX_CallWith + 1, eVMX_CallWith + 2, int(eVMX_ReturnVar), eVMX_ReturnArith + 0,
                   eVMX_ReturnArith + 1, eVMX_ReturnArith + 2, eVMX_ReturnBin + 1})
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), kind), kinds.end()) << kind;
  Variable_BuiltIn_Provide("argument0", nullptr, nullptr);
  Code_FreeArguments();
}

TEST_F(VMCalls, LocalsOfEachLevelSurviveCallsThroughCodeWithoutLocals) {
  // keep(n): t = n * 10; n > 0: pass(n - 1) + t, else t; pass(n): keep(n),
  // and pass names no local.  Each level of keep must read back its own t,
  // and the caller its own x, on the internal form and without it.
  Variable_BuiltIn_Provide("argument0", g_CodeArgumentGetters[0], nullptr);
  VMTestWorld world;
  const std::string a0 = "self." + std::to_string(Variable_BuiltIn_Find("argument0"));
  const std::string t = "local." + std::to_string(VMTestWorld::Var("keep_t"));
  const std::string x = "local." + std::to_string(VMTestWorld::Var("keep_x"));
  TestScript keep("push.v " + a0 + "\npush.e 10\nmul.i.v\npop.v.v " + t + "\npush.v " + a0 +
                  "\nconv.v.b\nbf leaf\npush.v " + a0 + "\npush.e 1\nsub.i.v\ncall.i 100001 1\npush.v " + t +
                  "\nadd.v.v\nret.v\nleaf: push.v " + t + "\nret.v");
  TestScript pass("push.v " + a0 + "\ncall.i 100000 1\nret.v");
  g_Scripts = {&keep.code, &pass.code};
  for (int armed : {0, 1}) {
    g_VMBreakpointsArmed = static_cast<uint8_t>(armed);
    EXPECT_EQ(Real(world.Run("push.e 5\npop.v.i " + x + "\npush.e 3\nconv.i.v\ncall.i 100000 1\npush.v " + x +
                             "\nadd.v.v")),
              65)
        << armed;
    EXPECT_EQ(Real(world.Run("push.e 2\nconv.i.v\ncall.i 100001 1")), 30) << armed;
    g_VMBreakpointsArmed = 0;
    EXPECT_EQ(g_VMLocalsDepth, 0);
  }
  EXPECT_FALSE(VM_CodeUsesLocals(pass.assembly.Buffer()));
  EXPECT_TRUE(VM_CodeUsesLocals(keep.assembly.Buffer()));
  EXPECT_FALSE(world.exited) << world.Console();
  Variable_BuiltIn_Provide("argument0", nullptr, nullptr);
  Code_FreeArguments();
}

TEST_F(VMCalls, RunawayRecursionHitsTheStackLimit) {
  VMTestWorld world;
  // Every call passes a string: the slots of all the open calls are
  // released when the stopped run unwinds them, and the caller's come back.
  TestScript recurse("push.s \"deep\"\nconv.s.v\ncall.i 100000 1\nret.v");
  g_Scripts = {&recurse.code};
  Code_SetArgument(4, VALUE_STRING, 0, "mine");
  world.Run("call.i 100000 0");
  EXPECT_THAT(VMTestWorld_LastError(world), HasSubstr("Stack overflow..."));
  EXPECT_EQ(g_VMLocalsDepth, 0);
  EXPECT_STREQ(g_Arguments[4].Text(), "mine");
  EXPECT_EQ(g_Arguments[0].str, nullptr);
  Code_FreeArguments();
}

TEST_F(VMCalls, ErrorReportsNameEveryCallerOfARecursion) {
  // The calls of a script from its own code keep the caller's code as it
  // is; the report of an error must still name every level's code: A calls
  // itself, then B, which calls itself and divides by zero.
  Variable_BuiltIn_Provide("argument0", g_CodeArgumentGetters[0], nullptr);
  VMTestWorld world;
  const std::string a0 = "self." + std::to_string(Variable_BuiltIn_Find("argument0"));
  TestScript a("push.v " + a0 + "\nconv.v.b\nbf other\npush.e 0\nconv.i.v\ncall.i 100000 1\nret.v\n" +
               "other: push.e 1\nconv.i.v\ncall.i 100001 1\nret.v");
  TestScript b("push.v " + a0 + "\nconv.v.b\nbf fail\npush.e 0\nconv.i.v\ncall.i 100001 1\nret.v\n" +
               "fail: push.e 1\npush.e 0\ndiv.i.i\nconv.i.v\nret.v");
  for (auto [script, name] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
    script->code.name = static_cast<char*>(MEM_ALLOC(2, true));
    script->code.name[0] = name[0];
  }
  g_Scripts = {&a.code, &b.code};
  world.Run("push.e 1\nconv.i.v\ncall.i 100000 1");
  EXPECT_THAT(world.Console(), HasSubstr("DoDiv :: Divide by zero"));
  const std::string unknown = " (line -1) - <unknown source line>\n";
  EXPECT_THAT(world.Console(), HasSubstr("stack frame is\nB (line -1)\ncalled from - B" + unknown + "called from - A" +
                                         unknown + "called from - A" + unknown + "called from - test" + unknown));
  Variable_BuiltIn_Provide("argument0", nullptr, nullptr);
  Code_FreeArguments();
}

// ---------------------------------------------------------------------------
// with-loops

namespace {

std::vector<int32_t> g_Visited;
void F_Visit(CValue& result, CInstance* self, CInstance* other, int, CValue*) {
  g_Visited.push_back(self != nullptr ? FakeInstance::Of(self)->id : 0);
  g_Visited.push_back(other != nullptr ? FakeInstance::Of(other)->id : 0);
}

std::string WithProgram(const std::string& selector, int32_t visit) {
  return selector + "\npushenv end\nbody: call.i " + std::to_string(visit) + " 0\npopz.v\nend: popenv body\n" +
         "call.i " + std::to_string(visit) + " 0\npopz.v\n";
}

}  // namespace

TEST_F(VMCalls, WithLoopsVisitInTheirOrder) {
  int32_t visit = Code_Function_Add("visit", F_Visit, 0) - g_FunctionTable;
  struct {
    const char* selector;
    std::vector<int32_t> expect;  // (self, other) per body pass, then after the loop
  } cases[] = {
      // Object 7: 100002 and 100003 in its list, 100008 in the change list;
      // three or more are visited from the last collected to the first.
      {"push.e 7", {100008, 100001, 100003, 100001, 100002, 100001, 100001, 100009}},
      {"push.e 8", {100004, 100001, 100005, 100001, 100001, 100009}},  // two: in order
      {"push.e -4", {100001, 100009}},
      {"push.e 99", {100001, 100009}},  // no such object
      {"push.e -1", {100001, 100001, 100001, 100009}},
      {"push.e -2", {100009, 100001, 100001, 100009}},
      {"push.i 100005", {100005, 100001, 100001, 100009}},
      {"push.i 100006", {100001, 100009}},  // marked for destruction
  };
  for (const auto& c : cases) {
    VMTestWorld world;
    FakeInstance* self = world.Add(100001, 1);
    FakeInstance* other = world.Add(100009, 1);
    world.Add(100002, 7);
    world.Add(100004, 8);
    world.Add(100006, 8)->marked = true;
    world.Add(100003, 7);
    world.Add(100005, 8)->inChangeList = true;  // joined object 8 during this phase
    world.Add(100007, 7)->deactivated = true;
    FakeInstance* late = world.Add(100008, 0);
    late->objectIndex = 7;
    late->inChangeList = true;
    const std::vector<int32_t>& expect = c.expect;
    g_Visited.clear();
    world.Run(WithProgram(c.selector, visit), self, other);
    EXPECT_EQ(g_Visited, expect) << c.selector;
    EXPECT_FALSE(world.exited) << world.Console();
  }
}

TEST_F(VMCalls, BreakOutOfWithRestoresSelfAndOther) {
  int32_t visit = Code_Function_Add("visit", F_Visit, 0) - g_FunctionTable;
  const std::string V = std::to_string(visit);
  VMTestWorld world;
  FakeInstance* self = world.Add(100001, 1);
  FakeInstance* other = world.Add(100009, 1);
  world.Add(100002, 7);
  world.Add(100003, 7);
  world.Add(100004, 7);
  g_Visited.clear();
  world.Run("push.e 7\npushenv popenv\nbody: call.i " + V + " 0\npopz.v\nb out\npopenv: popenv body\nb cleanup\n"
            "out: popenv.drop\ncleanup: call.i " + V + " 0\npopz.v\n",
            self, other);
  EXPECT_EQ(g_Visited, (std::vector<int32_t>{100004, 100001, 100001, 100009}));
  EXPECT_EQ(g_VMWithInstances.size(), 0u);

  VMTestWorld global;
  global.Run("push.e -5\npushenv end\nend: popenv end");
  EXPECT_THAT(VMTestWorld_LastError(global), HasSubstr("Cannot use global in with statement"));
  VMTestWorld local;
  local.Run("push.e -7\npushenv end\nend: popenv end");
  EXPECT_THAT(VMTestWorld_LastError(local), HasSubstr("Cannot use local in with statement"));
}

// ---------------------------------------------------------------------------
// Breakpoints

TEST(VMBreakpoints, ArmedAndDisarmedLeaveTheCodeAsItWas) {
  VMTestWorld world;
  VMAssembly program("push.e 2\npush.e 3\nmul.i.i\nconv.i.v");
  VMBuffer* code = program.Buffer();
  ASSERT_NE(code, nullptr);
  code->AssignAddress(0);
  std::vector<uint32_t> before(code->data, code->data + code->size / 4);

  EXPECT_EQ(VM_AddBreakpoint(code->address + 8), 0);
  EXPECT_EQ(VM_AddBreakpoint(code->address + 8), 0);  // the same address: the same slot
  EXPECT_EQ(VM_AddBreakpoint(code->address + 4), 1);
  EXPECT_EQ(VM_AddBreakpoint(0x7FFFFFF0u), 255);  // in no code
  EXPECT_EQ(VM_RemoveBreakpoint(0x7FFFFFF0u), 255);
  VM_ArmBreakpoints();
  VM_ArmBreakpoints();
  EXPECT_EQ(code->data[2], kVMBreakWord);

  // Hitting breakpoints changes nothing the code computes.
  CValue result;
  VM_Exec("bp", nullptr, nullptr, code, &result, nullptr, "");
  EXPECT_EQ(result.val, 6);
  EXPECT_EQ(code->data[1], kVMBreakWord);  // armed again after the hit

  VM_DisarmBreakpoints();
  EXPECT_EQ(std::vector<uint32_t>(code->data, code->data + code->size / 4), before);
  EXPECT_EQ(VM_RemoveBreakpoint(code->address + 8), 0);
  EXPECT_EQ(VM_ResetBreakpoints(), 256);
}

TEST(VMBreakpoints, AFullTableAndCodeThatIsGone) {
  VMTestWorld world;
  std::vector<uint32_t> words(300, VM_MakeWord(0xC0, 15, 0, 1));
  VMBuffer code(words.data(), 300 * 4, nullptr, 0x1000);
  for (int i = 0; i < 255; ++i) EXPECT_EQ(VM_AddBreakpoint(0x1000 + 4 * i), i);
  EXPECT_EQ(VM_AddBreakpoint(0x1000 + 4 * 255), 255);
  VM_ClearBreakpoints();

  std::vector<uint32_t> other(4, 0x11111111u);
  {
    VMBuffer gone(other.data(), 16, nullptr, 0x2000);
    EXPECT_EQ(VM_AddBreakpoint(0x2004), 0);
  }
  // The code is gone: arming writes nothing anywhere.
  VM_ArmBreakpoints();
  EXPECT_EQ(other[1], 0x11111111u);
  EXPECT_EQ(VM_ResolveCodeAddress(0x2004, nullptr), nullptr);
  VM_ClearBreakpoints();
}

TEST_F(VMCalls, TraceNamesEveryEntryAndCall) {
  VMTestWorld world;
  TestScript script("push.e 1\nconv.i.v\nret.v");
  g_Scripts = {&script.code};
  g_TraceEnabled = true;
  world.Run("call.i 100000 0\npopz.v\ncall.i " + std::to_string(recorder) + " 0\npopz.v");
  g_TraceEnabled = false;
  EXPECT_THAT(world.Console(), HasSubstr("script = test\nscript call = script\nfunc call = record\n"));
}

TEST(VMBreakpoints, PendingBreakAndLineSteppingRunTheSameCode) {
  VMTestWorld world;
  g_VMBreakPending = 1;
  EXPECT_EQ(Real(world.Run("push.e 2\npush.e 3\nadd.i.i\nconv.i.v")), 5);
  EXPECT_EQ(g_VMBreakPending, 0);
  g_VMStepLine = 1;
  g_VMStepSourceText = "elsewhere";
  EXPECT_EQ(Real(world.Run("push.e 2\npush.e 3\nadd.i.i\nconv.i.v")), 5);
  EXPECT_EQ(g_VMStepLine, 0);
}


TEST_F(VMCalls, RecursionStopsAtTheSameInstructionWithTheInternalForm) {
  // A recursion that runs into the stack limit: its combined entries (a
  // store of a sum, calls with their arguments) go deeper on the way than
  // where they end.  Wherever the limit falls (the padding moves it a word
  // at a time), the report must name the same depth of calls as the
  // instructions one by one give.
  Variable_BuiltIn_Provide("argument0", g_CodeArgumentGetters[0], nullptr);
  VMTestWorld registry;
  const std::string a0 = "self." + std::to_string(Variable_BuiltIn_Find("argument0"));
  const std::string x = "local." + std::to_string(VMTestWorld::Var("ovx"));
  const std::string calls[] = {
      "push.v " + x + "\ncall.i 100000 1\n",
      "push.v " + a0 + "\npush.e 1\nadd.i.v\ncall.i 100000 1\n",
      "push.e 2\nconv.i.v\npush.v " + x + "\ncall.i 100000 2\n",
      // a call of a script that only returns a value, then the recursion
      "push.v " + x + "\ncall.i 100001 1\npopz.v\npush.v " + x + "\ncall.i 100000 1\n",
  };
  TestScript leaf("push.v " + a0 + "\npush.e 1\nadd.i.v\nret.v");
  for (const std::string& call : calls) {
    int differ = 0;
    for (int pad = 0; pad < 80; ++pad) {
      std::string padding, popping;
      for (int k = 0; k < pad; ++k) padding += "push.e 1\n";
      for (int k = 0; k < pad; ++k) popping += "popz.i\n";
      TestScript recurse(padding + "push.v " + a0 + "\npush.e 1\nadd.i.v\npop.v.v " + x + "\n" + call + popping +
                         "ret.v");
      g_Scripts = {&recurse.code, &leaf.code};
      // Names, so that the report tells the two scripts apart.
      for (auto [script, name] : {std::pair{&recurse, 'R'}, std::pair{&leaf, 'L'}}) {
        if (script->code.name == nullptr) script->code.name = static_cast<char*>(MEM_ALLOC(2, true));
        script->code.name[0] = name;
      }
      std::string reports[2];
      for (int armed : {0, 1}) {
        VMTestWorld world;
        g_VMBreakpointsArmed = static_cast<uint8_t>(armed);
        world.Run("push.e 1\nconv.i.v\ncall.i 100000 1");
        g_VMBreakpointsArmed = 0;
        reports[armed] = world.Console();
        EXPECT_THAT(reports[armed], HasSubstr("Stack overflow..."));
      }
      if (reports[0] != reports[1]) ++differ;
    }
    EXPECT_EQ(differ, 0) << call;
  }
  Variable_BuiltIn_Provide("argument0", nullptr, nullptr);
  Code_FreeArguments();
}

TEST_F(VMCalls, CallsOfScriptsThatOnlyReturnAValueGiveWhatTheirCallsGive) {
  // A script whose code only returns a value worked out from its
  // arguments, self's and global variables and constants is run without a
  // switch to its code when it can be: each program must give the same on
  // the internal form and without it (result, error, trace, the argument
  // slots afterwards).
  for (int k = 0; k < 3; ++k)
    Variable_BuiltIn_Provide(("argument" + std::to_string(k)).c_str(), g_CodeArgumentGetters[k], nullptr);
  VMTestWorld registry;  // the built-in variables, for the arguments' ids
  const std::string a0 = "self." + std::to_string(Variable_BuiltIn_Find("argument0"));
  const std::string a1 = "self." + std::to_string(Variable_BuiltIn_Find("argument1"));
  const std::string a2 = "self." + std::to_string(Variable_BuiltIn_Find("argument2"));
  const std::string x = "local." + std::to_string(VMTestWorld::Var("lx"));
  const std::string v = "self." + std::to_string(VMTestWorld::Var("lv"));
  const std::string g = "global." + std::to_string(VMTestWorld::Var("lg"));
  // 0: a0 + a1; 1: a0 - 1; 2: a1 (beyond the count of a call with one
  // argument: real 0); 3: self's lv * global lg; 4: a0 * a2; 5: a0 as it
  // is; 6: a2 through a local first (not a leaf: it sees the slots the
  // call left); 7: a local's value (not a leaf: the script's own locals).
  TestScript sum("push.v " + a0 + "\npush.v " + a1 + "\nadd.v.v\nret.v");
  TestScript less("push.v " + a0 + "\npush.e 1\nsub.i.v\nret.v");
  TestScript second("push.v " + a1 + "\nret.v");
  TestScript product("push.v " + v + "\npush.v " + g + "\nmul.v.v\nret.v");
  TestScript third("push.v " + a0 + "\npush.v " + a2 + "\nmul.v.v\nret.v");
  TestScript same("push.v " + a0 + "\nret.v");
  TestScript stored("push.v " + a2 + "\npop.v.v " + x + "\npush.v " + x + "\nret.v");
  TestScript local("push.v " + x + "\nret.v");
  g_Scripts = {&sum.code, &less.code, &second.code, &product.code, &third.code, &same.code, &stored.code, &local.code};
  const std::string arg = "conv.i.v\n";
  const std::string programs[] = {
      "push.e 2\npop.v.i " + x + "\npush.e 5\n" + arg + "push.v " + x + "\ncall.i 100000 2",
      "push.d 2.5\npop.v.d " + x + "\npush.v " + x + "\ncall.i 100001 1\npush.v " + x + "\npush.e 3\nadd.i.v\n" +
          "call.i 100001 1\nadd.v.v",
      "push.e 7\n" + arg + "call.i 100002 1",
      "push.e 7\n" + arg + "push.e 8\n" + arg + "call.i 100002 2",
      "push.e 3\npop.v.i " + v + "\npush.d 0.5\npop.v.d " + g + "\ncall.i 100003 0",
      "push.e 3\n" + arg + "push.e 2\n" + arg + "push.e 1\n" + arg + "call.i 100004 3",
      "push.e 4\n" + arg + "push.e 3\n" + arg + "push.e 2\n" + arg + "push.e 1\n" + arg + "call.i 100004 4",
      // strings: joined, or the usual error
      "push.s \"b\"\nconv.s.v\npush.s \"a\"\nconv.s.v\ncall.i 100000 2",
      "push.s \"b\"\nconv.s.v\npush.e 1\n" + arg + "call.i 100000 2",
      "push.s \"s\"\nconv.s.v\ncall.i 100005 1",
      // a variable that is not there as an argument or as an operand
      "push.v local." + std::to_string(VMTestWorld::Var("lnever")) + "\npush.e 1\n" + arg + "call.i 100000 2",
      "call.i 100003 0",
      // the slots a call without its code leaves: the next call's are 0
      "push.e 9\n" + arg + "push.e 8\n" + arg + "push.e 7\n" + arg + "call.i 100004 3\npopz.v\npush.e 1\n" + arg +
          "call.i 100006 1",
      "push.e 5\npop.v.i " + x + "\ncall.i 100007 0",
      // a leaf called from a script that is not one, and from a with-body
      "push.e 6\n" + arg + "push.e 6\n" + arg + "push.e 6\n" + arg + "call.i 100006 3",
      "push.i 100002\npushenv end\nbody: push.e 3\npop.v.i " + v + "\npush.d 2\npop.v.d " + g +
          "\ncall.i 100003 0\npop.v.v " + g + "\nend: popenv body\npush.v " + g,
  };
  auto outcome = [&](const std::string& program) {
    VMTestWorld world;
    FakeInstance* self = world.Add(100001, 0);
    world.Add(100002, 1);
    const CValue r = world.Run(program, self);
    std::string text = r.kind == VALUE_STRING ? std::string("s:") + r.Text() : std::to_string(r.val);
    for (const CValue& slot : g_Arguments) text += " " + std::to_string(slot.kind) + "/" + std::to_string(slot.val);
    for (const CValue& slot : g_Arguments.Window()->up->slots)
      text += " " + std::to_string(slot.kind) + "/" + std::to_string(slot.val) + (slot.str != nullptr ? "s" : "");
    return text + " | " + VMTestWorld_LastError(world) + world.Console();
  };
  for (bool trace : {false, true}) {
    g_TraceEnabled = trace;
    for (const std::string& program : programs) {
      SCOPED_TRACE(program);
      const std::string withForm = outcome(program);
      g_VMBreakpointsArmed = 1;
      const std::string without = outcome(program);
      g_VMBreakpointsArmed = 0;
      EXPECT_EQ(withForm, without);
    }
    g_TraceEnabled = false;
  }
  EXPECT_THAT(outcome(programs[0]), ::testing::StartsWith("7.000000 "));
  EXPECT_THAT(outcome(programs[1]), ::testing::StartsWith("6.000000 "));
  EXPECT_THAT(outcome(programs[2]), ::testing::StartsWith("0.000000 "));
  EXPECT_THAT(outcome(programs[6]), ::testing::StartsWith("3.000000 "));
  EXPECT_THAT(outcome(programs[12]), ::testing::StartsWith("0.000000 "));
  // Which scripts were taken as leaves.
  std::vector<bool> leaves;
  for (const TestScript* script : {&sum, &less, &second, &product, &third, &same, &stored, &local})
    leaves.push_back(VM_CodeTable(script->assembly.Buffer())->leaf != nullptr);
  EXPECT_THAT(leaves, ::testing::ElementsAre(true, true, true, true, true, true, false, false));
  for (int k = 0; k < 3; ++k) Variable_BuiltIn_Provide(("argument" + std::to_string(k)).c_str(), nullptr, nullptr);
  Code_FreeArguments();
}
