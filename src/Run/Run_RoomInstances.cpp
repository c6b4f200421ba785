// The room's instance lists: depth-ordered insertion, the id-table entries,
// removal of destroyed instances, the activation pass, and the instances of
// a copy of a room.
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Physics/Physics_Services.h"
#include "Platform/Numbers.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Run/Run_CollisionIndex.h"
#include "Run/Run_InstanceWorld.h"

namespace {

// The instances of a copy of a room (CRoom::CopyFrom): with createFromRecords
// those of the copy's records, then copies of the source's own instances,
// active ones linked by depth, inactive ones kept inactive.
void CopyInstances(CRoom* room, const CRoom* source, bool createFromRecords) {
  if (createFromRecords && room->entry != nullptr) {
    for (const RoomInstanceRecord& rec : room->entry->instances) {
      if (rec.object < 0) continue;
      CInstance* instance =
          new CInstance(static_cast<float>(rec.x), static_cast<float>(rec.y), rec.id, rec.object, true);
      instance->i_creationcode = rec.creationCode != nullptr ? rec.creationCode->code : nullptr;
      instance->SetImageXScale(rec.xscale);
      instance->SetImageYScale(rec.yscale);
      Room_ApplyColour(rec.colour, &instance->i_imageblend, &instance->i_imagealpha);
      instance->SetImageAngle(rec.rotation);
      instance->CreatePhysicsFixture(room);
      room->LinkInstance(instance);
    }
  }
  for (const CInstance* from = source->activeHead; from != nullptr; from = from->i_next) {
    CInstance* instance = new CInstance(from->i_x, from->i_y, from->i_id, from->i_objindex, false);
    instance->Assign(from, true);
    room->LinkInstance(instance);
  }
  for (const CInstance* from = source->inactiveHead; from != nullptr; from = from->i_next) {
    CInstance* instance = new CInstance(from->i_x, from->i_y, from->i_id, from->i_objindex, false);
    instance->Assign(from, false);
    room->AppendInactive(instance);
    g_InstanceIdHash.Insert(instance);
  }
}

// Rooms delete and copy their instances through these.
struct RoomInstanceHooksInstaller {
  RoomInstanceHooksInstaller() {
    g_RoomInstanceHooks.deleteAll = [](CRoom* room) {
      room->DeleteActiveInstances();
      room->DeleteInactiveInstances();
    };
    g_RoomInstanceHooks.copy = CopyInstances;
  }
} s_RoomInstanceHooksInstaller;

}  // namespace

CInstance* CRoom::AddInstance(float x, float y, int32_t object) {
  // The last id comes from the game file or a saved game; wrap rather than
  // overflow when it is the largest int32.
  g_LastInstanceId = Num::Add32(g_LastInstanceId, 1);
  CInstance* instance = new CInstance(x, y, g_LastInstanceId, object, true);
  instance->CreatePhysicsFixture(this);
  LinkInstance(instance);
  return instance;
}

void CRoom::LinkInstance(CInstance* instance) {
  InsertByDepth(instance);
  g_InstanceIdHash.Insert(instance);
}

void CRoom::InsertByDepth(CInstance* instance) {
  if (instance->i_marked) ++g_InstanceMarks;  // (the next sweep looks)
  const float d = instance->i_depth;
  // The list's depths (leaving out NaN, which no comparison moves past) only
  // grow towards the tail, so when the tail is not deeper than the new
  // instance no walk can stop earlier: most creations append at once.
  CInstance* before = nullptr;
  if (activeTail == nullptr || !(activeTail->i_listdepth <= d)) {
    before = activeHead;
    while (before != nullptr && !(before->i_listdepth > d)) before = before->i_next;
  }
  if (before == nullptr) {
    instance->i_prev = activeTail;
    instance->i_next = nullptr;
    if (activeTail != nullptr) activeTail->i_next = instance; else activeHead = instance;
    activeTail = instance;
  } else {
    instance->i_next = before;
    instance->i_prev = before->i_prev;
    if (before->i_prev != nullptr) before->i_prev->i_next = instance; else activeHead = instance;
    before->i_prev = instance;
  }
  instance->i_listdepth = d;
  ++activeCount;
  Collision_NoteJoined(this, instance);
}

void CRoom::UnlinkActive(CInstance* instance) {
  if (instance->i_prev != nullptr) instance->i_prev->i_next = instance->i_next;
  else if (activeHead == instance) activeHead = instance->i_next;
  else return;  // not in this list
  if (instance->i_next != nullptr) instance->i_next->i_prev = instance->i_prev; else activeTail = instance->i_prev;
  instance->i_next = instance->i_prev = nullptr;
  --activeCount;
  Collision_NoteLeft(this, instance);
}

void CRoom::AppendInactive(CInstance* instance) {
  instance->i_prev = inactiveTail;
  instance->i_next = nullptr;
  if (inactiveTail != nullptr) inactiveTail->i_next = instance; else inactiveHead = instance;
  inactiveTail = instance;
  ++inactiveCount;
}

void CRoom::UnlinkInactive(CInstance* instance) {
  if (instance->i_prev != nullptr) instance->i_prev->i_next = instance->i_next;
  else if (inactiveHead == instance) inactiveHead = instance->i_next;
  else return;
  if (instance->i_next != nullptr) instance->i_next->i_prev = instance->i_prev; else inactiveTail = instance->i_prev;
  instance->i_next = instance->i_prev = nullptr;
  --inactiveCount;
}

void CRoom::DeleteActiveInstances() {
  while (activeHead != nullptr) {
    CInstance* instance = activeHead;
    g_InstanceIdHash.Remove(instance);
    UnlinkActive(instance);
    delete instance;
  }
}

void CRoom::DeleteInactiveInstances() {
  while (inactiveHead != nullptr) {
    CInstance* instance = inactiveHead;
    g_InstanceIdHash.Remove(instance);
    UnlinkInactive(instance);
    delete instance;
  }
}

void CRoom::RemoveDestroyedInstances() {
  // Nothing marked since the last sweep of this room: nothing to delete.
  if (sweptMarks == g_InstanceMarks) return;
  sweptMarks = g_InstanceMarks;
  for (CInstance* instance = activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    if (instance->i_marked) {
      g_InstanceIdHash.Remove(instance);
      UnlinkActive(instance);
      delete instance;
    }
    instance = next;
  }
}

void CRoom::UpdateActivation() {
  for (CInstance* instance = inactiveHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    if (!instance->i_deactivated) {
      UnlinkInactive(instance);
      InsertByDepth(instance);
      if (instance->i_object != nullptr) instance->i_object->AddInstance(instance);
    }
    instance = next;
  }
  for (CInstance* instance = activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    if (instance->i_deactivated) {
      UnlinkActive(instance);
      AppendInactive(instance);
      if (instance->i_object != nullptr) instance->i_object->RemoveInstance(instance);
    }
    instance = next;
  }
}
