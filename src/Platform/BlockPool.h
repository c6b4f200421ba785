// Pools of equal blocks for records that live in large numbers and are
// walked one after the other every step (instances and their variable
// lists).  A pool carves its blocks from 2 MiB slabs, asked of the kernel
// for large pages, and hands freed blocks out again first (the last freed
// first, or in address order after SortFree):
// records made one after the other lie side by side, so a walk over them
// reads memory in order and a few page-table entries cover them all, where
// the general heap scatters them among everything else made meanwhile.
//
// Slabs are kept until the process ends.  Pools belong to the main thread
// (the only one that makes or frees these records).  Under AddressSanitizer
// every block comes from the general heap, so that the sanitizer still
// sees each one's use after it is freed.
#pragma once

#include <cstddef>
#include <vector>

class CBlockPool {
 public:
  // Blocks of at least `size` bytes on `align`-byte boundaries (a power of
  // two up to 4096); the size is rounded up to the alignment.
  CBlockPool(size_t size, size_t align);
  ~CBlockPool();
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  // A block (uninitialised).  When no slab can be had the block comes from
  // the general heap, which fails as any allocation does.
  void* Alloc();
  // Gives back a block that Alloc gave.
  void Free(void* block);
  // Puts the blocks given back in address order, so that the blocks handed
  // out next lie one after the other as they were carved, instead of in the
  // order they were given back (the last first).  For the moments when many
  // records were freed at once and many will be made (a room change).
  void SortFree();
  // Blocks given back and not handed out again.
  size_t FreeCount() const { return m_FreeCount; }

  // Whether a block lies in one of this pool's slabs (false for every
  // block under the sanitizer).
  bool Owns(const void* block) const;

  size_t BlockSize() const { return m_Size; }
  // Blocks handed out and not given back (0 under the sanitizer).
  size_t Live() const { return m_Live; }
  // Whether blocks come from the general heap (under AddressSanitizer).
  static bool UsesGeneralHeap();

  static constexpr size_t kSlabBytes = size_t(2) << 20;

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  bool AddSlab();

  size_t m_Size;
  size_t m_Align;
  size_t m_Live = 0;
  size_t m_FreeCount = 0;
  FreeBlock* m_Free = nullptr;
  char* m_Carve = nullptr;  // the unused end of the newest slab
  char* m_CarveEnd = nullptr;
  std::vector<char*> m_Slabs;  // in address order
};
