// Paths: the polylines of straight and smooth, open and closed paths, the
// queries and edits on them, the path table with its PATH records, and
// instances following paths with every end action.
#include <cmath>
#include <cstring>

#include "MotionFixture.h"
#include "Support/Runner_GameImage.h"

namespace motion_test {
namespace {

std::string Curve(const CPath& p) {
  std::string text;
  char buffer[96];
  for (int32_t i = 0; i < p.CurveCount(); ++i) {
    const PathCurvePoint& c = p.CurvePoint(i);
    std::snprintf(buffer, sizeof(buffer), "%g,%g@%g ", c.x, c.y, c.distance);
    text += buffer;
  }
  return text;
}

CPath Make(std::initializer_list<PathPoint> points, int32_t kind, bool closed, int32_t precision = 4) {
  CPath p;
  for (const PathPoint& q : points) p.AddPoint(q.x, q.y, q.speed);
  p.SetKind(kind);
  p.SetClosed(closed);
  p.SetPrecision(precision);
  return p;
}

TEST(PathTest, StraightPathsRunThroughTheirPointsAndBackWhenClosed) {
  CPath open = Make({{0, 0, 100}, {100, 0, 50}}, 0, false);
  EXPECT_EQ(Curve(open), "0,0@0 100,0@100 ");
  EXPECT_EQ(open.GetLength(), 100.0f);
  CPath closed = Make({{0, 0, 100}, {100, 0, 50}}, 0, true);
  EXPECT_EQ(Curve(closed), "0,0@0 100,0@100 0,0@200 ");
  struct Case {
    const CPath* path;
    float fraction, x, y, speed;
  } cases[] = {
      {&open, 0.25f, 25, 0, 87.5f}, {&open, -1, 0, 0, 100},       {&open, 2, 100, 0, 50},
      {&closed, 0.25f, 50, 0, 75},  {&closed, 0.75f, 50, 0, 75}, {&closed, 1, 0, 0, 100},
  };
  for (const Case& c : cases) {
    float x, y, s;
    c.path->GetPositionAt(c.fraction, &x, &y, &s);
    EXPECT_FLOAT_EQ(x, c.x) << c.fraction;
    EXPECT_FLOAT_EQ(y, c.y) << c.fraction;
    EXPECT_FLOAT_EQ(s, c.speed) << c.fraction;
  }
  CPath empty;
  EXPECT_EQ(empty.GetX(0.5f), 0.0f);
  EXPECT_EQ(empty.GetY(0.5f), 0.0f);
  EXPECT_EQ(empty.GetSpeed(0.5f), 100.0f);
  EXPECT_EQ(empty.GetLength(), 0.0f);
}

TEST(PathTest, SmoothPathsHoldMidpointsOfTheQuadraticCurves) {
  // Two points: the straight line.
  EXPECT_EQ(Curve(Make({{0, 0, 100}, {100, 0, 100}}, 1, false)), "0,0@0 100,0@100 ");
  // Three points: the first point, midpoints of the curve from (50, 0) to
  // (100, 50) with control (100, 0), the last point.
  CPath p = Make({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1, false, 1);
  EXPECT_EQ(Curve(p).substr(0, 17), "0,0@0 87.5,12.5@8");
  EXPECT_EQ(p.CurveCount(), 3);
  p.SetPrecision(4);
  EXPECT_EQ(p.CurvePoint(0).x, 0.0f);
  EXPECT_EQ(p.CurvePoint(p.CurveCount() - 1).y, 100.0f);
  for (int32_t i = 1; i + 1 < p.CurveCount(); ++i) {
    // Every inner point lies on the curve B(t) = (50+100t-50t^2, 50t^2).
    const PathCurvePoint& c = p.CurvePoint(i);
    const float t = std::sqrt(c.y / 50.0f);
    EXPECT_NEAR(c.x, 50 + 100 * t - 50 * t * t, 1e-3) << i;
  }
  EXPECT_GT(p.CurveCount(), 8);
  // Precision 0 smooths nothing: an open path is its end points, a closed
  // one has no curve at all.
  EXPECT_EQ(Curve(Make({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1, false, 0)), "0,0@0 100,100@141.421 ");
  EXPECT_EQ(Curve(Make({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, 1, true, 0)), "");
  // Closed: every segment wraps round, and the first point comes again.
  CPath ring = Make({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, 1, true, 2);
  EXPECT_EQ(ring.CurvePoint(0).x, ring.CurvePoint(ring.CurveCount() - 1).x);
  EXPECT_EQ(ring.CurvePoint(0).y, ring.CurvePoint(ring.CurveCount() - 1).y);
}

TEST(PathTest, SettersClampAndEditsRebuild) {
  CPath p = Make({{0, 0, 100}, {10, 0, 100}}, 0, false);
  p.SetPrecision(12);
  EXPECT_EQ(p.GetPrecision(), 8);
  p.SetPrecision(-1);
  EXPECT_EQ(p.GetPrecision(), 0);
  p.SetKind(5);
  EXPECT_EQ(p.GetKind(), 0);
  p.InsertPoint(1, 5, 5, 100);
  p.InsertPoint(9, 1, 1, 1);  // out of range: ignored
  p.ChangePoint(0, -5, 0, 100);
  p.DeletePoint(-1);
  EXPECT_EQ(Curve(p), "-5,0@0 5,5@11.1803 10,0@18.2514 ");
  EXPECT_EQ(p.GetPoint(7)->speed, 1.0f);  // the shared point out of range
  p.Clear();
  EXPECT_FLOAT_EQ(p.GetLength(), 18.251407f);  // kept until the next rebuild
  EXPECT_EQ(p.GetX(0.5f), 0.0f);
  EXPECT_EQ(p.GetSpeed(0.5f), 100.0f);
}

TEST(PathTest, TransformsWorkAboutTheCentreOfThePointsBox) {
  auto points = [](const CPath& p) {
    std::string text;
    char buffer[64];
    for (int32_t i = 0; i < p.GetNumber(); ++i) {
      std::snprintf(buffer, sizeof(buffer), "%g,%g ", std::round(p.GetPoint(i)->x * 1000) / 1000,
                    std::round(p.GetPoint(i)->y * 1000) / 1000);
      text += buffer;
    }
    return text;
  };
  struct Case {
    void (*edit)(CPath&);
    const char* expected;
  } cases[] = {
      {[](CPath& p) { p.Shift(1, 2); }, "1,2 11,2 11,22 "},
      {[](CPath& p) { p.Mirror(); }, "10,0 0,0 0,20 "},
      {[](CPath& p) { p.Flip(); }, "0,20 10,20 10,0 "},
      {[](CPath& p) { p.Rotate(90); }, "-5,15 -5,5 15,5 "},  // counter-clockwise on screen
      {[](CPath& p) { p.Rescale(2, 0.5f); }, "-5,5 15,5 15,15 "},
      {[](CPath& p) { p.Reverse(); }, "10,20 10,0 0,0 "},
      {[](CPath& p) { p.Append(&p); }, "0,0 10,0 10,20 0,0 10,0 10,20 "},
  };
  for (const Case& c : cases) {
    CPath p = Make({{0, 0, 100}, {10, 0, 100}, {10, 20, 100}}, 0, false);
    c.edit(p);
    EXPECT_EQ(points(p), c.expected);
  }
  float cx, cy;
  CPath().GetCentre(&cx, &cy);
  EXPECT_EQ(cx, 0.0f);
}

// --- The table and the PATH chunk ---------------------------------------------

class PathTableTest : public MotionTest {};

// A chunk body at offset 8 of an image: the offset list, then the records.
struct ChunkImage {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void At(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  }
};

// One path "pth_a" (straight, open, two points), an absent slot, and a
// record whose fields the case may spoil.
ChunkImage PathChunk(int32_t count, int32_t pointsField, uint32_t nameField) {
  ChunkImage c;
  c.U32(3);
  const size_t offsets = c.bytes.size();
  c.U32(0);
  c.U32(0);
  c.U32(0);
  const uint32_t name = static_cast<uint32_t>(c.bytes.size());
  for (char ch : std::string("pth_a")) c.bytes.push_back(static_cast<uint8_t>(ch));
  c.bytes.push_back(0);
  while (c.bytes.size() % 4 != 0) c.bytes.push_back(0);
  c.At(offsets, static_cast<uint32_t>(c.bytes.size()));
  for (uint32_t v : {name, 0u, 0u, 4u, 2u}) c.U32(v);
  for (float f : {0.0f, 0.0f, 100.0f, 50.0f, 0.0f, 100.0f}) c.F32(f);
  c.At(offsets + 8, static_cast<uint32_t>(c.bytes.size()));
  for (uint32_t v : {nameField, 1u, 1u, 4u, static_cast<uint32_t>(count)}) c.U32(v);
  for (int32_t i = 0; i < pointsField; ++i) c.F32(static_cast<float>(i));
  return c;
}

TEST_F(PathTableTest, PathRecordsLoadAndMalformedOnesAreRefused) {
  {
    ChunkImage c = PathChunk(2, 6, 0);
    GameImage image(c.bytes);
    ASSERT_TRUE(Path_Load(8, static_cast<uint32_t>(c.bytes.size() - 8), image));
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_STREQ(Path_GetName(0), "pth_a");
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(1), "<undefined>");
    EXPECT_EQ(Path_Find("pth_a"), 0);
    EXPECT_FLOAT_EQ(Path_Get(0)->GetLength(), 50.0f);
    EXPECT_EQ(Path_Get(2)->GetKind(), 1);
    EXPECT_TRUE(Path_Get(2)->GetClosed());
    EXPECT_EQ(Eval("pth_a", Add(AddObject("o"), 0, 0)), "0");  // the name is a constant
  }
  struct Bad {
    int32_t count, points;
    uint32_t name;
  } bad[] = {
      {3, 6, 0},           // the points run past the end of the file
      {-1, 0, 0},          // a negative count
      {0x7FFFFFFF, 6, 0},  // a count whose size overflows
      {1, 3, 0xFFFFFF0},   // a name outside the file
  };
  for (const Bad& b : bad) {
    ChunkImage c = PathChunk(b.count, b.points, b.name);
    GameImage image(c.bytes);
    console.Clear();
    EXPECT_FALSE(Path_Load(8, static_cast<uint32_t>(c.bytes.size() - 8), image)) << b.count;
    EXPECT_NE(console.Text().find("path 2:"), std::string::npos) << console.Text();
  }
  // A record that does not fit at all.
  ChunkImage c = PathChunk(0, 0, 0);
  c.bytes.resize(c.bytes.size() - 4);
  GameImage image(c.bytes);
  EXPECT_FALSE(Path_Load(8, static_cast<uint32_t>(c.bytes.size() - 8), image));
}

TEST_F(PathTableTest, TheTableAddsDuplicatesAssignsAndDeletes) {
  for (int i = 0; i < 5; ++i) Path_Add();
  EXPECT_EQ(Path_Add(), 5);
  EXPECT_STREQ(Path_GetName(5), "__newpath5");
  Path_Get(2)->AddPoint(3, 4, 100);
  EXPECT_EQ(Path_Duplicate(2), 6);
  EXPECT_EQ(Path_Get(6)->GetNumber(), 1);
  EXPECT_EQ(Path_Duplicate(99), -1);
  EXPECT_FALSE(Path_Assign(3, 3));
  EXPECT_NE(console.Text().find("ERROR: Can not assign a path to itself!"), std::string::npos);
  EXPECT_TRUE(Path_Delete(3));
  EXPECT_FALSE(Path_Delete(3));
  EXPECT_TRUE(Path_Assign(3, 2));  // an empty slot receives a new path
  EXPECT_EQ(Path_Get(3)->GetNumber(), 1);
  EXPECT_STREQ(Path_GetName(3), "<undefined>");  // without a name
  EXPECT_EQ(Path_Find("__newpath3"), -1);
}

// --- Following a path ----------------------------------------------------------

class PathFollowTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    line = Path_Add();
    Path_Get(line)->SetClosed(false);
    Path_Get(line)->AddPoint(0, 0, 100);
    Path_Get(line)->AddPoint(100, 0, 100);
    follower = AddObject("follower");
    SetEvent(follower, ev_other, 8, "log('end')");
    Object_BuildEventLists();
    i = Add(follower, 10, 20);
  }
  // Runs the motion phase n times.
  void Steps(int n) {
    for (int k = 0; k < n; ++k) {
      i->i_pathpositionprevious = i->i_pathposition;
      Run_MoveInstances(true);
    }
  }
  int32_t line = 0, follower = 0;
  CInstance* i = nullptr;
};

TEST_F(PathFollowTest, StartingAnchorsThePathAtTheInstanceOrMovesItThere) {
  Run("path_start(" + std::to_string(line) + ", 4, 0, false)", i);
  EXPECT_EQ(i->i_pathindex, line);
  EXPECT_FLOAT_EQ(i->i_x, 10);  // relative: no jump
  Steps(1);
  EXPECT_FLOAT_EQ(i->i_pathposition, 0.04f);
  EXPECT_FLOAT_EQ(i->i_x, 14);
  EXPECT_FLOAT_EQ(i->i_y, 20);
  // Direction shows the travel; the speeds read 0.
  EXPECT_EQ(i->i_speed, 0.0f);
  EXPECT_EQ(i->i_hspeed, 0.0f);
  EXPECT_FLOAT_EQ(i->i_direction, 0.0f);
  Run("path_start(" + std::to_string(line) + ", 4, 0, true)", i);
  EXPECT_FLOAT_EQ(i->i_x, 0);  // absolute: at the first point
  EXPECT_FLOAT_EQ(i->i_y, 0);
  i->i_pathscale = 2;
  Steps(1);
  EXPECT_FLOAT_EQ(i->i_pathposition, 0.02f);
  EXPECT_FLOAT_EQ(i->i_x, 4);
  Run("path_end()", i);
  EXPECT_EQ(i->i_pathindex, -1);
  EXPECT_FLOAT_EQ(i->i_x, 4);
  i->StartPath(line, 4, -1, 0, true, 0);  // a negative scale: not followed, but stored
  EXPECT_EQ(i->i_pathindex, -1);
  EXPECT_EQ(i->i_pathscale, -1.0f);
  Run("path_start(999, 4, 0, true)", i);
  EXPECT_EQ(i->i_pathindex, -1);
}

TEST_F(PathFollowTest, EveryEndActionAtTheEndOfThePath) {
  // Four steps of 0.3 from the start pass the end once, in the last step.
  struct Case {
    int32_t action;
    float speed;
    float position, x, pathspeed;
    int32_t index;  // path_index afterwards (0: still the path)
  } cases[] = {
      {0, 30, 1, 100, 30, -1},
      {1, 30, 0.2f, 20, 30, 0},
      {2, 30, 0.2f, 120, 30, 0},   // the origin moves on by the path's own offset
      {3, 30, 0.8f, 80, -30, 0},   // turned back
      {7, 30, 1, 100, 30, -1},     // unknown actions stop
      {0, -30, 1, 100, -30, -1},   // backwards past 0: stops at the end point
      {1, -30, 0.8f, 80, -30, 0},
      {3, -30, 0.2f, 20, 30, 0},
  };
  for (const Case& c : cases) {
    log.clear();
    i->SetPosition(0, 0);
    i->StartPath(line, c.speed, 1, 0, true, c.action);
    Steps(3);
    EXPECT_EQ(log, "") << c.action << " " << c.speed;
    Steps(1);
    EXPECT_EQ(log, "end;") << c.action << " " << c.speed;
    EXPECT_NEAR(i->i_pathposition, c.position, 1e-5) << c.action << " " << c.speed;
    EXPECT_NEAR(i->i_x, c.x, 1e-3) << c.action << " " << c.speed;
    EXPECT_EQ(i->i_pathspeed, c.pathspeed);
    EXPECT_EQ(i->i_pathindex, c.index == -1 ? -1 : line);
  }
}

TEST_F(PathFollowTest, DeletingAPathStopsItsFollowers) {
  i->StartPath(line, 4, 1, 0, true, 1);
  Steps(1);
  EXPECT_TRUE(Path_Delete(line));
  EXPECT_EQ(i->i_pathindex, -1);
  const float x = i->i_x;
  // A new path in the same slot is not picked up.
  const int32_t other = Path_Add();
  Path_Get(other)->AddPoint(0, 0, 100);
  Path_Get(other)->AddPoint(0, 100, 100);
  EXPECT_TRUE(Path_Assign(line, other));
  Steps(2);
  EXPECT_EQ(i->i_x, x);
}

}  // namespace
}  // namespace motion_test
