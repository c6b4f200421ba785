// Motion built-ins: motion vectors, aiming, contact and bounce, snapping,
// wrapping and random placement of the calling instance.
#include "Function/Function_Motion.h"

#include <cmath>

#include "Base/Random.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Run/Run_CollisionCommands.h"
#include "Run/Run_MotionCommands.h"
#include "Run/Run_Step.h"

using namespace MotionArgs;

// Direction is set before speed; with no calling instance nothing moves and only the result 0 is
// given.
void F_MotionSet(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  self->SetDirection(F32(args[0]));
  self->SetSpeed(F32(args[1]));
}

// Both values go to AddMotion as floats, first the direction and then the speed; a null self
// leaves only the result 0.
void F_MotionAdd(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self != nullptr) self->AddMotion(F32(args[0]), F32(args[1]));
}

// No null check here: the instance, target x, target y and speed go straight to
// Command_MoveTowardsPoint, so the missing-instance case is left to that command.
void F_MoveTowardsPoint(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveTowardsPoint(self, F32(args[0]), F32(args[1]), F32(args[2]));
}

// The two contact forms differ only in the last argument: false here, true in F_MoveContactAll.
void F_MoveContactSolid(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveContact(self, F32(args[0]), F32(args[1]), false);
}

void F_MoveContactAll(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveContact(self, F32(args[0]), F32(args[1]), true);
}

// The two outside forms differ only in the last argument: false here, true in F_MoveOutsideAll.
void F_MoveOutsideSolid(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveOutside(self, F32(args[0]), F32(args[1]), false);
}

void F_MoveOutsideAll(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveOutside(self, F32(args[0]), F32(args[1]), true);
}

// Picks the command by whether the current spot is free: free, it moves until contact; not free,
// it moves outside. Both get only the direction from the caller, with -1.0f in the place where the
// other forms pass args[1].
void F_MoveContact(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  if (Command_FreeHere(self, false)) {
    Command_MoveContact(self, F32(args[0]), -1.0f, false);
  } else {
    Command_MoveOutside(self, F32(args[0]), -1.0f, false);
  }
}

// The header lists this one handler for both move_bounce and move_bounce_solid; the trailing false
// is the only difference from F_MoveBounceAll.
void F_MoveBounce(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveBounce(self, Flag(args[0]), false);
}

void F_MoveBounceAll(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveBounce(self, Flag(args[0]), true);
}

void F_MoveSnap(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  Command_MoveSnap(self, F32(args[0]), F32(args[1]));
}

void F_MoveWrap(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr || g_CurrentRoom == nullptr) return;
  const float m = F32(args[2]);
  // A coordinate is moved only when it is more than m past an edge, and then by size + 2m. For
  // example, with width 640 and m 16, x -20 becomes 652 and x 660 becomes -12. At most one branch
  // can fire, because the first always lands inside -m..size+m.
  auto wrap = [m](float v, float size) {
    if (v < -m) v = v + size + 2.0f * m;
    if (v > size + m) v = v - size - 2.0f * m;
    return v;
  };
  // The horizontal wrap keeps the current i_y. The vertical wrap reads i_x after the first
  // SetPosition, so wrapping both axes keeps the new x.
  if (Flag(args[0])) self->SetPosition(wrap(self->i_x, static_cast<float>(g_CurrentRoom->width)), self->i_y);
  if (Flag(args[1])) self->SetPosition(self->i_x, wrap(self->i_y, static_cast<float>(g_CurrentRoom->height)));
}

void F_PlaceSnapped(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  if (self == nullptr) return;
  const float hsnap = F32(args[0]), vsnap = F32(args[1]);
  // A snap of 0 or less never counts as off the grid. Otherwise the distance to the nearest
  // multiple must be under 0.001. For example, x 33 with snap 16 rounds 2.0625 to 2, which leaves
  // 1 and so counts as off.
  auto off = [](float v, float snap) {
    return snap > 0.0f && std::fabs(v - snap * static_cast<float>(Num::RoundToInt32(v / snap))) >= 0.001f;
  };
  // The result becomes 1 only when neither axis is off its grid.
  if (off(self->i_x, hsnap) || off(self->i_y, vsnap)) return;
  result.SetReal(1.0);
}

void Motion_MoveRandom(CInstance* self, int32_t hs, int32_t vs, int32_t attempts) {
  if (self == nullptr || g_CurrentRoom == nullptr) return;
  const int32_t W = g_CurrentRoom->width, H = g_CurrentRoom->height;
  int32_t xmin = 0, xmax = W, ymin = 0, ymax = H;
  if (Run_InstanceHasShape(self)) {
    // Every position of the range keeps the whole box inside the room.
    if (self->i_bboxdirty) self->ComputeBoundingBox();
    // With a shape, the range covers origin positions that keep the box in the room. For example,
    // with room width 640, x 100 and box 90..120, the origin range is 10 to 640 + 100 - 120 = 620.
    const double x = self->i_x, y = self->i_y;
    xmin = Num::RoundToInt32(x - self->i_bbox[BBOX_LEFT]);
    xmax = Num::RoundToInt32(W + x - self->i_bbox[BBOX_RIGHT]);
    ymin = Num::RoundToInt32(y - self->i_bbox[BBOX_TOP]);
    ymax = Num::RoundToInt32(H + y - self->i_bbox[BBOX_BOTTOM]);
  }
  // A range of 0 (a box as wide or as high as the room) has only its start
  // to give: the offset is 0, and nothing is drawn for it.
  auto draw = [](int32_t low, int32_t high) {
    const int32_t range = Num::Sub32(high, low);
    return Num::Add32(low, range == 0 ? 0 : Random_Int(range));
  };
  for (int32_t attempt = 0; attempt < attempts; ++attempt) {
    float rx = static_cast<float>(draw(xmin, xmax));
    float ry = static_cast<float>(draw(ymin, ymax));
    // Each snap rounds down to its grid after the draw. For example, 37 on a grid of 16 gives 32.
    if (hs > 0) rx = static_cast<float>(hs) * std::floor(rx / static_cast<float>(hs));
    if (vs > 0) ry = static_cast<float>(vs) * std::floor(ry / static_cast<float>(vs));
    // The first free spot found is taken. If every attempt fails, the instance stays where it was.
    if (Command_PlaceFree(self, rx, ry)) {
      self->SetPosition(rx, ry);
      return;
    }
  }
}

void F_MoveRandom(CValue& result, CInstance* self, CInstance*, int, CValue* args) {
  result.SetReal(0.0);
  // Both snap sizes are rounded, and the search is always limited to 100 attempts.
  Motion_MoveRandom(self, Rounded(args[0]), Rounded(args[1]), 100);
}
