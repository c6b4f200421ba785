// Motion planning: grids and their searches, linear and potential-field
// steps and paths, and their built-ins.
#include <cmath>
#include <queue>

#include "MotionFixture.h"

namespace motion_test {
namespace {

std::string Points(const CPath* p) {
  std::string text;
  char buffer[64];
  for (int32_t i = 0; i < p->GetNumber(); ++i) {
    std::snprintf(buffer, sizeof(buffer), "%g,%g ", p->GetPoint(i)->x, p->GetPoint(i)->y);
    text += buffer;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

class PlanningTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    MakeSprite(0, 10, 10);
    walker = AddShaped("walker", 0);
    wall = AddShaped("wall", 0, true);
    crate = AddShaped("crate", 0, true);
    path = Path_Add();
  }
  CPath* P() { return Path_Get(path); }
  int32_t walker = 0, wall = 0, crate = 0, path = 0;
};

TEST_F(PlanningTest, OpenGridPathsPreferLeftThenUpWhenTracingBack) {
  const int32_t g = Motion_Grid_Create(0, 0, 3, 3, 32, 32);
  ASSERT_TRUE(Motion_Grid_Path(g, P(), 16, 16, 80, 80, false));
  EXPECT_EQ(Points(P()), "16,16 16,48 16,80 48,80 80,80");
  EXPECT_FALSE(P()->GetClosed());
  EXPECT_EQ(P()->GetKind(), 0);
  EXPECT_EQ(P()->GetPoint(0)->speed, 100.0f);
  ASSERT_TRUE(Motion_Grid_Path(g, P(), 16, 16, 80, 80, true));
  EXPECT_EQ(Points(P()), "16,16 48,48 80,80");
  ASSERT_TRUE(Motion_Grid_Path(g, P(), 3, 5, 20, 30, true));  // one cell: start and goal
  EXPECT_EQ(Points(P()), "3,5 20,30");
  for (int32_t cell : Motion_Grid_Get(g)->cells) EXPECT_EQ(cell, 0);  // the search leaves no marks
}

TEST_F(PlanningTest, BlockedWaysAndPlacesFindNothingAndLeaveThePath) {
  const int32_t g = Motion_Grid_Create(0, 0, 3, 1, 10, 10);
  Motion_Grid_AddCell(g, 1, 0);
  P()->AddPoint(1, 2, 100);
  EXPECT_FALSE(Motion_Grid_Path(g, P(), 5, 5, 25, 5, true));
  EXPECT_FALSE(Motion_Grid_Path(g, P(), 15, 5, 25, 5, true));   // start on a blocked cell
  EXPECT_FALSE(Motion_Grid_Path(g, P(), 5, 5, 30, 5, true));    // goal outside the grid
  EXPECT_FALSE(Motion_Grid_Path(g, P(), -1, 5, 25, 5, true));
  EXPECT_EQ(Points(P()), "1,2");
  EXPECT_EQ(Motion_Grid_Get(g)->cells, (std::vector<int32_t>{0, -1, 0}));
  // A diagonal gap between two blocked cells is never crossed.
  const int32_t d = Motion_Grid_Create(0, 0, 2, 2, 10, 10);
  Motion_Grid_AddCell(d, 1, 0);
  Motion_Grid_AddCell(d, 0, 1);
  EXPECT_FALSE(Motion_Grid_Path(d, P(), 5, 5, 15, 15, true));
  EXPECT_FALSE(Motion_Grid_Path(99, P(), 5, 5, 15, 15, true));
}

TEST_F(PlanningTest, AMazeIsSolvedByShortestPathsWithAndWithoutDiagonals) {
  const char* maze[] = {
      "S.#......",
      "..#......",
      ".##......",
      "....#....",
      ".##.#.#.#",
      "...##.#.G",
  };
  const int32_t rows = 6, columns = 9, size = 16;
  const int32_t g = Motion_Grid_Create(8, 4, columns, rows, size, size);
  for (int32_t v = 0; v < rows; ++v)
    for (int32_t h = 0; h < columns; ++h)
      if (maze[v][h] == '#') Motion_Grid_AddCell(g, h, v);
  auto centre = [&](int32_t h, int32_t v) { return std::pair{8 + h * size + size / 2, 4 + v * size + size / 2}; };
  // Shortest numbers of moves from an independent search.
  auto shortest = [&](bool diagonal) {
    std::vector<int32_t> dist(rows * columns, -1);
    std::queue<std::pair<int32_t, int32_t>> q;
    dist[0] = 0;
    q.push({0, 0});
    auto free = [&](int32_t h, int32_t v) { return h >= 0 && h < columns && v >= 0 && v < rows && maze[v][h] != '#'; };
    while (!q.empty()) {
      auto [h, v] = q.front();
      q.pop();
      for (int32_t dh = -1; dh <= 1; ++dh)
        for (int32_t dv = -1; dv <= 1; ++dv) {
          if ((dh == 0) == (dv == 0) && !(dh != 0 && dv != 0 && diagonal)) continue;
          if (dh != 0 && dv != 0 && !(free(h + dh, v) && free(h, v + dv))) continue;
          if (!free(h + dh, v + dv) || dist[(v + dv) * columns + h + dh] >= 0) continue;
          dist[(v + dv) * columns + h + dh] = dist[v * columns + h] + 1;
          q.push({h + dh, v + dv});
        }
    }
    return dist[(rows - 1) * columns + columns - 1];
  };
  EXPECT_LT(shortest(true), shortest(false));  // diagonals shorten this maze
  for (bool diagonal : {false, true}) {
    const auto [sx, sy] = centre(0, 0);
    const auto [gx, gy] = centre(8, 5);
    ASSERT_TRUE(Motion_Grid_Path(g, P(), sx, sy, gx, gy, diagonal));
    ASSERT_EQ(P()->GetNumber(), shortest(diagonal) + 1) << Points(P());
    for (int32_t i = 1; i < P()->GetNumber(); ++i) {
      const int32_t h0 = (static_cast<int32_t>(P()->GetPoint(i - 1)->x) - 8) / size;
      const int32_t v0 = (static_cast<int32_t>(P()->GetPoint(i - 1)->y) - 4) / size;
      const int32_t h = (static_cast<int32_t>(P()->GetPoint(i)->x) - 8) / size;
      const int32_t v = (static_cast<int32_t>(P()->GetPoint(i)->y) - 4) / size;
      EXPECT_EQ(maze[v][h], maze[v][h] == 'G' ? 'G' : (maze[v][h] == 'S' ? 'S' : '.'));
      EXPECT_LE(std::abs(h - h0), 1);
      EXPECT_LE(std::abs(v - v0), 1);
      if (!diagonal) {
        EXPECT_EQ(std::abs(h - h0) + std::abs(v - v0), 1);
      }
      if (h != h0 && v != v0) {  // a diagonal step never cuts a blocked corner
        EXPECT_NE(maze[v0][h], '#');
        EXPECT_NE(maze[v][h0], '#');
      }
    }
  }
}

TEST_F(PlanningTest, GridEditsStayInsideTheGrid) {
  const int32_t g = Motion_Grid_Create(100, 50, 4, 3, 10, 10);
  CGrid* grid = Motion_Grid_Get(g);
  Motion_Grid_AddRectangle(g, 125, 75, 500, -20);  // corners in any order, partly outside
  EXPECT_EQ(grid->cells, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1}));
  Motion_Grid_ClearRectangle(g, 91, 41, 119, 59);  // less than a cell before the grid reaches cell 0
  EXPECT_EQ(grid->cells, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1}));
  Motion_Grid_AddRectangle(g, 91, 41, 101, 51);
  Motion_Grid_ClearCell(g, 3, 2);
  Motion_Grid_AddCell(g, 4, 0);  // outside: ignored
  EXPECT_EQ(grid->cells, (std::vector<int32_t>{-1, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, 0}));
  Motion_Grid_ClearAll(g);
  EXPECT_EQ(grid->cells, std::vector<int32_t>(12, 0));
  // Destroyed slots are reused first.
  const int32_t h = Motion_Grid_Create(0, 0, 1, 1, 1, 1);
  Motion_Grid_Destroy(g);
  EXPECT_EQ(Motion_Grid_Get(g), nullptr);
  EXPECT_EQ(Motion_Grid_Create(0, 0, 1, 1, 1, 1), g);
  EXPECT_NE(h, g);
}

TEST_F(PlanningTest, GridsWithoutAUsableCellSizeAreRefused) {
  CInstance* self = Add(walker, 0, 0);
  struct Case {
    const char* code;
    const char* message;
  } cases[] = {
      {"mp_grid_create(0, 0, 4, 4, 0, 16)", "Cannot create a motion planning grid with cells of 0 x 16 pixels."},
      {"mp_grid_create(0, 0, 4, 4, 16, -3)", "Cannot create a motion planning grid with cells of 16 x -3 pixels."},
      {"mp_grid_create(0, 0, -4, 4, 16, 16)", "Cannot create a motion planning grid of -4 x 4 cells."},
      {"mp_grid_create(0, 0, 100000, 100000, 1, 1)", "Cannot create a motion planning grid of 100000 x 100000 cells."},
  };
  for (const Case& c : cases) {
    console.Clear();
    EXPECT_EQ(Eval(c.code, self), "-1") << c.code;
    EXPECT_NE(console.Text().find(c.message), std::string::npos) << console.Text();
  }
  // Every later call with that id does nothing.
  Run("g = mp_grid_create(0, 0, 4, 4, 0, 0); mp_grid_add_rectangle(g, 0, 0, 100, 100); mp_grid_add_instances(g, all, 1);",
      self);
  EXPECT_EQ(Eval("mp_grid_path(-1, " + std::to_string(path) + ", 0, 0, 5, 5, true)", self), "0");
}

TEST_F(PlanningTest, InstancesBlockTheCellsTheirBoxesOrMasksCover) {
  CInstance* self = Add(walker, 0, 0);
  CInstance* w = Add(wall, 12, 3);  // box 12..21 x 3..12
  CInstance* gone = Add(crate, 40, 0);
  CInstance* asleep = Add(crate, 0, 20);
  gone->i_marked = 1;
  asleep->i_deactivated = 1;
  const int32_t g = Motion_Grid_Create(0, 0, 5, 3, 10, 10);
  Run("mp_grid_add_instances(" + std::to_string(g) + ", " + std::to_string(crate) + ", false)", self);
  Run("mp_grid_add_instances(" + std::to_string(g) + ", " + Id(asleep) + ", false)", self);  // not live: nothing
  std::vector<int32_t> expected(15, 0);
  expected[4 * 3 + 0] = -1;  // the destroyed crate, still in the object's list
  expected[0 * 3 + 2] = -1;  // the deactivated one too (the object list is walked)
  EXPECT_EQ(Motion_Grid_Get(g)->cells, expected);
  Motion_Grid_ClearAll(g);
  Run("mp_grid_add_instances(" + std::to_string(g) + ", all, false)", self);
  for (int32_t cell : {0 * 3 + 0, 1 * 3 + 0, 1 * 3 + 1, 2 * 3 + 0, 2 * 3 + 1, 4 * 3 + 0, 0 * 3 + 2})
    EXPECT_EQ(Motion_Grid_Get(g)->cells[static_cast<size_t>(cell)], -1) << cell;
  // Precise: only cells whose rectangle the mask really meets.
  g_SpriteCollision.rectangle = [](int32_t, const SpritePlacement&, int32_t l, int32_t, int32_t, int32_t) {
    return l >= 20;
  };
  world_test::Sprites()[0].precise = true;
  w->SetSprite(0);
  Motion_Grid_ClearAll(g);
  Run("mp_grid_add_instances(" + std::to_string(g) + ", " + Id(w) + ", true)", self);
  std::vector<int32_t> precise(15, 0);
  precise[2 * 3 + 0] = precise[2 * 3 + 1] = -1;
  EXPECT_EQ(Motion_Grid_Get(g)->cells, precise);
}

TEST_F(PlanningTest, LinearStepsMoveStraightOrNotAtAll) {
  CInstance* self = Add(walker, 0, 0);
  EXPECT_EQ(Eval("mp_linear_step(2, 0, 4, false)", self), "1");  // within one step: reached
  EXPECT_FLOAT_EQ(self->i_x, 2);
  EXPECT_EQ(Eval("mp_linear_step(2, 0, 4, false)", self), "1");  // at the goal already
  EXPECT_EQ(Eval("mp_linear_step(2, 10, 4, false)", self), "0");
  EXPECT_FLOAT_EQ(self->i_y, 4);
  EXPECT_FLOAT_EQ(self->i_direction, 270);
  Add(wall, 20, 0);
  self->SetPosition(7, 0);
  EXPECT_EQ(Eval("mp_linear_step(13, 0, 8, false)", self), "1");  // blocked goal within reach
  EXPECT_FLOAT_EQ(self->i_x, 7);
  EXPECT_EQ(Eval("mp_linear_step(13, 0, 8, true)", self), "1");
  EXPECT_EQ(Eval("mp_linear_step_object(13, 0, 8, " + std::to_string(crate) + ")", self), "1");
  EXPECT_FLOAT_EQ(self->i_x, 13);  // only crates block
  // Paths: the positions a run of steps would take, and the instance back.
  self->SetPosition(0, 40);
  self->SetDirection(33);
  const std::string p = std::to_string(path);
  EXPECT_EQ(Eval("mp_linear_path(" + p + ", 25, 40, 10, false)", self), "1");
  EXPECT_EQ(Points(P()), "0,40 10,40 20,40 25,40");
  EXPECT_FLOAT_EQ(self->i_x, 0);
  EXPECT_FLOAT_EQ(self->i_direction, 33);
  self->SetPosition(0, 2);
  EXPECT_EQ(Eval("mp_linear_path(" + p + ", 60, 2, 10, false)", self), "0");  // the wall is in the way
  EXPECT_EQ(Points(P()), "0,2 10,2");                                        // as far as it got
  EXPECT_FLOAT_EQ(self->i_x, 0);
  EXPECT_FLOAT_EQ(self->i_y, 2);
  EXPECT_EQ(Eval("mp_linear_path(" + p + ", 40, 0, 0, false)", self), "0");
  console.Clear();
  EXPECT_EQ(Eval("mp_linear_path(999, 40, 0, 10, false)", self), "0");
  EXPECT_NE(console.Text().find("Trying to assign to a non-existing path."), std::string::npos);
}

TEST_F(PlanningTest, PotentialStepsTurnAwayFromObstacles) {
  CInstance* self = Add(walker, 0, 0);
  EXPECT_EQ(Eval("mp_potential_step(100, 0, 10, false)", self), "0");  // straight ahead and free
  EXPECT_FLOAT_EQ(self->i_x, 10);
  EXPECT_FLOAT_EQ(self->i_y, 0);
  // A solid three steps ahead is seen by the look-ahead: the step turns.
  Add(wall, 45, -5);
  EXPECT_EQ(Eval("mp_potential_step(100, 0, 10, false)", self), "0");
  EXPECT_NE(self->i_direction, 0.0f);
  EXPECT_LT(Motion_AngleDifference(self->i_direction, 0), 31.0f);
  // With a look-ahead of one step it goes straight on.
  self->SetPosition(10, 0);
  self->SetDirection(0);
  Run("mp_potential_settings(0, 0, 0, false)", self);
  EXPECT_EQ(Eval("mp_potential_step(100, 0, 10, false)", self), "0");
  EXPECT_FLOAT_EQ(self->i_x, 20);
  // The object form ignores solids of other objects.
  self->SetPosition(30, 0);
  EXPECT_EQ(Eval("mp_potential_step_object(100, 0, 10, " + std::to_string(crate) + ")", self), "0");
  EXPECT_FLOAT_EQ(self->i_x, 40);
  // Boxed in, without turning on the spot: nothing changes.
  self->SetPosition(200, 200);
  self->SetDirection(0);
  for (float x : {190.0f, 200.0f, 210.0f})
    for (float y : {190.0f, 200.0f, 210.0f})
      if (x != 200 || y != 200) Add(wall, x, y);
  EXPECT_EQ(Eval("mp_potential_step(400, 200, 10, false)", self), "0");
  EXPECT_FLOAT_EQ(self->i_x, 200);
  EXPECT_FLOAT_EQ(self->i_direction, 0);
  Motion_PotentialSettings(30, 10, 3, true);
  EXPECT_EQ(Eval("mp_potential_step(400, 200, 10, false)", self), "0");
  EXPECT_FLOAT_EQ(self->i_direction, 30);  // turned on the spot
  // A goal within one step: reached, and moved onto when free.
  self->SetPosition(500, 500);
  EXPECT_EQ(Eval("mp_potential_step(505, 500, 10, false)", self), "1");
  EXPECT_FLOAT_EQ(self->i_x, 505);
}

TEST_F(PlanningTest, PotentialPathsGoRoundObstaclesOrGiveUp) {
  CInstance* self = Add(walker, 0, 100);
  CInstance* block = Add(wall, 60, 80);
  block->SetImageYScale(4);  // 60..69 x 80..119 across the way
  const std::string p = std::to_string(path);
  EXPECT_EQ(Eval("mp_potential_path(" + p + ", 150, 100, 5, 4, false)", self), "1");
  EXPECT_FLOAT_EQ(self->i_x, 0);
  EXPECT_FLOAT_EQ(self->i_y, 100);
  const int32_t n = P()->GetNumber();
  EXPECT_EQ(P()->GetPoint(n - 1)->x, 150.0f);
  for (int32_t i = 0; i < n; ++i) {
    const PathPoint* q = P()->GetPoint(i);
    EXPECT_FALSE(q->x + 9 >= 60 && q->x <= 69 && q->y + 9 >= 80 && q->y <= 119) << q->x << "," << q->y;
  }
  EXPECT_EQ(Eval("mp_potential_path(" + p + ", 150, 100, 5, 0.5, false)", self), "0");  // factor below 1
  // Walled in on every side: the search ends, answering false.
  self->SetPosition(300, 300);
  for (float x : {290.0f, 300.0f, 310.0f})
    for (float y : {290.0f, 300.0f, 310.0f})
      if (x != 300 || y != 300) Add(wall, x, y);
  for (bool onspot : {true, false}) {
    Motion_PotentialSettings(30, 10, 3, onspot);
    EXPECT_EQ(Eval("mp_potential_path(" + p + ", 500, 300, 5, 1000, false)", self), "0");
    EXPECT_FLOAT_EQ(self->i_x, 300);
    EXPECT_LT(P()->GetNumber(), 20);
  }
}

// A goal that walls shut in on every side, with a length factor no path
// can reach: the search ends after a bounded number of steps, answering
// false, with the instance put back; so does a linear path of tiny steps.
TEST_F(PlanningTest, PathSearchesEndWhateverTheFactorAndStepSize) {
  CInstance* self = Add(walker, 100, 300);
  for (float x = 440; x <= 560; x += 10) {
    Add(wall, x, 240);
    Add(wall, x, 360);
  }
  for (float y = 250; y <= 350; y += 10) {
    Add(wall, 440, y);
    Add(wall, 560, y);
  }
  const std::string p = std::to_string(path);
  for (const char* factor : {"1000000000", "1000000000 * 1000000000 * 1000000000 * 1000000000 * 1000000000"}) {
    EXPECT_EQ(Eval("mp_potential_path(" + p + ", 500, 300, 4, " + factor + ", false)", self), "0") << factor;
    EXPECT_FLOAT_EQ(self->i_x, 100);
    EXPECT_FLOAT_EQ(self->i_y, 300);
    EXPECT_LE(P()->GetNumber(), kMaxPlanningSteps + 1) << factor;
  }
  self->SetPosition(100, 100);  // nothing in the way
  EXPECT_EQ(Eval("mp_linear_path(" + p + ", 100000000, 100, 0.001, false)", self), "0");
  EXPECT_LE(P()->GetNumber(), kMaxPlanningSteps + 1);
  EXPECT_FLOAT_EQ(self->i_x, 100);
}

}  // namespace
}  // namespace motion_test
