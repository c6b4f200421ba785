/*
 * Stores each scope's variables as nodes hashed by id & 63 into buckets and linked through one
 * creation chain that starts at head. Lookups use the buckets; Clear walks the chain. Nodes come
 * from the list's four inline slots first, then from a free list shared by every list, then from
 * the heap. SetValue and GetValue split a nonzero array index into row and column by 32000, and
 * index 0 is the scalar. A failed access leaves its coordinates in the global
 * g_VariableIndexError. Stored and copied strings are duplicated, so each value holds its own
 * text.
 */
#include "Variable/Variable_Class.h"

#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Variable/Code_Variable.h"

VariableIndexError g_VariableIndexError = {0, 0, 0, 0, 0};
bool g_ErrorOnUnsetVariable = false;

namespace {

constexpr int32_t kColumnsPerRow = 32000;

// Released nodes of every list, reused before any new node is made.
VariableNode* g_VariableNodeFreeList = nullptr;

// Stores kind, real and a copy of the source's string (none when it has none).
void StoreValue(CValue* dest, const CValue* source) {
  dest->kind = source->kind;
  dest->val = source->val;
  // The old string is released first, so storing over a string does not leak it.
  if (dest->str != nullptr) {
    MemoryManager::Free(dest->str);
    dest->str = nullptr;
  }
  if (source->str != nullptr) {
    size_t len = strlen(source->str);
    dest->str = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
    memcpy(dest->str, source->str, len + 1);
  }
}

// Copies a value out into an empty value (string duplicated).
void CopyOut(CValue* out, const CValue* source) {
  if (out->str != nullptr) out->Free();
  out->kind = source->kind;
  out->val = source->val;
  out->str = nullptr;
  if (source->str != nullptr) {
    size_t len = strlen(source->str);
    out->str = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
    memcpy(out->str, source->str, len + 1);
  }
}

void FreeCells(CValue* cells, int32_t count) {
  for (int32_t i = 0; i < count; ++i) cells[i].Free();
  MemoryManager::Free(cells);
}

// Grows a block of plain records to exactly count elements; the new tail is
// zero.  Values and rows are relocatable byte for byte.
template <typename T>
T* GrowExactly(T* block, int32_t oldCount, int32_t newCount) {
  // The zero fill is what leaves new rows with null cells and count 0, and leaves new cells as
  // all-zero values.
  T* grown = static_cast<T*>(MEM_ALLOC(static_cast<int>(sizeof(T)) * newCount, true));
  if (block != nullptr) {
    memcpy(static_cast<void*>(grown), block, sizeof(T) * static_cast<size_t>(oldCount));
    MemoryManager::Free(block);
  }
  return grown;
}

}  // namespace

CVariableList::CVariableList() : inlineIds{}, inlineCount(0), count(0), head(nullptr), inlineNodes{} {
  for (VariableNode*& b : buckets) b = nullptr;
}

CVariableList::~CVariableList() { Clear(); }

VariableNode* CVariableList::NewNode(int32_t id) {
  VariableNode* node;
  // Inline slots are handed out in order and come back only when Clear resets inlineCount, so the
  // first four nodes made after a Clear are inline.
  if (inlineCount < kInlineNodes) {
    node = &inlineNodes[inlineCount];
    inlineIds[inlineCount++] = id;
  } else if (g_VariableNodeFreeList != nullptr) {
    node = g_VariableNodeFreeList;
    g_VariableNodeFreeList = node->chainNext;
  } else {
    node = new VariableNode();
  }
  node->id = id;
  node->value.kind = VALUE_REAL;
  node->value.val = 0.0;
  node->value.str = nullptr;
  node->rowCount = 0;
  node->rows = nullptr;
  // The node goes to the front of both its bucket and the chain. For example, id 100065 lands in
  // bucket 33.
  node->bucketNext = buckets[id & 63];
  buckets[id & 63] = node;
  node->chainNext = head;
  head = node;
  ++count;
  return node;
}

void CVariableList::SetValue(int32_t id, int32_t arrayIndex, const CValue* value) {
  g_VariableIndexError.failed = 0;
  VariableNode* node = Define(id);
  if (arrayIndex == 0) {
    StoreValue(&node->value, value);
    return;
  }
  // Division truncates toward zero, so a negative index such as -5 gives row 0 and column -5.
  int32_t row = arrayIndex / kColumnsPerRow;
  int32_t column = arrayIndex - row * kColumnsPerRow;
  // Rows grow to exactly row + 1, and the rows in between are zeroed. Index 64001 on a scalar-only
  // variable makes 3 rows.
  if (row >= node->rowCount) {
    node->rows = GrowExactly(node->rows, node->rowCount, row + 1);
    node->rowCount = row + 1;
  }
  if (row < 0 || column < 0) {
    g_VariableIndexError.failed = 1;
    g_VariableIndexError.row = row;
    g_VariableIndexError.column = column;
    g_VariableIndexError.rowCount = node->rowCount;
    g_VariableIndexError.cellCount = row < 0 ? -1 : node->rows[row].count;
    return;
  }
  VariableRow& r = node->rows[row];
  if (column >= r.count) {
    // A row filled one cell at a time grows geometrically: the allocation
    // keeps spare zero cells, the count is exactly what was written.
    const int32_t allocated = r.capacity > r.count ? r.capacity : r.count;
    // Growth doubles, with a floor of 4 and at least column + 1 cells, capped at 32000 unless the
    // column needs more. A 4-cell row written at column 4 grows to 8; a first write at column 9
    // gets 10.
    if (column >= allocated) {
      int64_t grown = static_cast<int64_t>(allocated) * 2;
      if (grown < 4) grown = 4;
      if (grown < static_cast<int64_t>(column) + 1) grown = static_cast<int64_t>(column) + 1;
      if (grown > kColumnsPerRow) grown = column + 1 > kColumnsPerRow ? column + 1 : kColumnsPerRow;
      r.cells = GrowExactly(r.cells, r.count, static_cast<int32_t>(grown));
      r.capacity = static_cast<int32_t>(grown);
    }
    // Skipped cells are counted as written and hold zero.
    r.count = column + 1;
  }
  StoreValue(&r.cells[column], value);
}

bool CVariableList::GetValue(int32_t id, int32_t arrayIndex, CValue* out) {
  g_VariableIndexError.failed = 0;
  VariableNode* node = Find(id);
  // A read never creates the variable. It gives real 0, or the marker 12345678.9 with a failure
  // when the game option is on.
  if (node == nullptr) {
    out->Free();
    out->kind = VALUE_REAL;
    if (g_ErrorOnUnsetVariable) {
      out->val = 12345678.9;
      return false;
    }
    out->val = 0.0;
    return true;
  }
  if (arrayIndex == 0) {
    CopyOut(out, &node->value);
    return true;
  }
  int32_t row = arrayIndex / kColumnsPerRow;
  int32_t column = arrayIndex - row * kColumnsPerRow;
  // Reads never grow anything: column 7 of a row whose count is 5 fails.
  if (row >= 0 && row < node->rowCount && column >= 0 && column < node->rows[row].count) {
    CopyOut(out, &node->rows[row].cells[column]);
    return true;
  }
  g_VariableIndexError.failed = 1;
  g_VariableIndexError.row = row;
  g_VariableIndexError.column = column;
  g_VariableIndexError.rowCount = node->rowCount;
  g_VariableIndexError.cellCount = (row >= 0 && row < node->rowCount) ? node->rows[row].count : -1;
  out->Free();
  out->kind = VALUE_REAL;
  out->val = 0.0;
  return false;
}

void CVariableList::Clear() {
  VariableNode* node = head;
  while (node != nullptr) {
    VariableNode* next = node->chainNext;
    node->value.Free();
    for (int32_t r = 0; r < node->rowCount; ++r)
      if (node->rows[r].cells != nullptr) FreeCells(node->rows[r].cells, node->rows[r].count);
    if (node->rows != nullptr) MemoryManager::Free(node->rows);
    node->rows = nullptr;
    node->rowCount = 0;
    node->bucketNext = nullptr;
    node->chainNext = nullptr;
    // Inline nodes stay inside the list object for reuse, and only heap nodes join the shared free
    // list, linked through chainNext.
    if (!IsInline(node)) {
      node->chainNext = g_VariableNodeFreeList;
      g_VariableNodeFreeList = node;
    }
    node = next;
  }
  for (VariableNode*& b : buckets) b = nullptr;
  head = nullptr;
  count = 0;
  inlineCount = 0;
}

void CVariableList::Copy(const CVariableList* source) {
  // Without this guard, Clear would destroy the source before it is read.
  if (source == this) return;
  Clear();
  if (source == nullptr) return;
  // Source nodes are visited bucket by bucket, so the copy's chain order, and which nodes take the
  // inline slots, follow bucket order.
  for (VariableNode* const bucket : source->buckets) {
    for (const VariableNode* s = bucket; s != nullptr; s = s->bucketNext) {
      VariableNode* d = NewNode(s->id);
      CopyOut(&d->value, &s->value);
      d->rowCount = s->rowCount;
      if (s->rowCount > 0) {
        // Rows and cells are sized to the count exactly; capacity stays 0 from the zero fill.
        d->rows = static_cast<VariableRow*>(MEM_ALLOC(static_cast<int>(sizeof(VariableRow)) * s->rowCount, true));
        for (int32_t r = 0; r < s->rowCount; ++r) {
          const VariableRow& sr = s->rows[r];
          d->rows[r].count = sr.count;
          if (sr.count > 0) {
            d->rows[r].cells = static_cast<CValue*>(MEM_ALLOC(static_cast<int>(sizeof(CValue)) * sr.count, true));
            for (int32_t c = 0; c < sr.count; ++c) CopyOut(&d->rows[r].cells[c], &sr.cells[c]);
          }
        }
      }
    }
  }
}

void Variable_DumpValue(tagIConsole* console, const CValue* value) {
  if (value->kind == VALUE_REAL) {
    // Whole reals print as integers: 3.0 prints 3 and 2.5 prints 2.500000. Other kinds print
    // nothing.
    int32_t whole = Num::RoundToInt32(value->val);
    if (static_cast<double>(whole) == value->val)
      console->Output("%d", whole);
    else
      console->Output("%f", value->val);
  } else if (value->kind == VALUE_STRING) {
    console->Output("\"%s\"", value->str != nullptr ? value->str : "");
  }
}

void CVariableList::Dump(tagIConsole* console) const {
  for (VariableNode* const bucket : buckets) {
    for (const VariableNode* n = bucket; n != nullptr; n = n->bucketNext) {
      const char* name = Code_Variable_FullName(n->id);
      if (n->rowCount == 0) {
        console->Output("%s(%d) = ", name, n->id);
        Variable_DumpValue(console, &n->value);
        console->Output("\n");
        continue;
      }
      console->Output("%s(%d) = { ", name, n->id);
      // At most 30 rows and 30 cells per row are printed, and " ... " marks the rest.
      for (int32_t r = 0; r < n->rowCount && r < 30; ++r) {
        const VariableRow& row = n->rows[r];
        console->Output("{ ");
        for (int32_t c = 0; c < row.count && c < 30; ++c) {
          if (c > 0) console->Output(" ,");
          // Cell [0,0] shows the scalar, because index 0 always addresses it.
          Variable_DumpValue(console, (r == 0 && c == 0) ? &n->value : &row.cells[c]);
        }
        if (row.count > 30) console->Output(" ... ");
        console->Output("},  ");
      }
      if (n->rowCount > 30) console->Output(" ... ");
      console->Output(" }");
      console->Output("\n");
    }
  }
}
