// Extension packages in the game description and the EXTN chunk: per
// package its folder, name and files; per file its name, final and init
// functions, kind and functions; per function its name, id, call kind,
// result kind, external name and argument kinds.  The chunk carries no
// constants and no script texts.
//
// While the game's code is compiled, the packages' functions are found by
// name as the runner finds them (the first package that has the name, the
// maker's own packages left out) and their argument counts are checked.
#include <json-c/json.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Brickpack.h"
#include "Code/Code_Function.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// This is the largest id that can be added to EXTENSION_ID_BASE without passing INT32_MAX.
constexpr int32_t kMaxCallableId = INT32_MAX - EXTENSION_ID_BASE;
constexpr char kMakerFolder[] = "TobuGames";

// Set by Pack_InstallExtensionNames. Until then, both lookups find nothing.
const PackGame* g_ExtensionGame = nullptr;

// Callable ids are 0..kMaxCallableId, so EXTENSION_ID_BASE + id always fits in int32_t.
bool Callable(int32_t id) { return id >= 0 && id <= kMaxCallableId; }

// The packages as preparation leaves them.
template <typename Visit>
void ForEachPackage(Visit visit) {
  if (g_ExtensionGame == nullptr) return;
  for (const PackExtension& package : g_ExtensionGame->extensions)
    if (package.present && package.folder != kMakerFolder) visit(package);
}

// The first function of a package (in file order) that matches.
template <typename Match>
const PackExtensionFunction* FindIn(const PackExtension& package, Match match) {
  for (const PackExtensionFile& file : package.files) {
    if (!file.present) continue;
    for (const PackExtensionFunction& function : file.functions)
      if (match(function)) return &function;
  }
  return nullptr;
}

// Returns the id of the first matching function in the first package that has one. A match whose
// id is not Callable does not stop the search, so a later package can still supply the name. It
// returns -1 when no package yields a callable match.
int32_t FindExtensionFunction(const char* name) {
  int32_t id = -1;
  ForEachPackage([&](const PackExtension& package) {
    if (id >= 0) return;
    const PackExtensionFunction* f = FindIn(package, [&](const PackExtensionFunction& g) { return g.name == name; });
    if (f != nullptr && Callable(f->id)) id = f->id;
  });
  return id;
}

// Finds the function with this id in the first package that has one, and returns its number of
// argument kinds. It returns -100 when no searched package has the id.
int32_t ExtensionArgCount(int32_t id) {
  bool found = false, decided = false;
  int32_t count = -100;
  ForEachPackage([&](const PackExtension& package) {
    if (decided) return;
    const PackExtensionFunction* f = FindIn(package, [&](const PackExtensionFunction& g) { return g.id == id; });
    if (f == nullptr) return;
    found = true;
    count = static_cast<int32_t>(f->args.size());
    decided = true;  // the builder writes no negative counts
  });
  return found ? count : -100;
}

// A missing member leaves *out as it is, which is why callers preset defaults such as external =
// name and folder = name. The where prefix puts the entry's context in front of the message.
bool Text(json_object* entry, const char* key, std::string* out, std::string* error, const std::string& where) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(entry, key, &member)) return true;
  if (!json_object_is_type(member, json_type_string))
    return Pack_Fail(error, where + "\"" + key + "\" must be a text");
  *out = json_object_get_string(member);
  return true;
}

// Fails on values that are not integers or fall outside int32, and leaves *out unchanged in both
// cases.
bool Integer(json_object* member, int32_t* out) {
  if (!json_object_is_type(member, json_type_int)) return false;
  const int64_t value = json_object_get_int64(member);
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// A kind: one of the words, or any integer (stored as given).
bool Kind(json_object* member, int32_t* out, std::initializer_list<std::pair<const char*, int32_t>> words) {
  // Words match exactly and case-sensitively. A string that is not in the list fails rather than
  // being read as a number. For example, with the convention words "stdcall" stores 11, while the
  // integer 7 stores 7.
  if (json_object_is_type(member, json_type_string)) {
    for (const auto& word : words) {
      if (std::strcmp(json_object_get_string(member), word.first) == 0) {
        *out = word.second;
        return true;
      }
    }
    return false;
  }
  return Integer(member, out);
}

bool ReadFunction(json_object* entry, int32_t* nextId, PackExtensionFunction* function, std::string* error,
                  const std::string& where) {
  json_object* member = nullptr;
  if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "name", &member) ||
      !json_object_is_type(member, json_type_string))
    return Pack_Fail(error, where + "a function must be an object with a \"name\"");
  function->name = json_object_get_string(member);
  const std::string here = where + "function \"" + function->name + "\": ";
  function->external = function->name;
  if (!Text(entry, "external", &function->external, error, here)) return false;
  // An id defaults to the running counter, which always moves past the largest id seen. Three
  // functions with no id, then id 10, then no id get 0, 10 and 11. An explicit id 3 after that
  // leaves the counter at 12.
  function->id = *nextId;
  if (json_object_object_get_ex(entry, "id", &member) && !Integer(member, &function->id))
    return Pack_Fail(error, here + "\"id\" must be a 32-bit integer");
  // At INT32_MAX the bump is skipped because id + 1 would overflow, so the counter stays where it
  // was.
  if (function->id < INT32_MAX) *nextId = std::max(*nextId, function->id + 1);
  // When "convention" or "result" is omitted, kind and result keep their PackExtensionFunction
  // defaults.
  if (json_object_object_get_ex(entry, "convention", &member) &&
      !Kind(member, &function->kind, {{"cdecl", 12}, {"stdcall", 11}}))
    return Pack_Fail(error, here + "\"convention\" must be \"cdecl\", \"stdcall\" or an integer");
  if (json_object_object_get_ex(entry, "result", &member) &&
      !Kind(member, &function->result, {{"string", 1}, {"real", 2}}))
    return Pack_Fail(error, here + "\"result\" must be \"real\", \"string\" or an integer");
  if (json_object_object_get_ex(entry, "args", &member)) {
    if (!json_object_is_type(member, json_type_array)) return Pack_Fail(error, here + "\"args\" must be an array");
    for (size_t i = 0; i < json_object_array_length(member); i++) {
      // Each entry of "args" becomes one stored kind. The array's length is what ExtensionArgCount
      // later reports.
      int32_t kind = 2;
      if (!Kind(json_object_array_get_idx(member, i), &kind, {{"string", 1}, {"real", 2}}))
        return Pack_Fail(error, here + "each argument kind must be \"real\", \"string\" or an integer");
      function->args.push_back(kind);
    }
  }
  return true;
}

bool ReadFile(json_object* entry, int32_t* nextId, PackExtensionFile* file, std::string* error,
              const std::string& where) {
  // A null entry stays in the list as an absent file, which keeps the positions of the other
  // files. It is written as a zero offset.
  if (json_object_is_type(entry, json_type_null)) {
    file->present = false;
    return true;
  }
  if (!json_object_is_type(entry, json_type_object)) return Pack_Fail(error, where + "a file must be an object or null");
  // The file name is read before "here" is built, so an entry without "file" shows an empty name
  // in later messages.
  if (!Text(entry, "file", &file->file, error, where)) return false;
  const std::string here = where + "file \"" + file->file + "\": ";
  if (!Text(entry, "init", &file->init, error, here) || !Text(entry, "final", &file->final, error, here)) return false;
  json_object* member = nullptr;
  if (json_object_object_get_ex(entry, "kind", &member) &&
      !Kind(member, &file->kind, {{"library", 1}, {"script", 2}, {"empty", 3}, {"data", 4}}))
    return Pack_Fail(error, here + "\"kind\" must be \"library\", \"script\", \"empty\", \"data\" or an integer");
  if (json_object_object_get_ex(entry, "functions", &member)) {
    if (!json_object_is_type(member, json_type_array)) return Pack_Fail(error, here + "\"functions\" must be an array");
    for (size_t i = 0; i < json_object_array_length(member); i++) {
      PackExtensionFunction function;
      if (!ReadFunction(json_object_array_get_idx(member, i), nextId, &function, error, here)) return false;
      file->functions.push_back(function);
    }
  }
  return true;
}

bool ReadPackage(json_object* entry, int32_t* nextId, PackExtension* package, std::string* error) {
  // A null package is kept as absent, for the same position-keeping reason as null files. Neither
  // the lookups nor the writer read any further into it.
  if (json_object_is_type(entry, json_type_null)) {
    package->present = false;
    return true;
  }
  json_object* member = nullptr;
  if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "name", &member) ||
      !json_object_is_type(member, json_type_string))
    return Pack_Fail(error, "an extension package must be null or an object with a \"name\"");
  package->name = json_object_get_string(member);
  const std::string where = "extension \"" + package->name + "\": ";
  package->folder = package->name;
  if (!Text(entry, "folder", &package->folder, error, where)) return false;
  if (json_object_object_get_ex(entry, "files", &member)) {
    if (!json_object_is_type(member, json_type_array)) return Pack_Fail(error, where + "\"files\" must be an array");
    for (size_t i = 0; i < json_object_array_length(member); i++) {
      PackExtensionFile file;
      if (!ReadFile(json_object_array_get_idx(member, i), nextId, &file, error, where)) return false;
      package->files.push_back(file);
    }
  }
  return true;
}

}  // namespace

bool Pack_ReadExtensions(json_object* extensions, PackGame* game, std::string* error) {
  if (!json_object_is_type(extensions, json_type_array)) return Pack_Fail(error, "\"extensions\" must be an array");
  // A single counter runs across every package and file, so default ids follow the order in which
  // the description lists functions. Explicit ids can still collide with default ones.
  int32_t nextId = 0;
  for (size_t i = 0; i < json_object_array_length(extensions); i++) {
    PackExtension package;
    if (!ReadPackage(json_object_array_get_idx(extensions, i), &nextId, &package, error)) return false;
    game->extensions.push_back(package);
  }
  return true;
}

// Must run after the extensions are read and before the game's code is compiled. The game must
// stay alive as long as the compiler may call these lookups.
void Pack_InstallExtensionNames(const PackGame& game) {
  g_ExtensionGame = &game;
  Code_Function_SetExtensionLookup(FindExtensionFunction, ExtensionArgCount);
}

// Unlike the compiler lookups, this search also covers the maker's folder. A name is returned only
// when Code_Function_Find resolves it to EXTENSION_ID_BASE + id. A function hidden by another
// entry of the same name therefore yields an empty string.
std::string Pack_ExtensionCallName(const PackGame& game, int32_t id) {
  for (const PackExtension& package : game.extensions) {
    if (!package.present) continue;
    for (const PackExtensionFile& file : package.files) {
      if (!file.present) continue;
      for (const PackExtensionFunction& function : file.functions) {
        int32_t found = -1;
        if (function.id == id && Code_Function_Find(function.name.c_str(), &found) &&
            found == EXTENSION_ID_BASE + id)
          return function.name;
      }
    }
  }
  return std::string();
}

void Pack_WriteExtensions(const PackGame& game, GameFileWriter& w) {
  w.BeginChunk("EXTN");
  // Null entries are offsets of 0; the others are placed after the list.
  auto list = [&](size_t count, auto present) {
    w.I32(static_cast<int32_t>(count));
    std::vector<int> labels(count, -1);
    for (size_t i = 0; i < count; i++) {
      if (present(i)) {
        labels[i] = w.NewLabel();
        w.Offset(labels[i]);
      } else {
        w.U32(0);
      }
    }
    return labels;
  };
  const std::vector<int> packages =
      list(game.extensions.size(), [&](size_t i) { return game.extensions[i].present; });
  // Each package's names and file list are placed right after its own label, and each file's
  // fields and function list right after the file's label. As a result, every label handed out by
  // list is placed exactly once, in order.
  for (size_t p = 0; p < game.extensions.size(); p++) {
    const PackExtension& package = game.extensions[p];
    if (!package.present) continue;
    w.Place(packages[p]);
    w.Name(package.folder);
    w.Name(package.name);
    const std::vector<int> files = list(package.files.size(), [&](size_t i) { return package.files[i].present; });
    for (size_t f = 0; f < package.files.size(); f++) {
      const PackExtensionFile& file = package.files[f];
      if (!file.present) continue;
      w.Place(files[f]);
      w.Name(file.file);
      w.Name(file.final);
      w.Name(file.init);
      w.I32(file.kind);
      // Functions have no absent form, so every function gets an offset.
      const std::vector<int> functions = list(file.functions.size(), [](size_t) { return true; });
      for (size_t k = 0; k < file.functions.size(); k++) {
        const PackExtensionFunction& function = file.functions[k];
        w.Place(functions[k]);
        w.Name(function.name);
        w.I32(function.id);
        w.I32(function.kind);
        w.I32(function.result);
        w.Name(function.external);
        // The argument count comes before the kinds, and each kind is written as one I32.
        w.I32(static_cast<int32_t>(function.args.size()));
        for (int32_t kind : function.args) w.I32(kind);
      }
    }
  }
  w.EndChunk();
}
