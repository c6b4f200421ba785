// Priority queues: two parallel unsorted arrays (values and priorities) that
// grow together by 16 slots.  Adding appends; every query scans all entries
// with the container order of values; removal moves the last entry into the
// gap.
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Stream.h"

namespace {
constexpr int32_t kPriorityMagic = 501;

void ResizeSlots(CValue** values, int32_t oldSlots, int32_t n) {
  for (int32_t i = n; i < oldSlots; ++i) DsReleaseText(&(*values)[i]);
  MemoryManager::SetLength(values, n, __FILE__, __LINE__);
}
}  // namespace

CDS_Priority::~CDS_Priority() { Clear(); }

int CDS_Priority::Add(const CValue* value, const CValue* priority) {
  if (m_Count >= m_ValuesCapacity || m_Count >= m_PrioritiesCapacity) {
    int32_t n = m_Count + 16;
    ResizeSlots(&m_Values, m_ValuesCapacity, n);
    ResizeSlots(&m_Priorities, m_PrioritiesCapacity, n);
    m_ValuesCapacity = n;
    m_PrioritiesCapacity = n;
  }
  DsCopyValue(&m_Values[m_Count], value);
  DsCopyValue(&m_Priorities[m_Count], priority);
  return ++m_Count;
}

int CDS_Priority::FindValueIndex(const CValue* value) const {
  for (int32_t i = 0; i < m_Count; ++i)
    if (DsValuesEqual(&m_Values[i], value)) return i;
  return -1;
}

void CDS_Priority::ChangePriority(const CValue* value, const CValue* priority) {
  int i = FindValueIndex(value);
  if (i >= 0) DsCopyValue(&m_Priorities[i], priority);
}

const CValue* CDS_Priority::FindPriority(const CValue* value) const {
  int i = FindValueIndex(value);
  return i >= 0 ? &m_Priorities[i] : nullptr;
}

// The entry at i gives up its value (into out when given); the last entry
// moves into its place, leaving the last slots without texts.
void CDS_Priority::RemoveAt(int i, CValue* out) {
  if (out != nullptr) {
    DsReleaseText(out);
    DsMoveRaw(out, &m_Values[i]);
  } else {
    DsReleaseText(&m_Values[i]);
  }
  DsReleaseText(&m_Priorities[i]);
  int32_t last = m_Count - 1;
  DsMoveRaw(&m_Values[i], &m_Values[last]);
  DsMoveRaw(&m_Priorities[i], &m_Priorities[last]);
  m_Values[last].str = nullptr;
  m_Priorities[last].str = nullptr;
  m_Count = last;
}

void CDS_Priority::DeleteValue(const CValue* value) {
  int i = FindValueIndex(value);
  if (i >= 0) RemoveAt(i, nullptr);
}

// Among priorities that tie, the lowest index wins; with the precision at 0
// equal reals count as greater, so the maximum search then ends on the last
// of them.
int CDS_Priority::MinIndex() const {
  int best = 0;
  for (int32_t i = 1; i < m_Count; ++i)
    if (DsValueLess(&m_Priorities[i], &m_Priorities[best])) best = i;
  return best;
}

int CDS_Priority::MaxIndex() const {
  int best = 0;
  for (int32_t i = 1; i < m_Count; ++i)
    if (DsValueGreater(&m_Priorities[i], &m_Priorities[best])) best = i;
  return best;
}

const CValue* CDS_Priority::FindMin() const { return m_Count == 0 ? nullptr : &m_Values[MinIndex()]; }
const CValue* CDS_Priority::FindMax() const { return m_Count == 0 ? nullptr : &m_Values[MaxIndex()]; }

bool CDS_Priority::DeleteMin(CValue* out) {
  DsReleaseText(out);
  out->kind = 0;
  out->val = 0;
  if (m_Count == 0) return false;
  RemoveAt(MinIndex(), out);
  return true;
}

bool CDS_Priority::DeleteMax(CValue* out) {
  DsReleaseText(out);
  out->kind = 0;
  out->val = 0;
  if (m_Count == 0) return false;
  RemoveAt(MaxIndex(), out);
  return true;
}

void CDS_Priority::Clear() {
  DsFreeValueArray(m_Values, m_ValuesCapacity);
  DsFreeValueArray(m_Priorities, m_PrioritiesCapacity);
  m_Values = nullptr;
  m_Priorities = nullptr;
  m_Count = 0;
  m_ValuesCapacity = 0;
  m_PrioritiesCapacity = 0;
}

void CDS_Priority::Copy(const CDS_Priority* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  ResizeSlots(&m_Values, m_ValuesCapacity, source->m_ValuesCapacity);
  for (int32_t i = 0; i < source->m_ValuesCapacity; ++i) DsCopyValue(&m_Values[i], &source->m_Values[i]);
  ResizeSlots(&m_Priorities, m_PrioritiesCapacity, source->m_PrioritiesCapacity);
  for (int32_t i = 0; i < source->m_PrioritiesCapacity; ++i)
    DsCopyValue(&m_Priorities[i], &source->m_Priorities[i]);
  m_Count = source->m_Count;
  m_ValuesCapacity = source->m_ValuesCapacity;
  m_PrioritiesCapacity = source->m_PrioritiesCapacity;
}

char* CDS_Priority::WriteToString() const {
  CStream* s = new CStream(0);
  s->WriteInteger(kPriorityMagic);
  s->WriteInteger(m_Count);
  for (int32_t i = 0; i < m_Count; ++i) DsWriteValue(s, &m_Priorities[i]);
  for (int32_t i = 0; i < m_Count; ++i) DsWriteValue(s, &m_Values[i]);
  return DsFinishStoredForm(s);
}

bool CDS_Priority::ReadFromString(const char* text) {
  DsStoredReader r(text);
  int32_t n = 0;
  CValue* priorities = nullptr;
  CValue* values = nullptr;
  if (!r.Magic(kPriorityMagic) || !r.ReadInt(&n)) return false;
  // Both runs must fit in what remains before either is read.
  if (n < 0 || static_cast<int64_t>(n) * 32 > r.Remaining()) return false;
  if (!r.ReadValues(n, &priorities)) return false;
  if (!r.ReadValues(n, &values)) {
    DsFreeValueArray(priorities, n);
    return false;
  }
  Clear();
  m_Values = values;
  m_Priorities = priorities;
  m_Count = n;
  m_ValuesCapacity = n;
  m_PrioritiesCapacity = n;
  return true;
}
