// Instance built-ins.  The object-or-instance argument: -1 self, -2 other,
// -3 every instance of the room's active list, 0..99999 an object (its
// instances and its descendants'), 100000 and above one instance by id.
// Each built-in reads it slightly differently; the differences are part of
// each one's contract.
#include "Function/Function_Instance.h"

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceCommands.h"
#include "Run/Run_InstanceWorld.h"

using namespace Num;

namespace {

// An instance is live when neither its marked nor its deactivated flag is set; every existence,
// count and find check here uses this.
bool Live(const CInstance* instance) { return !instance->i_marked && !instance->i_deactivated; }

int32_t Truncated(const CValue& v) { return TruncToInt32(v.val); }
int32_t Rounded(const CValue& v) { return RoundToInt32(v.val); }

// Only sets the flag and queues the instance; AddOnce keeps it from being queued twice, and
// g_ActivationChanged records that the queue has work. The lists themselves are not touched, so
// the walks below are not disturbed.
void SetDeactivated(CInstance* instance, bool deactivated) {
  instance->i_deactivated = deactivated ? 1 : 0;
  g_ActivationList.AddOnce(instance);
  g_ActivationChanged = 1;
}

// Calls f for every instance of the object's list of instances of it or a
// descendant, taking the next node first.
template <typename F>
void ForObjectList(int32_t objectIndex, F f) {
  CObject* object = Object_Get(objectIndex);
  if (object == nullptr) return;
  for (InstanceListNode* n = object->descendantInstances.head; n != nullptr;) {
    // Reading next before f runs lets f change or unlink the current node without ending the walk
    // early.
    InstanceListNode* next = n->next;
    f(n->instance);
    n = next;
  }
}

// The same walk over the room's chain linked by i_next, again reading next before f.
template <typename F>
void ForList(CInstance* head, F f) {
  for (CInstance* i = head; i != nullptr;) {
    CInstance* next = i->i_next;
    f(i);
    i = next;
  }
}

// Runs after a deactivation pass, so a true notme turns the caller back on; a marked self is left
// as it is.
void ApplyNotMe(CInstance* self, bool notme) {
  if (self != nullptr && notme && !self->i_marked) SetDeactivated(self, false);
}

// Whether the instance lies wholly outside the rectangle (touching edges
// count as inside).
bool OutsideRegion(CInstance* instance, float left, float top, float right, float bottom) {
  InstanceSpriteInfo info;
  // The sprite is tried first, then the mask; an instance with neither is treated as a single
  // point at its position.
  const bool hasShape = g_InstanceSpriteInfo(instance->i_spriteindex, &info) ||
                        g_InstanceSpriteInfo(instance->i_maskindex, &info);
  if (hasShape) {
    // A stale bounding box is recomputed before any comparison.
    if (instance->i_bboxdirty) instance->ComputeBoundingBox();
    // Left 10 and right 20 against a rectangle from 20 to 30: neither 10 > 30 nor 20 > 20 holds,
    // so the touching box counts as inside.
    return instance->i_bbox[BBOX_LEFT] > right || left > instance->i_bbox[BBOX_RIGHT] ||
           top > instance->i_bbox[BBOX_BOTTOM] || instance->i_bbox[BBOX_TOP] > bottom;
  }
  return instance->i_x > right || left > instance->i_x || top > instance->i_y || instance->i_y > bottom;
}

}  // namespace

bool ObjectOrInstance_Exists(CInstance* self, CInstance* other, int32_t value) {
  // -1 and -2 need a non-null self or other that is also live.
  if (value == -1) return self != nullptr && Live(self);
  if (value == -2) return other != nullptr && Live(other);
  if (value == -3) {
    if (g_CurrentRoom == nullptr) return false;
    for (CInstance* i = g_CurrentRoom->activeHead; i != nullptr; i = i->i_next)
      if (Live(i)) return true;
    return false;
  }
  // Any other negative value, such as -4, names nothing.
  if (value < 0) return false;
  if (value >= 100000) {
    CInstance* instance = g_InstanceIdHash.Find(value);
    return instance != nullptr && Live(instance);
  }
  bool found = false;
  // Once found is set it stays true, but the whole list is still walked.
  ForObjectList(value, [&found](CInstance* i) { found = found || Live(i); });
  return found;
}

void F_InstanceCreate(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(-1.0);
  // Arguments 0 and 1 are x and y and argument 2 is the object; a string in any of them reports an
  // error and leaves -1.
  if (args[0].IsString() || args[1].IsString() || args[2].IsString()) {
    Error_ReportRunTime("instance_create( ) error: Illegal type", false);
    return;
  }
  // The object index is truncated, while the position keeps its fraction as a float.
  CInstance* instance =
      Command_InstanceCreate(Truncated(args[2]), static_cast<float>(args[0].val), static_cast<float>(args[1].val));
  if (instance != nullptr) result.SetReal(instance->i_id);
}

void F_InstanceCopy(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  // Without a self or a room nothing is copied and 0 is answered.
  if (self == nullptr || g_CurrentRoom == nullptr) return;
  CInstance* copy = g_CurrentRoom->AddInstance(self->i_x, self->i_y, self->i_objindex);
  // The new id is saved before Assign copies self onto the instance, then written back, so the
  // copy keeps its own id whatever Assign copied.
  const int32_t id = copy->i_id;
  copy->Assign(self, true);
  copy->i_id = id;
  // Only with a true argument does the copy run its create event, as both self and other, and only
  // then is it flagged as created.
  if (RealIsTrue(args[0].val)) {
    PerformInstanceEvent(copy, copy, ev_create, 0);
    copy->i_created = 1;
  }
  result.SetReal(id);
}

void F_InstanceChange(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_InstanceChange(self, Truncated(args[0]), RealIsTrue(args[1].val));
}

void F_InstanceDestroy(CValue& result, CInstance* self, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  Command_InstanceDestroy(self);
}

void F_InstanceSprite(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_InstanceSprite(self, Truncated(args[0]));
}

void F_InstanceExists(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  result.SetReal(ObjectOrInstance_Exists(self, other, Truncated(args[0])) ? 1.0 : 0.0);
}

void F_InstanceNumber(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  const int32_t value = Rounded(args[0]);
  // -1 and -2 count only self or other, giving 0 or 1; every other value, -3 included, is counted
  // by Command_InstanceNumber.
  if (value == -1 || value == -2) {
    CInstance* which = value == -1 ? self : other;
    result.SetReal(which != nullptr && Live(which) ? 1.0 : 0.0);
    return;
  }
  result.SetReal(Command_InstanceNumber(value));
}

void F_InstanceFind(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  // -4 is the answer whenever no instance is found, including when n is negative.
  result.SetReal(-4.0);
  const int32_t value = Truncated(args[0]);
  const int32_t n = Truncated(args[1]);
  if (n < 0) return;
  // An instance id can only be the 0th match, and only while that instance is live.
  if (value >= 100000) {
    CInstance* instance = g_InstanceIdHash.Find(value);
    if (n == 0 && instance != nullptr && Live(instance)) result.SetReal(instance->i_id);
    return;
  }
  int32_t seen = 0;
  CInstance* found = nullptr;
  auto count = [&](CInstance* i) {
    // seen counts live instances only: with n = 1 over a list of live, dead, live, the first gives
    // seen 1, the dead one is skipped and the third matches.
    if (found == nullptr && Live(i) && seen++ == n) found = i;
  };
  if (value == -3) {
    if (g_CurrentRoom != nullptr) ForList(g_CurrentRoom->activeHead, count);
  } else {
    ForObjectList(value, count);
  }
  if (found != nullptr) result.SetReal(found->i_id);
}

void F_PositionDestroy(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_PositionDestroy(static_cast<float>(args[0].val), static_cast<float>(args[1].val));
}

void F_PositionChange(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_PositionChange(static_cast<float>(args[0].val), static_cast<float>(args[1].val), Truncated(args[2]),
                         RealIsTrue(args[3].val));
}

void F_InstanceDeactivateAll(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (g_CurrentRoom == nullptr) return;
  ForList(g_CurrentRoom->activeHead, [](CInstance* i) {
    // Marked instances stay active; notme is applied after the pass, so with it true the caller
    // ends active.
    if (!i->i_marked) SetDeactivated(i, true);
  });
  ApplyNotMe(self, RealIsTrue(args[0].val));
}

void F_InstanceActivateAll(CValue& result, CInstance*, CInstance*, int, CValue*) {
  result.SetReal(0.0);
  if (g_CurrentRoom == nullptr) return;
  ForList(g_CurrentRoom->inactiveHead, [](CInstance* i) {
    if (!i->i_marked) SetDeactivated(i, false);
  });
}

void F_InstanceDeactivateObject(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  result.SetReal(0.0);
  const int32_t value = Rounded(args[0]);
  if (value == -1 || value == -2) {
    CInstance* which = value == -1 ? self : other;
    // Unlike deactivate_all, -1, -2, -3 and object values also flag marked instances; only an id
    // value needs the instance to be live.
    if (which != nullptr) SetDeactivated(which, true);
  } else if (value == -3) {
    if (g_CurrentRoom != nullptr) ForList(g_CurrentRoom->activeHead, [](CInstance* i) { SetDeactivated(i, true); });
  } else if (value >= 100000) {
    CInstance* instance = g_InstanceIdHash.Find(value);
    if (instance != nullptr && Live(instance)) SetDeactivated(instance, true);
  } else {
    ForObjectList(value, [](CInstance* i) { SetDeactivated(i, true); });
  }
}

void F_InstanceActivateObject(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  result.SetReal(0.0);
  const int32_t value = Rounded(args[0]);
  if (value == -1 || value == -2) {
    CInstance* which = value == -1 ? self : other;
    if (which != nullptr && !which->i_marked) SetDeactivated(which, false);
    return;
  }
  if (value >= 100000) {
    CInstance* instance = g_InstanceIdHash.Find(value);
    if (instance != nullptr && !instance->i_marked) SetDeactivated(instance, false);
    return;
  }
  if (g_CurrentRoom == nullptr) return;
  // Only inactive instances are examined; an object value matches an instance of that object or of
  // any object that has it as an ancestor.
  ForList(g_CurrentRoom->inactiveHead, [value](CInstance* i) {
    if (i->i_marked) return;
    if (value == -3 || i->i_objindex == value || (i->i_object != nullptr && i->i_object->HasAncestor(value)))
      SetDeactivated(i, false);
  });
}

void F_InstanceDeactivateRegion(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (g_CurrentRoom == nullptr) return;
  const float left = static_cast<float>(args[0].val), top = static_cast<float>(args[1].val);
  // Arguments 2 and 3 are width and height: left 10 with width 5 gives right 15.
  const float right = static_cast<float>(left + static_cast<float>(args[2].val));
  const float bottom = static_cast<float>(top + static_cast<float>(args[3].val));
  // With inside true, instances inside or touching the rectangle are deactivated; with false,
  // those wholly outside it.
  const bool inside = RealIsTrue(args[4].val);
  ForList(g_CurrentRoom->activeHead, [&](CInstance* i) {
    if (!i->i_marked && OutsideRegion(i, left, top, right, bottom) != inside) SetDeactivated(i, true);
  });
  ApplyNotMe(self, RealIsTrue(args[5].val));
}

void F_InstanceActivateRegion(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (g_CurrentRoom == nullptr) return;
  const float left = static_cast<float>(args[0].val), top = static_cast<float>(args[1].val);
  const float right = static_cast<float>(left + static_cast<float>(args[2].val));
  const float bottom = static_cast<float>(top + static_cast<float>(args[3].val));
  const bool inside = RealIsTrue(args[4].val);
  // Same test over the inactive list: inside true turns on instances inside or touching the
  // rectangle, false those wholly outside it.
  ForList(g_CurrentRoom->inactiveHead, [&](CInstance* i) {
    if (!i->i_marked && OutsideRegion(i, left, top, right, bottom) != inside) SetDeactivated(i, false);
  });
}
