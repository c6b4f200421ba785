// Comparisons with the precision rule, pools, and the stored forms of the
// five kinds that have one (byte for byte, round trips and malformed texts).
#include <cmath>
#include <functional>
#include <limits>

#include "DS_TestUtil.h"
#include "Support/Support_Stream.h"

namespace {

// One comparison row: the precision to set, two values, and the expected result of each of the
// three predicates.
struct CompareCase {
  const char* name;
  double precision;
  CValue a, b;
  bool equal, less, greater;
};

TEST_F(DsTest, ComparisonRulesFollowPrecisionAndKinds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  CValue noText;
  noText.kind = VALUE_STRING;
  // A real against a string either way round, a string without text, or a marked value all count
  // only as greater, even against themselves, while NaN gives false to all three.
  CValue marked = Real(3);
  marked.kind = kDsMarkList;
  // The single-precision rows hold only if reals are narrowed to float first. 100.000001 becomes
  // 100, and 16777217 becomes 16777216, so at precision 0 that pair falls to the rule that equal
  // reals compare greater.
  CompareCase cases[] = {
      {"single-precision neighbours", 1e-8, Real(0.1), Real(0.10000001), true, false, false},
      {"same float", 1e-8, Real(100), Real(100.000001), true, false, false},
      {"float ties above 2^24", 0, Real(16777216), Real(16777217), false, false, true},
      {"distinct", 1e-8, Real(1), Real(1.0001), false, true, false},
      {"precision 0: nothing equal", 0, Real(3), Real(3), false, false, true},
      {"wide precision", 0.5, Real(1), Real(1.4), true, false, false},
      {"reals ordered", 1e-8, Real(2), Real(1), false, false, true},
      {"NaN unordered", 1e-8, Real(nan), Real(1), false, false, false},
      {"strings", 1e-8, Str("a"), Str("b"), false, true, false},
      {"prefix first", 1e-8, Str("ab"), Str("a"), false, false, true},
      {"equal strings", 1e-8, Str("x"), Str("x"), true, false, false},
      {"real vs string", 1e-8, Real(1), Str("1"), false, false, true},
      {"string vs real", 1e-8, Str("1"), Real(1), false, false, true},
      {"absent text", 1e-8, noText, noText, false, false, true},
      {"marked value", 1e-8, marked, marked, false, false, true},
  };
  for (const CompareCase& c : cases) {
    // g_DsPrecision is global and set per case, so each row's expectations hold only under its own
    // precision.
    g_DsPrecision = c.precision;
    EXPECT_EQ(DsValuesEqual(&c.a, &c.b), c.equal) << c.name;
    EXPECT_EQ(DsValueLess(&c.a, &c.b), c.less) << c.name;
    EXPECT_EQ(DsValueGreater(&c.a, &c.b), c.greater) << c.name;
  }
}

TEST_F(DsTest, PoolsReuseLowestIndexAndGrowBy16) {
  EXPECT_EQ(g_DsLists.NewIndex(), 0);
  g_DsLists.Set(0, new CDS_List);
  g_DsLists.Set(g_DsLists.NewIndex(), new CDS_List);
  g_DsLists.Set(g_DsLists.NewIndex(), new CDS_List);
  g_DsLists.Destroy(1);
  EXPECT_EQ(g_DsLists.Get(1), nullptr);
  // Slots are handed out from the lowest free index: after 1 is destroyed, the next index is 1
  // again.
  EXPECT_EQ(g_DsLists.NewIndex(), 1);
  g_DsLists.Set(1, new CDS_List);
  EXPECT_EQ(g_DsLists.capacity, 16);
  while (g_DsLists.count < 16) g_DsLists.Set(g_DsLists.NewIndex(), new CDS_List);
  EXPECT_EQ(g_DsLists.capacity, 16);
  // With all 16 slots taken, NewIndex itself grows the pool by 16 to 32 and returns 16.
  EXPECT_EQ(g_DsLists.NewIndex(), 16);
  EXPECT_EQ(g_DsLists.capacity, 32);
  // Kinds are independent.
  EXPECT_EQ(g_DsMaps.NewIndex(), 0);
}

// The text of a stack holding the real 1 under the string "ab".
const char kStackExample[] =
    "650000000200000000000000000000000000F03F00000000010000000000000000000000020000006162";

TEST_F(DsTest, StoredFormsMatchTheDocumentedBytes) {
  CDS_Stack stack;
  stack.Push(Ref(Real(1)));
  CValue ab = Str("ab");
  stack.Push(&ab);
  EXPECT_EQ(Take(stack.WriteToString()), kStackExample);

  CDS_Queue queue;
  for (double v : {1.0, 2.0, 3.0}) queue.Enqueue(Ref(Real(v)));
  queue.Dequeue();
  std::string q = Take(queue.WriteToString());
  // Only the length and the leading 32 hex digits of the queue text are checked.
  EXPECT_EQ(q.size(), 544u);
  EXPECT_EQ(q.substr(0, 32), "C9000000030000000100000010000000");

  CDS_Priority pri;
  CValue a = Str("a");
  pri.Add(&a, Ref(Real(5)));
  EXPECT_EQ(Take(pri.WriteToString()),
            "F501000001000000"
            "00000000000000000000144000000000"
            "0100000000000000000000000100000061");

  CDS_Grid grid(2, 1);
  grid.SetCell(0, 0, 0, Ref(Real(1)));
  CValue x = Str("x");
  grid.SetCell(0, 1, 0, &x);
  EXPECT_EQ(Take(grid.WriteToString()),
            "590200000200000001000000"
            "00000000000000000000F03F00000000"
            "0100000000000000000000000100000078");

  CDS_Queue cleared;
  cleared.Enqueue(Ref(Real(1)));
  cleared.Clear();
  // After Clear the queue writes only 32 hex digits, as long as the front checked above.
  EXPECT_EQ(Take(cleared.WriteToString()), "C9000000000000000000000000000000");
}

TEST_F(DsTest, StackReadsTheExampleAndRefusesOtherKinds) {
  CDS_Stack s;
  s.Push(Ref(Real(9)));
  CDS_List list;
  list.Add(Ref(Real(1)));
  // The stack refuses a list's text and keeps its single value 9.
  EXPECT_FALSE(s.ReadFromString(Take(list.WriteToString()).c_str()));
  EXPECT_EQ(s.Size(), 1);
  EXPECT_EQ(Describe(s.Top()), "r:9");

  // Reading the example replaces the stack's contents, and pops come back top first: "ab", then 1.
  ASSERT_TRUE(s.ReadFromString(kStackExample));
  EXPECT_EQ(s.Size(), 2);
  EXPECT_EQ(Describe(s.Pop()), "s:ab");
  EXPECT_EQ(Describe(s.Pop()), "r:1");
}

// Every kind written and read back into a fresh structure gives the same text.
TEST_F(DsTest, RoundTripsKeepEveryKindWordAndText) {
  CValue nested = Real(4);
  nested.kind = kDsMarkMap;
  // A multi-byte UTF-8 text and an empty text must both survive the round trip, as must the mark
  // kind of the nested entry.
  CValue hi = Str("h\xC3\xA9llo");
  CValue empty = Str("");

  CDS_List list;
  list.Add(Ref(Real(-0.5)));
  list.Add(&hi);
  list.Add(&nested);
  list.Add(&empty);
  std::string text = Take(list.WriteToString());
  CDS_List back;
  ASSERT_TRUE(back.ReadFromString(text.c_str()));
  EXPECT_EQ(Take(back.WriteToString()), text);
  EXPECT_EQ(back.GetValue(2)->kind, kDsMarkMap);
  EXPECT_EQ(Describe(back.GetValue(1)), "s:h\xC3\xA9llo");

  CDS_Queue q;
  for (int i = 0; i < 20; ++i) q.Enqueue(Ref(Real(i)));
  for (int i = 0; i < 5; ++i) q.Dequeue();
  text = Take(q.WriteToString());
  CDS_Queue qb;
  ASSERT_TRUE(qb.ReadFromString(text.c_str()));
  // The queue's head and tail come back as 5 and 20, with the spent slots kept.
  EXPECT_EQ(qb.HeadIndex(), 5);
  EXPECT_EQ(qb.TailIndex(), 20);
  EXPECT_EQ(Take(qb.WriteToString()), text);

  CDS_Priority p;
  p.Add(&hi, Ref(Real(2)));
  // Here a string is the priority and a real the value, so both arrays carry texts.
  p.Add(Ref(Real(7)), &hi);
  text = Take(p.WriteToString());
  CDS_Priority pb;
  ASSERT_TRUE(pb.ReadFromString(text.c_str()));
  EXPECT_EQ(Take(pb.WriteToString()), text);

  CDS_Grid g(3, 2);
  g.SetCell(0, 2, 1, &hi);
  g.SetCell(0, 1, 0, Ref(Real(-3)));
  text = Take(g.WriteToString());
  // gb starts at 1 by 1 and takes its width and height from the text.
  CDS_Grid gb(1, 1);
  ASSERT_TRUE(gb.ReadFromString(text.c_str()));
  EXPECT_EQ(gb.Width(), 3);
  EXPECT_EQ(gb.Height(), 2);
  EXPECT_EQ(Take(gb.WriteToString()), text);
}

// Hex of little-endian int32 values, for building malformed texts.
std::string Ints(std::initializer_list<int32_t> values) {
  CStream s(0);
  for (int32_t v : values) s.WriteInteger(v);
  char* text = nullptr;
  s.ToHexString(&text);
  return Take(text);
}

std::string RealRecord(double v) {
  // Builds one value record. The malformed cases append these after an Ints header, and "record
  // cut short" keeps only its first 20 hex digits.
  CStream s(0);
  s.WriteInteger(0);
  s.WriteReal(v);
  s.WriteInteger(0);
  char* text = nullptr;
  s.ToHexString(&text);
  return Take(text);
}

struct MalformedCase {
  const char* name;
  std::string text;
};

// A bad text is refused whole: the structure keeps its contents.
TEST_F(DsTest, MalformedStoredFormsChangeNothing) {
  const std::string one = RealRecord(1);
  MalformedCase stacks[] = {
      {"empty", ""},
      {"not hex", "zz"},
      {"magic only", Ints({101})},
      {"negative count", Ints({101, -1})},
      {"count past the bytes", Ints({101, 3}) + one + one},
      {"huge count", Ints({101, 0x7FFFFFFF})},
      {"record cut short", Ints({101, 1}) + one.substr(0, 20)},
      {"text longer than the bytes", Ints({101, 1, 1, 0, 0, 100}) + "41"},
      {"negative text length", Ints({101, 1, 1, 0, 0, -5})},
  };
  MalformedCase queues[] = {
      {"head above tail", Ints({201, 1, 2, 2}) + one + one},
      {"tail above capacity", Ints({201, 5, 0, 2}) + one + one},
      {"negative head", Ints({201, 1, -1, 2}) + one + one},
      {"capacity past the bytes", Ints({201, 0, 0, 1000}) + one},
      {"header cut short", Ints({201, 0, 0})},
  };
  MalformedCase priorities[] = {
      {"values run missing", Ints({501, 2}) + one + one},
      {"negative count", Ints({501, -2})},
  };
  MalformedCase grids[] = {
      {"negative width", Ints({601, -1, 2})},
      {"negative height", Ints({601, 2, -1})},
      {"cells past the bytes", Ints({601, 2, 2}) + one},
      {"huge size, no cells", Ints({601, 0, 0x7FFFFFFF})},
      {"wide and empty", Ints({601, 0x2000000, 0})},
      {"overflowing product", Ints({601, 0x10000, 0x10000})},
  };

  CValue a = Str("a");
  // The generic lambda lets one check run on each container type: it saves the stored form, then
  // each case must be refused and leave that text unchanged.
  auto check = [&](auto& ds, const MalformedCase* begin, const MalformedCase* end) {
    std::string before = Take(ds.WriteToString());
    for (const MalformedCase* c = begin; c != end; ++c) {
      EXPECT_FALSE(ds.ReadFromString(c->text.c_str())) << c->name;
      EXPECT_EQ(Take(ds.WriteToString()), before) << c->name;
    }
  };
  CDS_Stack s;
  s.Push(&a);
  check(s, std::begin(stacks), std::end(stacks));
  CDS_List l;
  l.Add(&a);
  // Stack cases that start with "65000000" are reused for the list by swapping those eight hex
  // digits for Ints({301}); "empty" and "not hex" are shorter and stay as they are.
  for (MalformedCase& c : stacks)
    if (c.text.size() >= 8 && c.text.substr(0, 8) == "65000000") c.text.replace(0, 8, Ints({301}));
  check(l, std::begin(stacks), std::end(stacks));
  CDS_Queue q;
  q.Enqueue(&a);
  check(q, std::begin(queues), std::end(queues));
  CDS_Priority p;
  // The priority queue holds "a" as both value and priority, so a refused read must keep both.
  p.Add(&a, &a);
  check(p, std::begin(priorities), std::end(priorities));
  CDS_Grid g(2, 2);
  g.SetCell(0, 1, 1, &a);
  check(g, std::begin(grids), std::end(grids));
}

// Values other than strings hold no text, even when a stored record gives
// them one.
TEST_F(DsTest, RecordTextsOnlyForStrings) {
  CDS_List l;
  // The record's kind 5 comes with text bytes after it; the read succeeds, but the value keeps its
  // kind and holds no text.
  ASSERT_TRUE(l.ReadFromString((Ints({301, 1, 5, 0, 0, 2}) + "4142").c_str()));
  EXPECT_EQ(l.GetValue(0)->kind, 5);
  EXPECT_EQ(l.GetValue(0)->str, nullptr);
}

}  // namespace
