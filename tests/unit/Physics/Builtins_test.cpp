// The physics built-ins and the phy_* variables as game code calls them:
// fixtures and their checks, the messages of misuse, binding targets,
// forces, the overlap test, and the variables' units and failures.
#include "PhysicsFixture.h"

using namespace physics_test;

namespace {

class BuiltinsTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    controller = room->AddInstance(0, 0, AddObject("controller"));
  }
  std::string Do(const std::string& code, CInstance* self = nullptr) {
    Log().clear();
    console.Clear();
    Run(code, self != nullptr ? self : controller);
    return Log();
  }
  CInstance* controller = nullptr;
};

TEST_F(BuiltinsTest, FixturesTakeIdsInOrderAndCheckTheirPolygons) {
  MakeWorld(1.0f);
  EXPECT_EQ(Do("a = physics_fixture_create(); b = physics_fixture_create(); physics_fixture_delete(a);"
               "c = physics_fixture_create(); log(b - a, c - b)"),
            "1,1;");
  // A box takes no points.
  EXPECT_EQ(Do("physics_fixture_set_box_shape(a, 4, 4)"), "");
  EXPECT_TRUE(Reported("The physics fixture does not exist"));  // a was deleted
  Do("physics_fixture_set_box_shape(b, 4, 4); physics_fixture_add_point(b, 1, 1)");
  EXPECT_TRUE(Reported("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points"));
  // Clockwise on the screen passes; the reverse fails at its third point.
  Do("physics_fixture_set_polygon_shape(c); physics_fixture_add_point(c, 0, 0); physics_fixture_add_point(c, 10, 0);"
     "physics_fixture_add_point(c, 10, 10); physics_fixture_add_point(c, 0, 10)");
  EXPECT_EQ(console.Text(), "");
  const int32_t id = static_cast<int32_t>(std::stoi(Do("log(c)")));
  Do("physics_fixture_set_polygon_shape(c); physics_fixture_add_point(c, 0, 10); physics_fixture_add_point(c, 10, 10);"
     "log(1); physics_fixture_add_point(c, 10, 0)");
  EXPECT_EQ(Log(), "1;");
  EXPECT_TRUE(Reported("ERROR: The polygon shape for fixture " + std::to_string(id) +
                       " is concave or ordered anti-clockwise"));
  EXPECT_EQ(Physics_FindFixture(id)->pointCount, 3);  // the point stays
  // Collinear points fail; a new polygon starts empty.
  Do("physics_fixture_set_polygon_shape(c); physics_fixture_add_point(c, 0, 0); physics_fixture_add_point(c, 5, 0);"
     "physics_fixture_add_point(c, 10, 0)");
  EXPECT_TRUE(Reported("is concave or ordered anti-clockwise"));
  Do("physics_fixture_set_polygon_shape(c)");
  EXPECT_EQ(Physics_FindFixture(id)->pointCount, 0);
  // A ninth point is refused and changes nothing.
  CPhysicsFixture* f = Physics_FindFixture(id);
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * kPhysicsPi / 4;
    EXPECT_TRUE(f->AddPoint(std::cos(a), std::sin(a)));
  }
  EXPECT_FALSE(f->AddPoint(0.5f, 0.5f));
  EXPECT_EQ(f->pointCount, 8);
}

TEST_F(BuiltinsTest, APolygonWithoutThreeUsablePointsNeverReachesTheLibrary) {
  MakeWorld(1.0f);
  const int32_t thing = AddObject("thing");
  Object_Get(thing)->spriteIndex = 0;
  CInstance* t = room->AddInstance(10, 10, thing);
  const std::string bind = "physics_fixture_bind(f, " + std::to_string(t->i_id) + ");";
  struct Case {
    const char* points;
  } cases[] = {
      {"physics_fixture_add_point(f, 0, 0); physics_fixture_add_point(f, 10, 0);"},  // two points
      {"physics_fixture_add_point(f, 0, 0); physics_fixture_add_point(f, 5, 0); physics_fixture_add_point(f, 10, 0);"},
      {"physics_fixture_add_point(f, 0, 0); physics_fixture_add_point(f, 0.001, 0); physics_fixture_add_point(f, 0, 0.001);"},
  };
  for (const Case& c : cases) {
    Do(std::string("f = physics_fixture_create(); physics_fixture_set_density(f, 1); physics_fixture_set_polygon_shape(f);") +
       c.points + bind);
    EXPECT_TRUE(Reported("Too few vertices in polygon shape fixture for thing")) << c.points;
  }
  // The body was made, without fixtures.
  ASSERT_NE(Body(t), nullptr);
  EXPECT_EQ(Body(t)->GetFixtureList(), nullptr);
  // A box without area, a fixture without a shape: nothing reaches the
  // library either (reported only once the assertion reporter is in).
  Do("g = physics_fixture_create(); physics_fixture_set_density(g, 1); physics_fixture_bind(g, " +
     std::to_string(t->i_id) + "); physics_fixture_set_box_shape(g, 0, 4); physics_fixture_bind(g, -1)", t);
  EXPECT_EQ(console.Text(), "");
  Physics_InstallAssertHandler();
  Do("physics_fixture_bind(g, -1)", t);
  EXPECT_TRUE(Reported("box half extents > 0 and area > b2_epsilon"));
  EXPECT_EQ(Body(t)->GetFixtureList(), nullptr);
  StepWorld(2);
}

TEST_F(BuiltinsTest, MisuseIsReportedWithTheFunctionsMessages) {
  struct Case {
    const char* code;
    const char* message;
  } noWorld[] = {
      {"physics_world_gravity(0, 10)", "The current room does not have a physics world representation"},
      {"physics_world_update_speed(60)", "The current room does not have a physics world representation"},
      {"physics_world_draw_debug(1)", "The current room does not have a physics world representation"},
      {"physics_pause_enable(1)", "physics_pause_enable() The current room does not have a physics world representation"},
      {"physics_fixture_bind(physics_fixture_create(), -1)",
       "Cannot bind a fixture if no physics world exists for the current room"},
      {"physics_fixture_set_circle_shape(9999, 1)", "The physics fixture does not exist"},
      {"physics_fixture_set_circle_shape(physics_fixture_create(), 1)",
       "The current room does not have a physics world representation"},
      {"physics_apply_torque(1)", "The instance does not have an associated physics representation"},
      {"physics_joint_set_value(9999, 0, 0)", "A joint does not exist"},
      {"physics_joint_delete(9999)", "The current room does not have a physics world representation"},
  };
  for (const Case& c : noWorld) {
    Do(c.code);
    EXPECT_TRUE(Reported(c.message)) << c.code << "\n" << console.Text();
  }
  // Without a room at all.
  g_CurrentRoom = nullptr;
  Do("physics_world_update_speed(60)");
  EXPECT_TRUE(Reported("No room is available to create a physics world for"));
  Do("physics_world_create(0.1)");
  EXPECT_TRUE(Reported("No room is available to create a physics world for"));
  g_CurrentRoom = room;
  // With a world: a missing instance, a missing joint, no message for a
  // fixture deleted twice.
  Do("physics_world_create(0.5)");
  ASSERT_NE(room->physicsWorld, nullptr);
  EXPECT_EQ(room->physicsWorld->pixelToMetre, 0.5f);
  Do("physics_fixture_bind(physics_fixture_create(), 123456)");
  EXPECT_TRUE(Reported("ERROR in\naction number 1\nof") && Reported("\n\n\n  is not valid.\n"));
  Do("log(physics_joint_get_value(9999, 0)); f = physics_fixture_create(); physics_fixture_delete(f);"
     " physics_fixture_delete(f); physics_joint_delete(9999)");
  EXPECT_EQ(Log(), "0;");
  EXPECT_EQ(std::count(console.Text().begin(), console.Text().end(), '#') > 0, true);
  EXPECT_TRUE(Reported("A joint does not exist"));
  // A second world_create keeps the world, takes the scale and the speed.
  CPhysicsWorld* world = room->physicsWorld;
  room->speed = 60;
  Do("physics_world_create(0.25)");
  EXPECT_EQ(room->physicsWorld, world);
  EXPECT_EQ(world->pixelToMetre, 0.25f);
  EXPECT_EQ(world->updateSpeed, 60);
}

TEST_F(BuiltinsTest, BindingToAllSkipsDeactivatedAndDestroyedInstances) {
  MakeWorld(0.1f);
  const int32_t thing = AddObject("thing");
  Object_Get(thing)->spriteIndex = 0;
  CInstance* on = room->AddInstance(0, 0, thing);
  CInstance* off = room->AddInstance(0, 0, thing);
  CInstance* gone = room->AddInstance(0, 0, thing);
  off->i_deactivated = 1;
  gone->i_marked = 1;
  Do("f = physics_fixture_create(); physics_fixture_set_circle_shape(f, 4); physics_fixture_bind(f, all)");
  EXPECT_NE(on->i_physicsobject, nullptr);
  EXPECT_NE(controller->i_physicsobject, nullptr);
  EXPECT_EQ(off->i_physicsobject, nullptr);
  EXPECT_EQ(gone->i_physicsobject, nullptr);
  // An object index binds its instances; other negative values nothing.
  CInstance* more = room->AddInstance(0, 0, thing);
  Do("physics_fixture_bind(f, -2); physics_fixture_bind(f, -4)");
  EXPECT_EQ(more->i_physicsobject, nullptr);
  Do("physics_fixture_bind(f, " + std::to_string(thing) + ")");
  EXPECT_NE(more->i_physicsobject, nullptr);
}

TEST_F(BuiltinsTest, TheOverlapTestPlacesTheCallersFixturesAndTriesEachTarget) {
  MakeWorld(0.1f, 0.0);
  const int32_t ball = PhysicsObject("ball", kCircle, 1.0f);
  const int32_t wall = PhysicsObject("wall", kBox, 0.0f, 20.0f);
  CInstance* b = room->AddInstance(100, 100, ball);
  room->AddInstance(300, 100, wall);
  const std::string W = std::to_string(wall);
  EXPECT_EQ(Do("log(physics_test_overlap(x, y, 0, all), physics_test_overlap(x, y, 0, " + W + "),"
               " physics_test_overlap(285, 100, 0, " + W + "), physics_test_overlap(270, 100, 0, " + W + "))",
               b),
            "1,0,1,0;");
  Do("log(physics_test_overlap(x, y, 0, 123456))", b);
  EXPECT_EQ(Log(), "0;");
  EXPECT_TRUE(Reported("physics_test_overlap:   is not valid."));
  Do("log(physics_test_overlap(0, 0, 0, all))");
  EXPECT_TRUE(Reported("The instance does not have an associated physics representation"));
}

TEST_F(BuiltinsTest, ForcesAndImpulsesActOnDynamicBodiesInMetres) {
  MakeWorld(0.1f, 0.0);
  CInstance* b = room->AddInstance(100, 100, PhysicsObject("ball", kCircle, 1.0f));
  const float mass = Body(b)->GetMass();
  // An impulse through the centre: velocity = impulse / mass.
  Do("physics_apply_impulse(x, y, 2, 0)", b);
  EXPECT_FLOAT_EQ(Body(b)->GetLinearVelocity().x, 2.0f / mass);
  EXPECT_EQ(Body(b)->GetAngularVelocity(), 0.0f);
  // A local impulse turns with the body: at 90 degrees, local x is world y.
  Body(b)->SetLinearVelocity(b2Vec2(0, 0));
  Do("phy_rotation = 90; physics_apply_local_impulse(0, 0, 2, 0)", b);
  EXPECT_NEAR(Body(b)->GetLinearVelocity().x, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(Body(b)->GetLinearVelocity().y, 2.0f / mass);
  // A force acts for the whole game step, across its library steps.
  Body(b)->SetLinearVelocity(b2Vec2(0, 0));
  room->physicsWorld->updateSpeed = 60;
  Do("physics_apply_force(x, y, 0, 3)", b);
  StepWorld();
  EXPECT_NEAR(Body(b)->GetLinearVelocity().y, 3.0 / mass / 30.0, 1e-5);
  StepWorld();
  EXPECT_NEAR(Body(b)->GetLinearVelocity().y, 3.0 / mass / 30.0, 1e-5);  // cleared after the step
  // Mass properties: the inertia about the origin.
  Do("physics_mass_properties(4, 0, 0, 10); log(phy_mass, phy_inertia)", b);
  EXPECT_EQ(Log(), "4,10;");
  // An inertia the library would refuse is not handed on.
  Physics_InstallAssertHandler();
  Do("physics_mass_properties(4, 100, 0, 1); log(phy_mass)", b);
  EXPECT_EQ(Log(), "4;");
  EXPECT_TRUE(Reported("m_I > 0.0f"));
}

TEST_F(BuiltinsTest, PhyVariablesConvertWithTheWorldsScaleAndRoomSpeed) {
  MakeWorld(0.1f, 0.0);
  CInstance* b = room->AddInstance(30, 20, PhysicsObject("ball", kCircle, 1.0f));
  EXPECT_EQ(Do("log(phy_position_x, phy_position_y); phy_position_x = 50; log(phy_position_x, phy_position_y)", b),
            "30,20;50,20;");
  EXPECT_EQ(Body(b)->GetPosition().x, 5.0f);
  EXPECT_EQ(Body(b)->GetPosition().y, 2.0f);
  // 60 pixels a second at room speed 30: 2 pixels a step.
  EXPECT_EQ(Do("phy_linear_velocity_x = 60; log(phy_speed_x, phy_linear_velocity_x); phy_speed_y = 3;"
               " log(phy_linear_velocity_y)",
               b),
            "2,60;90;");
  EXPECT_EQ(Do("phy_bullet = 0.51; log(phy_bullet); phy_bullet = 0.5; log(phy_bullet);"
               " phy_fixed_rotation = 1; phy_angular_velocity = 90; log(phy_fixed_rotation, phy_angular_velocity);"
               " log(phy_dynamic, phy_kinematic, phy_sleeping, phy_active, phy_com_x)",
               b),
            "1;0;1,90;1,0,0,1,50;");
  // Failures end the access: a body is needed, and the world for the
  // variables that convert with its scale.
  Do("log(phy_mass)");
  EXPECT_EQ(Exits(), 1);
  EXPECT_EQ(Log(), "");
  room->physicsWorld = nullptr;
  Do("log(abs(phy_rotation)); log(phy_position_x)", b);
  EXPECT_EQ(Log(), "0;");
  EXPECT_EQ(Exits(), 2);
  room->physicsWorld = room->ownedPhysicsWorld.get();
}

}  // namespace
