// The broad phase of the collision queries and the collision event phase: a
// grid of cells over the current room's active instances, filed by their
// bounding boxes and kept in step with every change of place or shape.
//
// The index never decides an answer.  It only narrows the candidates of a
// walk to those whose boxes can meet the region asked about; the candidates
// are then tried in the walk's own order (the room list, an object's lists)
// with the same exact tests as a plain walk, so every answer and every event
// order is that of the walk.  Where the index cannot promise that (a region
// of too many cells, a parent chain changed since an instance joined its
// object's lists, an instance sorted under a depth that is not a number)
// the caller walks the list instead.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CObject;
class CRoom;

// --- Keeping the index in step (called by instances, rooms and objects) ------

// The instance's place, sprite, mask, scale or angle changed.
void Collision_NoteMoved(CInstance* instance);
// The instance joined or left a room's active list.
void Collision_NoteJoined(CRoom* room, CInstance* instance);
void Collision_NoteLeft(CRoom* room, CInstance* instance);
// The instance is being deleted.
void Collision_Forget(CInstance* instance);
// The instance joined or left an object's lists.
void Collision_NoteObjectJoined(CObject* object, CInstance* instance);
void Collision_NoteObjectLeft(CObject* object, CInstance* instance);
// A parent link between objects changed; instances already in object lists
// keep the lists of the old chain.
void Collision_NoteParentsChanged();

// Drops the whole index (tests; the next query rebuilds it).
void Collision_ResetIndex();
// Turns the index off (every query walks its list) or on; for tests that
// compare both.
extern bool g_CollisionIndexEnabled;

// --- Queries ---------------------------------------------------------------------

// A region of room pixels, inclusive on both ends.
struct CollisionRegion {
  int64_t left = 0, top = 0, right = -1, bottom = -1;
  bool empty = false;  // nothing can meet it (a coordinate that is not a number)
};
// The pixels a real interval [lo, hi] can meet: floor(lo) .. floor(hi).
CollisionRegion Collision_RegionOf(double x1, double y1, double x2, double y2);
// The pixels of an inclusive integer box.
CollisionRegion Collision_RegionOfBox(const int32_t* box);

// The walks the index can narrow.
enum class CollisionWalk {
  Active,       // the room's active list, head first
  Descendants,  // an object's list of instances of it or a descendant
  Own,          // an object's own instances
};

// Fills `out` with the instances of the walk (object null for Active) whose
// filed boxes can meet the region, in the walk's order, with the ones whose
// order key lies after `after` only (0: all).  False when the index cannot
// narrow this walk: the caller walks the list itself.
bool Collision_Candidates(CollisionWalk walk, CObject* object, const CollisionRegion& region, uint64_t after,
                          std::vector<CInstance*>* out);
// The order key of an instance in the Own and Descendants walks (increasing
// along the lists).
uint64_t Collision_ObjectOrder(const CInstance* instance);

// Calls visit(q) for the own instances q of `object` whose boxes can meet
// the instance's box, in the own list's order; the walk is that of the whole
// list (taking the next node before the visit) when the index cannot narrow
// it.  A visit answers true when it ran game code or moved instances: the
// rest of the list is then looked up again from the instances' new places.
// Every other instance of the list fails a box test, so the visits that
// matter are those of a plain walk, in its order.
void Collision_VisitOwn(CObject* object, CInstance* instance, bool (*visit)(CInstance* q, void* context),
                        void* context);
template <typename Visit>
void Collision_VisitOwnCandidates(CObject* object, CInstance* instance, Visit& visit) {
  Collision_VisitOwn(
      object, instance, [](CInstance* q, void* context) { return (*static_cast<Visit*>(context))(q); }, &visit);
}
