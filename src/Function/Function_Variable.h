// The variable_* built-ins: read, write and test global variables and the
// calling instance's variables by a name known only at run time.
#pragma once

#include "Code/Code_Function.h"

// The name is the first argument; a real there reads and writes nothing. Global forms ignore self,
// while local forms answer 0 or do nothing without a calling instance.
void F_VariableGlobalExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableGlobalGet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// One index argument follows the name, or two for the Array2 forms, combined as row * 32000 +
// column: (2, 5) gives 64005. An index over 31999 is reported and the answer is 0.
void F_VariableGlobalArrayGet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableGlobalArray2Get(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// The value to write is the last argument, after any indices; the answer is always 0.
void F_VariableGlobalSet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableGlobalArraySet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableGlobalArray2Set(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableLocalExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableLocalGet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableLocalArrayGet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableLocalArray2Get(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableLocalSet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableLocalArraySet(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_VariableLocalArray2Set(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
