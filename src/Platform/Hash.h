// CHash: a chained hash table keyed by a 32-bit number, with an iteration
// order that callers can rely on: buckets from first to last, and within a
// bucket the nodes in the order they were added.  Game code sees this order
// through the data-structure maps, so it must not depend on the standard
// library's unordered containers.
//
// The table owns its nodes.  With Owns = true it also owns the elements and
// deletes them with their node; with Owns = false the elements belong to the
// caller (tables of instances or objects keyed by id).
#pragma once

#include <cstdint>

#include "Platform/MemoryManager.h"

template <typename T, bool Owns = true>
class CHash {
 public:
  struct Node {
    Node* prev;
    Node* next;
    uint32_t key;
    T* element;
  };
  struct Bucket {
    Node* first;
    Node* last;
  };

  // bucketCount is meant to be a power of two; anything else is raised to the
  // next power of two (and kept within 1..2^24) so that "key AND mask" always
  // names a real bucket.
  explicit CHash(int bucketCount) {
    int n = 1;
    while (n < bucketCount && n < (1 << 24)) n <<= 1;
    m_Buckets = static_cast<Bucket*>(MEM_ALLOC(n * static_cast<int>(sizeof(Bucket)), true));
    m_Mask = n - 1;
    m_Count = 0;
  }
  ~CHash() {
    Clear();
    MemoryManager::Free(m_Buckets);
  }
  CHash(const CHash&) = delete;
  CHash& operator=(const CHash&) = delete;

  int Count() const { return m_Count; }
  int Mask() const { return m_Mask; }
  int BucketCount() const { return m_Mask + 1; }

  // Appends a node for the key at the end of its bucket.  No check is made for
  // a node that already has the key: callers that want unique keys look first.
  Node* Insert(uint32_t key, T* element) {
    Bucket& b = m_Buckets[key & static_cast<uint32_t>(m_Mask)];
    Node* node = new Node{b.last, nullptr, key, element};
    if (b.last != nullptr)
      b.last->next = node;
    else
      b.first = node;
    b.last = node;
    ++m_Count;
    return node;
  }

  // The first node of the key's bucket that carries the key, or null.
  Node* FindNode(uint32_t key) const {
    for (Node* n = m_Buckets[key & static_cast<uint32_t>(m_Mask)].first; n != nullptr; n = n->next)
      if (n->key == key) return n;
    return nullptr;
  }
  T* Find(uint32_t key) const {
    Node* n = FindNode(key);
    return n != nullptr ? n->element : nullptr;
  }

  // Unlinks a node and releases it (and its element when the table owns it).
  void DeleteNode(Node* node) {
    Bucket& b = m_Buckets[node->key & static_cast<uint32_t>(m_Mask)];
    if (node->prev != nullptr)
      node->prev->next = node->next;
    else
      b.first = node->next;
    if (node->next != nullptr)
      node->next->prev = node->prev;
    else
      b.last = node->prev;
    if constexpr (Owns) delete node->element;
    delete node;
    --m_Count;
  }
  // Removes the first node with the key; false when there is none.
  bool Delete(uint32_t key) {
    Node* n = FindNode(key);
    if (n == nullptr) return false;
    DeleteNode(n);
    return true;
  }

  // Iteration in table order.
  Node* First() const { return FirstFrom(0); }
  Node* Next(const Node* node) const {
    if (node->next != nullptr) return node->next;
    return FirstFrom(static_cast<int>(node->key & static_cast<uint32_t>(m_Mask)) + 1);
  }
  Node* Last() const {
    for (int i = m_Mask; i >= 0; --i)
      if (m_Buckets[i].last != nullptr) return m_Buckets[i].last;
    return nullptr;
  }
  Node* Prev(const Node* node) const {
    if (node->prev != nullptr) return node->prev;
    for (int i = static_cast<int>(node->key & static_cast<uint32_t>(m_Mask)) - 1; i >= 0; --i)
      if (m_Buckets[i].last != nullptr) return m_Buckets[i].last;
    return nullptr;
  }

  // Empties every bucket, from the last bucket to the first.
  void Clear() {
    for (int i = m_Mask; i >= 0; --i) {
      Node* n = m_Buckets[i].first;
      while (n != nullptr) {
        Node* next = n->next;
        if constexpr (Owns) delete n->element;
        delete n;
        n = next;
      }
      m_Buckets[i].first = nullptr;
      m_Buckets[i].last = nullptr;
    }
    m_Count = 0;
  }

 private:
  Node* FirstFrom(int bucket) const {
    for (int i = bucket; i <= m_Mask; ++i)
      if (m_Buckets[i].first != nullptr) return m_Buckets[i].first;
    return nullptr;
  }

  Bucket* m_Buckets;
  int m_Mask;
  int m_Count;
};
