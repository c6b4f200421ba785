// One running instance of an object in the current room.
//
// Instances are referenced by pointer from the room's lists, the objects'
// lists, the id table and the pending lists; they are never moved.  Game
// code may destroy what is being walked, so destruction only marks the
// instance (i_marked); the room deletes marked instances at fixed points.
//
// The record lies with the objects, which list their instances and run
// events on them; its code is the run's (Run/Run_Instance*.cpp), called
// only from the run and above, and so are the id table and the pending
// lists (Run/Run_InstanceWorld.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

class CCode;
class CObject;
class CPhysicsObject;
class CRoom;
class CVariableList;
class IBuffer;

// Aligned to a cache line, so that its first fields share as few lines as
// they can.
class alignas(64) CInstance {
 public:
  CInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectLists);
  virtual ~CInstance();
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;

  void Assign(const CInstance* source, bool addToObjectLists);
  void SetObjectIndex(int32_t objectIndex, bool addToObjectLists);
  void ChangeObjectDeferred(int32_t objectIndex);
  void ApplyObjectChange();

  void ComputeBoundingBox();
  // (Inline: the x and y stores of a moving instance's code come here.)
  void SetPosition(float x, float y) {
    const bool moved = x != i_x || y != i_y;
    i_x = x;
    i_y = y;
    if (moved) MarkMoved();
  }
  void SetSprite(int32_t sprite);
  void SetMask(int32_t mask);
  void SetImageXScale(float v);
  void SetImageYScale(float v);
  void SetImageAngle(float v);
  int32_t GetImageNumber() const;

  int32_t GetAlarm(int32_t index) const;
  void SetAlarm(int32_t index, int32_t value);

  void CreatePhysicsFixture(CRoom* room);

  // Motion: each setter updates one pair (direction/speed or hspeed/vspeed)
  // and recomputes the other.
  void SetDirection(float d);
  void SetSpeed(float v);
  void SetHSpeed(float v);
  void SetVSpeed(float v);
  void AddMotion(float direction, float speed);
  void UpdateDirectionSpeed();
  void UpdateHVSpeed();
  void ApplyFrictionGravity();
  void SetPathPosition(float v);
  void SetPathPositionPrevious(float v);
  void SetPathSpeed(float v);

  // Path following: start (or end, with a negative path) and one step along
  // the path; StepPath answers true when the path's end was passed with a
  // non-zero path speed.
  void StartPath(int32_t path, float speed, float scale, float orientation, bool relative, int32_t endAction);
  bool StepPath();

  // Collision tests: the bounding box first, then the collision sprite's
  // masks when precision is asked for and the sprite is precise.
  bool CollisionPoint(float x, float y, bool precise);
  bool CollisionRectangle(float x1, float y1, float x2, float y2, bool precise);
  bool CollisionEllipse(float x1, float y1, float x2, float y2, bool precise);
  bool CollisionLine(float x1, float y1, float x2, float y2, bool precise);
  bool CollidesWith(CInstance* other, bool precise);
  // The sprite whose box and masks are used for collisions: the mask when
  // it is 0 or more, else the sprite.
  int32_t CollisionSprite() const { return i_maskindex >= 0 ? i_maskindex : i_spriteindex; }

  void Save(IBuffer* buffer);
  void Load(IBuffer* buffer);

  // The fields every pass over the instances reads (the list walks, the
  // step events, motion, animation, drawing) come first, so that a walk
  // touches the first three cache lines of each instance and no more.
  CInstance* i_next = nullptr;
  CInstance* i_prev = nullptr;
  CVariableList* i_variables = nullptr;
  CObject* i_object = nullptr;
  uint64_t i_createstamp = 0;
  int32_t i_objindex = 0;
  int32_t i_spriteindex = -1;
  uint8_t i_marked = 0;
  uint8_t i_deactivated = 0;
  uint8_t i_visible = 0;
  uint8_t i_bboxdirty = 1;
  uint8_t i_solid = 0;
  uint8_t i_timelinerunning = 0;
  uint8_t i_created = 0;
  uint8_t i_destroyfired = 0;
  float i_x = 0.0f, i_y = 0.0f;
  float i_xprevious = 0.0f, i_yprevious = 0.0f;
  float i_imageindex = 0.0f;
  float i_imagespeed = 1.0f;
  float i_hspeed = 0.0f, i_vspeed = 0.0f;
  float i_speed = 0.0f;
  float i_direction = 0.0f;
  float i_friction = 0.0f;
  float i_gravity = 0.0f;
  float i_gravitydir = 270.0f;
  int32_t i_pathindex = -1;
  float i_pathposition = 0.0f;
  float i_pathpositionprevious = 0.0f;
  float i_depth = 0.0f;
  float i_imagescalex = 1.0f;
  float i_imagescaley = 1.0f;
  float i_imageangle = 0.0f;
  float i_imagealpha = 1.0f;
  int32_t i_imageblend = 0xFFFFFF;
  int32_t i_maskindex = -1;
  int32_t i_id = 0;
  // Bookkeeping of the collision index and of the list orders it answers
  // in (Run_CollisionIndex.h); not game state.  (What a move changes comes
  // first: it shares the third cache line with the drawing fields.)
  struct IndexState {
    uint8_t placement = 0;            // 0 not in the index, 1 in cells, 2 oversize, 3 waiting
    uint8_t moved = 0;                // in the index's list of moved instances
    int32_t movedSlot = -1;
    int32_t oversizeSlot = -1;
    uint32_t chainEpoch = 0;          // parent-chain epoch when the object lists were joined
    int32_t cells[4] = {0, 0, 0, 0};  // cell range the instance is filed under
    uint64_t listSeq = 0;             // order of insertion into the room list
    uint64_t objectSeq = 0;           // order of joining the object lists
    CObject* listObject = nullptr;    // object whose own list holds the instance
  } i_index;
  uint8_t i_precise = 0;
  uint8_t i_persistent = 0;
  uint8_t i_carried = 0;
  uint8_t i_timelineloop = 0;
  CPhysicsObject* i_physicsobject = nullptr;
  float i_xstart = 0.0f, i_ystart = 0.0f;
  int32_t i_bbox[4] = {0, 0, 0, 0};  // left, top, right, bottom
  int32_t i_timer[12];
  float i_pathspeed = 0.0f;
  float i_pathscale = 1.0f;
  float i_pathorientation = 0.0f;
  int32_t i_pathend = 0;
  float i_pathxstart = 0.0f, i_pathystart = 0.0f;
  int32_t i_timelineindex = -1;
  float i_timelineposition = 0.0f;
  float i_timelinespeed = 1.0f;
  float i_listdepth = 0.0f;
  CCode* i_creationcode = nullptr;
  CObject* i_oldobject = nullptr;
  // Set when a parent link above the instance's object changed (or an object
  // of its chain was deleted) after it joined its object lists: those lists
  // follow the old chain, so leaving them searches every object's lists.
  uint8_t i_staleparents = 0;


  // Marks the box for recomputation and tells the collision index that the
  // instance's shape or place changed.
  void MarkMoved();

  // Instances come from a pool of their own (Platform/BlockPool.h): those
  // made one after the other lie side by side for the walks of every step.
  static void* operator new(std::size_t size, std::align_val_t align);
  static void operator delete(void* block, std::size_t size, std::align_val_t align);

 private:
  void ResetFrame();
};

enum : int32_t { BBOX_LEFT = 0, BBOX_TOP = 1, BBOX_RIGHT = 2, BBOX_BOTTOM = 3 };

// Asks for the cache lines that the passes over the instances read (the
// first three) ahead of the walk reaching an instance: a walk of thousands
// of instances does not fit the cache, and each step of a list walk would
// otherwise wait for the instance its link names.
inline void Instance_Prefetch(const CInstance* instance) {
  const char* at = reinterpret_cast<const char*>(instance);
  __builtin_prefetch(at);
  __builtin_prefetch(at + 64);
  __builtin_prefetch(at + 128);
}
