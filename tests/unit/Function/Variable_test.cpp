/*
 * Tests the variable built-in functions: global and local get, set and exists, their one- and
 * two-index array forms, the 32000 index limit, and how built-in variables and the unset-variable
 * option change the answers. The fixture registers handlers for "x" (backed by g_X) and "phy_mass"
 * (a getter that fails), sets up the function table and adds one instance to a fresh test world.
 * Local passes that instance as the caller. TearDown withdraws both handlers and clears
 * g_ErrorOnUnsetVariable, so no test leaves state behind for the next.
 */
#include <memory>

#include "BuiltinTest.h"
#include "Function/Function_Services.h"
#include "VMTestWorld.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

namespace {

// A position the built-in variable "x" reads and writes on the test's
// instance; phy_mass is unavailable, as for an instance without a body.
double g_X = 0.0;
// GetX and SetX read and write g_X directly, so a test can tell whether a call reached the
// built-in handler by looking at g_X.
bool GetX(CInstance*, int32_t, CValue* out) {
  out->SetReal(g_X);
  return true;
}
bool SetX(CInstance*, int32_t, const CValue* value) {
  g_X = value->val;
  return true;
}
// Returning false while still filling out is what makes variable_local_exists report 0 for
// "phy_mass" in LocalFormsUseTheCallingInstance.
bool GetUnavailable(CInstance*, int32_t, CValue* out) {
  out->SetReal(0.0);
  return false;
}

class VariableBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    world_ = std::make_unique<VMTestWorld>();
    Variable_BuiltIn_Provide("x", GetX, SetX);
    Variable_BuiltIn_Provide("phy_mass", GetUnavailable, nullptr);
    InitMiscFunctions();
    self_ = world_->Add(100001, 0);
    // This reset comes after the handlers are registered, so every test starts with x at 0;
    // CallsWithoutANameOrInstanceDoNothing relies on it.
    g_X = 0.0;
  }
  void TearDown() override {
    Variable_BuiltIn_Provide("x", nullptr, nullptr);
    Variable_BuiltIn_Provide("phy_mass", nullptr, nullptr);
    g_ErrorOnUnsetVariable = false;
    world_.reset();
    BuiltinTest::TearDown();
  }
  // Call, Real and Text run with no calling instance; Local supplies self_, which the
  // variable_local_* functions need in order to do anything.
  CValue Local(const char* name, std::initializer_list<CValue> args) { return Call(name, args, self_->AsInstance()); }

  std::unique_ptr<VMTestWorld> world_;
  FakeInstance* self_ = nullptr;
};

TEST_F(VariableBuiltins, GlobalValuesAndArrays) {
  Call("variable_global_set", {S("a"), R(7)});
  EXPECT_EQ(Real("variable_global_get", {S("a")}), 7.0);
  EXPECT_EQ(Real("variable_global_array_get", {S("a"), R(0)}), 7.0);

  Call("variable_global_array_set", {S("a"), R(3), S("three")});
  EXPECT_EQ(Text("variable_global_array_get", {S("a"), R(3)}), "three");
  EXPECT_EQ(Text("variable_global_array2_get", {S("a"), R(0), R(3)}), "three");

  Call("variable_global_array2_set", {S("grid"), R(2), R(5), R(25)});
  EXPECT_EQ(Real("variable_global_array2_get", {S("grid"), R(2), R(5)}), 25.0);
  // The swapped pair reads 0, so the two indices are not interchangeable.
  EXPECT_EQ(Real("variable_global_array2_get", {S("grid"), R(5), R(2)}), 0.0);
  // The two indices are only combined: (1, -5) is index 31995.
  Call("variable_global_array_set", {S("grid"), R(31995), R(9)});
  // By the comment's numbers the first index is scaled by 32000: 1 × 32000 − 5 = 31995, and (0, 3)
  // above lands on index 3.
  EXPECT_EQ(Real("variable_global_array2_get", {S("grid"), R(1), R(-5)}), 9.0);
  // A negative index reads 0 and stores nothing.
  EXPECT_EQ(Real("variable_global_array_get", {S("grid"), R(-1)}), 0.0);

  // The stored string is a copy.
  CValue text = S("kept");
  // Changing text after the call must not reach the stored value.
  Call("variable_global_set", {S("s"), text});
  text.SetString("changed");
  EXPECT_EQ(Text("variable_global_get", {S("s")}), "kept");
}

TEST_F(VariableBuiltins, IndicesPast31999AreRefused) {
  Call("variable_global_array_set", {S("a"), R(31999), R(1)});
  // 31999 is the largest index accepted, and using it reports nothing.
  EXPECT_EQ(Reported(), "");
  EXPECT_EQ(Real("variable_global_array_get", {S("a"), R(31999)}), 1.0);

  // Each entry goes past the limit in one index; 31999.5 is refused too, so a fractional index
  // just under 32000 is not let through.
  const std::vector<std::pair<const char*, std::vector<CValue>>> refused = {
      {"variable_global_array_set", {S("a"), R(32000), R(5)}},
      {"variable_global_array2_set", {S("a"), R(32000), R(0), R(5)}},
      {"variable_global_array2_set", {S("a"), R(0), R(32000), R(5)}},
      {"variable_global_array_get", {S("a"), R(31999.5)}},
      {"variable_local_array_set", {S("a"), R(40000), R(5)}},
      {"variable_local_array2_get", {S("a"), R(1), R(32000)}},
  };
  for (const auto& [name, args] : refused) {
    CValue v = CallWith(name, args, self_->AsInstance());
    // A refused call still returns a real 0, and each refused call reports the message.
    EXPECT_EQ(v.kind, VALUE_REAL) << name;
    EXPECT_EQ(v.val, 0.0) << name;
    EXPECT_EQ(Reported(), "Array index >= 32000") << name;
  }
  // The refused writes stored nothing: index 0 is still 0 and index 31999 keeps its 1.
  EXPECT_EQ(Real("variable_global_array_get", {S("a"), R(0)}), 0.0);
  EXPECT_EQ(Real("variable_global_array_get", {S("a"), R(31999)}), 1.0);
}

TEST_F(VariableBuiltins, ExistenceFollowsTheUnsetVariableOption) {
  // With the option off, exists answers 1 even for a name never used, and the lookup registers
  // that name as a side effect.
  EXPECT_EQ(Code_Variable_Find("never_used"), -1);
  EXPECT_EQ(Real("variable_global_exists", {S("never_used")}), 1.0);
  EXPECT_NE(Code_Variable_Find("never_used"), -1);  // the name is known afterwards

  g_ErrorOnUnsetVariable = true;
  // With the option on, only names that have been given a value count, both for globals and for
  // the calling instance's locals.
  EXPECT_EQ(Real("variable_global_exists", {S("never_used_either")}), 0.0);
  Call("variable_global_set", {S("now_set"), R(1)});
  EXPECT_EQ(Real("variable_global_exists", {S("now_set")}), 1.0);
  EXPECT_EQ(Local("variable_local_exists", {S("mine")}).val, 0.0);
  Local("variable_local_set", {S("mine"), R(2)});
  EXPECT_EQ(Local("variable_local_exists", {S("mine")}).val, 1.0);
}

TEST_F(VariableBuiltins, LocalFormsUseTheCallingInstance) {
  Local("variable_local_set", {S("hp"), R(40)});
  EXPECT_EQ(Local("variable_local_get", {S("hp")}).val, 40.0);
  // The local lands on the instance only, so the global of the same name is unset and reads 0.
  EXPECT_EQ(Real("variable_global_get", {S("hp")}), 0.0);  // not a global
  Local("variable_local_array2_set", {S("m"), R(1), R(2), S("cell")});
  EXPECT_STREQ(Local("variable_local_array2_get", {S("m"), R(1), R(2)}).Text(), "cell");
  // Index 2 in the one-index form is not the cell (1, 2), so it reads an empty real.
  EXPECT_EQ(Local("variable_local_array_get", {S("m"), R(2)}).kind, VALUE_REAL);

  // Built-in variables go through their handlers.
  Local("variable_local_set", {S("x"), R(10)});
  EXPECT_EQ(g_X, 10.0);
  EXPECT_EQ(Local("variable_local_get", {S("x")}).val, 10.0);
  // instance_count exists without any handler from SetUp; phy_mass exists as a name, but its
  // getter's false return makes it report 0.
  EXPECT_EQ(Local("variable_local_exists", {S("instance_count")}).val, 1.0);
  EXPECT_EQ(Local("variable_local_exists", {S("phy_mass")}).val, 0.0);
  Local("variable_local_set", {S("instance_count"), R(99)});  // read-only: ignored
  EXPECT_EQ(Local("variable_local_get", {S("instance_count")}).val, 0.0);

  // The global forms never reach the built-in handlers.
  Call("variable_global_set", {S("x"), R(5)});
  // Setting the global x left g_X at 10 and stored an ordinary global instead.
  EXPECT_EQ(g_X, 10.0);
  EXPECT_EQ(Real("variable_global_get", {S("x")}), 5.0);
}

TEST_F(VariableBuiltins, CallsWithoutANameOrInstanceDoNothing) {
  int32_t names = Code_Variable_Count();
  // A real where a name is expected makes exists return 0 and makes set do nothing; the unchanged
  // name count shows that no name was added.
  EXPECT_EQ(Real("variable_global_exists", {R(3)}), 0.0);
  Call("variable_global_set", {R(3), R(1)});
  EXPECT_EQ(Code_Variable_Count(), names);
  Call("variable_local_set", {S("x"), R(3)});  // no calling instance
  EXPECT_EQ(g_X, 0.0);
  EXPECT_EQ(Real("variable_local_exists", {S("hp")}), 0.0);
}

}  // namespace
