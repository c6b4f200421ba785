// The built-in variables that belong to one instance: getters (GV_) and
// setters (SV_) over the instance's fields, going through its setters
// wherever a field has derived state (box, motion vector, frame).
#include <cmath>

#include "Object/Object_Instance.h"
#include "Platform/Numbers.h"
#include "Run/Run_InstanceWorld.h"
#include "Variable/Variable_Main.h"

using namespace Num;

namespace {

// Conversions of an assigned value (its real part).
float F32(const CValue* v) { return static_cast<float>(v->val); }
// Rounds the float to an integer rather than truncating it, so an assigned 2 gives 2 and -3 gives
// -3; FlagNonZero gives 1 for any value whose rounded result is not 0, negatives included, so -2
// gives 1.
int32_t Int(const CValue* v) { return RoundToInt32(static_cast<float>(v->val)); }
uint8_t FlagNonZero(const CValue* v) { return RoundToInt32(static_cast<float>(v->val)) != 0 ? 1 : 0; }
// Unlike FlagNonZero, a negative value gives 0 here, because the rounded integer must be at least
// 1 to pass the 0.5 test: 1 and 3 give 1, while 0 and -2 give 0.
uint8_t FlagOne(const CValue* v) { return RoundToInt32(v->val) > 0.5 ? 1 : 0; }

// Releases whatever the output held before making it a real, and always reports success, so each
// getter built on it returns true once self is non-null.
bool Give(CValue* out, double v) {
  out->Free();
  out->kind = VALUE_REAL;
  out->val = v;
  return true;
}

// Element 0 stands for any alarm index outside 0..11.
int32_t AlarmIndex(int32_t index) { return static_cast<uint32_t>(index) >= 12u ? 0 : index; }

// The box is rebuilt only when a motion or position setter has marked it dirty, so reading several
// edges in a row after one move recomputes it once.
int32_t BoxEdge(CInstance* self, int32_t edge) {
  if (self->i_bboxdirty) self->ComputeBoundingBox();
  return self->i_bbox[edge];
}

// Gives 0 when the sprite table has no entry for the instance's sprite. Otherwise it gives the
// sprite's size or origin times the image scale, so a width of 32 with image_xscale -2 reads as
// -64. A which of 0, 1 or 2 picks width, height or x origin; any other value gives the y origin.
double SpriteMeasure(CInstance* self, int32_t which) {
  InstanceSpriteInfo info;
  if (!g_InstanceSpriteInfo(self->i_spriteindex, &info)) return 0.0;
  switch (which) {
    case 0: return info.width * static_cast<double>(self->i_imagescalex);
    case 1: return info.height * static_cast<double>(self->i_imagescaley);
    case 2: return info.xorigin * static_cast<double>(self->i_imagescalex);
    default: return info.yorigin * static_cast<double>(self->i_imagescaley);
  }
}

// The byte offset of a float member in an instance (the instance is of no
// standard layout, so offsetof does not apply; a pointer to the member of
// an object in place gives the same).
int32_t Field(float CInstance::*member) {
  // Only the address of this static block is used; no CInstance is ever constructed in it, and its
  // alignment and size match those of a real instance.
  alignas(CInstance) static unsigned char storage[sizeof(CInstance)];
  const CInstance* place = reinterpret_cast<const CInstance*>(storage);
  return static_cast<int32_t>(reinterpret_cast<const unsigned char*>(&(place->*member)) - storage);
}

}  // namespace

// The getters return false on a null self and leave the output untouched. The index is ignored
// unless the expression itself uses it, as the alarm getter does.
#define INSTANCE_GETTER(Name, expr)                                    \
  bool GV_##Name(CInstance* self, int32_t arrayIndex, CValue* out) {  \
    (void)arrayIndex;                                                  \
    if (self == nullptr) return false;                                 \
    return Give(out, static_cast<double>(expr));                       \
  }
// The statement may be a braced block, as the depth and image_single setters use, but braces do
// not group macro arguments. A comma outside parentheses inside such a block would split it into
// extra arguments.
#define INSTANCE_SETTER(Name, statement)                                    \
  bool SV_##Name(CInstance* self, int32_t arrayIndex, const CValue* value) { \
    (void)arrayIndex;                                                       \
    if (self == nullptr) return false;                                      \
    statement;                                                              \
    return true;                                                            \
  }

// Position and motion go through the instance's setters, which keep the box flag and the paired
// speed fields in step. The previous and start positions are written as plain fields.
INSTANCE_GETTER(X, self->i_x)
INSTANCE_SETTER(X, self->SetPosition(F32(value), self->i_y))
INSTANCE_GETTER(Y, self->i_y)
INSTANCE_SETTER(Y, self->SetPosition(self->i_x, F32(value)))
INSTANCE_GETTER(Xprevious, self->i_xprevious)
INSTANCE_SETTER(Xprevious, self->i_xprevious = F32(value))
INSTANCE_GETTER(Yprevious, self->i_yprevious)
INSTANCE_SETTER(Yprevious, self->i_yprevious = F32(value))
INSTANCE_GETTER(Xstart, self->i_xstart)
INSTANCE_SETTER(Xstart, self->i_xstart = F32(value))
INSTANCE_GETTER(Ystart, self->i_ystart)
INSTANCE_SETTER(Ystart, self->i_ystart = F32(value))
INSTANCE_GETTER(Hspeed, self->i_hspeed)
INSTANCE_SETTER(Hspeed, self->SetHSpeed(F32(value)))
INSTANCE_GETTER(Vspeed, self->i_vspeed)
INSTANCE_SETTER(Vspeed, self->SetVSpeed(F32(value)))
INSTANCE_GETTER(Direction, self->i_direction)
INSTANCE_SETTER(Direction, self->SetDirection(F32(value)))
INSTANCE_GETTER(Speed, self->i_speed)
INSTANCE_SETTER(Speed, self->SetSpeed(F32(value)))
INSTANCE_GETTER(Friction, self->i_friction)
INSTANCE_SETTER(Friction, self->i_friction = F32(value))
INSTANCE_GETTER(Gravity, self->i_gravity)
INSTANCE_SETTER(Gravity, self->i_gravity = F32(value))
INSTANCE_GETTER(GravityDirection, self->i_gravitydir)
INSTANCE_SETTER(GravityDirection, self->i_gravitydir = F32(value))
INSTANCE_GETTER(ObjectIndex, self->i_objindex)
INSTANCE_GETTER(Id, self->i_id)
INSTANCE_GETTER(Alarm, self->GetAlarm(AlarmIndex(arrayIndex)))
INSTANCE_SETTER(Alarm, self->SetAlarm(AlarmIndex(arrayIndex), Int(value)))
INSTANCE_GETTER(Solid, self->i_solid ? 1 : 0)
INSTANCE_SETTER(Solid, self->i_solid = FlagNonZero(value))
INSTANCE_GETTER(Visible, self->i_visible ? 1 : 0)
INSTANCE_SETTER(Visible, self->i_visible = FlagNonZero(value))
INSTANCE_GETTER(Persistent, self->i_persistent ? 1 : 0)
INSTANCE_SETTER(Persistent, self->i_persistent = FlagNonZero(value))
INSTANCE_GETTER(Depth, self->i_depth)
INSTANCE_SETTER(Depth, {
  const float depth = F32(value);
  if (depth != self->i_depth) {
    // Only a real change queues the instance, and AddOnce keeps one entry even when depth is
    // assigned several times in one phase.
    self->i_depth = depth;
    // The instance moves in the room's depth order after the phase.
    g_DepthChangeList.AddOnce(self);
  }
})
INSTANCE_GETTER(BboxLeft, BoxEdge(self, BBOX_LEFT))
INSTANCE_GETTER(BboxRight, BoxEdge(self, BBOX_RIGHT))
INSTANCE_GETTER(BboxTop, BoxEdge(self, BBOX_TOP))
INSTANCE_GETTER(BboxBottom, BoxEdge(self, BBOX_BOTTOM))
INSTANCE_GETTER(SpriteIndex, self->i_spriteindex)
INSTANCE_SETTER(SpriteIndex, self->SetSprite(Int(value)))
INSTANCE_GETTER(ImageIndex, self->i_imageindex)
INSTANCE_SETTER(ImageIndex, self->i_imageindex = F32(value))
INSTANCE_GETTER(ImageSingle, self->i_imagespeed != 0.0f || std::isnan(self->i_imagespeed) ? -1.0f : self->i_imageindex)
INSTANCE_SETTER(ImageSingle, {
  if (value->val < 0.0) {
    // A negative assignment resumes animation at speed 1 and leaves image_index where it is. After
    // that the getter reads -1, because the speed is no longer 0.
    self->i_imagespeed = 1.0f;
  } else {
    // A value of 0 or more freezes the instance on that frame. For example, assigning 3 sets
    // image_index to 3 and image_speed to 0, and image_single then reads back 3.
    self->i_imageindex = F32(value);
    self->i_imagespeed = 0.0f;
  }
})
INSTANCE_GETTER(ImageNumber, self->GetImageNumber())
INSTANCE_GETTER(SpriteWidth, SpriteMeasure(self, 0))
INSTANCE_GETTER(SpriteHeight, SpriteMeasure(self, 1))
INSTANCE_GETTER(SpriteXoffset, SpriteMeasure(self, 2))
INSTANCE_GETTER(SpriteYoffset, SpriteMeasure(self, 3))
INSTANCE_GETTER(ImageXscale, self->i_imagescalex)
INSTANCE_SETTER(ImageXscale, self->SetImageXScale(F32(value)))
INSTANCE_GETTER(ImageYscale, self->i_imagescaley)
INSTANCE_SETTER(ImageYscale, self->SetImageYScale(F32(value)))
INSTANCE_GETTER(ImageAngle, self->i_imageangle)
INSTANCE_SETTER(ImageAngle, self->SetImageAngle(F32(value)))
INSTANCE_GETTER(ImageAlpha, self->i_imagealpha)
INSTANCE_SETTER(ImageAlpha, self->i_imagealpha = F32(value))
INSTANCE_GETTER(ImageBlend, self->i_imageblend)
INSTANCE_SETTER(ImageBlend, self->i_imageblend = Int(value))
INSTANCE_GETTER(ImageSpeed, self->i_imagespeed)
INSTANCE_SETTER(ImageSpeed, self->i_imagespeed = F32(value))
INSTANCE_GETTER(MaskIndex, self->i_maskindex)
INSTANCE_SETTER(MaskIndex, self->SetMask(Int(value)))
INSTANCE_GETTER(PathIndex, self->i_pathindex)
INSTANCE_GETTER(PathPosition, self->i_pathposition)
INSTANCE_SETTER(PathPosition, self->SetPathPosition(F32(value)))
INSTANCE_GETTER(PathPositionprevious, self->i_pathpositionprevious)
INSTANCE_SETTER(PathPositionprevious, self->SetPathPositionPrevious(F32(value)))
INSTANCE_GETTER(PathSpeed, self->i_pathspeed)
INSTANCE_SETTER(PathSpeed, self->SetPathSpeed(F32(value)))
INSTANCE_GETTER(PathScale, self->i_pathscale)
INSTANCE_SETTER(PathScale, self->i_pathscale = F32(value))
INSTANCE_GETTER(PathOrientation, self->i_pathorientation)
INSTANCE_SETTER(PathOrientation, self->i_pathorientation = F32(value))
INSTANCE_GETTER(PathEndaction, self->i_pathend)
INSTANCE_SETTER(PathEndaction, self->i_pathend = Int(value))
INSTANCE_GETTER(TimelineIndex, self->i_timelineindex)
INSTANCE_SETTER(TimelineIndex, self->i_timelineindex = Int(value))
INSTANCE_GETTER(TimelinePosition, self->i_timelineposition)
INSTANCE_SETTER(TimelinePosition, self->i_timelineposition = F32(value))
INSTANCE_GETTER(TimelineSpeed, self->i_timelinespeed)
INSTANCE_SETTER(TimelineSpeed, self->i_timelinespeed = F32(value))
INSTANCE_GETTER(TimelineRunning, self->i_timelinerunning ? 1 : 0)
INSTANCE_SETTER(TimelineRunning, self->i_timelinerunning = FlagOne(value))
INSTANCE_GETTER(TimelineLoop, self->i_timelineloop ? 1 : 0)
INSTANCE_SETTER(TimelineLoop, self->i_timelineloop = FlagOne(value))

void Instance_ProvideVariables() {
  // One registry entry: a name, a getter, and a setter, which is null for read-only variables.
  struct Row {
    const char* name;
    VariableGetter getter;
    VariableSetter setter;
    // Rows that give only three values keep -1 here. These are the ones whose getter does not
    // return a float field unchanged, such as flags, ints and computed values.
    int32_t field = -1;  // the float the getter gives as it is
  };
  // Being a static local, the table and its Field offsets are built once, on the first call. Later
  // calls, made each time Instance_InitSeams runs again from Run_ClearPendingLists, reuse it.
  static const Row kRows[] = {
      {"x", GV_X, SV_X, Field(&CInstance::i_x)},
      {"y", GV_Y, SV_Y, Field(&CInstance::i_y)},
      {"xprevious", GV_Xprevious, SV_Xprevious, Field(&CInstance::i_xprevious)},
      {"yprevious", GV_Yprevious, SV_Yprevious, Field(&CInstance::i_yprevious)},
      {"xstart", GV_Xstart, SV_Xstart, Field(&CInstance::i_xstart)},
      {"ystart", GV_Ystart, SV_Ystart, Field(&CInstance::i_ystart)},
      {"hspeed", GV_Hspeed, SV_Hspeed, Field(&CInstance::i_hspeed)},
      {"vspeed", GV_Vspeed, SV_Vspeed, Field(&CInstance::i_vspeed)},
      {"direction", GV_Direction, SV_Direction, Field(&CInstance::i_direction)},
      {"speed", GV_Speed, SV_Speed, Field(&CInstance::i_speed)},
      {"friction", GV_Friction, SV_Friction, Field(&CInstance::i_friction)},
      {"gravity", GV_Gravity, SV_Gravity, Field(&CInstance::i_gravity)},
      {"gravity_direction", GV_GravityDirection, SV_GravityDirection, Field(&CInstance::i_gravitydir)},
      {"object_index", GV_ObjectIndex, nullptr},
      {"id", GV_Id, nullptr},
      {"alarm", GV_Alarm, SV_Alarm},
      {"solid", GV_Solid, SV_Solid},
      {"visible", GV_Visible, SV_Visible},
      {"persistent", GV_Persistent, SV_Persistent},
      {"depth", GV_Depth, SV_Depth, Field(&CInstance::i_depth)},
      {"bbox_left", GV_BboxLeft, nullptr},
      {"bbox_right", GV_BboxRight, nullptr},
      {"bbox_top", GV_BboxTop, nullptr},
      {"bbox_bottom", GV_BboxBottom, nullptr},
      {"sprite_index", GV_SpriteIndex, SV_SpriteIndex},
      {"image_index", GV_ImageIndex, SV_ImageIndex},
      {"image_single", GV_ImageSingle, SV_ImageSingle},
      {"image_number", GV_ImageNumber, nullptr},
      {"sprite_width", GV_SpriteWidth, nullptr},
      {"sprite_height", GV_SpriteHeight, nullptr},
      {"sprite_xoffset", GV_SpriteXoffset, nullptr},
      {"sprite_yoffset", GV_SpriteYoffset, nullptr},
      {"image_xscale", GV_ImageXscale, SV_ImageXscale},
      {"image_yscale", GV_ImageYscale, SV_ImageYscale},
      {"image_angle", GV_ImageAngle, SV_ImageAngle},
      {"image_alpha", GV_ImageAlpha, SV_ImageAlpha},
      {"image_blend", GV_ImageBlend, SV_ImageBlend},
      {"image_speed", GV_ImageSpeed, SV_ImageSpeed},
      {"mask_index", GV_MaskIndex, SV_MaskIndex},
      {"path_index", GV_PathIndex, nullptr},
      {"path_position", GV_PathPosition, SV_PathPosition},
      {"path_positionprevious", GV_PathPositionprevious, SV_PathPositionprevious},
      {"path_speed", GV_PathSpeed, SV_PathSpeed},
      {"path_scale", GV_PathScale, SV_PathScale},
      {"path_orientation", GV_PathOrientation, SV_PathOrientation},
      {"path_endaction", GV_PathEndaction, SV_PathEndaction},
      {"timeline_index", GV_TimelineIndex, SV_TimelineIndex},
      {"timeline_position", GV_TimelinePosition, SV_TimelinePosition},
      {"timeline_speed", GV_TimelineSpeed, SV_TimelineSpeed},
      {"timeline_running", GV_TimelineRunning, SV_TimelineRunning},
      {"timeline_loop", GV_TimelineLoop, SV_TimelineLoop},
  };
  // Rows are handed to the registry in table order. The physics variables follow after the whole
  // table.
  for (const Row& row : kRows) Variable_BuiltIn_Provide(row.name, row.getter, row.setter, row.field);
  Instance_ProvidePhysicsVariables();
}
