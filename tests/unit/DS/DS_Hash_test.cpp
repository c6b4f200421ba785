// The ordered hash table under the maps: chains keep insertion order,
// iteration runs bucket by bucket both ways, and unlinking keeps the chain
// whole wherever the node sits.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Hash.h"

namespace {

typedef CHash<int, false> IntTable;

std::vector<int> Forward(const IntTable& t) {
  std::vector<int> out;
  for (IntTable::Node* n = t.First(); n != nullptr; n = t.Next(n)) out.push_back(*n->element);
  return out;
}

std::vector<int> Backward(const IntTable& t) {
  std::vector<int> out;
  for (IntTable::Node* n = t.Last(); n != nullptr; n = t.Prev(n)) out.push_back(*n->element);
  return out;
}

TEST(DsHash, OrderAndUnlinking) {
  int v[6] = {0, 1, 2, 3, 4, 5};
  IntTable t(4);
  t.Insert(6, &v[0]);  // bucket 2
  t.Insert(1, &v[1]);  // bucket 1
  t.Insert(2, &v[2]);  // bucket 2, after 6
  t.Insert(5, &v[3]);  // bucket 1, after 1
  t.Insert(10, &v[4]);  // bucket 2, last
  EXPECT_EQ(Forward(t), (std::vector<int>{1, 3, 0, 2, 4}));
  EXPECT_EQ(Backward(t), (std::vector<int>{4, 2, 0, 3, 1}));
  EXPECT_EQ(*t.Find(2), 2);
  EXPECT_EQ(t.Find(3), nullptr);

  EXPECT_TRUE(t.Delete(2));   // middle of a chain
  EXPECT_TRUE(t.Delete(6));   // head of a chain
  EXPECT_TRUE(t.Delete(5));   // tail of a chain
  EXPECT_FALSE(t.Delete(5));
  EXPECT_EQ(Forward(t), (std::vector<int>{1, 4}));
  EXPECT_EQ(Backward(t), (std::vector<int>{4, 1}));
  EXPECT_EQ(t.Count(), 2);
  t.Insert(14, &v[5]);
  EXPECT_EQ(Forward(t), (std::vector<int>{1, 4, 5}));
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.First(), nullptr);
  EXPECT_EQ(t.Last(), nullptr);
}

TEST(DsHash, BucketCountIsAPowerOfTwo) {
  EXPECT_EQ(IntTable(8).BucketCount(), 8);
  EXPECT_EQ(IntTable(5).BucketCount(), 8);
  EXPECT_EQ(IntTable(0).BucketCount(), 1);
  EXPECT_EQ(IntTable(-3).BucketCount(), 1);
}

}  // namespace
