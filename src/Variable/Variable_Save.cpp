// The stored form of variable lists and of the global variables, inside
// saved games.  A stored list names its variables (ids are never stored), so
// a list loads into any run of the same game.
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Support/Support_Buffer.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

namespace {

// Type code handed to the buffer for every count and flag in this form; Save and Load must use the
// same code or the stream falls out of step.
constexpr int32_t kTypeS32 = 6;
// The fewest bytes a stored value takes (s32, f64, a one-byte text and its
// NUL), used to refuse counts that the remaining bytes cannot hold.
constexpr int64_t kMinValueBytes = 4 + 8 + 2;

// Counts travel as a CValue holding a double, which the buffer stores under kTypeS32.
void WriteS32(IBuffer* buffer, int32_t v) { buffer->Write(kTypeS32, CValue(static_cast<double>(v))); }

bool ReadS32(IBuffer* buffer, int32_t* out) {
  CValue v;
  // A nonzero result means the value could not be read, and every caller then stops.
  if (buffer->Read(kTypeS32, v) != 0) return false;
  *out = Num::TruncToInt32(v.val);
  return true;
}

// Signed, so comparing it with a count times a size cannot wrap.
int64_t Remaining(const IBuffer* buffer) { return static_cast<int64_t>(buffer->size) - buffer->position; }

// A count that the rest of the buffer can hold at minBytes per element.
bool ReadCount(IBuffer* buffer, int64_t minBytes, int32_t* count) {
  if (!ReadS32(buffer, count)) return false;
  // Negative counts are refused, and the product is taken in 64 bits; for example, a count of 1000
  // at 14 bytes needs 14000 bytes, so with 500 bytes left it is refused.
  return *count >= 0 && static_cast<int64_t>(*count) * minBytes <= Remaining(buffer);
}

}  // namespace

void CVariableList::Save(IBuffer* buffer) const {
  // Load loops exactly this many times, so it must equal the number of nodes walked below.
  WriteS32(buffer, count);
  // Bucket order does not matter, because each entry carries its name rather than its id.
  for (VariableNode* const bucket : buckets) {
    for (const VariableNode* n = bucket; n != nullptr; n = n->bucketNext) {
      buffer->WriteString(Code_Variable_FullName(n->id));
      n->value.Save(buffer);
      // Each entry is stored as the value, then the row count, then each row's cell count followed
      // by its cells.
      WriteS32(buffer, n->rowCount);
      for (int32_t r = 0; r < n->rowCount; ++r) {
        WriteS32(buffer, n->rows[r].count);
        for (int32_t c = 0; c < n->rows[r].count; ++c) n->rows[r].cells[c].Save(buffer);
      }
    }
  }
}

void CVariableList::Load(IBuffer* buffer) {
  // Cleared first, so a read that stops part way leaves only the entries loaded before it.
  Clear();
  int32_t variables;
  // Each variable holds at least one stored value, which bounds the count.
  if (!ReadCount(buffer, kMinValueBytes, &variables)) return;
  for (int32_t v = 0; v < variables; ++v) {
    char* name = buffer->ReadString();
    int32_t id = Code_Variable_Find(name);
    // An unknown name's entry is still read through and thrown away, so the entries after it stay
    // aligned.
    if (id < 0) {
      g_DebugConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name != nullptr ? name : "");
      MemoryManager::Free(name);
      CValue skip;
      skip.Load(buffer);
      int32_t rows;
      // A bad count ends the load and keeps what was loaded so far.
      if (!ReadCount(buffer, 4, &rows)) return;
      for (int32_t r = 0; r < rows; ++r) {
        int32_t cells;
        if (!ReadCount(buffer, kMinValueBytes, &cells)) return;
        for (int32_t c = 0; c < cells; ++c) skip.Load(buffer);
      }
      continue;
    }
    MemoryManager::Free(name);
    VariableNode* node = NewNode(id);
    node->value.Load(buffer);
    int32_t rows;
    if (!ReadCount(buffer, 4, &rows)) return;
    if (rows > 0) {
      node->rows = static_cast<VariableRow*>(MEM_ALLOC(static_cast<int>(sizeof(VariableRow)) * rows, true));
      // The row count is set only once the rows exist, so a count of zero never points at an empty
      // array.
      node->rowCount = rows;
    }
    for (int32_t r = 0; r < rows; ++r) {
      int32_t cells;
      if (!ReadCount(buffer, kMinValueBytes, &cells)) return;
      if (cells > 0) {
        node->rows[r].cells = static_cast<CValue*>(MEM_ALLOC(static_cast<int>(sizeof(CValue)) * cells, true));
        node->rows[r].count = cells;
      }
      for (int32_t c = 0; c < cells; ++c) node->rows[r].cells[c].Load(buffer);
    }
  }
}

void Variable_SaveGlobals(IBuffer* buffer) {
  // Creates the list on first use, so globals can be saved or loaded before any is set.
  if (g_GlobalVariables == nullptr) g_GlobalVariables = new CVariableList();
  g_GlobalVariables->Save(buffer);
  WriteS32(buffer, g_GlobalDefined.count);
  // Each flag is stored as 0 or 1.
  for (int32_t i = 0; i < g_GlobalDefined.count; ++i) WriteS32(buffer, g_GlobalDefined.elements[i] != 0 ? 1 : 0);
}

void Variable_LoadGlobals(IBuffer* buffer) {
  if (g_GlobalVariables == nullptr) g_GlobalVariables = new CVariableList();
  g_GlobalVariables->Load(buffer);
  int32_t count;
  // A bad count leaves the previous flags untouched.
  if (!ReadCount(buffer, 4, &count)) return;
  if (g_GlobalDefined.elements != nullptr) MemoryManager::Free(g_GlobalDefined.elements);
  g_GlobalDefined.elements = nullptr;
  g_GlobalDefined.count = 0;
  if (count == 0) return;
  g_GlobalDefined.elements = static_cast<uint8_t*>(MEM_ALLOC(count, true));
  g_GlobalDefined.count = count;
  for (int32_t i = 0; i < count; ++i) {
    int32_t flag = 0;
    // A short buffer stops the loop early, and the count stays as read.
    if (!ReadS32(buffer, &flag)) break;
    g_GlobalDefined.elements[i] = flag != 0 ? 1 : 0;
  }
}
