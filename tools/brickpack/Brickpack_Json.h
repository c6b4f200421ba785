// Typed reads of optional members of a description object: a missing member
// keeps the value it has, a member of another type is an error (false with
// a message naming the key).
#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <string>

#include "Brickpack.h"

inline bool Pack_JsonInt(json_object* obj, const char* key, int32_t* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_int)) return Pack_Fail(error, std::string("\"") + key + "\" must be an integer");
  const int64_t v = json_object_get_int64(member);
  if (v < INT32_MIN || v > INT32_MAX) return Pack_Fail(error, std::string("\"") + key + "\" is out of range");
  *out = static_cast<int32_t>(v);
  return true;
}

inline bool Pack_JsonBool(json_object* obj, const char* key, bool* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_boolean))
    return Pack_Fail(error, std::string("\"") + key + "\" must be true or false");
  *out = json_object_get_boolean(member) != 0;
  return true;
}

inline bool Pack_JsonText(json_object* obj, const char* key, std::string* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_string)) return Pack_Fail(error, std::string("\"") + key + "\" must be a text");
  *out = json_object_get_string(member);
  return true;
}

// A number, integer or not.
inline bool Pack_JsonFloat(json_object* obj, const char* key, float* out, std::string* error) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(obj, key, &member)) return true;
  if (!json_object_is_type(member, json_type_int) && !json_object_is_type(member, json_type_double))
    return Pack_Fail(error, std::string("\"") + key + "\" must be a number");
  *out = static_cast<float>(json_object_get_double(member));
  return true;
}

// Each entry of an array, which must be an object; f(entry, index) reads
// one.  False when the value is not an array of objects or f fails.
template <typename F>
bool Pack_JsonEach(json_object* array, const char* what, std::string* error, F f) {
  if (!json_object_is_type(array, json_type_array)) return Pack_Fail(error, std::string("\"") + what + "\" must be an array");
  for (size_t i = 0; i < json_object_array_length(array); i++) {
    json_object* entry = json_object_array_get_idx(array, i);
    if (!json_object_is_type(entry, json_type_object))
      return Pack_Fail(error, std::string("\"") + what + "\" must hold objects");
    if (!f(entry, i)) return false;
  }
  return true;
}

// The same for an optional array member.
template <typename F>
bool Pack_JsonObjects(json_object* obj, const char* key, std::string* error, F f) {
  json_object* member = nullptr;
  return !json_object_object_get_ex(obj, key, &member) || Pack_JsonEach(member, key, error, f);
}
