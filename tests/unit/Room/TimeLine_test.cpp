// Timelines from the TMLN chunk: moment searches, clearing and deleting,
// and an instance's timeline run forwards, backwards and looping.
#include "RoomFixture.h"
#include "Run/Run_TimeLine.h"

namespace room_test {
namespace {

using world_test::Log;

struct TimeLineSpec {
  const char* name;
  std::vector<int32_t> times;  // each moment logs its time
};

// A TMLN chunk with code as text; a null spec leaves the slot empty.
std::vector<uint8_t> TimeLineChunk(const std::vector<const TimeLineSpec*>& lines) {
  // Layout: a count, then one offset per slot, 0 for an empty one; each record holds its name, the
  // moment count and a time and offset per moment; each moment's event holds 0, an offset pointing
  // just past itself, 60 zero bytes and the code written as a name.
  GameFileWriter w;
  w.BeginChunk("TMLN");
  w.I32(static_cast<int32_t>(lines.size()));
  std::vector<int> records;
  for (const TimeLineSpec* spec : lines) {
    // Labels are taken in this first loop so every slot offset can be written before its record is
    // placed.
    records.push_back(w.NewLabel());
    if (spec != nullptr) w.Offset(records.back()); else w.I32(0);
  }
  for (size_t i = 0; i < lines.size(); i++) {
    const TimeLineSpec* spec = lines[i];
    if (spec == nullptr) continue;
    w.Place(records[i]);
    w.Name(spec->name);
    w.I32(static_cast<int32_t>(spec->times.size()));
    std::vector<int> events;
    for (int32_t time : spec->times) {
      w.I32(time);
      events.push_back(w.NewLabel());
      w.Offset(events.back());
    }
    for (size_t m = 0; m < spec->times.size(); m++) {
      w.Place(events[m]);
      w.I32(0);
      int action = w.NewLabel();
      w.Offset(action);
      w.Place(action);
      w.Zeros(60);
      w.Name("log(" + std::to_string(spec->times[m]) + ");");
    }
  }
  w.EndChunk();
  return w.Finish(false);
}

class TimeLineTest : public RoomTest {
 protected:
  void Load(const std::vector<const TimeLineSpec*>& lines) {
    image.Assign(TimeLineChunk(lines));
    GameChunk chunk = FirstChunk(image);
    ASSERT_TRUE(TimeLine_Load(chunk.body, chunk.size, image));
    ASSERT_TRUE(TimeLine_Prepare()) << (g_LastError != nullptr ? g_LastError : "");
  }
  // Runs the instance's timeline for a number of steps; the log holds the
  // moments run, a '|' after each step.
  std::string Steps(CInstance* instance, int count) {
    Log().clear();
    for (int i = 0; i < count; i++) {
      TimeLine_StepInstance(instance);
      Log() += "|";
    }
    return Log();
  }
  GameImage image;
};

TEST_F(TimeLineTest, TableAndMomentSearches) {
  const TimeLineSpec spec{"tl_main", {0, 10, 20}};
  // The empty slot 0 still counts, so the table has two entries while slot 0 does not exist.
  Load({nullptr, &spec});
  EXPECT_EQ(TimeLine_Count(), 2);
  EXPECT_FALSE(TimeLine_Exists(0));
  EXPECT_EQ(TimeLine_Get(0), nullptr);
  EXPECT_STREQ(TimeLine_GetName(-1), "<undefined>");
  EXPECT_STREQ(TimeLine_GetName(1), "tl_main");
  EXPECT_EQ(TimeLine_Find("tl_main"), 1);
  // TimeLine_Add gives -1 here.
  EXPECT_EQ(TimeLine_Add(), -1);
  CTimeLine* line = TimeLine_Get(1);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(line->GetEvent(1), nullptr);
  EXPECT_EQ(line->GetEvent(3), nullptr);
  // An index of -1 reads as time 0.
  EXPECT_EQ(line->GetTime(-1), 0);

  struct Case {
    double position;
    int32_t atOrAfter, atOrBefore;
  };
  // With moments at 0, 10 and 20, position 5 lies between them, so the first at or after is index
  // 1 and the last at or before is 0; -5 has none before it (-1), and 25 gives 3, one past the
  // last index, for after.
  const Case cases[] = {{-5, 0, -1}, {0, 0, 0}, {5, 1, 0}, {10, 1, 1}, {19.5, 2, 1}, {20, 2, 2}, {25, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(line->FirstMomentAtOrAfter(c.position), c.atOrAfter);
    EXPECT_EQ(line->LastMomentAtOrBefore(c.position), c.atOrBefore);
  }
  EXPECT_EQ(line->FindMoment(10), 1);
  EXPECT_EQ(line->FindMoment(11), -1);
  // Clearing a time with no moment changes nothing; clearing 10 removes index 1 and the moment at
  // 20 moves down into it.
  line->ClearMoment(11);
  EXPECT_EQ(line->GetCount(), 3);
  line->ClearMoment(10);
  EXPECT_EQ(line->GetCount(), 2);
  EXPECT_EQ(line->GetTime(1), 20);
}

TEST_F(TimeLineTest, InstanceRunsMomentsForwardsBackwardsAndLooping) {
  const TimeLineSpec spec{"tl", {0, 10, 20}};
  const TimeLineSpec dense{"tl_dense", {7, 8, 9, 10, 11, 12, 13}};
  Load({&spec, &dense});
  CInstance* inst = room->AddInstance(0, 0, AddObject("obj"));
  inst->i_timelineindex = 0;
  inst->i_timelinerunning = 1;

  struct Case {
    const char* what;
    int32_t index;
    float position, speed;
    bool loop;
    int steps;
    const char* expected;
    float finalPosition;
  };
  // A forward step runs the moments from the position up to, but not including, position + speed,
  // then advances: from 19 at speed 1 the first step runs nothing, the second runs 20, and with
  // looping the position passes the end and wraps to 0, so the third runs 0 and ends at 1.
  // Backwards the lower end is excluded: from 1 at speed -1 the first step runs nothing and the
  // second runs 0, then wraps to the end time 20.
  const Case cases[] = {
      {"forwards", 0, 0, 1, false, 12, "0;||||||||||10;||", 12},
      {"several per step", 1, 8, 5, false, 1, "8;9;10;11;12;|", 13},
      {"looping wraps to 0", 0, 19, 1, true, 3, "|20;|0;|", 1},
      {"no loop runs past the end", 0, 19, 1, false, 3, "|20;||", 22},
      {"backwards", 0, 10, -1, false, 11, "10;||||||||||0;|", -1},
      {"backwards looping", 0, 1, -1, true, 2, "|0;|", 20},
      {"stopped", 0, 0, 0, false, 2, "||", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    inst->i_timelineindex = c.index;
    inst->i_timelineposition = c.position;
    inst->i_timelinespeed = c.speed;
    inst->i_timelineloop = c.loop ? 1 : 0;
    EXPECT_EQ(Steps(inst, c.steps), c.expected);
    EXPECT_EQ(inst->i_timelineposition, c.finalPosition);
  }

  inst->i_timelinerunning = 0;
  inst->i_timelineposition = 0;
  inst->i_timelinespeed = 1;
  EXPECT_EQ(Steps(inst, 1), "|") << "a timeline that is not running stays";
  EXPECT_EQ(inst->i_timelineposition, 0.0f);

  inst->i_timelinerunning = 1;
  // Any g_NewRoom other than -1 counts as a pending room change here; it is set back so later
  // steps are unaffected.
  g_NewRoom = 3;
  EXPECT_EQ(Steps(inst, 1), "|") << "no moment runs while a room change is pending";
  g_NewRoom = -1;
}

TEST_F(TimeLineTest, DeletingEmptiesTheSlotAndKeepsTheOtherIndices) {
  const TimeLineSpec a{"tl_a", {1}}, b{"tl_b", {2}}, c{"tl_c", {3}};
  Load({&a, &b, &c});
  // Deleting empties the slot only: a second delete of it and an index past the table both return
  // false, the count stays 3 and tl_c keeps index 2.
  EXPECT_TRUE(TimeLine_Delete(1));
  EXPECT_FALSE(TimeLine_Delete(1));
  EXPECT_FALSE(TimeLine_Delete(7));
  EXPECT_EQ(TimeLine_Count(), 3);
  EXPECT_EQ(TimeLine_Get(1), nullptr);
  EXPECT_EQ(TimeLine_Find("tl_b"), -1);
  EXPECT_EQ(TimeLine_Find("tl_c"), 2);
  EXPECT_EQ(TimeLine_Get(2)->GetTime(0), 3);
  // The remaining timelines are each freed once.
  TimeLine_FreeAll();
  EXPECT_EQ(TimeLine_Count(), 0);
}

TEST_F(TimeLineTest, MalformedRecordsFailWithALine) {
  GameFileWriter w;
  w.BeginChunk("TMLN");
  w.I32(1);
  int record = w.NewLabel();
  w.Offset(record);
  w.Place(record);
  w.Name("tl");
  w.I32(1000000);  // far more moments than the file holds
  w.EndChunk();
  image.Assign(w.Finish(false));
  GameChunk chunk = FirstChunk(image);
  console.Clear();
  // The load fails instead of reading a million moments, and reports why on the console.
  EXPECT_FALSE(TimeLine_Load(chunk.body, chunk.size, image));
  EXPECT_NE(console.Text().find("Bad game data: "), std::string::npos);
}

}  // namespace
}  // namespace room_test
