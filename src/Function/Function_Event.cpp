// The event built-ins.  None of them writes the result: it stays real 0.
#include "Function/Function_Event.h"

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/Numbers.h"

namespace {

int32_t ObjectParent(int32_t object) {
  const CObject* o = Object_Get(object);
  return o != nullptr ? o->parentIndex : -1;
}

// The game world's own dispatcher.
const EventDispatchSeam kWorld = {Object_Exists, ObjectParent, PerformEvent, PerformInstanceEvent};
const EventDispatchSeam* g_EventSeam = &kWorld;

// User event n is number 10 + n of the other events.
constexpr int32_t kEventTypeOther = 7;
constexpr int32_t kUserEventBase = 10;

bool ObjectExists(int32_t object) {
  return g_EventSeam->objectExists != nullptr && g_EventSeam->objectExists(object);
}

void Perform(CInstance* self, CInstance* other, int32_t object, int32_t type, int32_t number) {
  if (g_EventSeam->performEvent != nullptr) g_EventSeam->performEvent(self, other, object, type, number);
}

void PerformInstance(CInstance* self, CInstance* other, int32_t type, int32_t number) {
  if (g_EventSeam->performInstanceEvent != nullptr) g_EventSeam->performInstanceEvent(self, other, type, number);
}

int32_t Whole(const CValue& v) { return Num::RoundToInt32(v.val); }

}  // namespace

const EventDispatchSeam* Function_SetEventSeam(const EventDispatchSeam* seam) {
  const EventDispatchSeam* previous = g_EventSeam == &kWorld ? nullptr : g_EventSeam;
  g_EventSeam = seam != nullptr ? seam : &kWorld;
  return previous;
}

void F_EventInherited(CValue&, CInstance* self, CInstance* other, int, CValue*) {
  // The dispatcher keeps g_EventObject on the object that defines the code
  // now running, so each call climbs one defining ancestor.
  if (!ObjectExists(g_EventObject) || g_EventSeam->objectParent == nullptr) return;
  int32_t parent = g_EventSeam->objectParent(g_EventObject);
  if (!ObjectExists(parent)) return;
  Perform(self, other, parent, g_EventType, g_EventNumber);
}

void F_EventPerform(CValue&, CInstance* self, CInstance* other, int argc, CValue* args) {
  if (argc < 2) return;
  PerformInstance(self, other, Whole(args[0]), Whole(args[1]));
}

void F_EventUser(CValue&, CInstance* self, CInstance* other, int argc, CValue* args) {
  if (argc < 1) return;
  PerformInstance(self, other, kEventTypeOther, Num::Add32(Whole(args[0]), kUserEventBase));
}

void F_EventPerformObject(CValue&, CInstance* self, CInstance* other, int argc, CValue* args) {
  if (argc < 3) return;
  Perform(self, other, Whole(args[0]), Whole(args[1]), Whole(args[2]));
}
