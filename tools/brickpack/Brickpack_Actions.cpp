// Action lists: the game description's way to give an event or a timeline
// moment as a list of drag-and-drop actions instead of a code file.  The
// list becomes the code of the event, which calls the action built-ins: the
// relative flag is set around each action that asks for it, a test action
// heads an if statement with the blocks under it, and an action that applies
// to other instances runs inside a with statement.  That code is then
// compiled or stored as text like any other.
#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Brickpack.h"
#include "Function/Function_Action.h"

namespace {

struct ActionWriter {
  const std::string& folder;
  std::string code;
  int32_t temporaries = 0;  // locals made for test results
  std::string* error;

  void Line(int depth, const std::string& text) {
    code.append(static_cast<size_t>(depth) * 2, ' ');
    code += text;
    code += '\n';
  }
};

bool Fail(std::string* error, const std::string& where, const std::string& text) {
  return Pack_Fail(error, where + ": " + text);
}

// A string literal of the language, which has no escapes: the text in
// double quotes, or single quotes when it holds double ones, or pieces
// joined with + when it holds both.
std::string Literal(const std::string& text) {
  if (text.find('"') == std::string::npos) return "\"" + text + "\"";
  if (text.find('\'') == std::string::npos) return "'" + text + "'";
  std::string out, piece;
  auto flush = [&] {
    if (piece.empty()) return;
    if (!out.empty()) out += " + ";
    out += "\"" + piece + "\"";
    piece.clear();
  };
  for (char c : text) {
    if (c != '"') {
      piece += c;
      continue;
    }
    flush();
    if (!out.empty()) out += " + ";
    out += "'\"'";
  }
  flush();
  return out;
}

// One argument as code: a number, true or false (1, 0), an expression
// written as a string ("obj_ball", "x + 4"), or {"text": "..."} for a
// string literal.
bool Argument(json_object* value, std::string* out, std::string* error, const std::string& where) {
  char buffer[64];
  switch (json_object_get_type(value)) {
    case json_type_int:
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(json_object_get_int64(value)));
      *out = buffer;
      return true;
    case json_type_double:
      std::snprintf(buffer, sizeof buffer, "%.17g", json_object_get_double(value));
      *out = buffer;
      return true;
    case json_type_boolean:
      *out = json_object_get_boolean(value) ? "1" : "0";
      return true;
    case json_type_string:
      *out = json_object_get_string(value);
      if (out->empty()) return Fail(error, where, "an argument expression is empty");
      return true;
    case json_type_object: {
      json_object* text = nullptr;
      if (json_object_object_get_ex(value, "text", &text) && json_object_is_type(text, json_type_string) &&
          json_object_object_length(value) == 1) {
        *out = Literal(json_object_get_string(text));
        return true;
      }
      break;
    }
    default:
      break;
  }
  return Fail(error, where, "an argument must be a number, true, false, an expression or {\"text\": ...}");
}

bool Flag(json_object* entry, const char* key, bool* value, std::string* error, const std::string& where) {
  json_object* member = nullptr;
  *value = false;
  if (!json_object_object_get_ex(entry, key, &member)) return true;
  if (!json_object_is_type(member, json_type_boolean))
    return Fail(error, where, std::string("\"") + key + "\" must be true or false");
  *value = json_object_get_boolean(member) != 0;
  return true;
}

// The instances an action applies to: "self" (the default), "other" or an
// object's name.  Empty for self.
bool AppliesTo(json_object* entry, std::string* target, std::string* error, const std::string& where) {
  json_object* member = nullptr;
  target->clear();
  if (!json_object_object_get_ex(entry, "applies_to", &member)) return true;
  if (!json_object_is_type(member, json_type_string) || json_object_get_string_len(member) == 0)
    return Fail(error, where, "\"applies_to\" must be \"self\", \"other\" or an object's name");
  const std::string to = json_object_get_string(member);
  if (to != "self") *target = to;
  return true;
}

bool WriteList(ActionWriter& w, json_object* list, int depth, const std::string& where);

// A block under a test or a repeat ("then", "else", "do"): absent is empty.
bool Block(ActionWriter& w, json_object* entry, const char* key, int depth, const std::string& where) {
  json_object* member = nullptr;
  if (!json_object_object_get_ex(entry, key, &member)) return true;
  return WriteList(w, member, depth, where + " " + key);
}

// An action built-in call with its arguments checked against the count the
// action was registered with.
bool ActionCall(json_object* entry, const std::string& name, std::string* call, std::string* error,
                const std::string& where) {
  const int32_t count = Action_ArgumentCount(name.c_str());
  if (count < -1) return Fail(error, where, "no action \"" + name + "\"");
  json_object* args = nullptr;
  size_t given = 0;
  if (json_object_object_get_ex(entry, "args", &args)) {
    if (!json_object_is_type(args, json_type_array)) return Fail(error, where, "\"args\" must be an array");
    given = json_object_array_length(args);
  }
  if (static_cast<int32_t>(given) != count)
    return Fail(error, where, name + " takes " + std::to_string(count) + " arguments, not " + std::to_string(given));
  *call = name + "(";
  for (size_t i = 0; i < given; i++) {
    std::string text;
    if (!Argument(json_object_array_get_idx(args, i), &text, error, where)) return false;
    *call += (i > 0 ? ", " : "") + text;
  }
  *call += ")";
  return true;
}

// A statement run for the instances the action applies to, with the relative
// flag around it when asked.
void Applied(ActionWriter& w, int depth, const std::string& target, bool relative, const std::string& statement) {
  int inner = depth;
  if (!target.empty()) {
    w.Line(depth, "with (" + target + ") {");
    inner = depth + 1;
  }
  if (relative) w.Line(inner, "action_set_relative(1);");
  w.Line(inner, statement);
  if (relative) w.Line(inner, "action_set_relative(0);");
  if (!target.empty()) w.Line(depth, "}");
}

bool WriteAction(ActionWriter& w, json_object* entry, int depth, const std::string& where) {
  json_object* member = nullptr;
  std::string target;
  bool relative = false, negate = false;
  if (!json_object_object_get_ex(entry, "action", &member) || !json_object_is_type(member, json_type_string))
    return Fail(w.error, where, "\"action\" must be an action's name");
  std::string name = json_object_get_string(member);
  if (name.compare(0, 7, "action_") != 0) name = "action_" + name;
  std::string call;
  if (!ActionCall(entry, name, &call, w.error, where) || !AppliesTo(entry, &target, w.error, where) ||
      !Flag(entry, "relative", &relative, w.error, where) || !Flag(entry, "not", &negate, w.error, where))
    return false;
  const bool question = Action_IsQuestion(name.c_str());
  if (!question) {
    for (const char* key : {"then", "else"})
      if (json_object_object_get_ex(entry, key, &member))
        return Fail(w.error, where, name + " is not a test: it takes no \"" + key + "\"");
    if (negate) return Fail(w.error, where, name + " is not a test: it takes no \"not\"");
    Applied(w, depth, target, relative, call + ";");
    return true;
  }
  std::string test;
  if (target.empty() && !relative) {
    test = negate ? "!(" + call + ")" : call;
  } else {
    // The answer goes into a local: with other instances the test holds
    // when it holds for every one of them (each answer negated with "not").
    const std::string result = "__action_test" + std::to_string(w.temporaries++);
    w.Line(depth, "var " + result + ";");
    if (target.empty()) {
      w.Line(depth, "action_set_relative(1);");
      w.Line(depth, result + " = " + call + ";");
      w.Line(depth, "action_set_relative(0);");
      test = negate ? "!" + result : result;
    } else {
      w.Line(depth, result + " = 1;");
      Applied(w, depth, target, relative, std::string("if ") + (negate ? call : "!(" + call + ")") + " " + result +
                                              " = 0;");
      test = result;
    }
  }
  w.Line(depth, "if " + test + " {");
  if (!Block(w, entry, "then", depth + 1, where)) return false;
  if (json_object_object_get_ex(entry, "else", &member)) {
    w.Line(depth, "} else {");
    if (!Block(w, entry, "else", depth + 1, where)) return false;
  }
  w.Line(depth, "}");
  return true;
}

bool WriteEntry(ActionWriter& w, json_object* entry, int depth, const std::string& where) {
  json_object* member = nullptr;
  if (!json_object_is_type(entry, json_type_object)) return Fail(w.error, where, "an action must be an object");
  if (json_object_object_get_ex(entry, "action", &member)) return WriteAction(w, entry, depth, where);
  if (json_object_object_get_ex(entry, "code", &member) || json_object_object_get_ex(entry, "code_file", &member)) {
    std::string text;
    if (!json_object_is_type(member, json_type_string)) return Fail(w.error, where, "code must be a text");
    if (json_object_object_get_ex(entry, "code", nullptr)) {
      text = json_object_get_string(member);
    } else if (!Pack_ReadText(w.folder + json_object_get_string(member), &text)) {
      return Fail(w.error, where, std::string("cannot read ") + w.folder + json_object_get_string(member));
    }
    // As it is, on lines of its own (a program that begins with a brace
    // would have to be that one block).
    w.code += text;
    w.code += '\n';
    return true;
  }
  if (json_object_object_get_ex(entry, "set", &member)) {
    json_object* value = nullptr;
    std::string target, expression;
    bool relative = false;
    if (!json_object_is_type(member, json_type_string) || json_object_get_string_len(member) == 0)
      return Fail(w.error, where, "\"set\" must name a variable");
    if (!json_object_object_get_ex(entry, "value", &value)) return Fail(w.error, where, "\"set\" needs a \"value\"");
    if (!Argument(value, &expression, w.error, where) || !AppliesTo(entry, &target, w.error, where) ||
        !Flag(entry, "relative", &relative, w.error, where))
      return false;
    Applied(w, depth, target, false,
            std::string(json_object_get_string(member)) + (relative ? " += " : " = ") + expression + ";");
    return true;
  }
  if (json_object_object_get_ex(entry, "repeat", &member)) {
    std::string times;
    if (!Argument(member, &times, w.error, where)) return false;
    w.Line(depth, "repeat (" + times + ") {");
    if (!Block(w, entry, "do", depth + 1, where)) return false;
    w.Line(depth, "}");
    return true;
  }
  if (json_object_object_get_ex(entry, "exit", &member)) {
    w.Line(depth, "exit;");
    return true;
  }
  if (json_object_object_get_ex(entry, "comment", &member)) return true;
  return Fail(w.error, where, "an action needs \"action\", \"code\", \"code_file\", \"set\", \"repeat\", \"exit\" or "
                              "\"comment\"");
}

bool WriteList(ActionWriter& w, json_object* list, int depth, const std::string& where) {
  if (!json_object_is_type(list, json_type_array)) return Fail(w.error, where, "an action list must be an array");
  for (size_t i = 0; i < json_object_array_length(list); i++)
    if (!WriteEntry(w, json_object_array_get_idx(list, i), depth, where + " action " + std::to_string(i + 1)))
      return false;
  return true;
}

}  // namespace

bool Pack_ReadEventCode(json_object* entry, const std::string& folder, std::string* file, std::string* text,
                        std::string* error) {
  json_object* fileMember = nullptr;
  json_object* actions = nullptr;
  const bool hasFile = json_object_object_get_ex(entry, "file", &fileMember);
  const bool hasActions = json_object_object_get_ex(entry, "actions", &actions);
  if (hasFile == hasActions) return Pack_Fail(error, "needs either \"file\" or \"actions\"");
  if (hasFile) {
    if (!json_object_is_type(fileMember, json_type_string)) return Pack_Fail(error, "\"file\" must be a text");
    *file = json_object_get_string(fileMember);
    if (!Pack_ReadText(folder + *file, text)) return Pack_Fail(error, "cannot read " + folder + *file);
    return true;
  }
  ActionWriter w{folder, std::string(), 0, error};
  if (!WriteList(w, actions, 0, "actions")) return false;
  file->clear();
  *text = w.code;
  return true;
}
