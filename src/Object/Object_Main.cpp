// The object table: objects by index, the OBJT chunk, preparation, objects
// added and deleted at run time.
#include "Object/Object_Main.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Base/Common.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Runner_GameImage.h"
#include "Support/Support_GameData.h"

CObjectHash g_ObjectHash;
int32_t g_ObjectCount = 0;
ObjectListWatchers g_ObjectListWatchers;

// --- Hash ------------------------------------------------------------------------

CObject* CObjectHash::Find(int32_t index) const {
  // The low 9 bits choose the bucket: index 515 shares bucket 3 with index 3.
  for (Node* n = m_Buckets[index & (kBuckets - 1)]; n != nullptr; n = n->next)
    if (n->index == index) return n->object;
  return nullptr;
}

// Appends at the bucket's tail, so ForEach sees each bucket in insertion order. No duplicate check
// is made.
void CObjectHash::Insert(int32_t index, CObject* object) {
  Node* node = new Node{nullptr, index, object};
  Node** link = &m_Buckets[index & (kBuckets - 1)];
  while (*link != nullptr) link = &(*link)->next;
  *link = node;
}

CObject* CObjectHash::Remove(int32_t index) {
  for (Node** link = &m_Buckets[index & (kBuckets - 1)]; *link != nullptr; link = &(*link)->next) {
    if ((*link)->index != index) continue;
    Node* node = *link;
    *link = node->next;
    CObject* object = node->object;
    delete node;
    return object;
  }
  return nullptr;
}

// Deletes both the objects and the nodes; afterwards every bucket is null.
void CObjectHash::DeleteAll() {
  for (Node*& bucket : m_Buckets) {
    Node* n = bucket;
    while (n != nullptr) {
      Node* next = n->next;
      delete n->object;
      delete n;
      n = next;
    }
    bucket = nullptr;
  }
}

// --- Table -----------------------------------------------------------------------

void Object_Init() {
  Object_DeleteAll();
  g_ObjectMarker = 0;
  // Object names are constants of the language.
  g_ConstantResourceFinders[eCRK_Object] = Object_Find;
}

void Object_DeleteAll() {
  // The generation number changes whenever the table changes, so whatever depends on it can tell
  // the table has changed.
  ++g_ObjectTablesGeneration;
  g_ObjectHash.DeleteAll();
  g_ObjectCount = 0;
}

void Object_FreeAll() {
  // The deleted records are flushed first, while their instances can still leave them; only then
  // are the event tables and the live objects freed.
  Object_FlushDeleted();
  Object_FreeEventLists();
  Object_DeleteAll();
}

bool Object_Exists(int32_t index) { return g_ObjectHash.Find(index) != nullptr; }

CObject* Object_Get(int32_t index) { return g_ObjectHash.Find(index); }

const char* Object_GetName(int32_t index) {
  CObject* object = g_ObjectHash.Find(index);
  // A missing object reads "<undefined>", while an existing object without a name reads as the
  // empty text.
  if (object == nullptr) return "<undefined>";
  return object->name != nullptr ? object->name : "";
}

int32_t Object_Find(const char* name) {
  if (name == nullptr) return -1;
  // Linear search in index order; the lowest index with the name wins.
  for (int32_t i = 0; i < g_ObjectCount; ++i) {
    CObject* object = g_ObjectHash.Find(i);
    if (object != nullptr && object->name != nullptr && strcmp(object->name, name) == 0) return i;
  }
  return -1;
}

int32_t Object_Add() {
  ++g_ObjectTablesGeneration;
  // The new index is always the current count, so indices left by deleted objects are never
  // reused; index 7 gets the name "__newobject7".
  const int32_t index = g_ObjectCount;
  CObject* object = new CObject(index);
  char digits[40];
  char name[64];
  snprintf(name, sizeof(name), "__newobject%s", IntToString(index, digits, 10));
  object->SetName(name);
  g_ObjectHash.Insert(index, object);
  ++g_ObjectCount;
  return index;
}

namespace {

// Deleted objects, freed by Object_FlushDeleted.
std::vector<CObject*> g_DeletedObjects;

// Every instance in the object's list of its own and its descendants'
// instances sits in lists of the object's ancestors too.
void MarkListsStale(CObject* object) {
  // Only the deleted or re-parented object's own descendant list is walked; each instance found is
  // flagged so that leaving its lists later searches every object.
  for (InstanceListNode* n = object->descendantInstances.head; n != nullptr; n = n->next)
    n->instance->i_staleparents = 1;
}

}  // namespace

bool Object_AnyHasEvent(int32_t type, int32_t number) {
  for (int32_t i = 0; i < g_ObjectCount; ++i) {
    const CObject* object = Object_Get(i);
    if (object != nullptr && object->HasEvent(type, number)) return true;
  }
  // Deleted objects stay the objects of their instances until the flush.
  for (const CObject* object : g_DeletedObjects)
    if (object->HasEvent(type, number)) return true;
  return false;
}

bool Object_Delete(int32_t index) {
  ++g_ObjectTablesGeneration;
  CObject* object = g_ObjectHash.Remove(index);
  // Deleting an index with no object still answers true.
  if (object == nullptr) return true;
  MarkListsStale(object);
  // Nothing may keep naming the deleted object as its parent.
  g_ObjectHash.ForEach([object, index](CObject* o) {
    if (o->parent == object || o->parentIndex == index) {
      o->parent = nullptr;
      o->parentIndex = -1;
    }
  });
  // The per-event tables are not rebuilt here: they keep the deleted index until
  // Object_FlushDeleted rebuilds them.
  if (g_ObjectListWatchers.parentsChanged != nullptr) g_ObjectListWatchers.parentsChanged();
  g_DeletedObjects.push_back(object);
  return true;
}

void Object_FlushDeleted() {
  if (g_DeletedObjects.empty()) return;
  // Every instance leaves first, while every deleted record still exists.
  for (CObject* object : g_DeletedObjects) {
    // Relies on RemoveInstance taking the head off the list; each pass clears the instance's links
    // to the record about to be freed.
    while (object->instances.head != nullptr) {
      CInstance* instance = object->instances.head->instance;
      object->RemoveInstance(instance);
      if (instance->i_object == object) instance->i_object = nullptr;
      if (instance->i_oldobject == object) instance->i_oldobject = nullptr;
    }
  }
  for (CObject* object : g_DeletedObjects) delete object;
  g_DeletedObjects.clear();
  // Rebuilt after the records are gone, so the tables hold only live objects.
  Object_BuildEventLists();
}

void Object_SetParent(CObject* object, int32_t parentIndex) {
  // The handlers found through the old chain no longer hold.
  ++g_ObjectTablesGeneration;
  MarkListsStale(object);
  object->parentIndex = parentIndex < 0 ? -1 : parentIndex;
  // An index with no object keeps the number but leaves the pointer null.
  object->parent = parentIndex < 0 ? nullptr : g_ObjectHash.Find(parentIndex);
  if (g_ObjectListWatchers.parentsChanged != nullptr) g_ObjectListWatchers.parentsChanged();
  Object_BuildEventLists();
}

void Object_RemoveFromAllLists(CInstance* instance) {
  auto leave = [instance](CObject* object) {
    // Repeats until Remove fails, so an instance listed more than once leaves every copy.
    while (object->descendantInstances.Remove(instance)) {
    }
  };
  g_ObjectHash.ForEach(leave);
  for (CObject* object : g_DeletedObjects) leave(object);
}

bool Object_HasParentCycle(int32_t index) {
  CObject* object = g_ObjectHash.Find(index);
  // The step bound stops walks that loop without returning to the start: for 0→1→2→1, the walk
  // from 0 runs out of steps with an object in hand and answers true. A missing parent ends the
  // walk with false.
  for (int32_t steps = 0; object != nullptr && steps <= g_ObjectCount; ++steps) {
    if (object->parentIndex < 0) return false;
    if (object->parentIndex == index) return true;
    object = g_ObjectHash.Find(object->parentIndex);
  }
  return object != nullptr;
}

void Object_ResolveParents() {
  ++g_ObjectTablesGeneration;
  g_ObjectHash.ForEach([](CObject* object) {
    // Indices at or above 100000, or without an object, leave the parent pointer as it was.
    if (object->parentIndex >= 0 && object->parentIndex < 100000) {
      CObject* parent = g_ObjectHash.Find(object->parentIndex);
      if (parent != nullptr) object->parent = parent;
    }
  });
  if (g_ObjectListWatchers.parentsChanged != nullptr) g_ObjectListWatchers.parentsChanged();
}

namespace {

// The lowest object index whose chain of parents runs into a cycle (-1 when
// none does).  Each object is walked once: a walk stops at an object whose
// verdict is known, so a long chain costs its length, not its length
// squared as a walk from every object would.
int32_t FirstObjectReachingParentCycle() {
  constexpr uint8_t kOnWalk = 1, kEnds = 2, kLoops = 3;
  std::unordered_map<int32_t, uint8_t> verdict;
  std::vector<int32_t> walk;
  for (int32_t i = 0; i < g_ObjectCount; ++i) {
    if (g_ObjectHash.Find(i) == nullptr || verdict.count(i) != 0) continue;
    walk.clear();
    uint8_t result = kEnds;
    // For 0→1→2→1, the walk marks 0, 1 and 2 as on the walk, meets 1 again and so records all
    // three as looping, answering 0. A later walk reaching any of them copies that verdict.
    for (int32_t at = i;;) {
      const CObject* object = g_ObjectHash.Find(at);
      if (object == nullptr) break;
      auto known = verdict.find(at);
      if (known != verdict.end()) {
        result = known->second == kOnWalk ? kLoops : known->second;
        break;
      }
      verdict[at] = kOnWalk;
      walk.push_back(at);
      if (object->parentIndex < 0) break;
      at = object->parentIndex;
    }
    for (int32_t at : walk) verdict[at] = result;
    if (result == kLoops) return i;
  }
  return -1;
}

}  // namespace

bool Object_Load(uint32_t body, uint32_t size, const GameImage& image) {
  ++g_ObjectTablesGeneration;
  std::vector<uint32_t> records;
  if (!image.OffsetList(body, body + size, &records)) {
    g_DebugConsole->Output("OBJT: the object list is malformed\n");
    return false;
  }
  // The count includes zero offsets, which leave a gap with no object at that index.
  g_ObjectCount = static_cast<int32_t>(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i] == 0) continue;
    const int32_t index = static_cast<int32_t>(i);
    CObject* object = new CObject(index);
    if (!object->LoadFromChunk(records[i], image)) {
      delete object;
      return false;
    }
    g_ObjectHash.Insert(index, object);
  }
  // Checked before ResolveParents, so parent pointers are never linked into a loop.
  const int32_t looping = FirstObjectReachingParentCycle();
  if (looping >= 0) {
    g_DebugConsole->Output("OBJT: the parents of object %d form a cycle\n", looping);
    return false;
  }
  Object_ResolveParents();
  return true;
}

bool Object_Prepare() {
  g_DebugConsole->Output("Preparing %d objects:\n", g_ObjectCount);
  bool ok = true;
  // Compiles in bucket order, not index order: with more than 512 objects, object 512 comes right
  // after 0. Once one object fails, the rest are skipped.
  g_ObjectHash.ForEach([&ok](CObject* object) {
    if (!ok) return;
    g_DebugConsole->Output("\tObjects %d: %s\n", object->index, object->name != nullptr ? object->name : "");
    // Set before each Compile to the object being compiled.
    g_EventObject = object->index;
    ok = object->Compile();
  });
  if (!ok) return false;
  Object_ResolveParents();
  return true;
}
