// Collision and position built-ins: would the caller or a shape collide,
// and with what, and how far instances are from a point or from each other.
// Found instances are answered by id, none by -4 (noone).
#include <cmath>

#include "Function/Function_Motion.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_CollisionCommands.h"
#include "Run/Run_InstanceWorld.h"

using namespace MotionArgs;

namespace {

// The answer of distance_to_object when nothing qualifies, and the starting best distance that any
// real instance beats.
constexpr double kFar = 1000000.0;

// An instance is answered by its i_id; a null pointer gives -4, so scripts never see a pointer.
void GiveInstance(CValue& result, const CInstance* instance) {
  result.SetReal(instance != nullptr ? instance->i_id : -4.0);
}

// Truth is handed to scripts as the real 1 or 0.
void GiveFlag(CValue& result, bool flag) { result.SetReal(flag ? 1.0 : 0.0); }

// place_meeting and position_meeting name self and other by their ids.
int32_t SelfOrOtherId(int32_t obj, CInstance* self, CInstance* other) {
  // Only -1 and -2 are swapped for ids, and only when that instance exists; with a null self or
  // other the negative value passes through unchanged.
  if (obj == -1 && self != nullptr) return self->i_id;
  if (obj == -2 && other != nullptr) return other->i_id;
  return obj;
}

// Distance between two inclusive integer boxes; 0 when they touch or
// overlap.
double BoxDistance(CInstance* a, CInstance* b) {
  // Boxes are recomputed lazily, only when flagged dirty, before their sides are read.
  if (a->i_bboxdirty) a->ComputeBoundingBox();
  if (b->i_bboxdirty) b->ComputeBoundingBox();
  // Returns a signed gap along one axis: negative when a lies wholly before b, positive when
  // wholly after, 0 on any overlap. Example: a spans 0..10 and b 15..20 gives 10 - 15 = -5; a
  // 0..10 and b 10..20 shares column 10 and gives 0.
  auto gap = [](int64_t aLow, int64_t aHigh, int64_t bLow, int64_t bHigh) -> int64_t {
    if (aHigh < bLow) return aHigh - bLow;
    if (aLow > bHigh) return aLow - bHigh;
    return 0;
  };
  // Gaps are 64-bit so that squaring two 32-bit box gaps cannot overflow before the square root.
  const int64_t dx = gap(a->i_bbox[BBOX_LEFT], a->i_bbox[BBOX_RIGHT], b->i_bbox[BBOX_LEFT], b->i_bbox[BBOX_RIGHT]);
  const int64_t dy = gap(a->i_bbox[BBOX_TOP], a->i_bbox[BBOX_BOTTOM], b->i_bbox[BBOX_TOP], b->i_bbox[BBOX_BOTTOM]);
  // The distance passes through float before it is returned as a double, so it carries only float
  // precision.
  return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// An instance counts only while it is neither marked nor deactivated.
bool Live(const CInstance* instance) { return !instance->i_marked && !instance->i_deactivated; }

}  // namespace

void F_PlaceFree(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  // Coordinates go through F32; the answer comes straight from the command and becomes 1 or 0.
  GiveFlag(result, Command_PlaceFree(self, F32(args[0]), F32(args[1])));
}

void F_PlaceEmpty(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  GiveFlag(result, Command_PlaceEmpty(self, F32(args[0]), F32(args[1])));
}

void F_PlaceMeeting(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  // The object argument is rounded here, while position_meeting below truncates it.
  GiveFlag(result, Command_PlaceMeeting(self, SelfOrOtherId(Rounded(args[2]), self, other), F32(args[0]),
                                        F32(args[1])));
}

void F_PositionEmpty(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  // position_empty is the negation of position_meeting with -3 as the object, the same value
  // distance_to_object treats as every active instance of the room.
  GiveFlag(result, !Command_PositionMeeting(F32(args[0]), F32(args[1]), -3));
}

void F_PositionMeeting(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  GiveFlag(result, Command_PositionMeeting(F32(args[0]), F32(args[1]), SelfOrOtherId(Truncated(args[2]), self, other)));
}

void F_InstancePlace(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  // The object is truncated and, unlike the meeting built-ins, is not run through SelfOrOtherId,
  // so -1 and -2 reach the command unchanged.
  GiveInstance(result, Command_InstancePlace(self, F32(args[0]), F32(args[1]), Truncated(args[2])));
}

void F_InstancePosition(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  GiveInstance(result, Command_InstancePosition(F32(args[0]), F32(args[1]), Truncated(args[2])));
}

void F_InstanceNearest(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  GiveInstance(result, Command_InstanceNearest(F32(args[0]), F32(args[1]), Truncated(args[2])));
}

void F_InstanceFurthest(CValue& result, CInstance*, CInstance*, int, CValue* args) {
  GiveInstance(result, Command_InstanceFurthest(F32(args[0]), F32(args[1]), Truncated(args[2])));
}

void F_CollisionPoint(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  // Arguments 3 and 4 are read as flags after the rounded object argument.
  GiveInstance(result, Command_CollisionPoint(self, F32(args[0]), F32(args[1]), Rounded(args[2]), Flag(args[3]),
                                              Flag(args[4])));
}

void F_CollisionRectangle(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  GiveInstance(result, Command_CollisionRectangle(self, F32(args[0]), F32(args[1]), F32(args[2]), F32(args[3]),
                                                  Rounded(args[4]), Flag(args[5]), Flag(args[6])));
}

void F_CollisionEllipse(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  GiveInstance(result, Command_CollisionEllipse(self, F32(args[0]), F32(args[1]), F32(args[2]), F32(args[3]),
                                                Rounded(args[4]), Flag(args[5]), Flag(args[6])));
}

void F_CollisionCircle(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  // A circle is the ellipse in its bounding square: x 100, y 50, r 10 checks the box 90,40 to
  // 110,60.
  const float x = F32(args[0]), y = F32(args[1]), r = F32(args[2]);
  GiveInstance(result,
               Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, Rounded(args[3]), Flag(args[4]), Flag(args[5])));
}

void F_CollisionLine(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  GiveInstance(result, Command_CollisionLine(self, F32(args[0]), F32(args[1]), F32(args[2]), F32(args[3]),
                                             Rounded(args[4]), Flag(args[5]), Flag(args[6])));
}

void F_DistanceToPoint(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  // Preset to 0 so a call without a self answers 0.
  result.SetReal(0.0);
  if (self == nullptr) return;
  if (self->i_bboxdirty) self->ComputeBoundingBox();
  const double px = F32(args[0]), py = F32(args[1]);
  const int32_t* b = self->i_bbox;
  // Each axis measures how far the point lies outside the box, 0 inside it. With left 10 and right
  // 20, px 5 gives -5, px 25 gives 5 and px 15 gives 0; the sign vanishes when squared.
  const double dx = px < b[BBOX_LEFT] ? px - b[BBOX_LEFT] : px > b[BBOX_RIGHT] ? px - b[BBOX_RIGHT] : 0.0;
  const double dy = py < b[BBOX_TOP] ? py - b[BBOX_TOP] : py > b[BBOX_BOTTOM] ? py - b[BBOX_BOTTOM] : 0.0;
  result.SetReal(std::sqrt(dx * dx + dy * dy));
}

void F_DistanceToObject(CValue& result, CInstance* self, CInstance* other, int, CValue* args) {
  // Preset so that a call without a self answers the far value.
  result.SetReal(kFar);
  if (self == nullptr) return;
  const int32_t value = Truncated(args[0]);
  double best = kFar;
  auto consider = [&](CInstance* c) {
    // Null entries, the caller itself and instances that are marked or deactivated are skipped.
    if (c == nullptr || c == self || !Live(c)) return;
    const double d = BoxDistance(self, c);
    if (d < best) best = d;
  };
  // The argument picks the candidates: -2 the other instance only, -3 every active instance in the
  // current room, 100000 and up one instance looked up by id, anything else an object index whose
  // descendant instance list is walked.
  if (value == -2) {
    consider(other);
  } else if (value == -3) {
    if (g_CurrentRoom != nullptr)
      for (CInstance* c = g_CurrentRoom->activeHead; c != nullptr; c = c->i_next) consider(c);
  } else if (value >= 100000) {
    // The hash lookup may give null, which consider skips.
    consider(g_InstanceIdHash.Find(value));
  } else if (CObject* object = Object_Get(value)) {
    // Object_Get yields null for a value naming no object, and then nothing is considered.
    for (InstanceListNode* n = object->descendantInstances.head; n != nullptr; n = n->next) consider(n->instance);
  }
  // Stays kFar when every candidate was skipped or none existed.
  result.SetReal(best);
}
