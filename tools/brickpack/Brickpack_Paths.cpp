// Paths in the game description and the PATH chunk: each path with its
// kind, closedness, smoothing precision and control points.  Path names are
// constants in all code.
#include <json-c/json.h>

#include <cmath>
#include <cstring>

#include "Brickpack.h"
#include "Code/Code_Constant.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// Set only by Pack_InstallPathNames; it stays null until then, and FindPathByName answers -1 while
// it is null.
const PackGame* g_PathNamingGame = nullptr;

// Scans the installed game's paths in order and returns the position of the match. Pack_ReadPaths
// rejects duplicate names, so at most one path can match. A missing game or a null name gives -1.
int32_t FindPathByName(const char* name) {
  if (g_PathNamingGame == nullptr || name == nullptr) return -1;
  for (size_t i = 0; i < g_PathNamingGame->paths.size(); i++)
    if (g_PathNamingGame->paths[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// Accepts JSON integers as well as doubles, and rejects NaN and infinities. *out is written only
// on success; the value narrows from double to float.
bool Number(json_object* value, float* out) {
  if (!json_object_is_type(value, json_type_int) && !json_object_is_type(value, json_type_double)) return false;
  const double v = json_object_get_double(value);
  if (!std::isfinite(v)) return false;
  *out = static_cast<float>(v);
  return true;
}

// A point: [x, y] or [x, y, speed]; the speed defaults to 100.
bool ReadPoint(json_object* entry, PackPathPoint* point) {
  if (!json_object_is_type(entry, json_type_array)) return false;
  const size_t n = json_object_array_length(entry);
  // With exactly two elements, point->speed is never written, so it keeps the value the
  // PackPathPoint was built with.
  if (n != 2 && n != 3) return false;
  if (!Number(json_object_array_get_idx(entry, 0), &point->x) || !Number(json_object_array_get_idx(entry, 1), &point->y))
    return false;
  // The || short-circuits, so a two-element array returns true without reading index 2.
  return n == 2 || Number(json_object_array_get_idx(entry, 2), &point->speed);
}

// Only "name" is required. Each other key is optional, and when absent it leaves the PackPath's
// initial value in place. The first bad member stops the read, with a message prefixed "path
// <name>: ".
bool ReadPath(json_object* entry, PackPath* path, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "name", &member) ||
      !json_object_is_type(member, json_type_string))
    return Pack_Fail(error, "a path must be an object with \"name\"");
  path->name = json_object_get_string(member);
  const std::string where = "path " + path->name + ": ";
  if (json_object_object_get_ex(entry, "smooth", &member)) {
    if (!json_object_is_type(member, json_type_boolean)) return Pack_Fail(error, where + "\"smooth\" must be true or false");
    // "smooth": true becomes kind 1 and false becomes kind 0.
    path->kind = json_object_get_boolean(member) ? 1 : 0;
  }
  if (json_object_object_get_ex(entry, "closed", &member)) {
    if (!json_object_is_type(member, json_type_boolean)) return Pack_Fail(error, where + "\"closed\" must be true or false");
    path->closed = json_object_get_boolean(member);
  }
  if (json_object_object_get_ex(entry, "precision", &member)) {
    if (!json_object_is_type(member, json_type_int)) return Pack_Fail(error, where + "\"precision\" must be an integer");
    const int64_t precision = json_object_get_int64(member);
    // The range is checked on the 64-bit value before narrowing, so a huge value such as 2^40 is
    // rejected instead of wrapping into 0..8.
    if (precision < 0 || precision > 8) return Pack_Fail(error, where + "\"precision\" must be 0 to 8");
    path->precision = static_cast<int32_t>(precision);
  }
  if (json_object_object_get_ex(entry, "points", &member)) {
    if (!json_object_is_type(member, json_type_array)) return Pack_Fail(error, where + "\"points\" must be an array");
    // Points are appended in array order. A failing entry is reported by its zero-based index; the
    // caller then discards the partly filled path.
    for (size_t i = 0; i < json_object_array_length(member); i++) {
      PackPathPoint point;
      if (!ReadPoint(json_object_array_get_idx(member, i), &point))
        return Pack_Fail(error, where + "point " + std::to_string(i) + " must be [x, y] or [x, y, speed] with numbers");
      path->points.push_back(point);
    }
  }
  return true;
}

// Copies the float's bit pattern into a uint32_t with memcpy and writes it as one 32-bit word.
void PutFloat(GameFileWriter& w, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof(bits));
  w.U32(bits);
}

}  // namespace

// A path's position in game->paths becomes its index, both for name lookups and in the PATH chunk.
// The duplicate check compares each new name against every earlier one. On failure, the paths
// already read stay in the game.
bool Pack_ReadPaths(json_object* paths, PackGame* game, std::string* error) {
  if (!json_object_is_type(paths, json_type_array)) return Pack_Fail(error, "\"paths\" must be an array");
  for (size_t i = 0; i < json_object_array_length(paths); i++) {
    PackPath path;
    if (!ReadPath(json_object_array_get_idx(paths, i), &path, error)) return false;
    for (const PackPath& earlier : game->paths)
      if (earlier.name == path.name) return Pack_Fail(error, "two paths are named " + path.name);
    game->paths.push_back(path);
  }
  return true;
}

// Keeps only the address of game, so the game must outlive every later constant lookup. Paths
// added after this call are still found.
void Pack_InstallPathNames(const PackGame& game) {
  g_PathNamingGame = &game;
  g_ConstantResourceFinders[eCRK_Path] = FindPathByName;
}

// Each PATH record holds the name, then kind, closed (0/1), precision and point count, then x, y
// and speed as float bits per point. For example, 3 points add 36 bytes after the 16 bytes of
// fields.
void Pack_WritePaths(const PackGame& game, GameFileWriter& w) {
  w.BeginChunk("PATH");
  const std::vector<int> records = w.OffsetList(game.paths.size());
  for (size_t i = 0; i < game.paths.size(); i++) {
    const PackPath& path = game.paths[i];
    // Placing label i here is what makes entry i of the offset list point at this record.
    w.Place(records[i]);
    w.Name(path.name);
    w.I32(path.kind);
    w.I32(path.closed ? 1 : 0);
    w.I32(path.precision);
    w.I32(static_cast<int32_t>(path.points.size()));
    for (const PackPathPoint& point : path.points) {
      PutFloat(w, point.x);
      PutFloat(w, point.y);
      PutFloat(w, point.speed);
    }
  }
  w.EndChunk();
}
