// One game step: the phases in their fixed order, each followed by the flush
// of deferred changes and the check for a pending room change.
#include "Run/Run_Step.h"

#include <cmath>

#include "Graphics_API/Graphics_Profiler.h"
#include "Graphics_API/Linux/WindowM.h"
#include "IO/Gamepad.h"
#include "IO/IO_Main.h"
#include "Networking/Networking_Services.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Services.h"
#include "Physics/Physics_Services.h"
#include "Platform/Clock.h"
#include "Platform/Numbers.h"
#include "Platform/WalkAhead.h"
#include "Room/Room_Class.h"
#include "Run/IO_Dispatch.h"
#include "Run/Run_Async.h"
#include "Run/Run_CollisionIndex.h"
#include "Run/Run_Game.h"
#include "Run/Run_Global.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_Save.h"
#include "Run/Run_TimeLine.h"
#include "Steam/Steam_Services.h"
#include "Support/Support_RunOptions.h"
#include "TimeLine/TimeLine_Main.h"

bool Run_InstanceHasShape(const CInstance* instance) {
  InstanceSpriteInfo info;
  return g_InstanceSpriteInfo(instance->i_spriteindex, &info) || g_InstanceSpriteInfo(instance->i_maskindex, &info);
}

bool Run_InstanceCanCollide(const CInstance* instance) {
  InstanceSpriteInfo info;
  return g_InstanceSpriteInfo(instance->CollisionSprite(), &info) && info.frames > 0;
}

bool Run_InstanceQualifies(const CInstance* instance, uint64_t before) {
  return !instance->i_marked && !instance->i_deactivated && instance->i_createstamp <= before;
}

void (*g_StepPlatformServices)() = nullptr;

namespace {

// The objects listed for an event address, or null outside the tables.
const EventObjectList* ListedObjects(int32_t type, int32_t number) {
  if (type < 0 || type > 10 || number < 0 || number >= 256) return nullptr;
  return &g_EventObjectLists[type][number];
}

// The look-ahead of each object's own instance list (by object index), and
// of the room's active list walked forwards (animation, motion; the
// depth-ordered drawing walks it backwards with its own).
std::vector<CWalkAhead> g_ObjectWalks;
CWalkAhead g_ActiveWalk;

// Calls visit(instance) for every qualifying own instance of every listed
// object that still exists; the next node is taken before the visit.
template <typename Visit>
void ForListedInstances(int32_t type, int32_t number, uint64_t before, Visit visit) {
  const EventObjectList* list = ListedObjects(type, number);
  if (list == nullptr) return;
  for (int32_t i = 0; i < list->count; ++i) {
    CObject* object = Object_Get(list->objects[i]);
    if (object == nullptr) continue;  // deleted since the tables were built
    // The walk's hints are found by index at each step: a visit may delete
    // the object, or make one and grow the table.
    const size_t walk = static_cast<size_t>(object->index);
    if (walk >= g_ObjectWalks.size()) g_ObjectWalks.resize(walk + 1);
    g_ObjectWalks[walk].Begin();
    for (InstanceListNode* node = object->instances.head; node != nullptr;) {
      InstanceListNode* next = node->next;
      CInstance* instance = node->instance;
      // The records of the instances further on come from memory while
      // this one's event runs: the next one's always, those beyond as the
      // last walk of the list met them.
      g_ObjectWalks[walk].Step(node, instance, instance->i_variables);
      if (next != nullptr) {
        __builtin_prefetch(next->next);
        Instance_Prefetch(next->instance);
      }
      if (Run_InstanceQualifies(instance, before)) visit(instance);
      node = next;
    }
    g_ObjectWalks[walk].End();
  }
}

uint64_t BumpStamp() { return g_EventStamp++; }

// Animation, previous positions and the animation-end event; tells whether
// any instance runs a timeline or follows a path.
void AnimateInstances(bool* anyTimeline, bool* anyPath) {
  *anyTimeline = false;
  *anyPath = false;
  if (g_CurrentRoom == nullptr) return;
  // (An instance without a sprite ends its animation in every step: the
  // handler is found once per object in a row of instances.)
  EventHandlerCache animationEnd;
  g_ActiveWalk.Begin();
  for (CInstance* instance = g_CurrentRoom->activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    g_ActiveWalk.Step(instance);
    if (next != nullptr) Instance_Prefetch(next);
    instance->i_xprevious = instance->i_x;
    instance->i_yprevious = instance->i_y;
    instance->i_pathpositionprevious = instance->i_pathposition;
    instance->i_imageindex += instance->i_imagespeed;
    const int32_t frames = instance->GetImageNumber();
    if (Num::TruncToInt32(instance->i_imageindex) >= frames) {
      instance->i_imageindex -= static_cast<float>(frames);
      PerformInstanceEventCached(instance, ev_other, 7, &animationEnd);
    }
    if (instance->i_timelinerunning) *anyTimeline = true;
    if (instance->i_pathindex >= 0) *anyPath = true;
    instance = next;
  }
  g_ActiveWalk.End();
}

void Back(CInstance* instance) {
  instance->SetPosition(instance->i_xprevious, instance->i_yprevious);
  instance->SetPathPosition(instance->i_pathpositionprevious);
}

}  // namespace

void Run_PerformListedEvent(int32_t type, int32_t number, uint64_t before) {
  EventHandlerCache handler;
  ForListedInstances(type, number, before,
                     [&](CInstance* instance) { PerformInstanceEventCached(instance, type, number, &handler); });
}

void Run_StepEvents(int32_t number) {
  const uint64_t before = BumpStamp();
  Run_PerformListedEvent(ev_step, number, before);
}

void Run_AlarmEvents() {
  const uint64_t before = BumpStamp();
  for (int32_t alarm = 0; alarm < 12; ++alarm) {
    ForListedInstances(ev_alarm, alarm, before, [&](CInstance* instance) {
      if (instance->i_timer[alarm] < 0) return;
      instance->i_timer[alarm] -= 1;
      if (instance->i_timer[alarm] == 0) PerformInstanceEvent(instance, instance, ev_alarm, alarm);
    });
  }
}

void Run_Timelines() {
  const uint64_t before = BumpStamp();
  if (g_CurrentRoom == nullptr) return;
  for (CInstance* instance = g_CurrentRoom->activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    if (Run_InstanceQualifies(instance, before) && instance->i_timelinerunning && instance->i_timelinespeed != 0.0f) {
      CTimeLine* timeline = TimeLine_Get(instance->i_timelineindex);
      if (timeline != nullptr && timeline->GetCount() > 0) TimeLine_StepInstance(instance);
    }
    instance = next;
  }
}

void Run_OtherEvents() {
  if (g_CurrentRoom == nullptr) {
    g_EventStamp += 4;
    return;
  }
  const float width = static_cast<float>(g_CurrentRoom->width);
  const float height = static_cast<float>(g_CurrentRoom->height);

  // Outside test against a rectangle: the whole bounding box beyond an edge,
  // or the point beyond it for an instance without a shape.
  auto outside = [](CInstance* instance, float left, float top, float right, float bottom) {
    if (Run_InstanceHasShape(instance)) {
      if (instance->i_bboxdirty) instance->ComputeBoundingBox();
      const int32_t* b = instance->i_bbox;
      return b[BBOX_RIGHT] < left || b[BBOX_LEFT] > right || b[BBOX_BOTTOM] < top || b[BBOX_TOP] > bottom;
    }
    return instance->i_x < left || instance->i_x > right || instance->i_y < top || instance->i_y > bottom;
  };
  // Boundary test: part of the bounding box beyond an edge.
  auto crossing = [](CInstance* instance, float left, float top, float right, float bottom) {
    if (Run_InstanceHasShape(instance)) {
      if (instance->i_bboxdirty) instance->ComputeBoundingBox();
      const int32_t* b = instance->i_bbox;
      return b[BBOX_LEFT] < left || b[BBOX_RIGHT] > right || b[BBOX_TOP] < top || b[BBOX_BOTTOM] > bottom;
    }
    return instance->i_x < left || instance->i_x > right || instance->i_y < top || instance->i_y > bottom;
  };

  uint64_t before = BumpStamp();
  ForListedInstances(ev_other, 0, before, [&](CInstance* instance) {
    if (outside(instance, 0.0f, 0.0f, width, height)) PerformInstanceEvent(instance, instance, ev_other, 0);
  });
  before = BumpStamp();
  ForListedInstances(ev_other, 1, before, [&](CInstance* instance) {
    if (crossing(instance, 0.0f, 0.0f, width, height)) PerformInstanceEvent(instance, instance, ev_other, 1);
  });

  // The room may have changed under the events above.
  CRoom* room = g_CurrentRoom;
  const bool views = room != nullptr && room->viewsEnabled;
  for (int32_t pass = 0; pass < 2; ++pass) {
    before = BumpStamp();
    if (!views) continue;
    for (int32_t v = 0; v < kRoomViews; ++v) {
      const RoomView view = room->views[v];
      if (!view.visible) continue;
      const float left = static_cast<float>(view.xview), top = static_cast<float>(view.yview);
      const float right = left + static_cast<float>(view.wview), bottom = top + static_cast<float>(view.hview);
      const int32_t number = (pass == 0 ? 40 : 50) + v;
      ForListedInstances(ev_other, number, before, [&](CInstance* instance) {
        const bool fires = pass == 0 ? outside(instance, left, top, right, bottom)
                                     : crossing(instance, left, top, right, bottom);
        if (fires) PerformInstanceEvent(instance, instance, ev_other, number);
      });
    }
  }
}

void Run_CollisionEvents() {
  for (int32_t pair = 0; pair < g_CollisionPairCount; ++pair) {
    const uint64_t before = BumpStamp();
    CObject* first = Object_Get(g_CollisionPairs[pair].first);
    CObject* second = Object_Get(g_CollisionPairs[pair].second);
    if (first == nullptr || second == nullptr) continue;
    for (InstanceListNode* pn = first->instances.head; pn != nullptr;) {
      InstanceListNode* pnext = pn->next;
      CInstance* p = pn->instance;
      // Destroyed, deactivated or made during this pass, or without a
      // collision sprite: p meets nothing, and no event of its own can
      // change that.  p is judged once: deactivated by one of its events,
      // it still meets the rest of the pass (it leaves the active list
      // after the phase), while destroyed it meets nothing more.
      if (!Run_InstanceQualifies(p, before) || !Run_InstanceCanCollide(p)) {
        pn = pnext;
        continue;
      }
      // One instance q of the second object, met in its own list's order.
      auto collide = [&](CInstance* q) {
        if (p == q || !Run_InstanceQualifies(q, before) || !p->CollidesWith(q, true)) return false;
        if (p->i_solid || q->i_solid) {
          Back(p);
          Back(q);
        }
        PerformInstanceEvent(p, q, ev_collision, q->i_objindex);
        PerformInstanceEvent(q, p, ev_collision, p->i_objindex);
        // Asked again: the events may have made either solid or not.
        if (p->i_solid || q->i_solid) {
          p->StepPath();
          q->StepPath();
          p->SetPosition(p->i_x + p->i_hspeed, p->i_y + p->i_vspeed);
          q->SetPosition(q->i_x + q->i_hspeed, q->i_y + q->i_vspeed);
          if (p->CollidesWith(q, true)) {
            Back(p);
            Back(q);
          }
        }
        return true;
      };
      Collision_VisitOwnCandidates(second, p, collide);
      pn = pnext;
    }
  }
}

void Run_AsyncEvent(int32_t number) {
  if (!((number >= 60 && number <= 64) || (number >= 67 && number <= 69))) return;
  const uint64_t before = BumpStamp();
  Run_PerformListedEvent(ev_other, number, before);
}

bool Run_MoveInstances(bool anyOnPath) {
  if (g_CurrentRoom != nullptr && g_CurrentRoom->physicsWorld != nullptr) {
    g_CurrentRoom->physicsWorld->Step(g_CurrentRoom->speed, anyOnPath);
    return true;
  }
  const uint64_t before = BumpStamp();
  if (g_CurrentRoom == nullptr) return false;
  g_ActiveWalk.Begin();
  for (CInstance* instance = g_CurrentRoom->activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    g_ActiveWalk.Step(instance);
    if (next != nullptr) Instance_Prefetch(next);
    instance->ApplyFrictionGravity();
    if (instance->StepPath() && instance->i_createstamp <= before)
      PerformInstanceEvent(instance, instance, ev_other, 8);
    instance->SetPosition(instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
    instance = next;
  }
  g_ActiveWalk.End();
  return false;
}

void Run_Step() {
  const int64_t now = GetMicroseconds();
  g_DeltaTime = now - g_LastStepTime;
  g_LastStepTime = now;

  Run_PerformQueuedLoad();

  Profiler_Begin(0xFF00FF00u, "IO&Tobu");
  IO_Update();
  if (g_StepPlatformServices != nullptr) g_StepPlatformServices();
  Profiler_End();

  Profiler_Begin(0xFF0000FFu, "Update");
  // After each phase: apply what it deferred, and stop when a room change
  // is pending (closing the open marker).
  auto endPhase = [] {
    Run_FlushPendingChanges();
    if (g_NewRoom == kNewRoomNone) return false;
    Profiler_End();
    return true;
  };

  bool anyTimeline = false, anyPath = false;
  AnimateInstances(&anyTimeline, &anyPath);

  Run_StepEvents(1);
  if (endPhase()) return;
  Network_Poll();
  Steam_Step();
  if (endPhase()) return;
  if (anyTimeline) {
    Run_Timelines();
    if (endPhase()) return;
  }
  Run_AlarmEvents();
  if (endPhase()) return;
  IO_HandleKeyboard();
  if (endPhase()) return;
  Joystick_DispatchEvents();
  if (endPhase()) return;
  IO_HandleMouse();
  if (endPhase()) return;
  Run_StepEvents(0);
  if (endPhase()) return;
  const bool physicsDone = Run_MoveInstances(anyPath);
  if (endPhase()) return;
  Run_OtherEvents();
  if (endPhase()) return;
  Run_AsyncCompletions();
  if (endPhase()) return;
  if (!physicsDone) {
    Run_CollisionEvents();
    if (endPhase()) return;
  }
  Run_StepEvents(2);
  if (endPhase()) return;
  ParticleSystem_UpdateAll();
  Profiler_End();

  Profiler_Begin(0xFF00FFFFu, "Draw");
  if (g_CurrentRoom != nullptr) g_CurrentRoom->RemoveDestroyedInstances();
  if (g_DrawEnabled) {
    DrawRoom();
    Run_FlushPendingChanges();
  }
  Profiler_End();

  Profiler_Begin(0xFF008080u, "Scroll");
  if (g_CurrentRoom != nullptr) g_CurrentRoom->ScrollBackgrounds();
  Run_FlushPendingChanges();
  g_StepCount += 1;
  if (g_DebugMode) DebugForm_Update();
  Profiler_End();
}
