// Stacks and queues: one growable array of values each, grown in steps of 16
// slots and never shrunk while in use.  Slots outside the live range keep
// whatever they last held (the queue's stored form writes every slot, so
// those leftovers are part of it).
#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Stream.h"

namespace {

constexpr int32_t kStackMagic = 101;
constexpr int32_t kQueueMagic = 201;

// Resizes a slot array to n slots.  Texts of the slots that are cut off are
// released first; new slots read as the real 0.
void ResizeSlots(CValue** values, int32_t oldSlots, int32_t n) {
  for (int32_t i = n; i < oldSlots; ++i) DsReleaseText(&(*values)[i]);
  MemoryManager::SetLength(values, n, __FILE__, __LINE__);
}

// Makes dst[0..n-1] copies of src[0..n-1], resizing dst from dstSlots to n.
void CopySlots(CValue** dst, int32_t dstSlots, const CValue* src, int32_t n) {
  ResizeSlots(dst, dstSlots, n);
  for (int32_t i = 0; i < n; ++i) DsCopyValue(&(*dst)[i], &src[i]);
}

}  // namespace

// ---------------------------------------------------------------------------
// CDS_Stack

CDS_Stack::~CDS_Stack() { DsFreeValueArray(m_Values, m_Capacity); }

int CDS_Stack::Push(const CValue* v) {
  if (m_Count >= m_Capacity) {
    MemoryManager::SetLength(&m_Values, m_Count + 16, __FILE__, __LINE__);
    m_Capacity = m_Count + 16;
  }
  DsCopyValue(&m_Values[m_Count], v);
  return ++m_Count;
}

const CValue* CDS_Stack::Pop() {
  if (m_Count == 0) return nullptr;
  --m_Count;
  return &m_Values[m_Count];
}

const CValue* CDS_Stack::Top() const {
  if (m_Count == 0) return nullptr;
  return &m_Values[m_Count - 1];
}

// The array's memory stays; the next push resizes it, so the old slots keep
// their kind words and numbers.
void CDS_Stack::Clear() {
  for (int32_t i = 0; i < m_Capacity; ++i) DsReleaseText(&m_Values[i]);
  m_Count = 0;
  m_Capacity = 0;
}

void CDS_Stack::Copy(const CDS_Stack* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  CopySlots(&m_Values, m_Capacity, source->m_Values, source->m_Capacity);
  m_Count = source->m_Count;
  m_Capacity = source->m_Capacity;
}

char* CDS_Stack::WriteToString() const {
  CStream* s = new CStream(0);
  s->WriteInteger(kStackMagic);
  s->WriteInteger(m_Count);
  for (int32_t i = 0; i < m_Count; ++i) DsWriteValue(s, &m_Values[i]);
  return DsFinishStoredForm(s);
}

bool CDS_Stack::ReadFromString(const char* text) {
  DsStoredReader r(text);
  int32_t n = 0;
  CValue* values = nullptr;
  if (!r.Magic(kStackMagic) || !r.ReadInt(&n) || !r.ReadValues(n, &values)) return false;
  DsFreeValueArray(m_Values, m_Capacity);
  m_Values = values;
  m_Count = n;
  m_Capacity = n;
  return true;
}

// ---------------------------------------------------------------------------
// CDS_Queue

CDS_Queue::~CDS_Queue() { DsFreeValueArray(m_Values, m_Capacity); }

int CDS_Queue::Enqueue(const CValue* v) {
  if (m_Tail >= m_Capacity) {
    MemoryManager::SetLength(&m_Values, m_Tail + 16, __FILE__, __LINE__);
    m_Capacity = m_Tail + 16;
  }
  DsCopyValue(&m_Values[m_Tail], v);
  return ++m_Tail;
}

// Once more than 16 slots at the front are spent and they outnumber the live
// values, the live values move to the front.  The returned slot lies at or
// above the new tail, so the move never overwrites it.
const CValue* CDS_Queue::Dequeue() {
  if (m_Head == m_Tail) return nullptr;
  int32_t taken = m_Head;
  ++m_Head;
  if (m_Head > 16 && m_Head > m_Tail / 2) {
    int32_t live = m_Tail - m_Head;
    for (int32_t i = 0; i < live; ++i) DsCopyValue(&m_Values[i], &m_Values[m_Head + i]);
    m_Tail = live;
    m_Head = 0;
  }
  return &m_Values[taken];
}

const CValue* CDS_Queue::Head() const {
  if (m_Head == m_Tail) return nullptr;
  return &m_Values[m_Head];
}

const CValue* CDS_Queue::Tail() const {
  if (m_Head == m_Tail) return nullptr;
  return &m_Values[m_Tail - 1];
}

void CDS_Queue::Clear() {
  for (int32_t i = 0; i < m_Capacity; ++i) DsReleaseText(&m_Values[i]);
  m_Tail = 0;
  m_Head = 0;
  m_Capacity = 0;
}

void CDS_Queue::Copy(const CDS_Queue* source) {
  if (source == this) return;
  if (source == nullptr) {
    Clear();
    return;
  }
  CopySlots(&m_Values, m_Capacity, source->m_Values, source->m_Capacity);
  m_Tail = source->m_Tail;
  m_Head = source->m_Head;
  m_Capacity = source->m_Capacity;
}

char* CDS_Queue::WriteToString() const {
  CStream* s = new CStream(0);
  s->WriteInteger(kQueueMagic);
  s->WriteInteger(m_Tail);
  s->WriteInteger(m_Head);
  s->WriteInteger(m_Capacity);
  for (int32_t i = 0; i < m_Capacity; ++i) DsWriteValue(s, &m_Values[i]);
  return DsFinishStoredForm(s);
}

// A head or tail outside 0 <= head <= tail <= capacity would let later
// operations index past the array: such a text is refused like one of another
// kind.
bool CDS_Queue::ReadFromString(const char* text) {
  DsStoredReader r(text);
  int32_t tail = 0, head = 0, n = 0;
  if (!r.Magic(kQueueMagic) || !r.ReadInt(&tail) || !r.ReadInt(&head) || !r.ReadInt(&n)) return false;
  if (head < 0 || head > tail || tail > n) return false;
  CValue* values = nullptr;
  if (!r.ReadValues(n, &values)) return false;
  DsFreeValueArray(m_Values, m_Capacity);
  m_Values = values;
  m_Tail = tail;
  m_Head = head;
  m_Capacity = n;
  return true;
}
