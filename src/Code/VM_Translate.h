// The VM's internal form of a piece of bytecode: a table with one entry per
// code word, made the first time the code runs.  An entry says how to run
// the code from that word: either decode the instruction there as usual, or
// run a pre-decoded form of it, or run a short sequence of instructions that
// starts there in one step ("push a; push b; add; pop c" as one assignment).
//
// The table leaves the bytecode, its positions and its stack shapes exactly
// as they are: a combined entry only covers instructions that run one after
// the other, and it only takes its short way when every value involved is a
// plain real in a variable that exists; otherwise it runs the first
// instruction the usual way and the next entry carries on.  So branches into
// the middle of a sequence, error positions, script calls and stack records
// are unchanged.  While breakpoints are written into code words the table is
// not used.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "Code/VMBuffer.h"
#include "Platform/Inline.h"

class CCode;
struct CValue;

// Entry kinds.  The dispatch loop keeps a handler for each, in this order.
// Combined entries come in one kind per operator (add, sub, mul; or the six
// comparisons), so that the dispatch itself selects the operation.
enum : uint8_t {
  eVMX_Decode,            // decode the word as usual
  eVMX_End,               // the entry one past the last word
  eVMX_Push4,             // push a 4-byte item (raw)
  eVMX_Push8,             // push an 8-byte item (raw)
  eVMX_PushVar,           // push.v of a plain variable (a)
  eVMX_PopVar,            // pop.v.v into a plain variable (dest)
  eVMX_Arith,             // add/sub/mul/rem/mod as decoded (word)
  eVMX_Compare,           // a comparison as decoded (word)
  eVMX_Branch,            // b: to target
  eVMX_BranchIf,          // bt/bf on the bool on top: to target when it equals sense
  eVMX_Conv,              // conv as decoded (word)
  eVMX_Popz,              // popz as decoded (word)
  eVMX_PushRef,           // push.v of any variable reference (word, raw = the reference)
  eVMX_PopRef,            // pop.v.T of any variable reference (word, raw = the reference)
  eVMX_PushBuiltin,       // push.v of a built-in variable of self (a: id and selector)
  eVMX_Call,              // call.i (word, raw = the function id)
  eVMX_Ret,               // ret (word; count: the value's slot size)
  eVMX_BinPush,           // +op: push a; push b; op            -> pushes a op b as a value
  eVMX_BinTop = eVMX_BinPush + 3,       // +op: push b; op       -> the value on top becomes top op b
  eVMX_BinStore = eVMX_BinTop + 3,      // +op: push a; push b; op; pop dest  -> dest = a op b
  eVMX_TopStore = eVMX_BinStore + 3,    // +op: op; pop dest     -> dest = (second op top)
  eVMX_CompareJump = eVMX_TopStore + 3, // +cmp: push a; push b; cmp; bt/bf -> to target when (a cmp b) == sense
  eVMX_Chain = eVMX_CompareJump + 6,    // a whole assignment of a chain of add/sub/mul (raw: its VMXChain)
  // +op: push a; push b; op; pop dest, where the entry at next is a
  // compare-and-branch reading dest first (the step and test of a loop):
  // both in one step
  // (+op * 6 + cmp: the operator of the store and the comparison of the
  // entry at next)
  eVMX_StoreCompareJump,
  eVMX_ValueArith = eVMX_StoreCompareJump + 18,  // +op: add/sub/mul.v.v of the two values on top
  eVMX_StringAppend = eVMX_ValueArith + 3,       // push a; push.s raw; add.s.v; pop dest -> dest = a + text
  // An array element b (an element operand: push.e sel; push index;
  // [conv.v.i]; then push.v or pop.v.v of the array variable, which takes
  // its index and instance from the stack):
  eVMX_PushElement,   // push b                    -> pushes the element
  eVMX_PopElement,    // pop b                     -> the element = the value on top
  eVMX_StoreElement,  // push a; pop b             -> the element = a
  eVMX_CallScript,    // call.i of a script (raw: its index; count: the arguments)
  // A call of a script with one argument pushed just before it (raw: the
  // script's index): push a; call  or  +op: push a; push b; op; call
  eVMX_CallWith,
  eVMX_ReturnVar = eVMX_CallWith + 4,  // push a; ret.v
  eVMX_ReturnArith,                    // +op: op.v.v; ret.v   (the sum of the two values on top returned)
  eVMX_ReturnBin = eVMX_ReturnArith + 3,  // +op: push a; push b; op; ret.v  (a op b returned)
  // A built-in variable a of self (read through its getter; a and dest are
  // vars with the built-in's id and the instruction's selector) with an
  // operand b:
  eVMX_BuiltinCompareJump = eVMX_ReturnBin + 3,  // +cmp: push.v a; push b; cmp; bt/bf
  eVMX_BuiltinStore = eVMX_BuiltinCompareJump + 6, // +op: push.v a; push b; op; pop.v.v dest (a built-in of self)
  // A call of a script whose arguments are plain operands, each pushed
  // just before it (a number constant then converted to a value): push
  // x_n; ... push x_1; call  (raw: its VMXCallArgs)
  eVMX_CallArgs = eVMX_BuiltinStore + 3,
  // A store-and-test (StoreCompareJump) that steps a local with a cache
  // place by a constant and tests it against a constant (the step and test
  // of a counted loop): dest = dest op b, then to targetOp when (dest cmp
  // bound) holds, else to nextOp (the test entry's ways); raw: the bound.
  // (+op * 6 + cmp)
  eVMX_LoopStep,
  // +op: a BinStore whose operand b is an array element (the element's
  // own way through the code, laid out for it)
  eVMX_BinStoreElement = eVMX_LoopStep + 18,
  // The same for BinStore (+op) and CompareJump (+cmp) whose b is a number
  // constant, or a plain variable.
  eVMX_BinStoreConstant = eVMX_BinStoreElement + 3,
  eVMX_BinStoreVariable = eVMX_BinStoreConstant + 3,
  eVMX_CompareJumpConstant = eVMX_BinStoreVariable + 3,
  eVMX_CompareJumpVariable = eVMX_CompareJumpConstant + 6,
  // A StoreElement whose value, array and index variable are locals with
  // cache places.
  eVMX_StoreElementLocal = eVMX_CompareJumpVariable + 6,
  eVMX_Count
};

// No combined entry takes the stack deeper than this below the top it
// starts at before it is done (the instructions it covers would: their
// values and operands on the way).
constexpr int32_t kVMXStackSlack = 256;

// The offset of an arithmetic opcode (add, sub, mul) or a comparison
// (slt ... sgt) within its group of kinds.
int VM_XOperatorOffset(uint32_t opcode);

// A plain variable: one without array index, named by a fixed selector
// (local, global, self, global-or-self) and a user-variable id; or, for
// reading only, one of the argument slots (selector kVMXArgument, id the
// slot), when the built-in variable's getter is the VM's own argument
// getter (which it is from the start of the game on: the table is made
// when code first runs).
struct VMXVar {
  int32_t id;
  int32_t selector;
  int32_t slot;  // for a local: its place in the running code's node cache, else -1
};
constexpr int32_t kVMXArgument = -1000;  // no instance selector has this value

// Locals of one piece of code that get a place in the node cache.
constexpr int kVMXLocalSlots = 16;

// An array index worked out from one or two parts (two: row * rowSize +
// column, with the wrapping 32-bit mul.i.i and add.i.i).  A part is an int
// constant or a plain variable's real, truncated as conv.v.i truncates,
// either as it is or after add, sub, mul, rem (whole division) or mod with
// a number constant, exactly as those instructions give it.
struct VMXIndexPart {
  VMXVar var;
  double k;          // the operator's constant
  int32_t whole;     // a constant part's value; rem's divisor (k truncated, not 0); mod's k when kIsWhole
  uint64_t magic;    // rem, and mod when kIsWhole: VM_XDivisorMagic(whole)
  uint8_t isConstant;
  uint8_t kIsWhole;  // mod: k is a whole number other than 0 in the 32-bit range (whole)
  uint8_t op;        // the operator's opcode, or 0
};

// Whole division by a divisor known in advance, as a multiply: the magic
// number of a divisor other than 0 is ceil(2^64 / |divisor|) (0 for 1 and
// -1), and the high half of its product with any 32-bit |x| is |x| /
// |divisor| exactly.  The quotient is then signed and wraps as the
// processor's division gives it (the minimum divided by -1 is itself).
inline uint64_t VM_XDivisorMagic(int32_t divisor) {
  const uint32_t d = divisor < 0 ? 0u - static_cast<uint32_t>(divisor) : static_cast<uint32_t>(divisor);
  return d > 1 ? UINT64_MAX / d + 1 : 0;
}
FORCE_INLINE inline int32_t VM_XWholeQuotient(int32_t x, int32_t divisor, uint64_t magic) {
  const uint32_t ax = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  const uint32_t q =
      magic == 0 ? ax : static_cast<uint32_t>((static_cast<unsigned __int128>(magic) * ax) >> 64);
  return (x < 0) != (divisor < 0) ? static_cast<int32_t>(0u - q) : static_cast<int32_t>(q);
}
// The remainder that goes with it (the sign of x; 0 for 1 and -1).
FORCE_INLINE inline int32_t VM_XWholeRemainder(int32_t x, int32_t divisor, uint64_t magic) {
  return static_cast<int32_t>(static_cast<uint32_t>(x) -
                              static_cast<uint32_t>(VM_XWholeQuotient(x, divisor, magic)) * static_cast<uint32_t>(divisor));
}
struct VMXIndex {
  VMXIndexPart parts[2];
  int32_t rowSize;
  uint8_t count;
};

// An operand of a combined entry: a number constant, a plain variable, or
// an array element of a plain variable whose index is an int constant, a
// plain variable (a real, truncated as conv.v.i truncates) or worked out
// (a VMXIndex).
enum : uint8_t { kVMXConstant, kVMXVariable, kVMXElement };
enum : uint8_t { kVMXIndexConstant, kVMXIndexVariable, kVMXIndexWorked };
struct VMXOperand {
  union {
    double constant;               // the constant; an element's constant index
    const VMXIndex* workedIndex;   // an element's worked-out index (kVMXIndexWorked)
  };
  VMXVar var;          // the variable; an element's array variable
  VMXVar index;        // an element's index variable (kVMXIndexVariable)
  uint8_t form;
  uint8_t indexIsVar;  // an element's index: kVMXIndexConstant, kVMXIndexVariable or kVMXIndexWorked
};

struct VMXOp {
  const void* handler;    // the dispatch loop's handler of kind
  const VMXOp* nextOp;    // the entry at next
  const VMXOp* targetOp;  // the entry at target (a conditional entry: the entry its condition leads to;
                          // for bf that is the entry at next, and nextOp the one at target)
  uint8_t kind;
  uint8_t op;      // opcode of the arithmetic or comparison
  uint8_t sense;   // branch when the condition equals this (1 in a finished table: see targetOp)
  // The entry is the whole body of a counted loop (the LoopStep at next
  // steps a counter and leads back to it) and its element operand b is an
  // element of a plain variable whose index reads nothing but the counter:
  // a StoreElement or StoreElementLocal (b = a), or a BinStoreElement into
  // a local that is also its a (dest = dest op b).
  uint8_t loopBody;
  uint32_t localMask;  // the cache places of the locals the entry names, one bit each
  int32_t next;    // pc after the instructions covered
  int32_t target;  // branch target
  uint32_t word;   // the instruction word (single-instruction kinds)
  int32_t count;   // see the kinds
  uint64_t raw;    // pushed bytes for Push4/Push8
  VMXOperand a, b;
  VMXVar dest;
  // A script call's script as the lookup last found it, for the outermost
  // run of calleeGeneration (see VM_FindScript).
  mutable CCode* callee;
  mutable const char* calleeName;
  mutable uint32_t calleeGeneration;
  // And its table's leaf entry (VMXTable::leaf), found while g_VMXEpoch
  // was calleeEpoch.
  mutable uint32_t calleeEpoch;
  mutable const VMXOp* calleeLeaf;
};

// An assignment the internal form runs in one step:
//   push v; (push operand_k; op_k) n times; pop dest         dest = ((v op_1 x_1) ... op_n x_n)
//   push outer; push v; (push operand_k; op_k) n times; outerOp; pop dest
//                                                           dest = outer outerOp (...)
// over plain variables and number constants, add, sub and mul only.  It
// reads variables and writes one, so taking them in another order than
// the instructions would changes nothing.
constexpr int kVMXChainMax = 6;
struct VMXChain {
  VMXVar first;
  VMXVar outer;
  uint8_t count;
  uint8_t outerOp;  // 0 when there is no outer value, else its opcode
  uint8_t ops[kVMXChainMax];
  VMXOperand operands[kVMXChainMax];
};

// A call of a script with plain operands as its arguments (the first
// argument first: the one pushed last).
constexpr int kVMXCallArgsMax = 4;
struct VMXCallArgs {
  VMXOperand args[kVMXCallArgsMax];
  int32_t script;  // the script's index
  int32_t count;
};

// The missing mark of the locals cache: a value that is no real and holds
// a string, which nothing reads or frees (made by VM_InitDispatch).
extern CValue* g_VMXMissingLocal;

// Set while breakpoint words are written into code (the table then
// describes words that are not there).
extern uint8_t g_VMBreakpointsArmed;

// A buffer's table, and the words it was made from.
struct VMXTable {
  const uint32_t* data;
  int32_t size;
  int32_t localSlots;  // locals given a place in the node cache
  int32_t localIds[kVMXLocalSlots];  // the local of each place
  bool usesLocals;     // whether any word may read or write a local variable
  bool usesWith;       // whether any word may be a pushenv or popenv (which change self and other)
  // The first entry, when it returns a value worked out from nothing but
  // the code's argument slots, variables of self or global ones and
  // constants (push a; ret.v, or push a; push b; op; ret.v), which is all
  // that a call of the code then does: such a call may be run without
  // switching to the code at all (see the call entries).  Null otherwise.
  const VMXOp* leaf;
  std::vector<VMXOp> ops;
  std::vector<VMXChain> chains;
  std::vector<VMXCallArgs> calls;
  std::deque<VMXIndex> indexes;  // (a deque: the operands point into it)
};

// The dispatch loop's handler address of every kind, in kind order; the
// loop hands them out on first use (VM_InitDispatch), before any table is
// made.
extern const void* const* g_VMXHandlers;
void VM_InitDispatch();

// Makes (or remakes) a buffer's table.
const VMXOp* VM_BuildTranslation(VMBuffer* buffer);
// Counts the tables made, remade and released: a table found while it had
// a count stays good while the count does.
extern uint32_t g_VMXEpoch;

// The table of a code buffer, made on first use; null while breakpoints are
// armed, or for code without words.  It has one entry per word and one more
// (eVMX_End) for the end of the code; every pc an entry leads to (next,
// target) is a word of the code or its end.
inline const VMXOp* VM_Translation(VMBuffer* buffer) {
  if (g_VMBreakpointsArmed) return nullptr;
  const VMXTable* table = buffer->translation;
  if (table != nullptr && table->data == buffer->data && table->size == (buffer->size & ~3)) return table->ops.data();
  return VM_BuildTranslation(buffer);
}
// A buffer's table made from the words it holds now (made when missing),
// or null when there is none (breakpoints armed, no words).
FORCE_INLINE inline const VMXTable* VM_CodeTable(VMBuffer* buffer) {
  const VMXTable* table = buffer->translation;
  if (table == nullptr || table->data != buffer->data || table->size != (buffer->size & ~3)) {
    if (VM_Translation(buffer) == nullptr) return nullptr;
    table = buffer->translation;
  }
  return table;
}
// Whether the code of a buffer may read or write its locals list: false
// only when its table says it never does.
inline bool VM_CodeUsesLocals(VMBuffer* buffer) {
  const VMXTable* table = VM_CodeTable(buffer);
  return table == nullptr || table->usesLocals;
}
// Releases a buffer's table (its destructor calls this).
void VM_FreeTranslation(VMBuffer* buffer);
