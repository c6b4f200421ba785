// The resource group over the game world: its rows in order, the object
// built-ins (queries of present, added, deleted and never-made objects,
// parents and cycles, deletion with instances alive) and the room
// definitions' own records.
#include "Background/Background_Main.h"
#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Function/Function_Services.h"
#include "Room/Room_Main.h"
#include "Run/Run_Events.h"
#include "Run/Run_InstanceWorld.h"
#include "Run/Run_Step.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"
#include "WorldFixture.h"

using namespace world_test;

namespace {

class ResourceBuiltins : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Saved before InitResourceFunctions, while the base SetUp has already registered the game
    // group and log, so a row offset such as 133 points at the resource group's 134th row whatever
    // came before it.
    firstRow = g_FunctionCount;
    InitResourceFunctions();
  }
  // The tests make sprites, backgrounds and rooms through built-ins, and WorldTest::TearDown frees
  // none of them, so they are freed here before the base tears down the room and objects.
  void TearDown() override {
    Sprite_DeleteAll();
    Background_DeleteAll();
    Room_FreeAll();
    WorldTest::TearDown();
  }

  CValue Call(const char* name, std::vector<CValue> args) { return CallBuiltin(name, std::move(args)); }
  double Real(const char* name, std::vector<CValue> args) { return Call(name, std::move(args)).val; }
  static CValue R(double v) { return CValue(v); }
  // Empty when no error was recorded, so find() on it gives npos and an expected message counts as
  // missing.
  static std::string Reported() { return g_ErrorLast != nullptr ? g_ErrorLast : ""; }

  int32_t firstRow = 0;
};

TEST_F(ResourceBuiltins, RowsComeInTheGroupsOrder) {
  // The group adds exactly 177 rows, so offsets run 0 to 176 and asset_get_index, at 176, is the
  // last.
  ASSERT_EQ(g_FunctionCount - firstRow, 177);
  const std::pair<int32_t, const char*> rows[] = {
      {0, "sprite_exists"},     {20, "font_set_cache_size"}, {40, "sprite_save_strip"}, {41, "background_exists"},
      {62, "sound_exists"},     {72, "font_exists"},         {88, "script_exists"},     {92, "script_execute"},
      {93, "path_exists"},      {126, "timeline_exists"},    {133, "object_exists"},    {155, "room_exists"},
      {175, "asset_get_type"},  {176, "asset_get_index"},
  };
  for (const auto& [row, name] : rows) {
    const char* registered = nullptr;
    int32_t argc = 0;
    // Null outputs are skipped; only the name and the argument count are read.
    ASSERT_TRUE(Code_Function_Get(firstRow + row, &registered, nullptr, &argc));
    EXPECT_STREQ(registered, name) << "row " << row;
  }
  int32_t argc = 0;
  int32_t id = -1;
  ASSERT_TRUE(Code_Function_Find("script_execute", &id));
  Code_Function_Get(id, nullptr, nullptr, &argc);
  // -1 is the count the fixture also gives the variadic log, so script_execute takes any number of
  // arguments.
  EXPECT_EQ(argc, -1);
}

TEST_F(ResourceBuiltins, ObjectQueriesOfPresentAddedDeletedAndMissingObjects) {
  const int32_t present = AddObject("present", -1, 7);
  Object_Get(present)->flags = 1 | 4;  // solid, persistent, not visible
  const int32_t added = static_cast<int32_t>(Real("object_add", {}));
  const int32_t deleted = static_cast<int32_t>(Real("object_add", {}));
  // Deleting an existing object answers 1; the index stays behind as a never-filled slot for the
  // queries below.
  EXPECT_EQ(Real("object_delete", {R(deleted)}), 1);
  struct Case {
    int32_t index;
    const char* name;
    double exists, solid, visible, persistent, depth, parent;
  } cases[] = {
      {present, "present", 1, 1, 0, 1, 7, -1},
      {added, nullptr, 1, 0, 1, 0, 0, -1},
      {deleted, "<undefined>", 0, -1, -1, -1, -1, -1},
      {5000, "<undefined>", 0, -1, -1, -1, -1, -1},
      {-1, "<undefined>", 0, -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const std::string name = c.name != nullptr ? c.name : "__newobject" + std::to_string(added);
    EXPECT_EQ(Call("object_get_name", {R(c.index)}).Text(), name);
    EXPECT_EQ(Real("object_exists", {R(c.index)}), c.exists);
    EXPECT_EQ(Real("object_get_solid", {R(c.index)}), c.solid);
    EXPECT_EQ(Real("object_get_visible", {R(c.index)}), c.visible);
    EXPECT_EQ(Real("object_get_persistent", {R(c.index)}), c.persistent);
    EXPECT_EQ(Real("object_get_depth", {R(c.index)}), c.depth);
    EXPECT_EQ(Real("object_get_parent", {R(c.index)}), c.parent);
  }
  // A second delete of the same index fails and only reports a message.
  Call("object_delete", {R(deleted)});
  EXPECT_NE(Reported().find("Trying to delete non-existing object."), std::string::npos);
  // Depth and parent arguments are truncated; setters ignore missing objects.
  Call("object_set_depth", {R(present + 0.9), R(-5.7)});
  // -5.7 becomes -5, not -6: the depth is truncated toward zero, not floored, and present + 0.9
  // selects present.
  EXPECT_EQ(Object_Get(present)->depth, -5);
  // No assertion follows; the call only has to return without touching any object.
  Call("object_set_visible", {R(5000), R(1)});
}

TEST_F(ResourceBuiltins, ParentsNeverFormACycle) {
  const int32_t a = AddObject("a");
  const int32_t b = AddObject("b");
  const int32_t c = AddObject("c");
  Call("object_set_parent", {R(b + 0.9), R(a + 0.9)});  // truncated: b's parent is a
  // The chain is now c to b to a to -1.
  Call("object_set_parent", {R(c), R(b)});
  EXPECT_EQ(Real("object_is_ancestor", {R(c), R(a)}), 1);
  EXPECT_EQ(Real("object_is_ancestor", {R(c), R(-1)}), 1);  // the chain ends in -1
  EXPECT_EQ(Real("object_is_ancestor", {R(a), R(c)}), 0);
  // An unknown first object answers -1 rather than 0.
  EXPECT_EQ(Real("object_is_ancestor", {R(999), R(a)}), -1);
  struct Case {
    int32_t object, parent;
    const char* message;
  } refused[] = {
      {a, a, "Creating a cycle in the parent relation."},
      {a, c, "Creating a cycle in the parent relation."},
      {b, c, "Creating a cycle in the parent relation."},
      {a, 999, "Setting a non-existing parent."},
  };
  for (const Case& r : refused) {
    // Cleared per case so Reported shows only the message of this call.
    Error_Reset();
    Call("object_set_parent", {R(r.object), R(r.parent)});
    EXPECT_NE(Reported().find(r.message), std::string::npos) << r.object << " " << r.parent;
  }
  // The refused calls left every link as it was.
  EXPECT_EQ(Object_Get(a)->parentIndex, -1);
  EXPECT_EQ(Object_Get(b)->parentIndex, a);
  Call("object_set_parent", {R(c), R(-1)});
  EXPECT_EQ(Real("object_get_parent", {R(c)}), -1);
  EXPECT_FALSE(Object_HasParentCycle(a) || Object_HasParentCycle(b) || Object_HasParentCycle(c));
}

// Instances stay in the lists of their former ancestors after a parent
// change, and leave every list when they go, so no list keeps a freed one.
TEST_F(ResourceBuiltins, InstancesLeaveTheirFormerAncestorsListsWhenTheyGo) {
  const int32_t oldParent = AddObject("old");
  const int32_t newParent = AddObject("new");
  const int32_t child = AddObject("child", oldParent);
  SetEvent(newParent, ev_step, 0, "log(\"inherited\")");
  // early joins the lists while child's parent is still old; late joins after the change.
  CInstance* early = room->AddInstance(0, 0, child);
  Call("object_set_parent", {R(child), R(newParent)});
  CInstance* late = room->AddInstance(0, 0, child);
  EXPECT_EQ(ObjectIds(oldParent), (std::vector<int32_t>{early->i_id}));
  EXPECT_EQ(ObjectIds(newParent), (std::vector<int32_t>{late->i_id}));
  // The per-event tables follow the new parent at once.
  PerformEventAll(ev_step, 0);
  // Both instances, early and late alike, run new's step event.
  EXPECT_EQ(Log(), "inherited;inherited;");
  room->DeleteActiveInstances();
  // Deleting the instances clears them from former and current ancestors' lists alike.
  EXPECT_TRUE(ObjectIds(oldParent).empty());
  EXPECT_TRUE(ObjectIds(newParent).empty());
}

// A deleted object receives no event from the moment it is deleted, even
// from its own running event; its instances go on without an object, its
// children lose the parent, and nothing points at the freed record.
TEST_F(ResourceBuiltins, DeletedObjectsReceiveNoEventAndLeaveNothingBehind) {
  const int32_t grand = AddObject("grand");
  const int32_t doomed = AddObject("doomed", grand);
  const int32_t child = AddObject("child", doomed);
  // The event deletes its own defining object halfway and then logs again.
  SetEvent(doomed, ev_step, 0, "log(\"doomed\"); object_delete(" + std::to_string(doomed) + "); log(\"went on\");");
  SetEvent(grand, ev_alarm, 0, "log(\"grand\")");
  // Built explicitly: AddObject and SetEvent leave the per-event tables unbuilt.
  Object_BuildEventLists();
  CInstance* own = room->AddInstance(0, 0, doomed);
  CInstance* childs = room->AddInstance(0, 0, child);
  Run_PerformListedEvent(ev_step, 0, ~0ull);
  // One "doomed" only: child's instance, which inherited doomed's step event, does not run it once
  // doomed is gone, while the running event still finishes.
  EXPECT_EQ(Log(), "doomed;went on;");
  EXPECT_FALSE(Object_Exists(doomed));
  // Deleting doomed cuts child loose from its whole former chain, not only from doomed.
  EXPECT_EQ(Object_Get(child)->parentIndex, -1);
  Log().clear();
  Run_PerformListedEvent(ev_step, 0, ~0ull);
  EXPECT_EQ(Log(), "");
  Run_FlushPendingChanges();
  // own keeps living but loses its object only once the pending changes are flushed.
  EXPECT_EQ(own->i_object, nullptr);
  // The grandparent's list keeps the child's instance until it goes.
  EXPECT_EQ(ObjectIds(grand), (std::vector<int32_t>{childs->i_id}));
  PerformEventAll(ev_alarm, 0);
  EXPECT_EQ(Log(), "");  // the child no longer inherits from grand
  room->DeleteActiveInstances();
  EXPECT_TRUE(ObjectIds(grand).empty());
}

// A change of a sprite's origin, box or precision marks the boxes of the
// current room's instances that show it, active or deactivated, for
// recomputation; those that only take it as their mask keep theirs.
TEST_F(ResourceBuiltins, SpriteGeometryChangesMarkTheInstancesShowingTheSprite) {
  const int32_t sprite = Sprite_AddEmpty();
  const int32_t other = Sprite_AddEmpty();
  const int32_t object = AddObject("shown");
  CInstance* shows = room->AddInstance(0, 0, object);
  CInstance* asleep = room->AddInstance(0, 0, object);
  CInstance* masked = room->AddInstance(0, 0, object);
  CInstance* elsewhere = room->AddInstance(0, 0, object);
  shows->i_spriteindex = asleep->i_spriteindex = sprite;
  masked->i_spriteindex = other;
  masked->i_maskindex = sprite;
  elsewhere->i_spriteindex = other;
  asleep->i_deactivated = 1;
  // Moves asleep to the deactivated list, so the test also covers instances that are not active.
  room->UpdateActivation();
  const std::pair<const char*, std::vector<CValue>> changes[] = {
      {"sprite_set_offset", {R(sprite), R(3), R(4)}},
      {"sprite_set_bbox_mode", {R(sprite), R(2)}},
      {"sprite_set_bbox", {R(sprite), R(0), R(0), R(3), R(3)}},
      {"sprite_set_precise", {R(sprite), R(0)}},
  };
  for (const auto& [row, args] : changes) {
    // Cleared before each call so every change is judged on its own.
    for (CInstance* i : {shows, asleep, masked, elsewhere}) i->i_bboxdirty = 0;
    Call(row, args);
    EXPECT_EQ(shows->i_bboxdirty, 1) << row;
    EXPECT_EQ(asleep->i_bboxdirty, 1) << row;
    // Using the sprite only as a mask does not mark the box.
    EXPECT_EQ(masked->i_bboxdirty, 0) << row;
    EXPECT_EQ(elsewhere->i_bboxdirty, 0) << row;
  }
  // The changes also reach the sprite record itself.
  EXPECT_EQ(Sprite_Get(sprite)->xorigin, 3);
  EXPECT_FALSE(Sprite_Get(sprite)->precise);
}

TEST_F(ResourceBuiltins, RoomDefinitionsKeepTheirOwnRecords) {
  const int32_t first = static_cast<int32_t>(Real("room_add", {}));
  EXPECT_EQ(Call("room_get_name", {R(first)}).Text(), "__newroom" + std::to_string(first));
  // Room first + 0.7 truncates to first, and the position 10.9, 20.2 is stored as 10, 20.
  const double id = Real("room_instance_add", {R(first + 0.7), R(10.9), R(20.2), R(0)});
  // The answer is the instance id just taken from g_LastInstanceId.
  EXPECT_EQ(id, g_LastInstanceId);
  const int32_t copy = static_cast<int32_t>(Real("room_duplicate", {R(first)}));
  Call("room_instance_add", {R(copy), R(1), R(1), R(0)});
  Call("room_instance_clear", {R(first)});
  // The duplicate kept its copied record plus its own, while clearing first left it untouched: 2
  // records.
  ASSERT_EQ(Room_Get(copy)->entry->instances.size(), 2u);
  EXPECT_EQ(Room_Get(copy)->entry->instances[0].x, 10);
  EXPECT_EQ(Room_Get(copy)->entry->instances[0].y, 20);
  EXPECT_TRUE(Room_Get(first)->entry->instances.empty());
  // A room index past the last room adds nothing and answers -1.
  EXPECT_EQ(Real("room_instance_add", {R(copy + 50), R(1), R(1), R(0)}), -1);

  // View 8 changes no view; view 0 is checked to stay invisible after it.
  Call("room_set_view", {R(first), R(8), R(1), R(5)});
  // The arguments after room and view run visible, xview and so on, ending with the followed
  // object, 17.
  Call("room_set_view", {R(first), R(7), R(1), R(5), R(6), R(7), R(8), R(9), R(10), R(11), R(12), R(13), R(14),
                         R(15), R(16), R(17)});
  EXPECT_FALSE(Room_Get(first)->views[0].visible);
  const RoomView& v = Room_Get(first)->views[7];
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.xview, 5);
  EXPECT_EQ(v.object, 17);
  // A missing background refuses the tile with -1 and a message.
  EXPECT_EQ(Real("room_tile_add", {R(first), R(12345), R(0), R(0), R(8), R(8), R(0), R(0), R(0)}), -1);
  EXPECT_NE(Reported().find("Background does not exist."), std::string::npos);
  Call("room_duplicate", {R(copy + 50)});
  EXPECT_NE(Reported().find("Trying to duplicate non-existing room."), std::string::npos);
}

// The tile's part of the background and its depth are whole numbers,
// rounded; its room position is a real that the record truncates.
TEST_F(ResourceBuiltins, RoomTileRecordsRoundThePartAndTruncateThePosition) {
  const int32_t back = Background_AddEmpty();
  const int32_t target = static_cast<int32_t>(Real("room_add", {}));
  struct Case {
    double left, top, width, height, x, y, depth;
    RoomTileRecord want;
  } cases[] = {
      {2.5, 3.5, 7.6, 8.4, 10.7, -3.7, 4.5, {10, -3, back, 2, 4, 8, 8, 4}},
      {0.49, 0.51, 16.0, 16.5, 0.999, 31.5, -2.5, {0, 31, back, 0, 1, 16, 16, -2}},
  };
  for (const Case& c : cases) {
    const double id = Real("room_tile_add", {R(target), R(back + 0.4), R(c.left), R(c.top), R(c.width), R(c.height),
                                             R(c.x), R(c.y), R(c.depth)});
    // The answer is the tile id just taken from g_LastTileId; back + 0.4 still selects back.
    ASSERT_EQ(id, g_LastTileId);
    // The tile just added is the last record of the room's list.
    const RoomTileRecord& got = Room_Get(target)->entry->tiles.back();
    SCOPED_TRACE(c.x);
    EXPECT_EQ(got.background, c.want.background);
    EXPECT_EQ(got.left, c.want.left);
    EXPECT_EQ(got.top, c.want.top);
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.depth, c.want.depth);
  }
}

}  // namespace
