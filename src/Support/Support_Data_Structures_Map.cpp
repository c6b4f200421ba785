// Maps: keys and values in a CHash keyed by the CRC-32 register of the key.
// The hash is the key's identity: two keys with the same hash are the same
// key.  Iteration runs bucket by bucket and, within a bucket, in the order
// keys were added; games see that order through find first/next and the
// text form.
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Support/Support_Data_Structures.h"
#include "Support/Support_Digest.h"

// ---------------------------------------------------------------------------
// CDS_MapElement

CDS_MapElement::~CDS_MapElement() {
  MemoryManager::Free(keyText);
  MemoryManager::Free(valueText);
}

void CDS_MapElement::SetKey(const CValue* key) {
  char* text = key->kind == 1 ? DsDupText(key->str) : nullptr;
  MemoryManager::Free(keyText);
  keyKind = key->kind;
  keyText = text;
  keyNumber = key->kind == 1 ? 0.0 : key->val;
}

void CDS_MapElement::SetValue(const CValue* value) {
  char* text = value->kind == 1 ? DsDupText(value->str) : nullptr;
  MemoryManager::Free(valueText);
  valueKind = value->kind;
  valueText = text;
  valueNumber = value->kind == 1 ? 0.0 : value->val;
}

void CDS_MapElement::GetKey(CValue* out) const {
  char* text = keyKind == 1 ? DsDupText(keyText) : nullptr;
  DsReleaseText(out);
  out->kind = keyKind;
  out->val = keyNumber;
  out->str = text;
}

void CDS_MapElement::GetValue(CValue* out) const {
  char* text = valueKind == 1 ? DsDupText(valueText) : nullptr;
  DsReleaseText(out);
  out->kind = valueKind;
  out->val = valueNumber;
  out->str = text;
}

// ---------------------------------------------------------------------------
// CDS_Map

CDS_Map::CDS_Map(int buckets) : m_Hash(new CDS_MapHash(buckets)) {}

CDS_Map::~CDS_Map() {
  Clear();
  delete m_Hash;
}

// A string hashes its bytes up to the NUL (an absent text hashes as the empty
// one); anything else hashes the 8 bytes of its number in memory order.
uint32_t CDS_Map::HashKey(int32_t kind, const char* text, double number) {
  if (kind == 1) return CRC32_String(text != nullptr ? text : "");
  return CRC32_Buffer(&number, 8);
}

uint32_t CDS_Map::HashKey(const CValue* key) { return HashKey(key->kind, key->str, key->val); }

int CDS_Map::Add(const CValue* key, const CValue* value) {
  uint32_t h = HashKey(key);
  if (m_Hash->FindNode(h) != nullptr) return 0;
  CDS_MapElement* e = new CDS_MapElement;
  e->SetKey(key);
  e->SetValue(value);
  m_Hash->Insert(h, e);
  return 1;
}

// The stored key stays; a nested container that the old value named stays
// alive.
int CDS_Map::Replace(const CValue* key, const CValue* value) {
  CDS_MapHash::Node* n = m_Hash->FindNode(HashKey(key));
  if (n == nullptr) {
    Add(key, value);
    return 0;
  }
  n->element->SetValue(value);
  return 1;
}

void CDS_Map::Delete(const CValue* key) { m_Hash->Delete(HashKey(key)); }

const CDS_MapElement* CDS_Map::Find(const CValue* key) const {
  return m_Hash->Find(HashKey(key));
}

const CDS_MapElement* CDS_Map::FindFirst() const {
  CDS_MapHash::Node* n = m_Hash->First();
  return n != nullptr ? n->element : nullptr;
}

const CDS_MapElement* CDS_Map::FindLast() const {
  CDS_MapHash::Node* n = m_Hash->Last();
  return n != nullptr ? n->element : nullptr;
}

namespace {

// Exact match of a stored key, used by find next and previous (which do not
// use the hash): same kind word, and the same number for reals (NaN matches
// nothing) or the same text for anything else (absent counting as empty).
bool KeyMatches(const CDS_MapElement* e, const CValue* key) {
  if (e->keyKind != key->kind) return false;
  if (key->kind == 0) return e->keyNumber == key->val;
  const char* a = e->keyKind == 1 && e->keyText != nullptr ? e->keyText : "";
  const char* b = key->kind == 1 && key->str != nullptr ? key->str : "";
  return std::strcmp(a, b) == 0;
}

}  // namespace

const CDS_MapElement* CDS_Map::FindNext(const CValue* key) const {
  for (CDS_MapHash::Node* n = m_Hash->First(); n != nullptr; n = m_Hash->Next(n)) {
    if (KeyMatches(n->element, key)) {
      CDS_MapHash::Node* next = m_Hash->Next(n);
      return next != nullptr ? next->element : nullptr;
    }
  }
  return nullptr;
}

const CDS_MapElement* CDS_Map::FindPrevious(const CValue* key) const {
  CDS_MapHash::Node* prev = nullptr;
  for (CDS_MapHash::Node* n = m_Hash->First(); n != nullptr; n = m_Hash->Next(n)) {
    if (KeyMatches(n->element, key)) return prev != nullptr ? prev->element : nullptr;
    prev = n;
  }
  return nullptr;
}

void CDS_Map::TakeNested(std::vector<DsNestedRef>& refs) {
  for (CDS_MapHash::Node* n = m_Hash->First(); n != nullptr; n = m_Hash->Next(n)) {
    CDS_MapElement* e = n->element;
    if (DsIsMarked(e->valueKind)) {
      refs.push_back({e->valueKind, e->valueNumber});
      e->valueKind &= 0xFFFF;
    }
  }
}

void CDS_Map::Clear() {
  std::vector<DsNestedRef> nested;
  TakeNested(nested);
  DsDestroyNested(nested, this);
  RemoveAll();
}

// Copying a map onto itself leaves it as it is.  Marks are copied, so both
// maps name the same nested containers.
void CDS_Map::Copy(const CDS_Map* source) {
  if (source == this) return;
  RemoveAll();
  if (source == nullptr) return;
  for (CDS_MapHash::Node* n = source->m_Hash->First(); n != nullptr; n = source->m_Hash->Next(n)) {
    const CDS_MapElement* s = n->element;
    CDS_MapElement* e = new CDS_MapElement;
    e->keyKind = s->keyKind;
    e->keyNumber = s->keyNumber;
    e->keyText = DsDupText(s->keyText);
    e->valueKind = s->valueKind;
    e->valueNumber = s->valueNumber;
    e->valueText = DsDupText(s->valueText);
    m_Hash->Insert(n->key, e);
  }
}

// ---------------------------------------------------------------------------
// Text form: "T:KEY:VALUE" elements joined by ",".  T is '0' plus 1 for a
// string key and 2 for a string value; a string is the hex of its bytes, any
// other part the hex of its 64-bit pattern from the top byte down, stopping
// once the remaining bytes are all zero.

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::vector<char>& out, uint8_t b) {
  out.push_back(kHexDigits[b >> 4]);
  out.push_back(kHexDigits[b & 15]);
}

void AppendPart(std::vector<char>& out, int32_t kind, const char* text, double number) {
  if (kind == 1) {
    if (text != nullptr)
      for (const char* p = text; *p != 0; ++p) AppendHexByte(out, static_cast<uint8_t>(*p));
    return;
  }
  uint64_t bits;
  std::memcpy(&bits, &number, 8);
  int last = -1;  // lowest byte (from the top, 0..7) that is not zero
  for (int i = 0; i < 8; ++i)
    if (((bits >> (56 - 8 * i)) & 0xFF) != 0) last = i;
  for (int i = 0; i <= last; ++i) AppendHexByte(out, static_cast<uint8_t>(bits >> (56 - 8 * i)));
}

// A digit's value: code - 55 from 'A' up, code - 48 below (only upper-case
// hex digits give meaningful bytes).
int HexValue(char c) {
  int code = static_cast<signed char>(c);
  return code >= 'A' ? code - 55 : code - 48;
}

uint8_t PairByte(const char* p) { return static_cast<uint8_t>((HexValue(p[0]) * 16 + HexValue(p[1])) & 0xFF); }

// Decodes the n characters at p into a value: a string of n/2 bytes, or a
// real whose pattern bytes are given from the top down (missing bytes 0).
void DecodePart(const char* p, size_t n, bool isString, int32_t* kind, char** text, double* number) {
  size_t pairs = n / 2;
  if (isString) {
    *kind = 1;
    *number = 0;
    *text = nullptr;
    if (pairs == 0) return;
    char* s = static_cast<char*>(MEM_ALLOC(static_cast<int>(pairs + 1), true));
    for (size_t i = 0; i < pairs; ++i) s[i] = static_cast<char>(PairByte(p + 2 * i));
    *text = s;
    return;
  }
  uint64_t bits = 0;
  for (size_t i = 0; i < pairs && i < 8; ++i) bits |= static_cast<uint64_t>(PairByte(p + 2 * i)) << (56 - 8 * i);
  *kind = 0;
  *text = nullptr;
  std::memcpy(number, &bits, 8);
}

}  // namespace

char* CDS_Map::WriteToString() const {
  std::vector<char> out;
  for (CDS_MapHash::Node* n = m_Hash->First(); n != nullptr; n = m_Hash->Next(n)) {
    const CDS_MapElement* e = n->element;
    out.push_back(static_cast<char>('0' + (e->keyKind == 1 ? 1 : 0) + (e->valueKind == 1 ? 2 : 0)));
    out.push_back(':');
    AppendPart(out, e->keyKind, e->keyText, e->keyNumber);
    out.push_back(':');
    AppendPart(out, e->valueKind, e->valueText, e->valueNumber);
    out.push_back(',');
  }
  if (out.empty()) return nullptr;
  out.back() = 0;  // the last "," becomes the terminator
  char* text = static_cast<char*>(MEM_ALLOC(static_cast<int>(out.size()), false));
  std::memcpy(text, out.data(), out.size());
  return text;
}

// Every element is appended without looking for an existing key, so a text
// that names a key twice gives two elements (finds return the first).  The
// reader never looks past the end of the text: an element cut short ends
// the text, and a trailing separator adds nothing.
bool CDS_Map::ReadFromString(const char* text) {
  RemoveAll();
  if (text == nullptr || text[0] == 0) return true;
  size_t len = std::strlen(text);
  size_t pos = 0;
  for (;;) {
    int c = static_cast<signed char>(text[pos]) - '0';
    bool stringKey = (c & 1) != 0;
    bool stringValue = (c & 2) != 0;
    pos = pos + 2 < len ? pos + 2 : len;

    size_t start = pos;
    while (pos < len && text[pos] != ':' && text[pos] != ',') ++pos;
    CDS_MapElement* e = new CDS_MapElement;
    DecodePart(text + start, pos - start, stringKey, &e->keyKind, &e->keyText, &e->keyNumber);
    if (pos < len) ++pos;

    start = pos;
    while (pos < len && text[pos] != ',' && text[pos] != ':') ++pos;
    DecodePart(text + start, pos - start, stringValue, &e->valueKind, &e->valueText, &e->valueNumber);

    m_Hash->Insert(HashKey(e->keyKind, e->keyText, e->keyNumber), e);

    if (pos >= len) break;
    ++pos;
    if (pos >= len) break;
  }
  return true;
}
