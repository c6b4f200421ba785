// The event built-ins: run an event of the caller's object, of any object,
// a user event, or the parent's version of the running event.  They are thin
// adapters over the event dispatcher of the game world, reached through a
// seam that tests may replace.
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

// What the event built-ins use of the game world.  In a replacement every
// member may be null: a missing dispatcher runs nothing and a missing object
// lookup knows no objects.
struct EventDispatchSeam {
  // Whether an object of that index exists.
  bool (*objectExists)(int32_t object);
  // The parent index of an existing object.
  int32_t (*objectParent)(int32_t object);
  // Runs the event as defined by the object (or its nearest ancestor that
  // has it) with the given self and other.
  void (*performEvent)(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number);
  // The same for the instance's own object.
  void (*performInstanceEvent)(CInstance* instance, CInstance* other, int32_t type, int32_t number);
};

// Installs a dispatcher (null: the game world's own); answers the previous
// replacement (null when the world's own was installed).
const EventDispatchSeam* Function_SetEventSeam(const EventDispatchSeam* seam);

void F_EventInherited(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_EventPerform(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_EventUser(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_EventPerformObject(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
