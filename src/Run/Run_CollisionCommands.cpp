// Collision and instance queries.  Each walks its candidates in order with
// one of the instance collision tests; the collision index narrows the walk
// to the instances whose boxes can meet the region asked about, which
// changes nothing of the answer (Run_CollisionIndex.h).
#include "Run/Run_CollisionCommands.h"

#include <vector>

#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"
#include "Run/Run_CollisionIndex.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_Step.h"

namespace {

// Lists this short are walked whole: asking the index would cost more.
constexpr int32_t kWalkWhole = 16;

bool Candidate(const CInstance* instance) { return !instance->i_marked && !instance->i_deactivated; }

// The first candidate of obj, in walk order, for which test holds; only
// instances whose boxes can meet the region can pass the test.
template <typename Test>
CInstance* FindFirst(int32_t obj, const CollisionRegion& region, Test test) {
  auto passes = [&](CInstance* c) { return Candidate(c) && test(c); };
  if (obj >= 100000) {
    CInstance* instance = g_InstanceIdHash.Find(obj);
    return instance != nullptr && passes(instance) ? instance : nullptr;
  }
  CObject* object = nullptr;
  int32_t count = 0;
  if (obj == -3) {
    if (g_CurrentRoom == nullptr) return nullptr;
    count = g_CurrentRoom->activeCount;
  } else {
    object = Object_Get(obj);
    if (object == nullptr) return nullptr;
    count = object->descendantInstances.count;
  }
  if (count > kWalkWhole) {
    static std::vector<CInstance*> candidates;
    if (Collision_Candidates(obj == -3 ? CollisionWalk::Active : CollisionWalk::Descendants, object, region, 0,
                             &candidates)) {
      for (CInstance* c : candidates)
        if (passes(c)) return c;
      return nullptr;
    }
  }
  if (object == nullptr) {
    for (CInstance* c = g_CurrentRoom->activeHead; c != nullptr; c = c->i_next)
      if (passes(c)) return c;
    return nullptr;
  }
  for (InstanceListNode* n = object->descendantInstances.head; n != nullptr; n = n->next)
    if (passes(n->instance)) return n->instance;
  return nullptr;
}

// The shape queries: notme keeps the caller out.
template <typename Test>
CInstance* FindShape(CInstance* self, int32_t obj, bool notme, const CollisionRegion& region, Test test) {
  if (notme && self != nullptr && obj == self->i_id) return nullptr;
  return FindFirst(obj, region, [&](CInstance* c) { return !(notme && c == self) && test(c); });
}

// The first candidate of obj that meets self where it stands now.
template <typename Extra>
CInstance* MeetingSelf(CInstance* self, int32_t obj, Extra extra) {
  if (self == nullptr || !Run_InstanceCanCollide(self)) return nullptr;
  if (self->i_bboxdirty) self->ComputeBoundingBox();
  return FindFirst(obj, Collision_RegionOfBox(self->i_bbox),
                   [&](CInstance* c) { return extra(c) && c->CollidesWith(self, true); });
}

// Runs f with self moved to (x, y), then moves it back.
template <typename F>
auto AtTrialPosition(CInstance* self, float x, float y, F f) {
  const float oldx = self->i_x, oldy = self->i_y;
  self->SetPosition(x, y);
  auto result = f();
  self->SetPosition(oldx, oldy);
  return result;
}

bool Any(CInstance*) { return true; }
bool Solid(CInstance* c) { return c->i_solid != 0; }

}  // namespace

CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t obj, bool precise, bool notme) {
  return FindShape(self, obj, notme, Collision_RegionOf(x, y, x, y),
                   [&](CInstance* c) { return c->CollisionPoint(x, y, precise); });
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t obj,
                                      bool precise, bool notme) {
  return FindShape(self, obj, notme, Collision_RegionOf(x1, y1, x2, y2),
                   [&](CInstance* c) { return c->CollisionRectangle(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t obj,
                                    bool precise, bool notme) {
  return FindShape(self, obj, notme, Collision_RegionOf(x1, y1, x2, y2),
                   [&](CInstance* c) { return c->CollisionEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t obj, bool precise,
                                 bool notme) {
  return FindShape(self, obj, notme, Collision_RegionOf(x1, y1, x2, y2),
                   [&](CInstance* c) { return c->CollisionLine(x1, y1, x2, y2, precise); });
}

CInstance* Command_InstancePosition(float x, float y, int32_t obj) {
  return FindFirst(obj, Collision_RegionOf(x, y, x, y), [&](CInstance* c) { return c->CollisionPoint(x, y, true); });
}

bool Command_PositionMeeting(float x, float y, int32_t obj) { return Command_InstancePosition(x, y, obj) != nullptr; }

namespace {

// Nearest (furthest) by squared distance of the position; ties keep the
// earlier candidate.
CInstance* ByDistance(float x, float y, int32_t obj, bool nearest) {
  if (obj >= 100000) return nullptr;
  CInstance* best = nullptr;
  double bestDistance = nearest ? 100000000.0 : -1.0;
  auto consider = [&](CInstance* c) {
    if (!Candidate(c)) return;
    const double dx = static_cast<double>(c->i_x) - x, dy = static_cast<double>(c->i_y) - y;
    const double d = dx * dx + dy * dy;
    if (nearest ? d < bestDistance : d > bestDistance) {
      bestDistance = d;
      best = c;
    }
  };
  if (obj == -3) {
    if (g_CurrentRoom == nullptr) return nullptr;
    for (CInstance* c = g_CurrentRoom->activeHead; c != nullptr; c = c->i_next) consider(c);
    return best;
  }
  CObject* object = Object_Get(obj);
  if (object == nullptr) return nullptr;
  for (InstanceListNode* n = object->descendantInstances.head; n != nullptr; n = n->next) consider(n->instance);
  return best;
}

}  // namespace

CInstance* Command_InstanceNearest(float x, float y, int32_t obj) { return ByDistance(x, y, obj, true); }

CInstance* Command_InstanceFurthest(float x, float y, int32_t obj) { return ByDistance(x, y, obj, false); }

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t obj) {
  if (self == nullptr) return nullptr;
  return AtTrialPosition(self, x, y, [&] { return MeetingSelf(self, obj, Any); });
}

bool Command_PlaceMeeting(CInstance* self, int32_t obj, float x, float y) {
  return Command_InstancePlace(self, x, y, obj) != nullptr;
}

bool Command_FreeHere(CInstance* self, bool all) { return MeetingSelf(self, -3, all ? Any : Solid) == nullptr; }

bool Command_PlaceEmpty(CInstance* self, float x, float y) {
  if (self == nullptr) return true;
  return AtTrialPosition(self, x, y, [&] { return Command_FreeHere(self, true); });
}

bool Command_PlaceFree(CInstance* self, float x, float y) {
  if (self == nullptr) return true;
  return AtTrialPosition(self, x, y, [&] { return Command_FreeHere(self, false); });
}
