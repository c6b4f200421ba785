// The motion, collision and position, path and motion-planning built-in
// functions of the game group: thin handlers over the run commands, motion
// planning and the path table.  Integer arguments are rounded to the nearest
// (ties to even) unless a handler truncates; flags are true at 0.5 or more;
// coordinates are single-precision reals.
#pragma once

#include <cstdint>

#include "Platform/Numbers.h"
#include "Support/Code_Value.h"

class CInstance;

namespace MotionArgs {
inline int32_t Rounded(const CValue& v) { return Num::RoundToInt32(v.val); }
inline int32_t Truncated(const CValue& v) { return Num::TruncToInt32(v.val); }
inline bool Flag(const CValue& v) { return Num::RealIsTrue(v.val); }
inline float F32(const CValue& v) { return static_cast<float>(v.val); }
}  // namespace MotionArgs

// move_random's search: up to attempts random free spots of the room (on
// the snap grids above 0), keeping the instance's box inside the room.
void Motion_MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap, int32_t attempts);

#define BUILTIN(Name) void Name(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args)

// Motion (Function_Motion.cpp).
BUILTIN(F_MoveRandom);
BUILTIN(F_PlaceSnapped);
BUILTIN(F_MoveSnap);
BUILTIN(F_MoveTowardsPoint);
BUILTIN(F_MoveContact);
BUILTIN(F_MoveContactSolid);
BUILTIN(F_MoveContactAll);
BUILTIN(F_MoveOutsideSolid);
BUILTIN(F_MoveOutsideAll);
BUILTIN(F_MoveBounce);  // move_bounce and move_bounce_solid
BUILTIN(F_MoveBounceAll);
BUILTIN(F_MoveWrap);
BUILTIN(F_MotionSet);
BUILTIN(F_MotionAdd);

// Collision and position queries (Function_Collision.cpp).
BUILTIN(F_PlaceFree);
BUILTIN(F_PlaceEmpty);
BUILTIN(F_PlaceMeeting);
BUILTIN(F_PositionEmpty);
BUILTIN(F_PositionMeeting);
BUILTIN(F_InstancePlace);
BUILTIN(F_InstancePosition);
BUILTIN(F_InstanceNearest);
BUILTIN(F_InstanceFurthest);
BUILTIN(F_CollisionPoint);
BUILTIN(F_CollisionRectangle);
BUILTIN(F_CollisionCircle);
BUILTIN(F_CollisionEllipse);
BUILTIN(F_CollisionLine);
BUILTIN(F_DistanceToPoint);
BUILTIN(F_DistanceToObject);

// Paths and motion planning (Function_Path.cpp).
BUILTIN(F_PathStart);
BUILTIN(F_PathEnd);
BUILTIN(F_MpLinearStep);
BUILTIN(F_MpLinearPath);
BUILTIN(F_MpLinearStepObject);
BUILTIN(F_MpLinearPathObject);
BUILTIN(F_MpPotentialSettings);
BUILTIN(F_MpPotentialStep);
BUILTIN(F_MpPotentialPath);
BUILTIN(F_MpPotentialStepObject);
BUILTIN(F_MpPotentialPathObject);
BUILTIN(F_MpGridCreate);
BUILTIN(F_MpGridDestroy);
BUILTIN(F_MpGridClearAll);
BUILTIN(F_MpGridClearCell);
BUILTIN(F_MpGridClearRectangle);
BUILTIN(F_MpGridAddCell);
BUILTIN(F_MpGridAddRectangle);
BUILTIN(F_MpGridAddInstances);
BUILTIN(F_MpGridPath);
BUILTIN(F_MpGridDraw);

#undef BUILTIN
