// Rooms in the game description and the ROOM chunk: size, speed, caption,
// colour, creation code and the instances placed in each room (object by
// name, position, creation code); layers, views and tiles are written by
// Brickpack_RoomLayers.cpp.
#include <json-c/json.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "Brickpack.h"
#include "Code/Code_Constant.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// An absent key returns true and leaves *out as it was. The error carries no room name; callers
// add it.
bool Int(json_object* obj, const char* key, int32_t* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_int)) return Pack_Fail(error, std::string("\"") + key + "\" must be an integer");
  *out = json_object_get_int(member);
  return true;
}

// Like Int: an absent key is not an error, and *out keeps its value.
bool Text(json_object* obj, const char* key, std::string* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_string)) return Pack_Fail(error, std::string("\"") + key + "\" must be a text");
  *out = json_object_get_string(member);
  return true;
}

// A code file named by "creation_code", read into text.
bool Code(json_object* obj, const std::string& folder, std::string* file, std::string* text, std::string* error) {
  if (!Text(obj, "creation_code", file, error)) return false;
  // folder is joined to the file name directly, so it must end with a separator. An empty name
  // means no code, and text stays untouched.
  if (!file->empty() && !Pack_ReadText(folder + *file, text)) return Pack_Fail(error, "cannot read " + folder + *file);
  return true;
}

// Set by Pack_InstallRoomNames. While it is null, FindRoomByName returns -1.
const PackGame* g_RoomNamingGame = nullptr;

// A room's index is its place in the description, as the ROOM chunk keeps it.
int32_t FindRoomByName(const char* name) {
  // The search scans rooms in order, and the first room with an equal name wins.
  if (g_RoomNamingGame == nullptr || name == nullptr) return -1;
  for (size_t i = 0; i < g_RoomNamingGame->rooms.size(); i++)
    if (g_RoomNamingGame->rooms[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

// Stores the game's address, so the game must outlive every room-name lookup made through the
// finder.
void Pack_InstallRoomNames(const PackGame& game) {
  g_RoomNamingGame = &game;
  g_ConstantResourceFinders[eCRK_Room] = FindRoomByName;
}

// Each field starts from the room's current value, so absent keys keep those defaults.
bool Pack_ReadRoom(json_object* entry, const std::string& folder, int32_t dataVersion, PackRoom* room,
                   std::string* error) {
  json_object* member = nullptr;
  bool persistent = room->persistent;
  if (json_object_object_get_ex(entry, "persistent", &member)) {
    if (!json_object_is_type(member, json_type_boolean))
      return Pack_Fail(error, "room \"" + room->name + "\": \"persistent\" must be true or false");
    persistent = json_object_get_boolean(member) != 0;
  }
  room->persistent = persistent;
  // Colour goes through an int32_t because Int reads signed values. For example, -1 is stored as
  // 0xFFFFFFFF.
  int32_t colour = static_cast<int32_t>(room->colour);
  if (!Int(entry, "width", &room->width, error) || !Int(entry, "height", &room->height, error) ||
      !Int(entry, "speed", &room->speed, error) || !Int(entry, "colour", &colour, error) ||
      !Text(entry, "caption", &room->caption, error) || !Code(entry, folder, &room->file, &room->text, error))
    return Pack_Fail(error, "room \"" + room->name + "\": " + *error);
  room->colour = static_cast<uint32_t>(colour);
  // Pack_ReadRoomLayers already prefixes the room name, so its error is passed on unchanged.
  if (!Pack_ReadRoomLayers(entry, room, error)) return false;
  if (!Pack_ReadRoomPhysics(entry, dataVersion, &room->physics, error))
    return Pack_Fail(error, "room \"" + room->name + "\": " + *error);
  // Without "instances" the room simply has none.
  if (!json_object_object_get_ex(entry, "instances", &member)) return true;
  if (!json_object_is_type(member, json_type_array))
    return Pack_Fail(error, "room \"" + room->name + "\": \"instances\" must be an array");
  for (size_t i = 0; i < json_object_array_length(member); i++) {
    json_object* e = json_object_array_get_idx(member, i);
    PackInstance instance;
    // An instance needs a non-empty "object". x, y and creation code are optional. A missing
    // object leaves the error free of a suffix.
    if (!json_object_is_type(e, json_type_object) || !Text(e, "object", &instance.object, error) ||
        instance.object.empty() || !Int(e, "x", &instance.x, error) || !Int(e, "y", &instance.y, error) ||
        !Code(e, folder, &instance.file, &instance.text, error))
      return Pack_Fail(error, "room \"" + room->name + "\": an instance needs an \"object\" name" +
                             (error->empty() ? "" : ": " + *error));
    room->instances.push_back(instance);
  }
  return true;
}

int32_t Pack_InstanceRecordCount(const PackGame& game) {
  int32_t count = 0;
  for (const PackRoom& room : game.rooms) count += static_cast<int32_t>(room.instances.size());
  return count;
}

// Visits each room's code, then its instances' code, in the same order that codeField hands out
// code indices in Pack_WriteRooms. The k-th piece visited therefore matches index firstCode + k.
// The instance number j counts every instance in the room, so the third instance of room "start"
// is "Instance.start.2". Visiting stops at the first false.
bool Pack_ForEachRoomCode(const PackGame& game,
                          bool (*piece)(void* context, const std::string& name, const std::string& text),
                          void* context) {
  for (const PackRoom& room : game.rooms) {
    if (!room.file.empty() && !piece(context, "Room." + room.name, room.text)) return false;
    for (size_t j = 0; j < room.instances.size(); j++)
      if (!room.instances[j].file.empty() &&
          !piece(context, "Instance." + room.name + "." + std::to_string(j), room.instances[j].text))
        return false;
  }
  return true;
}

bool Pack_WriteRooms(const PackGame& game, bool compile, int32_t firstCode, GameFileWriter& w, std::string* error) {
  w.BeginChunk("ROOM");
  const std::vector<int> records = w.OffsetList(game.rooms.size());
  int32_t code = firstCode;
  // Instance ids start at 100001 and tile ids at 10000001. Both run on across all rooms in order.
  int32_t nextId = 100001;
  int32_t nextTileId = 10000001;
  // A code field: the next code index, or the text, or none.
  auto codeField = [&](const std::string& file, const std::string& text) {
    // When compiling, a missing file is -1 and a present one takes the next code index. Otherwise
    // a null name or the code text is written.
    if (file.empty()) {
      if (compile)
        w.I32(-1);
      else
        w.Name(nullptr);
    } else if (compile) {
      w.I32(code++);
    } else {
      w.Name(text);
    }
  };
  for (size_t i = 0; i < game.rooms.size(); i++) {
    const PackRoom& room = game.rooms[i];
    w.Place(records[i]);
    w.Name(room.name);
    w.Name(room.caption);
    w.I32(room.width);
    w.I32(room.height);
    w.I32(room.speed);
    w.I32(room.persistent ? 1 : 0);
    w.U32(room.colour);
    w.I32(room.showColour ? 1 : 0);
    codeField(room.file, room.text);
    w.I32(room.viewsEnabled ? 1 : 0);
    // These four offsets are written now and resolved later, when each list is placed. Backgrounds
    // and views are placed in Pack_WriteRoomLayers, instances here, and tiles in
    // Pack_WriteRoomTiles.
    int backgrounds = w.NewLabel(), views = w.NewLabel(), instances = w.NewLabel(), tiles = w.NewLabel();
    w.Offset(backgrounds);
    w.Offset(views);
    w.Offset(instances);
    w.Offset(tiles);
    // The physics block appears only for data version 6 or later and is always 32 bytes.
    if (game.dataVersion > 5) Pack_WriteRoomPhysics(room.physics, w);

    if (!Pack_WriteRoomLayers(game, room, backgrounds, views, w, error)) return false;

    w.Place(instances);
    // Like an offset list, this is the count followed by one offset per instance; the labels are
    // kept so each record can be placed below.
    w.I32(static_cast<int32_t>(room.instances.size()));
    std::vector<int> placed;
    for (size_t k = 0; k < room.instances.size(); k++) {
      placed.push_back(w.NewLabel());
      w.Offset(placed.back());
    }
    for (size_t k = 0; k < room.instances.size(); k++) {
      const PackInstance& instance = room.instances[k];
      int32_t object = -1;
      // If several objects share a name, the last index wins. An unknown object fails before its
      // record is placed.
      for (size_t o = 0; o < game.objects.size(); o++)
        if (game.objects[o].name == instance.object) object = static_cast<int32_t>(o);
      if (object < 0) {
        *error = "room \"" + room.name + "\": no object \"" + instance.object + "\"";
        return false;
      }
      w.Place(placed[k]);
      w.I32(instance.x);
      w.I32(instance.y);
      w.I32(object);
      w.I32(nextId++);
      codeField(instance.file, instance.text);
      // After x, y, object, id and code come two float 1.0 words, then 0xFFFFFFFF, then 0.
      const float one = 1.0f;
      uint32_t bits;
      std::memcpy(&bits, &one, sizeof(bits));
      w.U32(bits);
      w.U32(bits);
      w.U32(0xFFFFFFFFu);
      w.U32(0);
    }
    // Tiles are written after the instances and keep counting ids from the previous room.
    if (!Pack_WriteRoomTiles(game, room, tiles, &nextTileId, w, error)) return false;
  }
  w.EndChunk();
  return true;
}
