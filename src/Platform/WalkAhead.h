// Look-ahead for the walks of long linked lists (the instance lists).
//
// A walk of thousands of records through their links waits on memory at
// every step: the next link is only known once the record that holds it
// has arrived, so the records come one at a time.  A CWalkAhead keeps, for
// one list walked in one direction, what the last walk met at each
// position (the list node, the record, and one more block the record
// names, such as an instance's variable list); the next walk of that list
// asks for those some positions ahead of the one it works on, so that many
// come from memory at once.
//
// What it keeps is only a hint: the walk itself follows the links as it
// always did, and notes what it meets, so a list that changed since the
// last walk gives wrong hints up to the point where the walk has noted the
// new order.  A wrong hint costs a wasted prefetch and nothing else (a
// prefetch reads nothing back and never faults, even at an address that
// was freed), so nothing a game sees depends on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CWalkAhead {
 public:
  // Positions asked for ahead of the one worked on: enough to cover the
  // memory's latency with the short work of a walk's step, few enough that
  // the requests still fit the processor's queue of misses.
  static constexpr size_t kDistance = 8;

  // The lines asked for: the record's first kRecordLines (an instance's
  // fields that the walks read), the node's first and the extra block's
  // first kExtraLines (an instance's variable list: its head and first two
  // variables, whose second value ends in the third line).
  static constexpr int kRecordLines = 3;
  static constexpr int kExtraLines = 3;

  struct Seen {
    const void* node;    // the list node (lists of nodes), else null
    const void* record;
    const void* extra;   // a block the record names, else null
  };

  // Starts a walk from the first position.
  void Begin() { m_Position = 0; }

  // The walk is at the next position, on this record: asks for what the
  // last walk met kDistance positions ahead, then notes this one.
  __attribute__((always_inline)) void Step(const void* record) { Step(nullptr, record, nullptr); }
  __attribute__((always_inline)) void Step(const void* node, const void* record, const void* extra) {
    const size_t at = m_Position++;
    const size_t ahead = at + kDistance;
    if (ahead < m_Seen.size()) {
      const Seen& s = m_Seen[ahead];
      const char* r = static_cast<const char*>(s.record);
      for (int line = 0; line < kRecordLines; ++line) __builtin_prefetch(r + 64 * line);
      if (s.node != nullptr) __builtin_prefetch(s.node);
      if (s.extra != nullptr) {
        const char* e = static_cast<const char*>(s.extra);
        for (int line = 0; line < kExtraLines; ++line) __builtin_prefetch(e + 64 * line);
      }
    }
    if (at < m_Seen.size()) {
      Seen& s = m_Seen[at];
      // Written only when it changed, so that a list walked again in the
      // same order reads the hints and dirties nothing.
      if (s.record != record || s.node != node || s.extra != extra) s = Seen{node, record, extra};
    } else {
      m_Seen.push_back(Seen{node, record, extra});
    }
  }

  // Ends a walk: hints beyond the last position met are dropped, so that
  // a list that shrank keeps no more than it holds.
  void End() {
    if (m_Position < m_Seen.size()) m_Seen.resize(m_Position);
  }

  // Forgets every hint (the memory too).
  void Clear() {
    m_Seen.clear();
    m_Seen.shrink_to_fit();
    m_Position = 0;
  }

  size_t Noted() const { return m_Seen.size(); }

 private:
  std::vector<Seen> m_Seen;
  size_t m_Position = 0;
};
