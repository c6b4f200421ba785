#include "Code/VMBuffer.h"

#include <cstring>
#include <map>

#include "Base/UTF8.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_Translate.h"
#include "Platform/MemoryManager.h"

// ---------------------------------------------------------------------------
// String pools

VMStringPool::~VMStringPool() {
  for (char* s : m_Owned) MemoryManager::Free(s);
}

int32_t VMStringPool::Add(const char* text) {
  char* copy = nullptr;
  if (text != nullptr) {
    size_t len = strlen(text);
    copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
    memcpy(copy, text, len + 1);
    m_Owned.push_back(copy);
  }
  m_Entries.push_back(copy);
  return static_cast<int32_t>(m_Entries.size() - 1);
}

int32_t VMStringPool::AddBorrowed(const char* text) {
  m_Entries.push_back(text);
  return static_cast<int32_t>(m_Entries.size() - 1);
}

// ---------------------------------------------------------------------------
// Code address registry

namespace {

// Buffers by the synthetic address of their first word.  Two code objects
// made from the same game code entry share an address (and their words).
// The table is made on first use and never destroyed: code objects owned by
// other static objects unregister during program exit, in whatever order
// static destruction runs, and must still find it.
std::multimap<uint32_t, VMBuffer*>& Registry() {
  static std::multimap<uint32_t, VMBuffer*>* const registry = new std::multimap<uint32_t, VMBuffer*>();
  return *registry;
}

uint32_t g_NextGeneratedAddress = kVMGeneratedCodeBase;

void Unregister(VMBuffer* buffer) {
  if (buffer->address == 0) return;
  auto range = Registry().equal_range(buffer->address);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == buffer) {
      Registry().erase(it);
      return;
    }
  }
}

}  // namespace

VMBuffer* VM_ResolveCodeAddress(uint32_t address, int32_t* offset) {
  auto& reg = Registry();
  auto it = reg.upper_bound(address);
  while (it != reg.begin()) {
    --it;
    VMBuffer* b = it->second;
    uint32_t delta = address - it->first;
    if (b->data != nullptr && delta < static_cast<uint32_t>(b->size)) {
      if (offset != nullptr) *offset = static_cast<int32_t>(delta);
      return b;
    }
    // Entries sharing this start address may differ only in size; anything
    // earlier would have to overlap, which code ranges do not.
    if (it->first != address - delta || reg.count(it->first) <= 1) break;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Buffers

VMBuffer::VMBuffer(uint32_t* words, int32_t bytes, const VMStringPool* pool, uint32_t addr)
    : size(bytes < 0 ? 0 : bytes & ~3), data(words), strings(pool) {
  if (addr != 0) AssignAddress(addr);
}

VMBuffer::~VMBuffer() {
  Unregister(this);
  VM_FreeTranslation(this);
  if (m_OwnsData && data != nullptr) MemoryManager::Free(data);
  data = nullptr;
  delete m_OwnedStrings;
  m_OwnedStrings = nullptr;
}

void VMBuffer::AssignAddress(uint32_t addr) {
  if (address != 0) return;
  if (addr == 0) {
    // Generated code: a fresh range, rounded to whole words, never reused.
    addr = g_NextGeneratedAddress;
    uint32_t span = (static_cast<uint32_t>(size) + 4u) & ~3u;
    g_NextGeneratedAddress += span;
    if (g_NextGeneratedAddress < kVMGeneratedCodeBase) g_NextGeneratedAddress = kVMGeneratedCodeBase;
  }
  address = addr;
  Registry().emplace(address, this);
}

VMWriteBuffer::VMWriteBuffer(int32_t initialBytes) {
  if (initialBytes < 4) initialBytes = 4;
  initialBytes = (initialBytes + 3) & ~3;
  data = static_cast<uint32_t*>(MEM_ALLOC(initialBytes, true));
  size = initialBytes;
  cursor = data;
  m_OwnsData = true;
}

VMWriteBuffer::~VMWriteBuffer() = default;

void VMWriteBuffer::Reserve(int64_t extraBytes) {
  int64_t used = static_cast<int64_t>(cursor - data) * 4;
  int64_t capacity = size;
  if (used + extraBytes <= capacity) return;
  while (used + extraBytes > capacity) capacity *= 2;
  if (capacity > INT32_MAX) capacity = INT32_MAX & ~3;
  uint32_t* grown = static_cast<uint32_t*>(MEM_ALLOC(static_cast<int>(capacity), true));
  memcpy(grown, data, static_cast<size_t>(used));
  MemoryManager::Free(data);
  data = grown;
  cursor = grown + used / 4;
  size = static_cast<int32_t>(capacity);
}

void VMWriteBuffer::Add(int count, const uint32_t* words) {
  if (count <= 0) return;
  Reserve(static_cast<int64_t>(count) * 4);
  memcpy(cursor, words, static_cast<size_t>(count) * 4);
  cursor += count;
}

void VMWriteBuffer::AddInt(int32_t value) {
  uint32_t w = static_cast<uint32_t>(value);
  Add(1, &w);
}

void VMWriteBuffer::AddReal(double value) {
  uint32_t w[2];
  memcpy(w, &value, 8);
  Add(2, w);
}

void VMWriteBuffer::AddLong(int64_t value) {
  uint32_t w[2];
  memcpy(w, &value, 8);
  Add(2, w);
}

void VMWriteBuffer::AddBool(uint8_t value) {
  uint32_t w = value != 0 ? 1u : 0u;
  Add(1, &w);
}

int32_t VMWriteBuffer::AddString(const char* text) {
  if (m_OwnedStrings == nullptr) {
    m_OwnedStrings = new VMStringPool();
    strings = m_OwnedStrings;
  }
  return m_OwnedStrings->Add(text);
}

void VMWriteBuffer::Finish() { size = static_cast<int32_t>(cursor - data) * 4; }

// ---------------------------------------------------------------------------
// Operand sizes and debug lines

int VM_OperandSize(int type) {
  switch (type & 15) {
    case eVMT_Float:
    case eVMT_Int:
    case eVMT_Bool:
    case eVMT_Variable:
    case eVMT_String:
      return 4;
    case eVMT_Double:
    case eVMT_Long:
      return 8;
    default:
      return 0;
  }
}

const VMDebugInfo* VM_FindDebugInfo(const VMBuffer* debugLines, int32_t offset) {
  if (debugLines == nullptr || debugLines->data == nullptr) return nullptr;
  const VMDebugInfo* entries = reinterpret_cast<const VMDebugInfo*>(debugLines->data);
  int32_t count = debugLines->size / 8;
  const VMDebugInfo* found = nullptr;
  for (int32_t i = 0; i < count && offset >= entries[i].codeOffset; ++i) found = &entries[i];
  return found;
}

// Debug-line text positions count UTF-8 characters, in both lookups below.

// Number of characters in text.
static int64_t SourceCharacters(const char* text) {
  int64_t chars = 0;
  for (const char* c = text; *c != 0;) {
    UTF8_Decode(&c);
    ++chars;
  }
  return chars;
}

// Walks the characters before position p (at most p of them): the number of
// line feeds among them and where the line holding character p starts.
static int32_t SourceLineStart(const char* text, int64_t p, const char** lineStart) {
  int32_t line = 0;
  const char* start = text;
  const char* c = text;
  for (int64_t i = 0; i < p && *c != 0; ++i) {
    if (UTF8_Decode(&c) == '\n') {
      ++line;
      start = c;
    }
  }
  if (lineStart != nullptr) *lineStart = start;
  return line;
}

int32_t VM_GetSourceLine(const VMDebugInfo* entry, const char* text) {
  if (entry == nullptr) return -1;
  if (text == nullptr) text = "";
  int64_t p = entry->textPosition;
  const int64_t chars = SourceCharacters(text);
  if (chars < p) p = chars - 1;
  if (p < 0) return -1;
  return SourceLineStart(text, p, nullptr);
}

const char* VM_GetSourceText(const VMDebugInfo* entry, const char* text) {
  static char s_Line[256];
  if (entry == nullptr) return "<unknown source line>";
  if (text == nullptr) text = "";

  int64_t p = entry->textPosition;
  const int64_t chars = SourceCharacters(text);
  if (p > chars - 1) p = chars - 1;
  const char* lineStart = text;
  SourceLineStart(text, p, &lineStart);

  const char* c = lineStart;
  char* out = s_Line;
  char* const end = s_Line + 255;
  while (*c != 0) {
    uint16_t ch = UTF8_Decode(&c);
    if (ch == '\r' || ch == 0) break;
    if (ch == '\n') {
      // The line ends at its line feed as well; a text that ends a line
      // without a carriage return must not run into the next line.
      break;
    }
    char encoded[4];
    char* e = encoded;
    UTF8_Encode(&e, ch);
    int n = static_cast<int>(e - encoded);
    if (out + n > end) break;
    memcpy(out, encoded, static_cast<size_t>(n));
    out += n;
  }
  *out = 0;
  return s_Line;
}
