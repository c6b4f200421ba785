// The built-in function table and name lookup.
#include "Code/Code_Function.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "Platform/MemoryManager.h"

// Keeps the built-in functions in a growable table of rows, each holding a fixed-size name, a
// handler and an argument count, and resolves names and ids for the compiler and the loader.
// Code_Function_Find tries the installed script lookup, then the extension lookup, then the
// built-in name index, so a script or extension name hides a built-in one. Script and extension
// hits come back offset by SCRIPT_ID_BASE or EXTENSION_ID_BASE. Code_Function_Free empties both
// the table and the index.
FunctionEntry* g_FunctionTable = nullptr;
ExtensionCalls g_ExtensionCalls;
int32_t g_FunctionCount = 0;
int32_t g_FunctionCapacity = 0;

namespace {

FunctionNameLookup s_ScriptFind = nullptr;
FunctionNameLookup s_ExtensionFind = nullptr;
FunctionArgCountLookup s_ExtensionArgCount = nullptr;

// Name lookups run for every call the compiler and the loader meet, over
// more than 1,600 rows.  The index maps each stored name to its first row,
// which is exactly what a scan from row 0 would find.  It never iterates.
std::unordered_map<std::string, int32_t>& NameIndex() {
  // Created on first call and never destroyed, so it stays usable while other statics are
  // destroyed.
  static auto* index = new std::unordered_map<std::string, int32_t>();
  return *index;
}

}  // namespace

FunctionEntry* Code_Function_Add(const char* name, FunctionHandler handler, int32_t argc) {
  // A full table grows by FUNCTION_TABLE_GROWTH rows at a time.
  if (g_FunctionCount >= g_FunctionCapacity) {
    int32_t capacity = g_FunctionCapacity + FUNCTION_TABLE_GROWTH;
    MemoryManager::SetLength(&g_FunctionTable, capacity, __FILE__, __LINE__);
    g_FunctionCapacity = capacity;
  }
  FunctionEntry* row = &g_FunctionTable[g_FunctionCount];
  std::memset(row->name, 0, sizeof row->name);
  // Longer names are cut to the field, and the index key is the cut name, so a lookup with the
  // full long name misses. A null name stores "".
  if (name != nullptr) std::strncpy(row->name, name, sizeof row->name - 1);
  row->handler = handler;
  row->argc = argc;
  NameIndex().emplace(row->name, g_FunctionCount);  // keeps the first row of a name
  ++g_FunctionCount;
  return row;
}

bool Code_Function_Find(const char* name, int32_t* id) {
  *id = -1;
  // *id stays -1 on every failure, including null and empty names.
  if (name == nullptr || name[0] == '\0') return false;
  if (s_ScriptFind != nullptr) {
    int32_t index = s_ScriptFind(name);
    if (index >= 0) {
      *id = SCRIPT_ID_BASE + index;
      return true;
    }
  }
  if (s_ExtensionFind != nullptr) {
    int32_t index = s_ExtensionFind(name);
    if (index >= 0) {
      *id = EXTENSION_ID_BASE + index;
      return true;
    }
  }
  auto it = NameIndex().find(name);
  if (it == NameIndex().end()) return false;
  *id = it->second;
  return true;
}

int32_t Code_Function_GetArgCount(int32_t id) {
  // Extension ids are tested before script ids. Scripts answer -1, and an unknown id or a missing
  // extension lookup answers -100.
  if (id >= EXTENSION_ID_BASE) {
    return s_ExtensionArgCount != nullptr ? s_ExtensionArgCount(id - EXTENSION_ID_BASE) : -100;
  }
  if (id >= SCRIPT_ID_BASE) return -1;
  if (id >= 0 && id < g_FunctionCount) return g_FunctionTable[id].argc;
  return -100;
}

bool Code_Function_Get(int32_t id, const char** name, FunctionHandler* handler, int32_t* argc) {
  // Only ids inside the table are read; null out pointers are skipped.
  if (id < 0 || id >= g_FunctionCount) return false;
  const FunctionEntry& row = g_FunctionTable[id];
  if (name != nullptr) *name = row.name;
  if (handler != nullptr) *handler = row.handler;
  if (argc != nullptr) *argc = row.argc;
  return true;
}

void Code_Function_Free() {
  MemoryManager::Free(g_FunctionTable);
  g_FunctionTable = nullptr;
  g_FunctionCount = 0;
  g_FunctionCapacity = 0;
  // The index is cleared together with the table, so no name maps to a freed row.
  NameIndex().clear();
}

void Code_Function_SetScriptLookup(FunctionNameLookup find) { s_ScriptFind = find; }

void Code_Function_SetExtensionLookup(FunctionNameLookup find, FunctionArgCountLookup argCount) {
  s_ExtensionFind = find;
  s_ExtensionArgCount = argCount;
}
