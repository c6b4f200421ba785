#include "Platform/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/Console.h"

namespace {

constexpr uint32_t kGuard1 = 0xDEADC0DEu;
constexpr uint32_t kGuard2 = 0xBAADB00Bu;
constexpr size_t kHeaderBytes = 4 * sizeof(uint32_t);

// The system keeps three counters that always agree (the overlay reads all
// three); one wide total serves them all here.
int64_t g_LiveBytes = 0;

struct BlockHeader {
  int32_t size;
  uint32_t guard1;
  uint32_t guard2;
  int32_t zero;
};
static_assert(sizeof(BlockHeader) == kHeaderBytes, "header is four 32-bit words");

BlockHeader* HeaderOf(const void* block) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderBytes);
}

// Set of the caller areas of our live blocks.  Free also accepts pointers
// from the C library's own allocator; looking them up here instead of reading
// the words in front of them never touches memory that is not ours.
// Open addressing with linear probing and backward-shift deletion.
class LiveBlockSet {
 public:
  void Insert(const void* p) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Grow();
    size_t i = Slot(p);
    while (slots_[i] != nullptr) i = (i + 1) & mask_;
    slots_[i] = p;
    ++count_;
  }
  bool Contains(const void* p) const {
    if (count_ == 0) return false;
    for (size_t i = Slot(p); slots_[i] != nullptr; i = (i + 1) & mask_)
      if (slots_[i] == p) return true;
    return false;
  }
  bool Erase(const void* p) {
    if (count_ == 0) return false;
    size_t i = Slot(p);
    while (slots_[i] != p) {
      if (slots_[i] == nullptr) return false;
      i = (i + 1) & mask_;
    }
    // Shift later members of the probe run back so lookups stay correct.
    size_t j = i;
    for (;;) {
      slots_[i] = nullptr;
      for (;;) {
        j = (j + 1) & mask_;
        if (slots_[j] == nullptr) {
          --count_;
          return true;
        }
        size_t home = Slot(slots_[j]);
        bool movable = (i <= j) ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) break;
      }
      slots_[i] = slots_[j];
      i = j;
    }
  }

 private:
  size_t Slot(const void* p) const {
    uint64_t x = reinterpret_cast<uintptr_t>(p);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    return static_cast<size_t>(x) & mask_;
  }
  void Grow() {
    std::vector<const void*> old;
    old.swap(slots_);
    size_t n = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(n, nullptr);
    mask_ = n - 1;
    count_ = 0;
    for (const void* p : old)
      if (p != nullptr) Insert(p);
  }
  std::vector<const void*> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

LiveBlockSet& LiveBlocks() {
  static LiveBlockSet* set = new LiveBlockSet();  // lives to process exit
  return *set;
}

}  // namespace

namespace MemoryManager {

bool IsOwnBlock(const void* block) {
  return block != nullptr && LiveBlocks().Contains(block);
}

void* Alloc(int size, const char* file, int line, bool clear) {
  (void)file;
  (void)line;
  if (size <= 0) return nullptr;
  auto* h = static_cast<BlockHeader*>(std::malloc(kHeaderBytes + static_cast<size_t>(size)));
  if (h == nullptr) return nullptr;
  h->size = size;
  h->guard1 = kGuard1;
  h->guard2 = kGuard2;
  h->zero = 0;
  void* area = reinterpret_cast<char*>(h) + kHeaderBytes;
  if (clear) std::memset(area, 0, static_cast<size_t>(size));
  g_LiveBytes += size;
  LiveBlocks().Insert(area);
  return area;
}

void Free(void* block) {
  if (block == nullptr) return;
  if (LiveBlocks().Erase(block)) {
    BlockHeader* h = HeaderOf(block);
    g_LiveBytes -= (h->size & 0x7FFFFFFF);
    std::free(h);
    return;
  }
  // Memory of the C library's own allocator (strdup and the like).
  std::free(block);
}

void* ReAlloc(void* block, int size, const char* file, int line) {
  if (block == nullptr) {
    if (size <= 0) return nullptr;
    return Alloc(size, file, line, true);
  }
  if (!IsOwnBlock(block)) {
    // Resizing memory that is not ours is a programming error.
    std::abort();
  }
  int old = HeaderOf(block)->size & 0x7FFFFFFF;
  if (size == old) return block;
  if (size <= 0) {
    Free(block);
    return nullptr;
  }
  void* fresh = Alloc(size, file, line, true);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, block, static_cast<size_t>(old < size ? old : size));
  Free(block);
  return fresh;
}

void* SetLength(void** holder, int size, const char* file, int line) {
  *holder = ReAlloc(*holder, size, file, line);
  return *holder;
}

int GetSize(const void* block) {
  if (!IsOwnBlock(block)) return 0;
  return HeaderOf(block)->size & 0x7FFFFFFF;
}

int64_t TotalBytes() { return g_LiveBytes; }

int32_t TotalBytesClamped() {
  if (g_LiveBytes > INT32_MAX) return INT32_MAX;
  if (g_LiveBytes < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(g_LiveBytes);
}

void DumpMemory() {
  int32_t total = TotalBytesClamped();
  g_DebugConsole->Output("Total memory used = %d(0x%08lx) bytes\n", total,
                         static_cast<unsigned long>(static_cast<uint32_t>(total)));
}

void Init() {}
void DumpStats(int, const char*) {}
void Tick() {}

}  // namespace MemoryManager
