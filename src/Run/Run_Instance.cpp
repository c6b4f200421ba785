// The instance record: construction, object changes, the bounding box and
// the setters that mark it, alarms, the physics fixture, copies and the
// saved-game record.
#include "Object/Object_Instance.h"
#include "Run/Run_InstanceWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_Services.h"
#include "Platform/BlockPool.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Run/Run_CollisionIndex.h"
#include "Support/Support_Buffer.h"
#include "Variable/Variable_Class.h"

using namespace Num;

// Every sprite lookup in this file goes through this pointer, so it can be pointed at another
// source of sprite facts. A false answer means the sprite has no usable information.
bool (*g_InstanceSpriteInfo)(int32_t sprite, InstanceSpriteInfo* out) = Sprite_GetInstanceInfo;

namespace {

// Answers the sprite's frame count, or 0 when the lookup fails.
int32_t SpriteFrames(int32_t sprite) {
  InstanceSpriteInfo info;
  return g_InstanceSpriteInfo(sprite, &info) ? info.frames : 0;
}

// The degree-to-radian conversion in ComputeBoundingBox widens this float to double, so the
// radians carry float precision.
constexpr float kPi = 3.1415927f;

}  // namespace

namespace {

// Made on first use and never destroyed: instances may be deleted by other
// objects' destructors at exit.  The instances' own variable lists have a
// pool of their own beside them (on cache-line boundaries, so that a
// list's head and its first variables share as few lines as they can);
// the other lists (globals, locals) stay on the heap.
CBlockPool& InstancePool() {
  static CBlockPool* pool = new CBlockPool(sizeof(CInstance), alignof(CInstance));
  return *pool;
}
CBlockPool& VariablesPool() {
  static CBlockPool* pool = new CBlockPool(sizeof(CVariableList), 64);
  return *pool;
}

}  // namespace

// Sorts the free blocks of both pools, instances and variable lists, in one call.
void Instance_SortFreeBlocks() {
  InstancePool().SortFree();
  VariablesPool().SortFree();
}

// Only requests of exactly the pool's block size, with alignment no stricter than CInstance's,
// come from the pool. Anything else goes to the global aligned allocator.
void* CInstance::operator new(std::size_t size, std::align_val_t align) {
  if (size == InstancePool().BlockSize() && static_cast<size_t>(align) <= alignof(CInstance))
    return InstancePool().Alloc();
  return ::operator new(size, align);  // (a larger type of instance)
}

// Makes the same size and alignment test as operator new, so each block goes back to the allocator
// it came from.
void CInstance::operator delete(void* block, std::size_t size, std::align_val_t align) {
  if (size == InstancePool().BlockSize() && static_cast<size_t>(align) <= alignof(CInstance))
    InstancePool().Free(block);
  else
    ::operator delete(block, align);
}

// The alarms start at -1. The sprite and mask are zeroed before SetObjectIndex because it returns
// early, leaving them untouched, when the object does not exist.
CInstance::CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectLists) {
  i_createstamp = g_EventStamp;
  for (int32_t& t : i_timer) t = -1;
  // What the object gives starts from zero: an instance without an object
  // keeps sprite 0, mask 0, depth 0 and all flags clear.
  i_spriteindex = 0;
  i_maskindex = 0;
  // Runs before the position is set, so the MarkMoved at its end sees the instance still at its
  // default coordinates. The dirty flag set below covers the box.
  SetObjectIndex(objectIndex, addToObjectLists);
  i_x = i_xstart = i_xprevious = x;
  i_y = i_ystart = i_yprevious = y;
  i_id = id;
  i_imageindex = 0.0f;
  // The list is built by placement new in a pool block, which is why the destructor calls
  // ~CVariableList itself and hands the block back.
  i_variables = new (VariablesPool().Alloc()) CVariableList();
  // The first collision test or save computes the box.
  i_bboxdirty = 1;
}

CInstance::~CInstance() {
  if (i_object != nullptr) i_object->RemoveInstance(this);
  // While a deferred change is pending, the instance is still in its old object's list. The
  // inequality keeps it from being removed twice when both pointers name the same object.
  if (i_oldobject != nullptr && i_oldobject != i_object) i_oldobject->RemoveInstance(this);
  if (i_physicsobject != nullptr) {
    Physics_DestroyObject(i_physicsobject);
    delete i_physicsobject;
  }
  i_variables->~CVariableList();
  VariablesPool().Free(i_variables);
  Collision_Forget(this);
  // Nothing pending may keep pointing at a deleted instance.
  g_ObjectChangeList.Forget(this);
  g_DepthChangeList.Forget(this);
  g_ActivationList.Forget(this);
}

// Example: a sprite with 4 frames and an index of 4.7 truncates to 4, which is not below 4, so the
// index becomes 0. An unknown sprite gives 0 frames, so any index of 0 or more resets. An index of
// -1.5 truncates to -1 and is kept.
void CInstance::ResetFrame() {
  const int32_t n = SpriteFrames(i_spriteindex);
  if (TruncToInt32(i_imageindex) >= n) i_imageindex = 0.0f;
}

// Detaches from the current object first. An index of -1 is stored as 0, while the lookup below
// still uses -1. When the object is missing, the depth, sprite, mask and flags keep their values
// and nothing is marked.
void CInstance::SetObjectIndex(int32_t objectIndex, bool addToObjectLists) {
  i_objindex = objectIndex;
  if (i_object != nullptr) {
    i_object->RemoveInstance(this);
    i_object = nullptr;
  }
  if (objectIndex == -1) i_objindex = 0;
  CObject* object = Object_Get(objectIndex);
  if (object == nullptr) return;
  i_object = object;
  // Depth, mask, sprite and the three flags are then taken from the object's defaults.
  if (addToObjectLists) object->AddInstance(this);
  i_depth = static_cast<float>(object->depth);
  i_maskindex = object->maskIndex;
  i_spriteindex = object->spriteIndex;
  i_solid = object->IsSolid();
  i_visible = object->IsVisible();
  i_persistent = object->IsPersistent();
  ResetFrame();
  MarkMoved();
}

// Object lists are left alone until ApplyObjectChange. Only the first old object is remembered, so
// several changes in one step still remove the instance from its original list. Until then
// i_object names the new object while the instance sits only in the old object's list.
void CInstance::ChangeObjectDeferred(int32_t objectIndex) {
  g_ObjectChangeList.AddOnce(this);
  if (i_oldobject == nullptr) i_oldobject = i_object;
  i_objindex = objectIndex;
  CObject* object = Object_Get(objectIndex);
  i_object = object;
  // A missing object leaves i_object null, and the depth list is not touched.
  if (object == nullptr) return;
  i_depth = static_cast<float>(object->depth);
  i_maskindex = object->maskIndex;
  i_spriteindex = object->spriteIndex;
  i_solid = object->IsSolid();
  i_visible = object->IsVisible();
  i_persistent = object->IsPersistent();
  ResetFrame();
  MarkMoved();
  // Queued so the room re-sorts the instance by the new object's depth.
  g_DepthChangeList.AddOnce(this);
}

// Completes ChangeObjectDeferred by moving the instance from the old object's list to the new one.
// It re-sorts the instance in the room's active list only when the instance is active and a room
// exists.
void CInstance::ApplyObjectChange() {
  if (i_oldobject != nullptr) {
    i_oldobject->RemoveInstance(this);
    i_oldobject = nullptr;
  }
  if (i_object != nullptr) i_object->AddInstance(this);
  if (!i_deactivated && g_CurrentRoom != nullptr) {
    g_CurrentRoom->UnlinkActive(this);
    g_CurrentRoom->InsertByDepth(this);
  }
}

void CInstance::ComputeBoundingBox() {
  // A mask of -1 or below means the sprite itself gives the collision shape.
  const int32_t sprite = i_maskindex >= 0 ? i_maskindex : i_spriteindex;
  InstanceSpriteInfo s;
  if (!g_InstanceSpriteInfo(sprite, &s)) {
    // Without sprite facts, the box is the single pixel at (-100000, -100000) and never precise.
    i_bbox[BBOX_LEFT] = i_bbox[BBOX_TOP] = i_bbox[BBOX_RIGHT] = i_bbox[BBOX_BOTTOM] = -100000;
    i_precise = 0;
    i_bboxdirty = 0;
    return;
  }
  const double xs = i_imagescalex, ys = i_imagescaley, x = i_x, y = i_y;
  if (i_imageangle == 0.0f) {
    // Example: left 0, xorigin 16, xscale 2, x 100 gives a left of 68. With right 31, the right
    // edge is 68 + 32*2 - 1 = 131. With xscale -1 the edges come out as 116 and 83 and are
    // swapped.
    int32_t left = RoundToInt32((s.left - s.xorigin) * xs + x);
    int32_t right = RoundToInt32(left + (s.right + 1 - s.left) * xs - 1);
    if (right < left) std::swap(left, right);
    int32_t top = RoundToInt32((s.top - s.yorigin) * ys + y);
    int32_t bottom = RoundToInt32(top + (s.bottom + 1 - s.top) * ys - 1);
    if (bottom < top) std::swap(top, bottom);
    i_bbox[BBOX_LEFT] = left;
    i_bbox[BBOX_RIGHT] = right;
    i_bbox[BBOX_TOP] = top;
    i_bbox[BBOX_BOTTOM] = bottom;
  } else {
    // Each rotated coordinate is the sum of one term from x and one from y, so taking each term's
    // min and max apart gives the box of the four rotated corners. The minus signs on the vertical
    // terms make positive angles turn counter-clockwise on a y-down screen: at 90 degrees, (1, 0)
    // goes to (0, -1).
    const double a = static_cast<double>(i_imageangle) * static_cast<double>(kPi) / 180.0;
    const double sn = std::sin(a), c = std::cos(a);
    const double x1 = (std::min(s.left, s.right) - s.xorigin) * xs;
    const double x2 = (std::max(s.left, s.right) - s.xorigin + 1) * xs - 1;
    const double y1 = (std::min(s.top, s.bottom) - s.yorigin) * ys;
    const double y2 = (std::max(s.top, s.bottom) - s.yorigin + 1) * ys - 1;
    i_bbox[BBOX_LEFT] = RoundToInt32(std::min(c * x1, c * x2) + x + std::min(sn * y1, sn * y2));
    i_bbox[BBOX_RIGHT] = RoundToInt32(std::max(c * x1, c * x2) + x + std::max(sn * y1, sn * y2));
    i_bbox[BBOX_TOP] = RoundToInt32(std::min(c * y1, c * y2) + y - std::max(sn * x1, sn * x2));
    i_bbox[BBOX_BOTTOM] = RoundToInt32(std::max(c * y1, c * y2) + y - std::min(sn * x1, sn * x2));
  }
  i_precise = s.precise ? 1 : 0;
  i_bboxdirty = 0;
}

// Defers the box work until the next use and tells the collision index that the instance moved.
void CInstance::MarkMoved() {
  i_bboxdirty = 1;
  Collision_NoteMoved(this);
}

// Always marks, even for the same sprite, and keeps the frame index in range of the new sprite.
void CInstance::SetSprite(int32_t sprite) {
  i_spriteindex = sprite;
  ResetFrame();
  MarkMoved();
}

// This setter and the three scale and angle setters below mark only on a real change, so setting
// an unchanged value costs nothing.
void CInstance::SetMask(int32_t mask) {
  const bool changed = mask != i_maskindex;
  i_maskindex = mask;
  if (changed) MarkMoved();
}

void CInstance::SetImageXScale(float v) {
  const bool changed = v != i_imagescalex;
  i_imagescalex = v;
  if (changed) MarkMoved();
}

void CInstance::SetImageYScale(float v) {
  const bool changed = v != i_imagescaley;
  i_imagescaley = v;
  if (changed) MarkMoved();
}

void CInstance::SetImageAngle(float v) {
  const bool changed = v != i_imageangle;
  i_imageangle = v;
  if (changed) MarkMoved();
}

int32_t CInstance::GetImageNumber() const { return SpriteFrames(i_spriteindex); }

int32_t CInstance::GetAlarm(int32_t index) const {
  // The unsigned cast turns negative indices into large ones, so one test rejects anything outside
  // 0 to 11. Reads out of range answer -1, and writes out of range are dropped.
  if (static_cast<uint32_t>(index) >= 12u) return -1;
  return i_timer[index];
}

void CInstance::SetAlarm(int32_t index, int32_t value) {
  if (static_cast<uint32_t>(index) >= 12u) return;
  i_timer[index] = value;
}

void CInstance::CreatePhysicsFixture(CRoom* room) {
  // No fixture is made without a physics object, a room with a world, and a known sprite.
  if (i_object == nullptr || !i_object->usesPhysics || room == nullptr || room->physicsWorld == nullptr) return;
  InstanceSpriteInfo info;
  if (!g_InstanceSpriteInfo(i_spriteindex, &info)) return;
  CObject* o = i_object;
  const float k = room->physicsWorld->pixelToMetre;
  // The fixture joins the fixture list, with an id of its own, and stays.
  CPhysicsFixture* fixture = Physics_CreateFixture();
  const char* name = o->name != nullptr ? o->name : "";
  // The shape messages are shown as they are, not framed as an error of the
  // running event.
  char message[1024];
  switch (o->shape) {
    case 0: {
      if (o->pointCount < 2) {
        // No second point to take the radius from: the fixture keeps no shape.
        snprintf(message, sizeof(message), "Corrupt shape data for %s\n", name);
        Error_Show(message, false);
        break;
      }
      // Example: a radius point of 16 with 0.1 metres per pixel and both scales at 2 gives a
      // radius of 3.2. When the scales differ, the message is shown and the radius stays unscaled.
      float r = k * o->points[2];
      if (std::fabs(i_imagescalex - i_imagescaley) >= 0.0001f) {
        snprintf(message, sizeof(message),
                 "Image scale for physics object using circle collision should not vary across axes: %s\n", name);
        Error_Show(message, false);
      } else {
        r *= std::fabs(i_imagescalex);
      }
      fixture->SetCircleShape(r);
      break;
    }
    case 1:
    case 2: {
      fixture->SetPolygonShape();
      // With exactly one axis mirrored, the scale product is negative and the points are taken in
      // reverse order. Example: for 3 points, n = 0 reads point 2.
      const bool forward = i_imagescalex * i_imagescaley >= 0.0f;
      for (int32_t n = 0; n < o->pointCount; ++n) {
        const int32_t i = forward ? n : o->pointCount - 1 - n;
        fixture->AddPoint(o->points[2 * i] * k * i_imagescalex, o->points[2 * i + 1] * k * i_imagescaley);
      }
      break;
    }
    default:
      break;
  }
  // These properties are set and the body is created even when a shape error left the fixture
  // without a shape.
  fixture->linearDamping = o->linearDamping;
  fixture->angularDamping = o->angularDamping;
  fixture->awake = o->awake != 0;
  fixture->density = o->density;
  fixture->restitution = o->restitution;
  fixture->friction = o->friction;
  fixture->isSensor = o->sensor != 0;
  // The group is narrowed to 16 bits.
  fixture->collisionGroup = static_cast<int16_t>(o->collisionGroup);
  if (o->kinematic) fixture->kinematic = true;
  room->physicsWorld->CreateBody(fixture, this);
}

// Fields not copied, such as the creation stamp, physics object, pending old object and event
// flags, keep this instance's values. Copying a marked source counts the mark again in
// g_InstanceMarks. The box and its dirty flag come over together, so only the collision index is
// told of the move.
void CInstance::Assign(const CInstance* source, bool addToObjectLists) {
  if (i_object != nullptr) {
    i_object->RemoveInstance(this);
    i_object = nullptr;
  }
  i_id = source->i_id;
  i_spriteindex = source->i_spriteindex;
  i_imageindex = source->i_imageindex;
  i_imagespeed = source->i_imagespeed;
  i_imagescalex = source->i_imagescalex;
  i_imagescaley = source->i_imagescaley;
  i_imageangle = source->i_imageangle;
  i_imagealpha = source->i_imagealpha;
  i_imageblend = source->i_imageblend;
  i_maskindex = source->i_maskindex;
  i_depth = source->i_depth;
  i_precise = source->i_precise;
  i_x = source->i_x;
  i_y = source->i_y;
  i_xstart = source->i_xstart;
  i_ystart = source->i_ystart;
  i_xprevious = source->i_xprevious;
  i_yprevious = source->i_yprevious;
  i_direction = source->i_direction;
  i_speed = source->i_speed;
  i_friction = source->i_friction;
  i_gravitydir = source->i_gravitydir;
  i_gravity = source->i_gravity;
  i_hspeed = source->i_hspeed;
  i_vspeed = source->i_vspeed;
  i_bboxdirty = source->i_bboxdirty;
  for (int32_t i = 0; i < 4; ++i) i_bbox[i] = source->i_bbox[i];
  i_visible = source->i_visible;
  i_solid = source->i_solid;
  i_persistent = source->i_persistent;
  i_objindex = source->i_objindex;
  i_object = source->i_object;
  if (addToObjectLists && i_object != nullptr) i_object->AddInstance(this);
  for (int32_t i = 0; i < 12; ++i) i_timer[i] = source->i_timer[i];
  i_variables->Copy(source->i_variables);
  i_marked = source->i_marked;
  if (i_marked) ++g_InstanceMarks;
  i_deactivated = source->i_deactivated;
  i_pathindex = source->i_pathindex;
  i_pathposition = source->i_pathposition;
  i_pathpositionprevious = source->i_pathpositionprevious;
  i_pathspeed = source->i_pathspeed;
  i_pathscale = source->i_pathscale;
  i_pathorientation = source->i_pathorientation;
  i_pathend = source->i_pathend;
  i_pathxstart = source->i_pathxstart;
  i_pathystart = source->i_pathystart;
  i_timelineindex = source->i_timelineindex;
  i_timelineposition = source->i_timelineposition;
  i_timelinespeed = source->i_timelinespeed;
  i_timelinerunning = source->i_timelinerunning;
  i_timelineloop = source->i_timelineloop;
  i_creationcode = source->i_creationcode;
  i_carried = 0;
  Collision_NoteMoved(this);
}

// --- Saved-game record -------------------------------------------------------------

namespace {

// Every value passes through a CValue double. Reads truncate, and unsigned reads go through int64
// so that values above the int32 range survive.
void PutS32(IBuffer* b, int32_t v) { b->Write(eBuffer_S32, CValue(static_cast<double>(v))); }
void PutU32(IBuffer* b, uint32_t v) { b->Write(eBuffer_U32, CValue(static_cast<double>(v))); }
void PutF32(IBuffer* b, float v) { b->Write(eBuffer_F32, CValue(static_cast<double>(v))); }

int32_t GetS32(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_S32, v);
  return TruncToInt32(v.val);
}
uint32_t GetU32(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_U32, v);
  return static_cast<uint32_t>(TruncToInt64(v.val));
}
float GetF32(IBuffer* b) {
  CValue v;
  b->Read(eBuffer_F32, v);
  return static_cast<float>(v.val);
}

}  // namespace

// The box is brought up to date so the saved box matches the saved position. The field order here
// must match Load exactly.
void CInstance::Save(IBuffer* b) {
  if (i_bboxdirty) ComputeBoundingBox();
  PutS32(b, i_id);
  PutS32(b, i_objindex);
  PutS32(b, i_spriteindex);
  PutF32(b, i_imageindex);
  PutF32(b, i_imagespeed);
  PutF32(b, i_imagescalex);
  PutF32(b, i_imagescaley);
  PutF32(b, i_imageangle);
  PutF32(b, i_imagealpha);
  PutU32(b, static_cast<uint32_t>(i_imageblend));
  PutS32(b, i_maskindex);
  PutF32(b, i_depth);
  PutS32(b, i_precise ? 1 : 0);
  for (float v : {i_x, i_y, i_xstart, i_ystart, i_xprevious, i_yprevious, i_direction, i_speed, i_friction,
                  i_gravitydir, i_gravity, i_hspeed, i_vspeed})
    PutF32(b, v);
  PutS32(b, i_bbox[BBOX_LEFT]);
  PutS32(b, i_bbox[BBOX_RIGHT]);
  PutS32(b, i_bbox[BBOX_TOP]);
  PutS32(b, i_bbox[BBOX_BOTTOM]);
  PutS32(b, i_visible ? 1 : 0);
  PutS32(b, i_solid ? 1 : 0);
  PutS32(b, i_persistent ? 1 : 0);
  for (int32_t t : i_timer) PutS32(b, t);
  PutS32(b, i_marked ? 1 : 0);
  PutS32(b, i_deactivated ? 1 : 0);
  PutS32(b, i_pathindex);
  for (float v : {i_pathposition, i_pathpositionprevious, i_pathspeed, i_pathscale, i_pathorientation}) PutF32(b, v);
  PutS32(b, i_pathend);
  PutF32(b, i_pathxstart);
  PutF32(b, i_pathystart);
  PutS32(b, i_timelineindex);
  PutF32(b, i_timelineposition);
  PutF32(b, i_timelinespeed);
  PutS32(b, i_timelinerunning ? 1 : 0);
  PutS32(b, i_timelineloop ? 1 : 0);
  i_variables->Save(b);
}

// SetObjectIndex puts the instance in its object's list and applies the object's defaults first.
// The saved values read after it then overwrite those defaults.
void CInstance::Load(IBuffer* b) {
  i_id = GetS32(b);
  SetObjectIndex(GetS32(b), true);
  i_spriteindex = GetS32(b);
  i_imageindex = GetF32(b);
  i_imagespeed = GetF32(b);
  i_imagescalex = GetF32(b);
  i_imagescaley = GetF32(b);
  i_imageangle = GetF32(b);
  i_imagealpha = GetF32(b);
  i_imageblend = static_cast<int32_t>(GetU32(b));
  i_maskindex = GetS32(b);
  i_depth = GetF32(b);
  i_precise = GetS32(b) != 0;
  for (float* f : {&i_x, &i_y, &i_xstart, &i_ystart, &i_xprevious, &i_yprevious, &i_direction, &i_speed,
                   &i_friction, &i_gravitydir, &i_gravity, &i_hspeed, &i_vspeed})
    *f = GetF32(b);
  i_bbox[BBOX_LEFT] = GetS32(b);
  i_bbox[BBOX_RIGHT] = GetS32(b);
  i_bbox[BBOX_TOP] = GetS32(b);
  i_bbox[BBOX_BOTTOM] = GetS32(b);
  i_visible = GetS32(b) != 0;
  i_solid = GetS32(b) != 0;
  i_persistent = GetS32(b) != 0;
  for (int32_t& t : i_timer) t = GetS32(b);
  i_marked = GetS32(b) != 0;
  // A loaded mark is added to the global mark count, just as a new one would be.
  if (i_marked) ++g_InstanceMarks;
  i_deactivated = GetS32(b) != 0;
  i_pathindex = GetS32(b);
  for (float* f : {&i_pathposition, &i_pathpositionprevious, &i_pathspeed, &i_pathscale, &i_pathorientation})
    *f = GetF32(b);
  i_pathend = GetS32(b);
  i_pathxstart = GetF32(b);
  i_pathystart = GetF32(b);
  i_timelineindex = GetS32(b);
  i_timelineposition = GetF32(b);
  i_timelinespeed = GetF32(b);
  i_timelinerunning = GetS32(b) != 0;
  i_timelineloop = GetS32(b) != 0;
  i_variables->Load(b);
  // The loaded box stays until the next use, which recomputes it from the loaded position.
  MarkMoved();
}
