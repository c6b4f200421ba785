// Objects in the game description and the OBJT chunk: each object with its
// flags, sprite, mask, depth, parent and its events, whose code is compiled
// into the CODE chunk or stored as text.
#include <json-c/json.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "Brickpack.h"
#include "Code/Code_Constant.h"
#include "Object/Object_Class.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// A type's position in this list is its event type number, 0 to 10. Pack_ReadObjects matches names
// against exactly these 11 entries.
const char* const kEventTypes[] = {"create", "destroy", "alarm",   "step",     "collision", "keyboard",
                                   "mouse",  "other",   "draw",    "keypress", "keyrelease"};

// Searches in list order, so with duplicate names the first one wins. Returns -1 when no object
// has the name.
int32_t FindObject(const PackGame& game, const std::string& name) {
  for (size_t i = 0; i < game.objects.size(); i++)
    if (game.objects[i].name == name) return static_cast<int32_t>(i);
  return -1;
}

// This pointer is set by Pack_InstallObjectNames and holds no copy of the game. That game must
// outlive every lookup made through FindObjectByName.
const PackGame* g_NamingGame = nullptr;
int32_t FindObjectByName(const char* name) {
  return g_NamingGame != nullptr && name != nullptr ? FindObject(*g_NamingGame, name) : -1;
}

// An integer member, or a name resolved later (parents, collision targets).
bool IntOrName(json_object* obj, const char* key, int32_t* value, std::string* name, std::string* error) {
  // A missing key leaves *value unchanged. An integer is stored straight into *value. A text is
  // kept in *name for later lookup, but only when name is not null. Passing null means the key
  // accepts integers only, and the error message says so.
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (json_object_is_type(member, json_type_int)) {
    *value = json_object_get_int(member);
    return true;
  }
  if (name != nullptr && json_object_is_type(member, json_type_string)) {
    *name = json_object_get_string(member);
    return true;
  }
  return Pack_Fail(error, std::string("\"") + key + "\" must be an integer" + (name != nullptr ? " or a name" : ""));
}

bool Flag(json_object* obj, const char* key, bool* value, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_boolean))
    return Pack_Fail(error, std::string("\"") + key + "\" must be true or false");
  *value = json_object_get_boolean(member) != 0;
  return true;
}

}  // namespace

// This works in two passes. The first reads each object and keeps its parent name and collision
// target names by position. The second resolves those names against the complete list, so an
// object may name objects that come after it.
bool Pack_ReadObjects(json_object* objects, const std::string& folder, PackGame* game, std::string* error) {
  if (!json_object_is_type(objects, json_type_array)) return Pack_Fail(error, "\"objects\" must be an array");
  // parents[i] belongs to game->objects[i], and collisionNames[i][k] belongs to that object's
  // events[k]. Each entry must be pushed in step with its object and event.
  std::vector<std::string> parents;
  std::vector<std::vector<std::string>> collisionNames;
  for (size_t i = 0; i < json_object_array_length(objects); i++) {
    json_object* entry = json_object_array_get_idx(objects, i);
    json_object* member = nullptr;
    if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "name", &member) ||
        !json_object_is_type(member, json_type_string))
      return Pack_Fail(error, "an object must be an object with a \"name\"");
    PackObject object;
    object.name = json_object_get_string(member);
    std::string parent, sprite, mask;
    if (!IntOrName(entry, "sprite", &object.sprite, &sprite, error) ||
        !IntOrName(entry, "mask", &object.mask, &mask, error) ||
        !IntOrName(entry, "depth", &object.depth, nullptr, error) ||
        !IntOrName(entry, "parent", &object.parent, &parent, error) || !Flag(entry, "visible", &object.visible, error) ||
        !Flag(entry, "solid", &object.solid, error) || !Flag(entry, "persistent", &object.persistent, error))
      return Pack_Fail(error, "object \"" + object.name + "\": " + *error);
    if (!Pack_ReadObjectPhysics(entry, game->dataVersion, &object.physics, error))
      return Pack_Fail(error, "object \"" + object.name + "\": " + *error);
    // Sprites are read before objects: their names resolve here.
    for (auto [name, index] : {std::pair{&sprite, &object.sprite}, std::pair{&mask, &object.mask}}) {
      if (name->empty()) continue;
      *index = Pack_FindSprite(*game, *name);
      if (*index < 0) return Pack_Fail(error, "object \"" + object.name + "\": no sprite \"" + *name + "\"");
    }
    // Every object gets an entry here, even one with no events, so the parallel indexing stays
    // intact.
    collisionNames.emplace_back();
    if (json_object_object_get_ex(entry, "events", &member)) {
      if (!json_object_is_type(member, json_type_array))
        return Pack_Fail(error, "object \"" + object.name + "\": \"events\" must be an array");
      for (size_t k = 0; k < json_object_array_length(member); k++) {
        json_object* e = json_object_array_get_idx(member, k);
        json_object* typeMember = nullptr;
        PackEvent event;
        if (!json_object_is_type(e, json_type_object) || !json_object_object_get_ex(e, "type", &typeMember))
          return Pack_Fail(error, "object \"" + object.name + "\": an event needs \"type\"");
        event.type = -1;
        if (json_object_is_type(typeMember, json_type_string)) {
          // A text type is matched against kEventTypes. An integer type is used as given. Both are
          // then checked against the range 0 to 10.
          for (int32_t t = 0; t < 11; t++)
            if (std::strcmp(kEventTypes[t], json_object_get_string(typeMember)) == 0) event.type = t;
        } else if (json_object_is_type(typeMember, json_type_int)) {
          event.type = json_object_get_int(typeMember);
        }
        if (event.type < 0 || event.type > 10)
          return Pack_Fail(error, "object \"" + object.name + "\": unknown event type");
        std::string with;
        // Only collision events may give their number as an object name. Every other type needs an
        // integer.
        if (!IntOrName(e, "number", &event.number, event.type == ev_collision ? &with : nullptr, error))
          return Pack_Fail(error, "object \"" + object.name + "\": " + *error);
        // This check sees only the integer number. A named collision target is replaced later by
        // an object index, which is not checked here.
        if (event.number < 0 || event.number >= kEventNumberLimit)
          return Pack_Fail(error, "object \"" + object.name + "\": event number out of range");
        if (!Pack_ReadEventCode(e, folder, &event.file, &event.text, error))
          return Pack_Fail(error, "object \"" + object.name + "\": event: " + *error);
        object.events.push_back(event);
        // An empty name is pushed too, so collisionNames[i][k] stays aligned with events[k].
        collisionNames.back().push_back(with);
      }
    }
    parents.push_back(parent);
    game->objects.push_back(object);
  }
  // Names of parents and collision targets refer to any object of the list.
  for (size_t i = 0; i < game->objects.size(); i++) {
    PackObject& object = game->objects[i];
    if (!parents[i].empty()) {
      // Only a parent given by name is looked up here. An integer parent is kept as it was read.
      object.parent = FindObject(*game, parents[i]);
      if (object.parent < 0) return Pack_Fail(error, "object \"" + object.name + "\": no parent \"" + parents[i] + "\"");
    }
    for (size_t k = 0; k < object.events.size(); k++) {
      const std::string& with = collisionNames[i][k];
      if (with.empty()) continue;
      // The collision event's number becomes the index of the target object.
      object.events[k].number = FindObject(*game, with);
      if (object.events[k].number < 0)
        return Pack_Fail(error, "object \"" + object.name + "\": no object \"" + with + "\" to collide with");
    }
  }
  return true;
}

// After this call, object names in code constants resolve to indices through FindObjectByName. The
// game passed in must stay alive for as long as that finder is in use.
void Pack_InstallObjectNames(const PackGame& game) {
  g_NamingGame = &game;
  g_ConstantResourceFinders[eCRK_Object] = FindObjectByName;
}

// Collision events use the target object's name. For example, "Player" colliding with "Wall" gives
// "Object.Player.Wall.0". A number past the end of the object list gives "<undefined>".
std::string Pack_EventCodeName(const PackGame& game, const PackObject& object, const PackEvent& event) {
  std::string what;
  if (event.type == ev_collision) {
    what = event.number < static_cast<int32_t>(game.objects.size())
               ? game.objects[static_cast<size_t>(event.number)].name
               : "<undefined>";
  } else {
    what = EventShortName(event.type, event.number);
  }
  return "Object." + object.name + "." + what + ".0";
}

// Code indices are handed out per object in description order. An event's index is firstCode, plus
// the event count of every earlier object, plus the event's position within its own object. For
// example, with firstCode 10 and a first object holding 3 events, the second object's event at
// position 1 gets 14.
void Pack_WriteObjects(const PackGame& game, bool compile, int32_t firstCode, GameFileWriter& w) {
  w.BeginChunk("OBJT");
  const std::vector<int> records = w.OffsetList(game.objects.size());
  int32_t code = firstCode;
  for (size_t i = 0; i < game.objects.size(); i++) {
    const PackObject& o = game.objects[i];
    w.Place(records[i]);
    w.Name(o.name);
    w.I32(o.sprite);
    w.I32(o.visible ? 1 : 0);
    w.I32(o.solid ? 1 : 0);
    w.I32(o.depth);
    w.I32(o.persistent ? 1 : 0);
    w.I32(o.parent);
    w.I32(o.mask);
    // Physics data is written only for data version 6 and later.
    if (game.dataVersion >= 6) Pack_WriteObjectPhysics(o.physics, game.dataVersion, w);
    // The event table: one offset list of event records per type.
    w.I32(kEventTypeSlots);
    std::vector<int> types;
    for (int32_t t = 0; t < kEventTypeSlots; t++) {
      types.push_back(w.NewLabel());
      w.Offset(types.back());
    }
    std::vector<int> actions;
    for (int32_t t = 0; t < kEventTypeSlots; t++) {
      w.Place(types[static_cast<size_t>(t)]);
      std::vector<const PackEvent*> ofType;
      for (const PackEvent& e : o.events)
        if (e.type == t) ofType.push_back(&e);
      w.I32(static_cast<int32_t>(ofType.size()));
      std::vector<int> eventRecords;
      for (size_t k = 0; k < ofType.size(); k++) {
        eventRecords.push_back(w.NewLabel());
        w.Offset(eventRecords.back());
      }
      for (size_t k = 0; k < ofType.size(); k++) {
        w.Place(eventRecords[k]);
        w.I32(ofType[k]->number);
        w.I32(0);
        actions.push_back(w.NewLabel());
        w.Offset(actions.back());
      }
    }
    // Action records, in the order of the event records above; the code
    // indices follow the events' order in the description.
    size_t next = 0;
    // This walks type first and then description order, the same order used when the action labels
    // were created. That way actions[next] always matches its event record.
    for (int32_t t = 0; t < kEventTypeSlots; t++) {
      for (size_t k = 0; k < o.events.size(); k++) {
        if (o.events[k].type != t) continue;
        w.Place(actions[next++]);
        // Each action record starts with 32 zero bytes and the code index, or -1 when code is
        // stored as text. It is then zero-padded to 60 bytes from its start, so 24 bytes of
        // padding follow the 36 already written. Last comes either 0 or the event's text.
        const uint32_t start = w.Here();
        w.Zeros(32);
        w.I32(compile ? code + static_cast<int32_t>(k) : -1);
        w.Zeros(60 - (w.Here() - start));
        if (compile)
          w.I32(0);
        else
          w.Name(o.events[k].text);
      }
    }
    // The counter advances by all of this object's events, matching the k offsets used above.
    code += static_cast<int32_t>(o.events.size());
  }
  w.EndChunk();
}
