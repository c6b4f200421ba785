// The actions that move the calling instance, put it on a path, create,
// change and destroy instances, and set its sprite, alarms and timeline.
// Every result is the real 0.  With the relative flag, positions are taken
// from the caller's position and values added to the current value.
#include <cstring>

#include "Base/Random.h"
#include "Code/Code_Error.h"
#include "Function/Function_Action.h"
#include "Function/Function_Motion.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_CollisionCommands.h"
#include "Run/Run_InstanceCommands.h"
#include "Run/Run_MotionCommands.h"

namespace {

// Expands to the signature every built-in shares, so each handler below receives the result slot,
// the calling instance, the other instance and the argument array with its count.
#define HANDLER(Name) void Name(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args)
// Sets the result to the real 0 before the null check, so even a handler that returns early for a
// missing caller yields 0; the casts only keep handlers that ignore some parameters free of
// unused-parameter warnings.
#define START            \
  (void)other;           \
  (void)args;            \
  (void)argc;            \
  result.SetReal(0.0);   \
  if (self == nullptr) return

// A value argument: with the relative flag added to the current value.
float RelValue(float current, float value) { return Action_Relative() ? current + value : value; }

// The keypad directions of action_move, by the position of the character in
// its nine-character text (7 8 9 / 4 5 6 / 1 2 3); position 4, the middle
// key, stops.
constexpr float kKeypadDirections[9] = {225, 270, 315, 180, -1, 0, 135, 90, 45};

// A new instance of an object at (x, y) (relative to the caller with the
// flag), with speed and direction set before its create event when asked.
void CreateInstance(CInstance* self, int32_t object, float x, float y, bool motion, float speed, float direction) {
  // Checked before the position is worked out, so an unknown object index reports and creates
  // nothing.
  if (!Object_Exists(object)) {
    Error_ReportRunTimeF(false, "Creating instance for non-existing object: %d", object);
    return;
  }
  x = Action_RelX(self, x);
  y = Action_RelY(self, y);
  // With no current room nothing is created and nothing is reported.
  if (g_CurrentRoom == nullptr) return;
  CInstance* instance = g_CurrentRoom->AddInstance(x, y, object);
  // Speed and direction are set before the create event runs, so that event sees them and can
  // still override them.
  if (motion) {
    instance->SetSpeed(speed);
    instance->SetDirection(direction);
  }
  // The create event runs with the new instance as both self and other; i_created is set only
  // after it returns.
  PerformInstanceEvent(instance, instance, ev_create, 0);
  instance->i_created = 1;
}

}  // namespace

// --- Motion --------------------------------------------------------------------------

HANDLER(F_ActionMove) {
  START;
  // Each of the nine characters marks one keypad key, in the order 7 8 9 4 5 6 1 2 3; only the
  // character '1' marks a key as chosen.
  const char* keys = ArgText(argc, args, 0);
  if (keys == nullptr || std::strlen(keys) != 9) {
    Error_ReportRunTime("Wrong argument to action_move().", false);
    return;
  }
  // With no key marked the action does nothing at all, not even the speed change, and this also
  // guarantees that the draw loop below can end.
  if (std::memchr(keys, '1', 9) == nullptr) return;
  const float speed = ArgFloat(argc, args, 1);
  // The speed is set before the key is drawn, so a drawn middle key overrides it with 0 even when
  // it was relative.
  self->SetSpeed(Action_Relative() ? speed + self->i_speed : speed);
  int32_t key;
  // Draws key positions until a marked one comes up, so each marked key is equally likely: with
  // "000000101", positions 6 and 8 give direction 135 or 45, each half the time.
  do {
    key = Random_Int(9);
  } while (keys[key] != '1');
  // The -1 entry belongs only to the middle key, which stops the instance instead of turning it.
  if (kKeypadDirections[key] < 0) {
    self->SetDirection(0);
    self->SetSpeed(0);
  } else {
    self->SetDirection(kKeypadDirections[key]);
  }
}

HANDLER(F_ActionSetMotion) {
  START;
  const float direction = ArgFloat(argc, args, 0), speed = ArgFloat(argc, args, 1);
  // Relative adds a motion vector of this direction and speed to the current one, rather than
  // adding to direction and speed separately.
  if (Action_Relative()) {
    self->AddMotion(direction, speed);
  } else {
    self->SetDirection(direction);
    self->SetSpeed(speed);
  }
}

HANDLER(F_ActionSetHspeed) {
  START;
  self->SetHSpeed(RelValue(self->i_hspeed, ArgFloat(argc, args, 0)));
}

HANDLER(F_ActionSetVspeed) {
  START;
  self->SetVSpeed(RelValue(self->i_vspeed, ArgFloat(argc, args, 0)));
}

HANDLER(F_ActionSetGravity) {
  START;
  // Gravity direction and amount are each made relative on their own, so relative 0 for either
  // leaves it as it is.
  self->i_gravitydir = RelValue(self->i_gravitydir, ArgFloat(argc, args, 0));
  self->i_gravity = RelValue(self->i_gravity, ArgFloat(argc, args, 1));
}

HANDLER(F_ActionSetFriction) {
  START;
  self->i_friction = RelValue(self->i_friction, ArgFloat(argc, args, 0));
}

HANDLER(F_ActionMovePoint) {
  START;
  // The target point is taken relative to the caller when the flag is set; the third argument
  // passes through unchanged.
  Command_MoveTowardsPoint(self, Action_RelX(self, ArgFloat(argc, args, 0)), Action_RelY(self, ArgFloat(argc, args, 1)),
                           ArgFloat(argc, args, 2));
}

HANDLER(F_ActionMoveTo) {
  START;
  self->SetPosition(Action_RelX(self, ArgFloat(argc, args, 0)), Action_RelY(self, ArgFloat(argc, args, 1)));
}

HANDLER(F_ActionMoveStart) {
  START;
  self->SetPosition(self->i_xstart, self->i_ystart);
}

// move_random, giving up one attempt sooner.
HANDLER(F_ActionMoveRandom) {
  START;
  Motion_MoveRandom(self, ArgInt(argc, args, 0), ArgInt(argc, args, 1), 99);
}

HANDLER(F_ActionSnap) {
  START;
  Command_MoveSnap(self, ArgFloat(argc, args, 0), ArgFloat(argc, args, 1));
}

HANDLER(F_ActionWrap) {
  START;
  const int32_t d = ArgInt(argc, args, 0);
  // 0 wraps horizontally, 1 vertically, 2 both; any other value, such as 3, passes false for both
  // and wraps nothing.
  Command_MoveWrap(self, d == 0 || d == 2, d == 1 || d == 2);
}

HANDLER(F_ActionReverseXdir) {
  START;
  self->SetHSpeed(-self->i_hspeed);
}

HANDLER(F_ActionReverseYdir) {
  START;
  self->SetVSpeed(-self->i_vspeed);
}

HANDLER(F_ActionMoveContact) {
  START;
  Command_MoveContact(self, ArgFloat(argc, args, 0), ArgFloat(argc, args, 1), ArgFlag(argc, args, 2));
}

// Against all instances only for exactly 1; any other value bounces
// against the solid ones.
HANDLER(F_ActionBounce) {
  START;
  // ArgReal is compared exactly, so 0.9 or 2 selects the solid instances just as 0 does.
  Command_MoveBounce(self, ArgFlag(argc, args, 0), ArgReal(argc, args, 1) == 1.0);
}

HANDLER(F_ActionLinearStep) {
  START;
  // The goal is made relative to the caller; the fourth argument counts as set at 0.5 or more.
  Motion_LinearStep(self, Action_RelX(self, ArgFloat(argc, args, 0)), Action_RelY(self, ArgFloat(argc, args, 1)),
                    ArgFloat(argc, args, 2), -3, ArgFlag(argc, args, 3));
}

HANDLER(F_ActionPotentialStep) {
  START;
  Motion_PotentialStep(self, Action_RelX(self, ArgFloat(argc, args, 0)), Action_RelY(self, ArgFloat(argc, args, 1)),
                       ArgFloat(argc, args, 2), -3, ArgFlag(argc, args, 3));
}

// --- Paths ------------------------------------------------------------------------------

HANDLER(F_ActionPath) {
  START;
  // The fourth argument is inverted before it is passed and the third argument goes last, after
  // the fixed 1.0 and 0.0.
  self->StartPath(ArgInt(argc, args, 0), ArgFloat(argc, args, 1), 1.0f, 0.0f, !ArgFlag(argc, args, 3),
                  ArgInt(argc, args, 2));
}

HANDLER(F_ActionPathEnd) {
  START;
  // Ending the path restarts path handling with index -1 and zero speed.
  self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

HANDLER(F_ActionPathPosition) {
  START;
  // Relative adds to the current path position; the new value goes through SetPathPosition rather
  // than being stored directly.
  self->SetPathPosition(RelValue(self->i_pathposition, ArgFloat(argc, args, 0)));
}

HANDLER(F_ActionPathSpeed) {
  START;
  self->SetPathSpeed(RelValue(self->i_pathspeed, ArgFloat(argc, args, 0)));
}

// --- Instances --------------------------------------------------------------------------

HANDLER(F_ActionKillObject) {
  START;
  Command_InstanceDestroy(self);
}

// Without START there is no null-caller return here, so the object check and its error message
// come even when there is no calling instance.
HANDLER(F_ActionCreateObject) {
  (void)other;
  result.SetReal(0.0);
  // The object index is truncated, so 2.9 names object 2.
  CreateInstance(self, ArgTrunc(argc, args, 0), ArgFloat(argc, args, 1), ArgFloat(argc, args, 2), false, 0, 0);
}

HANDLER(F_ActionCreateObjectMotion) {
  (void)other;
  result.SetReal(0.0);
  CreateInstance(self, ArgTrunc(argc, args, 0), ArgFloat(argc, args, 1), ArgFloat(argc, args, 2), true,
                 ArgFloat(argc, args, 3), ArgFloat(argc, args, 4));
}

// One of four objects, drawn until an existing one comes up; nothing (and
// nothing said) when none of them exists.
HANDLER(F_ActionCreateObjectRandom) {
  (void)other;
  result.SetReal(0.0);
  int32_t objects[4];
  // Knowing that at least one of the four exists is what lets the draw loop below terminate.
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    objects[i] = ArgTrunc(argc, args, i);
    any = any || Object_Exists(objects[i]);
  }
  if (!any) return;
  int32_t object;
  do {
    // Duplicates weigh more: with objects 3, -1, 3, 7 where 3 and 7 exist, object 3 is chosen two
    // times in three.
    object = objects[Random_Int(4)];
  } while (!Object_Exists(object));
  // The position comes from the fifth and sixth arguments, after the four object slots.
  CreateInstance(self, object, ArgFloat(argc, args, 4), ArgFloat(argc, args, 5), false, 0, 0);
}

HANDLER(F_ActionChangeObject) {
  START;
  Command_InstanceChange(self, ArgTrunc(argc, args, 0), ArgFlag(argc, args, 1));
}

HANDLER(F_ActionKillPosition) {
  (void)other;
  result.SetReal(0.0);
  // No caller check here; the point is made relative to the caller when the flag is set, and the
  // instances there are destroyed.
  Command_PositionDestroy(Action_RelX(self, ArgFloat(argc, args, 0)), Action_RelY(self, ArgFloat(argc, args, 1)));
}

// --- Sprite, alarm and timeline ------------------------------------------------------------

HANDLER(F_ActionSetSprite) {
  START;
  Command_InstanceSprite(self, ArgInt(argc, args, 0));
  const float scale = ArgFloat(argc, args, 1);
  // A scale of 0 or below keeps the current scales; a positive one sets both axes to the same
  // value.
  if (scale > 0) {
    self->SetImageXScale(scale);
    self->SetImageYScale(scale);
  }
}

HANDLER(F_ActionSpriteSet) {
  START;
  Command_InstanceSprite(self, ArgInt(argc, args, 0));
  const float subimage = ArgFloat(argc, args, 1);
  // A negative subimage keeps the current frame; the image speed is set whatever the subimage.
  if (subimage >= 0) self->i_imageindex = subimage;
  self->i_imagespeed = ArgFloat(argc, args, 2);
}

HANDLER(F_ActionSpriteTransform) {
  START;
  // Both scales are set before the mirroring, so the mirror negates the new values: scales 2 and 2
  // with mirror 3 end as -2 and -2.
  self->SetImageXScale(ArgFloat(argc, args, 0));
  self->SetImageYScale(ArgFloat(argc, args, 1));
  self->SetImageAngle(ArgFloat(argc, args, 2));
  const double mirror = ArgReal(argc, args, 3);
  if (mirror == 1.0 || mirror == 3.0) self->SetImageXScale(-self->i_imagescalex);
  if (mirror == 2.0 || mirror == 3.0) self->SetImageYScale(-self->i_imagescaley);
}

HANDLER(F_ActionSpriteColor) {
  START;
  self->i_imageblend = ArgInt(argc, args, 0);
  self->i_imagealpha = ArgFloat(argc, args, 1);
}

// Relative only adds to an alarm that is running (0 or more); an alarm that
// is off (-1) is set to the value.
HANDLER(F_ActionSetAlarm) {
  START;
  const int32_t value = ArgInt(argc, args, 0), alarm = ArgInt(argc, args, 1);
  const int32_t current = self->GetAlarm(alarm);
  // Alarm 10 with relative 5 becomes 15, but an alarm that is off (-1) with relative 5 becomes 5.
  self->SetAlarm(alarm, Action_Relative() && current >= 0 ? Num::Add32(current, value) : value);
}

HANDLER(F_ActionSetTimeline) {
  START;
  self->i_timelineindex = ArgInt(argc, args, 0);
  // The position is rounded to an integer before it is stored as a float, so 2.6 becomes 3.
  self->i_timelineposition = static_cast<float>(ArgInt(argc, args, 1));
  self->i_timelinerunning = 1;
}

HANDLER(F_ActionTimelineSet) {
  START;
  self->i_timelineindex = ArgInt(argc, args, 0);
  self->i_timelineposition = static_cast<float>(ArgInt(argc, args, 1));
  // The third argument is inverted: 0 starts the timeline, any other value leaves it paused;
  // looping is on only for exactly 1.
  self->i_timelinerunning = ArgInt(argc, args, 2) == 0 ? 1 : 0;
  self->i_timelineloop = ArgInt(argc, args, 3) == 1 ? 1 : 0;
}

HANDLER(F_ActionTimelineStart) {
  START;
  self->i_timelinerunning = 1;
}

HANDLER(F_ActionTimelinePause) {
  START;
  // Pausing keeps the position, whereas the stop below also rewinds it to 0.
  self->i_timelinerunning = 0;
}

HANDLER(F_ActionTimelineStop) {
  START;
  self->i_timelineposition = 0;
  self->i_timelinerunning = 0;
}

HANDLER(F_ActionSetTimelinePosition) {
  START;
  // The position is rounded to an integer before any relative add, so relative 2.4 moves the
  // timeline on by 2.
  const float position = static_cast<float>(ArgInt(argc, args, 0));
  self->i_timelineposition = RelValue(self->i_timelineposition, position);
}

HANDLER(F_ActionSetTimelineSpeed) {
  START;
  self->i_timelinespeed = RelValue(self->i_timelinespeed, ArgFloat(argc, args, 0));
}
