// Instance lifecycle commands.
#include "Run/Run_InstanceCommands.h"

#include "Code/Code_Error.h"
#include "Graphics/Graphics_Services.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"

namespace {

// Counts only instances that are neither marked for destruction nor deactivated.
bool Live(const CInstance* instance) { return !instance->i_marked && !instance->i_deactivated; }

// With perform set, the destroy event runs unless it has already fired, and the create event then
// runs under the new object. Without it, only the object changes.
void ChangeWithEvents(CInstance* self, int32_t object, bool perform) {
  if (!perform) {
    self->ChangeObjectDeferred(object);
    return;
  }
  if (!self->i_destroyfired) PerformInstanceEvent(self, self, ev_destroy, 0);
  self->ChangeObjectDeferred(object);
  PerformInstanceEvent(self, self, ev_create, 0);
}

}  // namespace

// Answers null for an unknown object, with an error, and null without a room. The create event
// runs before i_created is set.
CInstance* Command_InstanceCreate(int32_t object, float x, float y) {
  if (!Object_Exists(object)) {
    Error_ReportRunTimeF(false, "Creating instance for non-existing object: %d", object);
    return nullptr;
  }
  if (g_CurrentRoom == nullptr) return nullptr;
  CInstance* instance = g_CurrentRoom->AddInstance(x, y, object);
  PerformInstanceEvent(instance, instance, ev_create, 0);
  instance->i_created = 1;
  return instance;
}

void Command_InstanceDestroy(CInstance* self) {
  // i_destroyfired stops the destroy event from running twice, including from inside its own
  // event. The instance is only marked here, not deleted.
  if (self == nullptr || self->i_destroyfired) return;
  self->i_destroyfired = 1;
  PerformInstanceEvent(self, self, ev_destroy, 0);
  self->i_marked = 1;
  ++g_InstanceMarks;
}

void Command_InstanceChange(CInstance* self, int32_t object, bool perform) {
  if (!Object_Exists(object)) {
    Error_ReportRunTimeF(false, "Asking to change into non-existing object: %d", object);
    return;
  }
  // Changing into the object the instance already has does nothing.
  if (self == nullptr || object == self->i_objindex) return;
  ChangeWithEvents(self, object, perform);
}

void Command_InstanceSprite(CInstance* self, int32_t sprite) {
  if (!Sprite_Exists(sprite)) {
    Error_ReportRunTimeF(false, "Setting instance to non-existing sprite: %d", sprite);
    return;
  }
  if (self != nullptr) self->SetSprite(sprite);
}

// -3 counts every live active instance, a value of 100000 or more is an instance id answering 1 or
// 0, and anything else is an object index. Pending changes are added because they are not yet in
// the new object's list. An instance changing from A to B therefore counts for both until the
// change is applied.
int32_t Command_InstanceNumber(int32_t value) {
  int32_t count = 0;
  if (value == -3) {
    if (g_CurrentRoom == nullptr) return 0;
    for (CInstance* i = g_CurrentRoom->activeHead; i != nullptr; i = i->i_next)
      if (Live(i)) ++count;
    return count;
  }
  if (value >= 100000) {
    CInstance* instance = g_InstanceIdHash.Find(value);
    return instance != nullptr && Live(instance) ? 1 : 0;
  }
  CObject* object = Object_Get(value);
  if (object == nullptr) return 0;
  for (InstanceListNode* n = object->descendantInstances.head; n != nullptr; n = n->next)
    if (Live(n->instance)) ++count;
  for (int32_t k = 0; k < g_ObjectChangeList.count; ++k) {
    CInstance* instance = g_ObjectChangeList.items[k];
    if (instance->i_objindex == value && Live(instance)) ++count;
  }
  return count;
}

void Command_PositionDestroy(float x, float y) {
  if (g_CurrentRoom == nullptr) return;
  // The next pointer is saved before any event runs, and the point test is always precise.
  for (CInstance* instance = g_CurrentRoom->activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    if (!instance->i_destroyfired && instance->CollisionPoint(x, y, true)) {
      instance->i_destroyfired = 1;
      PerformInstanceEvent(instance, instance, ev_destroy, 0);
      instance->i_marked = 1;
      ++g_InstanceMarks;
    }
    instance = next;
  }
}

void Command_PositionChange(float x, float y, int32_t object, bool perform) {
  if (!Object_Exists(object)) {
    Error_ReportRunTimeF(false, "Asking to change into non-existing object: %d", object);
    return;
  }
  if (g_CurrentRoom == nullptr) return;
  for (CInstance* instance = g_CurrentRoom->activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    // Instances that already belong to the target object are skipped.
    if (instance->i_objindex != object && instance->CollisionPoint(x, y, true))
      ChangeWithEvents(instance, object, perform);
    instance = next;
  }
}
