// A running room with a physics world: objects whose instances get bodies
// (a 16 x 16 sprite centred on the instance, a circle or box shape of it),
// the physics built-ins registered, and helpers that give objects collision
// events and step the world.
#pragma once

#include <box2d/box2d.h>

#include <cmath>
#include <string>

#include "../World/WorldFixture.h"
#include "Physics/Physics_Internal.h"
#include "Physics/Physics_Joint.h"
#include "Physics/Physics_Services.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_InstanceWorld.h"

namespace physics_test {

using namespace world_test;

class PhysicsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Ids start again from 100001 in every test: no earlier test's
    // instances may answer for them.
    g_InstanceIdHash.Clear();
    InitMathFunctions();
    InitPhysicsFunctions();
    InstanceSpriteInfo square;
    square.width = square.height = 16;
    square.xorigin = square.yorigin = 8;
    square.right = square.bottom = 15;
    square.frames = 1;
    Sprites()[0] = square;
    room->speed = 30;
    // A failed variable access ends the game: here it is only counted.
    g_ErrorHooks.exitProcess = [](int) { ++Exits(); };
    Exits() = 0;
    // Tests that install the assertion reporter leave it to this test only.
    savedAssertHandler = g_PhysicsAssertHandler;
  }
  void TearDown() override {
    g_PhysicsAssertHandler = savedAssertHandler;
    g_ErrorHooks.exitProcess = nullptr;
    WorldTest::TearDown();
    g_InstanceIdHash.Clear();
  }
  static int& Exits() {
    static int exits = 0;
    return exits;
  }

  // The room's world: scale metres per pixel, update speed = room speed.
  CPhysicsWorld* MakeWorld(float scale = 0.1f, double gravityY = 10.0) {
    room->ownedPhysicsWorld.reset(new CPhysicsWorld(scale, room->speed));
    room->physicsWorld = room->ownedPhysicsWorld.get();
    room->physicsWorld->SetGravity(0.0, gravityY);
    return room->physicsWorld;
  }

  enum Shape { kCircle, kBox };
  // An object whose instances get a body: a circle of radius `size`, or a
  // box of half extents `size` (clockwise corners on the screen).
  int32_t PhysicsObject(const char* name, Shape shape, float density, float size = 8.0f, int32_t parent = -1) {
    const int32_t index = AddObject(name, parent);
    CObject* o = Object_Get(index);
    o->spriteIndex = 0;
    o->usesPhysics = 1;
    o->density = density;
    o->restitution = 0.0f;
    o->friction = 0.2f;
    o->awake = 1;
    o->linearDamping = o->angularDamping = 0.0f;
    o->shape = shape == kCircle ? 0 : 1;
    const float s = size;
    const float circle[] = {0, 0, s, 0};
    const float box[] = {-s, -s, s, -s, s, s, -s, s};
    const float* from = shape == kCircle ? circle : box;
    o->pointCount = shape == kCircle ? 2 : 4;
    o->points = static_cast<float*>(MemoryManager::Alloc(o->pointCount * 8, __FILE__, __LINE__, true));
    for (int32_t i = 0; i < 2 * o->pointCount; ++i) o->points[i] = from[i];
    return index;
  }

  // Gives object a a collision event with b and rebuilds the event tables
  // (and with them the collision pair list).
  void Collides(int32_t a, int32_t b, const std::string& code = "") {
    SetEvent(a, ev_collision, b, code);
    Object_BuildEventLists();
  }

  // n game steps of the world.
  void StepWorld(int n = 1) {
    for (int i = 0; i < n; ++i) {
      room->physicsWorld->Step(room->speed, false);
      Run_FlushPendingChanges();
    }
  }

  static b2Body* Body(CInstance* instance) {
    return instance->i_physicsobject != nullptr ? instance->i_physicsobject->body : nullptr;
  }

  PhysicsAssertHandler savedAssertHandler = nullptr;

  bool Reported(const std::string& text) const { return console.Text().find(text) != std::string::npos; }
};

}  // namespace physics_test
