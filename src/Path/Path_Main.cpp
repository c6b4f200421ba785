// The path table: the paths of the PATH chunk and those made at run time,
// by index, with their names.  Slots are never removed; deleting empties
// one.
#include <memory>

#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Path/Path_Class.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

// Starts null, and Path_Delete checks for null, so a delete made before the world installs a
// handler leaves every follower as it was.
void (*g_PathLeaveAll)(int32_t index) = nullptr;

namespace {

// g_Paths and g_PathNames run in parallel: same length, same index. A null path means the slot is
// empty, and an empty optional means the slot has no name.
std::vector<std::unique_ptr<CPath>> g_Paths;
std::vector<std::optional<std::string>> g_PathNames;

// Index 7 gives "__newpath7".
std::string NewPathName(size_t index) { return "__newpath" + std::to_string(index); }

}  // namespace

void Path_Reset() {
  g_Paths.clear();
  g_PathNames.clear();
  // Registered even though the table is now empty, so path constants resolve through Path_Find at
  // any time.
  g_ConstantResourceFinders[eCRK_Path] = Path_Find;
}

void Path_FreeAll() { Path_Reset(); }

bool Path_Load(uint32_t body, uint32_t size, const GameImage& image) {
  std::vector<uint32_t> list;
  if (!image.OffsetList(body, body + size, &list)) {
    Loader_Error("the PATH offset list is malformed");
    return false;
  }
  // The table is cleared and sized to the offset list before any record is read, so an error
  // further on leaves the paths read up to that point.
  g_Paths.clear();
  g_PathNames.clear();
  g_Paths.resize(list.size());
  g_PathNames.resize(list.size());
  for (size_t i = 0; i < list.size(); i++) {
    // A zero offset leaves the slot without a path or a name, so the paths after it keep their
    // file indices.
    if (list[i] == 0) continue;
    const char* name = nullptr;
    if (!image.StringField(list[i], &name)) {
      Loader_Error("path %zu: the name lies outside the file or is not terminated", i);
      return false;
    }
    auto path = std::make_unique<CPath>();
    if (!path->LoadFromChunk(list[i], image)) {
      Loader_Error("path %zu: the record or its points lie outside the file", i);
      return false;
    }
    g_Paths[i] = std::move(path);
    // A null name is kept as an empty string, which Path_Find("") then matches.
    g_PathNames[i] = std::string(name != nullptr ? name : "");
  }
  g_ConstantResourceFinders[eCRK_Path] = Path_Find;
  return true;
}

int32_t Path_Count() { return static_cast<int32_t>(g_Paths.size()); }

bool Path_Exists(int32_t index) {
  return index >= 0 && index < Path_Count() && g_Paths[static_cast<size_t>(index)] != nullptr;
}

CPath* Path_Get(int32_t index) { return Path_Exists(index) ? g_Paths[static_cast<size_t>(index)].get() : nullptr; }

const char* Path_GetName(int32_t index) {
  if (!Path_Exists(index) || !g_PathNames[static_cast<size_t>(index)].has_value()) return "<undefined>";
  return g_PathNames[static_cast<size_t>(index)]->c_str();
}

// A linear scan from index 0: with duplicate names the lowest index wins, and empty slots are
// passed over.
int32_t Path_Find(const char* name) {
  if (name == nullptr) return -1;
  for (size_t i = 0; i < g_Paths.size(); i++)
    if (g_Paths[i] != nullptr && g_PathNames[i].has_value() && *g_PathNames[i] == name) return static_cast<int32_t>(i);
  return -1;
}

// Always appends and never refills an emptied slot. With 3 slots, the new path gets index 3 and
// the name "__newpath3".
int32_t Path_Add() {
  const size_t index = g_Paths.size();
  g_Paths.push_back(std::make_unique<CPath>());
  g_PathNames.push_back(NewPathName(index));
  return static_cast<int32_t>(index);
}

bool Path_Delete(int32_t index) {
  if (!Path_Exists(index)) return false;
  g_Paths[static_cast<size_t>(index)].reset();
  g_PathNames[static_cast<size_t>(index)].reset();
  // A follower would otherwise keep an index that a later path_assign may
  // fill with another path.
  if (g_PathLeaveAll != nullptr) g_PathLeaveAll(index);
  return true;
}

int32_t Path_Duplicate(int32_t index) {
  if (!Path_Exists(index)) return -1;
  // The copy gets its own "__newpathN" name; the source's name is not copied.
  const int32_t copy = Path_Add();
  g_Paths[static_cast<size_t>(copy)]->Assign(*g_Paths[static_cast<size_t>(index)]);
  return copy;
}

bool Path_Assign(int32_t target, int32_t source) {
  // The target only has to be in range: an emptied slot is accepted and gets a fresh path, but its
  // name stays unset, so Path_GetName reports "<undefined>" for it and Path_Find skips it.
  if (!Path_Exists(source) || target < 0 || target >= Path_Count()) return false;
  if (target == source) {
    Error_ReportRunTime("ERROR: Can not assign a path to itself!", false);
    return false;
  }
  std::unique_ptr<CPath>& slot = g_Paths[static_cast<size_t>(target)];
  if (slot == nullptr) slot = std::make_unique<CPath>();
  slot->Assign(*g_Paths[static_cast<size_t>(source)]);
  return true;
}
