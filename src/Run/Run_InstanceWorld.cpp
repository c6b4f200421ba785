// The instance-id table, the pending lists that wait for the end of an event
// phase and their flush, and the seam through which variable access and
// with-loops reach the instances.
#include <cstring>

#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Interpreter.h"
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"
#include "TimeLine/TimeLine_Main.h"
#include "Variable/Variable_Main.h"

CInstanceHash g_InstanceIdHash;
uint64_t g_EventStamp = 0;
uint32_t g_InstanceMarks = 0;
InstancePendingList g_ObjectChangeList;
InstancePendingList g_DepthChangeList;
InstancePendingList g_ActivationList;
uint8_t g_ActivationChanged = 0;

// --- Id table ----------------------------------------------------------------------

CInstance* CInstanceHash::Find(int32_t id) const {
  for (CInstance* instance : m_Buckets[id & (kBuckets - 1)])
    if (instance->i_id == id) return instance;
  return nullptr;
}

void CInstanceHash::Insert(CInstance* instance) {
  m_Buckets[instance->i_id & (kBuckets - 1)].push_back(instance);
  ++m_Count;
}

void CInstanceHash::Remove(CInstance* instance) {
  // The id may have changed since the entry was made (a copy takes its
  // source's id before getting its own back), so look in every bucket when
  // the instance is not where its id says.
  auto take = [this, instance](std::vector<CInstance*>& bucket) {
    for (size_t i = 0; i < bucket.size(); ++i) {
      if (bucket[i] != instance) continue;
      bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
      --m_Count;
      return true;
    }
    return false;
  };
  if (take(m_Buckets[instance->i_id & (kBuckets - 1)])) return;
  for (auto& bucket : m_Buckets)
    if (take(bucket)) return;
}

void CInstanceHash::Collect(std::vector<CInstance*>* out) const {
  for (const auto& bucket : m_Buckets) out->insert(out->end(), bucket.begin(), bucket.end());
}

void CInstanceHash::Clear() {
  for (auto& bucket : m_Buckets) bucket.clear();
  m_Count = 0;
}

void InstanceIdHash_DeleteAll() {
  std::vector<CInstance*> all;
  g_InstanceIdHash.Collect(&all);
  g_InstanceIdHash.Clear();
  for (CInstance* instance : all) delete instance;
}

// --- Pending lists ---------------------------------------------------------------------

bool InstancePendingList::Contains(const CInstance* instance) const {
  for (int32_t i = 0; i < count; ++i)
    if (items[i] == instance) return true;
  return false;
}

void InstancePendingList::AddOnce(CInstance* instance) {
  if (Contains(instance)) return;
  if (count == capacity) {
    const int32_t grown = capacity == 0 ? 32 : capacity * 2;
    CInstance** block = static_cast<CInstance**>(MEM_ALLOC(grown * static_cast<int>(sizeof(CInstance*)), true));
    if (items != nullptr) {
      memcpy(block, items, sizeof(CInstance*) * count);
      MemoryManager::Free(items);
    }
    items = block;
    capacity = grown;
  }
  items[count++] = instance;
}

void InstancePendingList::Forget(const CInstance* instance) {
  for (int32_t i = 0; i < count; ++i) {
    if (items[i] != instance) continue;
    memmove(&items[i], &items[i + 1], sizeof(CInstance*) * (count - i - 1));
    --count;
    return;
  }
}

void InstancePendingList::Free() {
  if (items != nullptr) MemoryManager::Free(items);
  items = nullptr;
  count = capacity = 0;
}

void ApplyDepthChanges() {
  CRoom* room = g_CurrentRoom;
  if (room != nullptr) {
    for (int32_t i = 0; i < g_DepthChangeList.count; ++i) {
      CInstance* instance = g_DepthChangeList.items[i];
      if (!instance->i_deactivated) room->UnlinkActive(instance);
    }
    for (int32_t i = 0; i < g_DepthChangeList.count; ++i) {
      CInstance* instance = g_DepthChangeList.items[i];
      if (!instance->i_deactivated) room->InsertByDepth(instance);
    }
  }
  g_DepthChangeList.Clear();
}

void Run_FlushPendingChanges() {
  // Applying a change runs no game code, so the lists cannot grow meanwhile.
  for (int32_t i = 0; i < g_ObjectChangeList.count; ++i) g_ObjectChangeList.items[i]->ApplyObjectChange();
  g_ObjectChangeList.Clear();
  // Objects, timelines and moments that game code deleted are freed here,
  // where none of their code runs.
  Object_FlushDeleted();
  TimeLine_FreeDeleted();
  if (g_DepthChangeList.count != 0) ApplyDepthChanges();
  if (g_ActivationChanged || g_ActivationList.count != 0) {
    if (g_CurrentRoom != nullptr) g_CurrentRoom->UpdateActivation();
    g_ActivationList.Clear();
    g_ActivationChanged = 0;
  }
}

void Run_ClearPendingLists() {
  g_ObjectChangeList.Clear();
  g_DepthChangeList.Clear();
  g_ActivationList.Clear();
  g_ActivationChanged = 0;
  Instance_InitSeams();
}

void Instance_FreeTables() {
  g_ObjectChangeList.Free();
  g_DepthChangeList.Free();
  g_ActivationList.Free();
  g_ActivationChanged = 0;
}

// --- Variable seam ---------------------------------------------------------------------

namespace {

bool Live(const CInstance* instance) { return !instance->i_marked && !instance->i_deactivated; }

CVariableList* OwnVariables(CInstance* instance) { return instance->i_variables; }

// The live instances a target names: -3 the room's active list, an
// instance id that instance, an object index the instances of the object
// and its descendants and, with pending, then the instances whose change
// into the object waits for the end of the phase.
void WalkTarget(int32_t target, bool pending, bool (*visit)(CInstance*, void*), void* context) {
  if (target == -3) {
    if (g_CurrentRoom == nullptr) return;
    for (CInstance* i = g_CurrentRoom->activeHead; i != nullptr;) {
      CInstance* next = i->i_next;
      if (Live(i) && !visit(i, context)) return;
      i = next;
    }
    return;
  }
  if (target >= 100000) {
    CInstance* instance = g_InstanceIdHash.Find(target);
    if (instance != nullptr && Live(instance)) visit(instance, context);
    return;
  }
  if (target < 0) return;
  CObject* object = Object_Get(target);
  if (object != nullptr) {
    for (InstanceListNode* n = object->descendantInstances.head; n != nullptr;) {
      InstanceListNode* next = n->next;
      if (Live(n->instance) && !visit(n->instance, context)) return;
      n = next;
    }
  }
  if (!pending) return;
  // Instances whose change into this object waits for the end of the phase.
  for (int32_t k = 0; k < g_ObjectChangeList.count; ++k) {
    CInstance* instance = g_ObjectChangeList.items[k];
    if (instance->i_objindex != target || !Live(instance)) continue;
    bool listed = false;
    if (object != nullptr)
      for (InstanceListNode* n = object->descendantInstances.head; n != nullptr && !listed; n = n->next)
        listed = n->instance == instance;
    if (!listed && !visit(instance, context)) return;
  }
}

// Variable access and the virtual machine's with-loops also reach instances
// still waiting to change into an object; the tree interpreter's with-loops
// walk only the object's lists.
void ForEachTarget(int32_t target, bool (*visit)(CInstance*, void*), void* context) {
  WalkTarget(target, true, visit, context);
}

void ForEachTreeWithTarget(int32_t target, bool (*visit)(CInstance*, void*), void* context) {
  WalkTarget(target, false, visit, context);
}

const VariableInstanceSeam kInstanceSeam = {OwnVariables, ForEachTarget};

// Constant expressions are evaluated for a temporary instance outside every
// list.
CInstance* MakeTemporaryInstance() { return new CInstance(0.0f, 0.0f, 0, 0, false); }
void FreeTemporaryInstance(CInstance* instance) { delete instance; }

bool LiveInstance(CInstance* instance) { return Live(instance); }

}  // namespace

void Instance_InitSeams() {
  Variable_SetInstanceSeam(&kInstanceSeam);
  g_TreeInstanceLive = LiveInstance;
  g_TreeWithTargets = ForEachTreeWithTarget;
  // Run-time error reports name the running event and its object.
  g_ErrorHooks.eventName = EventName;
  g_ErrorHooks.objectName = Object_GetName;
  g_ConstantMakeInstance = MakeTemporaryInstance;
  g_ConstantFreeInstance = FreeTemporaryInstance;
  Instance_ProvideVariables();
}
