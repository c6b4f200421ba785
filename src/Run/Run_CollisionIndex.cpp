// The collision index: a hash grid of 64-pixel cells over the current room's
// active instances, each filed under the cells its bounding box covers.
// Changes of place or shape put the instance on a list of moved instances;
// the next query files them again.  Instances whose boxes cover too many
// cells sit on a list that every query takes whole.
#include "Run/Run_CollisionIndex.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Object/Object_Class.h"
#include "Object/Object_Instance.h"
#include "Object/Object_Main.h"
#include "Room/Room_Class.h"

bool g_CollisionIndexEnabled = true;

namespace {

constexpr int kCellShift = 6;
constexpr int64_t kMaxFiledCells = 64;   // a box over more cells goes to the oversize list
constexpr int64_t kMaxQueryCells = 256;  // a region over more cells is walked instead
constexpr int64_t kCellLimit = int64_t{1} << 30;

enum : uint8_t { kNotFiled = 0, kInCells = 1, kOversize = 2, kWaiting = 3 };

// What a cell keeps of an instance, so that most candidates are turned down
// without reading the instance itself.
struct Entry {
  CInstance* instance;
  const CObject* listObject;  // whose own list holds it
  int32_t box[4];             // the box it was filed under
  int32_t firstCell[2];       // the first cell of its range, to report it once
};

// The cells over the room (and a margin) lie in an array; cells beyond it,
// for instances outside the room, in a hash table.
struct Grid {
  CRoom* room = nullptr;  // whose active list is filed
  int64_t denseLeft = 0, denseTop = 0, denseColumns = 0, denseRows = 0;
  std::vector<std::vector<Entry>> dense;
  std::unordered_map<uint64_t, std::vector<Entry>> sparse;
  std::vector<Entry> oversize;
  std::vector<CInstance*> moved;  // null where a moved instance was deleted
};
Grid g_Grid;

constexpr int64_t kDenseMargin = 2;                // cells round the room
constexpr int64_t kMaxDenseCells = int64_t{1} << 20;

uint64_t g_ListSeq = 0;
uint64_t g_ObjectSeq = 0;
uint32_t g_ChainEpoch = 1;

int64_t CellOf(int64_t pixel) {
  const int64_t cell = pixel >> kCellShift;  // arithmetic: floors negative pixels
  return std::clamp(cell, -kCellLimit, kCellLimit);
}

uint64_t CellKey(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

bool Dense(int64_t cx, int64_t cy, size_t* index) {
  const int64_t x = cx - g_Grid.denseLeft, y = cy - g_Grid.denseTop;
  if (x < 0 || y < 0 || x >= g_Grid.denseColumns || y >= g_Grid.denseRows) return false;
  *index = static_cast<size_t>(y * g_Grid.denseColumns + x);
  return true;
}

// The cell's entries, made when missing.
std::vector<Entry>& CellAt(int64_t cx, int64_t cy) {
  size_t index;
  if (Dense(cx, cy, &index)) return g_Grid.dense[index];
  return g_Grid.sparse[CellKey(cx, cy)];
}

// The cell's entries, or null.
std::vector<Entry>* FindCell(int64_t cx, int64_t cy) {
  size_t index;
  if (Dense(cx, cy, &index)) return &g_Grid.dense[index];
  if (g_Grid.sparse.empty()) return nullptr;
  auto it = g_Grid.sparse.find(CellKey(cx, cy));
  return it == g_Grid.sparse.end() ? nullptr : &it->second;
}

void CellRange(const int32_t* box, int32_t out[4]) {
  out[0] = static_cast<int32_t>(CellOf(box[BBOX_LEFT]));
  out[1] = static_cast<int32_t>(CellOf(box[BBOX_TOP]));
  out[2] = static_cast<int32_t>(CellOf(box[BBOX_RIGHT]));
  out[3] = static_cast<int32_t>(CellOf(box[BBOX_BOTTOM]));
}

int64_t CellCount(int64_t l, int64_t t, int64_t r, int64_t b) {
  if (r < l || b < t) return 0;
  return (r - l + 1) * (b - t + 1);
}

Entry EntryOf(CInstance* instance) {
  const CInstance::IndexState& s = instance->i_index;
  Entry e;
  e.instance = instance;
  e.listObject = s.listObject;
  for (int i = 0; i < 4; ++i) e.box[i] = instance->i_bbox[i];
  e.firstCell[0] = s.cells[0];
  e.firstCell[1] = s.cells[1];
  return e;
}

// Calls f on the instance's entry in every cell it is filed under.
template <typename F>
void ForEachEntry(CInstance* instance, F f) {
  const CInstance::IndexState& s = instance->i_index;
  if (s.placement == kOversize) {
    f(g_Grid.oversize, static_cast<size_t>(s.oversizeSlot));
    return;
  }
  if (s.placement != kInCells) return;
  for (int32_t cx = s.cells[0]; cx <= s.cells[2]; ++cx)
    for (int32_t cy = s.cells[1]; cy <= s.cells[3]; ++cy) {
      std::vector<Entry>* cell = FindCell(cx, cy);
      if (cell == nullptr) continue;
      std::vector<Entry>& list = *cell;
      for (size_t i = 0; i < list.size(); ++i)
        if (list[i].instance == instance) {
          f(list, i);
          break;
        }
    }
}

void Unfile(CInstance* instance) {
  CInstance::IndexState& s = instance->i_index;
  ForEachEntry(instance, [](std::vector<Entry>& list, size_t i) {
    list[i] = list.back();
    list.pop_back();
    if (&list == &g_Grid.oversize && i < list.size()) list[i].instance->i_index.oversizeSlot = static_cast<int32_t>(i);
  });
  s.oversizeSlot = -1;
  s.placement = kNotFiled;
}

void File(CInstance* instance, const int32_t cells[4]) {
  CInstance::IndexState& s = instance->i_index;
  for (int i = 0; i < 4; ++i) s.cells[i] = cells[i];
  const Entry entry = EntryOf(instance);
  if (CellCount(cells[0], cells[1], cells[2], cells[3]) > kMaxFiledCells) {
    s.placement = kOversize;
    s.oversizeSlot = static_cast<int32_t>(g_Grid.oversize.size());
    g_Grid.oversize.push_back(entry);
    return;
  }
  s.placement = kInCells;
  for (int32_t cx = cells[0]; cx <= cells[2]; ++cx)
    for (int32_t cy = cells[1]; cy <= cells[3]; ++cy) CellAt(cx, cy).push_back(entry);
}

void PushMoved(CInstance* instance) {
  CInstance::IndexState& s = instance->i_index;
  if (s.moved) return;
  s.moved = 1;
  s.movedSlot = static_cast<int32_t>(g_Grid.moved.size());
  g_Grid.moved.push_back(instance);
}

// Files every moved instance under the cells of its box as it is now.
void Sync() {
  for (CInstance* instance : g_Grid.moved) {
    if (instance == nullptr) continue;
    CInstance::IndexState& s = instance->i_index;
    s.moved = 0;
    s.movedSlot = -1;
    if (s.placement == kNotFiled) continue;
    if (instance->i_bboxdirty) instance->ComputeBoundingBox();
    int32_t cells[4];
    CellRange(instance->i_bbox, cells);
    if (s.placement == kInCells && cells[0] == s.cells[0] && cells[1] == s.cells[1] && cells[2] == s.cells[2] &&
        cells[3] == s.cells[3]) {
      // Still under the same cells: only the entries change.
      const Entry entry = EntryOf(instance);
      ForEachEntry(instance, [&entry](std::vector<Entry>& list, size_t i) { list[i] = entry; });
      continue;
    }
    Unfile(instance);
    File(instance, cells);
  }
  g_Grid.moved.clear();
}

void Clear() {
  for (auto& cell : g_Grid.dense)
    for (Entry& e : cell) e.instance->i_index.placement = kNotFiled;
  for (auto& cell : g_Grid.sparse)
    for (Entry& e : cell.second) e.instance->i_index.placement = kNotFiled;
  for (Entry& e : g_Grid.oversize) {
    e.instance->i_index.placement = kNotFiled;
    e.instance->i_index.oversizeSlot = -1;
  }
  for (CInstance* instance : g_Grid.moved) {
    if (instance == nullptr) continue;
    instance->i_index.moved = 0;
    instance->i_index.movedSlot = -1;
    instance->i_index.placement = kNotFiled;
  }
  g_Grid.dense.clear();
  g_Grid.denseColumns = g_Grid.denseRows = 0;
  g_Grid.sparse.clear();
  g_Grid.oversize.clear();
  g_Grid.moved.clear();
  g_Grid.room = nullptr;
}

// Files the current room's whole active list.
void Rebuild() {
  Clear();
  g_Grid.room = g_CurrentRoom;
  if (g_CurrentRoom == nullptr) return;
  const int64_t columns = CellOf(std::max(g_CurrentRoom->width, 0)) + 1 + 2 * kDenseMargin;
  const int64_t rows = CellOf(std::max(g_CurrentRoom->height, 0)) + 1 + 2 * kDenseMargin;
  if (columns * rows <= kMaxDenseCells) {
    g_Grid.denseLeft = g_Grid.denseTop = -kDenseMargin;
    g_Grid.denseColumns = columns;
    g_Grid.denseRows = rows;
    g_Grid.dense.resize(static_cast<size_t>(columns * rows));
  }
  for (CInstance* instance = g_CurrentRoom->activeHead; instance != nullptr; instance = instance->i_next) {
    instance->i_index.placement = kWaiting;
    PushMoved(instance);
  }
  Sync();
}

bool InDescendantLists(const CObject* listObject, const CObject* object) {
  const CObject* o = listObject;
  for (int32_t steps = 0; o != nullptr && steps <= g_ObjectCount; ++steps) {
    if (o == object) return true;
    o = o->parent;
  }
  return false;
}

bool BoxMeets(const int32_t* b, const CollisionRegion& r) {
  return b[BBOX_LEFT] <= r.right && b[BBOX_RIGHT] >= r.left && b[BBOX_TOP] <= r.bottom && b[BBOX_BOTTOM] >= r.top;
}

}  // namespace

// --- Keeping the index in step ------------------------------------------------

void Collision_NoteMoved(CInstance* instance) {
  if (instance->i_index.placement != kNotFiled) PushMoved(instance);
}

void Collision_NoteJoined(CRoom* room, CInstance* instance) {
  instance->i_index.listSeq = ++g_ListSeq;
  if (room == nullptr || room != g_Grid.room) return;
  if (instance->i_index.placement != kNotFiled) Unfile(instance);
  instance->i_index.placement = kWaiting;
  PushMoved(instance);
}

void Collision_NoteLeft(CRoom* room, CInstance* instance) {
  if (room == nullptr || room != g_Grid.room) return;
  if (instance->i_index.placement != kNotFiled) Unfile(instance);
}

void Collision_Forget(CInstance* instance) {
  CInstance::IndexState& s = instance->i_index;
  if (s.placement != kNotFiled) Unfile(instance);
  if (s.moved) {
    g_Grid.moved[static_cast<size_t>(s.movedSlot)] = nullptr;
    s.moved = 0;
    s.movedSlot = -1;
  }
}

void Collision_NoteObjectJoined(CObject* object, CInstance* instance) {
  instance->i_index.listObject = object;
  instance->i_index.objectSeq = ++g_ObjectSeq;
  instance->i_index.chainEpoch = g_ChainEpoch;
  Collision_NoteMoved(instance);  // its entries name the object
}

void Collision_NoteObjectLeft(CObject* object, CInstance* instance) {
  if (instance->i_index.listObject != object) return;
  instance->i_index.listObject = nullptr;
  Collision_NoteMoved(instance);
}

void Collision_NoteParentsChanged() { ++g_ChainEpoch; }

namespace {

// The objects tell the index of their list changes through their watchers.
struct ObjectListWatchersInstaller {
  ObjectListWatchersInstaller() {
    g_ObjectListWatchers.joined = Collision_NoteObjectJoined;
    g_ObjectListWatchers.left = Collision_NoteObjectLeft;
    g_ObjectListWatchers.parentsChanged = Collision_NoteParentsChanged;
  }
} s_ObjectListWatchersInstaller;

}  // namespace

void Collision_ResetIndex() { Clear(); }

uint64_t Collision_ObjectOrder(const CInstance* instance) { return instance->i_index.objectSeq; }

// --- Queries ---------------------------------------------------------------------

CollisionRegion Collision_RegionOf(double x1, double y1, double x2, double y2) {
  CollisionRegion r;
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) {
    r.empty = true;
    return r;
  }
  // Pixels far outside every box are all alike: clamp before converting.
  static constexpr double kLimit = 4.0e12;
  auto pixel = [](double v) { return static_cast<int64_t>(std::floor(std::clamp(v, -kLimit, kLimit))); };
  r.left = pixel(std::min(x1, x2));
  r.right = pixel(std::max(x1, x2));
  r.top = pixel(std::min(y1, y2));
  r.bottom = pixel(std::max(y1, y2));
  return r;
}

CollisionRegion Collision_RegionOfBox(const int32_t* box) {
  CollisionRegion r;
  r.left = box[BBOX_LEFT];
  r.top = box[BBOX_TOP];
  r.right = box[BBOX_RIGHT];
  r.bottom = box[BBOX_BOTTOM];
  return r;
}

bool Collision_Candidates(CollisionWalk walk, CObject* object, const CollisionRegion& region, uint64_t after,
                          std::vector<CInstance*>* out) {
  out->clear();
  if (!g_CollisionIndexEnabled || g_CurrentRoom == nullptr) return false;
  if (region.empty) return true;
  const int64_t l = CellOf(region.left), t = CellOf(region.top), r = CellOf(region.right), b = CellOf(region.bottom);
  if (CellCount(l, t, r, b) > kMaxQueryCells) return false;
  if (g_Grid.room != g_CurrentRoom) Rebuild();
  Sync();

  bool unsure = false;
  auto consider = [&](const Entry& e) {
    if (!BoxMeets(e.box, region)) return;
    CInstance* instance = e.instance;
    const CInstance::IndexState& s = instance->i_index;
    switch (walk) {
      case CollisionWalk::Active:
        if (std::isnan(instance->i_listdepth)) unsure = true;
        break;
      case CollisionWalk::Own:
        if (e.listObject != object || s.objectSeq <= after) return;
        break;
      case CollisionWalk::Descendants:
        if (e.listObject == nullptr) return;
        // Joined under another parent chain: the lists may differ from it.
        if (s.chainEpoch != g_ChainEpoch) unsure = true;
        if (!InDescendantLists(e.listObject, object) || s.objectSeq <= after) return;
        break;
    }
    out->push_back(instance);
  };
  for (int64_t cx = l; cx <= r; ++cx)
    for (int64_t cy = t; cy <= b; ++cy) {
      const std::vector<Entry>* cell = FindCell(cx, cy);
      if (cell == nullptr) continue;
      for (const Entry& e : *cell) {
        // An instance filed under several cells is taken in the first of
        // them that the region reaches.
        if (std::max<int64_t>(e.firstCell[0], l) != cx || std::max<int64_t>(e.firstCell[1], t) != cy) continue;
        consider(e);
      }
    }
  for (const Entry& e : g_Grid.oversize) consider(e);
  if (unsure) {
    out->clear();
    return false;
  }
  if (walk == CollisionWalk::Active) {
    // The active list is sorted by list depth, and among equal depths by
    // the order of insertion.
    std::sort(out->begin(), out->end(), [](const CInstance* a, const CInstance* b) {
      if (a->i_listdepth != b->i_listdepth) return a->i_listdepth < b->i_listdepth;
      return a->i_index.listSeq < b->i_index.listSeq;
    });
  } else {
    std::sort(out->begin(), out->end(), [](const CInstance* a, const CInstance* b) {
      return a->i_index.objectSeq < b->i_index.objectSeq;
    });
  }
  return true;
}

void Collision_VisitOwn(CObject* object, CInstance* instance, bool (*visit)(CInstance* q, void* context),
                        void* context) {
  std::vector<CInstance*> candidates;
  uint64_t after = 0;
  for (;;) {
    if (instance->i_bboxdirty) instance->ComputeBoundingBox();
    if (!Collision_Candidates(CollisionWalk::Own, object, Collision_RegionOfBox(instance->i_bbox), after,
                              &candidates))
      break;
    bool again = false;
    for (CInstance* q : candidates) {
      after = q->i_index.objectSeq;
      if (visit(q, context)) {
        again = true;
        break;
      }
    }
    if (!again) return;
  }
  // The plain walk of the rest of the own list.
  for (InstanceListNode* node = object->instances.head; node != nullptr;) {
    InstanceListNode* next = node->next;
    if (node->instance->i_index.objectSeq > after) visit(node->instance, context);
    node = next;
  }
}
