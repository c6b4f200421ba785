// The per-event object tables and the collision pair list, rebuilt at every
// game start: for each event address the objects that have the event
// (themselves or through a parent), in increasing index order.
#include <cstring>

#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"

// Indexed [event type][event number]; each list holds object indices in increasing order, and its
// storage is kept between rebuilds, with only the count reset.
EventObjectList g_EventObjectLists[11][256];
CollisionPair* g_CollisionPairs = nullptr;
int32_t g_CollisionPairCount = 0;
int32_t g_CollisionPairCapacity = 0;

namespace {

// The highest event number rebuilt per type (collisions only have their
// counts cleared; their pairs are kept apart).
constexpr int32_t kHighestNumber[11] = {0, 0, 12, 16, -1, 128, 128, 128, 0, 128, 128};

// Grows the array by 5 slots at a time when it is full and copies the old entries across, so a
// list reaches capacity 5, 10, 15… as objects are added.
void AddObject(EventObjectList& list, int32_t index) {
  if (list.count == list.capacity) {
    const int32_t capacity = list.capacity + 5;
    int32_t* grown = static_cast<int32_t*>(MEM_ALLOC(capacity * static_cast<int>(sizeof(int32_t)), true));
    if (list.objects != nullptr) {
      memcpy(grown, list.objects, sizeof(int32_t) * list.count);
      MemoryManager::Free(list.objects);
    }
    list.objects = grown;
    list.capacity = capacity;
  }
  list.objects[list.count++] = index;
}

// A pair is stored once whatever its order: if object 3 has a collision with 5 and object 5 has
// one with 3, only {3, 5} is kept. The linear search makes each add cost the current pair count.
void AddPair(int32_t first, int32_t second) {
  for (int32_t i = 0; i < g_CollisionPairCount; ++i) {
    const CollisionPair& p = g_CollisionPairs[i];
    if ((p.first == first && p.second == second) || (p.first == second && p.second == first)) return;
  }
  if (g_CollisionPairCount == g_CollisionPairCapacity) {
    const int32_t capacity = g_CollisionPairCapacity + 5;
    CollisionPair* grown =
        static_cast<CollisionPair*>(MEM_ALLOC(capacity * static_cast<int>(sizeof(CollisionPair)), true));
    if (g_CollisionPairs != nullptr) {
      memcpy(grown, g_CollisionPairs, sizeof(CollisionPair) * g_CollisionPairCount);
      MemoryManager::Free(g_CollisionPairs);
    }
    g_CollisionPairs = grown;
    g_CollisionPairCapacity = capacity;
  }
  g_CollisionPairs[g_CollisionPairCount++] = CollisionPair{first, second};
}

}  // namespace

// Tables are rebuilt from scratch. Missing object indices are skipped, so a list never names an
// absent object.
void Object_BuildEventLists() {
  for (int32_t type = 0; type < 11; ++type) {
    // Collision lists are only emptied here; collisions are served by the pair list built below.
    if (type == ev_collision) {
      for (EventObjectList& list : g_EventObjectLists[type]) list.count = 0;
      continue;
    }
    // A negative highest number leaves that type's lists untouched.
    for (int32_t number = 0; number <= kHighestNumber[type]; ++number) {
      EventObjectList& list = g_EventObjectLists[type][number];
      list.count = 0;
      for (int32_t i = 0; i < g_ObjectCount; ++i) {
        CObject* object = Object_Get(i);
        if (object != nullptr && object->FindEvent(type, number) != nullptr) AddObject(list, i);
      }
    }
  }
  g_CollisionPairCount = 0;
  // The partner index j runs over every object index, so a collision event with any existing index
  // can produce a pair.
  for (int32_t i = 0; i < g_ObjectCount; ++i) {
    CObject* object = Object_Get(i);
    if (object == nullptr) continue;
    for (int32_t j = 0; j < g_ObjectCount; ++j)
      if (object->FindEvent(ev_collision, j) != nullptr) AddPair(i, j);
  }
}

// Each list is reset to an empty record after freeing, so a later build starts from a null array
// and allocates again.
void Object_FreeEventLists() {
  for (auto& perType : g_EventObjectLists) {
    for (EventObjectList& list : perType) {
      if (list.objects != nullptr) MemoryManager::Free(list.objects);
      list = EventObjectList{};
    }
  }
  if (g_CollisionPairs != nullptr) MemoryManager::Free(g_CollisionPairs);
  g_CollisionPairs = nullptr;
  g_CollisionPairCount = 0;
  g_CollisionPairCapacity = 0;
}
