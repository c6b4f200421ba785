// The ROOM chunk, the room table, the room order, run-time definitions
// (add, duplicate, assign) and compiling the creation codes.
#include <bit>

#include "RoomFixture.h"
#include "Run/Run_InstanceWorld.h"

namespace room_test {
namespace {

// One instance record as the ROOM chunk stores it. The id is written as given, so a loaded room
// carries ids the test chooses.
struct InstanceSpec {
  int32_t x, y, object, id;
  const char* code;  // null: no code
};

// The parts of one room entry that the tests vary; RoomChunk writes every other field of the entry
// as a fixed value.
struct RoomSpec {
  const char* name = "room_a";
  const char* caption = "Caption";
  int32_t persistent = 0;
  const char* code = "";
  std::vector<InstanceSpec> instances;
  int32_t tiles = 0;  // tiles at depth 100 + i
  // Index of background 0. That record's last word is 1 only when this is zero or more; the other
  // seven backgrounds use index 7.
  int32_t stretchBackground = -1;
};

// Writes the float's bit pattern as one 32-bit word.
void F32(GameFileWriter& w, float v) { w.U32(std::bit_cast<uint32_t>(v)); }

// A list field's body: count, record offsets, then each record.
void List(GameFileWriter& w, int label, size_t count, const std::function<void(size_t)>& record) {
  // Places the field's label here, so the list offset that the room entry wrote for it lands on
  // the count.
  w.Place(label);
  w.I32(static_cast<int32_t>(count));
  std::vector<int> labels;
  for (size_t i = 0; i < count; i++) {
    // All record offsets come first; the loop below places each label just before its record is
    // written.
    labels.push_back(w.NewLabel());
    w.Offset(labels.back());
  }
  for (size_t i = 0; i < count; i++) {
    w.Place(labels[i]);
    record(i);
  }
}

// A ROOM chunk (code as text) with a room for every given record and no room
// where the record is null.
std::vector<uint8_t> RoomChunk(const std::vector<const RoomSpec*>& rooms) {
  GameFileWriter w;
  w.BeginChunk("ROOM");
  // Null entries still count and are written as a 0 offset instead of a label.
  w.I32(static_cast<int32_t>(rooms.size()));
  std::vector<int> entries;
  for (const RoomSpec* spec : rooms) {
    entries.push_back(w.NewLabel());
    if (spec != nullptr) w.Offset(entries.back()); else w.I32(0);
  }
  for (size_t r = 0; r < rooms.size(); r++) {
    const RoomSpec* spec = rooms[r];
    if (spec == nullptr) continue;
    w.Place(entries[r]);
    int lists[4] = {w.NewLabel(), w.NewLabel(), w.NewLabel(), w.NewLabel()};
    w.Name(spec->name);
    w.Name(spec->caption);
    // Width, height and speed; the table test expects speed 60.
    w.I32(640);
    w.I32(480);
    w.I32(60);
    w.I32(spec->persistent);
    w.U32(0x102030);
    // Together with the 1 after the code name, the table test reads these back as showColour false
    // and viewsEnabled true.
    w.I32(0);
    w.Name(spec->code);
    w.I32(1);
    // Four list offsets, for backgrounds, views, instances and tiles, placed in that order below.
    for (int label : lists) w.Offset(label);
    w.I32(0);  // physics
    for (int i = 0; i < 4; i++) w.I32(0);
    // The table test reads the second float back as gravityY 10.
    F32(w, 0.0f);
    F32(w, 10.0f);
    F32(w, 0.1f);
    List(w, lists[0], 8, [&](size_t i) {
      // Ten words per background; for background 3 the test reads index 7, x 3 and vspeed -1.
      for (int32_t v : {1, 0, static_cast<int32_t>(i == 0 ? spec->stretchBackground : 7), 3, 4, 1, 0, 2, -1,
                        i == 0 && spec->stretchBackground >= 0 ? 1 : 0})
        w.I32(v);
    });
    List(w, lists[1], 8, [&](size_t i) {
      // View i holds i * 100 + v in its word v, so view 2 gives xview 201 and object 213.
      for (int32_t v = 0; v < 14; v++) w.I32(static_cast<int32_t>(i) * 100 + v);
    });
    List(w, lists[2], spec->instances.size(), [&](size_t i) {
      const InstanceSpec& s = spec->instances[i];
      w.I32(s.x);
      w.I32(s.y);
      w.I32(s.object);
      w.I32(s.id);
      if (s.code != nullptr) w.Name(s.code); else w.I32(0);
      // Scales 2 and 0.5, then colour 0x80FF0000, whose top byte 0x80 the test reads as alpha
      // 128/255 and the rest as blend 0xFF0000, then angle 45.
      F32(w, 2.0f);
      F32(w, 0.5f);
      w.U32(0x80FF0000u);
      F32(w, 45.0f);
    });
    List(w, lists[3], static_cast<size_t>(spec->tiles), [&](size_t i) {
      // Tile i sits at x 16 * i with depth 100 + i and id 10000001 + i. Its colour 0xFF00FF00
      // gives blend 0x00FF00 and alpha 1.
      for (int32_t v : {16 * static_cast<int32_t>(i), 0, 3, 0, 0, 16, 16, 100 + static_cast<int32_t>(i),
                        10000001 + static_cast<int32_t>(i)})
        w.I32(v);
      F32(w, 1.0f);
      F32(w, 1.0f);
      w.U32(0xFF00FF00u);
    });
  }
  w.EndChunk();
  return w.Finish(false);
}

class RoomTableTest : public RoomTest {
 protected:
  // Room_Load gets the first chunk's body and size together with the image they lie in.
  bool Load(const std::vector<uint8_t>& bytes) {
    image.Assign(bytes);
    GameChunk chunk = FirstChunk(image);
    return Room_Load(chunk.body, chunk.size, image);
  }
  GameImage image;
};

TEST_F(RoomTableTest, ChunkGivesDefinitionsWithLayersViewsAndRecords) {
  RoomSpec first;
  first.instances = {{10, 20, 0, 100100, "x = 1;"}, {0, 0, -1, 100101, nullptr}};
  first.tiles = 2;
  RoomSpec second;
  second.name = "room_b";
  second.persistent = 1;
  // Room 1 is written as a 0 offset: it counts in Room_Count, but does not exist and is named
  // "<undefined>".
  ASSERT_TRUE(Load(RoomChunk({&first, nullptr, &second})));

  EXPECT_EQ(Room_Count(), 3);
  EXPECT_TRUE(Room_Exists(0));
  EXPECT_FALSE(Room_Exists(1));
  EXPECT_STREQ(Room_GetName(1), "<undefined>");
  EXPECT_EQ(Room_Get(1), nullptr);
  EXPECT_STREQ(Room_GetName(2), "room_b");
  EXPECT_EQ(Room_Find("room_b"), 2);
  EXPECT_EQ(Room_Find("room_c"), -1);
  EXPECT_TRUE(Room_Get(2)->persistent);

  CRoom* room0 = Room_Get(0);
  EXPECT_EQ(*room0->caption, "Caption");
  EXPECT_EQ(room0->speed, 60);
  EXPECT_EQ(room0->colour, 0x102030u);
  EXPECT_FALSE(room0->showColour);
  EXPECT_TRUE(room0->viewsEnabled);
  EXPECT_FALSE(room0->physics);
  EXPECT_EQ(room0->gravityY, 10);
  EXPECT_EQ(room0->backgrounds[3].index, 7);
  EXPECT_EQ(room0->backgrounds[3].x, 3.0f);
  EXPECT_EQ(room0->backgrounds[3].vspeed, -1.0f);
  EXPECT_FALSE(room0->backgrounds[3].vtiled);
  EXPECT_EQ(room0->views[2].xview, 201);
  EXPECT_EQ(room0->views[2].object, 213);
  EXPECT_EQ(room0->views[2].surface, -1);
  // A definition's tiles and instances are records until a room starts.
  EXPECT_EQ(room0->TileCount(), 0);
  EXPECT_EQ(room0->activeCount, 0);
  ASSERT_EQ(room0->entry->instances.size(), 2u);
  EXPECT_NE(room0->entry->instances[0].creationCode, nullptr);
  EXPECT_EQ(room0->entry->instances[1].creationCode, nullptr);

  // A running copy builds them, skipping the record without an object.
  const int32_t obj = AddObject("obj");
  // The first record's object 0 must be this object; the second record's object -1 is the one
  // skipped.
  ASSERT_EQ(obj, 0);
  CRoom copy;
  copy.CopyFrom(room0, true);
  ASSERT_EQ(copy.activeCount, 1);
  CInstance* inst = copy.activeHead;
  EXPECT_EQ(inst->i_id, 100100);
  EXPECT_EQ(inst->i_imagescalex, 2.0f);
  EXPECT_EQ(inst->i_imagescaley, 0.5f);
  EXPECT_EQ(inst->i_imageblend, 0xFF0000);
  EXPECT_NEAR(inst->i_imagealpha, 128.0 / 255.0, 1e-6);
  EXPECT_EQ(inst->i_imageangle, 45.0f);
  EXPECT_EQ(g_InstanceIdHash.Find(100100), inst);
  ASSERT_EQ(copy.TileCount(), 2);
  EXPECT_EQ(copy.tiles[1].x, 16.0f);
  EXPECT_EQ(copy.tiles[1].depth, 101.0f);
  EXPECT_EQ(copy.tiles[1].id, 10000002);
  EXPECT_EQ(copy.tiles[1].blend, 0x00FF00);
  EXPECT_EQ(copy.tiles[1].alpha, 1.0f);
  EXPECT_EQ(copy.creationCode, room0->creationCode) << "the compiled code is shared";
}

TEST_F(RoomTableTest, MalformedChunksFailWithALine) {
  RoomSpec room;
  std::vector<uint8_t> good = RoomChunk({&room});
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Offsets of the first entry's fields, from the chunk layout above.
  // FORM header, chunk header, count, one offset: the entry is at 24.
  const uint32_t entry = 24;
  // Entry fields from 24 are: name at 0, caption at 4, five words, the code name at 32, one word,
  // then list offsets at 40, 44, 48 and 52. So +4 is the caption and +48 the instance list. The
  // first case overwrites a byte of the entry offset itself, at 20 to 23.
  const Case cases[] = {
      {"entry past the end", [](std::vector<uint8_t>& b) { b[22] = 0xF0; }},
      {"caption past the end", [&](std::vector<uint8_t>& b) { b[entry + 4 + 3] = 0x7F; }},
      {"instance list past the end", [&](std::vector<uint8_t>& b) { b[entry + 48 + 2] = 0x7F; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    image.Assign(bytes);
    std::vector<GameChunk> chunks;
    uint32_t bad = 0;
    ASSERT_TRUE(image.Chunks(&chunks, &bad));
    console.Clear();
    EXPECT_FALSE(Room_Load(chunks[0].body, chunks[0].size, image));
    // Each damaged image fails Room_Load with a "Bad game data: " line on the console.
    EXPECT_NE(console.Text().find("Bad game data: "), std::string::npos) << console.Text();
  }
}

TEST_F(RoomTableTest, PrepareCompilesRoomAndInstanceCodesUnderTheirNames) {
  RoomSpec room;
  room.code = "global.made = 1;";
  // The second instance code does not compile. The room code and the first instance code are still
  // compiled, so one failure does not keep the others from compiling.
  room.instances = {{0, 0, 0, 100001, "x = 1;"}, {0, 0, 0, 100002, "x = = 2;"}};
  ASSERT_TRUE(Load(RoomChunk({&room})));
  console.Clear();
  EXPECT_FALSE(Room_Prepare());
  EXPECT_NE(console.Text().find("COMPILATION ERROR in room script\n"), std::string::npos) << console.Text();
  EXPECT_TRUE(Room_Get(0)->creationCode->code->compiled);
  EXPECT_TRUE(Room_Get(0)->entry->instances[0].creationCode->code->compiled);
  // Instance codes are named Instance.<room>.<record index>, room codes Room.<room>.
  EXPECT_STREQ(Room_Get(0)->entry->instances[0].creationCode->code->name, "Instance.room_a.0");

  room.instances.pop_back();
  ASSERT_TRUE(Load(RoomChunk({&room})));
  EXPECT_TRUE(Room_Prepare());
  EXPECT_STREQ(Room_Get(0)->creationCode->code->name, "Room.room_a");
}

TEST_F(RoomTableTest, OrderAnswersNextAndPreviousAtBothEnds) {
  struct Case {
    std::vector<int32_t> order;
    int32_t room, next, previous;
  };
  // A room outside the order (7) has neither neighbour. With 2 listed twice, next is taken from
  // its first place and previous from its last, both giving 5.
  const Case cases[] = {
      {{3, 1, 4}, 3, 1, -1}, {{3, 1, 4}, 1, 4, 3}, {{3, 1, 4}, 4, -1, 1}, {{3, 1, 4}, 7, -1, -1},
      {{3}, 3, -1, -1},      {{2, 5, 2}, 2, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Room_LoadOrder(c.order.data(), static_cast<int32_t>(c.order.size()));
    EXPECT_EQ(Room_Next(c.room), c.next);
    EXPECT_EQ(Room_Previous(c.room), c.previous);
    EXPECT_EQ(Room_First(), c.order.front());
    EXPECT_EQ(Room_Last(), c.order.back());
  }
  // An empty order makes Room_First -1.
  Room_LoadOrder(nullptr, 0);
  EXPECT_EQ(Room_First(), -1);
}

TEST_F(RoomTableTest, AddDuplicateAndAssignMakeDefinitions) {
  RoomSpec a, b;
  b.name = "room_b";
  b.instances = {{7, 8, 0, 100050, nullptr}};
  b.tiles = 1;
  // Five loaded entries fill indices 0 to 4, so the next added room is 5.
  ASSERT_TRUE(Load(RoomChunk({&a, &b, &a, &a, &a})));
  AddObject("obj");

  const int32_t added = Room_Add();
  EXPECT_EQ(added, 5);
  EXPECT_STREQ(Room_GetName(added), "__newroom5");
  EXPECT_EQ(Room_Find("__newroom5"), 5);
  CRoom* fresh = Room_Get(added);
  EXPECT_EQ(fresh->width, 640);
  EXPECT_EQ(fresh->speed, 30);
  EXPECT_EQ(fresh->colour, 0xC0C0C0u);
  EXPECT_EQ(fresh->entry->name, "NewRoom");
  EXPECT_TRUE(fresh->entry->instances.empty());

  // 9 is past the six rooms, so nothing is duplicated and the count stays 6.
  EXPECT_EQ(Room_Duplicate(9), -1);
  EXPECT_EQ(Room_Count(), 6);
  const int32_t dup = Room_Duplicate(1);
  EXPECT_EQ(dup, 6);
  EXPECT_STREQ(Room_GetName(dup), "__newroom6");
  EXPECT_EQ(Room_Get(dup)->entry, Room_Get(1)->entry) << "a duplicate shares its source's records";
  EXPECT_EQ(Room_Get(dup)->speed, 60);

  EXPECT_FALSE(Room_Assign(0, 9));
  // Room 0 takes room 1's tile but keeps its name, and no instance is made or registered by id
  // until a running copy is built.
  ASSERT_TRUE(Room_Assign(0, 1));
  CRoom* assigned = Room_Get(0);
  EXPECT_STREQ(Room_GetName(0), "room_a") << "the name stays";
  EXPECT_EQ(assigned->TileCount(), 1);
  EXPECT_EQ(assigned->activeCount, 0) << "a definition holds no live instances";
  EXPECT_EQ(g_InstanceIdHash.Find(100050), nullptr);
  EXPECT_TRUE(ObjectIds(0).empty());

  // Starting the assigned room builds the source's instance once.
  CRoom running;
  running.CopyFrom(assigned, true);
  EXPECT_EQ(ActiveIdsOf(&running), std::vector<int32_t>{100050});
}

TEST_F(RoomTableTest, InstanceAndTileRecordsTakeTheNextIds) {
  const int32_t r = Room_Add();
  CRoom* def = Room_Get(r);
  // Each record takes the counter plus one and advances it. Clearing the records does not reset
  // the counter, so the next record is 100202.
  g_LastInstanceId = 100200;
  g_LastTileId = 10000010;
  EXPECT_EQ(def->AddInstanceRecord(3, 4, 0), 100201);
  def->ClearInstanceRecords();
  EXPECT_EQ(def->AddInstanceRecord(3, 4, 0), 100202);
  ASSERT_EQ(def->entry->instances.size(), 1u);
  EXPECT_EQ(def->entry->instances[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(def->AddTileRecord(2, 0, 0, 16, 16, 5, 6, 7, 1.0f, 1.0f, 0xFFFFFFFFu), 10000011);
  EXPECT_EQ(g_LastTileId, 10000011);
}

// The last ids come from the game file or a saved game: at the largest
// int32 the next id wraps instead of overflowing.
TEST_F(RoomTableTest, NextIdsWrapAtTheLargestInt32) {
  CRoom* def = Room_Get(Room_Add());
  // INT32_MAX plus one wraps to INT32_MIN for instances, instance records and tile records alike.
  g_LastInstanceId = INT32_MAX;
  CInstance* instance = room->AddInstance(0.0f, 0.0f, 0);
  EXPECT_EQ(instance->i_id, INT32_MIN);
  EXPECT_EQ(g_InstanceIdHash.Find(INT32_MIN), instance);
  g_LastInstanceId = INT32_MAX;
  EXPECT_EQ(def->AddInstanceRecord(0, 0, 0), INT32_MIN);
  g_LastTileId = INT32_MAX;
  EXPECT_EQ(def->AddTileRecord(2, 0, 0, 16, 16, 5, 6, 7, 1.0f, 1.0f, 0xFFFFFFFFu), INT32_MIN);
}

}  // namespace
}  // namespace room_test
