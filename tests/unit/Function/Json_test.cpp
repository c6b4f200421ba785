/*
 * Tests json_decode, json_encode and the Json_ entry points against the map and list tables
 * g_DsMaps and g_DsLists. A decoded text becomes a map index. The fixture prints a map as a
 * compact picture with sorted keys, M{...} and L[...] for nested structures, quoted strings and
 * %.17g reals, so each expected result is one string. json-c itself serves as the reference for
 * what parses and for comparing encoded output. DS_Free runs before and after each test, so
 * indices start from 0.
 */
#include <json-c/json.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BuiltinTest.h"
#include "Function/Function_Json.h"
#include "Function/Function_Services.h"
#include "Support/Support_Data_Structures.h"

namespace {

class JsonBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    DS_Free();
    InitFileFunctions();
  }
  void TearDown() override {
    DS_Free();
    BuiltinTest::TearDown();
  }

  // A compact picture of a decoded structure: maps with their keys sorted,
  // M{...} and L[...] for values with the map and list marks.
  static std::string Value(int32_t kind, const char* text, double number) {
    if (kind == kDsMarkMap) return "M" + Map(static_cast<int>(number));
    if (kind == kDsMarkList) return "L" + List(static_cast<int>(number));
    if (kind == VALUE_STRING) return "'" + std::string(text != nullptr ? text : "") + "'";
    char buffer[64];
    // %.17g prints a real in full, so 1.5e3 reads 1500 and 3000000000 stays whole.
    if (kind == VALUE_REAL)
      std::snprintf(buffer, sizeof buffer, "%.17g", number);
    else
      std::snprintf(buffer, sizeof buffer, "kind%d", kind);
    return buffer;
  }
  static std::string Map(int index) {
    const CDS_Map* map = g_DsMaps.Get(index);
    if (map == nullptr) return "?";
    std::vector<std::string> members;
    const CDS_MapHash* hash = map->Hash();
    for (auto* n = hash->First(); n != nullptr; n = hash->Next(n))
      members.push_back(std::string(n->element->keyText != nullptr ? n->element->keyText : "") + ":" +
                        Value(n->element->valueKind, n->element->valueText, n->element->valueNumber));
    // Sorting makes the picture independent of the order in which the hash walks its nodes.
    std::sort(members.begin(), members.end());
    std::string out = "{";
    for (size_t i = 0; i < members.size(); ++i) out += (i > 0 ? "," : "") + members[i];
    return out + "}";
  }
  static std::string List(int index) {
    const CDS_List* list = g_DsLists.Get(index);
    if (list == nullptr) return "?";
    std::string out = "[";
    for (int i = 0; i < list->Size(); ++i) {
      const CValue* v = list->GetValue(i);
      out += (i > 0 ? "," : "") + Value(v->kind, v->str, v->val);
    }
    return out + "]";
  }

  // A negative index means the text was refused, and it prints as -1.
  std::string Decode(const CValue& argument) {
    const double index = Call("json_decode", {argument}).val;
    return index < 0 ? "-1" : Map(static_cast<int>(index));
  }

  // The map is installed at the index by hand, without going through the built-ins.
  static int NewMap() {
    const int index = NewDsMapIndex();
    g_DsMaps.Set(index, new CDS_Map());
    return index;
  }
  static int NewList() {
    const int index = NewDsListIndex();
    g_DsLists.Set(index, new CDS_List());
    return index;
  }
  // Makes a real holding index and relabels its kind with the map or list mark, which is how a
  // stored value refers to a nested structure.
  static CValue Marked(int32_t mark, int index) {
    CValue v(static_cast<double>(index));
    v.kind = mark;
    return v;
  }
  static void Put(int map, const CValue& key, const CValue& value) { g_DsMaps.Get(map)->Add(&key, &value); }
  static void Append(int list, const CValue& value) { g_DsLists.Get(list)->Add(&value); }
  std::string Encode(int map) { return Text("json_encode", {R(map)}); }
};

// Only a top-level object becomes the map itself; any other text, valid JSON or not, is wrapped
// under the key default. Null members are dropped, nulls in lists become 0, and true and false
// become 1 and 0. Text after a complete object is ignored.
TEST_F(JsonBuiltins, DecodeAcceptsObjectsAndWrapsEverythingElse) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"a":1,"b":[1,2,{"c":true}]})", "{a:1,b:L[1,2,M{c:1}]}"},
      {"[1, 2]", "{default:L[1,2]}"},
      {" \n [ ] \t", "{default:L[]}"},
      {"hello", "{default:'hello'}"},
      {"  {bad  ", "{default:'  {bad  '}"},
      {"{bad}", "{default:'{bad}'}"},
      {"[1, 2", "{default:'[1, 2'}"},
      {"", "{default:''}"},
      {"   ", "{default:'   '}"},
      {R"({"n":null,"m":2})", "{m:2}"},
      {R"({"t":true,"f":false,"e":1.5e3,"i":-5,"big":3000000000,"o":{}})", "{big:3000000000,e:1500,f:0,i:-5,o:M{},t:1}"},
      {R"({"s":"a\u0041\n\"q\"\\ \u00e9 \ud83d\ude00 \/"})", "{s:'aA\n\"q\"\\ \xC3\xA9 \xF0\x9F\x98\x80 /'}"},
      {"{\"s\":\"\xFF\xFEok\"}", "{s:'\xFF\xFEok'}"},  // bytes that are no UTF-8 pass unchanged
      {"[null, 1, [[]]]", "{default:L[0,1,L[L[]]]}"},
      {R"({"a":1} trailing })", "{a:1}"},
      {"a\\nb", "{default:'a\nb'}"},  // the wrapped text is read as a JSON string
      // Texts that do not parse even as a wrapped string.
      {R"(say "hi")", "-1"},
      {R"({"s":"\q"})", "-1"},
      {"abc\\", "-1"},
      {R"({"a":[1,2] // })", "-1"},
      // No text adds members beside "default".
      {R"(x", "admin": "1)", "-1"},
      {R"([1], "admin": [2])", "-1"},
      {R"([1] , "default" : [2])", "-1"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Decode(S(text)), expected) << text;
  // A real argument becomes text with two decimals first, so 3.14159 gives '3.14' and -0.005 gives
  // '-0.01'.
  EXPECT_EQ(Decode(R(3.14159)), "{default:'3.14'}");
  EXPECT_EQ(Decode(R(-0.005)), "{default:'-0.01'}");
  EXPECT_EQ(Decode(R(1e200)).size(), std::string("{default:'.00'}").size() + 200);  // 200 digits, any length
  EXPECT_EQ(Reported(), "");
}

TEST_F(JsonBuiltins, NestingDeeperThanTheParserTakesBecomesText) {
  // Decoding agrees with json-c on the wrapped form of every depth: up to
  // its limit the array is a list, past it the text is kept as a string.
  for (int depth = 28; depth <= 34; ++depth) {
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    // The reference is json-c parsing the same wrapped form, so the expectation follows whatever
    // depth limit json-c has.
    json_object* wrapped = json_tokener_parse(("{ \"default\" : " + text + " }").c_str());
    const bool parses = wrapped != nullptr;
    json_object_put(wrapped);
    const std::string decoded = Decode(S(text.c_str()));
    EXPECT_EQ(decoded.rfind("{default:L", 0) == 0, parses) << depth;
    if (!parses) {
      EXPECT_EQ(decoded, "{default:'" + text + "'}") << depth;
    }
    // DS_Free between depths starts each decode from empty tables.
    DS_Free();
  }
  // At 100000 levels the text is still kept as a wrapped string; only its start is compared.
  EXPECT_EQ(Decode(S((std::string(100000, '[') + std::string(100000, ']')).c_str())).substr(0, 10), "{default:'");
}

TEST_F(JsonBuiltins, NestedContainersTakeTheLowestFreeIndicesFirst) {
  // Inner containers are made first, so the innermost map takes 0, the next takes 1 and the outer
  // map, 2, is returned. Lists number the same way.
  EXPECT_EQ(Real("json_decode", {S(R"({"a":{"b":{}},"l":[[1]]})")}), 2);
  EXPECT_EQ(Map(0), "{}");
  EXPECT_EQ(Map(1), "{b:M{}}");
  EXPECT_EQ(Map(2), "{a:M{b:M{}},l:L[L[1]]}");
  EXPECT_EQ(List(0), "[1]");
  EXPECT_EQ(List(1), "[L[1]]");
}

// 8193 empty objects is one over the 8192 limit: the decode returns -1, prints the limit and
// leaves no map or list allocated.
TEST_F(JsonBuiltins, TooManyObjectsAreRefusedBeforeAnythingIsMade) {
  std::string text = "[";
  for (int i = 0; i < 8193; ++i) text += i > 0 ? ",{}" : "{}";
  EXPECT_EQ(Real("json_decode", {S((text + "]").c_str())}), -1);
  EXPECT_EQ(Console(), "json_decode: the text holds more than 8192 objects\n");
  EXPECT_EQ(g_DsMaps.count, 0);
  EXPECT_EQ(g_DsLists.count, 0);
}

// Reals are written in json-c's form 2.0, the real key 7.9 is cut to 7, and / in strings is
// escaped.
TEST_F(JsonBuiltins, EncodeWritesMembersAsJsonC) {
  const int map = NewMap();
  Put(map, S("x"), R(2));
  EXPECT_EQ(Encode(map), "{ \"x\": 2.0 }");
  const int keys = NewMap();
  Put(keys, R(7.9), S("a/b\"c"));
  EXPECT_EQ(Encode(keys), R"({ "7": "a\/b\"c" })");
  g_DsMaps.Destroy(keys);
  // A destroyed, negative or out-of-range index gives empty text.
  for (double index : {static_cast<double>(keys), -1.0, 99.0, 1e12}) EXPECT_EQ(Text("json_encode", {R(index)}), "");
  EXPECT_EQ(Text("json_encode", {R(0.9)}), "{ \"x\": 2.0 }");  // truncated

  const double decoded = Real("json_decode", {S(R"({"b":[1,"x",{"c":true},[],{"n":null}]})")});
  // Booleans come back as 1.0, and the object whose only member was null is written as { }.
  EXPECT_EQ(Text("json_encode", {R(decoded)}), R"({ "b": [ 1.0, "x", { "c": 1.0 }, [ ], { } ] })");

  const int dangling = NewMap();
  // A mark that points at an index with no map encodes as null.
  Put(dangling, S("m"), Marked(kDsMarkMap, 500));
  EXPECT_EQ(Encode(dangling), R"({ "m": null })");
}

// A map or list that contains itself, directly or through a list, encodes each back reference as
// null.
TEST_F(JsonBuiltins, StructuresThatHoldThemselvesEncodeAsNull) {
  const int self = NewMap();
  Put(self, S("self"), Marked(kDsMarkMap, self));
  EXPECT_EQ(Encode(self), R"({ "self": null })");

  const int outer = NewMap();
  const int list = NewList();
  Put(outer, S("l"), Marked(kDsMarkList, list));
  Append(list, R(1));
  Append(list, Marked(kDsMarkMap, outer));
  Append(list, Marked(kDsMarkList, list));
  EXPECT_EQ(Encode(outer), R"({ "l": [ 1.0, null, null ] })");

  // One list named twice side by side is no cycle: it is written twice.
  const int twice = NewMap();
  const int shared = NewList();
  Append(shared, S("s"));
  const int pair = NewList();
  Append(pair, Marked(kDsMarkList, shared));
  Append(pair, Marked(kDsMarkList, shared));
  Put(twice, S("p"), Marked(kDsMarkList, pair));
  EXPECT_EQ(Encode(twice), R"({ "p": [ [ "s" ], [ "s" ] ] })");

  // A chain deeper than the limit ends in null instead of running out of stack.
  const int deep = NewMap();
  int holder = NewList();
  Put(deep, S("d"), Marked(kDsMarkList, holder));
  // Builds kJsonMaxDepth + 50 nested lists; the output keeps kJsonMaxDepth - 1 opening brackets
  // and ends in [ null ].
  for (int i = 0; i < kJsonMaxDepth + 50; ++i) {
    const int next = NewList();
    Append(holder, Marked(kDsMarkList, next));
    holder = next;
  }
  const std::string text = Encode(deep);
  EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '[')), kJsonMaxDepth - 1);
  EXPECT_NE(text.find("[ null ]"), std::string::npos);
}

// Round trip: json_object_equal compares the encoded text with what json-c reads, once numbers are
// written as reals and true as 1.0.
TEST_F(JsonBuiltins, DecodedStructuresEncodeBack) {
  const char* text = R"({"name":"bob","pos":{"x":1,"y":-2.5},"tags":["a",true,[1]]})";
  const double index = Real("json_decode", {S(text)});
  const std::string encoded = Text("json_encode", {R(index)});
  json_object* original = json_tokener_parse(R"({"name":"bob","pos":{"x":1.0,"y":-2.5},"tags":["a",1.0,[1.0]]})");
  json_object* again = json_tokener_parse(encoded.c_str());
  ASSERT_NE(again, nullptr) << encoded;
  EXPECT_TRUE(json_object_equal(original, again)) << encoded;
  json_object_put(original);
  json_object_put(again);
}

TEST_F(JsonBuiltins, EntryPointsForOtherCallers) {
  // Given -1, Json_TextToMap returns the new map's index.
  EXPECT_EQ(Json_TextToMap(R"({"a":[1]})", -1), 0);
  EXPECT_EQ(Map(0), "{a:L[1]}");
  const int existing = NewMap();
  // Given an existing map, it fills that map and returns -1.
  EXPECT_EQ(Json_TextToMap(R"({"b":2})", existing), -1);
  EXPECT_EQ(Map(existing), "{b:2}");
  // Unlike json_decode, it does not wrap text that is no object; it returns -1.
  EXPECT_EQ(Json_TextToMap("nonsense", -1), -1);

  // Json_TextToList takes the list under the named key. It returns index 1 because list 0 still
  // holds the earlier [1].
  EXPECT_EQ(Json_TextToList(R"({"k":[1,{"z":0}]})", "k", -1), 1);
  EXPECT_EQ(List(1), "[1,M{z:0}]");
  // An empty list, a value that is no list or a missing key gives -1.
  EXPECT_EQ(Json_TextToList(R"({"k":[]})", "k", -1), -1);
  EXPECT_EQ(Json_TextToList(R"({"k":1})", "k", -1), -1);
  EXPECT_EQ(Json_TextToList(R"({"k":[3]})", "other", -1), -1);
  const int list = NewList();
  // A list index that is given is filled in place, and -1 is returned.
  EXPECT_EQ(Json_TextToList(R"({"k":[3]})", "k", list), -1);
  EXPECT_EQ(List(list), "[3]");
  std::string text;
  // Json_MapToText returns false for an index with no map and otherwise writes json-c's text of
  // the map.
  EXPECT_FALSE(Json_MapToText(999, &text));
  EXPECT_TRUE(Json_MapToText(existing, &text));
  EXPECT_EQ(text, "{ \"b\": 2.0 }");
}

}  // namespace
