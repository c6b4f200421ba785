// Values game code can hand the physics layer that the library cannot use
// (not numbers, infinities, degenerate shapes, negative sizes, zero ratios,
// joints of one body): the world keeps stepping and the program stays up.
#include <limits>

#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

TEST_F(PhysicsTest, BadNumbersNeverStopTheWorld) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  MakeWorld(0.1f, 10.0);
  Physics_InstallAssertHandler();
  const int32_t ball = PhysicsObject("ball", kCircle, 1.0f);
  const int32_t box = PhysicsObject("box", kBox, 1.0f);
  Collides(ball, box);
  Collides(ball, ball);
  Collides(box, box);
  std::vector<CInstance*> all;
  for (int i = 0; i < 6; ++i) all.push_back(room->AddInstance(50.0f + 20 * i, 50, i % 2 ? ball : box));
  // Shapes the library cannot hold, bound as second fixtures and as bodies.
  struct Shape {
    int kind;
    float a, b;
  } shapes[] = {{0, -5, 0},  {0, nan, 0}, {0, inf, 0}, {0, 0, 0},   {1, -1, 2},
                {1, nan, 1}, {1, 0, 0},   {1, inf, inf}, {1, 1e-5f, 1e-5f}, {1, -2, -2}};
  for (const Shape& s : shapes) {
    CPhysicsFixture* f = Physics_CreateFixture();
    f->density = 1.0f;
    if (s.kind == 0)
      f->SetCircleShape(s.a);
    else
      f->SetBoxShape(s.a, s.b);
    room->physicsWorld->CreateBody(f, all[0]);
    CInstance* fresh = room->AddInstance(100, 20, ball);
    room->physicsWorld->CreateBody(f, fresh);
    all.push_back(fresh);
  }
  CPhysicsFixture* polygon = Physics_CreateFixture();
  polygon->density = 1.0f;
  polygon->SetPolygonShape();
  for (float v : {nan, 1.0f, inf}) polygon->AddPoint(v, v);
  room->physicsWorld->CreateBody(polygon, all[1]);
  // Velocities, positions, forces and masses out of range.
  all[2]->i_physicsobject->SetLinearVelocity(nan, inf);
  all[3]->i_physicsobject->SetPosition(inf, -inf);
  all[4]->i_physicsobject->ApplyForce(0, 0, nan, nan);
  all[5]->i_physicsobject->SetMassData(nan, nan, nan, nan);
  all[5]->i_physicsobject->SetMassData(-1, 0, 0, -1);
  all[6]->i_physicsobject->SetAngularVelocity(inf);
  all[7]->i_physicsobject->SetRotation(nan);
  room->physicsWorld->SetGravity(nan, 1e30);
  std::string code =
      "physics_joint_distance_create(id, id, 0, 0, 0, 0, 0);"
      "physics_joint_pulley_create(id, " + std::to_string(all[1]->i_id) + ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0);"
      "physics_joint_pulley_create(id, " + std::to_string(all[1]->i_id) + ", 0, 0, 10, 0, 0, 0, 0, 0, 1, -5, 0, 0);"
      "physics_joint_revolute_create(id, " + std::to_string(all[2]->i_id) + ", 0, 0, 90, -90, 1, -1, 1, 1, 1);"
      "physics_joint_prismatic_create(id, " + std::to_string(all[3]->i_id) + ", 0, 0, 0, 0, 10, -10, 1, 1, 1, 1, 0);"
      "physics_world_update_iterations(-3);"
      "physics_test_overlap(0, 0, 0, all);";
  Run(code, all[0]);
  EXPECT_TRUE(Reported("ratio > b2_epsilon"));
  StepWorld(30);
  room->physicsWorld->updateSpeed = 3 * room->speed;
  StepWorld(10);
  room->DeleteActiveInstances();
  StepWorld();
}

}  // namespace
