// The registry of built-in variables, the routing of a variable access to a
// registry handler or a variable list, and the global variables with their
// "declared global" flags.
//
// Variable ids: 0..9999 are built-in (the registry row, in registration
// order); 100000 and above are user variables (Code_Variable.h).
#pragma once

#include <cstdint>

#include "Platform/Inline.h"
#include "Support/Code_Value.h"
#include "Variable/Code_Variable.h"

class CInstance;
class CVariableList;
class IBuffer;

typedef bool (*VariableGetter)(CInstance* self, int32_t arrayIndex, CValue* out);
typedef bool (*VariableSetter)(CInstance* self, int32_t arrayIndex, const CValue* value);

struct VariableEntry {
  char* name;
  VariableGetter getter;
  VariableSetter setter;  // null for read-only variables
  uint8_t settable;
  // The byte offset in the instance of the float that the getter gives as
  // it is (as a real, for any instance), or -1: readers that know it read
  // the field without the call.
  int32_t field;
};

constexpr int32_t kMaxBuiltinVariables = 500;
constexpr int32_t kBuiltinVariableLimit = 10000;  // ids below this are built-in

extern VariableEntry g_BuiltinVariables[kMaxBuiltinVariables];
extern int32_t g_BuiltinVariableCount;

extern CVariableList* g_GlobalVariables;

// One byte per user variable (index id - 100000): 1 when declared global.
struct cARRAY_STRUCTURE {
  int32_t count;
  uint8_t* elements;
};
extern cARRAY_STRUCTURE g_GlobalDefined;

// Clears the registry and registers every built-in variable name in its
// fixed order (ids follow it).  Names whose handlers have been provided
// (Variable_BuiltIn_Provide) get them; the others read real 0 and are
// read-only until their subsystem provides handlers.
void Variable_BuiltIn_Init();
// Registers the platform-services group's read-only variables, last of the
// built-in variables; installed by that group when its code starts.
extern void (*g_VariablePlatformGroup)();
// Appends a row; shows "INTERNAL ERROR: Adding too many variables" when the
// registry is full.
void Variable_BuiltIn_Add(const char* name, VariableGetter getter, VariableSetter setter, bool settable);
// The subsystems that own built-in variables hand their handlers in by name,
// before or after the registry is filled, without the registry depending on
// them.  A setter makes the row settable.  field is the row's float field
// when the getter reads one as it is (see VariableEntry), else -1.
void Variable_BuiltIn_Provide(const char* name, VariableGetter getter, VariableSetter setter, int32_t field = -1);
int32_t Variable_BuiltIn_Find(const char* name);
const char* Variable_BuiltIn_Name(int32_t index);

// What variable access and with-loops need of instances, supplied by the
// instance subsystem (tests supply their own).
struct VariableInstanceSeam {
  // The instance's own variable list.
  CVariableList* (*ownVariables)(CInstance* instance);
  // Calls visit(instance, context) for every live instance (neither marked
  // for destruction nor deactivated) that target names, in order, until
  // visit returns false: -3 the current room's active list; an object index
  // the object's instance list (its own and its descendants'), then the
  // pending object-change list entries whose object index equals it; an id
  // from 100000 that instance.
  void (*forEachTarget)(int32_t target, bool (*visit)(CInstance*, void*), void* context);
};
void Variable_SetInstanceSeam(const VariableInstanceSeam* seam);
const VariableInstanceSeam* Variable_GetInstanceSeam();

// The bodies of CInstance::GetVariable and CInstance::SetVariable: a
// built-in id goes to its row's handler, any other id to the instance's own
// list.  A write to a read-only built-in gives false without a call.
bool Variable_GetInstance(CInstance* instance, int32_t id, int32_t arrayIndex, CValue* out);
bool Variable_SetInstance(CInstance* instance, int32_t id, int32_t arrayIndex, const CValue* value);
// Their built-in halves (id below kBuiltinVariableLimit), inline for the
// VM's reads and writes of built-in variables.
inline bool Variable_GetBuiltin(CInstance* instance, int32_t id, int32_t arrayIndex, CValue* out) {
  // Only registered rows have handlers; any other built-in id reads as a
  // failed access.
  if (id < 0 || id >= g_BuiltinVariableCount) return false;
  return g_BuiltinVariables[id].getter(instance, arrayIndex, out);
}
inline bool Variable_SetBuiltin(CInstance* instance, int32_t id, int32_t arrayIndex, const CValue* value) {
  if (id < 0 || id >= g_BuiltinVariableCount) return false;
  const VariableEntry& row = g_BuiltinVariables[id];
  if (!row.settable || row.setter == nullptr) return false;
  return row.setter(instance, arrayIndex, value);
}

bool Variable_GetForTarget(int32_t target, int32_t id, int32_t arrayIndex, CValue* out);
bool Variable_SetForTarget(int32_t target, int32_t id, int32_t arrayIndex, const CValue* value);

void Variable_Init();
void Variable_DefineGlobal(int32_t id);
// Always inline: the VM asks it for every global-or-self variable it reads.
FORCE_INLINE inline bool Variable_IsGlobalDefined(int32_t id) {
  const int64_t index = static_cast<int64_t>(id) - kUserVariableBase;
  if (index < 0 || index >= g_GlobalDefined.count) return false;
  return g_GlobalDefined.elements[index] != 0;
}
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, CValue* out);
void Variable_SetGlobal(int32_t id, int32_t arrayIndex, const CValue* value);
void Variable_SaveGlobals(IBuffer* buffer);
void Variable_LoadGlobals(IBuffer* buffer);
void Variable_Free();

// Shows the registry-full text: the modal error dialog (tests may replace it).
extern void (*g_VariableShowErrorDialog)(const char* text);
