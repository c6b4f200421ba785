// Variable lists, the built-in variable registry, targets and the globals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "DialogTestSupport.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Buffer.h"
#include "VMTestWorld.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

namespace {

// Reads one value by variable id and combined index into a default CValue and reports GetValue's
// result through ok when given. The value is returned even on failure, which is how the
// unset-variable case below sees 12345678.9.
CValue Get(CVariableList& list, int32_t id, int32_t index, bool* ok = nullptr) {
  CValue v;
  bool r = list.GetValue(id, index, &v);
  if (ok != nullptr) *ok = r;
  return v;
}

// Wraps a real in a CValue and drops SetValue's result. Tests check failed writes through
// g_VariableIndexError instead.
void Set(CVariableList& list, int32_t id, int32_t index, double value) {
  CValue v(value);
  list.SetValue(id, index, &v);
}

// Appends each formatted Output to text so a test can search a whole Dump. Each call goes through
// a 512-byte buffer, so vsnprintf cuts a single longer output.
class StringConsole : public tagIConsole {
 public:
  void Output(const char* format, ...) override {
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    text += buffer;
  }
  std::string text;
};

}  // namespace

TEST(VariableList, ScalarsArraysAndIndexErrors) {
  CVariableList list;
  const int32_t a = Code_Variable_Add("a");
  Set(list, a, 0, 4);
  EXPECT_EQ(Get(list, a, 0).val, 4);  // a, a[0] and a[0,0] are one value

  bool ok = true;
  Get(list, a, 1, &ok);  // a scalar has no row storage
  EXPECT_FALSE(ok);
  // g_VariableIndexError keeps the details of the last failed access. For a scalar, rowCount 0
  // with cellCount -1 means there is no row storage at all, not an empty row.
  EXPECT_EQ(g_VariableIndexError.failed, 1);
  EXPECT_EQ(g_VariableIndexError.row, 0);
  EXPECT_EQ(g_VariableIndexError.column, 1);
  EXPECT_EQ(g_VariableIndexError.rowCount, 0);
  EXPECT_EQ(g_VariableIndexError.cellCount, -1);

  // Writing column 3 turns the scalar into row 0 with exactly four cells. The old value stays in
  // cell 0 and columns 1 and 2 read as 0, so the read of column 1 that failed above now succeeds.
  Set(list, a, 3, 9);
  EXPECT_EQ(list.Find(a)->rows[0].count, 4);
  EXPECT_EQ(Get(list, a, 1, &ok).val, 0);
  EXPECT_TRUE(ok);

  const int32_t b = Code_Variable_Add("b");
  Set(list, b, 64000, 1);  // b[2,0]
  // Creating row 2 makes rows 0 and 1 exist too, so rowCount is 3. Reading row 0 then fails with
  // cellCount 0, meaning the row exists but holds no cells.
  EXPECT_EQ(list.Find(b)->rowCount, 3);
  Get(list, b, 1, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g_VariableIndexError.rowCount, 3);
  EXPECT_EQ(g_VariableIndexError.cellCount, 0);

  // failed and column are overwritten by this write, so these checks see the negative column
  // rather than the earlier error.
  Set(list, b, -5, 1);  // a negative column stores nothing
  EXPECT_EQ(g_VariableIndexError.failed, 1);
  EXPECT_EQ(g_VariableIndexError.column, -5);

  // A string replaces a string; a real frees it.
  CValue s("one");
  list.SetValue(a, 0, &s);
  s.SetString("two");
  list.SetValue(a, 0, &s);
  EXPECT_STREQ(Get(list, a, 0).Text(), "two");
  Set(list, a, 0, 1);
  // A null str after storing a real shows the previous string was released, not left attached to
  // the node.
  EXPECT_EQ(list.Find(a)->value.str, nullptr);

  // Never set: real 0, or with the option a failure reading 12345678.9.
  const int32_t unset = Code_Variable_Add("unset");
  EXPECT_EQ(Get(list, unset, 0, &ok).val, 0);
  EXPECT_TRUE(ok);
  g_ErrorOnUnsetVariable = true;
  // With g_ErrorOnUnsetVariable set, the same read fails and yields 12345678.9 instead of 0. The
  // flag is global, so it is cleared again right after.
  EXPECT_EQ(Get(list, unset, 0, &ok).val, 12345678.9);
  g_ErrorOnUnsetVariable = false;
  EXPECT_FALSE(ok);
}

TEST(VariableList, CopyIsIndependentAndNodesAreReused) {
  CVariableList source;
  const int32_t a = Code_Variable_Add("a");
  CValue s("text");
  source.SetValue(a, 32001, &s);
  source.SetValue(a + 64, 0, &s);  // the same bucket
  CVariableList copy;
  // Copy must follow both entries chained in one bucket, so count is 2.
  copy.Copy(&source);
  EXPECT_EQ(copy.count, 2);
  CValue changed("other");
  // Changing the copy's string leaves the source's "text" in place, so Copy gives each list its
  // own strings.
  copy.SetValue(a, 32001, &changed);
  EXPECT_STREQ(Get(source, a, 32001).Text(), "text");
  EXPECT_STREQ(Get(copy, a + 64, 0).Text(), "text");

  // The first variables of a list live in it; cleared nodes beyond them
  // serve the next variables of any list.
  for (int32_t i = 0; i < CVariableList::kInlineNodes; ++i) copy.Define(a + 2 + i);
  // Takes two nodes of the filled copy. After Clear, the test expects at least one of them to be
  // handed out again to another list.
  VariableNode* released[] = {copy.Find(a + 4), copy.Find(a + 5)};
  // The list's first inline node belongs to copy itself, and Define returns it again after Clear.
  VariableNode* own = &copy.inlineNodes[0];
  copy.Clear();
  EXPECT_EQ(copy.count, 0);
  EXPECT_EQ(copy.Find(a), nullptr);
  while (source.inlineCount < CVariableList::kInlineNodes) source.Define(a + 100 + source.count);
  // source has used all its inline nodes, so this Define draws from the shared nodes that
  // copy.Clear released.
  VariableNode* reused = source.Define(a + 1);
  EXPECT_TRUE(reused == released[0] || reused == released[1]);
  EXPECT_EQ(copy.Define(a + 7), own);
  EXPECT_EQ(copy.Find(a + 7), own);
  EXPECT_EQ(source.Find(a + 1), reused);
  // Reusing a released node leaves source's existing entries untouched.
  EXPECT_EQ(Get(source, a + 64, 0).Text(), std::string("text"));
}

// Dump prints a scalar as name(id) = value. A row is printed in braces, with strings quoted and
// reals shown with six decimals. A row of 31 cells ends in " ... }", so not every cell of a long
// row is printed.
TEST(VariableList, DumpFormat) {
  CVariableList list;
  const int32_t n = Code_Variable_Add("n");
  const int32_t arr = Code_Variable_Add("arr");
  Set(list, n, 0, 3.0);
  for (int i = 1; i <= 30; ++i) Set(list, arr, i, i == 1 ? 2.5 : i == 2 ? 1e10 : 0);
  CValue s("s");
  // Column 0 is written after the row exists, so the string becomes the first cell printed in the
  // row.
  list.SetValue(arr, 0, &s);
  StringConsole console;
  list.Dump(&console);
  EXPECT_THAT(console.text, ::testing::HasSubstr("n(" + std::to_string(n) + ") = 3\n"));
  EXPECT_THAT(console.text,
              ::testing::HasSubstr("arr(" + std::to_string(arr) + ") = { { \"s\" ,2.500000 ,10000000000.000000 ,0"));
  EXPECT_THAT(console.text, ::testing::HasSubstr(" ,0 ... },   }\n"));
}

TEST(VariableList, SaveAndLoadByName) {
  VMTestWorld world;
  const int32_t a = Code_Variable_Add("saved_a");
  const int32_t gone = Code_Variable_Add("saved_gone");
  CVariableList list;
  CValue s("hello");
  list.SetValue(gone, 32002, &s);
  list.SetValue(a, 0, &s);
  Set(list, a, 32001, 7);
  // Builds row 0 by hand with a single cell holding 42, a cell that index 0 cannot reach because
  // index 0 reads the scalar. Save must still write it and Load restore it, as checked further on.
  list.Find(a)->rows[0].count = 1;  // row 0 with its unreachable cell [0][0]
  list.Find(a)->rows[0].cells = static_cast<CValue*>(MEM_ALLOC(sizeof(CValue), true));
  list.Find(a)->rows[0].cells[0].val = 42;

  Buffer_Standard buffer(16, eBuffer_Grow, 1);
  list.Save(&buffer);

  // Load into a run where saved_gone is unknown: renamed in the table.
  Code_Variable_Free();
  // After Code_Variable_Free only saved_a is registered again, so again need not equal a. Load
  // matches records by name, drops saved_gone with a warning on the world console and leaves count
  // at 1.
  const int32_t again = Code_Variable_Add("saved_a");
  buffer.Seek(0, 0);
  CVariableList loaded;
  loaded.Load(&buffer);
  EXPECT_EQ(loaded.count, 1);
  EXPECT_STREQ(Get(loaded, again, 0).Text(), "hello");
  EXPECT_EQ(Get(loaded, again, 32001).val, 7);
  EXPECT_EQ(loaded.Find(again)->rows[0].cells[0].val, 42);
  EXPECT_THAT(world.Console(), ::testing::HasSubstr("WARNING: Load game failed to find variable \"saved_gone\"\n"));

  // A truncated or hostile record loads nothing more, without failing.
  Buffer_Standard hostile(16, eBuffer_Grow, 1);
  // The stream holds one 32-bit value far larger than any data that follows. Load stops without
  // failing, and count 0 shows it also emptied the list's earlier content.
  hostile.Write(eBuffer_S32, CValue(2000000000.0));
  hostile.Seek(0, 0);
  loaded.Load(&hostile);
  EXPECT_EQ(loaded.count, 0);
}

TEST(VariableRegistry, OrderLimitsAndReadOnlyRows) {
  VMTestWorld world;
  // Built-in ids follow the registry order, and an unknown name gives -1.
  EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
  EXPECT_EQ(Variable_BuiltIn_Find("webgl_enabled"), 77);
  EXPECT_EQ(Variable_BuiltIn_Find("argument_relative"), 78);
  EXPECT_EQ(Variable_BuiltIn_Find("error_last"), 183);
  EXPECT_EQ(Variable_BuiltIn_Find("no_such"), -1);
  EXPECT_STREQ(Variable_BuiltIn_Name(5000), "<unknown built-in variable>");
  EXPECT_STREQ(Code_Variable_FullName(0), "x");
  // User variable ids start at 100000, so an id past the registered count gets the placeholder
  // name.
  EXPECT_STREQ(Code_Variable_FullName(100000 + Code_Variable_Count()), "<unknown variable>");
  // Code_Variable_Id returns the built-in id for a built-in name and registers a new user id for
  // an unknown one, which Code_Variable_Find then returns.
  EXPECT_EQ(Code_Variable_Id("y"), 1);
  const int32_t fresh = Code_Variable_Id("fresh_name");
  EXPECT_GE(fresh, 100000);
  EXPECT_EQ(Code_Variable_Find("fresh_name"), fresh);

  // A row without a setter is read-only until its subsystem provides one.
  FakeInstance* self = world.Add(100001, 0);
  CValue one(1.0);
  const int32_t fps = Variable_BuiltIn_Find("fps");
  EXPECT_FALSE(Variable_SetInstance(self->AsInstance(), fps, 0, &one));
  // The provided callbacks are lambdas without captures, so they reach the stored value through a
  // static.
  static double stored = 0;
  Variable_BuiltIn_Provide(
      "fps", [](CInstance*, int32_t, CValue* out) { out->SetReal(stored); return true; },
      [](CInstance*, int32_t, const CValue* v) { stored = v->val; return true; });
  EXPECT_TRUE(Variable_SetInstance(self->AsInstance(), fps, 0, &one));
  CValue read;
  EXPECT_TRUE(Variable_GetInstance(self->AsInstance(), fps, 0, &read));
  EXPECT_EQ(read.val, 1.0);
  // Removing the callbacks makes fps read-only again for later tests.
  Variable_BuiltIn_Provide("fps", nullptr, nullptr);

  // Two rows of one name: the first is found; the 501st row is refused.
  Variable_BuiltIn_Add("x", nullptr, nullptr, false);
  EXPECT_EQ(Variable_BuiltIn_Find("x"), 0);
  std::string shown;
  // A static pointer lets the capture-less hook lambda append to a local string.
  static std::string* s_Shown = &shown;
  // The previous hook is kept and put back at the end of the test so later tests get the default
  // dialog.
  auto* const previous = g_VariableShowErrorDialog;
  g_VariableShowErrorDialog = [](const char* text) { *s_Shown += text; };
  while (g_BuiltinVariableCount < kMaxBuiltinVariables) Variable_BuiltIn_Add("filler", nullptr, nullptr, false);
  Variable_BuiltIn_Add("one_too_many", nullptr, nullptr, false);
  // Once the registry is full, the extra row is refused, the count stays at the limit of 500, and
  // the error goes once through the hook.
  EXPECT_EQ(g_BuiltinVariableCount, 500);
  EXPECT_EQ(shown, "INTERNAL ERROR: Adding too many variables");
  EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
  g_VariableShowErrorDialog = previous;
}

// With the hook left at its default, the refusal shows a modal dialog that DialogHarness records.
TEST(VariableRegistry, FullRegistryShowsTheModalErrorDialog) {
  VMTestWorld world;
  DialogHarness dialog;
  while (g_BuiltinVariableCount < kMaxBuiltinVariables) Variable_BuiltIn_Add("filler", nullptr, nullptr, false);
  EXPECT_TRUE(dialog.boxes.empty());
  Variable_BuiltIn_Add("one_too_many", nullptr, nullptr, false);
  ASSERT_EQ(dialog.boxes.size(), 1u);
  EXPECT_NE(dialog.boxes[0].find("|INTERNAL ERROR: Adding too many variables|modal"), std::string::npos);
  EXPECT_EQ(g_BuiltinVariableCount, kMaxBuiltinVariables);
}

TEST(VariableTargets, AllObjectsAndIds) {
  VMTestWorld world;
  const int32_t v = Code_Variable_Add("hp");
  FakeInstance* dead = world.Add(100001, 2);
  dead->marked = true;
  FakeInstance* first = world.Add(100002, 2);
  FakeInstance* second = world.Add(100003, 3);
  CValue five(5.0), read;
  first->variables.SetValue(v, 0, &five);

  // Target -3 reads the first live instance in order. The marked instance is skipped, so the read
  // finds 5 on first.
  EXPECT_TRUE(Variable_GetForTarget(-3, v, 0, &read));  // the first live instance
  EXPECT_EQ(read.val, 5);
  EXPECT_FALSE(Variable_GetForTarget(9, v, 0, &read));  // no live instance of object 9
  // Writes to an object with no live instances, or to an unknown id, succeed and store nothing,
  // while reads of them fail.
  EXPECT_TRUE(Variable_SetForTarget(9, v, 0, &five));   // writing there does nothing and succeeds
  EXPECT_TRUE(Variable_SetForTarget(100099, v, 0, &five));
  EXPECT_FALSE(Variable_GetForTarget(100001, v, 0, &read));  // destroyed
  EXPECT_FALSE(Variable_GetForTarget(-5, v, 0, &read));

  CValue seven(7.0);
  // Setting through -3 writes every live instance, so second also gets 7. The marked instance is
  // skipped and gets no variable.
  EXPECT_TRUE(Variable_SetForTarget(-3, v, 0, &seven));
  EXPECT_EQ(Get(second->variables, v, 0).val, 7);
  EXPECT_EQ(dead->variables.count, 0);
}

TEST(VariableGlobals, DeclaredFlagsGrowAndSurviveSaveAndLoad) {
  VMTestWorld world;
  const int32_t near = Code_Variable_Add("near_global");
  Variable_DefineGlobal(near);
  // Ids below 100000 are not user variables, so id 5 sets no flag and does not grow the table.
  Variable_DefineGlobal(5);  // not a user variable: ignored
  EXPECT_TRUE(Variable_IsGlobalDefined(near));
  EXPECT_EQ(g_GlobalDefined.count, 10000);
  // User id 112500 is flag index 12500, past the first 10000 flags, so the table grows to 13000
  // entries and the next index stays undefined.
  Variable_DefineGlobal(100000 + 12500);
  EXPECT_EQ(g_GlobalDefined.count, 13000);
  EXPECT_TRUE(Variable_IsGlobalDefined(112500));
  EXPECT_FALSE(Variable_IsGlobalDefined(112501));
  CValue value("g");
  Variable_SetGlobal(near, 0, &value);

  Buffer_Standard buffer(16, eBuffer_Grow, 1);
  Variable_SaveGlobals(&buffer);
  // Variable_Init drops the flags, so the checks after the load show they come back from the
  // buffer together with the table size and the value.
  Variable_Init();
  EXPECT_FALSE(Variable_IsGlobalDefined(near));
  buffer.Seek(0, 0);
  Variable_LoadGlobals(&buffer);
  EXPECT_TRUE(Variable_IsGlobalDefined(near));
  EXPECT_TRUE(Variable_IsGlobalDefined(112500));
  EXPECT_EQ(g_GlobalDefined.count, 13000);
  CValue read;
  EXPECT_TRUE(Variable_GetGlobal(near, 0, &read));
  EXPECT_STREQ(read.Text(), "g");
}

TEST(VariableList, RowsFilledCellByCellKeepTheirExactLength) {
  CVariableList list;
  const int32_t a = Code_Variable_Add("grown");
  for (int32_t c = 1; c <= 9; ++c) Set(list, a, c, c * 10);
  for (int32_t c = 1; c <= 9; ++c) EXPECT_EQ(Get(list, a, c).val, c * 10) << c;
  // Nine single writes leave row 0 with exactly ten cells (cell 0 plus columns 1 to 9) and no
  // spare capacity visible to reads.
  EXPECT_EQ(list.Find(a)->rows[0].count, 10);
  // The cell past the last written one is out of range, not a spare zero.
  bool ok = true;
  Get(list, a, 10, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(g_VariableIndexError.cellCount, 10);
  // A copy has the same ten cells and grows on its own.
  CVariableList copy;
  copy.Copy(&list);
  EXPECT_EQ(copy.Find(a)->rows[0].count, 10);
  // Writing column 12 grows only the copy and zero-fills column 11, while list still reads 90 at
  // column 9.
  Set(copy, a, 12, 5);
  EXPECT_EQ(Get(copy, a, 11).val, 0);
  EXPECT_EQ(Get(copy, a, 12).val, 5);
  EXPECT_EQ(Get(list, a, 9).val, 90);
}
