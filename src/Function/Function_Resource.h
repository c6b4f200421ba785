// The resource group: built-ins that ask about, add, change, copy, save and
// delete the game's resources while it runs.  Each family lives in its own
// file and appends its rows in the group's order; InitResourceFunctions
// calls them one after the other, which fixes every row's id.
#pragma once

#include <cstdint>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Args.h"
#include "Platform/Numbers.h"

// Rows that do nothing (result 0), and rows whose one handler writes the
// console line "unsupported function" (result -1).
void F_ResourceNothing(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_ResourceUnsupported(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

// The families, in the order the group registers them.
void Resource_AddSpriteFunctions();      // with font_set_cache_size among them
void Resource_AddBackgroundFunctions();
void Resource_AddSoundFunctions();
void Resource_AddFontFunctions();
void Resource_AddCodeFunctions();        // scripts, paths and timelines
void Resource_AddWorldFunctions();       // objects, rooms and assets

// One family's rows.
struct ResourceRow {
  const char* name;
  FunctionHandler handler;
  int32_t argc;
};
template <size_t N>
void Resource_AddRows(const ResourceRow (&rows)[N]) {
  for (const ResourceRow& row : rows) Code_Function_Add(row.name, row.handler, row.argc);
}

// Rows that every family has in the same form, over the table's own
// operations (each taking the index as its first argument).
template <bool (*Exists)(int)>
void F_ResourceExists(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(Exists(ArgInt(argc, args, 0)) ? 1.0 : 0.0);
}

// The name; "<undefined>" for an index without a resource (the table's own
// answer), the empty text for a resource without a name.
template <const char* (*Name)(int)>
void F_ResourceName(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const char* name = Name(ArgInt(argc, args, 0));
  result.SetString(name != nullptr ? name : "");
}

// Result 1 when deleted; an index without a resource reports the message.
template <bool (*Exists)(int), bool (*Delete)(int), const char* Message>
void F_ResourceDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  if (!Exists(index)) {
    Error_ReportRunTime(Message, false);
    return;
  }
  result.SetReal(Delete(index) ? 1.0 : 0.0);
}

// Result the copy's index; an index without a resource reports the message.
template <bool (*Exists)(int), int32_t (*Duplicate)(int), const char* Message>
void F_ResourceDuplicate(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  const int32_t index = ArgInt(argc, args, 0);
  if (!Exists(index)) {
    Error_ReportRunTime(Message, false);
    return;
  }
  result.SetReal(Duplicate(index));
}

// (ind, source): copies the source into ind; a failure reports the message.
template <bool (*Assign)(int, int), const char* Message>
void F_ResourceAssign(CValue&, CInstance*, CInstance*, int argc, CValue* args) {
  if (!Assign(ArgInt(argc, args, 0), ArgInt(argc, args, 1))) Error_ReportRunTime(Message, false);
}
