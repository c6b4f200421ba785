// JSON for game code: json_encode writes a ds map, with the maps and lists
// nested in it, as JSON text; json_decode reads JSON text into new ds maps
// and ds lists (nested ones carry the nesting marks of their holder's value).
// Parsing and printing are done by json-c.
#pragma once

#include <string>

#include "Code/Code_Function.h"

struct json_object;

void F_JsonEncode(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_JsonDecode(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// The conversions, for other callers.
// A new JSON object of the map's elements (null for no map).  A map or list
// met again inside itself, or nested deeper than kJsonMaxDepth, becomes null.
json_object* Json_MapToObject(int mapIndex);
// The JSON text of the map; false, leaving text as it is, when there is no
// map of that index.
bool Json_MapToText(int mapIndex, std::string* text);
// Adds the members of a JSON object to the map (nested objects and arrays
// become new marked maps and lists).
void Json_ObjectToMap(json_object* json, int mapIndex);
// Appends the elements of a JSON array (with a key: of the object's member
// of that name) to the list.
void Json_ArrayToList(json_object* json, const char* key, int listIndex);
// Parses text: with a negative index into a new map (answers its index),
// else into the map of that index (answers -1); -1 when it does not parse.
int Json_TextToMap(const char* text, int mapIndex);
// Parses text and takes its array member key: when it has elements, into a
// new list (negative index, answers its index) or the list of that index
// (answers -1); -1 in every other case.
int Json_TextToList(const char* text, const char* key, int listIndex);

// How deep json_encode follows nested maps and lists.
constexpr int kJsonMaxDepth = 1000;
