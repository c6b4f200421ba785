// The process-wide table of user variable names.  Every user variable name
// gets a stable id from 100000 (100000 + its index in the table) that the
// compiler, the game-data loader and the variable built-ins all share, so one
// name has one id for the whole run.  Ids below 10000 name built-in
// variables (rows of the registry).
#pragma once

#include <cstdint>

constexpr int32_t kUserVariableBase = 100000;

// The built-in variable's row when the name is registered as one, else the
// user id of the name (added when new).
int32_t Code_Variable_Id(const char* name);
// The user id of a name, adding the name at the end of the table when new.
int32_t Code_Variable_Add(const char* name);
// The user id of a known name, -1 when the name has none.
int32_t Code_Variable_Find(const char* name);
// The user variable's name, or "<unknown variable>".
const char* Code_Variable_Name(int32_t id);
// A built-in variable's name below 100000, else the user variable's name, or
// "<unknown variable>" beyond the table.
const char* Code_Variable_FullName(int32_t id);
// Number of user variable names.
int32_t Code_Variable_Count();
// Releases the table (end of the run, and tests).
void Code_Variable_Free();
