// Motion planning: grids of blocked and free cells with a breadth-first
// path search, a linear step that moves straight towards a goal or not at
// all, and a potential-field step that turns away from obstacles within a
// limited rotation.  The step forms move the instance by one step; the path
// forms simulate the steps from its position, record the positions into a
// path and put the instance back.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CPath;

// One grid: cells of cellWidth x cellHeight pixels from (left, top); the
// cell of column h and row v is cells[h * vcells + v].  0 is free, -1
// blocked; during a search reached cells hold their distance from the start
// plus 1.
class CGrid {
 public:
  CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
  virtual ~CGrid() = default;

  bool FindPath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool allowDiagonal);
  int32_t& Cell(int32_t h, int32_t v) { return cells[static_cast<size_t>(h) * static_cast<size_t>(vcells) + v]; }
  bool Inside(int32_t h, int32_t v) const { return h >= 0 && h < hcells && v >= 0 && v < vcells; }

  int32_t left, top;
  int32_t cellWidth, cellHeight;
  int32_t hcells, vcells;
  std::vector<int32_t> cells;
};

// Grid table.  Every operation with an id that names no grid does nothing
// (false for a search).
int32_t Motion_Grid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                           int32_t cellHeight);
void Motion_Grid_Destroy(int32_t id);
void Motion_Grid_DestroyAll();
CGrid* Motion_Grid_Get(int32_t id);
void Motion_Grid_ClearAll(int32_t id);
void Motion_Grid_ClearCell(int32_t id, int32_t h, int32_t v);
void Motion_Grid_AddCell(int32_t id, int32_t h, int32_t v);
void Motion_Grid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Motion_Grid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Motion_Grid_AddInstance(int32_t id, CInstance* instance, bool precise);
bool Motion_Grid_Path(int32_t id, CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal,
                      bool allowDiagonal);
void Motion_Grid_Draw(int32_t id);

// Steps and paths.  obj -3 with checkall blocks on any instance, without on
// solid ones; any other obj blocks on instances of it (or that instance).
bool Motion_LinearStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t obj, bool checkall);
// The most steps a path form simulates: far more than a path across any
// room needs (a path of that many steps is longer than 100,000 pixels even
// at a step of one pixel), and a bound that ends a search whose length
// factor no path reaches, or whose steps are too small to get anywhere.
// A search that reaches it answers false.
constexpr int32_t kMaxPlanningSteps = 100000;

bool Motion_LinearPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize, int32_t obj,
                       bool checkall);
void Motion_PotentialSettings(float maxrot, float rotstep, float ahead, bool onspot);
bool Motion_PotentialStep(CInstance* instance, float xgoal, float ygoal, float stepsize, int32_t obj, bool checkall);
bool Motion_PotentialPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float stepsize, float factor,
                          int32_t obj, bool checkall);

// Helpers, also for tests.
bool Motion_IsFree(CInstance* instance, float x, float y, int32_t obj, bool checkall);
float Motion_PointDirection(float x1, float y1, float x2, float y2);
float Motion_AngleDifference(float a, float b);
