// Game start and room switching: the order of create events, creation
// codes and the game and room events, persistent instances travelling
// between rooms, and persistent rooms kept with their state.
#include "RoomFixture.h"
#include "Run/Run_InstanceWorld.h"

namespace room_test {
namespace {

using world_test::Log;

class RoomSwitchTest : public RoomTest {
 protected:
  // Two objects with logging events: obj_a at depth 0, obj_b at depth 10.
  void SetUp() override {
    RoomTest::SetUp();
    a = AddObject("obj_a", -1, 0);
    b = AddObject("obj_b", -1, 10);
    for (int32_t o : {a, b}) {
      LogEvent(o, ev_create, 0, "create");
      LogEvent(o, ev_other, 2, "game start");
      LogEvent(o, ev_other, 3, "game end");
      LogEvent(o, ev_other, 4, "room start");
      LogEvent(o, ev_other, 5, "room end");
    }
  }

  int32_t a = -1;
  int32_t b = -1;
};

TEST_F(RoomSwitchTest, GameStartRunsCreationCodesEventsAndRoomCodeInOrder) {
  struct Case {
    bool createEventFirst;
    const char* expected;
  };
  // ids: 100001 is obj_a (depth 0) with creation code, 100002 obj_b (depth
  // 10): creation runs from the greatest depth, the other events from the
  // smallest.
  const Case cases[] = {
      {false,
       "create,100002;cc,100001;create,100001;game start,100001;game start,100002;room;"
       "room start,100001;room start,100002;"},
      {true,
       "create,100002;create,100001;cc,100001;game start,100001;game start,100002;room;"
       "room start,100001;room start,100002;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createEventFirst);
    Room_Init();
    g_LastInstanceId = 100000;
    g_CreateEventFirst = c.createEventFirst;
    const int32_t r0 = Room_Add();
    const int32_t r1 = Room_Add();
    CRoom* def = Room_Get(r0);
    def->AddInstanceRecord(10, 10, a);
    def->AddInstanceRecord(20, 20, b);
    def->entry->instances[0].creationCode = Code("log(\"cc\", id);");
    def->creationCode = Code("log(\"room\");");
    def->creationCodeText = "log(\"room\");";
    Room_LoadOrder(std::vector<int32_t>{r0, r1}.data(), 2);
    Log().clear();
    StartGame();
    EXPECT_EQ(Log(), c.expected);
    ASSERT_NE(g_CurrentRoom, nullptr);
    EXPECT_EQ(g_CurrentRoomIndex, r0);

    // Leaving: the room-end events, then the next room starts with no game
    // start; the old room's running copy is gone.
    Log().clear();
    g_NewRoom = r1;
    EndRoom(false);
    EXPECT_EQ(Log(), "room end,100001;room end,100002;");
    EXPECT_EQ(g_NewRoom, r1) << "the pending change is kept";
    StartRoom(r1, false);
    EXPECT_EQ(g_NewRoom, -1);
    EXPECT_EQ(g_RunRooms[static_cast<size_t>(r0)], nullptr);
    EXPECT_EQ(g_CurrentRoom->activeCount, 0);
    EXPECT_EQ(g_InstanceIdHash.Find(100001), nullptr);

    // The game end runs room end and game end for what is in the room.
    g_CurrentRoom->AddInstance(0, 0, a);
    Log().clear();
    EndGame();
    EXPECT_EQ(Log(), "room end,100003;game end,100003;");
    EXPECT_TRUE(g_RunRooms.empty());
    EXPECT_EQ(g_CurrentRoom, nullptr);
  }
}

TEST_F(RoomSwitchTest, PlacedInstancesOfOneDepthAreCreatedLastPlacedFirst) {
  // Records a, a, b, a (ids 100001 to 100004), each obj_a with creation
  // code: the active list holds 100001, 100002, 100004 (equal depths in
  // arrival order), then 100003 (greater depth).  Creation walks the list
  // from its greatest depth back, so of one depth the last placed comes
  // first; the other events walk it from the head.
  struct Case {
    bool createEventFirst;
    const char* expected;
  };
  const Case cases[] = {
      {false,
       "create,100003;cc,100004;create,100004;cc,100002;create,100002;cc,100001;create,100001;"
       "room start,100001;room start,100002;room start,100004;room start,100003;"},
      {true,
       "create,100003;create,100004;cc,100004;create,100002;cc,100002;create,100001;cc,100001;"
       "room start,100001;room start,100002;room start,100004;room start,100003;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createEventFirst);
    Room_Init();
    g_LastInstanceId = 100000;
    g_CreateEventFirst = c.createEventFirst;
    const int32_t r0 = Room_Add();
    CRoom* def = Room_Get(r0);
    for (int32_t object : {a, a, b, a}) def->AddInstanceRecord(0, 0, object);
    for (size_t k : {0u, 1u, 3u}) def->entry->instances[k].creationCode = Code("log(\"cc\", id);");
    Room_LoadOrder(std::vector<int32_t>{r0}.data(), 1);
    StartRoom(r0, false);
    EXPECT_EQ(ActiveIdsOf(g_CurrentRoom), (std::vector<int32_t>{100001, 100002, 100004, 100003}));
    EXPECT_EQ(Log(), c.expected);
    EndGame();
    Log().clear();
  }
}

TEST_F(RoomSwitchTest, RoomChangeRequestedDuringCreationStillRunsTheCreationCodes) {
  const int32_t r0 = Room_Add();
  const int32_t r1 = Room_Add();
  CRoom* def = Room_Get(r0);
  def->AddInstanceRecord(0, 0, b);  // created first (greater depth)
  def->AddInstanceRecord(0, 0, a);
  def->entry->instances[0].creationCode = Code("log(\"cc\", id); request_room(1);");
  def->entry->instances[1].creationCode = Code("log(\"cc\", id);");
  def->creationCode = Code("log(\"room\");");
  Room_LoadOrder(std::vector<int32_t>{r0, r1}.data(), 2);
  g_LastInstanceId = 100000;
  StartGame();
  // Every event waits while the change is pending; codes still run.
  EXPECT_EQ(Log(), "cc,100001;cc,100002;room;");
  EXPECT_EQ(g_NewRoom, r1);
}

TEST_F(RoomSwitchTest, PersistentInstanceTravelsKeepingItsIdAndStateWithoutANewCreateEvent) {
  Object_Get(a)->flags |= 4;  // persistent
  const int32_t r0 = Room_Add();
  const int32_t r1 = Room_Add();
  Room_Get(r0)->AddInstanceRecord(5, 6, a);
  Room_LoadOrder(std::vector<int32_t>{r0, r1}.data(), 2);
  StartGame();
  CInstance* p = g_InstanceIdHash.Find(100001);
  ASSERT_NE(p, nullptr);
  Run("hp = 7; x = 50;", p);

  Log().clear();
  SwitchTo(r1);
  EXPECT_EQ(Log(), "room end,100001;room start,100001;");
  CInstance* moved = g_InstanceIdHash.Find(100001);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(g_CurrentRoom->activeCount, 1);
  EXPECT_EQ(g_CurrentRoom->activeHead, moved);
  EXPECT_EQ(moved->i_x, 50.0f);
  EXPECT_EQ(ObjectIds(a), std::vector<int32_t>{100001});
  Run("log(hp);", moved);
  EXPECT_NE(Log().find("7;"), std::string::npos);

  // Back in the first room, which is made afresh: its record would create
  // the same id again; the travelling instance is merged into it instead.
  Log().clear();
  SwitchTo(r0);
  EXPECT_EQ(Log(), "room end,100001;room start,100001;");
  EXPECT_EQ(g_CurrentRoom->activeCount, 1);
  CInstance* merged = g_InstanceIdHash.Find(100001);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->i_x, 50.0f);
  EXPECT_EQ(ObjectIds(a), std::vector<int32_t>{100001});
}

TEST_F(RoomSwitchTest, CarriedInstanceIntoAnOccupiedRoomKeepsItsOwnId) {
  Object_Get(a)->flags |= 4;
  const int32_t r0 = Room_Add();
  const int32_t r1 = Room_Add();
  Room_Get(r0)->AddInstanceRecord(0, 0, a);  // 100001
  Room_Get(r1)->AddInstanceRecord(0, 0, b);  // 100002
  Room_LoadOrder(std::vector<int32_t>{r0, r1}.data(), 2);
  StartGame();
  SwitchTo(r1);
  // AddInstance handed out 100003 for the newcomer; the carried id wins.
  EXPECT_EQ(ActiveIdsOf(g_CurrentRoom), (std::vector<int32_t>{100001, 100002}));
  EXPECT_EQ(g_InstanceIdHash.Find(100003), nullptr);
  EXPECT_NE(g_InstanceIdHash.Find(100001), nullptr);
}

TEST_F(RoomSwitchTest, PersistentRoomIsReenteredWithItsInstancesAndNoCreation) {
  const int32_t r0 = Room_Add();
  const int32_t r1 = Room_Add();
  CRoom* def = Room_Get(r0);
  def->persistent = true;
  def->AddInstanceRecord(1, 1, a);  // 100001
  def->creationCode = Code("log(\"room\");");
  Room_LoadOrder(std::vector<int32_t>{r0, r1}.data(), 2);
  StartGame();
  CRoom* kept = g_CurrentRoom;
  Run("x = 99; instance_create(0, 0, 1);", g_InstanceIdHash.Find(100001));
  ASSERT_EQ(kept->activeCount, 2);

  SwitchTo(r1);
  EXPECT_EQ(g_RunRooms[static_cast<size_t>(r0)], kept);
  // While away, its instances are in no object list and not found by id.
  EXPECT_EQ(g_InstanceIdHash.Find(100001), nullptr);
  EXPECT_TRUE(ObjectIds(a).empty());
  EXPECT_TRUE(ObjectIds(b).empty());

  Log().clear();
  SwitchTo(r0);
  EXPECT_EQ(g_CurrentRoom, kept);
  EXPECT_EQ(Log(), "room start,100001;room start,100002;");
  CInstance* back = g_InstanceIdHash.Find(100001);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->i_x, 99.0f);
  EXPECT_EQ(ObjectIds(a), std::vector<int32_t>{100001});
  EXPECT_EQ(ObjectIds(b), std::vector<int32_t>{100002});
}

TEST_F(RoomSwitchTest, AssignedDefinitionDoesNotPullTheRugFromAKeptRunningRoom) {
  const int32_t r0 = Room_Add();
  const int32_t r1 = Room_Add();
  CRoom* def = Room_Get(r0);
  def->persistent = true;
  def->AddInstanceRecord(0, 0, a);
  def->entry->instances[0].creationCode = Code("log(\"cc\", id);");
  Room_LoadOrder(std::vector<int32_t>{r0, r1}.data(), 2);
  StartGame();
  SwitchTo(r1);
  // Replacing the definition frees the old one, whose record and creation
  // code the kept running room still holds.
  ASSERT_TRUE(Room_Assign(r0, r1));
  Log().clear();
  SwitchTo(r0);
  EXPECT_EQ(Log(), "room start,100001;");
  ASSERT_NE(g_CurrentRoom->entry, nullptr);
  EXPECT_EQ(g_CurrentRoom->entry->instances.size(), 1u);
  CInstance* kept = g_CurrentRoom->activeHead;
  ASSERT_NE(kept, nullptr);
  CValue result;
  Code_Execute(kept, kept, kept->i_creationcode, &result);
  EXPECT_EQ(Log(), "room start,100001;cc,100001;");
}

TEST_F(RoomSwitchTest, EmptyRoomOrderEndsTheStartWithAMessage) {
  Room_Add();
  StartGame();
  EXPECT_EQ(ExitStatus(), 1);
  EXPECT_NE(console.Text().find("the room order is empty"), std::string::npos);
  EXPECT_EQ(g_RunRooms.size(), 1u);
  EXPECT_EQ(g_RunRooms[0], nullptr);
}

}  // namespace
}  // namespace room_test
