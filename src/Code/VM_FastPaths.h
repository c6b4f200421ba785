// The VM's short ways for its commonest instructions and for the combined
// entries of its internal form.  Each handles only the cases whose result is
// plain and cannot fail, exactly as the general handler would, and answers
// false (having changed nothing) for everything else.  Only the VM's loop
// includes this.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Code/Code_Code.h"
#include "Code/VM.h"
#include "Code/VM_Bytecode.h"
#include "Code/VM_Stack.h"
#include "Code/VM_Translate.h"
#include "Platform/Inline.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

namespace VMFast {

// --- Inline paths of the commonest instructions -----------------------------
// Each handles only the cases whose result is plain and cannot fail, exactly
// as the general handler would, and leaves everything else to it.
//
// None of them touches g_VariableIndexError: it only says why an access of
// the general handlers failed, and those clear it before their own access
// and read it right after.

// A variable reference resolved to a user-variable list without side
// effects: the list, the id, the array index and the bytes of target words
// on the stack.  False for anything the general path must handle (built-in
// variables, instance ids, other selectors, missing lists).
struct DirectTarget {
  CVariableList* list;
  int32_t id;
  int32_t arrayIndex;
  int32_t bytes;
};

inline bool ResolveDirect(const VMFrame* f, uint32_t word, uint32_t ref, const uint8_t* sp, DirectTarget* t) {
  if ((ref & kVarRefInstanceId) != 0) return false;
  int32_t bytes = 0;
  t->arrayIndex = 0;
  if ((ref & kVarRefNoIndex) == 0) {
    t->arrayIndex = VM_Load<int32_t>(sp);
    bytes = 4;
  }
  int32_t instance;
  if ((ref & kVarRefImmediate) == 0) {
    instance = VM_Load<int32_t>(sp + bytes);
    bytes += 4;
  } else {
    instance = VM_Immediate(word);
  }
  t->bytes = bytes;
  t->id = static_cast<int32_t>(ref & kVarRefIdMask);
  switch (instance) {
    case eVMInst_Local: t->list = f->locals; break;
    case eVMInst_Global: t->list = g_GlobalVariables; break;
    case eVMInst_GlobalOrSelf:
      if (Variable_IsGlobalDefined(t->id)) {
        t->list = g_GlobalVariables;
        break;
      }
      [[fallthrough]];
    case eVMInst_Self:
      if (t->id < kBuiltinVariableLimit || f->self == nullptr) return false;
      t->list = Variable_GetInstanceSeam()->ownVariables(f->self);
      break;
    default: return false;
  }
  return t->list != nullptr;
}

// Stores into a variable's value as pop.v does: what it held goes, and it
// takes over str (a memory-manager block, or null).
FORCE_INLINE inline void StoreOwned(CValue* element, int32_t kind, double val, char* str) {
  if (element->str != nullptr) {
    MemoryManager::Free(element->str);
    element->str = nullptr;
  }
  element->kind = kind;
  element->val = val;
  if (str != nullptr) element->str = str;  // a real's store then writes no pointer
}

// The existing element of a variable's array view, or null.
FORCE_INLINE inline CValue* ExistingElement(VariableNode* node, int32_t arrayIndex) {
  if (arrayIndex == 0) return &node->value;
  if (static_cast<uint32_t>(arrayIndex) < 32000u) {
    // Row 0, the common case: no division.
    if (node->rowCount <= 0 || arrayIndex >= node->rows[0].count) return nullptr;
    return &node->rows[0].cells[arrayIndex];
  }
  const int32_t row = arrayIndex / 32000;
  const int32_t column = arrayIndex - row * 32000;
  if (row < 0 || row >= node->rowCount || column < 0 || column >= node->rows[row].count) return nullptr;
  return &node->rows[row].cells[column];
}

// push.v of an existing element holding no string.
inline bool FastPushVariable(const VMFrame* f, uint32_t word, const uint8_t* operand, uint8_t*& sp) {
  DirectTarget t;
  if (!ResolveDirect(f, word, VM_Load<uint32_t>(operand), sp, &t)) return false;
  VariableNode* node = t.list->Find(t.id);
  if (node == nullptr) return false;
  const CValue* element = ExistingElement(node, t.arrayIndex);
  if (element == nullptr || element->str != nullptr) return false;
  sp += t.bytes - 16;
  VM_Store<int32_t>(sp, element->kind);
  VM_Store<uint32_t>(sp + 4, 0u);
  VM_Store<double>(sp + 8, element->val);
  return true;
}

// pop.v.d, pop.v.i, pop.v.s and pop.v.v into an existing element (or the
// scalar, made on demand).
inline bool FastPopVariable(const VMFrame* f, uint32_t word, const uint8_t* operand, uint8_t*& sp) {
  DirectTarget t;
  if (!ResolveDirect(f, word, VM_Load<uint32_t>(operand), sp, &t)) return false;
  const uint8_t* p = sp + t.bytes;
  int32_t kind = VALUE_REAL;
  double val = 0.0;
  uint32_t handle = 0;
  int size;
  switch (VM_Type2(word)) {
    case eVMT_Double: val = VM_Load<double>(p); size = 8; break;
    case eVMT_Int: val = VM_Load<int32_t>(p); size = 4; break;
    case eVMT_Variable:
      kind = VM_Load<int32_t>(p);
      handle = VM_Load<uint32_t>(p + 4);
      if (kind != VALUE_STRING && handle != 0) return false;
      val = VM_Load<double>(p + 8);
      size = 16;
      break;
    case eVMT_String:
      kind = VALUE_STRING;
      handle = VM_Load<uint32_t>(p);
      size = 4;
      break;
    default: return false;
  }
  VariableNode* node = t.arrayIndex == 0 ? t.list->Define(t.id) : t.list->Find(t.id);
  if (node == nullptr) return false;
  CValue* element = ExistingElement(node, t.arrayIndex);
  if (element == nullptr) return false;
  // The popped string is released by the pop: the variable takes it over
  // instead of a copy.
  StoreOwned(element, kind, val, handle != 0 ? VMStrings::Take(handle) : nullptr);
  sp += t.bytes + size;
  return true;
}

// A numeric operand: .d, .i or a .v holding a real.
inline bool FastNumber(const uint8_t* p, uint32_t type, double* out, int* size) {
  switch (type) {
    case eVMT_Double: *out = VM_Load<double>(p); *size = 8; return true;
    case eVMT_Int: *out = VM_Load<int32_t>(p); *size = 4; return true;
    case eVMT_Variable:
      if (VM_Load<int32_t>(p) != VALUE_REAL) return false;
      *out = VM_Load<double>(p + 8);
      *size = 16;
      return true;
    default: return false;
  }
}

// fmod, exactly, with whole numbers (the common case) done in integers.
inline double ModReals(double l, double r) {
  constexpr double kExact = 9007199254740992.0;  // 2^53: every whole number up to it is exact
  if (std::fabs(l) <= kExact && std::fabs(r) <= kExact) {
    const int64_t li = static_cast<int64_t>(l), ri = static_cast<int64_t>(r);
    if (static_cast<double>(li) == l && static_cast<double>(ri) == r && ri != 0) {
      const double v = static_cast<double>(li % ri);
      // fmod's zero has the dividend's sign.
      return v == 0 ? std::copysign(0.0, l) : v;
    }
  }
  return std::fmod(l, r);
}

// add, sub, mul, whole division (rem) and mod of two numbers that are not
// both .i: a real result.
inline bool FastArithmetic(uint32_t word, uint8_t*& sp) {
  const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
  if (t1 == eVMT_Int && t2 == eVMT_Int) {
    const int32_t ri = VM_Load<int32_t>(sp), li = VM_Load<int32_t>(sp + 4);
    int32_t v;
    switch (word >> 24) {
      case eOp_Add: v = Num::Add32(li, ri); break;
      case eOp_Sub: v = Num::Sub32(li, ri); break;
      case eOp_Mul: v = Num::Mul32(li, ri); break;
      case eOp_Rem:  // whole division
        if (ri == 0) return false;
        v = Num::Div32(li, ri);
        break;
      case eOp_Mod:
        if (ri == 0) return false;
        v = Num::Rem32(li, ri);
        break;
      default: return false;
    }
    sp += 4;
    VM_Store<int32_t>(sp, v);
    return true;
  }
  double r, l;
  int rs, ls;
  if (!FastNumber(sp, t1, &r, &rs) || !FastNumber(sp + rs, t2, &l, &ls)) return false;
  double v;
  switch (word >> 24) {
    case eOp_Add: v = l + r; break;
    case eOp_Sub: v = l - r; break;
    case eOp_Mul: v = l * r; break;
    case eOp_Rem: {
      // Whole division of the truncated operands; a divisor that truncates
      // to 0 is the general path's error.
      const int32_t divisor = Num::TruncToInt32(r);
      if (divisor == 0) return false;
      v = static_cast<double>(Num::Div32(Num::TruncToInt32(l), divisor));
      break;
    }
    case eOp_Mod:
      if (std::fabs(r) < 1e-10) return false;  // the general path's divide by zero
      v = ModReals(l, r);
      break;
    default: return false;
  }
  uint8_t* top = sp + rs + ls;
  if (t1 == eVMT_Variable || t2 == eVMT_Variable) {
    top -= 16;
    VM_StoreValueReal(top, v);
  } else {
    top -= 8;
    VM_Store<double>(top, v);
  }
  sp = top;
  return true;
}

// conv between .d, .i, .b and real .v (a .v source holding a real).
inline bool FastConv(uint32_t word, uint8_t*& sp) {
  const uint32_t from = VM_Type1(word), to = VM_Type2(word);
  double real;
  int32_t whole;
  bool truth;
  int size;
  if (from == eVMT_Int) {
    whole = VM_Load<int32_t>(sp);
    real = whole;
    truth = whole != 0;
    size = 4;
  } else if (from == eVMT_Double || from == eVMT_Variable) {
    if (!FastNumber(sp, from, &real, &size)) return false;
    whole = 0;
    truth = real > 0.5;
  } else {
    return false;
  }
  uint8_t* top = sp + size;
  switch (to) {
    case eVMT_Double: top -= 8; VM_Store<double>(top, real); break;
    case eVMT_Int:
      top -= 4;
      VM_Store<int32_t>(top, from == eVMT_Int ? whole : Num::TruncToInt32(real));
      break;
    case eVMT_Bool: top -= 4; VM_Store<uint32_t>(top, truth ? 1u : 0u); break;
    case eVMT_Variable: top -= 16; VM_StoreValueReal(top, real); break;
    default: return false;
  }
  sp = top;
  return true;
}

// The outcome of a comparison from the difference left - right: numbers
// within g_MathEpsilon of each other are equal.
inline bool CompareDifference(uint32_t opcode, double diff) {
  const double e = g_MathEpsilon;
  switch (opcode) {
    case eOp_Slt: return diff < -e;
    case eOp_Sle: return diff <= e;
    case eOp_Seq: return -e < diff && diff < e;
    case eOp_Sne: return diff < -e || diff > e;
    case eOp_Sge: return diff >= -e;
    default: return diff > e;
  }
}

// --- The internal form's short ways -----------------------------------------
// The nodes of the running code's locals that have a slot in its internal
// form, found once per stay in the loop.  A node stays where it is while
// its list lives and is not cleared, and the locals list of running code is
// neither until the code returns (the code it calls meanwhile has lists of
// its own, or none); the cache is emptied whenever the code that uses it
// finds another list or another piece of code filled it (script calls and
// returns).
//
// It also keeps self's own variable list, found whenever self may have
// changed (SeeSelf): when the loop starts, after anything it runs the usual
// way and after a return.  An instance keeps one list for its whole life,
// and nothing ends an instance while the short ways run.  Reading it needs
// no call, so that the loop's values stay in registers around the reads.
//
// A place whose local has not been found yet holds the missing mark
// (g_VMXMissingLocal), a value that no short way takes: it is no real and
// holds a string, and every short way tests for both before it reads or
// writes a value it found.  So a place is read without a test of its own,
// and the mark falls to the entry's usual way, which first looks for the
// locals the entry names that are still missing (Refill) and runs the entry
// again when it found one.  Places that give a node (arrays) or that a
// store fills are tested for the mark.
struct LocalCache {
  CValue* values[kVMXLocalSlots];  // the nodes' values, or the missing mark
  CVariableList* list;
  const VMXOp* owner;  // the table whose places the values fill
  const CInstance* self;
  CVariableList* selfList;  // self's own list (null without self)
  CValue* missing;          // the missing mark
  uint32_t missingPlaces;   // one bit for each place holding it
  const int32_t* ids;       // the local of each place

  // Empties the places of the running code's locals (its table has
  // `slots`).
  void Reset(CVariableList* locals, const VMXTable* table) {
    const int32_t slots = table->localSlots;
    for (int32_t k = 0; k < slots; ++k) values[k] = missing;
    missingPlaces = (1u << slots) - 1;
    ids = table->localIds;
    list = locals;
    owner = table->ops.data();
  }
  // Looks for the missing locals of the places in mask (one bit each):
  // true when one was found.
  bool Refill(uint32_t mask);
  // The place of a local that a store is about to make.
  void Fill(int32_t slot, CValue* value) {
    values[slot] = value;
    missingPlaces &= ~(1u << slot);
  }
  void SeeSelf(CInstance* instance) {
    self = instance;
    selfList = instance != nullptr ? Variable_GetInstanceSeam()->ownVariables(instance) : nullptr;
  }
};

// A plain variable's list, as ResolveDirect finds it; null when the general
// path must handle it.
FORCE_INLINE inline CVariableList* PlainList(const VMFrame* f, LocalCache& c, const VMXVar& v) {
  // Tests in order of how common the selectors are (no jump table: each
  // site mostly sees one selector).
  if (__builtin_expect(v.selector == eVMInst_Local, 1)) return f->locals;
  if (v.selector == eVMInst_Global) return g_GlobalVariables;
  if (v.selector == eVMInst_GlobalOrSelf && Variable_IsGlobalDefined(v.id)) return g_GlobalVariables;
  if (v.id < kBuiltinVariableLimit) return nullptr;
  return c.selfList;
}

// The value of a local with a cache place: the missing mark while it has
// not been found.
FORCE_INLINE inline CValue* CachedLocal(LocalCache& c, const VMXVar& v) { return c.values[v.slot]; }

// The existing value of a plain variable (a local's, a list's or an
// argument slot), or null; or, for a local not found yet, the missing
// mark, which holds a string (see LocalCache).
FORCE_INLINE inline const CValue* PlainValue(const VMFrame* f, LocalCache& c, const VMXVar& v) {
  if (v.slot >= 0) return CachedLocal(c, v);
  if (v.selector == kVMXArgument) return &g_Arguments[v.id];
  CVariableList* list = PlainList(f, c, v);
  if (list == nullptr) return nullptr;
  const VariableNode* node = list->Find(v.id);
  return node != nullptr ? &node->value : nullptr;
}

// The node whose value a cache place holds (not the missing mark).
static_assert(std::is_standard_layout_v<VariableNode>);
FORCE_INLINE inline VariableNode* NodeOf(CValue* value) {
  return reinterpret_cast<VariableNode*>(reinterpret_cast<char*>(value) - offsetof(VariableNode, value));
}

// The existing node of a plain variable other than an argument slot, or
// null.  (The cache holds the nodes' values.)
FORCE_INLINE inline VariableNode* PlainNode(const VMFrame* f, LocalCache& c, const VMXVar& v) {
  if (v.slot >= 0) {
    CValue* value = CachedLocal(c, v);
    if (value == c.missing) return nullptr;
    return NodeOf(value);
  }
  CVariableList* list = PlainList(f, c, v);
  return list != nullptr ? list->Find(v.id) : nullptr;
}

// The value a store into a plain variable writes (its node made when
// missing); null when the usual path must store.
FORCE_INLINE inline CValue* StoreValue(const VMFrame* f, LocalCache& c, const VMXVar& v) {
  if (__builtin_expect(v.slot >= 0, 1)) {
    CValue* value = c.values[v.slot];
    if (__builtin_expect(value == c.missing, 0)) {
      if (c.list == nullptr) return nullptr;
      value = &c.list->Define(v.id)->value;
      c.Fill(v.slot, value);
    }
    return value;
  }
  CVariableList* list = PlainList(f, c, v);
  return list != nullptr ? &list->Define(v.id)->value : nullptr;
}

// A value that is a real: kind real (0) and no string, in one test.
FORCE_INLINE inline bool IsPlainReal(const CValue* value) {
  static_assert(VALUE_REAL == 0);
  return (static_cast<uint64_t>(static_cast<uint32_t>(value->kind)) | reinterpret_cast<uintptr_t>(value->str)) == 0;
}

// Where the real held by an existing plain variable is, or null.  (A
// place rather than a copy: the loop's values then stay in registers.)
FORCE_INLINE inline const double* PlainReal(const VMFrame* f, LocalCache& c, const VMXVar& v) {
  if (v.slot >= 0) {
    const CValue* value = CachedLocal(c, v);  // (the missing mark is no real)
    return IsPlainReal(value) ? &value->val : nullptr;
  }
  const CValue* value = PlainValue(f, c, v);
  if (value == nullptr || !IsPlainReal(value)) return nullptr;
  return &value->val;
}

// A part of a worked-out array index (VMXIndexPart) whose variable holds
// the real x.
FORCE_INLINE inline int32_t IndexPartOf(const VMXIndexPart& p, double x) {
  int32_t out;
  switch (p.op) {
    case 0: out = Num::TruncToInt32(x); break;
    case eOp_Add: out = Num::TruncToInt32(x + p.k); break;
    case eOp_Sub: out = Num::TruncToInt32(x - p.k); break;
    case eOp_Mul: out = Num::TruncToInt32(x * p.k); break;
    case eOp_Rem: {
      const int32_t xi = Num::TruncToInt32(x);
      out = VM_XWholeQuotient(xi, p.whole, p.magic);  // (Div32: the divisor is never 0)
      break;
    }
    default: {
      // A whole x by a whole k: fmod is then the integer remainder (its
      // sign that of x, and a zero's sign goes with the truncation).
      const int32_t xi = Num::TruncToInt32(x);
      if (p.kIsWhole && static_cast<double>(xi) == x)
        out = VM_XWholeRemainder(xi, p.whole, p.magic);  // (Rem32)
      else
        out = Num::TruncToInt32(ModReals(x, p.k));
      break;
    }
  }
  return out;
}

// A part of a worked-out array index, or false when its variable holds no
// real.
FORCE_INLINE inline bool IndexPart(const VMFrame* f, LocalCache& c, const VMXIndexPart& p,
                                   int32_t* out) {
  if (p.isConstant) {
    *out = p.whole;
    return true;
  }
  const double* real = PlainReal(f, c, p.var);
  if (real == nullptr) return false;
  *out = IndexPartOf(p, *real);
  return true;
}

// The array index of an element operand: its int constant, the real in its
// index variable truncated as conv.v.i does, or its worked-out index.
FORCE_INLINE inline bool ElementIndex(const VMFrame* f, LocalCache& c, const VMXOperand& o,
                                      int32_t* out) {
  if (__builtin_expect(o.indexIsVar == kVMXIndexVariable, 1)) {
    const double* real = PlainReal(f, c, o.index);
    if (real == nullptr) return false;
    *out = Num::TruncToInt32(*real);
    return true;
  }
  if (o.indexIsVar == kVMXIndexConstant) {
    *out = static_cast<int32_t>(o.constant);
    return true;
  }
  const VMXIndex& index = *o.workedIndex;
  int32_t row;
  if (!IndexPart(f, c, index.parts[0], &row)) return false;
  if (index.count == 1) {
    *out = row;
    return true;
  }
  int32_t column;
  if (!IndexPart(f, c, index.parts[1], &column)) return false;
  *out = Num::Add32(Num::Mul32(row, index.rowSize), column);
  return true;
}

// The existing element of an element operand at an index, or null.
FORCE_INLINE inline CValue* ElementOf(const VMFrame* f, LocalCache& c, const VMXOperand& o,
                                      int32_t index) {
  VariableNode* node = PlainNode(f, c, o.var);
  return node != nullptr ? ExistingElement(node, index) : nullptr;
}

// The element of a counted loop's element operand with a worked-out index
// that reads nothing but the loop's counter (see VMXOp::loopBody) when the
// counter holds v, as FindElement finds it, or null when it does not exist.
// (The loop keeps its own copy of the index, which no store can change.)
FORCE_INLINE inline CValue* LoopElement(VariableNode* node, const VMXIndex& worked, double v) {
  const int32_t row = worked.parts[0].isConstant ? worked.parts[0].whole : IndexPartOf(worked.parts[0], v);
  if (worked.count == 1) return ExistingElement(node, row);
  const int32_t column = worked.parts[1].isConstant ? worked.parts[1].whole : IndexPartOf(worked.parts[1], v);
  if (worked.rowSize == 32000 && static_cast<uint32_t>(row) < 67108u && static_cast<uint32_t>(column) < 32000u) {
    if ((row | column) == 0) return &node->value;
    return row < node->rowCount && column < node->rows[row].count ? &node->rows[row].cells[column] : nullptr;
  }
  return ExistingElement(node, Num::Add32(Num::Mul32(row, worked.rowSize), column));
}

// The element an element operand names, when it exists (else null), and
// the index it names (for a store that makes it); false when a part of
// the index holds no real.  A worked-out index of a row and a column is
// taken as the row and the column it stands for, as ExistingElement would
// find them again from row * 32000 + column.
FORCE_INLINE inline bool FindElement(const VMFrame* f, LocalCache& c, const VMXOperand& o,
                                     CValue** element, int32_t* index) {
  if (__builtin_expect(o.indexIsVar != kVMXIndexWorked, 1) || o.workedIndex->count != 2 ||
      o.workedIndex->rowSize != 32000) {
    if (!ElementIndex(f, c, o, index)) return false;
    *element = ElementOf(f, c, o, *index);
    return true;
  }
  {
    const VMXIndex& worked = *o.workedIndex;
    int32_t row, column;
    if (!IndexPart(f, c, worked.parts[0], &row) || !IndexPart(f, c, worked.parts[1], &column)) return false;
    // Rows below 67108 give row * 32000 + column without wrapping.
    if (static_cast<uint32_t>(row) < 67108u && static_cast<uint32_t>(column) < 32000u) {
      *index = row * 32000 + column;
      VariableNode* node = PlainNode(f, c, o.var);
      if (node == nullptr || (row | column) == 0) {
        *element = node != nullptr ? &node->value : nullptr;
      } else {
        *element = row < node->rowCount && column < node->rows[row].count ? &node->rows[row].cells[column] : nullptr;
      }
      return true;
    }
    *index = Num::Add32(Num::Mul32(row, 32000), column);
    *element = ElementOf(f, c, o, *index);
    return true;
  }
}

// The existing element an element operand names, or null.
FORCE_INLINE inline CValue* OperandElement(const VMFrame* f, LocalCache& c, const VMXOperand& o) {
  CValue* element;
  int32_t index;
  return FindElement(f, c, o, &element, &index) ? element : nullptr;
}

// Where the real an operand gives is: a constant's, or a real held by a
// plain variable or an existing element; null when there is none.
FORCE_INLINE inline const double* OperandReal(const VMFrame* f, LocalCache& c, const VMXOperand& o) {
  if (__builtin_expect(o.form == kVMXConstant, 1)) return &o.constant;
  if (o.form == kVMXVariable) return PlainReal(f, c, o.var);
  const CValue* element = OperandElement(f, c, o);
  if (element == nullptr || !IsPlainReal(element)) return nullptr;
  return &element->val;
}

// The value an operand gives as a script's argument (its kind and real):
// a constant's real, or the value of a plain variable or an existing
// element; false when it holds a string or is not there.
FORCE_INLINE inline bool ArgumentValue(const VMFrame* f, LocalCache& c, const VMXOperand& o,
                                       int32_t* kind, double* real) {
  if (o.form == kVMXConstant) {
    *kind = VALUE_REAL;
    *real = o.constant;
    return true;
  }
  const CValue* value = o.form == kVMXVariable ? PlainValue(f, c, o.var) : OperandElement(f, c, o);
  if (value == nullptr || value->str != nullptr) return false;
  *kind = value->kind;
  *real = value->val;
  return true;
}

// A leaf operand (VMXTable::leaf) as the called code would read it with
// its argument slots in window: an argument slot, or a variable of self
// or a global one (the same for the caller).
FORCE_INLINE inline const CValue* LeafValue(const VMFrame* f, LocalCache& c, const VMXVar& v,
                                            const CValue* window) {
  if (v.selector == kVMXArgument) return &window[v.id];
  return PlainValue(f, c, v);
}

// The value a leaf entry returns when the code is called with its
// argument slots in window: its kind and real, as the entry gives them
// (x_return_var, X_RETURN_REAL); false when the entry would not take its
// short way (the call then runs as usual).
FORCE_INLINE inline bool LeafResult(const VMFrame* f, LocalCache& c, const VMXOp* leaf,
                                    const CValue* window, int32_t* kind, double* real) {
  const CValue* a = LeafValue(f, c, leaf->a.var, window);
  if (leaf->kind == eVMX_ReturnVar) {
    if (a == nullptr || a->str != nullptr) return false;
    *kind = a->kind;
    *real = a->val;
    return true;
  }
  if (a == nullptr || !IsPlainReal(a)) return false;
  double r = leaf->b.constant;
  if (leaf->b.form != kVMXConstant) {
    const CValue* b = LeafValue(f, c, leaf->b.var, window);
    if (b == nullptr || !IsPlainReal(b)) return false;
    r = b->val;
  }
  switch (leaf->kind - eVMX_ReturnBin) {
    case 0: *real = a->val + r; break;
    case 1: *real = a->val - r; break;
    default: *real = a->val * r; break;
  }
  *kind = VALUE_REAL;
  return true;
}

// Stores a value without a string into an element of an element operand
// as pop.v.v does: an existing one takes it; a missing one at an index
// from 0 up is made by the list's own store, as the usual path makes it
// (it cannot fail there).  False when the usual path must store.
FORCE_INLINE inline bool StoreElement(const VMFrame* f, LocalCache& c, const VMXOperand& o,
                                      int32_t kind, double val) {
  int32_t index;
  CValue* element;
  if (!FindElement(f, c, o, &element, &index)) return false;
  if (__builtin_expect(element != nullptr, 1)) {
    StoreOwned(element, kind, val, nullptr);
    return true;
  }
  CVariableList* list = index >= 0 ? PlainList(f, c, o.var) : nullptr;
  if (list == nullptr) return false;
  CValue value;
  value.kind = kind;
  value.val = val;
  list->SetValue(o.var.id, index, &value);
  // The store may have made the array variable: its place finds it.
  if (o.var.slot >= 0 && c.values[o.var.slot] == c.missing) c.Fill(o.var.slot, &list->Find(o.var.id)->value);
  return true;
}

// The value a store of a real into a plain variable writes: the
// variable's own when it exists and holds no string; null otherwise (the
// usual path makes the variable or frees its string).  There is no call on
// the way, so that the loop's values stay in registers around it.
FORCE_INLINE inline CValue* RealStoreValue(const VMFrame* f, LocalCache& c, const VMXVar& v) {
  if (__builtin_expect(v.slot >= 0, 1)) {
    CValue* value = CachedLocal(c, v);  // (the missing mark holds a string)
    return value->str == nullptr ? value : nullptr;
  }
  CVariableList* list = PlainList(f, c, v);
  VariableNode* node = list != nullptr ? list->Find(v.id) : nullptr;
  CValue* value = node != nullptr ? &node->value : nullptr;
  return value != nullptr && value->str == nullptr ? value : nullptr;
}

// Stores a real into such a value, as pop.v does.
FORCE_INLINE inline void StoreReal(CValue* element, double val) {
  element->kind = VALUE_REAL;
  element->val = val;
}

// Comparisons of two numbers.
inline bool FastCompare(uint32_t word, uint8_t*& sp) {
  const uint32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
  double r, l, diff;
  int rs, ls;
  if (t1 == eVMT_Int && t2 == eVMT_Int) {
    diff = Num::Sub32(VM_Load<int32_t>(sp + 4), VM_Load<int32_t>(sp));
    rs = ls = 4;
  } else {
    if (!FastNumber(sp, t1, &r, &rs) || !FastNumber(sp + rs, t2, &l, &ls)) return false;
    diff = l - r;
  }
  const bool result = CompareDifference(word >> 24, diff);
  sp += rs + ls - 4;
  VM_Store<uint32_t>(sp, result ? 1u : 0u);
  return true;
}

}  // namespace VMFast
