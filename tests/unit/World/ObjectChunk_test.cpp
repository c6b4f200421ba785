// The OBJT chunk: object records with their flags, parents, physics fields
// by data version and event tables with code text; malformed records fail
// the load with a console line instead of crashing.
#include <cstring>
#include <functional>

#include "Runner/Runner_FormWriter.h"
#include "Runner/Runner_Load.h"
#include "Support/Runner_GameImage.h"
#include "WorldFixture.h"

using namespace world_test;

namespace {

// ObjectSpec is one object record for BuildObjects. name is only a pointer, so the text must
// outlive the build. By default a spec is visible, has no parent and has no events.
struct ObjectSpec {
  const char* name;
  uint32_t sprite = 0xFFFFFFFFu;
  int32_t visible = 1, solid = 0, depth = 0, persistent = 0, parent = -1, mask = -1;
  // {type, number, code text}
  std::vector<std::tuple<int32_t, int32_t, const char*>> events = {};
};

// Version 8 writes the physics block without the friction fields that version 9 adds. Twelve
// event-type tables is the count the loader accepts; the 13-table case below fails.
struct ChunkOptions {
  int32_t dataVersion = 8;
  int32_t typeCount = 12;
  int32_t physicsPoints = 0;
};

// Writes an image whose only chunk is OBJT; body and size come back.
GameImage BuildObjects(const std::vector<ObjectSpec>& objects, const ChunkOptions& options, uint32_t* body,
                       uint32_t* size) {
  // The chunk starts with a list of offsets, one per object, and each offset is filled in when
  // Place reaches that object's record.
  GameFileWriter w;
  w.BeginChunk("OBJT");
  *body = w.Here();
  const std::vector<int> records = w.OffsetList(objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    const ObjectSpec& o = objects[i];
    w.Place(records[i]);
    w.Name(o.name);
    w.U32(o.sprite);
    for (int32_t v : {o.visible, o.solid, o.depth, o.persistent, o.parent, o.mask}) w.I32(v);
    // Versions 6 and up carry a physics block of eight integers, of which the first 1 sets "uses
    // physics". The point count follows.
    if (options.dataVersion >= 6) {
      for (int k = 0; k < 8; ++k) w.I32(k == 0 ? 1 : 0);  // uses physics, then zeros
      w.I32(options.physicsPoints);
      if (options.dataVersion >= 9) {
        // The friction is written as raw float bits by memcpy. The 0 and 1 after it are read back
        // as awake false and kinematic true in the version-9 test.
        float friction = 0.75f;
        uint32_t bits;
        std::memcpy(&bits, &friction, 4);
        w.U32(bits);
        w.I32(0);
        w.I32(1);
      }
      for (int k = 0; k < options.physicsPoints; ++k) {
        // Point k is written as (k, 2k), so with two points points[3] reads 2.0.
        float xy[2] = {static_cast<float>(k), 2.0f * k};
        uint32_t bits[2];
        std::memcpy(bits, xy, 8);
        w.U32(bits[0]);
        w.U32(bits[1]);
      }
    }
    w.I32(options.typeCount);
    std::vector<int> types;
    // All type offsets are written first, then each type's table is placed, so the offsets point
    // forward in the chunk.
    for (int t = 0; t < options.typeCount; ++t) {
      types.push_back(w.NewLabel());
      w.Offset(types.back());
    }
    for (int t = 0; t < options.typeCount; ++t) {
      w.Place(types[static_cast<size_t>(t)]);
      std::vector<const std::tuple<int32_t, int32_t, const char*>*> ofType;
      for (const auto& e : o.events)
        if (std::get<0>(e) == t) ofType.push_back(&e);
      w.I32(static_cast<int32_t>(ofType.size()));
      std::vector<int> labels;
      for (size_t k = 0; k < ofType.size(); ++k) {
        labels.push_back(w.NewLabel());
        w.Offset(labels.back());
      }
      for (size_t k = 0; k < ofType.size(); ++k) {
        w.Place(labels[k]);
        // An event record holds its number, a zero and an offset to its action, which is placed
        // right after: 60 zero bytes followed by the code text.
        w.I32(std::get<1>(*ofType[k]));
        w.I32(0);
        int action = w.NewLabel();
        w.Offset(action);
        w.Place(action);
        w.Zeros(60);
        w.Name(std::get<2>(*ofType[k]));
      }
    }
  }
  w.EndChunk();
  std::vector<uint8_t> bytes = w.Finish(false);
  *size = static_cast<uint32_t>(bytes.size()) - *body;
  GameImage image;
  image.Assign(bytes);
  return image;
}

class ObjectChunkTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Both globals are saved here and restored in TearDown, so tests that follow see their old
    // values. Loads run with g_HasBytecode false.
    savedBytecode = g_HasBytecode;
    savedVersion = g_DataVersion;
    g_HasBytecode = false;
  }
  void TearDown() override {
    g_HasBytecode = savedBytecode;
    g_DataVersion = savedVersion;
    WorldTest::TearDown();
  }

 public:
  bool Load(const std::vector<ObjectSpec>& objects, const ChunkOptions& options = {}) {
    // The version is set before Object_Load, so the reader expects the same field layout the
    // builder wrote.
    g_DataVersion = options.dataVersion;
    image = BuildObjects(objects, options, &body, &size);
    // Object_Init empties the table, so a test that loads several times starts each load fresh.
    Object_Init();
    return Object_Load(body, size, image);
  }
  GameImage image;
  uint32_t body = 0, size = 0;
  bool savedBytecode = false;
  int32_t savedVersion = 0;
};

TEST_F(ObjectChunkTest, RecordsGiveObjectsWithParentsAndRunnableEvents) {
  ObjectSpec base{"obj_base"};
  base.events = {{ev_step, 0, "log(\"base step\", object_index)"}, {ev_collision, 2, "log(\"hit\")"}};
  ObjectSpec child{"obj_child"};
  child.parent = 0;
  child.depth = -7;
  child.solid = 1;
  child.persistent = 1;
  // The high bit is split off the sprite field: the index becomes 3 and the bit is recorded in
  // g_ObjectMarker.
  child.sprite = 0x80000003u;  // marker bit on sprite 3
  child.events = {{ev_alarm, 5, "log(\"alarm\")"}};
  ObjectSpec wall{"obj_wall"};
  wall.visible = 0;
  ASSERT_TRUE(Load({base, child, wall}));
  EXPECT_EQ(g_ObjectCount, 3);
  CObject* c = Object_Get(1);
  EXPECT_STREQ(c->name, "obj_child");
  EXPECT_EQ(c->parent, Object_Get(0));
  EXPECT_EQ(c->spriteIndex, 3);
  EXPECT_EQ(g_ObjectMarker, 0x80000000u);
  EXPECT_TRUE(c->IsSolid() && c->IsPersistent() && c->IsVisible());
  EXPECT_FALSE(Object_Get(2)->IsVisible());
  EXPECT_EQ(c->depth, -7);
  EXPECT_EQ(Object_Find("obj_wall"), 2);

  ASSERT_TRUE(Object_Prepare());
  // A collision event is named by the other object's name: number 2 is obj_wall.
  EXPECT_STREQ(Object_Get(0)->GetOwnEvent(ev_collision, 2)->code->name, "Object.obj_base.obj_wall.0");
  Object_BuildEventLists();
  EXPECT_EQ(g_EventObjectLists[ev_step][0].count, 3 - 1 /* wall has no parent */);
  EXPECT_EQ(g_CollisionPairCount, 2);  // base and child against wall

  CInstance* i = room->AddInstance(0, 0, 1);
  // The child's step comes from base and logs object_index 1. Its alarm is its own, and its
  // collision is inherited from base.
  PerformInstanceEvent(i, i, ev_step, 0);
  PerformInstanceEvent(i, i, ev_alarm, 5);
  PerformInstanceEvent(i, i, ev_collision, 2);
  EXPECT_EQ(Log(), "base step,1;alarm;hit;");
}

// An event record whose code text offset is null has no code: the child's
// step goes on to the parent's event.
TEST_F(ObjectChunkTest, AnEventWithoutCodeTextLeavesTheParentsEventInForce) {
  ObjectSpec base{"obj_base"};
  base.events = {{ev_step, 0, "log(\"base step\")"}};
  ObjectSpec child{"obj_child"};
  child.parent = 0;
  child.events = {{ev_step, 0, nullptr}, {ev_alarm, 0, "log(\"alarm\")"}};
  ASSERT_TRUE(Load({base, child}));
  ASSERT_TRUE(Object_Prepare());
  EXPECT_EQ(Object_Get(1)->GetOwnEvent(ev_step, 0), nullptr);
  CInstance* i = room->AddInstance(0, 0, 1);
  PerformInstanceEvent(i, i, ev_step, 0);
  EXPECT_EQ(Log(), "base step;");
}

TEST_F(ObjectChunkTest, PhysicsFieldsFollowTheDataVersion) {
  ObjectSpec a{"a"};
  a.events = {{ev_create, 0, "log(1)"}};
  ChunkOptions v8;
  v8.physicsPoints = 2;
  ASSERT_TRUE(Load({a}, v8));
  CObject* o = Object_Get(0);
  EXPECT_TRUE(o->usesPhysics);
  EXPECT_EQ(o->pointCount, 2);
  // points[3] is the y of the second point, 2 * 1.
  EXPECT_EQ(o->points[3], 2.0f);
  // Version 8 has no friction field, so the 0.2 comes from the loader.
  EXPECT_EQ(o->friction, 0.2f);
  EXPECT_TRUE(o->awake);
  EXPECT_NE(o->GetOwnEvent(ev_create, 0), nullptr);

  ChunkOptions v9 = v8;
  v9.dataVersion = 9;
  ASSERT_TRUE(Load({a}, v9));
  o = Object_Get(0);
  EXPECT_EQ(o->friction, 0.75f);
  EXPECT_FALSE(o->awake);
  EXPECT_TRUE(o->kinematic);
  EXPECT_NE(o->GetOwnEvent(ev_create, 0), nullptr);

  ChunkOptions v5;
  v5.dataVersion = 5;
  ASSERT_TRUE(Load({a}, v5));
  // A version-5 record has no physics block. The create event is still found, so the event tables
  // are read from the right place.
  EXPECT_FALSE(Object_Get(0)->usesPhysics);
  EXPECT_NE(Object_Get(0)->GetOwnEvent(ev_create, 0), nullptr);
}

// Each object is parent of the one before it.  A chain that ends in a cycle
// is refused naming the first object whose parents run into it; the others
// load with every parent resolved.
TEST_F(ObjectChunkTest, LongParentChainsLoadUnlessTheyRunIntoACycle) {
  constexpr int32_t kCount = 3000;
  std::vector<std::string> names;
  // All names are built before any spec takes c_str, and the vector is not changed afterwards, so
  // the pointers stay valid.
  for (int32_t i = 0; i < kCount; ++i) names.push_back("o" + std::to_string(i));
  std::vector<ObjectSpec> chain;
  for (int32_t i = 0; i < kCount; ++i) {
    ObjectSpec o{names[static_cast<size_t>(i)].c_str()};
    // Object i names i + 1 as its parent, and the last object has none: 0 -> 1 -> ... -> 2999.
    o.parent = i + 1 < kCount ? i + 1 : -1;
    chain.push_back(o);
  }
  ChunkOptions plain;
  plain.typeCount = 0;
  ASSERT_TRUE(Load(chain, plain)) << console.Text();
  EXPECT_EQ(Object_Get(0)->parent, Object_Get(1));
  EXPECT_EQ(Object_Get(kCount - 1)->parent, nullptr);

  // The last two objects are each other's parent; an object without a
  // parent at the front does not count.
  chain.back().parent = kCount - 2;
  chain.front().parent = -1;
  console.Clear();
  // Object 0 now has no parent, 2998 and 2999 name each other, and 1 -> 2 -> ... -> 2998 runs into
  // that loop. Object 1 is therefore the first one named.
  EXPECT_FALSE(Load(chain, plain));
  EXPECT_NE(console.Text().find("the parents of object 1 form a cycle"), std::string::npos) << console.Text();
}

TEST_F(ObjectChunkTest, MalformedRecordsFailTheLoadWithALine) {
  struct Case {
    const char* what;
    std::function<bool(ObjectChunkTest*)> load;
    const char* line;
  } cases[] = {
      {"13 event types",
       [](ObjectChunkTest* t) {
         ChunkOptions o;
         o.typeCount = 13;
         return t->Load({ObjectSpec{"a"}}, o);
       },
       "bad event table"},
      {"event number 256",
       [](ObjectChunkTest* t) {
         ObjectSpec a{"a"};
         a.events = {{ev_keyboard, 256, "x = 1"}};
         return t->Load({a});
       },
       "bad event record"},
      {"negative event number",
       [](ObjectChunkTest* t) {
         ObjectSpec a{"a"};
         a.events = {{ev_alarm, -1, "x = 1"}};
         return t->Load({a});
       },
       "bad event record"},
      {"parent cycle",
       [](ObjectChunkTest* t) {
         ObjectSpec a{"a"}, b{"b"};
         a.parent = 1;
         b.parent = 0;
         return t->Load({a, b});
       },
       "form a cycle"},
      {"self parent",
       [](ObjectChunkTest* t) {
         ObjectSpec a{"a"};
         a.parent = 0;
         return t->Load({a});
       },
       "form a cycle"},
      {"huge point count",
       [](ObjectChunkTest* t) {
         ChunkOptions o;
         o.physicsPoints = 0;
         ObjectSpec a{"a"};
         bool ok = t->Load({a}, o);
         // Patch the point count of the only record to a value past the end.
         uint32_t record = 0;
         // The offset stored at body + 4 is taken as the start of the only record.
         t->image.ReadU32(t->body + 4, &record);
         std::vector<uint8_t> bytes(t->image.Data(), t->image.Data() + t->image.Size());
         const int32_t huge = 0x10000000;
         std::memcpy(&bytes[record + 64], &huge, 4);
         t->image.Assign(bytes);
         // The table is emptied before the patched image loads, so nothing from the first,
         // successful load remains.
         Object_Init();
         return ok && Object_Load(t->body, t->size, t->image);
       },
       "bad physics point count"},
  };
  for (const Case& c : cases) {
    console.Clear();
    EXPECT_FALSE(c.load(this)) << c.what;
    EXPECT_NE(console.Text().find(c.line), std::string::npos) << c.what << ": " << console.Text();
  }
  // A chunk that is cut short.
  ObjectSpec a{"a"};
  a.events = {{ev_step, 0, "x = 1"}};
  uint32_t body = 0, size = 0;
  g_DataVersion = 8;
  GameImage whole = BuildObjects({a}, ChunkOptions{}, &body, &size);
  // Cuts of 4, 11, 18 and so on bytes up to the whole size. The size passed is the part after
  // body, or 0 when the cut comes before body. The result is not checked.
  for (uint32_t cut = 4; cut < whole.Size(); cut += 7) {
    GameImage part;
    part.Assign(std::vector<uint8_t>(whole.Data(), whole.Data() + cut));
    Object_Init();
    Object_Load(body, cut > body ? cut - body : 0, part);  // must not crash
  }
}

}  // namespace
