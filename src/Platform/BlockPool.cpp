/*
 * Hands out equal blocks from 2 MiB anonymous mappings, each aligned to its own size, and reuses
 * given-back blocks through a singly linked free list that is threaded through the blocks
 * themselves. Alloc takes the head of that list first; otherwise it carves from the newest slab
 * and maps another slab when too little is left. Free puts a block on the list only when Owns
 * finds it inside a slab, by a binary search of the sorted slab list. Any other block goes back to
 * the aligned general heap. SortFree rebuilds the list in ascending address order.
 */
#include "Platform/BlockPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer, while Clang reports it through
// __has_feature, so both are checked.
#define BLOCKPOOL_GENERAL_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLOCKPOOL_GENERAL_HEAP 1
#endif
#endif
#ifndef BLOCKPOOL_GENERAL_HEAP
#define BLOCKPOOL_GENERAL_HEAP 0
#endif

bool CBlockPool::UsesGeneralHeap() { return BLOCKPOOL_GENERAL_HEAP != 0; }

CBlockPool::CBlockPool(size_t size, size_t align) : m_Align(align) {
  // A free block stores its next pointer in place, so every block must be able to hold and align a
  // pointer.
  if (m_Align < alignof(FreeBlock)) m_Align = alignof(FreeBlock);
  if (size < sizeof(FreeBlock)) size = sizeof(FreeBlock);
  // The mask needs a power-of-two alignment; for example, size 24 with align 16 gives (24 + 15) &
  // ~15 = 32.
  m_Size = (size + m_Align - 1) & ~(m_Align - 1);
}

CBlockPool::~CBlockPool() {
  for (char* slab : m_Slabs) munmap(slab, kSlabBytes);
}

bool CBlockPool::AddSlab() {
  // Twice the size mapped, then cut down to a slab on a 2 MiB boundary, so
  // that the kernel can back it with one large page.
  const size_t span = 2 * kSlabBytes;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  // Mapping twice the slab size means a 2 MiB boundary with a whole slab after it always lies
  // inside the mapping, so both trims stay in range.
  const uintptr_t aligned = (start + kSlabBytes - 1) & ~(uintptr_t(kSlabBytes) - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t tail = aligned + kSlabBytes, end = start + span;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  char* slab = reinterpret_cast<char*>(aligned);
  madvise(slab, kSlabBytes, MADV_HUGEPAGE);  // a hint: without it the slab still works
  // The slab list is kept sorted because Owns depends on that order for its binary search.
  m_Slabs.insert(std::upper_bound(m_Slabs.begin(), m_Slabs.end(), slab, std::less<char*>()), slab);
  // Whatever is left uncarved in the previous slab is abandoned from here on.
  m_Carve = slab;
  m_CarveEnd = slab + kSlabBytes;
  return true;
}

bool CBlockPool::Owns(const void* block) const {
  const char* at = static_cast<const char*>(block);
  // The last slab that starts at or before the block.
  auto it = std::upper_bound(m_Slabs.begin(), m_Slabs.end(), at, std::less<const char*>());
  if (it == m_Slabs.begin()) return false;
  --it;
  // std::less gives a total order even for pointers into unrelated mappings, where the raw
  // comparison operators do not.
  return std::less_equal<const char*>()(*it, at) && std::less<const char*>()(at, *it + kSlabBytes);
}

void* CBlockPool::Alloc() {
  if (BLOCKPOOL_GENERAL_HEAP) return ::operator new(m_Size, std::align_val_t(m_Align));
  void* block;
  if (m_Free != nullptr) {
    block = m_Free;
    m_Free = m_Free->next;
    --m_FreeCount;
  } else {
    // A block from the heap is not counted in m_Live, and Free later returns it to the heap
    // because Owns is false for it.
    if ((m_Carve == nullptr || static_cast<size_t>(m_CarveEnd - m_Carve) < m_Size) && !AddSlab())
      return ::operator new(m_Size, std::align_val_t(m_Align));
    block = m_Carve;
    m_Carve += m_Size;
  }
  ++m_Live;
  return block;
}

void CBlockPool::Free(void* block) {
  if (block == nullptr) return;
  if (BLOCKPOOL_GENERAL_HEAP || !Owns(block)) {
    ::operator delete(block, std::align_val_t(m_Align));
    return;
  }
  --m_Live;
  FreeBlock* f = static_cast<FreeBlock*>(block);
  f->next = m_Free;
  m_Free = f;
  ++m_FreeCount;
}

void CBlockPool::SortFree() {
  if (m_FreeCount < 2) return;
  std::vector<FreeBlock*> blocks;
  blocks.reserve(m_FreeCount);
  for (FreeBlock* f = m_Free; f != nullptr; f = f->next) blocks.push_back(f);
  std::sort(blocks.begin(), blocks.end(), std::less<FreeBlock*>());
  FreeBlock* next = nullptr;
  // Linking from the highest address down leaves the lowest address at the head of the list.
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
    (*it)->next = next;
    next = *it;
  }
  m_Free = next;
}
