// The object table: objects by index, the OBJT chunk loader, preparation,
// and the per-event object tables with the collision pair list.
#pragma once

#include <cstdint>

class CInstance;
class CObject;
class GameImage;

// Objects hashed by index into 512 buckets (index & 511).  Iteration walks
// the buckets in order and each bucket in insertion order.
class CObjectHash {
 public:
  static constexpr int32_t kBuckets = 512;
  CObject* Find(int32_t index) const;
  void Insert(int32_t index, CObject* object);
  // Removes the entry and answers its object (not deleted), or null.
  CObject* Remove(int32_t index);
  // Deletes every object and empties the table.
  void DeleteAll();
  template <typename F>
  void ForEach(F f) const {
    for (int32_t b = 0; b < kBuckets; ++b)
      for (Node* n = m_Buckets[b]; n != nullptr; n = n->next) f(n->object);
  }

 private:
  struct Node {
    Node* next;
    int32_t index;
    CObject* object;
  };
  Node* m_Buckets[kBuckets] = {};
};

extern CObjectHash g_ObjectHash;
extern int32_t g_ObjectCount;

void Object_Init();
bool Object_Load(uint32_t body, uint32_t size, const GameImage& image);
void Object_ResolveParents();
bool Object_Prepare();
void Object_DeleteAll();
void Object_FreeAll();

bool Object_Exists(int32_t index);
CObject* Object_Get(int32_t index);
const char* Object_GetName(int32_t index);
int32_t Object_Find(const char* name);
int32_t Object_Add();
// Takes the object out of the table at once (it no longer exists, no event
// reaches it) and clears the parent links that name it.  The record itself
// is freed by Object_FlushDeleted, since the code that deleted it may be
// one of its events and a walk may be going through its lists.
// Whether any object (one waiting to be freed included) has the event, of
// its own or through its parents.
bool Object_AnyHasEvent(int32_t type, int32_t number);
bool Object_Delete(int32_t index);
// Frees the objects deleted since the last call: their instances leave
// them (and keep running without an object), then the per-event tables are
// rebuilt.  The run loop calls it between phases, where no game code runs.
void Object_FlushDeleted();
// Gives the object a new parent (-1 none) and rebuilds the per-event
// tables.  Instances that already exist stay in the lists of their former
// ancestors until they leave their object.  The caller refuses cycles.
void Object_SetParent(CObject* object, int32_t parentIndex);
// Removes the instance from the lists of every object, deleted ones
// included (an instance whose parent chain changed since it joined).
void Object_RemoveFromAllLists(CInstance* instance);

// Whether following parents from the object leads back to it.
bool Object_HasParentCycle(int32_t index);

// What keeps itself in step with the object lists (the run's collision
// index): told when an instance joins or leaves an object's own list and
// when a parent link changes.  The run installs it when its code starts;
// unset, nobody is told.
struct ObjectListWatchers {
  void (*joined)(CObject* object, CInstance* instance) = nullptr;
  void (*left)(CObject* object, CInstance* instance) = nullptr;
  void (*parentsChanged)() = nullptr;
};
extern ObjectListWatchers g_ObjectListWatchers;

// --- Per-event object tables -----------------------------------------------

struct EventObjectList {
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t* objects = nullptr;
};
extern EventObjectList g_EventObjectLists[11][256];

struct CollisionPair {
  int32_t first;
  int32_t second;
};
extern CollisionPair* g_CollisionPairs;
extern int32_t g_CollisionPairCount;
extern int32_t g_CollisionPairCapacity;

void Object_BuildEventLists();
void Object_FreeEventLists();
