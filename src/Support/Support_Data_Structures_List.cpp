// Lists: an indexed sequence of values in one array grown by 16 slots.
// Slots from count to capacity - 1 hold no text.  Values marked as nested
// lists or maps own those containers: clearing or destroying the list
// destroys them too.
#include <cstring>

#include "Base/Random.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Stream.h"

namespace {
constexpr int32_t kListMagic = 301;
}

CDS_List::~CDS_List() {
  Clear();
  MemoryManager::Free(m_Values);
}

void CDS_List::Grow() {
  if (m_Count >= m_Capacity) {
    MemoryManager::SetLength(&m_Values, m_Count + 16, __FILE__, __LINE__);
    m_Capacity = m_Count + 16;
  }
}

// Only a string brings its text along; any other kind is stored without one.
int CDS_List::Add(const CValue* v) {
  Grow();
  DsCopyValue(&m_Values[m_Count], v);
  return ++m_Count;
}

void CDS_List::Insert(int position, const CValue* v) {
  if (position < 0 || position > m_Count) return;
  Grow();
  // The slot at count holds no text, so moving the block up by one leaves
  // no text behind twice.
  std::memmove(static_cast<void*>(&m_Values[position + 1]), &m_Values[position],
               static_cast<size_t>(m_Count - position) * sizeof(CValue));
  m_Values[position].str = nullptr;
  DsCopyValue(&m_Values[position], v);
  ++m_Count;
}

// A nested container that the old value named stays alive.
void CDS_List::Replace(int position, const CValue* v) {
  if (position < 0 || position >= m_Count) return;
  DsCopyValue(&m_Values[position], v);
}

void CDS_List::Delete(int position) {
  if (position < 0 || position >= m_Count) return;
  DsReleaseText(&m_Values[position]);
  std::memmove(static_cast<void*>(&m_Values[position]), &m_Values[position + 1],
               static_cast<size_t>(m_Count - position - 1) * sizeof(CValue));
  CValue& last = m_Values[m_Count - 1];
  last.kind = 0;
  last.str = nullptr;
  last.val = 0;
  --m_Count;
}

int CDS_List::Find(const CValue* v) const {
  for (int32_t i = 0; i < m_Count; ++i)
    if (DsValuesEqual(&m_Values[i], v)) return i;
  return -1;
}

const CValue* CDS_List::GetValue(int position) const {
  if (position < 0 || position >= m_Count) return nullptr;
  return &m_Values[position];
}

// Insertion sort: each value moves down while the pair before it compares as
// "greater" in the wanted direction.  Stable when ascending; a pair in which
// either side has no text always counts as greater.
void CDS_List::Sort(bool ascending) {
  for (int32_t i = 1; i < m_Count; ++i) {
    for (int32_t j = i; j > 0; --j) {
      bool g = DsValueGreater(&m_Values[j - 1], &m_Values[j]);
      if (g != ascending) break;
      DsSwap(&m_Values[j - 1], &m_Values[j]);
    }
  }
}

void CDS_List::Shuffle() {
  if (m_Count <= 0) return;
  for (int64_t k = 0; k < 8 * static_cast<int64_t>(m_Count); ++k) {
    int32_t a = Random_Int(m_Count);
    int32_t b = Random_Int(m_Count);
    DsSwap(&m_Values[a], &m_Values[b]);
  }
}

void CDS_List::TakeNested(std::vector<DsNestedRef>& refs) {
  for (int32_t i = 0; i < m_Capacity; ++i) {
    CValue& v = m_Values[i];
    if (DsIsMarked(v.kind)) {
      refs.push_back({v.kind, v.val});
      v.kind &= 0xFFFF;
    }
  }
}

void CDS_List::Clear() {
  m_Count = 0;
  std::vector<DsNestedRef> nested;
  TakeNested(nested);
  for (int32_t i = 0; i < m_Capacity; ++i) {
    m_Values[i].kind &= 0xFFFF;
    DsReleaseText(&m_Values[i]);
  }
  DsDestroyNested(nested, this);
}

// Nested containers are shared with the source: marks are copied as they are.
void CDS_List::Copy(const CDS_List* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  for (int32_t i = source->m_Capacity; i < m_Capacity; ++i) DsReleaseText(&m_Values[i]);
  MemoryManager::SetLength(&m_Values, source->m_Capacity, __FILE__, __LINE__);
  for (int32_t i = 0; i < source->m_Capacity; ++i) DsCopyValue(&m_Values[i], &source->m_Values[i]);
  m_Count = source->m_Count;
  m_Capacity = source->m_Capacity;
}

char* CDS_List::WriteToString() const {
  CStream* s = new CStream(0);
  s->WriteInteger(kListMagic);
  s->WriteInteger(m_Count);
  for (int32_t i = 0; i < m_Count; ++i) DsWriteValue(s, &m_Values[i]);
  return DsFinishStoredForm(s);
}

// The old values are dropped without destroying nested containers; marks in
// the text are kept as they are.
bool CDS_List::ReadFromString(const char* text) {
  DsStoredReader r(text);
  int32_t n = 0;
  CValue* values = nullptr;
  if (!r.Magic(kListMagic) || !r.ReadInt(&n) || !r.ReadValues(n, &values)) return false;
  DsFreeValueArray(m_Values, m_Capacity);
  m_Values = values;
  m_Count = n;
  m_Capacity = n;
  return true;
}

// ---------------------------------------------------------------------------
// Nested containers

void DsDestroyNested(std::vector<DsNestedRef>& work, const void* holder) {
  while (!work.empty()) {
    DsNestedRef ref = work.back();
    work.pop_back();
    int32_t index = Num::TruncToInt32(ref.number);
    if ((ref.kind & kDsMarkMap) != 0) {
      CDS_Map* map = g_DsMaps.Get(index);
      if (map == nullptr || map == holder) continue;
      g_DsMaps.Detach(index);
      map->TakeNested(work);
      delete map;
    } else {
      CDS_List* list = g_DsLists.Get(index);
      if (list == nullptr || list == holder) continue;
      g_DsLists.Detach(index);
      list->TakeNested(work);
      delete list;
    }
  }
}
