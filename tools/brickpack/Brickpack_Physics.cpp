// Physics properties in the game description and the records: an object's
// "physics" member (shape, material, damping, flags) and a room's (its
// world's gravity and scale).
#include <json-c/json.h>

#include <cstring>

#include "Brickpack.h"
#include "Brickpack_Json.h"
#include "Runner/Runner_FormWriter.h"

namespace {

// Writes the float's raw bit pattern as a single 32-bit word.
void WriteFloat(GameFileWriter& w, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof(bits));
  w.U32(bits);
}

// A point: [x, y].
bool ReadPoint(json_object* value, std::pair<float, float>* out) {
  // Exactly two numbers, integer or double, are required. *out is written only when both pass.
  if (!json_object_is_type(value, json_type_array) || json_object_array_length(value) != 2) return false;
  float xy[2];
  for (size_t i = 0; i < 2; i++) {
    json_object* n = json_object_array_get_idx(value, i);
    if (!json_object_is_type(n, json_type_int) && !json_object_is_type(n, json_type_double)) return false;
    xy[i] = static_cast<float>(json_object_get_double(n));
  }
  *out = {xy[0], xy[1]};
  return true;
}

}  // namespace

// Without a "physics" member, the function returns true and p is left untouched, including
// enabled. A present member needs data version 6 or later, and then sets enabled.
bool Pack_ReadObjectPhysics(json_object* entry, int32_t dataVersion, PackObjectPhysics* p, std::string* error) {
  json_object* physics = nullptr;
  if (!json_object_object_get_ex(entry, "physics", &physics)) return true;
  if (!json_object_is_type(physics, json_type_object)) return Pack_Fail(error, "\"physics\" must be an object");
  if (dataVersion < 6) return Pack_Fail(error, "physics needs data version 6 or later");
  p->enabled = true;
  json_object* member = nullptr;
  if (json_object_object_get_ex(physics, "shape", &member)) {
    // The shape may be given by name, with its position in this table as the code (circle 0, box
    // 1, polygon 2), or directly as an integer. The value -1 is a sentinel: unknown text or any
    // other JSON type fails the range check. For example, "box" gives 1, and 3 is rejected.
    static const char* const kShapes[] = {"circle", "box", "polygon"};
    p->shape = -1;
    if (json_object_is_type(member, json_type_string)) {
      for (int32_t i = 0; i < 3; i++)
        if (std::strcmp(kShapes[i], json_object_get_string(member)) == 0) p->shape = i;
    } else if (json_object_is_type(member, json_type_int)) {
      p->shape = json_object_get_int(member);
    }
    if (p->shape < 0 || p->shape > 2) return Pack_Fail(error, "\"shape\" must be \"circle\", \"box\" or \"polygon\"");
  }
  // The radius is read into a local. It stays -1 unless Pack_JsonFloat writes it, so any value of
  // 0 or more means "radius" was given.
  float radius = -1.0f;
  if (!Pack_JsonFloat(physics, "radius", &radius, error) || !Pack_JsonBool(physics, "sensor", &p->sensor, error) ||
      !Pack_JsonFloat(physics, "density", &p->density, error) ||
      !Pack_JsonFloat(physics, "restitution", &p->restitution, error) ||
      !Pack_JsonInt(physics, "group", &p->group, error) ||
      !Pack_JsonFloat(physics, "linear_damping", &p->linearDamping, error) ||
      !Pack_JsonFloat(physics, "angular_damping", &p->angularDamping, error))
    return false;
  // The three keys are refused below version 9 as soon as they are present, whatever their values,
  // and before they are parsed.
  for (const char* later : {"friction", "awake", "kinematic"}) {
    if (dataVersion < 9 && json_object_object_get_ex(physics, later, nullptr))
      return Pack_Fail(error, std::string("\"") + later + "\" needs data version 9 or later");
  }
  if (!Pack_JsonFloat(physics, "friction", &p->friction, error) || !Pack_JsonBool(physics, "awake", &p->awake, error) ||
      !Pack_JsonBool(physics, "kinematic", &p->kinematic, error))
    return false;
  if (json_object_object_get_ex(physics, "points", &member)) {
    if (!json_object_is_type(member, json_type_array)) return Pack_Fail(error, "\"points\" must be an array of [x, y]");
    for (size_t i = 0; i < json_object_array_length(member); i++) {
      std::pair<float, float> point;
      if (!ReadPoint(json_object_array_get_idx(member, i), &point))
        return Pack_Fail(error, "\"points\" must be an array of [x, y]");
      p->points.push_back(point);
    }
  }
  // A radius is only allowed when the shape is 0 at this point and no "points" were given. It is
  // encoded as two points, the centre and (radius, 0). For example, radius 16 gives
  // {(0,0),(16,0)}.
  if (radius >= 0.0f) {
    if (p->shape != 0 || !p->points.empty()) return Pack_Fail(error, "\"radius\" is for a circle without \"points\"");
    p->points = {{0.0f, 0.0f}, {radius, 0.0f}};
  }
  return true;
}

// Follows the same presence and version-6 rules as object physics. Gravity is optional and changes
// both components only when it is a valid [x, y].
bool Pack_ReadRoomPhysics(json_object* entry, int32_t dataVersion, PackRoomPhysics* p, std::string* error) {
  json_object* physics = nullptr;
  if (!json_object_object_get_ex(entry, "physics", &physics)) return true;
  if (!json_object_is_type(physics, json_type_object)) return Pack_Fail(error, "\"physics\" must be an object");
  if (dataVersion < 6) return Pack_Fail(error, "physics needs data version 6 or later");
  p->enabled = true;
  json_object* member = nullptr;
  if (json_object_object_get_ex(physics, "gravity", &member)) {
    std::pair<float, float> gravity;
    if (!ReadPoint(member, &gravity)) return Pack_Fail(error, "\"gravity\" must be [x, y]");
    p->gravityX = gravity.first;
    p->gravityY = gravity.second;
  }
  // The outcome of reading "pixel_to_metres" is the function's result.
  return Pack_JsonFloat(physics, "pixel_to_metres", &p->pixelToMetres, error);
}

// The point count comes before the version-9 fields (friction, awake, kinematic), and the points
// follow those fields at 8 bytes each. A reader must therefore take the count first but read the
// points only after the extra words.
void Pack_WriteObjectPhysics(const PackObjectPhysics& p, int32_t dataVersion, GameFileWriter& w) {
  w.I32(p.enabled ? 1 : 0);
  w.I32(p.sensor ? 1 : 0);
  w.I32(p.shape);
  WriteFloat(w, p.density);
  WriteFloat(w, p.restitution);
  w.I32(p.group);
  WriteFloat(w, p.linearDamping);
  WriteFloat(w, p.angularDamping);
  w.I32(static_cast<int32_t>(p.points.size()));
  if (dataVersion >= 9) {
    WriteFloat(w, p.friction);
    w.I32(p.awake ? 1 : 0);
    w.I32(p.kinematic ? 1 : 0);
  }
  for (const auto& [x, y] : p.points) {
    WriteFloat(w, x);
    WriteFloat(w, y);
  }
}

// The block is always 32 bytes. Disabled, it is 32 zero bytes. Enabled, it is 4 (the flag) + 16
// (zeros) + 12 (gravity x, gravity y, scale).
void Pack_WriteRoomPhysics(const PackRoomPhysics& p, GameFileWriter& w) {
  if (!p.enabled) {
    w.Zeros(32);
    return;
  }
  w.I32(1);
  w.Zeros(16);  // four words the runtime does not read
  WriteFloat(w, p.gravityX);
  WriteFloat(w, p.gravityY);
  WriteFloat(w, p.pixelToMetres);
}
