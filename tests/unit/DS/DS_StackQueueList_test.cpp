// Stacks, queues and lists: growth, compaction, leftovers in spent slots,
// search, sort, shuffle and nested containers.
#include <cstring>
#include <vector>

#include "Base/Random.h"
#include "DS_TestUtil.h"

namespace {

TEST_F(DsTest, StackPushPopTopAndGrowth) {
  CDS_Stack s;
  CValue a = Str("a");
  s.Push(Ref(Real(1)));
  s.Push(&a);
  // Pop hands back the top value, after which Top shows the one beneath it.
  EXPECT_EQ(Describe(s.Pop()), "s:a");
  EXPECT_EQ(Describe(s.Top()), "r:1");
  EXPECT_EQ(s.Size(), 1);
  // The popped value stays in its slot but is not part of the stored form.
  EXPECT_EQ(Take(s.WriteToString()), "650000000100000000000000000000000000F03F00000000");
  s.Pop();
  // Popping or peeking an empty stack gives nullptr.
  EXPECT_EQ(s.Pop(), nullptr);
  EXPECT_EQ(s.Top(), nullptr);
  for (int i = 0; i < 17; ++i) s.Push(Ref(Real(i)));
  // Seventeen pushes on the emptied stack leave a capacity of 32.
  EXPECT_EQ(s.Capacity(), 32);
}

TEST_F(DsTest, QueueCompactsAfterSixteenSpentSlots) {
  CDS_Queue q;
  for (int i = 1; i <= 17; ++i) q.Enqueue(Ref(Real(i)));
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(Describe(q.Dequeue()), "r:" + std::to_string(i));
  EXPECT_TRUE(q.Empty());
  // Once all 17 values are gone, both indices are back at 0 and a further Dequeue gives nullptr.
  EXPECT_EQ(q.HeadIndex(), 0);
  EXPECT_EQ(q.TailIndex(), 0);
  EXPECT_EQ(q.Dequeue(), nullptr);

  CDS_Queue r;
  for (int i = 1; i <= 20; ++i) r.Enqueue(Ref(Real(i)));
  for (int i = 1; i <= 17; ++i) r.Dequeue();
  // Seventeen spent slots, more than sixteen, make the queue compact: the remaining values 18..20
  // move to slots 0..2, so head is 0 and tail 3, while capacity stays 32.
  EXPECT_EQ(r.HeadIndex(), 0);
  EXPECT_EQ(r.TailIndex(), 3);
  EXPECT_EQ(r.Capacity(), 32);
  EXPECT_EQ(Describe(r.Head()), "r:18");
  EXPECT_EQ(Describe(r.Tail()), "r:20");
  EXPECT_EQ(r.Size(), 3);
}

// The dequeued value stays in its slot, and reading the queue's own stored
// form restores head, tail and capacity with it.
TEST_F(DsTest, QueueStoredFormKeepsSpentSlots) {
  CDS_Queue q;
  CValue s = Str("s");
  q.Enqueue(&s);
  q.Enqueue(Ref(Real(2)));
  q.Enqueue(Ref(Real(3)));
  EXPECT_EQ(Describe(q.Dequeue()), "s:s");
  std::string text = Take(q.WriteToString());
  CDS_Queue b;
  ASSERT_TRUE(b.ReadFromString(text.c_str()));
  // Head 1 skips the spent slot, tail 3 follows the two live values, and slot 0 still holds the
  // dequeued "s".
  EXPECT_EQ(b.HeadIndex(), 1);
  EXPECT_EQ(b.TailIndex(), 3);
  EXPECT_EQ(b.Capacity(), 16);
  EXPECT_EQ(Describe(b.Slot(0)), "s:s");

  CDS_Queue full;
  for (int i = 0; i < 16; ++i) full.Enqueue(Ref(Real(i)));
  CDS_Queue copy;
  // A queue filled to 16 values copies whole, its tail value included.
  copy.Copy(&full);
  EXPECT_EQ(copy.Size(), 16);
  EXPECT_EQ(Describe(copy.Tail()), "r:15");
  copy.Copy(&copy);  // onto itself: unchanged
  EXPECT_EQ(Take(copy.WriteToString()), Take(full.WriteToString()));
}

std::vector<std::string> Contents(const CDS_List& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Size(); ++i) out.push_back(Describe(l.GetValue(i)));
  return out;
}

CDS_List* MakeList(std::initializer_list<const char*> items) {
  CDS_List* l = new CDS_List;
  for (const char* it : items) {
    if (it[0] == '#') {
      l->Add(Ref(Real(atof(it + 1))));
    } else {
      CValue v = Str(it);
      l->Add(&v);
    }
  }
  return l;
}

TEST_F(DsTest, ListInsertDeleteReplaceBounds) {
  std::unique_ptr<CDS_List> l(MakeList({"#1", "#2", "#3"}));
  // Inserting at index 3, equal to the size, appends; indexes 5 and -1 lie outside 0..size and are
  // ignored.
  l->Insert(3, Ref(Real(4)));
  l->Insert(5, Ref(Real(9)));
  l->Insert(-1, Ref(Real(9)));
  // Replace needs an existing index: 3 is the last one, while 4 is past the end and does nothing.
  l->Replace(3, Ref(Real(5)));
  l->Replace(4, Ref(Real(9)));
  EXPECT_EQ(Contents(*l), (std::vector<std::string>{"r:1", "r:2", "r:3", "r:5"}));
  l->Delete(0);
  // Deleting a missing index changes nothing.
  l->Delete(7);
  EXPECT_EQ(Contents(*l), (std::vector<std::string>{"r:2", "r:3", "r:5"}));
  CValue x = Str("x");
  l->Insert(1, &x);
  EXPECT_EQ(Contents(*l), (std::vector<std::string>{"r:2", "s:x", "r:3", "r:5"}));
  EXPECT_EQ(l->GetValue(4), nullptr);
  EXPECT_EQ(l->GetValue(-1), nullptr);
}

TEST_F(DsTest, ListFindUsesContainerEquality) {
  std::unique_ptr<CDS_List> l(MakeList({"a", "#1", "x"}));
  CValue x = Str("x"), one = Str("1");
  EXPECT_EQ(l->Find(&x), 2);
  // 1.00000001 matches the real 1 under the default precision, but the string "1" never does.
  EXPECT_EQ(l->Find(Ref(Real(1.00000001))), 1);
  EXPECT_EQ(l->Find(&one), -1);
  g_DsPrecision = 0;
  // Precision 0 makes no two reals equal, so even an exact 1 is not found.
  EXPECT_EQ(l->Find(Ref(Real(1))), -1);
}

struct SortCase {
  std::initializer_list<const char*> in;
  bool ascending;
  std::vector<std::string> out;
};

TEST_F(DsTest, ListSortIsAnInsertionSortOnGreater) {
  SortCase cases[] = {
      {{"#3", "#1", "#2"}, true, {"r:1", "r:2", "r:3"}},
      {{"#3", "#1", "#2"}, false, {"r:3", "r:2", "r:1"}},
      {{"b", "a", "c"}, true, {"s:a", "s:b", "s:c"}},
      // A real and a string always count as greater: ascending swaps them,
      // descending never does.
      {{"#1", "b"}, true, {"s:b", "r:1"}},
      {{"b", "#1"}, true, {"r:1", "s:b"}},
      {{"#1", "b"}, false, {"r:1", "s:b"}},
  };
  for (const SortCase& c : cases) {
    std::unique_ptr<CDS_List> l(MakeList(c.in));
    l->Sort(c.ascending);
    EXPECT_EQ(Contents(*l), c.out);
  }
  // Equal values: ascending keeps their order, descending reverses them.
  CValue first = Str("1"), second = Str("1");
  // Both texts are "1"; the numbers only tag the two values so their order can be checked after
  // sorting.
  first.val = 1;
  second.val = 2;
  CDS_List eq;
  eq.Add(&first);
  eq.Add(&second);
  eq.Sort(true);
  EXPECT_EQ(eq.GetValue(0)->val, 1);
  eq.Sort(false);
  EXPECT_EQ(eq.GetValue(0)->val, 2);
}

TEST_F(DsTest, ListShuffleDrawsEightSwapsPerValue) {
  Random_SetSeed(7);
  std::unique_ptr<CDS_List> l(MakeList({"#1", "#2", "#3", "#4", "#5"}));
  l->Shuffle();
  RandomState after = g_RandomState;
  Random_SetSeed(7);
  std::vector<int> order = {1, 2, 3, 4, 5};
  // The replay makes 40 swaps, eight per value, each from two Random_Int(5) draws. Both the
  // generator state and the resulting order must match the shuffle.
  for (int k = 0; k < 40; ++k) {
    int a = Random_Int(5), b = Random_Int(5);
    std::swap(order[a], order[b]);
  }
  EXPECT_EQ(0, memcmp(&after, &g_RandomState, sizeof after));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(l->GetValue(i)->val, order[i]);

  CDS_List empty;
  Random_SetSeed(7);
  // An empty list draws no numbers at all.
  empty.Shuffle();
  RandomState untouched = g_RandomState;
  Random_SetSeed(7);
  EXPECT_EQ(0, memcmp(&untouched, &g_RandomState, sizeof untouched));
}

int AddToPool(CDS_List* l) {
  // Reserves the lowest free list index, stores the list there and returns the index that marked
  // values use to name it.
  int i = g_DsLists.NewIndex();
  g_DsLists.Set(i, l);
  return i;
}

int AddMap(CDS_Map* m) {
  int i = g_DsMaps.NewIndex();
  g_DsMaps.Set(i, m);
  return i;
}

CValue Mark(int32_t mark, int index) {
  // The pool index is carried in val, and kind is overwritten with the mark.
  CValue v = Real(index);
  v.kind = mark;
  return v;
}

// Clearing destroys the containers that marked values own, recursively;
// deleting or replacing the value first leaves them alive.
TEST_F(DsTest, ListClearDestroysNestedContainers) {
  int outer = AddToPool(new CDS_List);
  int inner = AddToPool(new CDS_List);
  int map = AddMap(new CDS_Map);
  int deep = AddToPool(new CDS_List);
  g_DsMaps.Get(map)->Add(Ref(Str("k")), Ref(Mark(kDsMarkList, deep)));
  g_DsLists.Get(outer)->Add(Ref(Mark(kDsMarkList, inner)));
  g_DsLists.Get(outer)->Add(Ref(Mark(kDsMarkMap, map)));
  g_DsLists.Get(outer)->Add(Ref(Mark(kDsMarkMap, 99)));  // names nothing: skipped
  // Clearing the outer list destroys the list and map it names, and through the map the deep list
  // too. The outer list itself stays in its pool.
  g_DsLists.Get(outer)->Clear();
  EXPECT_NE(g_DsLists.Get(outer), nullptr);
  EXPECT_EQ(g_DsLists.Get(inner), nullptr);
  EXPECT_EQ(g_DsMaps.Get(map), nullptr);
  EXPECT_EQ(g_DsLists.Get(deep), nullptr);

  int kept = AddToPool(new CDS_List);
  g_DsLists.Get(outer)->Add(Ref(Mark(kDsMarkList, kept)));
  // Delete takes the value out without destroying what it names, so the later Clear has nothing to
  // free.
  g_DsLists.Get(outer)->Delete(0);
  g_DsLists.Get(outer)->Clear();
  EXPECT_NE(g_DsLists.Get(kept), nullptr);
}

// A list read from a stored form may name itself or form a cycle with a map;
// destroying it must neither recurse forever nor free anything twice.
TEST_F(DsTest, NestedCyclesAreDestroyedOnce) {
  int self = AddToPool(new CDS_List);
  g_DsLists.Get(self)->Add(Ref(Mark(kDsMarkList, self)));
  // The list names itself, yet Clear leaves it in the pool.
  g_DsLists.Get(self)->Clear();
  EXPECT_NE(g_DsLists.Get(self), nullptr);

  int a = AddToPool(new CDS_List);
  int m = AddMap(new CDS_Map);
  g_DsLists.Get(a)->Add(Ref(Mark(kDsMarkMap, m)));
  g_DsMaps.Get(m)->Add(Ref(Real(0)), Ref(Mark(kDsMarkList, a)));
  // a names m and m names a; destroying a removes both, each once.
  g_DsLists.Destroy(a);
  EXPECT_EQ(g_DsMaps.Get(m), nullptr);
  EXPECT_EQ(g_DsLists.Get(a), nullptr);
}

TEST_F(DsTest, ListCopySharesNestedContainersAndSelfCopyKeeps) {
  int nested = AddToPool(new CDS_List);
  CDS_List a;
  a.Add(Ref(Mark(kDsMarkList, nested)));
  a.Add(Ref(Str("t")));
  CDS_List b;
  // Copy gives b the same mark, naming the same pool entry as a rather than a new list.
  b.Copy(&a);
  EXPECT_EQ(b.GetValue(0)->kind, kDsMarkList);
  EXPECT_EQ(Describe(b.GetValue(1)), "s:t");
  b.Copy(&b);
  EXPECT_EQ(b.Size(), 2);
  // Clearing the copy destroys the shared nested list.
  b.Clear();
  EXPECT_EQ(g_DsLists.Get(nested), nullptr);
}

}  // namespace
