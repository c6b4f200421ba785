// Motion as the step applies it, the motion built-ins and commands, and the
// collision phase's handling of solid instances.
#include <cmath>

#include "Base/Random.h"
#include "MotionFixture.h"

namespace motion_test {
namespace {

class MotionCommandTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    MakeSprite(0, 10, 10);
    mover = AddShaped("mover", 0);
    wall = AddShaped("wall", 0, true);
    ghost = AddShaped("ghost", 0);
  }
  int32_t mover = 0, wall = 0, ghost = 0;
};

TEST_F(MotionCommandTest, FrictionAndGravityActBeforeTheSpeedsMoveTheInstance) {
  struct Case {
    float speed, direction, friction, gravity, gravityDirection;
    float x, y, hspeed, vspeed;  // after one motion phase from (100, 100)
  } cases[] = {
      {3, 0, 1, 0, 270, 102, 100, 2, 0},
      {0.5f, 0, 1, 0, 270, 100, 100, 0, 0},  // friction does not carry the speed past 0
      {-2, 0, 0.5f, 0, 270, 98.5f, 100, -1.5f, 0},
      {-0.3f, 0, 1, 0, 270, 100, 100, 0, 0},  // nor from below
      {0, 0, 0, 2, 270, 100, 102, 0, 2},      // gravity 270 pulls down the screen
      {0, 0, 0, 2, 0, 102, 100, 2, 0},
      {0, 0, 0, 2, 90, 100, 98, 0, -2},
      {4, 90, 0, 1, 270, 100, 97, 0, -3},  // gravity adds to the vector
  };
  for (const Case& c : cases) {
    CInstance* i = Add(mover, 100, 100);
    i->SetDirection(c.direction);
    i->SetSpeed(c.speed);
    i->i_friction = c.friction;
    i->i_gravity = c.gravity;
    i->i_gravitydir = c.gravityDirection;
    Run_MoveInstances(false);
    // Gravity is added without snapping: a cosine residue may stay.
    EXPECT_NEAR(i->i_x, c.x, 1e-5) << c.speed << " " << c.gravityDirection;
    EXPECT_NEAR(i->i_y, c.y, 1e-5) << c.speed << " " << c.gravityDirection;
    EXPECT_NEAR(i->i_hspeed, c.hspeed, 1e-5);
    EXPECT_NEAR(i->i_vspeed, c.vspeed, 1e-5);
    i->i_marked = 1;
    room->RemoveDestroyedInstances();
  }
}

TEST_F(MotionCommandTest, MotionBuiltinsSetAndAddVectors) {
  CInstance* i = Add(mover, 0, 0);
  Run("motion_set(90, 4)", i);
  EXPECT_EQ(i->i_hspeed, 0.0f);
  EXPECT_EQ(i->i_vspeed, -4.0f);
  Run("motion_add(0, 4)", i);
  EXPECT_FLOAT_EQ(i->i_direction, 45.0f);
  EXPECT_FLOAT_EQ(i->i_speed, std::sqrt(32.0f));
  Run("move_towards_point(3, -4, 10)", i);
  EXPECT_FLOAT_EQ(i->i_speed, 10.0f);
  EXPECT_FLOAT_EQ(i->i_hspeed, 6.0f);
  EXPECT_FLOAT_EQ(i->i_vspeed, -8.0f);
}

TEST_F(MotionCommandTest, ContactAndOutsideMoveInUnitSteps) {
  CInstance* i = Add(mover, 0, 0);
  Add(wall, 0, 30);  // 30 pixels below: contact leaves the caller at y 20
  Add(ghost, 0, 25);  // not solid: only the _all forms stop at it
  struct Case {
    const char* code;
    float y0, y;
  } cases[] = {
      {"move_contact_solid(270, -1)", 0, 20},
      {"move_contact_solid(270, 0.3)", 0, 0},  // 0.3 rounds to 0 steps
      {"move_contact_solid(270, 7)", 0, 7},
      {"move_contact_all(270, 0)", 0, 15},
      {"move_contact_solid(270, -1)", 25, 25},  // already in a solid: no move
      {"move_outside_solid(270, -1)", 25, 40},
      {"move_outside_all(90, 5)", 33, 28},  // stops after 5 steps, still overlapping
      {"move_outside_solid(90, -1)", 10, 10},  // a free spot does not move
      {"move_contact(270)", 0, 20},
      {"move_contact(90)", 25, 20},  // from inside a solid it moves out along the direction
  };
  for (const Case& c : cases) {
    i->SetPosition(0, c.y0);
    Run(c.code, i);
    EXPECT_NEAR(i->i_y, c.y, 1e-4) << c.code << " from " << c.y0;
    EXPECT_NEAR(i->i_x, 0, 1e-4) << c.code;
  }
  // So far out that a unit step no longer changes the position: the move
  // ends at once instead of testing the same spot two billion times.
  i->SetPosition(50000000, 0);
  Run("move_contact_solid(0, 2000000000)", i);
  EXPECT_EQ(i->i_x, 50000000.0f);
  Add(wall, 50000000, 0);
  i->SetPosition(50000000, 0);
  Run("move_outside_solid(0, 2000000000)", i);
  EXPECT_EQ(i->i_x, 50000000.0f);
}

TEST_F(MotionCommandTest, SimpleBounceReversesTheBlockedComponents) {
  CInstance* i = Add(mover, 0, 0);
  struct Case {
    float wallx, wally, xscale, yscale;  // a solid at this place and size
    float h, v;                          // speeds before
    float h2, v2;                        // after
  } cases[] = {
      {14, -20, 1, 5, 5, 3, -5, 3},   // a wall to the right: hspeed only
      {-20, 12, 5, 1, 2, 4, 2, -4},   // a floor: vspeed only
      {14, 12, 1, 1, 5, 4, -5, -4},   // only the diagonal step is blocked: both
      {200, 200, 1, 1, 5, 4, 5, 4},   // nothing in the way
      // Already overlapping: back to the previous place (0, 0) first, from
      // where both single steps are blocked.
      {6, 6, 1, 1, 5, 4, -5, -4},
  };
  for (const Case& c : cases) {
    CInstance* w = Add(wall, c.wallx, c.wally);
    w->SetImageXScale(c.xscale);
    w->SetImageYScale(c.yscale);
    i->SetPosition(0, 0);
    i->SetHSpeed(c.h);
    i->SetVSpeed(c.v);
    Run("move_bounce_solid(false)", i);
    EXPECT_FLOAT_EQ(i->i_hspeed, c.h2) << c.wallx << "," << c.wally;
    EXPECT_FLOAT_EQ(i->i_vspeed, c.v2) << c.wallx << "," << c.wally;
    w->i_marked = 1;
    room->RemoveDestroyedInstances();
  }
  // A wall that is not solid counts for move_bounce_all only.
  Add(ghost, 14, 0);
  i->SetHSpeed(5);
  i->SetVSpeed(0);
  Run("move_bounce(false)", i);
  EXPECT_FLOAT_EQ(i->i_hspeed, 5);
  Run("move_bounce_all(false)", i);
  EXPECT_FLOAT_EQ(i->i_hspeed, -5);
}

TEST_F(MotionCommandTest, AdvancedBounceTurnsBetweenTheFirstFreeProbes) {
  CInstance* i = Add(mover, 0, 0);
  CInstance* w = Add(wall, 10, -100);  // a wide, tall wall on the right: free only from 90 round to 270
  w->SetImageXScale(10);
  w->SetImageYScale(20);
  i->SetDirection(0);
  i->SetSpeed(20);
  Run("move_bounce_solid(true)", i);
  EXPECT_FLOAT_EQ(i->i_direction, 180.0f);  // -90 + 90 + 180 - 0
  // Both first probes free and not stuck: nothing changes.
  i->SetDirection(180);
  Run("move_bounce_solid(true)", i);
  EXPECT_FLOAT_EQ(i->i_direction, 180.0f);
  // Inside a solid the instance first goes back to its previous position.
  i->i_xprevious = -30;
  i->i_yprevious = 0;
  i->SetPosition(12, 0);
  Run("move_bounce_solid(true)", i);
  EXPECT_FLOAT_EQ(i->i_x, -30);
  EXPECT_FLOAT_EQ(i->i_direction, 0.0f);  // stuck: turns even with both first probes free (170 + 190)
}

TEST_F(MotionCommandTest, SnapWrapAndSnappedTestsRoundTiesToEven) {
  CInstance* i = Add(mover, 48, 7);
  room->width = 640;
  struct Case {
    const char* code;
    float x0, x;
  } cases[] = {
      {"move_snap(32, 0)", 48, 64},  // 1.5 rounds to 2
      {"move_snap(32, 0)", 80, 64},  // 2.5 rounds to 2
      {"move_snap(0, 0)", 81, 81},
      {"move_wrap(true, false, 0)", -0.5f, 639.5f},
      {"move_wrap(true, false, 0)", 640.5f, 0.5f},
      {"move_wrap(true, false, 0)", 640, 640},
      {"move_wrap(true, false, 10)", -10, -10},
      {"move_wrap(true, false, 10)", -10.5f, 649.5f},
  };
  for (const Case& c : cases) {
    i->SetPosition(c.x0, 7);
    Run(c.code, i);
    EXPECT_FLOAT_EQ(i->i_x, c.x) << c.code << " from " << c.x0;
    EXPECT_FLOAT_EQ(i->i_y, 7) << c.code;
  }
  i->SetPosition(32.0005f, 16);
  EXPECT_EQ(Eval("place_snapped(16, 0)", i), "1");
  i->SetPosition(32.002f, 16);
  EXPECT_EQ(Eval("place_snapped(16, 0)", i), "0");
  EXPECT_EQ(Eval("place_snapped(0, 32)", i), "0");
}

TEST_F(MotionCommandTest, MoveRandomPlacesOnFreeSpotsInsideTheRoom) {
  CInstance* i = Add(mover, 5, 5);
  room->width = 200;
  room->height = 100;
  Random_SetSeed(7);
  for (int32_t k = 0; k < 20; ++k) {
    Run("move_random(32, 32)", i);
    EXPECT_EQ(std::fmod(i->i_x, 32.0f), 0.0f);
    EXPECT_EQ(std::fmod(i->i_y, 32.0f), 0.0f);
    EXPECT_TRUE(i->i_x >= 0 && i->i_x <= 190 && i->i_y >= 0 && i->i_y <= 90) << i->i_x << "," << i->i_y;
  }
  // A box one pixel wider than the room leaves a horizontal range of 0:
  // x takes offset 0 and only y is drawn.
  MakeSprite(1, 201, 10);
  i->SetSprite(1);
  Random_SetSeed(3);
  const int32_t expected = Random_Int(91);  // y from 0 to 100 - 9
  Random_SetSeed(3);
  Run("move_random(0, 0)", i);
  EXPECT_EQ(i->i_x, 0.0f);
  EXPECT_EQ(i->i_y, static_cast<float>(expected));
  // With no free spot the instance stays where it was.
  i->SetSprite(0);
  i->SetPosition(5, 5);
  CInstance* cover = Add(wall, 0, 0);
  cover->SetImageXScale(30);
  cover->SetImageYScale(30);
  Run("move_random(1, 1)", i);
  EXPECT_EQ(i->i_x, 5.0f);
  EXPECT_EQ(i->i_y, 5.0f);
}

TEST_F(MotionCommandTest, SolidCollisionsPutBothBackAroundTheEventsAndMoveThemAgain) {
  SetEvent(mover, ev_collision, wall, "log('mover', x, other.x)");
  SetEvent(wall, ev_collision, mover, "log('wall', x, other.x)");
  SetEvent(ghost, ev_collision, ghost, "log('ghost', id, other.id, x)");
  Object_BuildEventLists();
  CInstance* m = Add(mover, 0, 0);
  CInstance* w = Add(wall, 20, 0);
  m->SetHSpeed(15);
  Run_MoveInstances(false);
  EXPECT_FLOAT_EQ(m->i_x, 15);
  // Ghosts overlap each other: a pair of one object meets every ordered pair.
  CInstance* g1 = Add(ghost, 100, 0);
  CInstance* g2 = Add(ghost, 105, 0);
  Run_CollisionEvents();
  // The mover is put back to 0 for both events; moving by its speed again
  // overlaps once more, so both are put back once more.
  EXPECT_EQ(log, "mover,0,20;wall,20,0;ghost," + Id(g1) + "," + Id(g2) + ",100;ghost," + Id(g2) + "," + Id(g1) +
                     ",105;ghost," + Id(g2) + "," + Id(g1) + ",105;ghost," + Id(g1) + "," + Id(g2) + ",100;");
  EXPECT_FLOAT_EQ(m->i_x, 0);
  EXPECT_FLOAT_EQ(w->i_x, 20);
}

// Whether the pair is solid is asked before the events and again after
// them, so an event that changes either instance's solid flag decides
// whether both move on again.
TEST_F(MotionCommandTest, TheSecondSolidTestSeesWhatTheEventsChanged) {
  struct Case {
    const char* event;  // the mover's collision event with `other`
    bool otherSolid;
    float x;  // the mover's x after the phase
  } cases[] = {
      // No longer solid: nothing moves on, the mover stays where it was put back.
      {"other.solid = false; hspeed = -5", true, 0},
      // Made solid: both move on by their speeds, still meet, and go back.
      {"solid = true", false, 0},
      // Solid throughout and free after moving on: the move stays.
      {"hspeed = -5", true, -5},
  };
  for (const Case& c : cases) {
    const int32_t other = c.otherSolid ? wall : ghost;
    SetEvent(mover, ev_collision, other, c.event);
    Object_BuildEventLists();
    CInstance* m = Add(mover, 0, 0);
    CInstance* o = Add(other, 10, 0);
    m->SetHSpeed(3);
    Run_MoveInstances(false);  // the mover to 3, over the other at 10
    Run_CollisionEvents();
    EXPECT_FLOAT_EQ(m->i_x, c.x) << c.event;
    EXPECT_FLOAT_EQ(o->i_x, 10) << c.event;
    m->i_marked = o->i_marked = 1;
    room->RemoveDestroyedInstances();
  }
}

TEST_F(MotionCommandTest, AnInstanceTakenOnInACollisionPassMeetsEveryInstanceOfThatPass) {
  // The mover deactivates itself in its first collision event: it still
  // meets the second wall of the pass (it leaves the room's lists only
  // after the phase), while a wall that an event deactivated is met by no
  // later instance.
  SetEvent(mover, ev_collision, wall, "log('mover', other.x); instance_deactivate_object(self)");
  SetEvent(ghost, ev_collision, wall, "log('ghost', other.x); instance_deactivate_object(other)");
  Object_BuildEventLists();
  CInstance* m = Add(mover, 0, 0);
  Add(wall, 5, 0);
  Add(wall, 8, 0);
  Add(ghost, 100, 0);
  Add(ghost, 102, 0);
  Add(wall, 105, 0);
  Run_CollisionEvents();
  EXPECT_EQ(log, "mover,5;mover,8;ghost,105;");
  EXPECT_EQ(m->i_deactivated, 1);
}

}  // namespace
}  // namespace motion_test
