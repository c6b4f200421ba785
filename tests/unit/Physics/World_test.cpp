// The physics world: sub-steps, free fall against the integrator, angles,
// collision categories, contact records and collision events, sensors,
// and bodies that go with their world or their instance.
#include <algorithm>

#include "Path/Path_Class.h"
#include "PhysicsFixture.h"
#include "Run/Run_InstanceWorld.h"

using namespace physics_test;

namespace {

// The library's integrator (semi-implicit Euler: velocity, then position)
// over library steps of the given lengths, from rest.
double FallAfter(const std::vector<double>& steps, double g) {
  double v = 0.0, y = 0.0;
  for (double dt : steps) {
    v += g * dt;
    y += v * dt;
  }
  return y;
}

TEST_F(PhysicsTest, SubStepsCutTheGameStepIntoLibraryStepsOfTheUpdateSpeed) {
  struct Case {
    int32_t roomSpeed, updateSpeed;
    std::vector<double> steps;
  } cases[] = {
      {30, 60, {1.0 / 60, 1.0 / 60}},   // two steps of 1/60
      {60, 30, {1.0 / 60}},             // n = 0.5: one step of half of 1/30
      {40, 60, {1.0 / 60, 1.0 / 120}},  // one step of 1/60 and one of 1/120
      {30, 30, {1.0 / 30}},
      {30, 0, {}},  // an update speed of 0 makes no step
      {30, -5, {}},
  };
  const int32_t ball = PhysicsObject("ball", kCircle, 1.0f);
  for (const Case& c : cases) {
    room->speed = c.roomSpeed;
    CPhysicsWorld* world = MakeWorld(0.1f, 10.0);
    world->updateSpeed = c.updateSpeed;
    CInstance* b = room->AddInstance(100, 100, ball);
    StepWorld();
    const double fallen = Body(b)->GetPosition().y - 10.0;
    EXPECT_NEAR(fallen, FallAfter(c.steps, 10.0), 1e-6) << c.roomSpeed << "/" << c.updateSpeed;
    // The instance follows its body (10 pixels a metre).
    EXPECT_NEAR(b->i_y, 100.0 + fallen * 10.0, 1e-4);
    room->DeleteActiveInstances();
  }
  // A room speed below 1 does nothing at all.
  room->speed = 0;
  MakeWorld();
  CInstance* b = room->AddInstance(100, 100, ball);
  room->physicsWorld->Step(0, false);
  EXPECT_EQ(Body(b)->GetPosition().y, 10.0f);
}

TEST_F(PhysicsTest, AFreeFallFollowsTheIntegratorsClosedForm) {
  MakeWorld(0.1f, 10.0);
  CInstance* b = room->AddInstance(100, 100, PhysicsObject("ball", kCircle, 1.0f));
  const int n = 30;
  StepWorld(n);
  // After n steps of dt from rest: y = g dt^2 n (n + 1) / 2.
  const double dt = 1.0 / 30;
  EXPECT_NEAR(Body(b)->GetPosition().y - 10.0, 10.0 * dt * dt * n * (n + 1) / 2, 1e-4);
  EXPECT_NEAR(Body(b)->GetLinearVelocity().y, 10.0 * dt * n, 1e-4);
}

TEST_F(PhysicsTest, GameAnglesAndBodyAnglesTurnOppositeWays) {
  MakeWorld(0.1f, 0.0);
  const int32_t box = PhysicsObject("box", kBox, 1.0f);
  CInstance* b = room->AddInstance(50, 50, box);
  // Made at image_angle 90: body angle -pi/2.
  CInstance* turned = new CInstance(50, 50, 0, box, false);
  turned->SetImageAngle(90.0f);
  room->physicsWorld->CreateBody(Physics_CreateFixture(), turned);
  EXPECT_FLOAT_EQ(Body(turned)->GetAngle(), -kPhysicsPi / 2);
  delete turned;
  // A body angle of pi/2 writes back image_angle -90.
  Body(b)->SetTransform(Body(b)->GetPosition(), kPhysicsPi / 2);
  StepWorld();
  EXPECT_FLOAT_EQ(b->i_imageangle, -90.0f);
  // phy_rotation is the body angle in degrees, without the sign change.
  Run("log(phy_rotation); phy_rotation = 45; log(phy_rotation)", b);
  EXPECT_EQ(Log(), "90;45;");
  EXPECT_FLOAT_EQ(Body(b)->GetAngle(), 45.0f * kPhysicsPi / 180.0f);
}

// --- Collision categories --------------------------------------------------------

TEST_F(PhysicsTest, ObjectsWithACollisionEventBetweenThemGetSlotsThatMaskEachOther) {
  CPhysicsWorld* world = MakeWorld();
  const int32_t a = PhysicsObject("a", kCircle, 1.0f);
  const int32_t b = PhysicsObject("b", kCircle, 1.0f);
  const int32_t loner = PhysicsObject("loner", kCircle, 1.0f);
  Collides(a, b);  // only a has the event
  CInstance* ia = room->AddInstance(0, 0, a);
  CInstance* ib = room->AddInstance(100, 0, b);
  CInstance* il = room->AddInstance(200, 0, loner);
  EXPECT_EQ(ia->i_physicsobject->slot, 0);
  EXPECT_EQ(ib->i_physicsobject->slot, 1);
  EXPECT_EQ(world->categories[0].mask, 2u);
  EXPECT_EQ(world->categories[1].mask, 1u);
  // No collision event: no slot, category and mask 0, meets nothing.
  EXPECT_EQ(il->i_physicsobject->slot, -1);
  // The older body learnt the link made when the second body came.
  b2Fixture* fa = Body(ia)->GetFixtureList();
  EXPECT_EQ(fa->GetUserData().pointer, (uintptr_t{2} << 32) | 1u);
  EXPECT_EQ(Body(il)->GetFixtureList()->GetUserData().pointer, 0u);
}

TEST_F(PhysicsTest, ChildrenWithAsManyPartnersAsTheirParentShareItsSlot) {
  CPhysicsWorld* world = MakeWorld();
  const int32_t wall = PhysicsObject("wall", kBox, 0.0f);
  const int32_t parent = PhysicsObject("parent", kCircle, 1.0f);
  const int32_t child = PhysicsObject("child", kCircle, 1.0f, 8.0f, parent);
  const int32_t other = PhysicsObject("other", kCircle, 1.0f, 8.0f, parent);
  SetEvent(parent, ev_collision, wall, "");  // inherited by both children
  SetEvent(other, ev_collision, other, "");  // one more partner
  Object_BuildEventLists();
  CInstance* c = room->AddInstance(0, 0, child);
  CInstance* o = room->AddInstance(0, 0, other);
  CInstance* w = room->AddInstance(0, 0, wall);
  EXPECT_EQ(world->categories[c->i_physicsobject->slot].object, parent);
  EXPECT_EQ(world->categories[o->i_physicsobject->slot].object, other);
  EXPECT_NE(c->i_physicsobject->slot, o->i_physicsobject->slot);
  EXPECT_EQ(world->categories[w->i_physicsobject->slot].object, wall);
}

TEST_F(PhysicsTest, TheThirtyThirdObjectNeedingASlotIsReportedAndMeetsNothing) {
  CPhysicsWorld* world = MakeWorld();
  const int32_t target = PhysicsObject("target", kBox, 0.0f);
  std::vector<int32_t> objects;
  for (int i = 0; i < 32; ++i) {
    objects.push_back(PhysicsObject(("o" + std::to_string(i)).c_str(), kCircle, 1.0f));
    SetEvent(objects.back(), ev_collision, target, "");
  }
  Object_BuildEventLists();
  room->AddInstance(0, 0, target);  // takes slot 0
  for (int i = 0; i < 31; ++i) room->AddInstance(0, 0, objects[static_cast<size_t>(i)]);
  EXPECT_FALSE(Reported("Unable to assign a collision category"));
  CInstance* last = room->AddInstance(0, 0, objects[31]);
  EXPECT_TRUE(Reported("Unable to assign a collision category for object o31.\n"
                       "Consider using parenting to reduce collision overheads where possible."));
  EXPECT_EQ(last->i_physicsobject->slot, -1);
  EXPECT_EQ(Body(last)->GetFixtureList()->GetUserData().pointer, 0u);
  EXPECT_EQ(world->categories[31].object, objects[30]);
}

// --- Contacts and collision events ------------------------------------------------

// A ball resting on a static floor whose events log what they see.
class ContactTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    MakeWorld(0.1f, 10.0);
    floor = PhysicsObject("floor", kBox, 0.0f, 50.0f);
    ball = PhysicsObject("ball", kCircle, 1.0f);
  }
  int32_t floor = 0, ball = 0;
};

TEST_F(ContactTest, EventsRunFirstFixtureFirstWithTheContactsPointsAndNormal) {
  SetEvent(floor, ev_collision, ball, "log(\"floor\", other.object_index == ball, phy_collision_points)");
  Collides(ball, floor,
           "log(\"ball\", phy_collision_points, phy_col_normal_x[0], phy_col_normal_y[0], round(phy_collision_y[0]))");
  room->AddInstance(100, 100, floor);  // top at 50
  CInstance* b = room->AddInstance(100, 42, ball);  // resting on it
  StepWorld();
  // The floor (a polygon) is the library's first fixture of a polygon and
  // circle pair; its normal points from it to the ball: up.
  EXPECT_EQ(Log(), "floor,1,1;ball,1,0,-1,50;");
  // Outside the event the contact getters give nothing.
  Log().clear();
  Run("log(phy_collision_points)", b);
  EXPECT_EQ(Log(), "0;");
  Run("log(phy_collision_x[0])", b);
  EXPECT_TRUE(Reported("phy_collision_x"));
}

TEST_F(ContactTest, TwoSubStepsOfContactMakeOneRecordOfTwoManifolds) {
  room->physicsWorld->updateSpeed = 60;
  Collides(ball, floor,
           "log(phy_collision_points); for (i = 0; i < 3; i += 1) log(round(phy_collision_x[i]), round(phy_collision_y[i]))");
  room->AddInstance(100, 100, floor);
  room->AddInstance(100, 42, ball);
  StepWorld();
  EXPECT_EQ(Log(), "2;100,50;100,50;");
  // Index 2 is past the points: the read fails.
  EXPECT_TRUE(Reported("Variable Get -6.phy_collision_y(72, 2)")) << console.Text();
}

TEST_F(ContactTest, ANinthReportOfAPairInOneStepIsDroppedWithAWarning) {
  room->physicsWorld->updateSpeed = 9 * room->speed;
  Collides(ball, floor, "log(phy_collision_points)");
  room->AddInstance(100, 100, floor);
  room->AddInstance(100, 42, ball);
  StepWorld();
  EXPECT_EQ(Log(), "8;");
  const std::string& text = console.Text();
  const size_t first = text.find("WARNING: Too many manifolds in collision\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("WARNING: Too many manifolds", first + 1), std::string::npos);
}

TEST_F(ContactTest, ASensorReportsOnceWhenItBeginsToTouch) {
  Object_Get(ball)->sensor = 1;
  room->physicsWorld->SetGravity(0.0, 0.0);  // the ball stays where it is
  Collides(ball, floor, "log(\"touch\", phy_collision_points)");
  room->AddInstance(100, 100, floor);
  CInstance* b = room->AddInstance(100, 45, ball);
  StepWorld(5);
  EXPECT_EQ(Log(), "touch,0;");
  // Out and in again: one more report.
  b->i_physicsobject->SetPosition(10.0f, 0.0f);
  StepWorld(2);
  b->i_physicsobject->SetPosition(10.0f, 4.5f);
  StepWorld(3);
  EXPECT_EQ(Log(), "touch,0;touch,0;");
}

// Contact records serve collision events only: while no object has one,
// bodies that meet through a shared group are solved as before but leave
// no record; once any object has a collision event (even between other
// objects) every touching pair is recorded again, the library's motion
// unchanged.
TEST_F(ContactTest, RecordsAreGatheredOnlyWhileSomeObjectHasACollisionEvent) {
  Object_Get(floor)->collisionGroup = Object_Get(ball)->collisionGroup = 1;
  Object_BuildEventLists();
  ASSERT_EQ(g_CollisionPairCount, 0);
  room->AddInstance(100, 100, floor);
  CInstance* b = room->AddInstance(100, 30, ball);  // 12 pixels above the floor
  CPhysicsWorld* world = room->physicsWorld;
  std::vector<float> heights;
  auto steps = [&](int n) {
    int32_t records = 0;
    for (int i = 0; i < n; ++i) {
      world->Simulate(room->speed);
      records += world->ContactCount();
      heights.push_back(Body(b)->GetPosition().y);
      world->WriteBack();
      world->PerformCollisionEvents();
      Run_FlushPendingChanges();
    }
    return records;
  };
  EXPECT_EQ(steps(20), 0);
  EXPECT_NEAR(b->i_y, 42.0, 0.5);  // fallen onto the floor: the pair was solved
  const std::vector<float> without = heights;

  const int32_t x = PhysicsObject("x", kCircle, 1.0f), y = PhysicsObject("y", kCircle, 1.0f);
  Collides(x, y);
  EXPECT_EQ(steps(3), 3);  // the ball on the floor, once a step
  EXPECT_EQ(Log(), "");

  // The same fall with the records gathered from the start follows the
  // same heights.
  room->DeleteActiveInstances();
  MakeWorld(0.1f, 10.0);
  room->AddInstance(100, 100, floor);
  b = room->AddInstance(100, 30, ball);
  world = room->physicsWorld;
  heights.clear();
  EXPECT_GT(steps(20), 0);
  EXPECT_EQ(heights, without);
}

TEST_F(ContactTest, EventsThatDestroyBindAndJoinWaitForTheLibrarysStepToReturn) {
  // Both events change the world while the records are being reported:
  // the floor's destroys the ball, the ball's binds a fixture, makes and
  // deletes a joint and destroys itself.
  SetEvent(floor, ev_collision, ball, "with (other) instance_destroy(); log(\"floor\")");
  Collides(ball, floor,
           "f = physics_fixture_create(); physics_fixture_set_circle_shape(f, 4); physics_fixture_bind(f, id);"
           "j = physics_joint_distance_create(id, other, x, y, other.x, other.y, 0); physics_joint_delete(j);"
           "log(\"ball\", j > 0)");
  room->AddInstance(100, 100, floor);
  CInstance* b = room->AddInstance(100, 42, ball);
  StepWorld();
  EXPECT_EQ(Log(), "floor;ball,1;");
  EXPECT_TRUE(b->i_marked);
  room->RemoveDestroyedInstances();  // the body goes with the instance
  StepWorld(3);
  EXPECT_EQ(room->physicsWorld->world->GetBodyCount(), 1);
}

CInstance* g_Doomed[2] = {nullptr, nullptr};

// Deletes, outright, every doomed ball but the caller (as the end of a room
// deletes instances).
void F_DeleteOthers(CValue& result, CInstance* self, CInstance*, int, CValue*) {
  for (CInstance*& doomed : g_Doomed) {
    if (doomed == nullptr || doomed == self) continue;
    g_CurrentRoom->UnlinkActive(doomed);
    g_InstanceIdHash.Remove(doomed);
    delete doomed;
    doomed = nullptr;
  }
  result.SetReal(0);
}

TEST_F(ContactTest, ABodyDestroyedWhileItsRecordsWaitTakesThemWithIt) {
  Code_Function_Add("delete_others", F_DeleteOthers, 0);
  Collides(ball, floor, "delete_others(); log(id)");
  room->AddInstance(100, 100, floor);
  g_Doomed[0] = room->AddInstance(70, 42, ball);
  g_Doomed[1] = room->AddInstance(130, 42, ball);
  StepWorld();
  // The first event deleted the other ball, whose record went with it.
  EXPECT_EQ(std::count(Log().begin(), Log().end(), ';'), 1);
  EXPECT_EQ(room->physicsWorld->world->GetBodyCount(), 2);
  g_Doomed[0] = g_Doomed[1] = nullptr;
}

// --- Worlds and their bodies ------------------------------------------------------

TEST_F(PhysicsTest, AWorldThatGoesTakesThePhysicsObjectsOfItsInstancesWithIt) {
  MakeWorld();
  const int32_t ball = PhysicsObject("ball", kCircle, 1.0f);
  CInstance* active = room->AddInstance(0, 0, ball);
  CInstance* other = new CInstance(0, 0, 0, ball, false);  // of no room's list
  room->physicsWorld->CreateBody(Physics_CreateFixture(), other);
  ASSERT_NE(other->i_physicsobject, nullptr);
  room->ownedPhysicsWorld.reset();
  room->physicsWorld = nullptr;
  EXPECT_EQ(active->i_physicsobject, nullptr);
  EXPECT_EQ(other->i_physicsobject, nullptr);
  delete other;  // nothing left to destroy
}

TEST_F(PhysicsTest, AnInstanceOfAnotherRoomDestroysItsBodyInItsOwnWorld) {
  MakeWorld();
  const int32_t ball = PhysicsObject("ball", kCircle, 1.0f);
  CRoom* kept = new CRoom();
  kept->ownedPhysicsWorld.reset(new CPhysicsWorld(0.1f, 30));
  kept->physicsWorld = kept->ownedPhysicsWorld.get();
  CInstance* there = kept->AddInstance(0, 0, ball);
  ASSERT_NE(there->i_physicsobject, nullptr);
  EXPECT_EQ(kept->physicsWorld->world->GetBodyCount(), 1);
  kept->UnlinkActive(there);
  delete there;  // while another room (with its own world) is current
  EXPECT_EQ(kept->physicsWorld->world->GetBodyCount(), 0);
  EXPECT_EQ(room->physicsWorld->world->GetBodyCount(), 0);
  delete kept;
}

TEST_F(PhysicsTest, APausedWorldStillMovesPathFollowersButNothingElse) {
  CPhysicsWorld* world = MakeWorld();
  world->paused = true;
  const int32_t ball = PhysicsObject("ball", kCircle, 1.0f);
  const int32_t rider = PhysicsObject("rider", kCircle, 0.0f);  // static
  SetEvent(rider, ev_other, 8, "log(\"path end\", x)");
  CInstance* b = room->AddInstance(100, 100, ball);
  CInstance* r = room->AddInstance(0, 0, rider);
  const int32_t path = Path_Add();
  Path_Get(path)->SetClosed(false);
  Path_Get(path)->AddPoint(0, 0, 100);
  Path_Get(path)->AddPoint(20, 0, 100);
  r->StartPath(path, 8.0f, 1.0f, 0.0f, false, 0);
  for (int i = 0; i < 3; ++i) {
    world->Step(room->speed, true);
    Run_FlushPendingChanges();
  }
  // The rider's body follows its instance along the path; the ball stays.
  EXPECT_EQ(Body(b)->GetPosition().y, 10.0f);
  EXPECT_EQ(b->i_y, 100.0f);
  EXPECT_FLOAT_EQ(Body(r)->GetPosition().x, 2.0f);
  EXPECT_EQ(Log(), "path end,20;");
  Path_FreeAll();
}

TEST_F(PhysicsTest, ASecondFixtureJoinsTheBodyAndItsTypeStays) {
  MakeWorld();
  const int32_t thing = AddObject("thing");
  Object_Get(thing)->spriteIndex = 0;
  CInstance* t = room->AddInstance(0, 0, thing);
  CPhysicsFixture* still = Physics_CreateFixture();
  still->SetCircleShape(1.0f);
  still->kinematic = true;
  room->physicsWorld->CreateBody(still, t);
  EXPECT_EQ(Body(t)->GetType(), b2_kinematicBody);
  CPhysicsFixture* heavy = Physics_CreateFixture();
  heavy->SetBoxShape(1.0f, 1.0f);
  heavy->density = 5.0f;
  room->physicsWorld->CreateBody(heavy, t);
  EXPECT_EQ(Body(t)->GetType(), b2_kinematicBody);
  int fixtures = 0;
  for (b2Fixture* f = Body(t)->GetFixtureList(); f != nullptr; f = f->GetNext()) ++fixtures;
  EXPECT_EQ(fixtures, 2);
  // A non-zero velocity makes a static body kinematic.
  CInstance* s = room->AddInstance(0, 0, thing);
  CPhysicsFixture* fixed = Physics_CreateFixture();
  fixed->SetCircleShape(1.0f);
  room->physicsWorld->CreateBody(fixed, s);
  EXPECT_EQ(Body(s)->GetType(), b2_staticBody);
  s->i_physicsobject->SetLinearVelocity(1.0f, 0.0f);
  EXPECT_EQ(Body(s)->GetType(), b2_kinematicBody);
  EXPECT_EQ(Body(s)->GetLinearVelocity().x, 1.0f);
}

}  // namespace
