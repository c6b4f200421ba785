// Joints made by game code: their ids, their property reads and writes per
// kind, the gear joint's refusal, and records that go with their bodies.
#include "PhysicsFixture.h"
#include "Run/Run_InstanceWorld.h"

using namespace physics_test;

namespace {

// Two dynamic boxes 50 pixels apart (5 metres) in a world without gravity,
// and a static anchor between them; game code runs as the first box.
class JointTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    MakeWorld(0.1f, 0.0);
    box = PhysicsObject("box", kBox, 1.0f);
    anchor = PhysicsObject("anchor", kBox, 0.0f);
    a = room->AddInstance(100, 100, box);
    b = room->AddInstance(150, 100, box);
    pin = room->AddInstance(125, 60, anchor);
  }
  // Runs code as the first box and answers what it logged.
  std::string Do(const std::string& code) {
    Log().clear();
    Run(code, a);
    return Log();
  }
  int32_t box = 0, anchor = 0;
  CInstance *a = nullptr, *b = nullptr, *pin = nullptr;
};

TEST_F(JointTest, ADistanceJointIsRigidAtItsAnchorsDistanceUntilItsLengthChanges) {
  const std::string ids = "j = physics_joint_distance_create(" + std::to_string(a->i_id) + ", " +
                          std::to_string(b->i_id) + ", 100, 100, 150, 100, false);";
  EXPECT_EQ(Do(ids + "log(j > 0, physics_joint_get_value(j, phy_joint_length_1),"
                     " physics_joint_get_value(j, phy_joint_frequency), physics_joint_get_value(j, phy_joint_anchor_2_x))"),
            "1,5,0,15;");
  // Rigid: a push on one box moves both.
  a->i_physicsobject->SetLinearVelocity(-3.0f, 0.0f);
  StepWorld(10);
  EXPECT_NEAR(Body(b)->GetPosition().x - Body(a)->GetPosition().x, 5.0, 0.05);
  // A new rest length, then a spring.
  Do("physics_joint_set_value(j, phy_joint_length_1, 2); physics_joint_set_value(j, phy_joint_frequency, 4);"
     "physics_joint_set_value(j, phy_joint_damping_ratio, 0.5);"
     "log(physics_joint_get_value(j, phy_joint_length_1), physics_joint_get_value(j, phy_joint_frequency),"
     " physics_joint_get_value(j, phy_joint_damping_ratio))");
  EXPECT_EQ(Log(), "2,4,0.5;");
  StepWorld(120);
  EXPECT_NEAR(b2Distance(Body(a)->GetPosition(), Body(b)->GetPosition()), 2.0, 0.1);
}

TEST_F(JointTest, EachKindReadsAndWritesOnlyItsOwnProperties) {
  const std::string A = std::to_string(a->i_id), B = std::to_string(b->i_id), P = std::to_string(pin->i_id);
  Do("r = physics_joint_revolute_create(" + P + ", " + A + ", 100, 100, -45, 45, true, 10, 2, true, false);"
     "p = physics_joint_prismatic_create(" + P + ", " + B + ", 150, 100, 1, 0, -10, 10, true, 20, 3, true, false);"
     "q = physics_joint_pulley_create(" + A + ", " + B + ", 100, 50, 150, 50, 0, 0, 0, 0, 1, 200, 200, false);"
     "log(r > 0, p > r, q > p)");
  ASSERT_EQ(Log(), "1,1,1;");
  // Motor speeds on both motor kinds; the maximum torque and force are
  // written but read 0; a write on the wrong kind does nothing.
  EXPECT_EQ(Do("physics_joint_set_value(r, phy_joint_max_motor_torque, 99); physics_joint_set_value(p, phy_joint_max_motor_torque, 99);"
               "physics_joint_set_value(p, phy_joint_max_motor_force, 55);"
               "log(physics_joint_get_value(r, phy_joint_motor_speed), physics_joint_get_value(p, phy_joint_motor_speed),"
               " physics_joint_get_value(r, phy_joint_max_motor_torque), physics_joint_get_value(p, phy_joint_max_motor_force),"
               " physics_joint_get_value(q, phy_joint_motor_speed), physics_joint_get_value(r, phy_joint_translation))"),
            "2,3,0,0,0,0;");
  auto* revolute = static_cast<b2RevoluteJoint*>(Physics_FindJoint(static_cast<int32_t>(std::stoi(Do("log(r)"))))->joint);
  auto* prismatic = static_cast<b2PrismaticJoint*>(Physics_FindJoint(static_cast<int32_t>(std::stoi(Do("log(p)"))))->joint);
  EXPECT_EQ(revolute->GetMaxMotorTorque(), 99.0f);
  EXPECT_EQ(prismatic->GetMaxMotorForce(), 55.0f);
  EXPECT_FLOAT_EQ(revolute->GetLowerLimit(), -45.0f * kPhysicsPi / 180.0f);
  EXPECT_FLOAT_EQ(prismatic->GetUpperLimit(), 1.0f);
  // The pulley reads its sides' lengths (5 metres each) and ignores writes.
  EXPECT_EQ(Do("physics_joint_set_value(q, phy_joint_length_1, 1);"
               "log(physics_joint_get_value(q, phy_joint_length_1), physics_joint_get_value(q, phy_joint_length_2))"),
            "5,5;");
  // The motor turns the revolute joint; its reads follow.
  StepWorld(10);
  Do("log(physics_joint_get_value(r, phy_joint_angle) > 0, physics_joint_get_value(p, phy_joint_translation) > 0,"
     " physics_joint_get_value(p, phy_joint_speed), physics_joint_get_value(9999, 0))");
  EXPECT_EQ(Log().substr(0, 4), "1,1,");
  EXPECT_TRUE(Reported("A joint does not exist"));
  EXPECT_EQ(Log().substr(Log().size() - 3), ",0;");
  // Switching the motor off.
  Do("physics_joint_enable_motor(r, false)");
  EXPECT_FALSE(revolute->IsMotorEnabled());
}

TEST_F(JointTest, AGearJoinsTwoRevoluteOrPrismaticJointsAndGoesBeforeThem) {
  const std::string A = std::to_string(a->i_id), B = std::to_string(b->i_id), P = std::to_string(pin->i_id);
  Do("r1 = physics_joint_revolute_create(" + P + ", " + A + ", 100, 100, 0, 0, false, 0, 0, false, false);"
     "r2 = physics_joint_revolute_create(" + P + ", " + B + ", 150, 100, 0, 0, false, 0, 0, false, false);"
     "d = physics_joint_distance_create(" + A + ", " + B + ", 100, 100, 150, 100, false);"
     "log(physics_joint_gear_create(" + A + ", " + B + ", r1, d, 1), physics_joint_gear_create(" + A + ", " + B + ", r1, 9999, 1));"
     "g = physics_joint_gear_create(" + A + ", " + B + ", r1, r2, 2); log(g > d)");
  EXPECT_EQ(Log(), "-1,-1;1;");
  EXPECT_TRUE(Reported("A joint does not exist"));
  const int32_t bodiesJoints = room->physicsWorld->world->GetJointCount();
  EXPECT_EQ(bodiesJoints, 4);
  // Deleting a geared joint deletes the gear first; stepping stays sound.
  Do("physics_joint_delete(r1); log(physics_joint_get_value(g, phy_joint_anchor_1_x))");
  EXPECT_EQ(Log(), "0;");
  EXPECT_EQ(room->physicsWorld->world->GetJointCount(), 2);
  a->i_physicsobject->SetAngularVelocity(90.0f);
  StepWorld(5);
}

TEST_F(JointTest, IdsKeepGrowingAndRecordsGoWithTheirBodies) {
  const std::string A = std::to_string(a->i_id), B = std::to_string(b->i_id);
  Do("global.j = physics_joint_distance_create(" + A + ", " + B + ", 100, 100, 150, 100, false);"
     "k = physics_joint_distance_create(" + A + ", " + B + ", 100, 100, 150, 100, false); log(k - global.j)");
  EXPECT_EQ(Log(), "1;");
  // Destroying an instance removes the records of the joints on its body.
  room->UnlinkActive(b);
  g_InstanceIdHash.Remove(b);
  delete b;
  b = nullptr;
  Do("physics_joint_enable_motor(global.j, true)");
  EXPECT_TRUE(Reported("A joint does not exist"));
  EXPECT_EQ(room->physicsWorld->world->GetJointCount(), 0);
  // A new world's joints keep counting.
  MakeWorld();
  a = room->AddInstance(0, 0, box);
  CInstance* c = room->AddInstance(50, 0, box);
  Do("log(physics_joint_distance_create(id, " + std::to_string(c->i_id) + ", 0, 0, 50, 0, 0) - global.j)");
  EXPECT_EQ(Log(), "2;");
}

TEST_F(JointTest, CreationChecksInstancesThenBodiesThenTheWorld) {
  const int32_t plain = AddObject("plain");
  CInstance* p = room->AddInstance(0, 0, plain);
  const std::string B = std::to_string(b->i_id);
  struct Case {
    std::string code;
    const char* message;
  } cases[] = {
      {"log(physics_joint_distance_create(123456, " + B + ", 0, 0, 0, 0, 0))", "Unable to find instance: 123456"},
      {"log(physics_joint_revolute_create(-1, " + B + ", 0, 0, 0, 0, 0, 0, 0, 0, 0))",
       "physics_joint_revolute_create: An instance does not have an associated physics representation"},
      {"log(physics_joint_prismatic_create(" + B + ", -7, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0))",
       "Unable to find instance: -7"},
      {"log(physics_joint_pulley_create(-1, " + B + ", 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0))",
       "physics_joint_pulley_create: An instance does not have an associated physics representation"},
      {"log(physics_joint_gear_create(-1, " + B + ", 1, 2, 1))",
       "physics_joint_gear_create: An instance does not have an associated physics representation"},
  };
  for (const Case& c : cases) {
    console.Clear();
    Log().clear();
    Run(c.code, p);
    EXPECT_EQ(Log(), "-1;") << c.code;
    EXPECT_TRUE(Reported(c.message)) << c.code << "\n" << console.Text();
  }
  // Without a world the bodies' absence is told as the world's.
  room->ownedPhysicsWorld.reset();
  room->physicsWorld = nullptr;
  console.Clear();
  Run("log(physics_joint_distance_create(-1, " + B + ", 0, 0, 0, 0, 0))", p);
  EXPECT_TRUE(Reported("The current room does not have a physics world representation"));
}

}  // namespace
