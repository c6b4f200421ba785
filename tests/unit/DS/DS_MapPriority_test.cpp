// Maps (keys by hash, iteration order, text form) and priority queues
// (ties, removal order, stored form sizes).
#include <cmath>
#include <vector>

#include "DS_TestUtil.h"

namespace {

CValue Key(const CDS_MapElement* e) {
  CValue k;
  if (e != nullptr) e->GetKey(&k);
  return k;
}

std::string ValueOf(const CDS_Map& m, const CValue& key) {
  const CDS_MapElement* e = m.Find(&key);
  if (e == nullptr) return "none";
  CValue v;
  e->GetValue(&v);
  return Describe(&v);
}

TEST_F(DsTest, MapAddReplaceDeleteByHash) {
  CDS_Map m;
  CValue a = Str("a"), b = Str("b");
  EXPECT_EQ(m.Add(&a, Ref(Real(1))), 1);
  EXPECT_EQ(m.Add(&a, Ref(Real(2))), 0);
  EXPECT_EQ(ValueOf(m, a), "r:1");
  EXPECT_EQ(m.Replace(&a, Ref(Real(5))), 1);
  EXPECT_EQ(ValueOf(m, a), "r:5");
  EXPECT_EQ(m.Replace(&b, Ref(Str("v"))), 0);
  EXPECT_EQ(ValueOf(m, b), "s:v");
  EXPECT_EQ(m.Size(), 2);
  // The real 1 and the string "1" are different keys.
  m.Add(Ref(Real(1)), Ref(Real(10)));
  EXPECT_FALSE(m.Exists(Ref(Str("1"))));
  m.Delete(&a);
  m.Delete(&a);
  EXPECT_FALSE(m.Exists(&a));
  EXPECT_EQ(m.Size(), 2);
}

// Two texts whose CRC-32 registers are equal are one key.
TEST_F(DsTest, MapKeysWithEqualHashesAreOneKey) {
  CValue k1 = Str("tNXiGIdL"), k2 = Str("Y9ehY8mR");
  ASSERT_EQ(CDS_Map::HashKey(&k1), CDS_Map::HashKey(&k2));
  CDS_Map m;
  EXPECT_EQ(m.Add(&k1, Ref(Real(1))), 1);
  EXPECT_EQ(m.Add(&k2, Ref(Real(2))), 0);
  EXPECT_EQ(ValueOf(m, k2), "r:1");
}

TEST_F(DsTest, MapIteratesByBucketThenInsertionOrder) {
  CValue a = Str("a");
  EXPECT_EQ(CDS_Map::HashKey(&a), 0x174841BCu);
  EXPECT_EQ(CDS_Map::HashKey(Ref(Real(2))), 0xEC016106u);
  CDS_Map m;
  m.Add(&a, Ref(Real(1)));
  EXPECT_EQ(Take(m.WriteToString()), "1:61:3FF0");
  m.Add(Ref(Real(2)), Ref(Str("hi")));
  EXPECT_EQ(Take(m.WriteToString()), "2:40:6869,1:61:3FF0");

  // First/next visit every key once; previous of the first and next of a
  // missing key are none.
  CDS_Map big;
  for (int i = 0; i < 50; ++i) big.Add(Ref(Real(i)), Ref(Real(i)));
  std::vector<bool> seen(50, false);
  int visited = 0;
  CValue k = Key(big.FindFirst());
  while (true) {
    ASSERT_EQ(k.kind, 0);
    EXPECT_FALSE(seen[static_cast<int>(k.val)]);
    seen[static_cast<int>(k.val)] = true;
    ++visited;
    const CDS_MapElement* next = big.FindNext(&k);
    if (next == nullptr) break;
    k = Key(next);
  }
  EXPECT_EQ(visited, 50);
  EXPECT_EQ(Key(big.FindLast()).val, k.val);
  CValue first = Key(big.FindFirst());
  EXPECT_EQ(big.FindPrevious(&first), nullptr);
  EXPECT_EQ(big.FindNext(Ref(Real(77))), nullptr);

  // Copies keep the source's order and own their texts.
  CDS_Map copy(8);
  copy.Copy(&m);
  EXPECT_EQ(Take(copy.WriteToString()), "1:61:3FF0,2:40:6869");  // 8 buckets: 4 before 6
  CDS_Map copy2;
  copy2.Copy(&m);
  m.Clear();
  EXPECT_EQ(Take(copy2.WriteToString()), "2:40:6869,1:61:3FF0");
  copy2.Copy(&copy2);
  EXPECT_EQ(copy2.Size(), 2);
}

TEST_F(DsTest, MapTextFormNumbers) {
  struct {
    double v;
    const char* hex;
  } cases[] = {{1, "3FF0"}, {0.5, "3FE0"}, {3, "4008"}, {-1, "BFF0"}, {-0.0, "80"}, {0, ""},
               {1e-8, "3E45798EE2308C3A"}};
  for (const auto& c : cases) {
    CDS_Map m;
    m.Add(Ref(Str("k")), Ref(Real(c.v)));
    std::string text = Take(m.WriteToString());
    EXPECT_EQ(text, std::string("1:6B:") + c.hex);
    CDS_Map back;
    ASSERT_TRUE(back.ReadFromString(text.c_str()));
    CValue v;
    back.Find(Ref(Str("k")))->GetValue(&v);
    EXPECT_EQ(std::signbit(v.val), std::signbit(c.v));
    EXPECT_EQ(v.val, c.v);
  }
  CDS_Map empty;
  EXPECT_EQ(empty.WriteToString(), nullptr);
}

TEST_F(DsTest, MapTextReader) {
  CDS_Map m;
  m.Add(Ref(Str("old")), Ref(Real(1)));
  // Reading empties the map first; a key named twice gives two elements and
  // finds return the first.
  ASSERT_TRUE(m.ReadFromString("3:6B:61,3:6B:62,0:4000:3FF0"));
  EXPECT_EQ(m.Size(), 3);
  EXPECT_FALSE(m.Exists(Ref(Str("old"))));
  EXPECT_EQ(ValueOf(m, Str("k")), "s:a");
  EXPECT_EQ(ValueOf(m, Real(2)), "r:1");
  ASSERT_TRUE(m.ReadFromString(""));
  EXPECT_TRUE(m.Empty());

  // Texts cut short or ending in a separator never read past their end.
  const char* ragged[] = {"1", "1:", "1:61", "1:61:", "1:61:3FF0,", "3:6:6,", ",,,", "0:3FF0000000000000000000:1"};
  for (const char* t : ragged) {
    CDS_Map r;
    EXPECT_TRUE(r.ReadFromString(t)) << t;
    EXPECT_GE(r.Size(), 1) << t;
  }
  CDS_Map r;
  r.ReadFromString("1:61:3FF0,");
  EXPECT_EQ(r.Size(), 1);
  EXPECT_EQ(ValueOf(r, Str("a")), "r:1");
}

// A nested container is written as a plain real; read back, it is not owned
// any more, so clearing the map leaves it alive.
TEST_F(DsTest, MapTextFormDropsNestingMarks) {
  int list = g_DsLists.NewIndex();
  g_DsLists.Set(list, new CDS_List);
  int map = g_DsMaps.NewIndex();
  g_DsMaps.Set(map, new CDS_Map);
  CValue nested = Real(list);
  nested.kind = kDsMarkList;
  g_DsMaps.Get(map)->Add(Ref(Str("a")), &nested);
  std::string text = Take(g_DsMaps.Get(map)->WriteToString());
  EXPECT_EQ(text, "1:61:");
  CDS_Map* m = g_DsMaps.Get(map);
  m->ReadFromString(text.c_str());
  m->Clear();
  EXPECT_NE(g_DsLists.Get(list), nullptr);
}

TEST_F(DsTest, PriorityMinMaxAndRemovalOrder) {
  CDS_Priority p;
  CValue a = Str("a"), b = Str("b"), c = Str("c");
  p.Add(&a, Ref(Real(5)));
  p.Add(&b, Ref(Real(1)));
  p.Add(&c, Ref(Real(3)));
  EXPECT_EQ(Describe(p.FindMin()), "s:b");
  EXPECT_EQ(Describe(p.FindMax()), "s:a");
  CValue out;
  EXPECT_TRUE(p.DeleteMin(&out));
  EXPECT_EQ(Describe(&out), "s:b");
  EXPECT_EQ(p.Size(), 2);
  // "c" moved from the end into the gap.
  EXPECT_EQ(Take(p.WriteToString()).substr(16, 32), "00000000000000000000144000000000");
  p.ChangePriority(Ref(Str("zz")), Ref(Real(0)));
  EXPECT_EQ(p.FindPriority(Ref(Str("zz"))), nullptr);
  p.ChangePriority(&c, Ref(Real(9)));
  EXPECT_EQ(Describe(p.FindMax()), "s:c");
  p.DeleteValue(&c);
  EXPECT_EQ(p.Size(), 1);
  p.Clear();
  EXPECT_FALSE(p.DeleteMax(&out));
  EXPECT_EQ(Describe(&out), "r:0");
  EXPECT_EQ(p.FindMin(), nullptr);
}

TEST_F(DsTest, PriorityTiesFollowThePrecision) {
  CDS_Priority p;
  CValue x = Str("x"), y = Str("y"), z = Str("z");
  p.Add(&x, Ref(Real(2)));
  p.Add(&y, Ref(Real(2)));
  EXPECT_EQ(Describe(p.FindMin()), "s:x");
  EXPECT_EQ(Describe(p.FindMax()), "s:x");
  g_DsPrecision = 0;
  EXPECT_EQ(Describe(p.FindMin()), "s:x");
  EXPECT_EQ(Describe(p.FindMax()), "s:y");
  g_DsPrecision = kDsDefaultPrecision;
  // Removal moves the last entry forward: e1, e2, e3 of equal priority come
  // out e1, e3, e2.
  p.Add(&z, Ref(Real(2)));
  CValue out;
  std::string order;
  while (p.DeleteMin(&out)) order += out.str;
  EXPECT_EQ(order, "xzy");
}

TEST_F(DsTest, PriorityStoredFormSizesBothArraysExactly) {
  CDS_Priority src;
  for (int i = 0; i < 40; ++i) src.Add(Ref(Real(i)), Ref(Real(-i)));
  std::string text = Take(src.WriteToString());
  CDS_Priority p;
  for (int i = 0; i < 33; ++i) p.Add(Ref(Real(i)), Ref(Real(i)));
  EXPECT_EQ(p.ValuesCapacity(), 48);
  ASSERT_TRUE(p.ReadFromString(text.c_str()));
  EXPECT_EQ(p.ValuesCapacity(), 40);
  EXPECT_EQ(p.PrioritiesCapacity(), 40);
  p.Add(Ref(Real(1)), Ref(Real(1)));
  EXPECT_EQ(p.ValuesCapacity(), 56);
  EXPECT_EQ(p.PrioritiesCapacity(), 56);
  EXPECT_EQ(Describe(p.FindMin()), "r:39");
}

}  // namespace
