/*
 * One TConsole serves as both the debug console and the message console. Its Output prints to
 * stdout, or appends to a capture string when one is installed. TErrStreamConsole accumulates its
 * pieces in a NUL-terminated buffer from the memory manager, which grows as the text outgrows it.
 */
#include "Platform/Console.h"

#include <cstdio>
#include <cstring>

#include "Platform/MemoryManager.h"

TConsole g_Console;
tagIConsole* const g_DebugConsole = &g_Console;
tagIConsole* const g_MessageConsole = &g_Console;

namespace {
std::string* g_ConsoleCapture = nullptr;
constexpr int kErrStreamStartCapacity = 102400;
constexpr int kPieceBuffer = 1024;
}  // namespace

void Console_SetCapture(std::string* capture) { g_ConsoleCapture = capture; }

void TConsole::Output(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (g_ConsoleCapture != nullptr) {
    va_list copy;
    va_copy(copy, args);
    // A copy is measured because vsnprintf consumes the va_list, and the original is still needed
    // for the real write.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
      size_t old = g_ConsoleCapture->size();
      // One extra byte is reserved for the terminator that vsnprintf writes; the next resize drops
      // it.
      g_ConsoleCapture->resize(old + static_cast<size_t>(n) + 1);
      std::vsnprintf(&(*g_ConsoleCapture)[old], static_cast<size_t>(n) + 1, format, args);
      g_ConsoleCapture->resize(old + static_cast<size_t>(n));
    }
  } else {
    std::vprintf(format, args);
  }
  va_end(args);
}

TErrStreamConsole::TErrStreamConsole() {
  capacity = kErrStreamStartCapacity;
  text = static_cast<char*>(MEM_ALLOC(capacity, false));
  text[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager::Free(text); }

void TErrStreamConsole::Output(const char* format, ...) {
  // Each piece is formatted into a 1024-byte buffer: longer pieces keep
  // their first 1023 characters.
  char piece[kPieceBuffer];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (n < 0) return;
  // strlen gives the length actually stored in the buffer, which is less than n when the piece was
  // cut off.
  int len = static_cast<int>(std::strlen(piece));
  int used = static_cast<int>(std::strlen(text));
  // For example, with used 102300 and len 100, 102402 >= 102400, so the capacity becomes 102400 +
  // 1124 = 103524.
  if (used + len + 2 >= capacity) {
    capacity += len + 1024;
    text = static_cast<char*>(MEM_REALLOC(text, capacity));
  }
  // Copying the NUL along keeps text terminated, which the strlen on the next call depends on.
  std::memcpy(text + used, piece, static_cast<size_t>(len) + 1);
}
