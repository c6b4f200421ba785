// The game builder's action lists: the code an event's list becomes, and
// the lists it refuses.
#include <json-c/json.h>

#include <gtest/gtest.h>

#include <string>

#include "../../../tools/brickpack/Brickpack.h"

namespace {

// The code of an event description given as JSON text; false with the
// builder's message in *error.
bool EventCode(const std::string& json, std::string* code, std::string* error) {
  // json_tokener_parse gives null for text that is not JSON; the EXPECT records that as a failure.
  json_object* entry = json_tokener_parse(json.c_str());
  EXPECT_NE(entry, nullptr) << json;
  if (entry == nullptr) return false;
  std::string file;
  // The games folder is the base that code_file names are read from; the entry's file name goes
  // into file and is not checked here.
  const bool ok = Pack_ReadEventCode(entry, BRICKLOOM_SOURCE_DIR "/tests/unit/Loader/games/", &file, code, error);
  // Releases the parsed object's reference.
  json_object_put(entry);
  return ok;
}

TEST(BrickpackActions, AListBecomesCallsWithTheRelativeFlagTestsAndBlocks) {
  std::string code, error;
  // Entries, in order: a relative call, a negated test with then and else, a relative test, a
  // negated test with applies_to, a call with text arguments, a relative set and a repeat.
  ASSERT_TRUE(EventCode(R"({"actions": [
      {"action": "move_to", "args": [4, -2.5], "relative": true},
      {"action": "action_if_score", "args": [10, 1], "not": true,
       "then": [{"action": "set_score", "args": [1]}], "else": [{"exit": true}]},
      {"action": "if_empty", "args": [0, 32, 0], "relative": true, "then": []},
      {"action": "if_variable", "args": ["x", 3, 0], "applies_to": "obj_ball", "not": true,
       "then": [{"comment": "nothing"}]},
      {"action": "set_caption", "args": [1, {"text": "a\"b'c"}, 0, {"text": "it's"}, false, {"text": ""}],
       "applies_to": "other"},
      {"set": "global.n", "value": "n + 1", "relative": true},
      {"repeat": 2, "do": [{"code": "n = 0"}]}
    ]})", &code, &error)) << error;
  // A relative test saves its result in __action_testN so the relative flag can be reset before
  // the if; with applies_to the flag starts at 1 and a passing negated test clears it; a double
  // quote in text is joined in as '"', false becomes 0, a relative set becomes +=, and repeat
  // copies the code as written, without adding a semicolon.
  EXPECT_EQ(code,
            "action_set_relative(1);\n"
            "action_move_to(4, -2.5);\n"
            "action_set_relative(0);\n"
            "if !(action_if_score(10, 1)) {\n"
            "  action_set_score(1);\n"
            "} else {\n"
            "  exit;\n"
            "}\n"
            "var __action_test0;\n"
            "action_set_relative(1);\n"
            "__action_test0 = action_if_empty(0, 32, 0);\n"
            "action_set_relative(0);\n"
            "if __action_test0 {\n"
            "}\n"
            "var __action_test1;\n"
            "__action_test1 = 1;\n"
            "with (obj_ball) {\n"
            "  if action_if_variable(x, 3, 0) __action_test1 = 0;\n"
            "}\n"
            "if __action_test1 {\n"
            "}\n"
            "with (other) {\n"
            "  action_set_caption(1, \"a\" + '\"' + \"b'c\", 0, \"it's\", 0, \"\");\n"
            "}\n"
            "global.n += n + 1;\n"
            "repeat (2) {\n"
            "n = 0\n"
            "}\n");
}

// Each list must fail, and the builder's message must contain the given text.
TEST(BrickpackActions, WrongListsAreRefusedWithAMessage) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"actions": [{"action": "fly", "args": []}]})", "no action \"action_fly\""},
      {R"({"actions": [{"action": "move_to", "args": [1]}]})", "action_move_to takes 2 arguments, not 1"},
      {R"({"actions": [{"action": "end_game", "then": []}]})", "action_end_game is not a test: it takes no \"then\""},
      {R"({"actions": [{"action": "end_game", "not": true}]})", "is not a test: it takes no \"not\""},
      {R"({"actions": [{"action": "end_game", "relative": 1}]})", "\"relative\" must be true or false"},
      {R"({"actions": [{"action": "sleep", "args": [[1], 0]}]})", "an argument must be"},
      {R"({"actions": [{"action": "sleep", "args": ["", 0]}]})", "an argument expression is empty"},
      {R"({"actions": [{"action": "end_game", "applies_to": ""}]})", "\"applies_to\" must be"},
      {R"({"actions": [{"set": "x"}]})", "\"set\" needs a \"value\""},
      {R"({"actions": [{"code_file": "no_such_file.txt"}]})", "cannot read"},
      {R"({"actions": [{"jump": 1}]})", "an action needs"},
      {R"({"actions": {"action": "end_game"}})", "an action list must be an array"},
      {R"({"actions": [{"repeat": 2, "do": [{"action": "move", "args": [1]}]}]})", "actions action 1 do action 1"},
      {R"({"file": "x.txt", "actions": []})", "needs either \"file\" or \"actions\""},
      {R"({"type": 0})", "needs either \"file\" or \"actions\""},
  };
  // Only the error is checked; whatever code was made before the failure is ignored.
  for (const Case& c : cases) {
    std::string code, error;
    // Nested positions count from 1: the error names the first action's "do" list and the first
    // action in it.
    EXPECT_FALSE(EventCode(c.json, &code, &error)) << c.json;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
  }
}

}  // namespace
