// What the six data-structure kinds share: the comparison of values with the
// adjustable precision, element copies, value records of the stored forms,
// the pools of indices and the destruction of nested containers.
#include "Support/Support_Data_Structures.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Support/Support_Stream.h"

// Implements the operations that all six container kinds share. These are tolerance-based
// comparison of values, duplication and release of element texts, reading and writing of value
// records in stored forms, the index pools, and pool teardown. Stored forms are written with
// DsWriteValue and closed by DsFinishStoredForm. They are read back through DsStoredReader, which
// checks sizes before it allocates anything. The pool globals below are emptied together by
// DS_Free.
double g_DsPrecision = kDsDefaultPrecision;

DsPool<CDS_Stack> g_DsStacks;
DsPool<CDS_Queue> g_DsQueues;
DsPool<CDS_List> g_DsLists;
DsPool<CDS_Map> g_DsMaps;
DsPool<CDS_Priority> g_DsPriorities;
DsPool<CDS_Grid> g_DsGrids;

// ---------------------------------------------------------------------------
// Comparisons

namespace {

enum class RealOrder { Close, Below, Above, Unordered };

// Reals are compared at single precision: each is rounded to a float and the
// difference of the two floats (exact in extended precision) is tested
// against the tolerance.
RealOrder CompareReals(double a, double b) {
  // Rounding to float first makes values that differ only beyond single precision equal. For
  // example, 1.0 and 1.0+1e-9 both become 1.0f, so d is 0 and the result is Close under the
  // default 1e-8 tolerance.
  long double fa = static_cast<float>(a);
  long double fb = static_cast<float>(b);
  long double d = fa - fb;
  if (static_cast<long double>(g_DsPrecision) > std::fabs(d)) return RealOrder::Close;
  if (d < 0) return RealOrder::Below;
  if (d >= 0) return RealOrder::Above;
  // A NaN difference fails every test above, so it reaches this line.
  return RealOrder::Unordered;  // NaN
}

// A string value without text never compares equal to, below or above anything.
bool HasText(const CValue* v) { return v->kind == 1 && v->str != nullptr; }

}  // namespace

bool DsValuesEqual(const CValue* a, const CValue* b) {
  // A real is never equal to a string, and mixed kinds fall through to false.
  if (a->kind == 0 && b->kind == 0) return CompareReals(a->val, b->val) == RealOrder::Close;
  if (HasText(a) && HasText(b)) return std::strcmp(a->str, b->str) == 0;
  return false;
}

bool DsValueLess(const CValue* a, const CValue* b) {
  if (a->kind == 0 && b->kind == 0) return CompareReals(a->val, b->val) == RealOrder::Below;
  if (HasText(a) && HasText(b)) return std::strcmp(a->str, b->str) < 0;
  return false;
}

bool DsValueGreater(const CValue* a, const CValue* b) {
  if (a->kind == 0 && b->kind == 0) return CompareReals(a->val, b->val) == RealOrder::Above;
  if (HasText(a) && HasText(b)) return std::strcmp(a->str, b->str) > 0;
  return true;
}

// ---------------------------------------------------------------------------
// Element copies

char* DsDupText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(n + 1), false));
  std::memcpy(copy, text, n + 1);
  return copy;
}

void DsReleaseText(CValue* v) {
  if (v->str != nullptr) MemoryManager::Free(v->str);
  v->str = nullptr;
}

void DsCopyValue(CValue* dst, const CValue* src) {
  if (dst == src) return;
  // The text is duplicated before dst's text is released, so src's text is read while it still
  // exists.
  char* text = src->kind == 1 ? DsDupText(src->str) : nullptr;
  DsReleaseText(dst);
  dst->kind = src->kind;
  dst->val = src->val;
  dst->str = text;
}

void DsValueToResult(CValue* result, const CValue* v) {
  DsCopyValue(result, v);
}

void DsFreeValueArray(CValue* values, int32_t n) {
  if (values == nullptr) return;
  for (int32_t i = 0; i < n; ++i) DsReleaseText(&values[i]);
  MemoryManager::Free(values);
}

// ---------------------------------------------------------------------------
// Stored forms

void DsWriteValue(CStream* stream, const CValue* v) {
  stream->WriteInteger(v->kind);
  stream->WriteReal(v->val);
  stream->WriteString(v->kind == 1 ? v->str : nullptr);
}

// The stream is deleted here, so the caller must not use it after this call.
char* DsFinishStoredForm(CStream* stream) {
  char* text = nullptr;
  stream->ToHexString(&text);
  delete stream;
  return text;
}

DsStoredReader::DsStoredReader(const char* text) : m_Stream(new CStream(0)) {
  // With a null text the stream stays empty, so Remaining is 0 and every later read fails.
  if (text != nullptr) m_Stream->FromHexString(text);
  m_Stream->SetPosition(0);
}

DsStoredReader::~DsStoredReader() { delete m_Stream; }

int64_t DsStoredReader::Remaining() const {
  return static_cast<int64_t>(m_Stream->GetSize()) - m_Stream->GetPosition();
}

bool DsStoredReader::ReadInt(int32_t* out) {
  if (Remaining() < 4) return false;
  *out = m_Stream->ReadInteger();
  return true;
}

bool DsStoredReader::Magic(int32_t magic) {
  int32_t m = 0;
  // This also returns false when fewer than 4 bytes remain.
  return ReadInt(&m) && m == magic;
}

// One value record.  A text is kept only for kind word 1: values of any other
// kind hold none.
bool DsStoredReader::ReadValue(CValue* v) {
  // 16 bytes is the smallest record: a kind word (4), a number (8) and a text length (4).
  if (Remaining() < 16) return false;
  v->kind = m_Stream->ReadInteger();
  v->val = m_Stream->ReadReal();
  int32_t n = m_Stream->ReadInteger();
  // The length is checked against the bytes left after the 16-byte header, so a huge length is
  // refused before any allocation.
  if (n < 0 || n > Remaining()) return false;
  v->str = nullptr;
  if (n == 0) return true;
  if (v->kind != 1) {
    // Text bytes of a value whose kind is not 1 are skipped, so the next record starts at the
    // right place.
    m_Stream->SetPosition(static_cast<int64_t>(m_Stream->GetPosition()) + n);
    return true;
  }
  char* text = static_cast<char*>(MEM_ALLOC(n + 1, true));
  m_Stream->ReadBuffer(text, n);
  v->str = text;
  return true;
}

bool DsStoredReader::ReadValues(int32_t n, CValue** out) {
  *out = nullptr;
  // Each record takes at least 16 bytes, so n records need n*16 bytes. For example, n = 3 with 40
  // bytes left is refused.
  if (n < 0 || n > kDsMaxSlots || static_cast<int64_t>(n) * 16 > Remaining()) return false;
  if (n == 0) return true;
  CValue* values = nullptr;
  MemoryManager::SetLength(&values, n, __FILE__, __LINE__);
  for (int32_t i = 0; i < n; ++i) {
    if (!ReadValue(&values[i])) {
      // Records not yet read still hold no text, so releasing all n entries frees only what was
      // actually read.
      DsFreeValueArray(values, n);
      return false;
    }
  }
  *out = values;
  return true;
}

// ---------------------------------------------------------------------------
// Pools

template <typename T>
int DsPool<T>::NewIndex() {
  // This reuses the lowest slot emptied by Detach or Destroy before it grows the pool.
  for (int i = 0; i < count; ++i)
    if (slots[i] == nullptr) return i;
  if (count >= capacity) {
    // When all 16 of 16 slots are in use, capacity becomes 32 and the call returns 16.
    MemoryManager::SetLength(&slots, count + 16, __FILE__, __LINE__);
    capacity = count + 16;
  }
  return count++;
}

template <typename T>
void DsPool<T>::FreeAll() {
  for (int i = 0; i < count; ++i) Destroy(i);
  MemoryManager::Free(slots);
  slots = nullptr;
  count = 0;
  capacity = 0;
}

// Explicit instantiations let other files use NewIndex and FreeAll, which are defined only in this
// file.
template struct DsPool<CDS_Stack>;
template struct DsPool<CDS_Queue>;
template struct DsPool<CDS_List>;
template struct DsPool<CDS_Map>;
template struct DsPool<CDS_Priority>;
template struct DsPool<CDS_Grid>;

int NewDsListIndex() { return g_DsLists.NewIndex(); }
int NewDsMapIndex() { return g_DsMaps.NewIndex(); }

void DS_Free() {
  // Lists and maps first: their destruction may free nested slots of each
  // other's pools.
  g_DsLists.FreeAll();
  g_DsMaps.FreeAll();
  g_DsStacks.FreeAll();
  g_DsQueues.FreeAll();
  g_DsPriorities.FreeAll();
  g_DsGrids.FreeAll();
  // The precision is reset after the pools are emptied, so a later run starts with the default
  // tolerance.
  g_DsPrecision = kDsDefaultPrecision;
}

namespace {

void AsyncMapKey(CValue* key, const char* text) {
  key->SetString(text);
  key->kind = VALUE_STRING;  // a null key is a string key without text
}

}  // namespace

int32_t CreateDsMap(int32_t count, const DsMapEntry* entries) {
  CDS_Map* map = new CDS_Map(CDS_Map::kDefaultBuckets);
  for (int32_t i = 0; i < count; ++i) {
    CValue key, value;
    AsyncMapKey(&key, entries[i].key);
    if (entries[i].text != nullptr) {
      value.SetString(entries[i].text);
      value.kind = VALUE_STRING;
    } else {
      // A null text makes the value a real holding the entry's number.
      value.SetReal(entries[i].number);
    }
    map->Add(&key, &value);
  }
  // The index is taken and stored only after every entry has been added.
  const int32_t index = NewDsMapIndex();
  g_DsMaps.Set(index, map);
  return index;
}

int32_t CreateDsMap(std::initializer_list<DsMapEntry> entries) {
  // The elements of an initializer_list are contiguous, so begin() serves as the array pointer.
  return CreateDsMap(static_cast<int32_t>(entries.size()), entries.begin());
}
