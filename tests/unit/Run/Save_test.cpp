// Saved games: the state comes back after a load in the next step; a
// damaged saved game is refused whole and changes nothing; a second load in
// one step is ignored without leaving a buffer behind.
#include <cstring>
#include <filesystem>

#include "../IO/FileRootsFixture.h"
#include "Run/Run_InstanceWorld.h"
#include "RunFixture.h"

namespace run_test {
namespace {

class SaveTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    object = AddObject("thing");
    SetEvent(object, ev_step, 0, "log('step', id, x, hp)");
    Object_BuildEventLists();
    CInstance* first = Add(object, 10, 20);
    Add(object, 30, 40);
    Run("hp = 3", first);
    Run("global.level = 'two'", first);
    g_Score = 250;
    g_Lives = 2;
    Run_SetCaption(&g_CaptionScore, "Points: ");
    g_LastInstanceId = 100002;
  }

  // The saved game as bytes, exactly as long as written.
  std::vector<uint8_t> Save() {
    const int32_t id = Buffer_Create(64, eBuffer_Grow, 1);
    EXPECT_TRUE(Run_SaveGameBuffer(id));
    IBuffer* buffer = Buffer_Get(id);
    std::vector<uint8_t> bytes(buffer->data, buffer->data + buffer->position);
    Buffer_Delete(id);
    return bytes;
  }

  // Queues the bytes as a fixed buffer and runs the load of the next step.
  bool Load(const std::vector<uint8_t>& bytes) {
    const int32_t id = Buffer_Create(static_cast<int32_t>(bytes.size()), eBuffer_Fixed, 1);
    std::memcpy(Buffer_Get(id)->data, bytes.data(), bytes.size());
    EXPECT_TRUE(Run_LoadGameBuffer(id));
    const bool restored = Run_PerformQueuedLoad();
    room = g_CurrentRoom;  // the fixture deletes whichever room is current
    Buffer_Delete(id);
    return restored;
  }

  std::string StepLog() {
    log.clear();
    Run_StepEvents(0);
    return log;
  }

  // Offset of the first place where the 32-bit value occurs.
  static size_t Find(const std::vector<uint8_t>& bytes, int32_t value, size_t from = 0) {
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
      if (std::memcmp(&bytes[i], &value, 4) == 0) return i;
    return bytes.size();
  }

  int32_t object = -1;
};

TEST_F(SaveTest, SaveChangeLoadBringsTheStateBack) {
  const std::vector<uint8_t> saved = Save();
  const std::string before = StepLog();
  EXPECT_EQ(before, "step,100001,10,3;step,100002,30,0;");

  g_Score = 0;
  g_Lives = 9;
  Run_SetCaption(&g_CaptionScore, nullptr);
  Run("global.level = 'one'; with (all) { x = 99; hp = -1 }; instance_create(0, 0, object_index)", room->activeHead);
  Run_FlushPendingChanges();

  ASSERT_TRUE(Load(saved));
  EXPECT_EQ(StepLog(), before);
  EXPECT_EQ(g_Score, 250);
  EXPECT_EQ(g_Lives, 2);
  EXPECT_STREQ(g_CaptionScore, "Points: ");
  EXPECT_EQ(g_LastInstanceId, 100002);
  EXPECT_EQ(room->activeCount, 2);
  EXPECT_NE(g_InstanceIdHash.Find(100002), nullptr);
  CInstance self(0, 0, 0, 0, false);
  log.clear();
  Run("log(global.level)", &self);
  EXPECT_EQ(log, "two;");
}

TEST_F(SaveTest, ADamagedSavedGameIsRefusedAndChangesNothing) {
  const std::vector<uint8_t> saved = Save();
  ASSERT_TRUE(Load(saved));  // the undamaged bytes load
  const std::string before = StepLog();

  // The globals' variable count follows the 90-byte run-state record.
  const size_t globals = 90;
  const size_t slots = Find(saved, 100002) - 4;
  const size_t instance = Find(saved, 100001, slots);
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
    size_t length;
  };
  const Case cases[] = {
      {"other version", 0, 849, saved.size()},
      {"current room past the slots", 8, 5, saved.size()},
      {"negative variable count", globals, -1, saved.size()},
      {"variable count beyond the data", globals, 1 << 28, saved.size()},
      {"room slot count beyond the data", slots, 1 << 20, saved.size()},
      {"instance of an object that does not exist", instance + 4, 77, saved.size()},
      {"cut inside the run state", 0, 850, 40},
      {"cut inside the globals", 0, 850, globals + 6},
      {"cut one byte short", 0, 850, saved.size() - 1},
      {"empty", 0, 850, 0},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(k.length));
    if (k.offset + 4 <= bytes.size()) std::memcpy(&bytes[k.offset], &k.value, 4);
    const int32_t score = g_Score = 7;
    CRoom* current = g_CurrentRoom;
    if (bytes.empty()) bytes.push_back(0);
    EXPECT_FALSE(Load(bytes)) << k.what;
    EXPECT_EQ(g_CurrentRoom, current) << k.what;
    EXPECT_EQ(g_Score, score) << k.what;
    EXPECT_EQ(StepLog(), before) << k.what;
  }
}

// A saved game laid out byte by byte elsewhere (the fuzz seed) loads.
TEST_F(SaveTest, AHandWrittenSavedGameLoads) {
  FILE* f = std::fopen(BRICKLOOM_SOURCE_DIR "/tests/fuzz/corpus/savedgame/one_room.bin", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes(4096);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(g_Score, 10);
  EXPECT_EQ(g_StepCount, 5);
  ASSERT_EQ(room->activeCount, 1);
  EXPECT_EQ(room->activeHead->i_id, 100001);
  EXPECT_FLOAT_EQ(room->activeHead->i_y, 20);
  EXPECT_EQ(StepLog(), "step,100001,10,0;");
}

class SaveFileTest : public SaveTest {
 protected:
  void SetUp() override {
    roots.SetUpRoots();
    SaveTest::SetUp();
  }
  void TearDown() override {
    SaveTest::TearDown();
    roots.TearDownRoots();
  }
  struct Roots : FileRootsTest {
    void SetUpRoots() { SetUp(); }
    void TearDownRoots() { TearDown(); }
    void TestBody() override {}
  } roots;
};

TEST_F(SaveFileTest, GameLoadIsQueuedAndASecondOneLeavesNoBuffer) {
  CInstance* first = room->activeHead;
  Run("game_save('slot.sav'); score = 1; log(game_load('slot.sav')); game_load('slot.sav')", first);
  EXPECT_EQ(log, "-1;");
  EXPECT_NE(console.Text().find("WARNING: Load game being ignored due to load game already queued\n"),
            std::string::npos);
  EXPECT_EQ(g_Score, 1);  // nothing is restored before the next step
  int32_t buffers = 0;
  for (int32_t i = 0; i < g_BufferCount; ++i) buffers += Buffer_Get(i) != nullptr;
  EXPECT_EQ(buffers, 1);

  EXPECT_TRUE(Run_PerformQueuedLoad());
  room = g_CurrentRoom;
  EXPECT_EQ(g_Score, 250);
  EXPECT_EQ(g_LoadGameTempBuffer, -1);
  for (int32_t i = 0; i < g_BufferCount; ++i) EXPECT_EQ(Buffer_Get(i), nullptr);
  EXPECT_FALSE(Run_PerformQueuedLoad());  // nothing queued any more
}

TEST_F(SaveFileTest, AMissingFileFailsTheLoad) {
  CInstance self(0, 0, 0, 0, false);
  Run("game_load('none.sav'); game_save(1)", &self);
  EXPECT_FALSE(Run_PerformQueuedLoad());
  EXPECT_EQ(g_Score, 250);
  EXPECT_FALSE(std::filesystem::exists("1"));
}

}  // namespace
}  // namespace run_test
