// The read-only queries of grids over a rectangle or a disk (sum, maximum,
// minimum, mean, value searches) and the two operations that reorder a whole
// grid: the random shuffle of cells and the sort of rows by one column.
// Cells are visited column by column, x ascending, and within a column y
// ascending.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Base/Random.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"

namespace {

constexpr double kStatMaxStart = -100000000.0;
constexpr double kStatMinStart = 100000000.0;

struct Stats {
  double sum = 0;
  int count = 0;
  double max = kStatMaxStart;
  double min = kStatMinStart;

  // Only reals count; strings and other kinds are skipped.
  void Visit(const CValue* c) {
    if (c->kind != 0) return;
    sum += c->val;
    ++count;
    if (c->val > max) max = c->val;
    if (c->val < min) min = c->val;
  }
  double Mean() const { return count == 0 ? 0.0 : sum / count; }
};

struct Found {
  bool found = false;
  int x = 0;
  int y = 0;
};

}  // namespace

// The statistics and searches share two walkers.
template <typename F>
static void WalkRect(const CDS_Grid* g, int x1, int y1, int x2, int y2, F f) {
  CDS_Grid::Range r = g->ClipRect(x1, y1, x2, y2);
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y)
      if (!f(x, y, g->Cell(x, y))) return;
}

template <typename F>
static void WalkDisk(const CDS_Grid* g, double xm, double ym, double rad, F f) {
  CDS_Grid::Range r = g->ClipDisk(xm, ym, rad);
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y)
      if (CDS_Grid::InDisk(x, y, xm, ym, rad) && !f(x, y, g->Cell(x, y))) return;
}

static Stats RectStats(const CDS_Grid* g, int x1, int y1, int x2, int y2) {
  Stats s;
  WalkRect(g, x1, y1, x2, y2, [&](int, int, const CValue* c) {
    s.Visit(c);
    return true;
  });
  return s;
}

static Stats DiskStats(const CDS_Grid* g, double x, double y, double r) {
  Stats s;
  WalkDisk(g, x, y, r, [&](int, int, const CValue* c) {
    s.Visit(c);
    return true;
  });
  return s;
}

static Found RectSearch(const CDS_Grid* g, int x1, int y1, int x2, int y2, const CValue* v) {
  Found f;
  WalkRect(g, x1, y1, x2, y2, [&](int x, int y, const CValue* c) {
    if (!DsValuesEqual(c, v)) return true;
    f = {true, x, y};
    return false;
  });
  return f;
}

static Found DiskSearch(const CDS_Grid* g, double xm, double ym, double r, const CValue* v) {
  Found f;
  WalkDisk(g, xm, ym, r, [&](int x, int y, const CValue* c) {
    if (!DsValuesEqual(c, v)) return true;
    f = {true, x, y};
    return false;
  });
  return f;
}

double CDS_Grid::RegionSum(int x1, int y1, int x2, int y2) const { return RectStats(this, x1, y1, x2, y2).sum; }
double CDS_Grid::RegionMax(int x1, int y1, int x2, int y2) const { return RectStats(this, x1, y1, x2, y2).max; }
double CDS_Grid::RegionMin(int x1, int y1, int x2, int y2) const { return RectStats(this, x1, y1, x2, y2).min; }
double CDS_Grid::RegionMean(int x1, int y1, int x2, int y2) const {
  return RectStats(this, x1, y1, x2, y2).Mean();
}
double CDS_Grid::DiskSum(double x, double y, double r) const { return DiskStats(this, x, y, r).sum; }
double CDS_Grid::DiskMax(double x, double y, double r) const { return DiskStats(this, x, y, r).max; }
double CDS_Grid::DiskMin(double x, double y, double r) const { return DiskStats(this, x, y, r).min; }
double CDS_Grid::DiskMean(double x, double y, double r) const { return DiskStats(this, x, y, r).Mean(); }

bool CDS_Grid::RegionValueExists(int x1, int y1, int x2, int y2, const CValue* v) const {
  return RectSearch(this, x1, y1, x2, y2, v).found;
}
int CDS_Grid::RegionValueX(int x1, int y1, int x2, int y2, const CValue* v) const {
  return RectSearch(this, x1, y1, x2, y2, v).x;
}
int CDS_Grid::RegionValueY(int x1, int y1, int x2, int y2, const CValue* v) const {
  return RectSearch(this, x1, y1, x2, y2, v).y;
}
bool CDS_Grid::DiskValueExists(double x, double y, double r, const CValue* v) const {
  return DiskSearch(this, x, y, r, v).found;
}
int CDS_Grid::DiskValueX(double x, double y, double r, const CValue* v) const {
  return DiskSearch(this, x, y, r, v).x;
}
int CDS_Grid::DiskValueY(double x, double y, double r, const CValue* v) const {
  return DiskSearch(this, x, y, r, v).y;
}

// 8 x width x height swaps of two cells drawn as xa, xb, ya, yb.
void CDS_Grid::Shuffle() {
  int64_t cells = static_cast<int64_t>(m_Width) * m_Height;
  for (int64_t k = 0; k < 8 * cells; ++k) {
    int32_t xa = Random_Int(m_Width);
    int32_t xb = Random_Int(m_Width);
    int32_t ya = Random_Int(m_Height);
    int32_t yb = Random_Int(m_Height);
    DsSwap(Cell(xa, ya), Cell(xb, yb));
  }
}

namespace {

// Rank of a sort key in ascending order: strings first, then values of any
// other kind, then reals.
int KeyRank(const CValue* c) {
  if (c->kind == 1) return 0;
  if (c->kind == 0) return 2;
  return 1;
}

// A total order of sort keys in ascending direction.  Strings order by their
// bytes, with absent texts before every present one; reals order by number,
// NaN after every other real; other kinds tie with each other.
int CompareKeys(const CValue* p, const CValue* q) {
  int rp = KeyRank(p), rq = KeyRank(q);
  if (rp != rq) return rp < rq ? -1 : 1;
  if (rp == 0) {
    bool hp = p->str != nullptr, hq = q->str != nullptr;
    if (!hp || !hq) return hp == hq ? 0 : (hp ? 1 : -1);
    int c = std::strcmp(p->str, q->str);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (rp == 2) {
    bool np = std::isnan(p->val), nq = std::isnan(q->val);
    if (np || nq) return np == nq ? 0 : (np ? 1 : -1);
    return p->val < q->val ? -1 : (p->val > q->val ? 1 : 0);
  }
  return 0;
}

}  // namespace

// Rows are reordered by the cells of one column.  Ascending puts strings
// first in byte order, then reals from small to large; descending reverses
// that.  The comparison is a strict weak order and the sort is stable, so
// rows with equal keys keep their order.
void CDS_Grid::Sort(int column, int direction) {
  if (column < 0 || column >= m_Width || m_Height <= 1) return;
  std::vector<int32_t> order(static_cast<size_t>(m_Height));
  for (int32_t y = 0; y < m_Height; ++y) order[y] = y;
  const CDS_GridColumn& key = m_Columns[column];
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return CompareKeys(&key.cells[a], &key.cells[b]) * direction < 0;
  });
  CValue* scratch = nullptr;
  MemoryManager::SetLength(&scratch, m_Height, __FILE__, __LINE__);
  for (int32_t x = 0; x < m_Width; ++x) {
    CValue* cells = m_Columns[x].cells;
    std::memcpy(static_cast<void*>(scratch), cells, sizeof(CValue) * m_Height);
    for (int32_t j = 0; j < m_Height; ++j) DsMoveRaw(&cells[j], &scratch[order[j]]);
  }
  std::memset(static_cast<void*>(scratch), 0, sizeof(CValue) * m_Height);
  MemoryManager::Free(scratch);
}
