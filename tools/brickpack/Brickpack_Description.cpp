/*
 * Loads a game description from a JSON file into a PackGame. Pack_ReadDescription reads the whole
 * file, parses it with json-c and hands the root object and the file's folder to ReadDescription,
 * then releases the parsed tree. ReadDescription fills the top-level fields through a Reader,
 * which writes any failure message into the caller's error string, and passes the sprites,
 * backgrounds, objects, time lines, fonts, paths, sounds, extensions and rooms sections to their
 * own readers. Every step returns false at the first problem, so the PackGame can be left partly
 * filled. Files named by scripts and other sections are read relative to the description's folder.
 */
#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Brickpack.h"

// Reads the file as raw bytes, so line ends are not translated. It returns false only when the
// file cannot be opened, and then leaves *out untouched.
bool Pack_ReadText(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

// Stores the message and returns false, so a caller can report and fail in a single return
// statement.
bool Pack_Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

namespace {

// Keeps the trailing slash so a file name can be appended directly. "games/demo/game.json" gives
// "games/demo/", while a bare "game.json" gives an empty folder, so its files resolve against the
// current directory.
std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Typed member reads: a missing member keeps the default, a member of the
// wrong type is an error.
struct Reader {
  std::string* error;
  // A missing required member sets an error and fails. A missing optional member returns true with
  // *out unchanged.
  bool String(json_object* obj, const char* key, std::string* out, bool required = false) {
    json_object* member = nullptr;
    if (!json_object_object_get_ex(obj, key, &member)) {
      if (required) *error = std::string("\"") + key + "\" is missing";
      return !required;
    }
    if (!json_object_is_type(member, json_type_string)) {
      *error = std::string("\"") + key + "\" must be a string";
      return false;
    }
    *out = json_object_get_string(member);
    return true;
  }
  bool Int(json_object* obj, const char* key, int64_t* out) {
    json_object* member = nullptr;
    if (!json_object_object_get_ex(obj, key, &member)) return true;
    if (!json_object_is_type(member, json_type_int)) {
      *error = std::string("\"") + key + "\" must be an integer";
      return false;
    }
    *out = json_object_get_int64(member);
    return true;
  }
  bool Bool(json_object* obj, const char* key, bool* out) {
    json_object* member = nullptr;
    if (!json_object_object_get_ex(obj, key, &member)) return true;
    if (!json_object_is_type(member, json_type_boolean)) {
      *error = std::string("\"") + key + "\" must be true or false";
      return false;
    }
    *out = json_object_get_boolean(member) != 0;
    return true;
  }
  template <typename T>
  bool Number(json_object* obj, const char* key, T* out, int64_t low, int64_t high) {
    // Starting from the current *out means a missing member is not skipped: the default itself is
    // checked against low..high and stored back. For example, a texture_page_size of 32 fails
    // because the low bound is 64, while 2048 is stored.
    int64_t value = static_cast<int64_t>(*out);
    if (!Int(obj, key, &value)) return false;
    if (value < low || value > high) {
      *error = std::string("\"") + key + "\" is out of range";
      return false;
    }
    *out = static_cast<T>(value);
    return true;
  }
};

bool ReadOptions(json_object* options, PackGame* game, Reader& r) {
  if (!json_object_is_type(options, json_type_object)) {
    *r.error = "\"options\" must be an object";
    return false;
  }
  // The && chain stops at the first failing member, and that member's message stays in *error.
  // window_color is limited to 0..0xFFFFFF and flags to the unsigned 32-bit range.
  return r.Bool(options, "fullscreen", &game->fullScreen) && r.Bool(options, "new_audio", &game->newAudio) &&
         r.Bool(options, "show_cursor", &game->showCursor) &&
         r.Number(options, "window_color", &game->windowColor, 0, 0xFFFFFF) &&
         r.Bool(options, "set_display_mode", &game->setDisplayMode) &&
         r.Bool(options, "all_errors_fatal", &game->allErrorsFatal) &&
         r.Bool(options, "error_on_unset_variable", &game->errorOnUnsetVariable) &&
         r.Bool(options, "create_event_first", &game->createEventFirst) &&
         r.Number(options, "flags", &game->optionFlags, 0, 0xFFFFFFFFll);
}

bool ReadDescription(json_object* root, const std::string& folder, PackGame* game, std::string* error) {
  Reader r{error};
  if (!json_object_is_type(root, json_type_object)) {
    *error = "the description must be a JSON object";
    return false;
  }
  // Only "name" is required here. data_version must be 1 to 13, game_id and steam_app_id must fit
  // a signed 32-bit value, and texture_page_size must be 64 to 16384.
  if (!r.String(root, "name", &game->name, true) || !r.String(root, "display_name", &game->displayName) ||
      !r.String(root, "config", &game->configName) || !r.Number(root, "data_version", &game->dataVersion, 1, 13) ||
      !r.Number(root, "game_id", &game->gameId, INT32_MIN, INT32_MAX) || !r.Bool(root, "debug", &game->debug) ||
      !r.Number(root, "steam_app_id", &game->steamAppId, INT32_MIN, INT32_MAX) ||
      !r.Number(root, "texture_page_size", &game->texturePageSize, 64, 16384))
    return false;
  // A name that is present but empty passes the String read, so it is rejected here.
  if (game->name.empty()) {
    *error = "\"name\" is empty";
    return false;
  }
  if (game->displayName.empty()) game->displayName = game->name;
  // Both values are read before this check, so their order in the JSON does not matter. Any
  // nonzero Steam id combined with a data_version below 13 fails.
  if (game->steamAppId != 0 && game->dataVersion < 13) {
    *error = "\"steam_app_id\" needs \"data_version\" 13";
    return false;
  }

  json_object* member = nullptr;
  // "window" is optional. Its width and height each take 1..16384, and a missing one keeps the
  // value already in the game.
  if (json_object_object_get_ex(root, "window", &member)) {
    if (!json_object_is_type(member, json_type_object) ||
        !r.Number(member, "width", &game->windowWidth, 1, 16384) ||
        !r.Number(member, "height", &game->windowHeight, 1, 16384)) {
      // A message already set by the width or height read is kept. Otherwise a window that is not
      // an object gets this generic message.
      if (error->empty()) *error = "\"window\" must be an object";
      return false;
    }
  }
  if (json_object_object_get_ex(root, "options", &member) && !ReadOptions(member, game, r)) return false;
  if (json_object_object_get_ex(root, "constants", &member)) {
    if (!json_object_is_type(member, json_type_object)) {
      *error = "\"constants\" must be an object of texts";
      return false;
    }
    // Constants are stored as name/text pairs in the order json-c iterates the object's members.
    json_object_object_foreach(member, key, value) {
      if (!json_object_is_type(value, json_type_string)) {
        *error = std::string("constant \"") + key + "\" must be a text";
        return false;
      }
      game->constants.emplace_back(key, json_object_get_string(value));
    }
  }
  if (json_object_object_get_ex(root, "scripts", &member)) {
    if (!json_object_is_type(member, json_type_array)) {
      *error = "\"scripts\" must be an array";
      return false;
    }
    for (size_t i = 0; i < json_object_array_length(member); i++) {
      json_object* entry = json_object_array_get_idx(member, i);
      PackScript script;
      if (!json_object_is_type(entry, json_type_object) || !r.String(entry, "name", &script.name, true) ||
          !r.String(entry, "file", &script.file, true)) {
        if (error->empty()) *error = "a script must be an object with \"name\" and \"file\"";
        return false;
      }
      // The script text is read now, relative to the description's folder, so one unreadable
      // script file fails the whole load.
      if (!Pack_ReadText(folder + script.file, &script.text)) {
        *error = "cannot read " + folder + script.file;
        return false;
      }
      game->scripts.push_back(script);
    }
  }
  // Each of these sections is optional. When present, its own reader checks the section's type and
  // writes its own error message.
  if (json_object_object_get_ex(root, "sprites", &member) && !Pack_ReadSprites(member, folder, game, error))
    return false;
  if (json_object_object_get_ex(root, "backgrounds", &member) &&
      !Pack_ReadBackgrounds(member, folder, game, error))
    return false;
  if (json_object_object_get_ex(root, "objects", &member) && !Pack_ReadObjects(member, folder, game, error))
    return false;
  if (json_object_object_get_ex(root, "timelines", &member) && !Pack_ReadTimeLines(member, folder, game, error))
    return false;
  if (json_object_object_get_ex(root, "fonts", &member) && !Pack_ReadFonts(member, folder, game, error)) return false;
  if (json_object_object_get_ex(root, "paths", &member) && !Pack_ReadPaths(member, game, error)) return false;
  if (json_object_object_get_ex(root, "sounds", &member) && !Pack_ReadSounds(member, folder, game, error))
    return false;
  if (json_object_object_get_ex(root, "extensions", &member) && !Pack_ReadExtensions(member, game, error))
    return false;
  if (json_object_object_get_ex(root, "rooms", &member)) {
    if (!json_object_is_type(member, json_type_array)) {
      *error = "\"rooms\" must be an array";
      return false;
    }
    for (size_t i = 0; i < json_object_array_length(member); i++) {
      json_object* entry = json_object_array_get_idx(member, i);
      PackRoom room;
      if (!json_object_is_type(entry, json_type_object) || !r.String(entry, "name", &room.name, true)) {
        if (error->empty()) *error = "a room must be an object with \"name\"";
        return false;
      }
      // The room reader is given dataVersion, which is why data_version is settled before any room
      // is read.
      if (!Pack_ReadRoom(entry, folder, game->dataVersion, &room, error)) return false;
      game->rooms.push_back(room);
    }
  }
  // Sections that a later version of the builder writes are named, so that
  // nobody expects them in the file yet.
  static const char* const kKnown[] = {"name",      "display_name", "config",    "data_version", "game_id",
                                       "debug",     "window",       "options",   "constants",    "scripts",
                                       "rooms",     "objects",      "timelines", "paths",        "sounds",
                                       "sprites",   "backgrounds",  "fonts",     "texture_page_size",
                                       "steam_app_id", "extensions"};
  // Unknown top-level members are reported on stderr but do not fail the load. This check runs
  // only after every known section has been read without error.
  json_object_object_foreach(root, key, value) {
    (void)value;
    bool known = false;
    for (const char* k : kKnown) known = known || std::strcmp(k, key) == 0;
    if (!known) std::fprintf(stderr, "brickpack: \"%s\" is not written to the game file yet: ignored\n", key);
  }
  // This check comes last, so a missing "rooms" is reported only when everything else is valid. An
  // empty rooms array also fails here.
  if (game->rooms.empty()) {
    *error = "the game needs at least one room";
    return false;
  }
  return true;
}

}  // namespace

bool Pack_ReadDescription(const std::string& path, PackGame* game, std::string* error) {
  std::string text;
  if (!Pack_ReadText(path, &text)) {
    *error = "cannot read " + path;
    return false;
  }
  // A dedicated tokener lets the detailed parse status be read after parsing. The tokener is freed
  // before that status is acted on.
  json_tokener* tokener = json_tokener_new();
  json_object* root = json_tokener_parse_ex(tokener, text.c_str(), static_cast<int>(text.size()));
  json_tokener_error status = json_tokener_get_error(tokener);
  json_tokener_free(tokener);
  // An incomplete or malformed document gives a null root, a non-success status, or both. Either
  // case is reported with json-c's description of the status.
  if (root == nullptr || status != json_tokener_success) {
    *error = path + " is not valid JSON: " + json_tokener_error_desc(status);
    // A root that was built despite a failed status is released here, so it does not leak.
    if (root != nullptr) json_object_put(root);
    return false;
  }
  bool ok = ReadDescription(root, Folder(path), game, error);
  // The tree can be released at this point because every text taken from it was copied into
  // std::string members of the game.
  json_object_put(root);
  return ok;
}
