#include "Platform/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Enough blocks for several slabs: every block aligned, none overlapping
// another (each keeps the bytes written into it while all are live), and
// each one the pool's own.
TEST(BlockPool, BlocksOverManySlabsAreAlignedAndApart) {
  CBlockPool pool(776, 64);
  EXPECT_EQ(pool.BlockSize(), 832u);
  const size_t count = 3 * CBlockPool::kSlabBytes / pool.BlockSize() + 7;
  std::vector<unsigned char*> blocks;
  for (size_t i = 0; i < count; ++i) {
    auto* block = static_cast<unsigned char*>(pool.Alloc());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    std::memset(block, static_cast<int>(i * 37 % 251), 776);
    blocks.push_back(block);
  }
  for (size_t i = 0; i < count; ++i) {
    const unsigned char want = static_cast<unsigned char>(i * 37 % 251);
    ASSERT_EQ(blocks[i][0], want) << i;
    ASSERT_EQ(blocks[i][775], want) << i;
  }
  if (!CBlockPool::UsesGeneralHeap()) {
    EXPECT_EQ(pool.Live(), count);
    for (unsigned char* block : blocks) ASSERT_TRUE(pool.Owns(block));
    for (unsigned char* block : blocks) ASSERT_TRUE(pool.Owns(block + 831));
    int local = 0;
    auto heap = std::make_unique<char[]>(64);
    EXPECT_FALSE(pool.Owns(&local));
    EXPECT_FALSE(pool.Owns(heap.get()));
  }
  for (unsigned char* block : blocks) pool.Free(block);
  EXPECT_EQ(pool.Live(), 0u);
}

// Blocks made one after the other lie side by side, and a freed block is
// the next one handed out.
TEST(BlockPool, MadeBlocksLieSideBySideAndFreedOnesComeBackFirst) {
  if (CBlockPool::UsesGeneralHeap()) GTEST_SKIP() << "blocks come from the general heap under the sanitizer";
  CBlockPool pool(384, 64);
  char* a = static_cast<char*>(pool.Alloc());
  char* b = static_cast<char*>(pool.Alloc());
  char* c = static_cast<char*>(pool.Alloc());
  EXPECT_EQ(b - a, 384);
  EXPECT_EQ(c - b, 384);
  pool.Free(b);
  pool.Free(a);
  EXPECT_EQ(pool.Alloc(), a);
  EXPECT_EQ(pool.Alloc(), b);
  EXPECT_EQ(static_cast<char*>(pool.Alloc()) - c, 384);
  pool.Free(nullptr);  // nothing
  EXPECT_EQ(pool.Live(), 4u);
}

// Blocks freed in any order and sorted come back in address order, across
// slabs, and then the pool carves on; a sort leaves live blocks alone.
TEST(BlockPool, SortedFreeBlocksComeBackInAddressOrder) {
  if (CBlockPool::UsesGeneralHeap()) GTEST_SKIP() << "blocks come from the general heap under the sanitizer";
  CBlockPool pool(384, 64);
  const size_t count = CBlockPool::kSlabBytes / pool.BlockSize() + 100;  // into a second slab
  std::vector<char*> blocks;
  for (size_t i = 0; i < count; ++i) blocks.push_back(static_cast<char*>(pool.Alloc()));
  // Every third block stays live; the rest are freed from the last.
  std::vector<char*> freed;
  for (size_t i = count; i-- > 0;) {
    if (i % 3 == 0) continue;
    pool.Free(blocks[i]);
    freed.push_back(blocks[i]);
  }
  EXPECT_EQ(pool.FreeCount(), freed.size());
  pool.SortFree();
  EXPECT_EQ(pool.FreeCount(), freed.size());
  std::sort(freed.begin(), freed.end(), std::less<char*>());
  for (char* want : freed) ASSERT_EQ(pool.Alloc(), want);
  EXPECT_EQ(pool.FreeCount(), 0u);
  EXPECT_EQ(pool.Live(), count);
  EXPECT_FALSE(pool.Owns(nullptr));
  char* next = static_cast<char*>(pool.Alloc());
  EXPECT_EQ(std::find(blocks.begin(), blocks.end(), next), blocks.end());
  pool.SortFree();  // nothing freed: nothing changes
  EXPECT_EQ(pool.Live(), count + 1);
}

}  // namespace
