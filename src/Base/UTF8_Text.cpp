// Character-level walks over UTF-8 texts: counting, comparing, finding,
// cutting, deleting and replacing by character position.
#include <cstdint>
#include <cstring>
#include <string>

#include "Base/UTF8.h"
#include "Platform/MemoryManager.h"

namespace {

// Appends the UTF-8 form of code (1 to 3 bytes) to out.
void AppendCode(std::string& out, uint16_t code) {
  // Code 0 only comes from a form cut short by the terminator: nothing.
  if (code == 0) return;
  char bytes[4];
  char* cursor = bytes;
  UTF8_Encode(&cursor, code);
  out.append(bytes, static_cast<size_t>(cursor - bytes));
}

// The start of the character after the one at p (p itself at the NUL).
const char* Next(const char* p) {
  if (*p == '\0') return p;
  UTF8_Decode(&p);
  return p;
}

// The start of character `index` (from 0), or the terminator when the text
// has fewer characters.
const char* CharAt(const char* text, int64_t index) {
  const char* p = text;
  for (int64_t i = 0; i < index && *p != '\0'; ++i) p = Next(p);
  return p;
}

// A memory-manager copy of text; null for the empty text.
char* Dup(const std::string& text) {
  if (text.empty() || text.size() >= static_cast<size_t>(INT32_MAX)) return nullptr;
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(text.size() + 1), false));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Replaces a holder's text by a copy of text (null for the empty text).
void SetHolder(char** holder, const std::string& text) {
  char* copy = Dup(text);
  MemoryManager::Free(*holder);
  *holder = copy;
}

}  // namespace

int32_t UTF8_Length(const char* text) {
  if (text == nullptr) return 0;
  int32_t count = 0;
  for (const char* p = text; *p != '\0'; p = Next(p)) ++count;
  return count;
}

uint16_t UTF8_DecodeAt(const char* text) {
  if (text == nullptr) return 0;
  return UTF8_Decode(&text);
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
  const char* pa = a != nullptr ? a : "";
  const char* pb = b != nullptr ? b : "";
  for (int32_t i = 0; i < n; ++i) {
    int32_t ca = *pa != '\0' ? UTF8_Decode(&pa) : 0;
    int32_t cb = *pb != '\0' ? UTF8_Decode(&pb) : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

int32_t UTF8_Compare(const char* a, const char* b) { return UTF8_CompareN(a, b, INT32_MAX); }

int32_t UTF8_Find(const char* needle, const char* haystack) {
  if (needle == nullptr || haystack == nullptr || *needle == '\0' || *haystack == '\0') return -1;
  int32_t index = 0;
  for (const char* start = haystack; *start != '\0'; start = Next(start), ++index) {
    const char* h = start;
    const char* n = needle;
    while (*n != '\0' && *h != '\0') {
      if (UTF8_Decode(&n) != UTF8_Decode(&h)) break;
      if (*n == '\0') return index;
    }
  }
  return -1;
}

void UTF8_Substring(char** holder, const char* text, int32_t start, int32_t count) {
  std::string out;
  if (text != nullptr && start >= 0 && count > 0 && start < UTF8_Length(text)) {
    const char* p = CharAt(text, start);
    for (int32_t i = 0; i < count && *p != '\0'; ++i) AppendCode(out, UTF8_Decode(&p));
  }
  SetHolder(holder, out);
}

void UTF8_Delete(char* text, int32_t position, int32_t count) {
  if (text == nullptr || count <= 0) return;
  int64_t length = UTF8_Length(text);
  int64_t s = static_cast<int64_t>(position) - 1;
  if (s < 0 || s >= length) return;
  int64_t e = s + (count < length - s ? count : length - s);
  char* cut = const_cast<char*>(CharAt(text, s));
  if (e >= length) {
    *cut = '\0';
    return;
  }
  // Re-encode the tail over the deleted characters; the encoded form of a
  // decoded character is never longer than its bytes, so it fits.
  const char* tail = CharAt(cut, e - s);
  std::string rest;
  while (*tail != '\0') AppendCode(rest, UTF8_Decode(&tail));
  std::memcpy(cut, rest.c_str(), rest.size() + 1);
}

void UTF8_Replace(char** holder, const char* source, const char* pattern, const char* replacement, bool all) {
  if (source == nullptr || *source == '\0') return;
  std::string out = *holder != nullptr ? *holder : "";
  int32_t patternLength = UTF8_Length(pattern);
  std::string work = source;
  for (;;) {
    int32_t i = UTF8_Find(pattern, work.c_str());
    if (i < 0) {
      out += work;
      break;
    }
    const char* found = CharAt(work.c_str(), i);
    out.append(work.c_str(), static_cast<size_t>(found - work.c_str()));
    if (replacement != nullptr) out += replacement;
    const char* rest = CharAt(found, patternLength);
    std::string remainder = rest;
    if (!all) {
      out += remainder;
      break;
    }
    if (remainder.empty()) break;
    work.swap(remainder);
  }
  SetHolder(holder, out);
}

char* UTF8_StripNonAscii(const char* text) {
  if (text == nullptr || *text == '\0') return nullptr;
  std::string out;
  const char* p = text;
  while (*p != '\0') {
    uint16_t code = UTF8_Decode(&p);
    if (code != 0 && code < 128) out.push_back(static_cast<char>(code));
  }
  return Dup(out);
}
