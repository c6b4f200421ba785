// Variable lists: the user variables of one scope (an instance's own
// variables, the globals, or the locals of one running piece of code),
// hashed by id into 64 buckets.  A variable holds one value and, once it is
// used as an array, rows of cells addressed by the combined index
// row * 32000 + column; index 0 is always the scalar value.
#pragma once

#include <cstdint>

#include "Platform/Inline.h"
#include "Support/Code_Value.h"

class IBuffer;
class tagIConsole;

struct VariableRow {
  int32_t count;     // cells in the row
  CValue* cells;     // null when count is 0
  int32_t capacity;  // cells allocated when more than count (the spare ones are zero)
};

struct VariableNode {
  VariableNode* bucketNext;
  VariableNode* chainNext;  // also the link of the free list
  CValue value;             // the scalar, element [0,0] of the array view
  int32_t id;
  int32_t rowCount;
  VariableRow* rows;
};

// The last failed array access of any list.
struct VariableIndexError {
  uint8_t failed;
  int32_t row;
  int32_t column;
  int32_t rowCount;
  int32_t cellCount;  // -1 when the row does not exist
};
extern VariableIndexError g_VariableIndexError;

// Reading a variable that was never set fails (real 12345678.9) instead of
// giving real 0: a game option.
extern bool g_ErrorOnUnsetVariable;

class CVariableList {
 public:
  CVariableList();
  virtual ~CVariableList();
  CVariableList(const CVariableList&) = delete;
  CVariableList& operator=(const CVariableList&) = delete;

  // Stores a copy of the value, creating the variable, rows and cells on
  // demand; a negative row or column stores nothing and fills
  // g_VariableIndexError.
  void SetValue(int32_t id, int32_t arrayIndex, const CValue* value);
  // Copies the value out (string duplicated).  False on a bad index, or on a
  // variable never set while g_ErrorOnUnsetVariable is on.
  bool GetValue(int32_t id, int32_t arrayIndex, CValue* out);
  // The node of id, created empty (real 0) when missing.
  VariableNode* Define(int32_t id) {
    VariableNode* node = Find(id);
    return node != nullptr ? node : NewNode(id);
  }
  // The node of id, or null.  (Always inline: the VM's loop looks nodes up
  // in many places.)  The first variables are found by their ids side by
  // side in the list itself; a list holding no others never reads its
  // buckets.
  FORCE_INLINE VariableNode* Find(int32_t id) const {
    static_assert(kInlineNodes == 4);
    const int32_t n = inlineCount;
    if (n > 0 && inlineIds[0] == id) return const_cast<VariableNode*>(&inlineNodes[0]);
    if (n > 1 && inlineIds[1] == id) return const_cast<VariableNode*>(&inlineNodes[1]);
    if (n > 2 && inlineIds[2] == id) return const_cast<VariableNode*>(&inlineNodes[2]);
    if (n > 3 && inlineIds[3] == id) return const_cast<VariableNode*>(&inlineNodes[3]);
    if (count == n) return nullptr;
    for (VariableNode* n = buckets[id & 63]; n != nullptr; n = n->bucketNext)
      if (n->id == id) return n;
    return nullptr;
  }
  // Releases every node onto the shared free list.
  void Clear();
  // Replaces the contents with a deep copy of the source.
  void Copy(const CVariableList* source);
  void Save(IBuffer* buffer) const;
  void Load(IBuffer* buffer);
  void Dump(tagIConsole* console) const;

  // The first kInlineNodes variables made live in the list itself (a list
  // of one instance's few variables is then found without a walk through
  // memory elsewhere); they are in the buckets and the chain like the
  // others, and leave only when the list is cleared.
  static constexpr int32_t kInlineNodes = 4;
  int32_t inlineIds[kInlineNodes];  // of the first inlineCount
  int32_t inlineCount;
  int32_t count;
  VariableNode* head;
  VariableNode inlineNodes[kInlineNodes];
  VariableNode* buckets[64];

 private:
  VariableNode* NewNode(int32_t id);
  bool IsInline(const VariableNode* node) const {
    return node >= inlineNodes && node < inlineNodes + kInlineNodes;
  }
};

// Formats a value the way Dump prints it (used by the instance dump too).
void Variable_DumpValue(tagIConsole* console, const CValue* value);
