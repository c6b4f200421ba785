// json_encode and json_decode over json-c.
//
// A text that is not an object is wrapped into one under the member
// "default": an array as its value, anything else as a string.  The array is
// parsed on its own and placed in the object by json-c, and a text holding a
// double quote is never wrapped as a string (it could close the string and
// add members of its own; mostly it just fails to parse), so no text adds
// members beside "default".  Such a text decodes to nothing (-1).
#include "Function/Function_Json.h"

#include <json-c/json.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Console.h"
#include "Platform/Numbers.h"
#include "Support/Support_Data_Structures.h"

namespace {

// json-c's own nesting limit; the wrapped forms count the wrapping object.
constexpr int kParseDepth = JSON_TOKENER_DEFAULT_DEPTH;
// Every decoded object becomes a map of 4096 buckets: a text with more
// objects than this is refused rather than allowed to exhaust memory.
constexpr int kMaxDecodedMaps = 8192;

// ---------------------------------------------------------------------------
// Encoding

// Walks a map and what is nested in it.  A map or list that is already being
// written further up (a structure that holds itself), or one nested deeper
// than kJsonMaxDepth, is written as null.
class Encoder {
 public:
  json_object* Map(int index) {
    CDS_Map* map = g_DsMaps.Get(index);
    if (map == nullptr || !Enter(maps_, index)) return nullptr;
    json_object* object = json_object_new_object();
    const CDS_MapHash* hash = map->Hash();
    for (const CDS_MapHash::Node* node = hash->First(); node != nullptr; node = hash->Next(node)) {
      const CDS_MapElement* e = node->element;
      char number[16];
      const char* name = e->keyText != nullptr ? e->keyText : "";
      if (e->keyKind != VALUE_STRING) {
        std::snprintf(number, sizeof number, "%d", Num::TruncToInt32(e->keyNumber));
        name = number;
      }
      json_object_object_add(object, name, Value(e->valueKind, e->valueText, e->valueNumber));
    }
    maps_.pop_back();
    return object;
  }

 private:
  bool Enter(std::vector<int>& path, int index) {
    if (maps_.size() + lists_.size() >= static_cast<size_t>(kJsonMaxDepth)) return false;
    for (int entered : path)
      if (entered == index) return false;
    path.push_back(index);
    return true;
  }

  json_object* List(int index) {
    CDS_List* list = g_DsLists.Get(index);
    if (list == nullptr || !Enter(lists_, index)) return nullptr;
    json_object* array = json_object_new_array();
    for (int i = 0; i < list->Size(); ++i) {
      const CValue* v = list->GetValue(i);
      json_object_array_add(array, Value(v->kind, v->str, v->val));
    }
    lists_.pop_back();
    return array;
  }

  json_object* Value(int32_t kind, const char* text, double number) {
    if ((kind & kDsMarkMap) != 0) return Map(Num::TruncToInt32(number));
    if ((kind & kDsMarkList) != 0) return List(Num::TruncToInt32(number));
    if (kind == VALUE_REAL) return json_object_new_double(number);
    if (kind == VALUE_STRING) return json_object_new_string(text != nullptr ? text : "");
    return nullptr;
  }

  std::vector<int> maps_;
  std::vector<int> lists_;
};

// ---------------------------------------------------------------------------
// Decoding

CDS_Map* ObjectToMap(json_object* json, CDS_Map* map);
CDS_List* ArrayToList(json_object* array, CDS_List* list);

// A container filled first and then given the lowest free index.
int32_t RegisterMap(CDS_Map* map) {
  const int index = NewDsMapIndex();
  g_DsMaps.Set(index, map);
  return index;
}

int32_t RegisterList(CDS_List* list) {
  const int index = NewDsListIndex();
  g_DsLists.Set(index, list);
  return index;
}

// Scalars: booleans as 1 or 0, numbers as reals, strings copied; anything
// else leaves the value as it is.
void ObjectToValue(json_object* json, CValue* value) {
  switch (json_object_get_type(json)) {
    case json_type_boolean: value->SetReal(json_object_get_boolean(json) ? 1.0 : 0.0); break;
    case json_type_double:
    case json_type_int: value->SetReal(json_object_get_double(json)); break;
    case json_type_string: value->SetString(json_object_get_string(json)); break;
    default: break;
  }
}

// A nested container as a marked value.
void Marked(CValue* value, int32_t mark, int32_t index) {
  value->SetReal(index);
  value->kind = mark;
}

CDS_Map* ObjectToMap(json_object* json, CDS_Map* map) {
  if (!json_object_is_type(json, json_type_object)) return map;
  json_object_iterator it = json_object_iter_begin(json);
  const json_object_iterator end = json_object_iter_end(json);
  for (; !json_object_iter_equal(&it, &end); json_object_iter_next(&it)) {
    json_object* member = json_object_iter_peek_value(&it);
    CValue key(json_object_iter_peek_name(&it));
    CValue value;
    switch (json_object_get_type(member)) {
      case json_type_null: continue;
      case json_type_object: Marked(&value, kDsMarkMap, RegisterMap(ObjectToMap(member, new CDS_Map()))); break;
      case json_type_array: Marked(&value, kDsMarkList, RegisterList(ArrayToList(member, new CDS_List()))); break;
      default: ObjectToValue(member, &value); break;
    }
    // A member whose key hash is already present adds nothing; a container
    // made for it would belong to nobody.
    if (map->Add(&key, &value) == 0) {
      if (value.kind == kDsMarkMap) g_DsMaps.Destroy(Num::TruncToInt32(value.val));
      if (value.kind == kDsMarkList) g_DsLists.Destroy(Num::TruncToInt32(value.val));
    }
  }
  return map;
}

CDS_List* ArrayToList(json_object* array, CDS_List* list) {
  const size_t count = json_object_array_length(array);
  for (size_t i = 0; i < count; ++i) {
    json_object* element = json_object_array_get_idx(array, i);
    CValue value;  // a null element is the real 0, keeping the positions
    switch (json_object_get_type(element)) {
      case json_type_object: Marked(&value, kDsMarkMap, RegisterMap(ObjectToMap(element, new CDS_Map()))); break;
      case json_type_array: Marked(&value, kDsMarkList, RegisterList(ArrayToList(element, new CDS_List()))); break;
      default: ObjectToValue(element, &value); break;
    }
    list->Add(&value);
  }
  return list;
}

// How many maps decoding would make (stops counting past the limit).
int CountObjects(json_object* json, int count) {
  if (count > kMaxDecodedMaps) return count;
  if (json_object_is_type(json, json_type_object)) {
    ++count;
    json_object_iterator it = json_object_iter_begin(json);
    const json_object_iterator end = json_object_iter_end(json);
    for (; !json_object_iter_equal(&it, &end) && count <= kMaxDecodedMaps; json_object_iter_next(&it))
      count = CountObjects(json_object_iter_peek_value(&it), count);
  } else if (json_object_is_type(json, json_type_array)) {
    const size_t n = json_object_array_length(json);
    for (size_t i = 0; i < n && count <= kMaxDecodedMaps; ++i)
      count = CountObjects(json_object_array_get_idx(json, i), count);
  }
  return count;
}

// The white space json-c skips between tokens.
bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text as one array and nothing else but white space; null otherwise.
json_object* ParseWholeArray(const std::string& text) {
  json_tokener* tokener = json_tokener_new_ex(kParseDepth - 1);
  if (tokener == nullptr) return nullptr;
  json_object* json = json_tokener_parse_ex(tokener, text.c_str(), static_cast<int>(text.size()) + 1);
  size_t used = json_tokener_get_parse_end(tokener);
  const bool ok = json != nullptr && json_tokener_get_error(tokener) == json_tokener_success &&
                  json_object_is_type(json, json_type_array);
  json_tokener_free(tokener);
  if (ok) {
    for (; used < text.size(); ++used)
      if (text[used] != '\0' && !IsJsonSpace(text[used])) break;
  }
  if (!ok || used < text.size()) {
    json_object_put(json);
    return nullptr;
  }
  return json;
}

json_object* WrapInDefault(json_object* value) {
  json_object* object = json_object_new_object();
  json_object_object_add(object, "default", value);
  return object;
}

// The text as the string member "default"; never for a text with a double
// quote.
json_object* ParseAsString(const std::string& text) {
  if (text.find('"') != std::string::npos) return nullptr;
  return json_tokener_parse(("{ \"default\" : \"" + text + "\" }").c_str());
}

json_object* ParseForDecode(const std::string& text) {
  size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  size_t last = text.size();
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  json_object* json = nullptr;
  if (last > first && text[first] == '{' && text[last - 1] == '}') {
    json = json_tokener_parse(text.c_str());
  } else if (last > first && text[first] == '[' && text[last - 1] == ']') {
    json_object* array = ParseWholeArray(text);
    if (array != nullptr) json = WrapInDefault(array);
  } else {
    json = ParseAsString(text);
  }
  // json-c can answer a part of a text that ends inside an object.
  if (json != nullptr && !json_object_is_type(json, json_type_object)) {
    json_object_put(json);
    json = nullptr;
  }
  if (json == nullptr) json = ParseAsString(text);
  return json;
}

}  // namespace

json_object* Json_MapToObject(int mapIndex) { return Encoder().Map(mapIndex); }

bool Json_MapToText(int mapIndex, std::string* text) {
  json_object* object = Json_MapToObject(mapIndex);
  if (object == nullptr) return false;
  *text = json_object_to_json_string_ext(object, JSON_C_TO_STRING_SPACED);
  json_object_put(object);
  return true;
}

void Json_ObjectToMap(json_object* json, int mapIndex) {
  if (CDS_Map* map = g_DsMaps.Get(mapIndex)) ObjectToMap(json, map);
}

void Json_ArrayToList(json_object* json, const char* key, int listIndex) {
  CDS_List* list = g_DsLists.Get(listIndex);
  json_object* array = json;
  if (key != nullptr && !json_object_object_get_ex(json, key, &array)) return;
  if (list != nullptr && json_object_is_type(array, json_type_array)) ArrayToList(array, list);
}

int Json_TextToMap(const char* text, int mapIndex) {
  json_object* json = json_tokener_parse(text != nullptr ? text : "");
  if (json == nullptr) return -1;
  int answer = -1;
  if (CountObjects(json, 0) <= kMaxDecodedMaps) {
    if (mapIndex < 0)
      answer = RegisterMap(ObjectToMap(json, new CDS_Map()));
    else
      Json_ObjectToMap(json, mapIndex);
  }
  json_object_put(json);
  return answer;
}

int Json_TextToList(const char* text, const char* key, int listIndex) {
  json_object* json = json_tokener_parse(text != nullptr ? text : "");
  if (json == nullptr) return -1;
  int answer = -1;
  json_object* array = nullptr;
  if (key != nullptr && json_object_object_get_ex(json, key, &array) && json_object_is_type(array, json_type_array) &&
      json_object_array_length(array) > 0 && CountObjects(array, 0) <= kMaxDecodedMaps) {
    if (listIndex < 0)
      answer = RegisterList(ArrayToList(array, new CDS_List()));
    else if (CDS_List* list = g_DsLists.Get(listIndex))
      ArrayToList(array, list);
  }
  json_object_put(json);
  return answer;
}

void F_JsonEncode(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString("");
  if (argc < 1) return;
  const int32_t index = Num::TruncToInt32(args[0].val);
  std::string text;
  if (index < 0 || !Json_MapToText(index, &text)) return;
  result.SetString(text.c_str());
}

void F_JsonDecode(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(-1.0);
  if (argc < 1) return;
  std::string text;
  if (args[0].kind == VALUE_STRING) {
    text = args[0].Text();
  } else {
    // The number arrives as a string member with two decimals, however long.
    const int length = std::snprintf(nullptr, 0, "%.2f", args[0].val);
    std::string number(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(number.data(), number.size() + 1, "%.2f", args[0].val);
    text = "{ \"default\" : \"" + number + "\" }";
  }
  json_object* json = ParseForDecode(text);
  if (json == nullptr) return;
  if (CountObjects(json, 0) > kMaxDecodedMaps) {
    g_Console.Output("json_decode: the text holds more than %d objects\n", kMaxDecodedMaps);
  } else {
    result.SetReal(RegisterMap(ObjectToMap(json, new CDS_Map())));
  }
  json_object_put(json);
}
