// The physics step of a room with a world, where it meets the instances:
// instances on paths move first (kinematic and static bodies follow them),
// then the library's sub-steps, the bodies' places and angles written back
// to their instances, and the collision events of the contacts gathered.
#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Physics/Physics_Internal.h"
#include "Room/Room_Class.h"
#include "Run/Run_InstanceWorld.h"

void CPhysicsWorld::Step(int32_t roomSpeed, bool anyOnPath) {
  // The phase's stamp: instances made by its events take no part in it.
  const uint64_t before = g_EventStamp++;
  if (roomSpeed < 1) return;
  if (anyOnPath) UpdatePaths(before);
  if (paused) return;
  Simulate(roomSpeed);
  WriteBack();
  PerformCollisionEvents();
}

void CPhysicsWorld::UpdatePaths(uint64_t before) {
  CRoom* room = g_CurrentRoom;
  if (room == nullptr) return;
  for (CInstance* instance = room->activeHead; instance != nullptr;) {
    CInstance* next = instance->i_next;
    if (instance->i_pathindex >= 0) {
      if (instance->StepPath() && instance->i_createstamp <= before)
        PerformInstanceEvent(instance, instance, ev_other, 8);
      CPhysicsObject* object = instance->i_physicsobject;
      if (object != nullptr && object->body != nullptr && object->body->GetType() != b2_dynamicBody)
        object->SetPosition(instance->i_x * pixelToMetre, instance->i_y * pixelToMetre);
    }
    instance = next;
  }
}

void CPhysicsWorld::WriteBack() {
  const float scale = pixelToMetre;
  for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    CInstance* instance = Physics_BodyInstance(body);
    if (instance == nullptr) continue;
    const b2Vec2& p = body->GetPosition();
    instance->SetPosition(p.x / scale, p.y / scale);
    instance->SetImageAngle(-body->GetAngle() * 180.0f / kPhysicsPi);
    instance->i_bboxdirty = 1;
  }
}

void CPhysicsWorld::PerformCollisionEvents() {
  PhysicsContactStore& store = *m_Contacts;
  while (PhysicsContactRecord* record = store.Pop()) {
    store.current = record;
    // A body destroyed by an event takes its fixtures out of the record.
    auto instanceOf = [](const b2Fixture* f) { return f != nullptr ? Physics_BodyInstance(f->GetBody()) : nullptr; };
    CInstance* a = instanceOf(record->fixtureA);
    CInstance* b = instanceOf(record->fixtureB);
    if (a != nullptr && b != nullptr) {
      PerformInstanceEvent(a, b, ev_collision, b->i_objindex);
      a = instanceOf(record->fixtureA);
      b = instanceOf(record->fixtureB);
      if (a != nullptr && b != nullptr) PerformInstanceEvent(b, a, ev_collision, a->i_objindex);
    }
    store.current = nullptr;
  }
}
