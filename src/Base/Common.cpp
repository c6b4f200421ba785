/*
 * Builds and rewrites NUL-terminated texts. Common_Concat grows its destination memory-manager
 * block to fit the joined sources. VCL_Trim copies a trimmed range into a reused or fresh block.
 * ReplaceHashNewlines rewrites a text in place through the UTF-8 reader and writer. IntToString
 * formats into a buffer the caller provides.
 */
#include "Base/Common.h"

#include <cstring>

#include "Base/UTF8.h"
#include "Platform/MemoryManager.h"

char* Common_Concat(char* dest, const char* s1, const char* s2, const char* s3, const char* s4,
                    const char* s5, const char* s6, const char* s7, const char* s8, const char* s9,
                    const char* s10) {
  const char* sources[10] = {s1, s2, s3, s4, s5, s6, s7, s8, s9, s10};
  const char* kept[10];
  size_t lengths[10];
  int count = 0;
  size_t total = 0;
  for (const char* s : sources) {
    if (s == nullptr || s[0] == '\0') continue;
    kept[count] = s;
    lengths[count] = strlen(s);
    total += lengths[count];
    ++count;
  }
  // When nothing is left to join, or the block size would not fit the int the allocator takes,
  // dest is left alone and null is returned.
  if (count == 0 || total == 0 || total + 1 > INT32_MAX) return nullptr;

  // The resize copies the old text along, so a first source that was dest
  // still reads the same text from the new block.
  char* result = static_cast<char*>(MEM_REALLOC(dest, static_cast<int>(total + 1)));
  if (dest != nullptr && kept[0] == dest) kept[0] = result;

  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    // memmove is needed because a first source that was dest now starts at result, so the copy
    // lands on itself. Joining dest "ab" with "cd" gives total 4 and a 5-byte block: "ab" is
    // copied onto itself at 0 and "cd" at 2.
    memmove(result + at, kept[i], lengths[i]);
    at += lengths[i];
  }
  result[at] = '\0';
  return result;
}

void VCL_Trim(char** dest, const char* src) {
  if (src == nullptr) {
    MemoryManager::Free(*dest);
    *dest = nullptr;
    return;
  }
  size_t length = strlen(src);
  size_t first = 0;
  while (first < length && static_cast<signed char>(src[first]) <= 32) ++first;
  size_t end = length;
  while (end > first && static_cast<signed char>(src[end - 1]) <= 32) --end;
  // For "  ab \n" (length 6), first stops at 2 and end at 4, so kept is 2. An all-blank text gives
  // first equal to end and kept 0.
  size_t kept = end - first;

  char* old = *dest;
  // An empty result never reuses the block; it always gets a fresh one-byte block. memmove is used
  // because src may lie inside old.
  if (kept > 0 && MemoryManager::IsOwnBlock(old) &&
      static_cast<size_t>(MemoryManager::GetSize(old)) >= kept + 1) {
    memmove(old, src + first, kept);
    old[kept] = '\0';
    return;
  }
  // src may lie inside the old block: copy before freeing it.
  char* fresh = static_cast<char*>(MEM_ALLOC(static_cast<int>(kept + 1), false));
  memcpy(fresh, src + first, kept);
  fresh[kept] = '\0';
  MemoryManager::Free(old);
  *dest = fresh;
}

int ReplaceHashNewlines(char* text) {
  if (text == nullptr) return 0;
  const char* read = text;
  char* write = text;
  int count = 0;
  uint16_t previous = 0;
  for (;;) {
    // Each character is written back in no more bytes than it was read from, so write never
    // overtakes read.
    uint16_t c = UTF8_Decode(&read);
    if (c == 0) break;
    if (c == '#') {
      if (previous == '\\') {
        // The backslash was one byte and was already counted, so count stays as it is: "a\#b"
        // gives "a#b" and 3.
        write[-1] = '#';  // the '\' just written becomes the literal '#'
      } else {
        UTF8_Encode(&write, 13);
        ++count;
      }
    } else {
      UTF8_Encode(&write, c);
      ++count;
    }
    previous = c;
  }
  *write = '\0';
  return count;
}

char* IntToString(int32_t value, char* buffer, int32_t radix) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  buffer[0] = '\0';
  if (radix < 2 || radix > 36) return buffer;
  // Work on the magnitude in unsigned arithmetic so INT32_MIN has one too.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[33];
  int count = 0;
  do {
    // Digits come out lowest first and are reversed below. For example, -10 in radix 16 gives 'a'
    // and then "-a"; 32 slots hold the binary form of 2^31.
    digits[count++] = kDigits[magnitude % static_cast<uint32_t>(radix)];
    magnitude /= static_cast<uint32_t>(radix);
  } while (magnitude != 0);
  int at = 0;
  if (value < 0) buffer[at++] = '-';
  while (count > 0) buffer[at++] = digits[--count];
  buffer[at] = '\0';
  return buffer;
}
