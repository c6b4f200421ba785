// The resource group: built-ins that ask about, add, change, copy, save and
// delete the game's resources while it runs.  Each family lives in its own
// file and appends its rows in the group's order; InitResourceFunctions
// calls them one after the other, which fixes every row's id.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"
#include "Function/Function_Args.h"
#include "Platform/Numbers.h"

// Argument readers of the group.  Integers are rounded (ties to even) unless
// a row truncates; a flag is set at 0.5 or more, a strict flag only above 0.5.
inline bool ArgFlag(int argc, const CValue* args, int i) { return ArgReal(argc, args, i) >= 0.5; }
inline bool ArgStrictFlag(int argc, const CValue* args, int i) { return ArgReal(argc, args, i) > 0.5; }
inline int32_t ArgTrunc(int argc, const CValue* args, int i) { return Num::TruncToInt32(ArgReal(argc, args, i)); }
inline float ArgFloat(int argc, const CValue* args, int i) { return static_cast<float>(ArgReal(argc, args, i)); }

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
