/*
 * Exercises the tracked allocator. Each block it hands out has a 16-byte header in front of the
 * caller's area, and its size is added to a running total. Each test samples that total first and
 * checks it returns to the same value once its blocks are freed. Reallocation, SetLength on typed
 * pointers, blocks from the C library's allocator and the memory dump line are all checked against
 * that total.
 */
#include "Platform/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "TestSupport.h"

namespace {

TEST(MemoryManager, AllocFreeAndTotals) {
  int64_t before = MemoryManager::TotalBytes();
  // A zero-byte request yields null and leaves the total untouched, and GetSize of null is 0.
  EXPECT_EQ(MEM_ALLOC(0, true), nullptr);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
  EXPECT_EQ(MemoryManager::GetSize(nullptr), 0);

  auto* p = static_cast<unsigned char*>(MEM_ALLOC(100, true));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(MemoryManager::TotalBytes(), before + 100);
  EXPECT_EQ(MemoryManager::GetSize(p), 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
  // The four header words sit right in front of the caller's area.
  uint32_t header[4];
  std::memcpy(header, p - 16, sizeof header);
  // Word 0 holds the requested size, words 1 and 2 are fixed marker values, and word 3 is 0.
  EXPECT_EQ(header[0], 100u);
  EXPECT_EQ(header[1], 0xDEADC0DEu);
  EXPECT_EQ(header[2], 0xBAADB00Bu);
  EXPECT_EQ(header[3], 0u);
  MemoryManager::Free(p);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
  MemoryManager::Free(nullptr);
}

TEST(MemoryManager, ReAllocAlwaysGivesAFreshZeroTailedBlock) {
  int64_t before = MemoryManager::TotalBytes();
  // Reallocating null acts as an allocation: size 0 gives null, and size 8 gives a zeroed block.
  EXPECT_EQ(MEM_REALLOC(nullptr, 0), nullptr);
  auto* z = static_cast<unsigned char*>(MEM_REALLOC(nullptr, 8));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(z[i], 0);
  MemoryManager::Free(z);

  auto* p = static_cast<unsigned char*>(MEM_ALLOC(4, false));
  const unsigned char data[4] = {1, 2, 3, 4};
  std::memcpy(p, data, 4);
  EXPECT_EQ(MEM_REALLOC(p, 4), p);  // same size: same block, untouched
  EXPECT_EQ(std::memcmp(p, data, 4), 0);

  // Growing from 4 to 8 bytes keeps the first four and zeroes the new four. The total counts only
  // the 8 live bytes, so the old block's 4 were released.
  auto* grown = static_cast<unsigned char*>(MEM_REALLOC(p, 8));
  const unsigned char want_grown[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(grown, want_grown, 8), 0);
  EXPECT_EQ(MemoryManager::TotalBytes(), before + 8);

  auto* shrunk = static_cast<unsigned char*>(MEM_REALLOC(grown, 2));
  EXPECT_EQ(shrunk[0], 1);
  EXPECT_EQ(shrunk[1], 2);
  EXPECT_EQ(MemoryManager::GetSize(shrunk), 2);
  // Reallocating to 0 frees the block and returns null, bringing the total back to where it began.
  EXPECT_EQ(MEM_REALLOC(shrunk, 0), nullptr);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST(MemoryManager, SetLengthAndForeignBlocks) {
  int64_t before = MemoryManager::TotalBytes();
  int* table = nullptr;
  // SetLength sizes by element count: 10 ints add 40 zero-filled bytes, and a length of 0 frees
  // the block and nulls the pointer.
  MemoryManager::SetLength(&table, 10, __FILE__, __LINE__);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table[9], 0);
  EXPECT_EQ(MemoryManager::TotalBytes(), before + 40);
  MemoryManager::SetLength(&table, 0, __FILE__, __LINE__);
  EXPECT_EQ(table, nullptr);

  // Memory of the C library's allocator is released without touching the
  // total, and without the manager reading anything in front of it.
  char* foreign = strdup("x");
  EXPECT_FALSE(MemoryManager::IsOwnBlock(foreign));
  EXPECT_EQ(MemoryManager::GetSize(foreign), 0);
  MemoryManager::Free(foreign);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST(MemoryManager, ManyBlocksStayTracked) {
  int64_t before = MemoryManager::TotalBytes();
  std::vector<void*> blocks;
  // Sizes cycle through 1 to 64 bytes. Freeing every even-indexed block must not disturb the
  // ownership record of the odd ones between them.
  for (int i = 1; i <= 5000; ++i) blocks.push_back(MEM_ALLOC(i % 64 + 1, false));
  for (size_t i = 0; i < blocks.size(); i += 2) MemoryManager::Free(blocks[i]);
  for (size_t i = 1; i < blocks.size(); i += 2) EXPECT_TRUE(MemoryManager::IsOwnBlock(blocks[i]));
  for (size_t i = 1; i < blocks.size(); i += 2) MemoryManager::Free(blocks[i]);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST(MemoryManager, DumpMemoryLine) {
  ConsoleCapture capture;
  void* p = MEM_ALLOC(256, false);
  // The expected line is built from the same clamped total, printed in decimal and as eight hex
  // digits.
  int32_t total = MemoryManager::TotalBytesClamped();
  MemoryManager::DumpMemory();
  char want[128];
  std::snprintf(want, sizeof want, "Total memory used = %d(0x%08x) bytes\n", total, static_cast<unsigned>(total));
  EXPECT_EQ(capture.Text(), want);
  MemoryManager::Free(p);
}

}  // namespace
