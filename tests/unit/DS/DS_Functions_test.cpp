// The ds_* built-ins through the function table: registration, index
// conversion, the bad-index error and the special cases of single built-ins.
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "DS_TestUtil.h"
#include "Function/Function_Data_Structures.h"
#include "TestSupport.h"

namespace {

// Registers the ds_* built-ins once and keeps the id of the first one in s_First, so the tests can
// address rows by offset.
class DsFunctionTest : public DsTest {
 protected:
  static void SetUpTestSuite() {
    int32_t id;
    // If another suite already registered the group, the id of ds_set_precision, the group's first
    // row, becomes the base. Otherwise the group is appended at the current end of the table, so
    // g_FunctionCount is that first id.
    if (!Code_Function_Find("ds_set_precision", &id)) {
      s_First = g_FunctionCount;
      InitDSFunctions();
    } else {
      s_First = id;
    }
  }
  void SetUp() override {
    DsTest::SetUp();
    // Clears any error left by an earlier test, since some tests here look for error reports.
    Error_Reset();
  }

  // Looks a built-in up by name and checks that the argument count given matches its registered
  // count. It then calls the handler with null self and other instances.
  CValue Call(const char* name, std::vector<CValue> args) {
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    const char* row;
    FunctionHandler h = nullptr;
    int32_t argc = 0;
    Code_Function_Get(id, &row, &h, &argc);
    EXPECT_EQ(argc, static_cast<int32_t>(args.size())) << name;
    CValue result;
    // The handler writes into result by reference. The argument vector stays alive until this call
    // returns.
    h(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
  }
  double N(const char* name, std::vector<CValue> args) { return Call(name, std::move(args)).val; }

  // Whether the calls in f reported the bad-index error.
  template <typename F>
  bool Reports(F f) {
    // Only console output printed while f runs is searched; a different message does not count as
    // a report.
    ConsoleCapture out;
    f();
    return out.Text().find("Data structure with index does not exist.") != std::string::npos;
  }

  static int32_t s_First;
};
int32_t DsFunctionTest::s_First = 0;

TEST_F(DsFunctionTest, RegisteredInGroupOrderWithFixedCounts) {
  struct {
    int offset;
    const char* name;
    int argc;
  } rows[] = {{0, "ds_set_precision", 1},   {1, "ds_stack_create", 0},   {12, "ds_queue_create", 0},
              {24, "ds_list_create", 0},    {40, "ds_map_create", 0},    {57, "ds_priority_create", 0},
              {73, "ds_grid_create", 2},    {89, "ds_grid_set_grid_region", 8}, {110, "ds_grid_sort", 3}};
  // Offsets count from s_First. For example, ds_grid_sort at offset 110 makes the group 111 rows
  // long, which the id check below confirms.
  for (const auto& r : rows) {
    const char* name = nullptr;
    FunctionHandler h;
    int32_t argc;
    ASSERT_TRUE(Code_Function_Get(s_First + r.offset, &name, &h, &argc));
    EXPECT_STREQ(name, r.name);
    EXPECT_EQ(argc, r.argc) << r.name;
  }
  int32_t id;
  ASSERT_TRUE(Code_Function_Find("ds_grid_sort", &id));
  EXPECT_EQ(id - s_First + 1, 111);
}

TEST_F(DsFunctionTest, BadIndicesReportOnceAndChangeNothing) {
  double s = N("ds_stack_create", {});
  // A live stack pops silently, returning 0 when empty. Destroying it once is silent, but a second
  // destroy and any later use report the error.
  EXPECT_FALSE(Reports([&] { EXPECT_EQ(N("ds_stack_pop", {Real(s)}), 0); }));
  EXPECT_FALSE(Reports([&] { N("ds_stack_destroy", {Real(s)}); }));
  EXPECT_TRUE(Reports([&] { N("ds_stack_destroy", {Real(s)}); }));
  EXPECT_TRUE(Reports([&] { EXPECT_EQ(N("ds_stack_pop", {Real(s)}), 0); }));
  EXPECT_TRUE(Reports([&] { N("ds_queue_size", {Real(-1)}); }));
  EXPECT_TRUE(Reports([&] { N("ds_grid_width", {Real(0)}); }));

  // Lists and maps: a free slot inside the pool is destroyed silently.
  double l = N("ds_list_create", {});
  // For a list the second destroy of a freed slot stays silent, while index 5, outside the pool,
  // reports. The map case below also shows that other calls on a freed slot still report.
  N("ds_list_destroy", {Real(l)});
  EXPECT_FALSE(Reports([&] { N("ds_list_destroy", {Real(l)}); }));
  EXPECT_TRUE(Reports([&] { N("ds_list_destroy", {Real(5)}); }));
  double m = N("ds_map_create", {});
  N("ds_map_destroy", {Real(m)});
  EXPECT_FALSE(Reports([&] { N("ds_map_destroy", {Real(m)}); }));
  EXPECT_TRUE(Reports([&] { N("ds_map_size", {Real(m)}); }));

  // The second index of a copy is checked the same way.
  double q = N("ds_queue_create", {});
  N("ds_queue_enqueue", {Real(q), Real(4)});
  // The bad second index 9 reports, and the queue keeps its one element.
  EXPECT_TRUE(Reports([&] { N("ds_queue_copy", {Real(q), Real(9)}); }));
  EXPECT_EQ(N("ds_queue_size", {Real(q)}), 1);
}

TEST_F(DsFunctionTest, IndicesRoundExceptWhereTheyTruncate) {
  // Lists 0 to 2 are made. List 1 gets one 7 and list 2 gets two, so their sizes tell which list
  // an index reached.
  for (int i = 0; i < 3; ++i) N("ds_list_create", {});
  N("ds_list_add", {Real(1), Real(7)});
  N("ds_list_add", {Real(2), Real(7)});
  N("ds_list_add", {Real(2), Real(7)});
  EXPECT_EQ(N("ds_list_size", {Real(1.6)}), 2);  // rounds to list 2
  EXPECT_EQ(N("ds_list_size", {Real(2.5)}), 2);  // ties to even
  N("ds_list_add", {Real(1), Real(8)});
  // List 1 now holds 7 then 8, so 1.6 truncated to 1 finds 8 at position 1. Index 2.5 truncates to
  // list 2, which has no 8, giving -1. A position past the end reads 0.
  EXPECT_EQ(N("ds_list_find_index", {Real(1.6), Real(8)}), 1);  // truncates to list 1
  EXPECT_EQ(N("ds_list_find_index", {Real(2.5), Real(8)}), -1);
  EXPECT_EQ(N("ds_list_find_value", {Real(1), Real(9)}), 0);
}

TEST_F(DsFunctionTest, ValuesComeOutAsCopies) {
  double s = N("ds_stack_create", {});
  N("ds_stack_push", {Real(s), Real(1)});
  N("ds_stack_push", {Real(s), Str("a")});
  CValue top = Call("ds_stack_pop", {Real(s)});
  EXPECT_EQ(Describe(&top), "s:a");
  // After the pop the top is the real 1 again. The written text is compared whole, byte for byte.
  EXPECT_EQ(Describe(Ref(Call("ds_stack_top", {Real(s)}))), "r:1");
  CValue w = Call("ds_stack_write", {Real(s)});
  EXPECT_EQ(w.kind, VALUE_STRING);
  EXPECT_STREQ(w.str, "650000000100000000000000000000000000F03F00000000");

  double p = N("ds_priority_create", {});
  N("ds_priority_add", {Real(p), Str("x"), Real(3)});
  EXPECT_EQ(Describe(Ref(Call("ds_priority_find_priority", {Real(p), Str("x")}))), "r:3");
  EXPECT_EQ(Describe(Ref(Call("ds_priority_delete_max", {Real(p)}))), "s:x");
  // delete_max on an empty queue gives the real 0.
  EXPECT_EQ(Describe(Ref(Call("ds_priority_delete_max", {Real(p)}))), "r:0");
}

TEST_F(DsFunctionTest, MapBuiltins) {
  double m = N("ds_map_create", {});
  // add returns 1 only for a new key and leaves an existing value alone. replace returns 1 only
  // when the key existed, yet still adds a missing key, as "n" shows.
  EXPECT_EQ(N("ds_map_add", {Real(m), Str("k"), Real(1)}), 1);
  EXPECT_EQ(N("ds_map_add", {Real(m), Str("k"), Real(2)}), 0);
  EXPECT_EQ(N("ds_map_replace", {Real(m), Str("k"), Real(2)}), 1);
  EXPECT_EQ(N("ds_map_find_value", {Real(m), Str("k")}), 2);
  EXPECT_EQ(N("ds_map_replace", {Real(m), Str("n"), Real(3)}), 0);
  EXPECT_EQ(N("ds_map_exists", {Real(m), Str("n")}), 1);
  EXPECT_EQ(Describe(Ref(Call("ds_map_find_first", {Real(m)}))), "s:k");

  // find_value clears the nesting marks; list find_value keeps them.
  double l = N("ds_list_create", {});
  CValue marked = Real(l);
  // The value is marked as a nested list by its kind, then stored directly in both structures,
  // bypassing the built-ins.
  marked.kind = kDsMarkList;
  g_DsMaps.Get(static_cast<int>(m))->Add(Ref(Str("nested")), &marked);
  g_DsLists.Get(static_cast<int>(l))->Add(&marked);
  CValue fv = Call("ds_map_find_value", {Real(m), Str("nested")});
  EXPECT_EQ(fv.kind, 0);
  EXPECT_EQ(fv.val, l);
  EXPECT_EQ(Call("ds_list_find_value", {Real(l), Real(0)}).kind, kDsMarkList);

  // Copying a map onto itself keeps it.
  N("ds_map_copy", {Real(m), Real(m)});
  // The size of 3 counts the keys "k", "n" and "nested".
  EXPECT_EQ(N("ds_map_size", {Real(m)}), 3);
  EXPECT_EQ(N("ds_map_empty", {Real(m)}), 0);

  // Reading a real reads the empty text: the map is emptied.
  N("ds_map_read", {Real(m), Real(5)});
  EXPECT_EQ(N("ds_map_size", {Real(m)}), 0);
  CValue text = Call("ds_map_write", {Real(m)});
  EXPECT_EQ(text.kind, VALUE_STRING);
  EXPECT_EQ(text.str, nullptr);

  // The system's one-argument form makes a map with that many buckets.
  CValue result;
  CValue eight = Real(8);
  // The handler is called directly because the table row registers 0 arguments, so Call would flag
  // one argument.
  F_DsMapCreate(result, nullptr, nullptr, 1, &eight);
  EXPECT_EQ(g_DsMaps.Get(static_cast<int>(result.val))->Hash()->BucketCount(), 8);
}

TEST_F(DsFunctionTest, ReadsOfRealsChangeNothing) {
  double s = N("ds_stack_create", {});
  N("ds_stack_push", {Real(s), Real(1)});
  // Reading a real into a stack or a list leaves its contents as they were, unlike the map case
  // above.
  N("ds_stack_read", {Real(s), Real(5)});
  EXPECT_EQ(N("ds_stack_size", {Real(s)}), 1);
  double l = N("ds_list_create", {});
  N("ds_list_add", {Real(l), Real(1)});
  N("ds_list_read", {Real(l), Real(5)});
  EXPECT_EQ(N("ds_list_size", {Real(l)}), 1);
}

TEST_F(DsFunctionTest, SortDirectionsAndGridSortArguments) {
  double l = N("ds_list_create", {});
  N("ds_list_add", {Real(l), Real(2)});
  N("ds_list_add", {Real(l), Real(1)});
  // For list sort, 0.5 counts as ascending, so 1 moves first. For grid sort below, 0.5 counts as
  // descending and 0.6 as ascending.
  N("ds_list_sort", {Real(l), Real(0.5)});
  EXPECT_EQ(N("ds_list_find_value", {Real(l), Real(0)}), 1);

  double g = N("ds_grid_create", {Real(1), Real(2)});
  N("ds_grid_set", {Real(g), Real(0), Real(0), Real(1)});
  N("ds_grid_set", {Real(g), Real(0), Real(1), Real(2)});
  N("ds_grid_sort", {Real(g), Real(0), Real(0.5)});
  EXPECT_EQ(N("ds_grid_get", {Real(g), Real(0), Real(0)}), 2);
  N("ds_grid_sort", {Real(g), Real(0), Real(0.6)});
  EXPECT_EQ(N("ds_grid_get", {Real(g), Real(0), Real(0)}), 1);
  N("ds_grid_sort", {Real(g), Real(0.9), Real(0.4)});  // column truncates to 0
  EXPECT_EQ(N("ds_grid_get", {Real(g), Real(0), Real(0)}), 2);
  // A string argument: nothing at all, not even for a bad index.
  EXPECT_FALSE(Reports([&] { N("ds_grid_sort", {Real(7), Real(0), Str("1")}); }));
  EXPECT_TRUE(Reports([&] { N("ds_grid_sort", {Real(7), Real(0), Real(1)}); }));
}

TEST_F(DsFunctionTest, GridBuiltins) {
  double g = N("ds_grid_create", {Real(3), Real(2)});
  ConsoleCapture out;
  // The message names grid 0 and its size, so g is grid 0. The read gives 0.
  EXPECT_EQ(N("ds_grid_get", {Real(g), Real(-1), Real(0)}), 0);
  EXPECT_EQ(out.Text(), "Grid 0, index out of bounds reading [-1,0] - size is [3,2]\n");
  N("ds_grid_set_disk", {Real(g), Real(1), Real(0), Real(1), Real(2)});
  // A disk of radius 1 at (1,0) sets four cells to 2. Their sum over the whole 3x2 grid is 8.
  EXPECT_EQ(N("ds_grid_get_sum", {Real(g), Real(0), Real(0), Real(2), Real(1)}), 8);
  EXPECT_EQ(N("ds_grid_value_disk_y", {Real(g), Real(1), Real(1), Real(0.5), Real(2)}), 1);
  double h = N("ds_grid_create", {Real(3), Real(2)});
  N("ds_grid_add_grid_region", {Real(h), Real(g), Real(0), Real(0), Real(2), Real(1), Real(0), Real(0)});
  EXPECT_EQ(N("ds_grid_get_max", {Real(h), Real(0), Real(0), Real(2), Real(1)}), 2);

  // Negative sides count as 0; oversized grids are refused before anything
  // is allocated.
  EXPECT_FALSE(Reports([&] {
    double n = N("ds_grid_create", {Real(-1), Real(5)});
    // This is the third grid made in this test, so it gets id 2.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(N("ds_grid_width", {Real(n)}), 0);
    EXPECT_EQ(N("ds_grid_height", {Real(n)}), 5);
  }));
  EXPECT_TRUE(Reports([&] { EXPECT_EQ(N("ds_grid_create", {Real(100000), Real(100000)}), -1); }));
  // A negative height is clamped to 0 without a report. The width still changes.
  EXPECT_FALSE(Reports([&] { N("ds_grid_resize", {Real(g), Real(4), Real(-2)}); }));
  EXPECT_EQ(N("ds_grid_width", {Real(g)}), 4);
  EXPECT_EQ(N("ds_grid_height", {Real(g)}), 0);
  N("ds_grid_resize", {Real(g), Real(4), Real(1)});
  EXPECT_EQ(N("ds_grid_width", {Real(g)}), 4);
  EXPECT_EQ(N("ds_grid_height", {Real(g)}), 1);
}

TEST_F(DsFunctionTest, PrecisionTakesTheAbsoluteValue) {
  N("ds_set_precision", {Real(-0.5)});
  // With precision 0.5, 1.4 matches the stored 1. With precision 0 the test expects even an equal
  // value not to be found.
  EXPECT_EQ(g_DsPrecision, 0.5);
  double l = N("ds_list_create", {});
  N("ds_list_add", {Real(l), Real(1)});
  EXPECT_EQ(N("ds_list_find_index", {Real(l), Real(1.4)}), 0);
  N("ds_set_precision", {Real(0)});
  EXPECT_EQ(N("ds_list_find_index", {Real(l), Real(1)}), -1);
}

}  // namespace
