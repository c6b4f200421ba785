// The variable_* built-ins.  A name becomes a variable id through the
// compiler's name table (built-in variables keep their registry id, other
// names get a user id, added when new); the global forms then use the global
// variable list, whatever the id, and the local forms the calling instance,
// whose built-in ids go to the registry's handlers.
#include "Function/Function_Variable.h"

#include "Code/Code_Error.h"
#include "Platform/Numbers.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Main.h"

namespace {

constexpr int32_t kArrayRowSize = 32000;

// The id of the name argument, or -1 for a real, which carries no name (the
// call then reads and writes nothing).
int32_t NameId(const CValue& v) { return v.kind == VALUE_STRING ? Code_Variable_Id(v.Text()) : -1; }

// The array index of `count` index arguments starting at args[first]
// (row * 32000 + column for two); false after reporting an index past 31999.
bool ArrayIndex(const CValue* args, int first, int count, int32_t* index) {
  int32_t parts[2] = {0, 0};
  for (int i = 0; i < count; ++i) {
    parts[i] = Num::RoundToInt32(args[first + i].val);
    if (parts[i] > kArrayRowSize - 1) {
      Error_ReportRunTime("Array index >= 32000", false);
      return false;
    }
  }
  // The two indices are only combined, never checked for sign.
  *index = count == 2 ? Num::Add32(Num::Mul32(parts[0], kArrayRowSize), parts[1]) : parts[0];
  return true;
}

// The local forms need a calling instance.
bool Read(bool global, CInstance* self, int32_t id, int32_t index, CValue* out) {
  if (id < 0 || (!global && self == nullptr)) return false;
  return global ? Variable_GetGlobal(id, index, out) : Variable_GetInstance(self, id, index, out);
}

void Write(bool global, CInstance* self, int32_t id, int32_t index, const CValue* value) {
  if (id < 0 || (!global && self == nullptr)) return;
  if (global) {
    Variable_SetGlobal(id, index, value);
  } else {
    // A read-only built-in variable ignores the write.
    Variable_SetInstance(self, id, index, value);
  }
}

void Exists(CValue& result, bool global, CInstance* self, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 1) return;
  CValue scratch;
  bool found = Read(global, self, NameId(args[0]), 0, &scratch);
  result.SetReal(found ? 1.0 : 0.0);
}

// Reads with `indices` index arguments after the name.
void Get(CValue& result, bool global, CInstance* self, int argc, CValue* args, int indices) {
  result.SetReal(0.0);
  if (argc < 1 + indices) return;
  int32_t index = 0;
  if (!ArrayIndex(args, 1, indices, &index)) return;
  CValue value;
  Read(global, self, NameId(args[0]), index, &value);
  result.Move(value);
}

// Writes the last argument with `indices` index arguments after the name.
void Set(CValue& result, bool global, CInstance* self, int argc, CValue* args, int indices) {
  result.SetReal(0.0);
  if (argc < 2 + indices) return;
  int32_t index = 0;
  if (!ArrayIndex(args, 1, indices, &index)) return;
  Write(global, self, NameId(args[0]), index, &args[1 + indices]);
}

}  // namespace

void F_VariableGlobalExists(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Exists(result, true, self, argc, args);
}
void F_VariableGlobalGet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Get(result, true, self, argc, args, 0);
}
void F_VariableGlobalArrayGet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Get(result, true, self, argc, args, 1);
}
void F_VariableGlobalArray2Get(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Get(result, true, self, argc, args, 2);
}
void F_VariableGlobalSet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Set(result, true, self, argc, args, 0);
}
void F_VariableGlobalArraySet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Set(result, true, self, argc, args, 1);
}
void F_VariableGlobalArray2Set(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Set(result, true, self, argc, args, 2);
}
void F_VariableLocalExists(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Exists(result, false, self, argc, args);
}
void F_VariableLocalGet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Get(result, false, self, argc, args, 0);
}
void F_VariableLocalArrayGet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Get(result, false, self, argc, args, 1);
}
void F_VariableLocalArray2Get(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Get(result, false, self, argc, args, 2);
}
void F_VariableLocalSet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Set(result, false, self, argc, args, 0);
}
void F_VariableLocalArraySet(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Set(result, false, self, argc, args, 1);
}
void F_VariableLocalArray2Set(CValue& result, CInstance* self, CInstance*, int argc, CValue* args) {
  Set(result, false, self, argc, args, 2);
}
