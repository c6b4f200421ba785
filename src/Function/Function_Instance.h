// Built-in functions that create, copy, change, destroy, count, find and
// (de)activate instances, and the object-or-instance argument they read.
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

// Declared only, since the header passes instances by pointer.
class CInstance;

// instance_exists: whether the object-or-instance value names a live
// instance.
bool ObjectOrInstance_Exists(CInstance* self, CInstance* other, int32_t value);

// Every handler has the same signature: the result to fill, the running self and other, then the
// argument count and the arguments.
void F_InstanceCreate(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceCopy(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceChange(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceDestroy(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceSprite(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceExists(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceNumber(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// Answers the id of the nth live instance, counting from 0, or -4.
void F_InstanceFind(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_PositionDestroy(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_PositionChange(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// instance_deactivate_all and instance_deactivate_region read a notme flag that turns the caller
// back on afterwards.
void F_InstanceDeactivateAll(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceDeactivateObject(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceDeactivateRegion(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
// Every activation form skips marked instances, which the object form of deactivation does not do.
void F_InstanceActivateAll(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceActivateObject(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_InstanceActivateRegion(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
