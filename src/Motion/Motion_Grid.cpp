// Motion-planning grids: the grid table, blocking and clearing cells, and
// the breadth-first search whose cell values double as the visited marks and
// the distance field.
#include <algorithm>
#include <memory>

#include "Code/Code_Error.h"
#include "Graphics/Graphics_Services.h"
#include "Motion/Motion_Main.h"
#include "Object/Object_Instance.h"
#include "Path/Path_Class.h"

namespace {

// The grid table: a grid's id is its index here, and a destroyed grid leaves a null slot that
// Motion_Grid_Create hands out again.
std::vector<std::unique_ptr<CGrid>> g_Grids;

// A grid of more cells than this is refused (the cell array would not fit).
constexpr int64_t kMaxCells = int64_t{1} << 24;

// The search queue: a first-in first-out ring of cell indices whose storage
// (a power of two, 4096 at first) is kept and only grows.
struct GridQueue {
  // The capacity stays a power of two (4096, then doubled), so masking an index with size - 1
  // wraps it like a modulo.
  std::vector<int32_t> ring;
  // head is the slot of the oldest queued cell and count is how many follow it; the next free slot
  // is head + count, wrapped.
  size_t head = 0, count = 0;
  void Clear() { head = count = 0; }
  void Push(int32_t cell) {
    // Storage is made on the first push, and Clear keeps it.
    if (ring.empty()) ring.resize(4096);
    // When the ring is full, the cells are copied in queue order to the front of a doubled ring,
    // so head becomes 0. For example, size 4096, head 4000 and count 4096 give grown[0..95] =
    // ring[4000..4095] and grown[96..4095] = ring[0..3999].
    if (count == ring.size()) {
      std::vector<int32_t> grown(ring.size() * 2);
      for (size_t i = 0; i < count; ++i) grown[i] = ring[(head + i) & (ring.size() - 1)];
      ring.swap(grown);
      head = 0;
    }
    ring[(head + count) & (ring.size() - 1)] = cell;
    ++count;
  }
  // Precondition: count != 0. FindPath checks count before every pop.
  int32_t Pop() {
    const int32_t cell = ring[head];
    head = (head + 1) & (ring.size() - 1);
    --count;
    return cell;
  }
};
// All searches share one queue; FindPath clears it at its start, so storage grown by a large
// search is reused.
GridQueue g_GridQueue;

// The inclusive cell range of a room-coordinate interval (divisions truncate
// towards zero, so a coordinate less than a cell before the grid still
// reaches cell 0).
void CellSpan(int64_t a, int64_t b, int64_t origin, int64_t size, int64_t count, int64_t* first, int64_t* last) {
  *first = std::max<int64_t>(0, (std::min(a, b) - origin) / size);
  *last = std::min<int64_t>(count - 1, (std::max(a, b) - origin) / size);
}

// Calls f once for each cell whose span overlaps the rectangle, with the corners in either order.
// A rectangle past the grid's far edge, or a grid of no cells, gives first > last, so f is never
// called.
template <typename F>
void ForRectangleCells(CGrid* grid, int64_t x1, int64_t y1, int64_t x2, int64_t y2, F f) {
  int64_t h0, h1, v0, v1;
  // Example: left 32, cellWidth 16, hcells 10, x1 70, x2 40 give columns (40 - 32) / 16 = 0
  // through (70 - 32) / 16 = 2.
  CellSpan(x1, x2, grid->left, grid->cellWidth, grid->hcells, &h0, &h1);
  CellSpan(y1, y2, grid->top, grid->cellHeight, grid->vcells, &v0, &v1);
  for (int64_t h = h0; h <= h1; ++h)
    for (int64_t v = v0; v <= v1; ++v) f(static_cast<int32_t>(h), static_cast<int32_t>(v));
}

}  // namespace

// Every cell starts free (0). Nothing here checks the sizes or counts; Motion_Grid_Create refuses
// bad ones before construction.
CGrid::CGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight)
    : left(left),
      top(top),
      cellWidth(cellWidth),
      cellHeight(cellHeight),
      hcells(hcells),
      vcells(vcells),
      cells(static_cast<size_t>(hcells) * static_cast<size_t>(vcells), 0) {}

// Answers false for a null path, or a start or goal outside the grid or on a blocked cell; the
// path is written only when the goal is reached. Cells reached by the search are reset afterwards
// either way.
bool CGrid::FindPath(CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal, bool allowDiagonal) {
  if (path == nullptr) return false;
  g_GridQueue.Clear();
  const int64_t width = int64_t{hcells} * cellWidth, height = int64_t{vcells} * cellHeight;
  auto cellOf = [&](int32_t x, int32_t y, int32_t* h, int32_t* v) {
    // The bounds are tested in room coordinates before dividing, because truncation would map a
    // point up to a cell before the grid into cell 0.
    if (x < left || int64_t{x} >= left + width || y < top || int64_t{y} >= top + height) return false;
    *h = static_cast<int32_t>((int64_t{x} - left) / cellWidth);
    *v = static_cast<int32_t>((int64_t{y} - top) / cellHeight);
    return Cell(*h, *v) != -1;
  };
  int32_t hs, vs, hg, vg;
  if (!cellOf(xstart, ystart, &hs, &vs) || !cellOf(xgoal, ygoal, &hg, &vg)) return false;

  bool found = false;
  // The start gets 1, not 0, because 0 means unreached. A cell's value is therefore its step count
  // + 1; for example, the start's neighbours hold 2.
  Cell(hs, vs) = 1;
  g_GridQueue.Push(hs * vcells + vs);
  while (g_GridQueue.count != 0) {
    const int32_t index = g_GridQueue.Pop();
    const int32_t h = index / vcells, v = index % vcells;
    // The goal is tested when it is popped. Breadth-first order makes its value the fewest steps,
    // and the loop stops there, leaving other queued cells marked.
    if (h == hg && v == vg) {
      found = true;
      break;
    }
    // d is the value given to every neighbour first reached from this cell.
    const int32_t d = cells[static_cast<size_t>(index)] + 1;
    auto open = [&](int32_t ch, int32_t cv) { return Inside(ch, cv) && Cell(ch, cv) == 0; };
    // Openness is decided for every neighbour before any is marked.
    const bool left1 = open(h - 1, v), right1 = open(h + 1, v), up = open(h, v - 1), down = open(h, v + 1);
    const bool leftDown = open(h - 1, v + 1), leftUp = open(h - 1, v - 1);
    const bool rightDown = open(h + 1, v + 1), rightUp = open(h + 1, v - 1);
    auto take = [&](bool isOpen, int32_t ch, int32_t cv) {
      if (!isOpen) return;
      Cell(ch, cv) = d;
      g_GridQueue.Push(ch * vcells + cv);
    };
    // Neighbours are marked the moment they are queued, so no cell is queued twice.
    take(left1, h - 1, v);
    take(right1, h + 1, v);
    take(up, h, v - 1);
    take(down, h, v + 1);
    if (allowDiagonal) {
      // A diagonal is taken only when both orthogonal cells sharing its corner were open at this
      // pass, so the route never squeezes between two blocked cells. Testing them after the four
      // takes above would always fail, since those takes mark them.
      take(leftDown && down && left1, h - 1, v + 1);
      take(leftUp && up && left1, h - 1, v - 1);
      take(rightDown && down && right1, h + 1, v + 1);
      take(rightUp && up && right1, h + 1, v - 1);
    }
  }

  if (found) {
    // From the goal back to the start through cells one step nearer, then
    // reversed: the exact start, the cell centres, the exact goal.
    std::vector<PathPoint> points;
    points.push_back(PathPoint{static_cast<float>(xgoal), static_cast<float>(ygoal), 100.0f});
    // The first four steps are orthogonal and the last four diagonal; without diagonals only the
    // first four are tried.
    static const int32_t kSteps[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    int32_t h = hg, v = vg;
    // Each move goes to a neighbour holding exactly one less. Such a neighbour exists because each
    // reached cell was marked from one. Example: goal 5, then 4, 3, 2, and the start at 1.
    while (!(h == hs && v == vs)) {
      const int32_t k = Cell(h, v);
      bool moved = false;
      for (int32_t i = 0; i < (allowDiagonal ? 8 : 4) && !moved; ++i) {
        const int32_t nh = h + kSteps[i][0], nv = v + kSteps[i][1];
        if (!Inside(nh, nv) || Cell(nh, nv) != k - 1) continue;
        h = nh;
        v = nv;
        moved = true;
      }
      if (!moved) break;  // cannot happen in a finished search; never loop
      if (h == hs && v == vs) break;
      // The centre is computed in 64 bits; cellWidth / 2 truncates, so a cell 5 wide has its
      // centre 2 pixels in.
      points.push_back(PathPoint{static_cast<float>(int64_t{left} + int64_t{h} * cellWidth + cellWidth / 2),
                                 static_cast<float>(int64_t{top} + int64_t{v} * cellHeight + cellHeight / 2),
                                 100.0f});
    }
    points.push_back(PathPoint{static_cast<float>(xstart), static_cast<float>(ystart), 100.0f});
    std::reverse(points.begin(), points.end());
    path->SetStraightOpen(std::move(points));
  }
  // Only reached cells (> 0) return to free, and blocked cells (-1) stay. The next search relies
  // on 0 meaning unreached.
  for (int32_t& cell : cells)
    if (cell > 0) cell = 0;
  return found;
}

// --- The grid table --------------------------------------------------------------

int32_t Motion_Grid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                           int32_t cellHeight) {
  // A cell size of 0 or less would divide by zero in every cell lookup, and
  // a negative or huge count cannot be allocated: such grids are refused.
  if (cellWidth <= 0 || cellHeight <= 0) {
    Error_ReportRunTimeF(false, "Cannot create a motion planning grid with cells of %d x %d pixels.", cellWidth,
                         cellHeight);
    // -1 is never a valid id, so Motion_Grid_Get answers null for it.
    return -1;
  }
  // The product is taken in 64 bits. Example: 5000 x 5000 = 25,000,000 is more than 16,777,216, so
  // it is refused. A count of 0 is accepted, giving a grid where every search answers false.
  if (hcells < 0 || vcells < 0 || int64_t{hcells} * vcells > kMaxCells) {
    Error_ReportRunTimeF(false, "Cannot create a motion planning grid of %d x %d cells.", hcells, vcells);
    return -1;
  }
  auto grid = std::make_unique<CGrid>(left, top, hcells, vcells, cellWidth, cellHeight);
  // The first free slot is reused, so ids stay small and a destroyed grid's id comes back.
  for (size_t i = 0; i < g_Grids.size(); ++i) {
    if (g_Grids[i] != nullptr) continue;
    g_Grids[i] = std::move(grid);
    return static_cast<int32_t>(i);
  }
  g_Grids.push_back(std::move(grid));
  return static_cast<int32_t>(g_Grids.size() - 1);
}

CGrid* Motion_Grid_Get(int32_t id) {
  // Null for a negative id, an id past the table, or a destroyed grid.
  if (id < 0 || static_cast<size_t>(id) >= g_Grids.size()) return nullptr;
  return g_Grids[static_cast<size_t>(id)].get();
}

void Motion_Grid_Destroy(int32_t id) {
  // The slot stays, so the ids of the other grids do not change.
  if (Motion_Grid_Get(id) != nullptr) g_Grids[static_cast<size_t>(id)].reset();
}

void Motion_Grid_DestroyAll() {
  g_Grids.clear();
  // Storage is released, and ids start again from 0.
  g_Grids.shrink_to_fit();
}

void Motion_Grid_ClearAll(int32_t id) {
  // Blocked cells become free too.
  if (CGrid* grid = Motion_Grid_Get(id)) std::fill(grid->cells.begin(), grid->cells.end(), 0);
}

void Motion_Grid_ClearCell(int32_t id, int32_t h, int32_t v) {
  CGrid* grid = Motion_Grid_Get(id);
  // A cell outside the grid is ignored.
  if (grid != nullptr && grid->Inside(h, v)) grid->Cell(h, v) = 0;
}

void Motion_Grid_AddCell(int32_t id, int32_t h, int32_t v) {
  CGrid* grid = Motion_Grid_Get(id);
  if (grid != nullptr && grid->Inside(h, v)) grid->Cell(h, v) = -1;
}

void Motion_Grid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CGrid* grid = Motion_Grid_Get(id);
  if (grid == nullptr) return;
  ForRectangleCells(grid, x1, y1, x2, y2, [&](int32_t h, int32_t v) { grid->Cell(h, v) = 0; });
}

void Motion_Grid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CGrid* grid = Motion_Grid_Get(id);
  if (grid == nullptr) return;
  ForRectangleCells(grid, x1, y1, x2, y2, [&](int32_t h, int32_t v) { grid->Cell(h, v) = -1; });
}

void Motion_Grid_AddInstance(int32_t id, CInstance* instance, bool precise) {
  CGrid* grid = Motion_Grid_Get(id);
  if (grid == nullptr || instance == nullptr) return;
  // A dirty box is recomputed first, because the cell range comes from i_bbox.
  if (instance->i_bboxdirty) instance->ComputeBoundingBox();
  const int32_t* box = instance->i_bbox;
  ForRectangleCells(grid, box[BBOX_LEFT], box[BBOX_TOP], box[BBOX_RIGHT], box[BBOX_BOTTOM], [&](int32_t h, int32_t v) {
    int32_t& cell = grid->Cell(h, v);
    // Without precise, every cell the box overlaps is blocked.
    if (!precise) {
      cell = -1;
      return;
    }
    // An already blocked cell needs no collision test.
    if (cell == -1) return;
    const float x = static_cast<float>(int64_t{grid->left} + int64_t{h} * grid->cellWidth);
    const float y = static_cast<float>(int64_t{grid->top} + int64_t{v} * grid->cellHeight);
    // The cell's rectangle is inclusive, so it ends one pixel before the next cell: a 16-pixel
    // cell from x = 32 spans 32 to 47.
    if (instance->CollisionRectangle(x, y, x + static_cast<float>(grid->cellWidth) - 1.0f,
                                     y + static_cast<float>(grid->cellHeight) - 1.0f, true))
      cell = -1;
  });
}

bool Motion_Grid_Path(int32_t id, CPath* path, int32_t xstart, int32_t ystart, int32_t xgoal, int32_t ygoal,
                      bool allowDiagonal) {
  CGrid* grid = Motion_Grid_Get(id);
  return grid != nullptr && grid->FindPath(path, xstart, ystart, xgoal, ygoal, allowDiagonal);
}

void Motion_Grid_Draw(int32_t id) {
  CGrid* grid = Motion_Grid_Get(id);
  if (grid == nullptr) return;
  for (int32_t h = 0; h < grid->hcells; ++h)
    for (int32_t v = 0; v < grid->vcells; ++v) {
      const float x = static_cast<float>(int64_t{grid->left} + int64_t{h} * grid->cellWidth);
      const float y = static_cast<float>(int64_t{grid->top} + int64_t{v} * grid->cellHeight);
      // Blocked cells are drawn in one colour and all other cells in another; after a search,
      // reached cells are 0 again and draw as free.
      const uint32_t colour = grid->Cell(h, v) == -1 ? 255u : 0x8000u;
      GR_Draw_Rectangle_Color(x, y, x + static_cast<float>(grid->cellWidth), y + static_cast<float>(grid->cellHeight),
                              colour, colour, colour, colour, false);
    }
}
