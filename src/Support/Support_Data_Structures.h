// The data-structure containers of game code: stacks, queues, lists, maps,
// priority queues and grids.  Each kind lives in its own pool of indices;
// every element is a CValue that the container owns (texts duplicated on the
// way in, copied again on the way out).
//
// Values inside lists and maps may carry a nesting mark in the high bits of
// their kind word: bit 30 says the number is the index of a list that belongs
// to the value, bit 31 the index of a map.  Clearing or destroying the holder
// destroys such nested containers as well.
//
// Stacks, queues, lists, priority queues and grids have a stored form: the
// upper-case hex text of a little-endian stream that starts with a magic
// number for the kind.  Maps have a text form of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "Platform/Hash.h"
#include "Support/Code_Value.h"

class CStream;

// ---------------------------------------------------------------------------
// Values, comparisons and stored records

constexpr int32_t kDsMarkList = 0x40000000;
constexpr int32_t kDsMarkMap = static_cast<int32_t>(0x80000000u);

// A marked value taken out of its holder: the kind word with its mark and the
// number that names the nested container.
struct DsNestedRef {
  int32_t kind;
  double number;
};

// Tolerance for comparing reals in lists, priority queues and grid searches.
extern double g_DsPrecision;
constexpr double kDsDefaultPrecision = 0.00000001;

// Largest number of slots (or grid cells) a structure may be given by a
// stored form or a size argument; keeps every array well inside the 32-bit
// sizes of the memory manager.
constexpr int32_t kDsMaxSlots = 1 << 26;

bool DsValuesEqual(const CValue* a, const CValue* b);
bool DsValueLess(const CValue* a, const CValue* b);
bool DsValueGreater(const CValue* a, const CValue* b);

// Duplicates a text through the memory manager (null stays null).
char* DsDupText(const char* text);
// Releases the value's text; kind word and number stay.
void DsReleaseText(CValue* v);
// dst becomes a copy of src: kind word, number, and a duplicate of the text
// when the kind word is 1.  Values of any other kind hold no text.
void DsCopyValue(CValue* dst, const CValue* src);
// Copies a stored element into a built-in's result (a value of the language).
void DsValueToResult(CValue* result, const CValue* v);

// Container slots are raw CValue records in memory-manager blocks: they move
// field by field, the text going with them, without the value's own copy
// rules.
inline void DsMoveRaw(CValue* dst, const CValue* src) {
  dst->kind = src->kind;
  dst->str = src->str;
  dst->val = src->val;
}
inline void DsSwap(CValue* a, CValue* b) {
  int32_t k = a->kind;
  char* s = a->str;
  double v = a->val;
  DsMoveRaw(a, b);
  b->kind = k;
  b->str = s;
  b->val = v;
}

// A value record: int32 kind, float64 number, int32 text length, text bytes.
void DsWriteValue(CStream* stream, const CValue* v);

// Reader for stored forms.  Every count is checked against the bytes that
// remain before anything is allocated; a malformed text is refused whole.
class DsStoredReader {
 public:
  DsStoredReader(const char* text);
  ~DsStoredReader();
  DsStoredReader(const DsStoredReader&) = delete;
  DsStoredReader& operator=(const DsStoredReader&) = delete;

  // The leading magic number; false when the text is of another kind.
  bool Magic(int32_t magic);
  bool ReadInt(int32_t* out);
  // Reads n value records into a fresh zero-filled array (memory manager
  // block of n CValues, null for n = 0).  False, with nothing allocated, when
  // n is negative, too large or the bytes cannot hold n records.
  bool ReadValues(int32_t n, CValue** out);
  int64_t Remaining() const;

 private:
  bool ReadValue(CValue* v);
  CStream* m_Stream;
};

// Releases the texts of n values and the array block itself.
void DsFreeValueArray(CValue* values, int32_t n);

// Builds the stored-form text of the bytes written so far and deletes the
// stream; the text belongs to the caller (memory manager).
char* DsFinishStoredForm(CStream* stream);

// ---------------------------------------------------------------------------
// The containers

class CDS_Stack {
 public:
  CDS_Stack() = default;
  virtual ~CDS_Stack();
  CDS_Stack(const CDS_Stack&) = delete;
  CDS_Stack& operator=(const CDS_Stack&) = delete;

  int Push(const CValue* v);
  const CValue* Pop();
  const CValue* Top() const;
  bool Empty() const { return m_Count == 0; }
  int Size() const { return m_Count; }
  void Clear();
  void Copy(const CDS_Stack* source);
  char* WriteToString() const;
  bool ReadFromString(const char* text);

  int Capacity() const { return m_Capacity; }
  const CValue* Slot(int i) const { return &m_Values[i]; }

 private:
  int32_t m_Count = 0;
  int32_t m_Capacity = 0;
  CValue* m_Values = nullptr;
};

class CDS_Queue {
 public:
  CDS_Queue() = default;
  virtual ~CDS_Queue();
  CDS_Queue(const CDS_Queue&) = delete;
  CDS_Queue& operator=(const CDS_Queue&) = delete;

  int Enqueue(const CValue* v);
  const CValue* Dequeue();
  const CValue* Head() const;
  const CValue* Tail() const;
  bool Empty() const { return m_Head == m_Tail; }
  int Size() const { return m_Tail - m_Head; }
  void Clear();
  void Copy(const CDS_Queue* source);
  char* WriteToString() const;
  bool ReadFromString(const char* text);

  int HeadIndex() const { return m_Head; }
  int TailIndex() const { return m_Tail; }
  int Capacity() const { return m_Capacity; }
  const CValue* Slot(int i) const { return &m_Values[i]; }

 private:
  int32_t m_Tail = 0;
  int32_t m_Head = 0;
  int32_t m_Capacity = 0;
  CValue* m_Values = nullptr;
};

class CDS_List {
 public:
  CDS_List() = default;
  virtual ~CDS_List();
  CDS_List(const CDS_List&) = delete;
  CDS_List& operator=(const CDS_List&) = delete;

  int Add(const CValue* v);
  void Insert(int position, const CValue* v);
  void Replace(int position, const CValue* v);
  void Delete(int position);
  int Find(const CValue* v) const;
  const CValue* GetValue(int position) const;
  void Sort(bool ascending);
  void Shuffle();
  void Clear();
  void Copy(const CDS_List* source);
  int Size() const { return m_Count; }
  bool Empty() const { return m_Count == 0; }
  char* WriteToString() const;
  bool ReadFromString(const char* text);

  int Capacity() const { return m_Capacity; }
  // Moves the marked values of every slot into refs; the slots keep their
  // kind words without the marks.
  void TakeNested(std::vector<DsNestedRef>& refs);

 private:
  void Grow();
  int32_t m_Count = 0;
  int32_t m_Capacity = 0;
  CValue* m_Values = nullptr;
};

// One key and value of a map.  Texts are held only for kind word 1.
struct CDS_MapElement {
  int32_t keyKind = 0;
  int32_t valueKind = 0;
  char* keyText = nullptr;
  double keyNumber = 0;
  char* valueText = nullptr;
  double valueNumber = 0;

  CDS_MapElement() = default;
  ~CDS_MapElement();
  CDS_MapElement(const CDS_MapElement&) = delete;
  CDS_MapElement& operator=(const CDS_MapElement&) = delete;

  void SetKey(const CValue* key);
  void SetValue(const CValue* value);
  void GetKey(CValue* out) const;    // kind word and number, text for kind 1
  void GetValue(CValue* out) const;
};

typedef CHash<CDS_MapElement> CDS_MapHash;

class CDS_Map {
 public:
  static constexpr int kDefaultBuckets = 4096;
  explicit CDS_Map(int buckets = kDefaultBuckets);
  ~CDS_Map();
  CDS_Map(const CDS_Map&) = delete;
  CDS_Map& operator=(const CDS_Map&) = delete;

  static uint32_t HashKey(const CValue* key);
  static uint32_t HashKey(int32_t kind, const char* text, double number);

  int Add(const CValue* key, const CValue* value);
  int Replace(const CValue* key, const CValue* value);
  void Delete(const CValue* key);
  const CDS_MapElement* Find(const CValue* key) const;
  bool Exists(const CValue* key) const { return Find(key) != nullptr; }
  const CDS_MapElement* FindFirst() const;
  const CDS_MapElement* FindLast() const;
  const CDS_MapElement* FindNext(const CValue* key) const;
  const CDS_MapElement* FindPrevious(const CValue* key) const;
  int Size() const { return m_Hash->Count(); }
  bool Empty() const { return m_Hash->Count() == 0; }
  void Clear();
  void Copy(const CDS_Map* source);
  char* WriteToString() const;  // null for an empty map
  bool ReadFromString(const char* text);

  const CDS_MapHash* Hash() const { return m_Hash; }
  void TakeNested(std::vector<DsNestedRef>& refs);

 private:
  // Removes every element without touching nested containers.
  void RemoveAll() { m_Hash->Clear(); }
  CDS_MapHash* m_Hash;
};

class CDS_Priority {
 public:
  CDS_Priority() = default;
  virtual ~CDS_Priority();
  CDS_Priority(const CDS_Priority&) = delete;
  CDS_Priority& operator=(const CDS_Priority&) = delete;

  int Add(const CValue* value, const CValue* priority);
  void ChangePriority(const CValue* value, const CValue* priority);
  const CValue* FindPriority(const CValue* value) const;
  void DeleteValue(const CValue* value);
  const CValue* FindMin() const;
  const CValue* FindMax() const;
  // The out value gets the removed value (real 0 when empty); false when empty.
  bool DeleteMin(CValue* out);
  bool DeleteMax(CValue* out);
  int Size() const { return m_Count; }
  bool Empty() const { return m_Count == 0; }
  void Clear();
  void Copy(const CDS_Priority* source);
  char* WriteToString() const;
  bool ReadFromString(const char* text);

  int ValuesCapacity() const { return m_ValuesCapacity; }
  int PrioritiesCapacity() const { return m_PrioritiesCapacity; }

 private:
  int FindValueIndex(const CValue* value) const;
  int MinIndex() const;
  int MaxIndex() const;
  void RemoveAt(int i, CValue* out);

  int32_t m_Count = 0;
  int32_t m_ValuesCapacity = 0;
  CValue* m_Values = nullptr;
  int32_t m_PrioritiesCapacity = 0;
  CValue* m_Priorities = nullptr;
};

// Cell operations of the region built-ins.
enum { kDsOpSet = 1, kDsOpAdd = 2, kDsOpMultiply = 3 };
void DsValueApply(int operation, CValue* cell, const CValue* value);

struct CDS_GridColumn {
  int32_t count;
  CValue* cells;
};

class CDS_Grid {
 public:
  // Sizes must already be checked with DsGridSizeOk.
  CDS_Grid(int width, int height);
  virtual ~CDS_Grid();
  CDS_Grid(const CDS_Grid&) = delete;
  CDS_Grid& operator=(const CDS_Grid&) = delete;

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }
  void Resize(int width, int height);
  void SetAll(const CValue* v);
  void Copy(const CDS_Grid* source);
  const CValue* GetCell(int gridIndex, int x, int y) const;
  void SetCell(int gridIndex, int x, int y, const CValue* v);
  void ApplyCell(int gridIndex, int operation, int x, int y, const CValue* v);
  void ApplyRegion(int operation, int x1, int y1, int x2, int y2, const CValue* v);
  void ApplyDisk(int operation, double x, double y, double r, const CValue* v);
  void ApplyGridRegion(int operation, const CDS_Grid* source, int x1, int y1, int x2, int y2, int x, int y);

  double RegionSum(int x1, int y1, int x2, int y2) const;
  double RegionMax(int x1, int y1, int x2, int y2) const;
  double RegionMin(int x1, int y1, int x2, int y2) const;
  double RegionMean(int x1, int y1, int x2, int y2) const;
  double DiskSum(double x, double y, double r) const;
  double DiskMax(double x, double y, double r) const;
  double DiskMin(double x, double y, double r) const;
  double DiskMean(double x, double y, double r) const;
  bool RegionValueExists(int x1, int y1, int x2, int y2, const CValue* v) const;
  int RegionValueX(int x1, int y1, int x2, int y2, const CValue* v) const;
  int RegionValueY(int x1, int y1, int x2, int y2, const CValue* v) const;
  bool DiskValueExists(double x, double y, double r, const CValue* v) const;
  int DiskValueX(double x, double y, double r, const CValue* v) const;
  int DiskValueY(double x, double y, double r, const CValue* v) const;
  void Shuffle();
  void Sort(int column, int direction);

  char* WriteToString() const;
  bool ReadFromString(const char* text);

  CValue* Cell(int x, int y) { return &m_Columns[x].cells[y]; }
  const CValue* Cell(int x, int y) const { return &m_Columns[x].cells[y]; }

  // Column and row ranges of a rectangle or a disk, clipped to the grid.
  struct Range {
    int x1, x2, y1, y2;
  };
  Range ClipRect(int x1, int y1, int x2, int y2) const;
  Range ClipDisk(double x, double y, double r) const;
  static bool InDisk(int x, int y, double xm, double ym, double r);

 private:
  void FreeColumns(int from);
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  CDS_GridColumn* m_Columns = nullptr;
};

// Longest side of a grid.  A grid without rows still has its column array,
// so the sides are bounded on their own as well as through the cell count.
constexpr int32_t kDsMaxGridSide = 1 << 20;

// Whether a grid of that many columns and rows may be made: neither negative,
// neither above kDsMaxGridSide, and at most kDsMaxSlots cells.
bool DsGridSizeOk(int64_t width, int64_t height);

// ---------------------------------------------------------------------------
// Pools

template <typename T>
struct DsPool {
  int32_t count = 0;
  int32_t capacity = 0;
  T** slots = nullptr;

  // The lowest free index, growing the pool by 16 slots when full.
  int NewIndex();
  T* Get(int index) const {
    return (index >= 0 && index < count) ? slots[index] : nullptr;
  }
  // Stores a structure at an index from NewIndex.  Every store gets a new
  // stamp, so a holder of an index can tell its own structure from a later
  // one stored at the same index.
  void Set(int index, T* item) {
    slots[index] = item;
    if (stamps.size() <= static_cast<size_t>(index)) stamps.resize(static_cast<size_t>(index) + 1, 0);
    stamps[static_cast<size_t>(index)] = ++lastStamp;
  }
  // The stamp of the last store at the index (0 when none).
  uint64_t Stamp(int index) const {
    return (index >= 0 && static_cast<size_t>(index) < stamps.size()) ? stamps[static_cast<size_t>(index)] : 0;
  }
  // Takes the structure out of its slot without destroying it.
  T* Detach(int index) {
    T* item = Get(index);
    if (item != nullptr) slots[index] = nullptr;
    return item;
  }
  // Destroys the structure and frees its slot.
  void Destroy(int index) { delete Detach(index); }
  // Destroys everything and releases the slot array (shutdown and tests).
  void FreeAll();

  std::vector<uint64_t> stamps;
  uint64_t lastStamp = 0;
};

extern DsPool<CDS_Stack> g_DsStacks;
extern DsPool<CDS_Queue> g_DsQueues;
extern DsPool<CDS_List> g_DsLists;
extern DsPool<CDS_Map> g_DsMaps;
extern DsPool<CDS_Priority> g_DsPriorities;
extern DsPool<CDS_Grid> g_DsGrids;

int NewDsListIndex();
int NewDsMapIndex();

// Maps of asynchronous results (Run/Run_Async.h): async_load names one during
// the asynchronous event.
// One key of a new map: the key text (may be null), and the value: the text
// when it is not null, else the number.
struct DsMapEntry {
  const char* key;
  double number;
  const char* text;
};

// A new map of 4096 buckets with the entries added in order (a repeated key
// keeps its first value), at the lowest free map index; answers the index.
int32_t CreateDsMap(int32_t count, const DsMapEntry* entries);
int32_t CreateDsMap(std::initializer_list<DsMapEntry> entries);

// Destroys the containers that the marked values name (those that still
// exist) and every container nested in them, walking a work list rather than
// recursing.  Each container is taken out of its pool slot before it is
// destroyed, and the holder is never destroyed this way, so values that name
// their own holder or form a cycle cannot free anything twice.
void DsDestroyNested(std::vector<DsNestedRef>& work, const void* holder);

// Whether a kind word carries a nesting mark (low 16 bits clear, bit 30 or
// bit 31 set).
inline bool DsIsMarked(int32_t kind) {
  return kind != 1 && (kind & 0xFFFF) == 0 && (kind & (kDsMarkList | kDsMarkMap)) != 0;
}

// Empties every pool and resets the precision (shutdown and tests).
void DS_Free();
