// Objects: event lookup through parents, the per-event object tables and
// collision pairs, the object table, event names and event dispatch.
#include <cstring>

#include "Run/Run_Events.h"
#include "WorldFixture.h"

using namespace world_test;

namespace {

// Plain fixture: the tests use the WorldTest room, objects and log as they are.
class ObjectTest : public WorldTest {};

TEST_F(ObjectTest, EventsAreFoundThroughParentsAndCollisionsThroughTheOtherObjectsAncestors) {
  const int32_t base = AddObject("base");
  const int32_t mid = AddObject("mid", base);
  const int32_t leaf = AddObject("leaf", mid);
  const int32_t wallBase = AddObject("wall_base");
  const int32_t wall = AddObject("wall", wallBase);
  SetEvent(base, ev_step, 0, "log(1)");
  SetEvent(mid, ev_alarm, 3, "log(2)");
  // A collision event's number is the other object's index; here it is wall_base.
  SetEvent(base, ev_collision, wallBase, "log(3)");

  int32_t definedIn = -1;
  // definedIn reports the ancestor in which the handler was found.
  EXPECT_NE(FindEventHandler(leaf, ev_step, 0, &definedIn), nullptr);
  EXPECT_EQ(definedIn, base);
  EXPECT_NE(FindEventHandler(leaf, ev_alarm, 3, &definedIn), nullptr);
  EXPECT_EQ(definedIn, mid);
  // The lookup only goes up the parent chain, so base does not see mid's alarm.
  EXPECT_EQ(FindEventHandler(base, ev_alarm, 3, &definedIn), nullptr);
  // The collision event against wall's parent serves wall too, for leaf.
  EXPECT_NE(FindEventHandler(leaf, ev_collision, wall, &definedIn), nullptr);
  EXPECT_EQ(definedIn, base);
  // HasEvent looks only at the object's own table, not at inherited or ancestor-matched
  // collisions.
  EXPECT_FALSE(Object_Get(leaf)->HasEvent(ev_collision, wall));
  EXPECT_TRUE(Object_Get(leaf)->HasAncestor(base));
  EXPECT_FALSE(Object_Get(leaf)->HasAncestor(leaf));
  EXPECT_FALSE(Object_Get(base)->HasAncestor(-1));

  Object_BuildEventLists();
  const EventObjectList& step = g_EventObjectLists[ev_step][0];
  // The step list holds every object that has the event directly or through a parent, in index
  // order.
  EXPECT_EQ(std::vector<int32_t>(step.objects, step.objects + step.count), (std::vector<int32_t>{base, mid, leaf}));
  // Alarm 3 is reached by mid and leaf, but not by base.
  EXPECT_EQ(g_EventObjectLists[ev_alarm][3].count, 2);
  // base, mid and leaf each meet wall_base and wall.
  EXPECT_EQ(g_CollisionPairCount, 6);
}

TEST_F(ObjectTest, MutualCollisionEventsGiveOnePair) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  SetEvent(a, ev_collision, b, "log(1)");
  SetEvent(b, ev_collision, a, "log(2)");
  Object_BuildEventLists();
  ASSERT_EQ(g_CollisionPairCount, 1);
  // Collision events in both directions make a single pair, with a as first and b as second.
  EXPECT_EQ(g_CollisionPairs[0].first, a);
  EXPECT_EQ(g_CollisionPairs[0].second, b);
}

TEST_F(ObjectTest, ParentCyclesAndBadParentsEndTheWalks) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b", a);
  // Parent index 100000 names no object, so resolving it leaves parent null.
  const int32_t orphan = AddObject("orphan", 100000);
  Object_Get(a)->parentIndex = b;  // a -> b -> a
  Object_ResolveParents();
  EXPECT_TRUE(Object_HasParentCycle(a));
  EXPECT_FALSE(Object_HasParentCycle(orphan));
  EXPECT_EQ(Object_Get(orphan)->parent, nullptr);
  int32_t definedIn = 0;
  // Lookups in a parent cycle end by returning null.
  EXPECT_EQ(FindEventHandler(a, ev_step, 0, &definedIn), nullptr);
  EXPECT_EQ(FindEventHandler(a, ev_collision, b, &definedIn), nullptr);
  EXPECT_FALSE(Object_Get(a)->HasAncestor(orphan));
  CInstance* instance = room->AddInstance(0, 0, a);  // the lists of a cycle are bounded too
  // a and b are in the same cycle, and their instance lists come out the same size.
  EXPECT_EQ(ObjectIds(a).size(), ObjectIds(b).size());
  (void)instance;
}

TEST_F(ObjectTest, AddedObjectsAreNamedByIndexAndDeletedOnesAreUndefined) {
  const int32_t first = Object_Add();
  const int32_t second = Object_Add();
  // New objects are named __newobject followed by their index.
  EXPECT_STREQ(Object_GetName(first), ("__newobject" + std::to_string(first)).c_str());
  EXPECT_STREQ(Object_GetName(second), ("__newobject" + std::to_string(second)).c_str());
  EXPECT_EQ(Object_Find(Object_GetName(second)), second);

  CInstance* instance = room->AddInstance(0, 0, first);
  const int32_t child = AddObject("child", first);
  EXPECT_TRUE(Object_Delete(first));
  // Deleting an index that is already deleted still returns true.
  EXPECT_TRUE(Object_Delete(first));  // no such object: still true
  EXPECT_STREQ(Object_GetName(first), "<undefined>");
  // The slot stays, so the count remains 3 and the name reads "<undefined>".
  EXPECT_EQ(g_ObjectCount, 3);
  // The child loses its parent at once; the record itself is freed between
  // phases, and then nothing keeps pointing at it.
  EXPECT_EQ(Object_Get(child)->parent, nullptr);
  EXPECT_EQ(Object_Get(child)->parentIndex, -1);
  // FlushDeleted frees the record and clears i_object on the instance that used it.
  Object_FlushDeleted();
  EXPECT_EQ(instance->i_object, nullptr);
  // Remove the instance whose object is gone.
  room->DeleteActiveInstances();
}

TEST_F(ObjectTest, EventAndKeyNames) {
  const int32_t obj = AddObject("obj");
  struct Case {
    int32_t type, number;
    const char* shortName;
    const char* longName;
  } cases[] = {
      {ev_create, 0, "Create", "Create Event"},
      {ev_alarm, 4, "Alarm 4", "Alarm Event for alarm 4"},
      {ev_step, 1, "BeginStep", " Step Event1"},
      {ev_step, 0, "Step", " Step Event0"},
      {ev_collision, obj, "obj", " Step Eventobj"},
      {ev_keyboard, 65, "A-key", "Keyboard Event for A-key Key"},
      {ev_keypress, 112, "press F1", "Key Press Event for F1 Key"},
      {ev_keyrelease, 96, "release Keypad-0", "Key Release Event for Keypad-0 Key"},
      {ev_keyboard, 37, "<Left>", "Keyboard Event for <Left> Key"},
      {ev_keyboard, 200, "<unknown>", "Keyboard Event for <unknown> Key"},
      {ev_mouse, 23, "Joystick 1 Button 3", "Mouse Event for Joystick 1 Button 3"},
      {ev_mouse, 61, "Mouse Wheel Down", "Mouse Event for Mouse Wheel Down"},
      {ev_other, 12, "User Defined 2", "Other Event: User Defined 2"},
      {ev_other, 45, "Outside View 5", "Other Event: Outside View 5"},
      {ev_other, 60, "Image Loaded", "Web Event: Image Loaded"},
      {ev_other, 62, "<unknown>", "Web Event: <unknown>"},
      {ev_draw, 0, "Draw", "Draw Event"},
      {11, 0, "<Unknown Event>", "<Unknown Event>"},
  };
  for (const Case& c : cases) {
    // The whole short and long names are compared, including any leading space.
    EXPECT_EQ(std::string(EventShortName(c.type, c.number)), c.shortName) << c.type << "," << c.number;
    EXPECT_EQ(std::string(EventName(c.type, c.number)), c.longName) << c.type << "," << c.number;
  }
}

TEST_F(ObjectTest, PreparationCompilesEventsUnderTheirNamesAndStopsAtTheFirstError) {
  const int32_t obj = AddObject("obj");
  // GetEventSlot makes the begin-step slot, and SetText stores the code that Object_Prepare
  // compiles.
  Object_Get(obj)->GetEventSlot(ev_step, 1)->SetText("x = 1");
  ASSERT_TRUE(Object_Prepare());
  // The code name joins the object name, the short event name and 0.
  EXPECT_STREQ(Object_Get(obj)->GetOwnEvent(ev_step, 1)->code->name, "Object.obj.BeginStep.0");
  EXPECT_NE(console.Text().find("Preparing 1 objects:\n\tObjects 0: obj\n"), std::string::npos);

  const int32_t bad = AddObject("bad");
  Object_Get(bad)->GetEventSlot(ev_create, 0)->SetText("x = = 1");
  // Preparation returns false at bad's create event and logs the compile error.
  EXPECT_FALSE(Object_Prepare());
  EXPECT_NE(console.Text().find("COMPILATION ERROR in code action"), std::string::npos);
}

TEST_F(ObjectTest, ChildRunsItsParentsEventAsTheParent) {
  const int32_t parent = AddObject("parent");
  const int32_t child = AddObject("child", parent);
  // running_event_object gives the object whose event runs; object_index gives the instance's own
  // object.
  SetEvent(parent, ev_step, 0, "log(running_event_object(), object_index)");
  CInstance* instance = room->AddInstance(0, 0, child);
  PerformInstanceEvent(instance, instance, ev_step, 0);
  EXPECT_EQ(Log(), std::to_string(parent) + "," + std::to_string(child) + ";");
  // Nothing runs while a room change is pending.
  g_NewRoom = 3;
  PerformInstanceEvent(instance, instance, ev_step, 0);
  PerformEventAll(ev_step, 0);
  EXPECT_EQ(Log(), std::to_string(parent) + "," + std::to_string(child) + ";");
}

TEST_F(ObjectTest, EventsNestThirtyTwoDeepAndTheNextOneFails) {
  // Each create event creates another instance of the same object.
  const int32_t obj = AddObject("obj");
  // Each create event logs its depth and then creates another instance of the same object.
  SetEvent(obj, ev_create, 0, "log(event_depth()); instance_create(0, 0, object_index)");
  PerformEventAll(ev_create, 0);  // no instances yet: nothing
  CValue result;
  CValue args[3] = {CValue(0.0), CValue(0.0), CValue(static_cast<double>(obj))};
  FunctionHandler create = nullptr;
  const char* name = nullptr;
  int32_t id = -1, argc = 0;
  ASSERT_TRUE(Code_Function_Find("instance_create", &id));
  ASSERT_TRUE(Code_Function_Get(id, &name, &create, &argc));
  // The handler is called directly with null self and other, outside any event, so the first
  // create runs at depth 1.
  create(result, nullptr, nullptr, 3, args);
  EXPECT_EQ(Log().substr(0, 8), "1;2;3;4;");
  EXPECT_NE(Log().find(";32;"), std::string::npos);
  // A create event at depth 33 is refused, so the log holds depths 1 to 32 only.
  EXPECT_EQ(Log().find(";33;"), std::string::npos);
  EXPECT_NE(console.Text().find(
                "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"),
            std::string::npos);
  // After the failure the depth has unwound back to 0.
  EXPECT_EQ(g_EventDepth, 0);
  EXPECT_EQ(room->activeCount, 33);  // the 33rd instance exists; its create event did not run
}

}  // namespace

TEST_F(ObjectTest, AHandlerFoundBeforeAParentChangeIsFoundAgainAfterIt) {
  const int32_t parent = AddObject("parent");
  const int32_t child = AddObject("child");
  SetEvent(parent, ev_step, 0, "log(object_index)");
  SetEvent(parent, ev_draw, 64, "log(1)");
  CInstance* first = room->AddInstance(0, 0, child);
  CInstance* second = room->AddInstance(0, 0, child);
  // One cache is shared by both calls.
  EventHandlerCache cache;
  // child has no parent yet, so no step handler is found and nothing is logged.
  PerformInstanceEventCached(first, ev_step, 0, &cache);
  EXPECT_EQ(Log(), "");
  Object_SetParent(Object_Get(child), parent);
  // After Object_SetParent the cached lookup finds the parent's step; it logs child's index.
  PerformInstanceEventCached(second, ev_step, 0, &cache);
  EXPECT_EQ(Log(), std::to_string(child) + ";");
  // Any object with an event counts, one waiting to be freed too.
  EXPECT_TRUE(Object_AnyHasEvent(ev_draw, 64));
  EXPECT_FALSE(Object_AnyHasEvent(ev_draw, 0));
  Object_SetParent(Object_Get(child), -1);
  Object_Delete(parent);
  // A deleted object still counts until Object_FlushDeleted frees it.
  EXPECT_TRUE(Object_AnyHasEvent(ev_draw, 64));
  Object_FlushDeleted();
  EXPECT_FALSE(Object_AnyHasEvent(ev_draw, 64));
}
