// The instance built-ins run from game code: creation with its create
// event, copies, changes, destruction inside with-loops, counting, finding
// and the activation families.
#include "WorldFixture.h"
#include "Run/Run_InstanceWorld.h"

using namespace world_test;

namespace {

// Each test starts with a controller instance created first, which takes id 100001. Instances the
// tests create therefore start at 100002, and game code run from the controller has a caller that
// is not one of the tested objects.
class InstanceBuiltinsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    controllerObject = AddObject("controller");
    controller = room->AddInstance(0, 0, controllerObject);
  }
  int32_t controllerObject = 0;
  CInstance* controller = nullptr;
};

TEST_F(InstanceBuiltinsTest, CreateRunsTheCreateEventBeforeItReturnsAndIdsFollowInOrder) {
  const int32_t ball = AddObject("ball");
  SetEvent(ball, ev_create, 0, "log(\"create\", id, instance_exists(id), x, y)");
  Run("a = instance_create(10, 20, ball); b = instance_create(1.5, 2, ball); log(a, b)", controller);
  // The create event already sees its own id as existing and the new position, including the
  // fractional 1.5.
  EXPECT_EQ(Log(), "create,100002,1,10,20;create,100003,1,1.5,2;100002,100003;");
  EXPECT_TRUE(g_InstanceIdHash.Find(100003)->i_created);

  Log().clear();
  // An unknown object index and a string argument both return -1, each with its own console
  // message.
  Run("log(instance_create(0, 0, 99), instance_create(0, 0, \"ball\"))", controller);
  EXPECT_EQ(Log(), "-1,-1;");
  EXPECT_NE(console.Text().find("Creating instance for non-existing object: 99"), std::string::npos);
  EXPECT_NE(console.Text().find("instance_create( ) error: Illegal type"), std::string::npos);
}

TEST_F(InstanceBuiltinsTest, DestroyInsideAWithLoopOverTheSameObjectDestroysEachOnce) {
  const int32_t ball = AddObject("ball");
  SetEvent(ball, ev_destroy, 0, "log(id); with (ball) instance_destroy()");
  for (int i = 0; i < 4; ++i) room->AddInstance(0, 0, ball);
  Run("with (ball) instance_destroy(); log(instance_number(ball), instance_exists(ball))", controller);
  // Each destroy event destroys the rest again: every destroy event runs
  // once (a with-loop visits the last instance it found first).
  EXPECT_EQ(Log(), "100005;100004;100003;100002;0,0;");
  // Destroyed instances stay in the active list, counted in activeCount, until
  // RemoveDestroyedInstances removes them.
  EXPECT_EQ(room->activeCount, 5);
  room->RemoveDestroyedInstances();
  EXPECT_EQ(ActiveIds(), std::vector<int32_t>{controller->i_id});
  EXPECT_TRUE(ObjectIds(ball).empty());
}

TEST_F(InstanceBuiltinsTest, DestroyTwiceRunsTheDestroyEventOnce) {
  const int32_t ball = AddObject("ball");
  SetEvent(ball, ev_destroy, 0, "log(\"destroy\")");
  CInstance* b = room->AddInstance(0, 0, ball);
  // The second instance_destroy on the same instance does nothing, and instance_number stops
  // counting it right after the first.
  Run("log(instance_number(self)); instance_destroy(); instance_destroy(); log(instance_number(self))", b);
  EXPECT_EQ(Log(), "1;destroy;0;");
}

TEST_F(InstanceBuiltinsTest, CopyTakesTheCallersStateAndOptionallyItsCreateEvent) {
  SetEvent(controllerObject, ev_create, 0, "log(\"create\", id)");
  Run("speed = 3; alarm[2] = 8; points = 12; x = 5", controller);
  // instance_copy(false) copies speed, the alarms, the caller's own variables and its position,
  // and gives the copy the next id without running the create event.
  Run("c = instance_copy(false); log(c, c.speed, c.alarm[2], c.points, c.x)", controller);
  EXPECT_EQ(Log(), "100002,3,8,12,5;");
  Log().clear();
  Run("instance_copy(true)", controller);
  EXPECT_EQ(Log(), "create,100003;");
  EXPECT_EQ(ObjectIds(controllerObject).size(), 3u);
}

TEST_F(InstanceBuiltinsTest, ChangeWithEventsRunsDestroyThenCreateOfTheNewObject) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  SetEvent(a, ev_destroy, 0, "log(\"destroy a\")");
  SetEvent(b, ev_create, 0, "log(\"create b\", object_index)");
  SetEvent(a, ev_create, 0, "log(\"create a\")");
  CInstance* i = room->AddInstance(0, 0, a);
  // Changing into the current object is a no-op, so neither destroy nor create runs.
  Run("instance_change(a, true)", i);  // the same object: nothing
  EXPECT_EQ(Log(), "");
  Run("instance_change(b, true); log(instance_number(b), instance_number(a))", i);
  // Until the flush the instance is still in a's lists and counted for b.
  EXPECT_EQ(Log(), "destroy a;create b," + std::to_string(b) + ";1,1;");
  Run_FlushPendingChanges();
  Log().clear();
  // After the flush only b counts the instance. An unknown target object is reported and nothing
  // changes.
  Run("log(instance_number(b), instance_number(a)); instance_change(77, false)", i);
  EXPECT_EQ(Log(), "1,0;");
  EXPECT_NE(console.Text().find("Asking to change into non-existing object: 77"), std::string::npos);
}

TEST_F(InstanceBuiltinsTest, FindAndCountSkipDestroyedAndDeactivatedInstances) {
  const int32_t ball = AddObject("ball");
  const int32_t parent = AddObject("parent");
  const int32_t child = AddObject("child", parent);
  CInstance* b1 = room->AddInstance(0, 0, ball);
  CInstance* b2 = room->AddInstance(0, 0, ball);
  CInstance* b3 = room->AddInstance(0, 0, ball);
  room->AddInstance(0, 0, child);
  Run("instance_destroy()", b1);
  Run("instance_deactivate_object(id)", b2);
  Run("log(instance_find(all, 0), instance_find(ball, 0), instance_find(ball, 1), instance_find(" +
          std::to_string(b3->i_id) + ", 0), instance_find(" + std::to_string(b3->i_id) +
          ", 1), instance_find(ball, -1), instance_find(self, 0))",
      controller);
  // Destroyed b1 and deactivated b2 are skipped, so b3 is ball's index 0. A missing index, a
  // negative index or self from the controller returns -4, and all with index 0 gives the
  // controller, 100001.
  EXPECT_EQ(Log(), "100001," + std::to_string(b3->i_id) + ",-4," + std::to_string(b3->i_id) + ",-4,-4,-4;");
  Log().clear();
  Run("log(instance_number(all), instance_number(ball), instance_number(parent), instance_number(other), "
      "instance_exists(parent), instance_exists(noone), instance_exists(" + std::to_string(b2->i_id) + "))",
      controller);
  // instance_number(parent) counts the child instance. A deactivated id does not exist for
  // instance_exists.
  EXPECT_EQ(Log(), "3,1,1,1,1,0,0;");
}

TEST_F(InstanceBuiltinsTest, DeactivateAllCanSpareTheCaller) {
  const int32_t ball = AddObject("ball");
  room->AddInstance(0, 0, ball);
  room->AddInstance(0, 0, ball);
  Run("instance_deactivate_all(true); log(instance_number(all))", controller);
  // instance_number sees the deactivation at once, while the room's lists change only when
  // Run_FlushPendingChanges runs.
  EXPECT_EQ(Log(), "1;");
  EXPECT_EQ(room->activeCount, 3);  // moved only at the flush
  Run_FlushPendingChanges();
  EXPECT_EQ(ActiveIds(), std::vector<int32_t>{controller->i_id});
  EXPECT_EQ(InactiveIds(), (std::vector<int32_t>{100002, 100003}));
  // Deactivating an instance that is already inactive does nothing.
  Run("instance_deactivate_object(100002)", controller);
  // Nothing is queued for an already inactive instance.
  EXPECT_EQ(g_ActivationList.count, 0);
  Run("instance_activate_object(ball)", controller);
  Run_FlushPendingChanges();
  EXPECT_EQ(room->inactiveCount, 0);
}

TEST_F(InstanceBuiltinsTest, RegionsCountTouchingEdgesAsInside) {
  const int32_t ball = AddObject("ball");
  InstanceSpriteInfo s;
  s.width = s.height = 10;
  s.right = s.bottom = 9;
  s.frames = 1;
  Sprites()[0] = s;
  Object_Get(ball)->spriteIndex = 0;
  // With right = 9, the box spans 100 to 109, so its left edge lies on the region's edge at x =
  // 100.
  CInstance* touching = room->AddInstance(100, 50, ball);  // box 100..109
  CInstance* far = room->AddInstance(300, 50, ball);
  CInstance* pointOnly = room->AddInstance(20, 20, controllerObject);  // no sprite: its position counts
  Run("instance_deactivate_region(0, 0, 1000, 1000, true, true)", controller);
  Run_FlushPendingChanges();
  EXPECT_EQ(ActiveIds(), std::vector<int32_t>{controller->i_id});

  // The activation with true brings back the touching instance and the one without a sprite, which
  // is tested by its position 20,20. far stays inactive until the call with false activates it.
  Run("instance_activate_region(0, 0, 100, 100, true)", controller);
  Run_FlushPendingChanges();
  EXPECT_TRUE(!touching->i_deactivated && far->i_deactivated && !pointOnly->i_deactivated);
  Run("instance_activate_region(0, 0, 100, 100, false)", controller);
  Run_FlushPendingChanges();
  EXPECT_FALSE(far->i_deactivated);
  // Outside-only deactivation leaves what overlaps.
  Run("instance_deactivate_region(0, 0, 100, 100, false, false)", controller);
  Run_FlushPendingChanges();
  // The controller lies inside the region, so it stays active like the overlapping instance.
  EXPECT_TRUE(far->i_deactivated && !touching->i_deactivated && !controller->i_deactivated);
}

}  // namespace
