// The achievement-post cache: its file in the save area (whole, over the
// limit, cut off, unreadable) and its state machine driven by a fake online
// layer that records what it was handed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "Function/AchievementCache.h"
#include "TestSupport.h"

namespace {

// One cache record as the tests write it. Encode lays each record out as a 4-byte little-endian
// kind, the name bytes, a zero byte, then the value as 4 little-endian bytes. For example, {1,
// "ab", 2} becomes 01 00 00 00 'a' 'b' 00 02 00 00 00, which is 11 bytes.
struct Record {
  uint32_t kind;
  std::string name;
  int32_t value;
};

std::string Encode(const std::vector<Record>& records) {
  std::string bytes;
  auto word = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += char(v >> (8 * i));
  };
  for (const Record& r : records) {
    word(r.kind);
    bytes += r.name;
    bytes += '\0';
    word(static_cast<uint32_t>(r.value));
  }
  return bytes;
}

// Shared log of every call handed to the fake poster, one line per call; SetUp empties it before
// each test.
std::vector<std::string> g_Handed;

// Both fakes return 0 and only record the call; which one is used for a kind is what the tests
// check.
int32_t FakeScore(int32_t kind, const char* name, int32_t value) {
  g_Handed.push_back("score " + std::to_string(kind) + " " + name + " " + std::to_string(value));
  return 0;
}
int32_t FakeAchievement(int32_t kind, const char* name, int32_t value) {
  g_Handed.push_back("achievement " + std::to_string(kind) + " " + name + " " + std::to_string(value));
  return 0;
}
const AchievementCachePoster kFake = {FakeScore, FakeAchievement};

class AchievementCacheTest : public FileRootsTest {
 protected:
  void SetUp() override {
    FileRootsTest::SetUp();
    // The queue is cleared, set offline and given the fake poster before each test, so no test
    // starts with entries or posts left from the one before.
    AchievementCache_Init();
    AchievementCache_Clear();
    AchievementCache_SetOnline(false);
    AchievementCache_SetPoster(&kFake);
    g_Handed.clear();
  }
  void TearDown() override {
    AchievementCache_Clear();
    AchievementCache_SetOnline(false);
    // The poster is removed so that later tests cannot call into these fakes and their shared log.
    AchievementCache_SetPoster(nullptr);
    FileRootsTest::TearDown();
  }
  std::string CachePath() const { return SaveDir() + "achievementcache.dat"; }
  std::string FileBytes() const { return ReadFile(CachePath()); }
  void WriteCache(const std::string& bytes) { WriteFile(CachePath(), bytes); }

  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    AchievementCacheEntry e;
    // Reads entries from index 0 until AchievementCache_Get refuses an index, which gives the
    // queue in order.
    for (int32_t i = 0; AchievementCache_Get(i, &e); ++i) names.push_back(e.name);
    return names;
  }
  // Runs the state machine n times.
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) AchievementCache_Process();
  }
};

TEST_F(AchievementCacheTest, WholeFileLoadsInOrderAndIsWrittenBackUnchanged) {
  const std::string bytes = Encode({{1, "highscores", 1200}, {2, "first_blood", 100}, {3, "", -5}, {7, "odd", 0}});
  WriteCache(bytes);
  AchievementCache_Load();
  ASSERT_EQ(AchievementCache_Count(), 4);
  AchievementCacheEntry e;
  ASSERT_TRUE(AchievementCache_Get(2, &e));
  EXPECT_EQ(e.kind, 3);
  EXPECT_STREQ(e.name, "");
  EXPECT_EQ(e.value, -5);
  ASSERT_TRUE(AchievementCache_Get(3, &e));  // an unknown kind loads as it is
  EXPECT_EQ(e.kind, 7);
  EXPECT_FALSE(AchievementCache_Get(4, &e));
  // Offline nothing is posted, and the file survives the run byte for byte.
  Steps(5);
  EXPECT_TRUE(g_Handed.empty());
  AchievementCache_Save();
  EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(AchievementCacheTest, NoFileLoadsNothingAndSavingWritesAnEmptyFile) {
  AchievementCache_Load();
  EXPECT_EQ(AchievementCache_Count(), 0);
  AchievementCache_Save();
  struct stat st {};
  ASSERT_EQ(stat(CachePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

TEST_F(AchievementCacheTest, RecordsBeyondTheLimitAreDroppedFromTheFile) {
  std::vector<Record> records;
  for (int i = 0; i < 2100; ++i) records.push_back({1, "lb" + std::to_string(i), i});
  WriteCache(Encode(records));
  AchievementCache_Load();
  // Of 2100 records in the file, only the first 2049 are loaded, and the file is rewritten to hold
  // just those.
  EXPECT_EQ(AchievementCache_Count(), 2049);
  records.resize(2049);
  EXPECT_EQ(FileBytes(), Encode(records));
  // A post from the platform is dropped while the queue is over the limit.
  AchievementCache_Post(2, "late", 1);
  EXPECT_EQ(AchievementCache_Count(), 2049);
}

TEST_F(AchievementCacheTest, CutOffRecordsAreDroppedAndTheWholeOnesKept) {
  const std::string whole = Encode({{1, "alpha", 1}, {2, "beta", 2}});
  const std::string next = Encode({{4, "gamma", 3}});
  // Cut inside the kind, inside the name (no zero byte) and inside the value.
  for (size_t cut : {size_t(2), size_t(6), next.size() - 1}) {
    AchievementCache_Clear();
    WriteCache(whole + next.substr(0, cut));
    AchievementCache_Load();
    EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "beta"})) << "cut at " << cut;
    EXPECT_EQ(FileBytes(), whole) << "cut at " << cut;
  }
  // Bytes that hold no whole record add nothing and leave the file alone.
  AchievementCache_Clear();
  // A kind followed by an unterminated name forms no record, and unlike the cuts above the file is
  // not rewritten.
  WriteCache(std::string("\x01\x00\x00\x00zz", 6));
  AchievementCache_Load();
  EXPECT_EQ(AchievementCache_Count(), 0);
  EXPECT_EQ(FileBytes().size(), 6u);
}

TEST_F(AchievementCacheTest, UnreadableFileStartsAnEmptyCache) {
  // A directory at the file's path makes both reading and writing the cache file fail.
  std::filesystem::create_directories(CachePath());  // a folder where the file belongs
  AchievementCache_Load();
  EXPECT_EQ(AchievementCache_Count(), 0);
  AchievementCache_Add(1, "kept in memory", 5);  // the write fails, the queue keeps the post
  EXPECT_EQ(AchievementCache_Count(), 1);
}

TEST_F(AchievementCacheTest, PostLoadsTheFileFirstWhenTheQueueIsEmpty) {
  WriteCache(Encode({{2, "from_file", 9}}));
  AchievementCache_Post(1, "new", 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"from_file", "new"}));
  // The file's record comes first and the new post is added after it, and the file is rewritten
  // with both.
  EXPECT_EQ(FileBytes(), Encode({{2, "from_file", 9}, {1, "new", 3}}));
}

TEST_F(AchievementCacheTest, AcceptedPostsLeaveOneStepAfterTheReportAndTheNextFollows) {
  AchievementCache_Add(1, "board", 500);
  AchievementCache_Add(3, "medal", 1);
  AchievementCache_SetOnline(true);

  Steps(1);  // the head goes to the platform
  EXPECT_EQ(g_Handed, (std::vector<std::string>{"score 1 board 500"}));
  EXPECT_EQ(AchievementCache_State(), ACHIEVEMENT_POSTING);
  Steps(3);  // nothing more until the platform answers
  EXPECT_EQ(g_Handed.size(), 1u);

  AchievementCache_SetPostResult(ACHIEVEMENT_POSTED);
  // After the platform reports success, one step removes the head and rewrites the file; the next
  // post is handed over only on the following step.
  Steps(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"medal"}));
  EXPECT_EQ(FileBytes(), Encode({{3, "medal", 1}}));
  EXPECT_EQ(g_Handed.size(), 1u);
  Steps(1);
  EXPECT_EQ(g_Handed.back(), "achievement 3 medal 1");
  AchievementCache_SetPostResult(ACHIEVEMENT_POSTED);
  Steps(1);
  EXPECT_EQ(AchievementCache_Count(), 0);
  EXPECT_EQ(FileBytes(), "");
}

TEST_F(AchievementCacheTest, FailedPostGoesToTheBackAndHoldsPostingForSixHundredSteps) {
  AchievementCache_Add(2, "A", 1);
  AchievementCache_Add(2, "B", 2);
  AchievementCache_SetOnline(true);
  Steps(1);
  AchievementCache_SetPostResult(ACHIEVEMENT_FAILED);
  // The failed head moves to the back of the queue, the file is rewritten in the new order and the
  // state becomes waiting.
  Steps(1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(FileBytes(), Encode({{2, "B", 2}, {2, "A", 1}}));
  EXPECT_EQ(AchievementCache_State(), ACHIEVEMENT_WAITING);
  // 600 steps counting down, one step back to idle, then B is handed over.
  Steps(600);
  EXPECT_EQ(AchievementCache_State(), ACHIEVEMENT_WAITING);
  Steps(1);
  EXPECT_EQ(AchievementCache_State(), ACHIEVEMENT_IDLE);
  EXPECT_EQ(g_Handed.size(), 1u);
  Steps(1);
  EXPECT_EQ(g_Handed.back(), "achievement 2 B 2");
}

TEST_F(AchievementCacheTest, InvalidKindAtTheHeadIsRemovedAndPostingWaits) {
  AchievementCache_Add(7, "bad", 0);
  AchievementCache_Add(4, "good", 8);
  AchievementCache_SetOnline(true);
  // Kind 7 is removed without being handed over, and the wait is set to 600 steps.
  Steps(1);
  EXPECT_TRUE(g_Handed.empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"good"}));
  EXPECT_EQ(FileBytes(), Encode({{4, "good", 8}}));
  EXPECT_EQ(AchievementCache_Wait(), 600);
  // The 600 countdown steps plus one step back to idle hand over nothing; posting happens on the
  // step after.
  Steps(601);
  EXPECT_TRUE(g_Handed.empty());
  Steps(1);
  EXPECT_EQ(g_Handed, (std::vector<std::string>{"score 4 good 8"}));
}

TEST_F(AchievementCacheTest, PlatformPostOperationsWriteTheirConsoleLines) {
  // With no fake poster installed, posts take the path that writes the console lines checked
  // below.
  AchievementCache_SetPoster(nullptr);
  AchievementCache_Add(1, "table", 10);
  AchievementCache_Add(2, "badge", 1);
  AchievementCache_SetOnline(true);
  ConsoleCapture console;
  Steps(1);
  AchievementCache_SetPostResult(ACHIEVEMENT_POSTED);
  Steps(2);
  EXPECT_EQ(console.Text(), "Post High Score table\nPost Achievement badge\n");
}

}  // namespace
