// Grids: width x height cells stored column by column.  Single cells are set
// and read with bounds messages on the author's console; rectangles and
// disks are clipped silently; grid-to-grid regions are copied in an order
// that is safe when the source and destination overlap.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Stream.h"

namespace {

constexpr int32_t kGridMagic = 601;
constexpr int kMaxAddedText = 1023;

void ResizeCells(CDS_GridColumn* col, int32_t height) {
  for (int32_t y = height; y < col->count; ++y) DsReleaseText(&col->cells[y]);
  MemoryManager::SetLength(&col->cells, height, __FILE__, __LINE__);
  col->count = height;
}

void SetTextOfKind(CValue* cell, const CValue* value) {
  char* text = value->kind == 1 ? DsDupText(value->str) : nullptr;
  DsReleaseText(cell);
  cell->kind = value->kind;
  cell->str = text;
}

// The cell's text followed by the value's, cut to 1023 bytes.
void AppendText(CValue* cell, const CValue* value) {
  const char* a = cell->str != nullptr ? cell->str : "";
  const char* b = value->str != nullptr ? value->str : "";
  size_t la = std::strlen(a);
  size_t lb = std::strlen(b);
  size_t n = la + lb;
  if (n > kMaxAddedText) n = kMaxAddedText;
  char* text = static_cast<char*>(MEM_ALLOC(static_cast<int>(n + 1), false));
  size_t fromA = la < n ? la : n;
  std::memcpy(text, a, fromA);
  std::memcpy(text + fromA, b, n - fromA);
  text[n] = 0;
  DsReleaseText(cell);
  cell->str = text;
}

}  // namespace

bool DsGridSizeOk(int64_t width, int64_t height) {
  return width >= 0 && height >= 0 && width <= kDsMaxGridSide && height <= kDsMaxGridSide &&
         width * height <= kDsMaxSlots;
}

// Set: a real value makes a real cell; a string over a string cell is copied
// whole; any other value gives the cell its kind word and its text (strings
// only), the cell's number unchanged.
// Add: reals add, strings join, any other pair sets.  Multiply: reals only.
void DsValueApply(int operation, CValue* cell, const CValue* value) {
  bool reals = cell->kind == 0 && value->kind == 0;
  bool strings = cell->kind == 1 && value->kind == 1;
  switch (operation) {
    case kDsOpAdd:
      if (reals) {
        cell->val = cell->val + value->val;
        return;
      }
      if (strings) {
        AppendText(cell, value);
        return;
      }
      [[fallthrough]];
    case kDsOpSet:
      if (value->kind == 0) {
        DsReleaseText(cell);
        cell->kind = 0;
        cell->val = value->val;
      } else if (strings) {
        DsCopyValue(cell, value);  // a string over a string: a whole copy
      } else {
        SetTextOfKind(cell, value);
      }
      return;
    case kDsOpMultiply:
      if (reals) cell->val = cell->val * value->val;
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------
// CDS_Grid

CDS_Grid::CDS_Grid(int width, int height) { Resize(width, height); }

CDS_Grid::~CDS_Grid() {
  FreeColumns(0);
  MemoryManager::Free(m_Columns);
}

void CDS_Grid::FreeColumns(int from) {
  for (int32_t x = from; x < m_Width; ++x) {
    DsFreeValueArray(m_Columns[x].cells, m_Columns[x].count);
    m_Columns[x].cells = nullptr;
    m_Columns[x].count = 0;
  }
}

void CDS_Grid::Resize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width < m_Width) FreeColumns(width);
  MemoryManager::SetLength(&m_Columns, width, __FILE__, __LINE__);
  m_Width = width;
  m_Height = height;
  for (int32_t x = 0; x < width; ++x) ResizeCells(&m_Columns[x], height);
}

void CDS_Grid::SetAll(const CValue* v) {
  for (int32_t x = 0; x < m_Width; ++x)
    for (int32_t y = 0; y < m_Height; ++y) DsCopyValue(Cell(x, y), v);
}

void CDS_Grid::Copy(const CDS_Grid* source) {
  if (source == this) return;
  if (source == nullptr) {
    FreeColumns(0);
    MemoryManager::Free(m_Columns);
    m_Columns = nullptr;
    m_Width = 0;
    m_Height = 0;
    return;
  }
  Resize(source->m_Width, source->m_Height);
  for (int32_t x = 0; x < m_Width; ++x)
    for (int32_t y = 0; y < m_Height; ++y) DsCopyValue(Cell(x, y), source->Cell(x, y));
}

const CValue* CDS_Grid::GetCell(int gridIndex, int x, int y) const {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
    g_MessageConsole->Output("Grid %d, index out of bounds reading [%d,%d] - size is [%d,%d]\n", gridIndex, x, y,
                             m_Width, m_Height);
    return nullptr;
  }
  return Cell(x, y);
}

// The body of ds_grid_set: a real replaces the number (and drops any text), a
// string replaces the text; any other kind word is taken alone.  Values that
// are not strings hold no text.
void CDS_Grid::SetCell(int gridIndex, int x, int y, const CValue* v) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
    g_MessageConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y,
                             m_Width, m_Height);
    return;
  }
  CValue* cell = Cell(x, y);
  if (v->kind == 0) {
    DsReleaseText(cell);
    cell->kind = 0;
    cell->val = v->val;
  } else {
    SetTextOfKind(cell, v);
  }
}

void CDS_Grid::ApplyCell(int gridIndex, int operation, int x, int y, const CValue* v) {
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
    g_MessageConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y,
                             m_Width, m_Height);
    return;
  }
  DsValueApply(operation, Cell(x, y), v);
}

CDS_Grid::Range CDS_Grid::ClipRect(int x1, int y1, int x2, int y2) const {
  Range r;
  r.x1 = std::max(std::min(x1, x2), 0);
  r.x2 = std::min(std::max(x1, x2), m_Width - 1);
  r.y1 = std::max(std::min(y1, y2), 0);
  r.y2 = std::min(std::max(y1, y2), m_Height - 1);
  return r;
}

// The bounding columns and rows of a disk, clamped to the grid before they
// become integers (a NaN bound falls back to the grid's edge; InDisk then
// rejects every cell).
CDS_Grid::Range CDS_Grid::ClipDisk(double x, double y, double r) const {
  auto low = [](double v, int size) {
    if (!(v >= 0)) return 0;
    return v > size ? size : static_cast<int>(v);
  };
  auto high = [](double v, int size) {
    if (!(v <= size - 1)) return size - 1;
    return v < -1 ? -1 : static_cast<int>(v);
  };
  Range out;
  out.x1 = low(std::floor(x - r), m_Width);
  out.x2 = high(std::ceil(x + r), m_Width);
  out.y1 = low(std::floor(y - r), m_Height);
  out.y2 = high(std::ceil(y + r), m_Height);
  return out;
}

bool CDS_Grid::InDisk(int x, int y, double xm, double ym, double r) {
  long double dx = static_cast<long double>(x) - xm;
  long double dy = static_cast<long double>(y) - ym;
  long double rr = static_cast<long double>(r) * r;
  return dx * dx + dy * dy <= rr;
}

void CDS_Grid::ApplyRegion(int operation, int x1, int y1, int x2, int y2, const CValue* v) {
  Range r = ClipRect(x1, y1, x2, y2);
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y) DsValueApply(operation, Cell(x, y), v);
}

void CDS_Grid::ApplyDisk(int operation, double xm, double ym, double radius, const CValue* v) {
  Range r = ClipDisk(xm, ym, radius);
  for (int x = r.x1; x <= r.x2; ++x)
    for (int y = r.y1; y <= r.y2; ++y)
      if (InDisk(x, y, xm, ym, radius)) DsValueApply(operation, Cell(x, y), v);
}

// The source rectangle is clipped to the source, moved past a negative target
// corner and cut to what fits in this grid; it is then walked in the
// direction that reads every source cell before it is overwritten when both
// grids are the same.
void CDS_Grid::ApplyGridRegion(int operation, const CDS_Grid* s, int x1, int y1, int x2, int y2, int x, int y) {
  int64_t sx1 = std::max<int64_t>(std::min(x1, x2), 0);
  int64_t sx2 = std::min<int64_t>(std::max(x1, x2), static_cast<int64_t>(s->m_Width) - 1);
  int64_t sy1 = std::max<int64_t>(std::min(y1, y2), 0);
  int64_t sy2 = std::min<int64_t>(std::max(y1, y2), static_cast<int64_t>(s->m_Height) - 1);
  int64_t tx = x, ty = y;
  if (tx < 0) {
    sx1 -= tx;
    tx = 0;
  }
  if (ty < 0) {
    sy1 -= ty;
    ty = 0;
  }
  if (sx2 - sx1 + tx >= m_Width) sx2 = sx1 + m_Width - tx - 1;
  if (sy2 - sy1 + ty >= m_Height) sy2 = sy1 + m_Height - ty - 1;
  if (sx1 > sx2 || sy1 > sy2) return;

  bool colsUp = tx <= sx1;
  bool rowsUp = ty <= sy1;
  for (int64_t i = 0; i <= sx2 - sx1; ++i) {
    int64_t sx = colsUp ? sx1 + i : sx2 - i;
    int64_t dx = sx - sx1 + tx;
    for (int64_t j = 0; j <= sy2 - sy1; ++j) {
      int64_t sy = rowsUp ? sy1 + j : sy2 - j;
      int64_t dy = sy - sy1 + ty;
      if (sx < 0 || sy < 0 || sx >= s->m_Width || sy >= s->m_Height) continue;
      if (dx < 0 || dy < 0 || dx >= m_Width || dy >= m_Height) continue;
      const CValue* src = s->Cell(static_cast<int>(sx), static_cast<int>(sy));
      CValue* dst = Cell(static_cast<int>(dx), static_cast<int>(dy));
      if (src == dst) {
        // Combining a cell with itself: work from a copy so the text read is
        // not the one being replaced.
        CValue copy;
        DsCopyValue(&copy, src);
        DsValueApply(operation, dst, &copy);
        DsReleaseText(&copy);
      } else {
        DsValueApply(operation, dst, src);
      }
    }
  }
}

char* CDS_Grid::WriteToString() const {
  CStream* s = new CStream(0);
  s->WriteInteger(kGridMagic);
  s->WriteInteger(m_Width);
  s->WriteInteger(m_Height);
  for (int32_t x = 0; x < m_Width; ++x)
    for (int32_t y = 0; y < m_Height; ++y) DsWriteValue(s, Cell(x, y));
  return DsFinishStoredForm(s);
}

// Width and height are checked against the size limit and the bytes that
// remain before anything is allocated; a bad text leaves the grid as it was.
bool CDS_Grid::ReadFromString(const char* text) {
  DsStoredReader r(text);
  int32_t w = 0, h = 0;
  if (!r.Magic(kGridMagic) || !r.ReadInt(&w) || !r.ReadInt(&h)) return false;
  if (!DsGridSizeOk(w, h)) return false;
  int32_t n = w * h;
  CValue* cells = nullptr;
  if (!r.ReadValues(n, &cells)) return false;

  CDS_GridColumn* columns = nullptr;
  MemoryManager::SetLength(&columns, w, __FILE__, __LINE__);
  for (int32_t x = 0; x < w; ++x) {
    columns[x].count = h;
    columns[x].cells = nullptr;
    MemoryManager::SetLength(&columns[x].cells, h, __FILE__, __LINE__);
    if (h > 0) std::memcpy(static_cast<void*>(columns[x].cells), &cells[x * h], sizeof(CValue) * h);
  }
  MemoryManager::Free(cells);  // the texts now belong to the columns

  FreeColumns(0);
  MemoryManager::Free(m_Columns);
  m_Columns = columns;
  m_Width = w;
  m_Height = h;
  return true;
}
