/*
 * Keeps one run-wide table of user variable names: a name's id is kUserVariableBase plus its
 * position in a vector, and a hash map gives the reverse lookup. Code_Variable_Id asks the
 * built-in registry first, so a registered built-in name never enters this table through it. Add
 * and Find use only the user table. Free empties both structures, so ids given out before it stop
 * resolving until names are added again.
 */
#include "Variable/Code_Variable.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "Variable/Variable_Main.h"

namespace {

// Names in id order, and an index from name to id.  Lookups give exactly
// what a scan of the table in order would: names are unique in it.
std::vector<std::string>& Names() {
  static std::vector<std::string> names;
  return names;
}
std::unordered_map<std::string, int32_t>& Index() {
  static std::unordered_map<std::string, int32_t> index;
  return index;
}

}  // namespace

int32_t Code_Variable_Id(const char* name) {
  int32_t builtin = Variable_BuiltIn_Find(name);
  if (builtin >= 0) return builtin;
  return Code_Variable_Add(name);
}

int32_t Code_Variable_Add(const char* name) {
  if (name == nullptr) name = "";
  auto it = Index().find(name);
  if (it != Index().end()) return it->second;
  // The id comes from the size before the push: with 3 names stored, the new name gets 100003.
  int32_t id = kUserVariableBase + static_cast<int32_t>(Names().size());
  Names().emplace_back(name);
  Index().emplace(name, id);
  return id;
}

int32_t Code_Variable_Find(const char* name) {
  if (name == nullptr) return -1;
  auto it = Index().find(name);
  return it == Index().end() ? -1 : it->second;
}

const char* Code_Variable_Name(int32_t id) {
  int64_t index = static_cast<int64_t>(id) - kUserVariableBase;
  // Widened to 64 bits so that no id can wrap around: id 5 gives index -99995, which takes the
  // fallback text.
  if (index < 0 || index >= static_cast<int64_t>(Names().size())) return "<unknown variable>";
  return Names()[static_cast<size_t>(index)].c_str();
}

const char* Code_Variable_FullName(int32_t id) {
  if (id < kUserVariableBase) return Variable_BuiltIn_Name(id);
  return Code_Variable_Name(id);
}

int32_t Code_Variable_Count() { return static_cast<int32_t>(Names().size()); }

void Code_Variable_Free() {
  Names().clear();
  Index().clear();
}
