// The instance-id table, the lists of changes that wait for the end of the
// event phase and their flush, the run state that instances keep, and the
// seams through which variable access, with-loops and the sprite table
// reach the instances.
#pragma once

#include <cstdint>
#include <vector>

#include "Object/Object_Instance.h"
#include "Sprite/Run_SpriteCollision.h"
#include "Support/Support_RunState.h"

// The sprite table's answer (Sprite/Run_SpriteCollision.h); tests point the
// hook at their own sprites.
extern bool (*g_InstanceSpriteInfo)(int32_t sprite, InstanceSpriteInfo* out);

// --- The instance-id table ---------------------------------------------------

// Instances by id in 512 buckets (id & 511); a new entry goes to the end of
// its bucket and a lookup takes the first entry with the id.
class CInstanceHash {
 public:
  static constexpr int32_t kBuckets = 512;
  CInstance* Find(int32_t id) const;
  void Insert(CInstance* instance);
  // Removes the first entry that is this instance.
  void Remove(CInstance* instance);
  int32_t Count() const { return m_Count; }
  // Every entry, bucket by bucket, in each bucket's order.
  void Collect(std::vector<CInstance*>* out) const;
  void Clear();

 private:
  std::vector<CInstance*> m_Buckets[kBuckets];
  int32_t m_Count = 0;
};
extern CInstanceHash g_InstanceIdHash;
void InstanceIdHash_DeleteAll();

// --- Run state used by instances --------------------------------------------

extern uint64_t g_EventStamp;
// Counts instances marked for deletion and marked instances put into a
// room's list: a room whose last sweep saw the same count has none.
extern uint32_t g_InstanceMarks;

// Pending lists: growable arrays of instances that double when full.  An
// instance enters each at most once.
struct InstancePendingList {
  CInstance** items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  bool Contains(const CInstance* instance) const;
  // Appends unless already present.
  void AddOnce(CInstance* instance);
  // Forgets one instance (it is being deleted).
  void Forget(const CInstance* instance);
  void Clear() { count = 0; }
  void Free();
};
extern InstancePendingList g_ObjectChangeList;
extern InstancePendingList g_DepthChangeList;
extern InstancePendingList g_ActivationList;
extern uint8_t g_ActivationChanged;

// Applies what the last phase deferred: object changes, depth changes and
// activation changes.
void Run_FlushPendingChanges();
void ApplyDepthChanges();
void Run_ClearPendingLists();
void Instance_FreeTables();
// Puts the instances' and their variable lists' freed blocks in address
// order, so that the instances made next lie one after the other in their
// pools (called when a room starts, after the last room's were freed).
void Instance_SortFreeBlocks();

// Installs the instance world into the variable layer (variable access and
// with-loops) and hands the built-in instance variables to the registry.
void Instance_InitSeams();
void Instance_ProvideVariables();
// The phy_* variables (Run_PhysicsVariables.cpp), with the debugger's view
// of an instance's body.
void Instance_ProvidePhysicsVariables();
