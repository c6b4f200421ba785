// Instances: defaults, bounding boxes, deferred object changes, the room's
// depth order and depth-change queue, activation sweeps, removal of
// destroyed instances, copies, the saved-game record and motion setters.
#include <cmath>
#include <limits>

#include "Physics/Physics_Services.h"
#include "Run/Run_InstanceWorld.h"
#include "Support/Support_Buffer.h"
#include "WorldFixture.h"

using namespace world_test;

namespace {

// Fixture for instance tests; each test builds objects and sprites through the shared WorldTest
// helpers and places instances in its room.
class InstanceTest : public WorldTest {
 protected:
  // Sprite 0: a 32x32 box with origin 16, 16.
  void AddSquareSprite() {
    // Sprite 0 has four frames and a box from 0 to 31 on both axes. The frame count matters to the
    // SetSprite test, and the bounds feed every bounding-box case below.
    InstanceSpriteInfo s;
    s.width = s.height = 32;
    s.xorigin = s.yorigin = 16;
    s.frames = 4;
    s.left = s.top = 0;
    s.right = s.bottom = 31;
    Sprites()[0] = s;
  }
};

TEST_F(InstanceTest, ConstructionTakesTheObjectsPropertiesAndDefaults) {
  const int32_t obj = AddObject("obj", -1, 7);
  Object_Get(obj)->flags = 1 | 4;  // solid, persistent, invisible
  Object_Get(obj)->spriteIndex = 3;
  // The constructor copies g_EventStamp into i_createstamp, so the stamp must be set before the
  // instance is built.
  g_EventStamp = 42;
  CInstance instance(5.5f, 6.0f, 100007, obj, true);
  EXPECT_EQ(instance.i_depth, 7.0f);
  EXPECT_EQ(instance.i_spriteindex, 3);
  EXPECT_TRUE(instance.i_solid && instance.i_persistent && !instance.i_visible);
  EXPECT_EQ(instance.i_xstart, 5.5f);
  EXPECT_EQ(instance.i_yprevious, 6.0f);
  EXPECT_EQ(instance.i_createstamp, 42u);
  EXPECT_EQ(instance.i_gravitydir, 270.0f);
  EXPECT_EQ(instance.GetAlarm(11), -1);
  // The constructor itself puts id 100007 into obj's list as read by ObjectIds(obj, true); no room
  // is involved here.
  EXPECT_EQ(ObjectIds(obj, true), std::vector<int32_t>{100007});

  CInstance orphan(0, 0, 100008, -1, true);
  EXPECT_EQ(orphan.i_objindex, 0);
  EXPECT_EQ(orphan.i_object, nullptr);  // object -1 is looked up as -1
  // Without an object the fields it would give keep their zero state.
  EXPECT_EQ(orphan.i_spriteindex, 0);
  EXPECT_EQ(orphan.i_maskindex, 0);
  EXPECT_EQ(orphan.i_depth, 0.0f);
  EXPECT_FALSE(orphan.i_visible || orphan.i_solid || orphan.i_persistent);
}

TEST_F(InstanceTest, BoundingBoxFollowsSpriteScaleAngleAndMask) {
  AddSquareSprite();
  Sprites()[1] = Sprites()[0];
  Sprites()[1].right = Sprites()[1].bottom = 7;  // an 8x8 mask
  const int32_t obj = AddObject("obj");
  Object_Get(obj)->spriteIndex = 0;
  CInstance* i = room->AddInstance(100, 50, obj);
  // Each case gives the expected box for x 100, y 50 and origin 16. With xscale 2 and yscale 0.5:
  // left is 100 + (0 - 16) * 2 = 68, and right is 100 + (32 - 16) * 2 - 1 = 131. Top is 50 - 8 =
  // 42, and bottom is 50 + 8 - 1 = 57. The 8x8 mask gives right 100 + (8 - 16) - 1 = 91.
  struct Case {
    float xscale, yscale, angle;
    int32_t mask;
    int32_t left, top, right, bottom;
  } cases[] = {
      {1, 1, 0, -1, 84, 34, 115, 65},
      {-1, 1, 0, -1, 83, 34, 116, 65},  // left 116 and right 83 are swapped
      {2, 0.5f, 0, -1, 68, 42, 131, 57},
      {1, 1, 90, -1, 84, 35, 115, 66},
      {1, 1, 0, 1, 84, 34, 91, 41},
  };
  for (const Case& c : cases) {
    i->SetImageXScale(c.xscale);
    i->SetImageYScale(c.yscale);
    i->SetImageAngle(c.angle);
    i->SetMask(c.mask);
    // Every setter that changes a value marks the box dirty; ComputeBoundingBox is what brings
    // i_bbox up to date.
    ASSERT_TRUE(i->i_bboxdirty);
    i->ComputeBoundingBox();
    EXPECT_EQ((std::vector<int32_t>{i->i_bbox[BBOX_LEFT], i->i_bbox[BBOX_TOP], i->i_bbox[BBOX_RIGHT],
                                    i->i_bbox[BBOX_BOTTOM]}),
              (std::vector<int32_t>{c.left, c.top, c.right, c.bottom}))
        << c.xscale << " " << c.yscale << " " << c.angle << " " << c.mask;
  }
  // Setting the same values again keeps the box clean; no sprite gives a
  // box that meets nothing.
  i->SetPosition(100, 50);
  i->SetMask(1);
  EXPECT_FALSE(i->i_bboxdirty);
  i->SetMask(-1);
  i->SetSprite(9);
  i->ComputeBoundingBox();
  EXPECT_EQ(i->i_bbox[BBOX_LEFT], -100000);
  EXPECT_EQ(i->i_bbox[BBOX_BOTTOM], -100000);
}

TEST_F(InstanceTest, SettingASpriteResetsAFrameBeyondItsImages) {
  AddSquareSprite();
  const int32_t obj = AddObject("obj");
  CInstance* i = room->AddInstance(0, 0, obj);
  // The sprite has frames 0 to 3, so 3.9 still lies within its images and is kept. 4.0 is past the
  // last frame and resets to 0.
  i->i_imageindex = 3.9f;
  i->SetSprite(0);
  EXPECT_EQ(i->i_imageindex, 3.9f);
  i->i_imageindex = 4.0f;
  i->SetSprite(0);
  EXPECT_EQ(i->i_imageindex, 0.0f);
  EXPECT_EQ(i->GetImageNumber(), 4);
}

TEST_F(InstanceTest, NewInstancesAreOrderedByDepthAndEqualDepthsKeepArrivalOrder) {
  const int32_t low = AddObject("low", -1, -5);
  const int32_t mid = AddObject("mid", -1, 0);
  const int32_t high = AddObject("high", -1, 10);
  room->AddInstance(0, 0, mid);   // 100001
  room->AddInstance(0, 0, high);  // 100002
  room->AddInstance(0, 0, mid);   // 100003
  room->AddInstance(0, 0, low);   // 100004
  // The active list runs from the lowest depth up: low (-5), both mids (0) in the order they were
  // added, then high (10). Ids are handed out in turn from 100001.
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{100004, 100001, 100003, 100002}));
  EXPECT_EQ(room->activeCount, 4);
  EXPECT_EQ(g_InstanceIdHash.Find(100003)->i_objindex, mid);
  EXPECT_EQ(g_LastInstanceId, 100004);
}

TEST_F(InstanceTest, DepthChangesMoveInstancesOnlyAtTheFlush) {
  const int32_t obj = AddObject("obj");
  CInstance* a = room->AddInstance(0, 0, obj);
  CInstance* b = room->AddInstance(0, 0, obj);
  CInstance* c = room->AddInstance(0, 0, obj);
  // Two depth changes in one run queue c only once. Setting a's depth to the value it already has
  // queues nothing.
  Run("depth = -1; depth = -2", c);  // queued once
  Run("depth = 0", a);               // unchanged: not queued
  EXPECT_EQ(g_DepthChangeList.count, 1);
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{a->i_id, b->i_id, c->i_id}));
  // At the flush c moves ahead of a and b because -2 < 0. i_listdepth then records the depth the
  // list is sorted by, and the queue empties.
  Run_FlushPendingChanges();
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{c->i_id, a->i_id, b->i_id}));
  EXPECT_EQ(c->i_listdepth, -2.0f);
  EXPECT_EQ(g_DepthChangeList.count, 0);
  // Moving to an existing depth puts the instance after those already there.
  Run("depth = 0", c);
  Run_FlushPendingChanges();
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{a->i_id, b->i_id, c->i_id}));
  EXPECT_EQ(room->activeCount, 3);
}

TEST_F(InstanceTest, DeferredObjectChangesLeaveTheFirstObjectsListsAtTheFlush) {
  const int32_t a = AddObject("a", -1, 0);
  const int32_t b = AddObject("b", -1, 0);
  const int32_t parent = AddObject("parent", -1, 0);
  const int32_t c = AddObject("c", parent, -3);
  CInstance* other = room->AddInstance(0, 0, a);
  CInstance* i = room->AddInstance(0, 0, a);
  // Two deferred changes in a row leave a single entry in g_ObjectChangeList. The object's
  // properties, such as c's depth of -3, apply at once.
  i->ChangeObjectDeferred(b);
  i->ChangeObjectDeferred(c);
  // The properties change at once, the lists and the depth order later.
  EXPECT_EQ(i->i_objindex, c);
  EXPECT_EQ(i->i_depth, -3.0f);
  EXPECT_EQ(ObjectIds(a), (std::vector<int32_t>{other->i_id, i->i_id}));
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{other->i_id, i->i_id}));
  EXPECT_EQ(g_ObjectChangeList.count, 1);
  // The flush takes i out of a's list and puts it into c's list and c's parent's list; b never
  // receives it. Depth -3 puts i ahead of other, and i_oldobject is left null.
  Run_FlushPendingChanges();
  EXPECT_EQ(ObjectIds(a), std::vector<int32_t>{other->i_id});
  EXPECT_TRUE(ObjectIds(b).empty());
  EXPECT_EQ(ObjectIds(c, true), std::vector<int32_t>{i->i_id});
  EXPECT_EQ(ObjectIds(parent), std::vector<int32_t>{i->i_id});
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{i->i_id, other->i_id}));
  EXPECT_EQ(i->i_oldobject, nullptr);
}

TEST_F(InstanceTest, ActivationMovesInstancesBetweenTheListsAfterThePhase) {
  const int32_t obj = AddObject("obj");
  CInstance* a = room->AddInstance(0, 0, obj);
  CInstance* b = room->AddInstance(0, 0, obj);
  CInstance* c = room->AddInstance(0, 0, obj);
  // Each Run executes the code as the given instance, so id refers to that instance. Activation
  // changes are only queued here.
  Run("instance_deactivate_object(id)", b);
  Run("instance_deactivate_object(id)", c);
  Run("instance_activate_object(id)", c);  // off and on in one phase
  EXPECT_EQ(ActiveIds().size(), 3u);       // still listed until the flush
  Run_FlushPendingChanges();
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{a->i_id, c->i_id}));
  EXPECT_EQ(InactiveIds(), std::vector<int32_t>{b->i_id});
  EXPECT_EQ(ObjectIds(obj), (std::vector<int32_t>{a->i_id, c->i_id}));
  // A deactivated instance leaves the active list and its object's list but stays in the id hash.
  EXPECT_EQ(g_InstanceIdHash.Find(b->i_id), b);  // still known by id

  // activate_all puts b back after a and c, both in the active list and in obj's list.
  Run("instance_activate_all()", a);
  Run_FlushPendingChanges();
  EXPECT_EQ(ActiveIds(), (std::vector<int32_t>{a->i_id, c->i_id, b->i_id}));
  EXPECT_TRUE(InactiveIds().empty());
  EXPECT_EQ(ObjectIds(obj), (std::vector<int32_t>{a->i_id, c->i_id, b->i_id}));
}

TEST_F(InstanceTest, DestroyedInstancesLeaveEverythingWhenTheRoomRemovesThem) {
  const int32_t obj = AddObject("obj");
  CInstance* a = room->AddInstance(0, 0, obj);
  CInstance* b = room->AddInstance(0, 0, obj);
  const int32_t bid = b->i_id;
  // b is destroyed and also has a pending depth change. RemoveDestroyedInstances drops it from the
  // active list, the id hash, obj's list and the depth queue, so the later flush leaves the count
  // at 1.
  Run("depth = 4; instance_destroy()", b);  // also waits in the depth queue
  EXPECT_TRUE(b->i_marked);
  room->RemoveDestroyedInstances();
  EXPECT_EQ(ActiveIds(), std::vector<int32_t>{a->i_id});
  EXPECT_EQ(g_InstanceIdHash.Find(bid), nullptr);
  EXPECT_EQ(ObjectIds(obj), std::vector<int32_t>{a->i_id});
  EXPECT_EQ(g_DepthChangeList.count, 0);
  Run_FlushPendingChanges();
  EXPECT_EQ(room->activeCount, 1);
}

TEST_F(InstanceTest, AssignCopiesStateButKeepsTheCopysStamp) {
  const int32_t obj = AddObject("obj");
  CInstance* source = room->AddInstance(3, 4, obj);
  // score_here becomes an instance variable, so the variable tables are compared by count below.
  Run("speed = 2; alarm[5] = 9; score_here = 17", source);
  // The stamp is set before the copy is built. Assign keeps the copy's stamp of 10 and does not
  // take the source's.
  g_EventStamp = 10;
  // The copy starts with id 0; Assign gives it the source's id along with position, motion, alarms
  // and variables.
  CInstance copy(0, 0, 0, obj, false);
  copy.Assign(source, true);
  EXPECT_EQ(copy.i_id, source->i_id);
  EXPECT_EQ(copy.i_x, 3.0f);
  EXPECT_EQ(copy.i_speed, 2.0f);
  EXPECT_EQ(copy.GetAlarm(5), 9);
  EXPECT_EQ(copy.i_createstamp, 10u);
  EXPECT_EQ(copy.i_variables->count, source->i_variables->count);
  EXPECT_EQ(ObjectIds(obj).size(), 2u);
}

TEST_F(InstanceTest, SavedRecordReadsBackAndTheBoxIsRecomputed) {
  AddSquareSprite();
  const int32_t obj = AddObject("obj");
  const int32_t other = AddObject("other");
  Object_Get(obj)->spriteIndex = 0;
  CInstance* source = room->AddInstance(100, 50, obj);
  Run("image_xscale = -1; alarm[11] = 3; direction = 45; speed = 2; timeline_loop = 1; v = \"text\"", source);
  Buffer_Standard buffer(16, eBuffer_Grow, 1);
  // Save brings the bounding box up to date before writing; xscale -1 gives left 83, as in the
  // bounding-box test.
  source->Save(&buffer);
  EXPECT_EQ(source->i_bbox[BBOX_LEFT], 83);  // brought up to date before writing
  // Rewind the buffer so Load reads from the first byte Save wrote.
  buffer.position = 0;
  // The instance is built for other, but Load takes the object from the record: it switches to obj
  // and joins obj's lists.
  CInstance loaded(0, 0, 0, other, false);
  loaded.Load(&buffer);
  EXPECT_EQ(loaded.i_id, source->i_id);
  EXPECT_EQ(loaded.i_objindex, obj);
  EXPECT_EQ(loaded.i_object, Object_Get(obj));
  EXPECT_EQ(loaded.i_imagescalex, -1.0f);
  EXPECT_EQ(loaded.GetAlarm(11), 3);
  EXPECT_EQ(loaded.i_hspeed, source->i_hspeed);
  EXPECT_TRUE(loaded.i_timelineloop);
  // Load leaves the box dirty, so the next ComputeBoundingBox recomputes it from the loaded scale
  // and sprite.
  EXPECT_TRUE(loaded.i_bboxdirty);
  CValue v;
  int32_t var = -1;
  // Walks the source's variable chain to its last node and keeps that node's id. The loaded table
  // must hold "text" under the same id.
  for (VariableNode* n = source->i_variables->head; n != nullptr; n = n->chainNext) var = n->id;
  ASSERT_TRUE(loaded.i_variables->GetValue(var, 0, &v));
  EXPECT_STREQ(v.Text(), "text");
  EXPECT_EQ(ObjectIds(obj).size(), 2u);  // the loaded instance joined obj's lists
}

TEST_F(InstanceTest, AlarmIndicesOutsideTheTwelveAreIgnored) {
  CInstance i(0, 0, 100001, 0, false);
  // Only indices 0 to 11 are stored. Writes to -1 and 12 are dropped, and reading them gives -1,
  // the same as an unset alarm.
  i.SetAlarm(-1, 5);
  i.SetAlarm(12, 5);
  EXPECT_EQ(i.GetAlarm(12), -1);
  EXPECT_EQ(i.GetAlarm(-1), -1);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(i.GetAlarm(k), -1);
}

TEST_F(InstanceTest, MotionSettersKeepBothPairsInStep) {
  CInstance i(0, 0, 100001, 0, false);
  struct Direction {
    float set, expected;
  } directions[] = {{-30, 330}, {720, 0}, {360, 0}, {45.5f, 45.5f}, {-720.25f, 359.75f}};
  for (const Direction& d : directions) {
    i.SetDirection(d.set);
    EXPECT_FLOAT_EQ(i.i_direction, d.expected) << d.set;
  }
  // Values that could never be reduced by steps of 360 end in range.
  for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
    i.SetDirection(bad);
    EXPECT_EQ(i.i_direction, 0.0f);
  }
  // For a huge finite value only the range of the result is checked, not its exact value.
  i.SetDirection(3.0e38f);
  EXPECT_TRUE(i.i_direction >= 0.0f && i.i_direction < 360.0f);

  i.SetDirection(90);
  // At direction 90 a speed of 2 becomes vspeed -2, so upward motion is negative y.
  i.SetSpeed(2);
  EXPECT_EQ(i.i_hspeed, 0.0f);
  EXPECT_EQ(i.i_vspeed, -2.0f);
  i.SetHSpeed(3);
  i.SetVSpeed(-4);
  // Speed and direction are rebuilt from the components: sqrt(9 + 16) = 5 and atan2(4, 3) = 53.13
  // degrees.
  EXPECT_NEAR(i.i_direction, 53.130102f, 1e-4);
  EXPECT_EQ(i.i_speed, 5.0f);
  i.SetVSpeed(0);
  i.SetHSpeed(0);
  // A zero motion vector gives direction 0 and speed 0.
  EXPECT_EQ(i.i_direction, 0.0f);
  EXPECT_EQ(i.i_speed, 0.0f);

  i.i_speed = 0.3f;
  i.i_friction = 0.5f;
  // Friction 0.5 on speed 0.3 stops at 0 rather than going to -0.2.
  i.ApplyFrictionGravity();
  EXPECT_EQ(i.i_speed, 0.0f);
  i.i_speed = 1.0f;
  i.i_friction = -0.5f;
  // Negative friction adds to the speed: 1.0 + 0.5 = 1.5.
  i.ApplyFrictionGravity();
  EXPECT_EQ(i.i_speed, 1.5f);
}

}  // namespace

namespace {

// Circle fixtures whose shape cannot be built as asked show their message as
// it is, not framed as an error of the running event.
TEST_F(InstanceTest, PhysicsCircleShapeProblemsAreShownPlain) {
  AddSquareSprite();
  const int32_t obj = AddObject("ball");
  CObject* o = Object_Get(obj);
  o->spriteIndex = 0;
  o->usesPhysics = 1;
  // Shape 0 selects the circle fixture for this object.
  o->shape = 0;
  CPhysicsWorld world(0.1f, 30);
  room->physicsWorld = &world;
  struct Case {
    int32_t points;
    float xscale;
    const char* expected;
  } cases[] = {
      {1, 1.0f, "ERROR!!! :: Corrupt shape data for ball\n\n"},
      {2, 2.0f, "ERROR!!! :: Image scale for physics object using circle collision should not vary across axes: ball\n\n"},
  };
  for (const Case& c : cases) {
    float points[4] = {0.0f, 0.0f, 16.0f, 0.0f};
    // The points array is local to each pass, so o->points is set back to null at the end of the
    // pass, before the array goes out of scope.
    o->points = points;
    o->pointCount = c.points;
    CInstance instance(0, 0, 100001, obj, false);
    instance.SetImageXScale(c.xscale);
    console.Clear();
    // The first case gives only one point; the second scales x by 2 while y stays at 1. Each
    // writes its message to the console.
    instance.CreatePhysicsFixture(room);
    EXPECT_NE(console.Text().find(c.expected), std::string::npos) << console.Text();
    EXPECT_EQ(console.Text().find("action number"), std::string::npos) << console.Text();
    o->points = nullptr;
  }
  // The physics world lives on the stack, so the room is detached from it before the test returns.
  room->physicsWorld = nullptr;
}

}  // namespace
