// The one allocator for the system's data blocks.  Every block carries a
// four-word header in front of the caller's area ({size, 0xDEADC0DE,
// 0xBAADB00B, 0}) that marks it as ours, and the manager keeps a running
// total of the bytes in live blocks for the start-up log and the overlay.
#pragma once

#include <cstdint>

namespace MemoryManager {

void* Alloc(int size, const char* file, int line, bool clear);
void Free(void* block);
void* ReAlloc(void* block, int size, const char* file, int line);
void* SetLength(void** holder, int size, const char* file, int line);
int GetSize(const void* block);
void DumpMemory();
void Init();
void DumpStats(int category, const char* title);
void Tick();

// Whether the block carries our header (both guard words in place).
bool IsOwnBlock(const void* block);

// The live-byte total.  It is kept in 64 bits internally; reports print it
// clamped to the int32 range.
int64_t TotalBytes();
int32_t TotalBytesClamped();

// Typed convenience for growable arrays: resizes *holder to count elements.
template <typename T>
T* SetLength(T** holder, int count, const char* file, int line) {
  void* p = *holder;
  int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
  if (count < 0 || bytes > INT32_MAX) bytes = -1;
  *holder = static_cast<T*>(SetLength(&p, static_cast<int>(bytes), file, line));
  return *holder;
}

}  // namespace MemoryManager

// Source tag helpers: MEM_ALLOC(size, clear) fills in the caller's file and line.
#define MEM_ALLOC(size, clear) MemoryManager::Alloc((size), __FILE__, __LINE__, (clear))
#define MEM_REALLOC(block, size) MemoryManager::ReAlloc((block), (size), __FILE__, __LINE__)
