// The table of built-in functions.  Every subsystem registers its functions
// by name at start-up; a row's index is the function's callable id for the
// whole run.  The compiler and the game-data loader resolve names to ids
// (scripts and extension functions first), the interpreters call handlers
// by id.
//
// Callable ids share one space: 0 .. g_FunctionCount-1 built-ins (the row),
// 100000 + i the script with index i, 500000 + i the extension function
// with index i, -1 nothing.
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

class CCode;
class CInstance;

// Every built-in: the result to fill (handed over as the real 0), self,
// other, the argument count and the arguments.
typedef void (*FunctionHandler)(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);

struct FunctionEntry {
  char name[64];
  FunctionHandler handler;
  int32_t argc;  // -1: any number
};

constexpr int32_t SCRIPT_ID_BASE = 100000;
constexpr int32_t EXTENSION_ID_BASE = 500000;
// Rows are added in steps of this many.
constexpr int32_t FUNCTION_TABLE_GROWTH = 500;

extern FunctionEntry* g_FunctionTable;

// The extension functions (callable ids from EXTENSION_ID_BASE, less that
// base) as the interpreters reach them, installed by the extension packages
// when their code starts.  Whether a function is defined by package code and
// that code (the virtual machine enters it like a script); the tree
// interpreter's run of such a function (false when it cannot run); the call
// of a library-backed one, which fills the result (false, with the result
// untouched, when there is none).  Unset: no function is code and
// nothing runs, as with no packages.
struct ExtensionCalls {
  bool (*isScript)(int32_t index) = nullptr;
  CCode* (*getCode)(int32_t index) = nullptr;
  bool (*callScript)(int32_t index, CInstance* self, CInstance* other, int32_t argc, CValue* args,
                     CValue* result) = nullptr;
  bool (*callExternal)(int32_t index, int32_t argc, CValue* args, CValue* result) = nullptr;
};
extern ExtensionCalls g_ExtensionCalls;
extern int32_t g_FunctionCount;
extern int32_t g_FunctionCapacity;

// Appends a row (names are not checked for duplicates; a name of 64 or more
// bytes is cut to 63).  Returns the new row.
FunctionEntry* Code_Function_Add(const char* name, FunctionHandler handler, int32_t argc);
// The callable id of a name: a script of that name, else an extension
// function, else the first row with exactly that name.  False and -1 when
// nothing has the name (or it is null or empty).
bool Code_Function_Find(const char* name, int32_t* id);
// 500000 and up: the extension function's count; a script: -1 (any); a row:
// its count; anything else: -100.
int32_t Code_Function_GetArgCount(int32_t id);
// Copies out the row of a built-in id; does nothing (false) for other ids.
bool Code_Function_Get(int32_t id, const char** name, FunctionHandler* handler, int32_t* argc);
// Releases the table at shutdown; afterwards it is empty.
void Code_Function_Free();

// Seams to the script table and the extension packages, which register
// themselves when they exist.  Each lookup answers an index or -1; unset
// lookups know no names.
typedef int32_t (*FunctionNameLookup)(const char* name);
typedef int32_t (*FunctionArgCountLookup)(int32_t index);
void Code_Function_SetScriptLookup(FunctionNameLookup find);
void Code_Function_SetExtensionLookup(FunctionNameLookup find, FunctionArgCountLookup argCount);
