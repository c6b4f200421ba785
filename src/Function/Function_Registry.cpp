// The registry built-ins: a key-value store that lives in memory for the run
// of the process.  Keys match without regard to case and keep the spelling
// first written; values are texts (reals are stored formatted with "%f").
// The _ext variants and registry_set_root do nothing on this platform.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Function/Function_File.h"
#include "Platform/MemoryManager.h"

namespace {

// The store is a singly linked list with head and tail pointers. Write either finds an existing
// node or appends a new one at the tail, so entries keep the order of first writes. Every lookup
// goes through Find's linear scan. Keys and values are private copies made with MEM_ALLOC and
// released with MemoryManager::Free, both on overwrite and in Registry_Free, which empties the
// list so it can be used again.
struct RegistryNode {
  char* key;
  char* value;
  RegistryNode* next;
};

struct Registry {
  RegistryNode* head = nullptr;
  RegistryNode* tail = nullptr;
} g_Registry;

// A failed allocation gives null. The node then keeps that null, and Read treats a null value as
// absent.
char* Copy(const char* text) {
  size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(length + 1), true));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

// The first key that matches without regard to case wins; since Write never adds a duplicate,
// there is at most one match.
RegistryNode* Find(const char* key) {
  for (RegistryNode* node = g_Registry.head; node != nullptr; node = node->next)
    if (strcasecmp(node->key, key) == 0) return node;
  return nullptr;
}

void Write(const char* key, const char* value) {
  RegistryNode* node = Find(key);
  if (node == nullptr) {
    // A new node is made only when no key matches, so later writes of "Score" and "SCORE" reuse
    // the node and keep the first spelling.
    node = new RegistryNode{Copy(key), nullptr, nullptr};
    if (g_Registry.tail == nullptr)
      g_Registry.head = node;
    else
      g_Registry.tail->next = node;
    g_Registry.tail = node;
  }
  // The old text is released before the new copy is stored, so each write replaces the value.
  MemoryManager::Free(node->value);
  node->value = Copy(value);
}

// Keys are texts; a real names no entry.
const char* KeyArgument(int argc, const CValue* args) {
  // At least one argument is needed, and it must be of text kind.
  return argc >= 1 && args[0].kind == VALUE_STRING ? args[0].Text() : nullptr;
}

const char* Read(int argc, const CValue* args) {
  const char* key = KeyArgument(argc, args);
  RegistryNode* node = key != nullptr ? Find(key) : nullptr;
  // Null covers a missing or non-text key, an unknown key and a value whose copy failed.
  return node != nullptr && node->value != nullptr ? node->value : nullptr;
}


}  // namespace

void Registry_Free() {
  // The next pointer is saved before the node is deleted.
  for (RegistryNode* node = g_Registry.head; node != nullptr;) {
    RegistryNode* next = node->next;
    MemoryManager::Free(node->key);
    MemoryManager::Free(node->value);
    delete node;
    node = next;
  }
  // Resetting head and tail lets later writes start again from an empty list.
  g_Registry = Registry{};
}

void F_RegistryWriteString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  const char* key = KeyArgument(argc, args);
  // A real value is no text: it is stored as the empty text.
  if (key != nullptr && argc >= 2) Write(key, args[1].kind == VALUE_STRING ? args[1].Text() : "");
}

void F_RegistryWriteReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  const char* key = KeyArgument(argc, args);
  if (key == nullptr || argc < 2) return;
  char text[512];
  // For example, 2.5 is stored as "2.500000", and 0.0000004 becomes "0.000000", which reads back
  // as 0.
  std::snprintf(text, sizeof text, "%f", args[1].val);
  Write(key, text);
}

void F_RegistryReadString(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(Read(argc, args));
}

void F_RegistryReadReal(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* value = Read(argc, args);
  // A missing entry answers 0. A text with no leading number, such as one written by
  // registry_write_string, also gives 0 from strtod.
  result.SetReal(value != nullptr ? std::strtod(value, nullptr) : 0.0);
}

void F_RegistryExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* key = KeyArgument(argc, args);
  // This answers 1 even when the stored value is null, which Read treats as absent.
  result.SetReal(key != nullptr && Find(key) != nullptr ? 1.0 : 0.0);
}

void F_RegistryWriteStringExt(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(0.0); }
void F_RegistryWriteRealExt(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(0.0); }
void F_RegistryReadStringExt(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetString(""); }
void F_RegistryReadRealExt(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(0.0); }
void F_RegistryExistsExt(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(0.0); }
void F_RegistrySetRoot(CValue& result, CInstance*, CInstance*, int, CValue*) { result.SetReal(0.0); }
