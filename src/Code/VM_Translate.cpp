// Builds the VM's internal form of a code buffer: one entry per word, each
// the longest recognised sequence of instructions that starts at that word.
#include "Code/VM_Translate.h"

#include <algorithm>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/VMBuffer.h"
#include "Code/Code_Function.h"
#include "Code/VM_Bytecode.h"
#include "Platform/Numbers.h"
#include "Variable/Variable_Main.h"

uint8_t g_VMBreakpointsArmed = 0;
uint32_t g_VMXEpoch = 0;
CValue* g_VMXMissingLocal = nullptr;
const void* const* g_VMXHandlers = nullptr;

namespace {

// One decoded instruction.
struct Inst {
  uint32_t word;
  uint32_t opcode;
  uint32_t t1, t2;
  uint32_t operand;  // first operand word (when it has one)
  uint32_t operand2;
  int32_t pc;
  int32_t next;
};

bool DecodeAt(const uint32_t* code, int32_t size, int32_t pc, Inst* in) {
  if (pc < 0 || pc + 4 > size) return false;
  static const int8_t kOperandSizes[16] = {8, 4, 4, 8, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  in->word = code[pc >> 2];
  in->opcode = VM_Opcode(in->word);
  in->t1 = VM_Type1(in->word);
  in->t2 = VM_Type2(in->word);
  in->pc = pc;
  in->next = pc + 4;
  in->operand = in->operand2 = 0;
  if ((in->opcode & 0x40) != 0) {
    const int operandSize = kOperandSizes[in->t1];
    if (in->next + operandSize > size) return false;
    if (operandSize >= 4) in->operand = code[in->next >> 2];
    if (operandSize == 8) in->operand2 = code[(in->next >> 2) + 1];
    in->next += operandSize;
  }
  return true;
}

// The argument slot a built-in variable reads when its getter is the VM's
// own argument getter, or -1.
int32_t ArgumentSlotOf(int32_t id) {
  if (id < 0 || id >= g_BuiltinVariableCount) return -1;
  for (int32_t slot = 0; slot < kArgumentSlots; ++slot)
    if (g_BuiltinVariables[id].getter == g_CodeArgumentGetters[slot]) return slot;
  return -1;
}

// A variable reference without array index whose instance is a fixed
// selector the short ways know.  Reads may also name an argument slot.
bool PlainVar(uint32_t word, uint32_t ref, VMXVar* out, bool forRead) {
  if ((ref & kVarRefNoIndex) == 0 || (ref & kVarRefImmediate) == 0 || (ref & kVarRefInstanceId) != 0) return false;
  const int32_t selector = VM_Immediate(word);
  if (selector != eVMInst_Local && selector != eVMInst_Global && selector != eVMInst_Self &&
      selector != eVMInst_GlobalOrSelf)
    return false;
  const int32_t id = static_cast<int32_t>(ref & kVarRefIdMask);
  // Built-in variables of self are read through their getters, except the
  // argument slots, whose getter is known.  (A built-in id is never a
  // global's, so global-or-self means self for them.)
  if ((selector == eVMInst_Self || selector == eVMInst_GlobalOrSelf) && id < kBuiltinVariableLimit) {
    const int32_t slot = forRead ? ArgumentSlotOf(id) : -1;
    if (slot < 0) return false;
    out->id = slot;
    out->selector = kVMXArgument;
    return true;
  }
  out->id = id;
  out->selector = selector;
  return true;
}

// A built-in variable of self without array index: self or global-or-self
// (no global can have a built-in's id).
bool BuiltinOfSelf(uint32_t word, uint32_t ref, VMXVar* out) {
  if ((ref & kVarRefNoIndex) == 0 || (ref & kVarRefImmediate) == 0 || (ref & kVarRefInstanceId) != 0) return false;
  const int32_t selector = VM_Immediate(word);
  const int32_t id = static_cast<int32_t>(ref & kVarRefIdMask);
  if ((selector != eVMInst_Self && selector != eVMInst_GlobalOrSelf) || id >= kBuiltinVariableLimit) return false;
  out->id = id;
  out->selector = selector;
  return true;
}

// push.v and pop.v.v of a built-in variable of self.
bool PushBuiltinOfSelf(const Inst& in, VMXVar* out) {
  return in.opcode == eOp_Push && in.t1 == eVMT_Variable && BuiltinOfSelf(in.word, in.operand, out);
}
bool PopBuiltinOfSelf(const Inst& in, VMXVar* out) {
  return in.opcode == eOp_Pop && in.t1 == eVMT_Variable && in.t2 == eVMT_Variable &&
         BuiltinOfSelf(in.word, in.operand, out);
}

bool PushVar(const Inst& in, VMXVar* out) {
  return in.opcode == eOp_Push && in.t1 == eVMT_Variable && PlainVar(in.word, in.operand, out, true);
}

// pop.v.v into a plain variable.
bool PopVar(const Inst& in, VMXVar* out) {
  return in.opcode == eOp_Pop && in.t1 == eVMT_Variable && in.t2 == eVMT_Variable &&
         PlainVar(in.word, in.operand, out, false);
}

// A push of a number constant, with the type it has on the stack.
bool PushConstant(const Inst& in, double* value, uint32_t* type) {
  if (in.opcode != eOp_Push) return false;
  switch (in.t1) {
    case eVMT_Error: *value = VM_Immediate(in.word); *type = eVMT_Int; return true;
    case eVMT_Int: *value = static_cast<int32_t>(in.operand); *type = eVMT_Int; return true;
    case eVMT_Double: {
      const uint64_t bits = static_cast<uint64_t>(in.operand) | (static_cast<uint64_t>(in.operand2) << 32);
      std::memcpy(value, &bits, 8);
      *type = eVMT_Double;
      return true;
    }
    default: return false;
  }
}

// The array variable of an element access whose instance selector was
// pushed by push.e (a push.v or pop.v.v that takes its array index and its
// instance from the stack): with the selectors the short ways know, and for
// self a user variable.
bool ElementVar(const Inst& selector, const Inst& access, VMXVar* out) {
  const uint32_t ref = access.operand;
  if (selector.opcode != eOp_Push || selector.t1 != eVMT_Error || access.t1 != eVMT_Variable ||
      (ref & (kVarRefNoIndex | kVarRefImmediate | kVarRefInstanceId)) != 0)
    return false;
  const int32_t instance = VM_Immediate(selector.word);
  const int32_t id = static_cast<int32_t>(ref & kVarRefIdMask);
  if (instance != eVMInst_Local && instance != eVMInst_Global && instance != eVMInst_Self &&
      instance != eVMInst_GlobalOrSelf)
    return false;
  if ((instance == eVMInst_Self || instance == eVMInst_GlobalOrSelf) && id < kBuiltinVariableLimit) return false;
  out->id = id;
  out->selector = instance;
  return true;
}

// An operand pushed by one instruction: a plain variable (a value) or a
// number constant.
bool PushOperand(const Inst& in, VMXOperand* out, uint32_t* type) {
  *out = VMXOperand{};
  if (PushVar(in, &out->var)) {
    out->form = kVMXVariable;
    *type = eVMT_Variable;
    return true;
  }
  return PushConstant(in, &out->constant, type);
}

// Where ElementAt keeps the worked-out indexes it finds: the table being
// built.
std::deque<VMXIndex>* g_BuildIndexes = nullptr;

// One part of an array index at pc (see VMXIndexPart): an int constant, or
// push.v of a plain variable, optionally a push of a number constant and
// add, sub, mul, rem or mod of the two, then conv.v.i.  Operators whose
// constant would make them fail (a divisor of 0) are left out.
bool IndexPartAt(const uint32_t* code, int32_t size, int32_t pc, VMXIndexPart* part, int32_t* next) {
  *part = VMXIndexPart{};
  Inst push, in;
  double value;
  uint32_t type;
  if (!DecodeAt(code, size, pc, &push)) return false;
  if (PushConstant(push, &value, &type)) {
    if (type != eVMT_Int) return false;
    part->isConstant = 1;
    part->whole = static_cast<int32_t>(value);
    *next = push.next;
    return true;
  }
  if (!PushVar(push, &part->var) || !DecodeAt(code, size, push.next, &in)) return false;
  if (PushConstant(in, &part->k, &type)) {
    Inst op;
    if (!DecodeAt(code, size, in.next, &op) || op.t1 != type || op.t2 != eVMT_Variable) return false;
    switch (op.opcode) {
      case eOp_Add:
      case eOp_Sub:
      case eOp_Mul: break;
      case eOp_Rem:
        part->whole = Num::TruncToInt32(part->k);
        if (part->whole == 0) return false;
        part->magic = VM_XDivisorMagic(part->whole);
        break;
      case eOp_Mod:
        if (std::fabs(part->k) < 1e-10) return false;
        part->whole = Num::TruncToInt32(part->k);
        part->kIsWhole = static_cast<double>(part->whole) == part->k ? 1 : 0;
        if (part->kIsWhole) part->magic = VM_XDivisorMagic(part->whole);
        break;
      default: return false;
    }
    part->op = static_cast<uint8_t>(op.opcode);
    if (!DecodeAt(code, size, op.next, &in)) return false;
  }
  if (in.opcode != eOp_Conv || in.t1 != eVMT_Variable || in.t2 != eVMT_Int) return false;
  *next = in.next;
  return true;
}

// An array element accessed by the instructions at pc: push.e of the
// selector; the index, one part or two (row: part, push of an int
// constant, mul.i.i; column: part, add.i.i); then *access, a push.v or
// pop.v.T of the array variable that takes its index and instance from the
// stack.
bool ElementAt(const uint32_t* code, int32_t size, int32_t pc, VMXOperand* out, Inst* access) {
  Inst selector, scale, mul, add;
  VMXIndex index{};
  int32_t at, columnAt;
  double rowSize;
  uint32_t type;
  if (!DecodeAt(code, size, pc, &selector) || !IndexPartAt(code, size, selector.next, &index.parts[0], &at))
    return false;
  index.count = 1;
  if (DecodeAt(code, size, at, &scale) && PushConstant(scale, &rowSize, &type) && type == eVMT_Int &&
      DecodeAt(code, size, scale.next, &mul) && mul.opcode == eOp_Mul && mul.t1 == eVMT_Int && mul.t2 == eVMT_Int &&
      IndexPartAt(code, size, mul.next, &index.parts[1], &columnAt) && DecodeAt(code, size, columnAt, &add) &&
      add.opcode == eOp_Add && add.t1 == eVMT_Int && add.t2 == eVMT_Int) {
    index.count = 2;
    index.rowSize = static_cast<int32_t>(rowSize);
    at = add.next;
  }
  *out = VMXOperand{};
  if (!DecodeAt(code, size, at, access) || !ElementVar(selector, *access, &out->var)) return false;
  out->form = kVMXElement;
  const VMXIndexPart& first = index.parts[0];
  if (index.count == 1 && first.isConstant) {
    out->constant = first.whole;
    out->indexIsVar = kVMXIndexConstant;
  } else if (index.count == 1 && first.op == 0) {
    out->index = first.var;
    out->indexIsVar = kVMXIndexVariable;
  } else {
    if (g_BuildIndexes == nullptr) return false;
    g_BuildIndexes->push_back(index);
    out->workedIndex = &g_BuildIndexes->back();
    out->indexIsVar = kVMXIndexWorked;
  }
  return true;
}

bool PopsValue(const Inst& in) { return in.opcode == eOp_Pop && in.t2 == eVMT_Variable; }

// An operand pushed by the instructions at pc: a plain variable or a number
// constant, or an array element (a value); *next is the pc after it.
bool OperandAt(const uint32_t* code, int32_t size, int32_t pc, VMXOperand* out, uint32_t* type, int32_t* next) {
  // (An element starts with a push.e, which alone would be a constant.)
  Inst in;
  if (ElementAt(code, size, pc, out, &in) && in.opcode == eOp_Push) {
    *type = eVMT_Variable;
    *next = in.next;
    return true;
  }
  if (!DecodeAt(code, size, pc, &in) || !PushOperand(in, out, type)) return false;
  *next = in.next;
  return true;
}

// call.i of a script with one argument: its index.
bool CallsScriptWithOne(const Inst& in, uint64_t* index) {
  const int32_t id = static_cast<int32_t>(in.operand);
  if (in.opcode != eOp_Call || in.t1 != eVMT_Int || id < SCRIPT_ID_BASE || id >= EXTENSION_ID_BASE ||
      VM_Immediate(in.word) != 1)
    return false;
  *index = static_cast<uint32_t>(id - SCRIPT_ID_BASE);
  return true;
}

bool ReturnsValue(const Inst& in) { return in.opcode == eOp_Ret && in.t1 == eVMT_Variable; }

// A call of a script at pc with each of its arguments pushed by an
// operand (a number constant converted to a value after its push), the
// last argument first: push x_n; ... push x_1; call.i of a script with
// count n (1 to kVMXCallArgsMax).
bool TranslateCallArgs(const uint32_t* code, int32_t size, int32_t pc, VMXCallArgs* call, int32_t* next) {
  VMXOperand pushed[kVMXCallArgsMax];
  int32_t count = 0;
  for (;;) {
    Inst in;
    if (!DecodeAt(code, size, pc, &in)) return false;
    if (in.opcode == eOp_Call) {
      const int32_t id = static_cast<int32_t>(in.operand);
      if (count == 0 || in.t1 != eVMT_Int || id < SCRIPT_ID_BASE || id >= EXTENSION_ID_BASE ||
          VM_Immediate(in.word) != count)
        return false;
      *call = VMXCallArgs{};
      for (int32_t k = 0; k < count; ++k) call->args[k] = pushed[count - 1 - k];
      call->script = id - SCRIPT_ID_BASE;
      call->count = count;
      *next = in.next;
      return true;
    }
    uint32_t type;
    int32_t after;
    if (count == kVMXCallArgsMax || !OperandAt(code, size, pc, &pushed[count], &type, &after)) return false;
    if (type != eVMT_Variable) {
      Inst conv;
      if (!DecodeAt(code, size, after, &conv) || conv.opcode != eOp_Conv || conv.t1 != type ||
          conv.t2 != eVMT_Variable)
        return false;
      after = conv.next;
    }
    ++count;
    pc = after;
  }
}

}  // namespace

int VM_XOperatorOffset(uint32_t opcode) {
  switch (opcode) {
    case eOp_Add: return 0;
    case eOp_Sub: return 1;
    case eOp_Mul: return 2;
    default: return static_cast<int>(opcode) - eOp_Slt;
  }
}

namespace {

bool IsArith(uint32_t opcode) { return opcode == eOp_Add || opcode == eOp_Sub || opcode == eOp_Mul; }
bool IsCompare(uint32_t opcode) { return opcode >= eOp_Slt && opcode <= eOp_Sgt; }
bool IsBranchIf(uint32_t opcode) { return opcode == eOp_Bt || opcode == eOp_Bf; }

// A branch's target; one outside the code ends it just as the end does, so
// it becomes the end.
int32_t BranchTarget(const Inst& in, int32_t size) {
  const int64_t target = static_cast<int64_t>(in.pc) + static_cast<int64_t>(VM_BranchCount(in.word)) * 4;
  return target < 0 || target > size ? size : static_cast<int32_t>(target);
}

// An assignment of a chain of add/sub/mul over plain variables and
// constants starting at pc (see VMXChain); worth an entry of its own when
// it is longer than push a; push b; op; pop dest.
bool TranslateChain(const uint32_t* code, int32_t size, int32_t pc, VMXChain* chain, VMXVar* dest, int32_t* next) {
  *chain = VMXChain{};
  Inst in;
  if (!DecodeAt(code, size, pc, &in) || !PushVar(in, &chain->first)) return false;
  pc = in.next;
  // A second variable push makes the first the outer value.
  bool hasOuter = false;
  if (DecodeAt(code, size, pc, &in) && PushVar(in, &chain->outer)) {
    std::swap(chain->first, chain->outer);
    hasOuter = true;
    pc = in.next;
  }
  // Two variables pushed and an operator: the second was the first step
  // (a - b - c starts push a; push b; sub).
  if (hasOuter && DecodeAt(code, size, pc, &in) && IsArith(in.opcode) && in.t1 == eVMT_Variable &&
      in.t2 == eVMT_Variable) {
    std::swap(chain->first, chain->outer);
    chain->operands[0].var = chain->outer;
    chain->operands[0].form = kVMXVariable;
    chain->ops[0] = static_cast<uint8_t>(in.opcode);
    chain->count = 1;
    chain->outer = VMXVar{};
    hasOuter = false;
    pc = in.next;
  }
  for (;;) {
    Inst push, op;
    VMXOperand operand;
    uint32_t type;
    if (chain->count == kVMXChainMax || !DecodeAt(code, size, pc, &push) || !PushOperand(push, &operand, &type) ||
        !DecodeAt(code, size, push.next, &op) || !IsArith(op.opcode) || op.t1 != type || op.t2 != eVMT_Variable)
      break;
    chain->operands[chain->count] = operand;
    chain->ops[chain->count] = static_cast<uint8_t>(op.opcode);
    ++chain->count;
    pc = op.next;
  }
  if (chain->count == 0 || !DecodeAt(code, size, pc, &in)) return false;
  if (hasOuter) {
    if (!IsArith(in.opcode) || in.t1 != eVMT_Variable || in.t2 != eVMT_Variable) return false;
    chain->outerOp = static_cast<uint8_t>(in.opcode);
    if (!DecodeAt(code, size, in.next, &in)) return false;
  } else if (chain->count < 2) {
    return false;  // push a; push b; op; pop dest has its own entry
  }
  if (!PopVar(in, dest)) return false;
  *next = in.next;
  return true;
}

// Where Translate keeps the calls it finds: the table being built.
std::vector<VMXCallArgs>* g_BuildCalls = nullptr;

// The entry for code run from pc.
VMXOp Translate(const uint32_t* code, int32_t size, int32_t pc) {
  VMXOp op{};
  op.kind = eVMX_Decode;
  Inst i0, i1, i2, i3;
  if (!DecodeAt(code, size, pc, &i0)) return op;
  op.word = i0.word;
  op.next = i0.next;
  const bool has1 = DecodeAt(code, size, i0.next, &i1);
  const bool has2 = has1 && DecodeAt(code, size, i1.next, &i2);
  const bool has3 = has2 && DecodeAt(code, size, i2.next, &i3);

  // A string constant added to a plain variable and stored (t += "x").
  if (has3 && PushVar(i0, &op.a.var) && i1.opcode == eOp_Push && i1.t1 == eVMT_String && i2.opcode == eOp_Add &&
      i2.t1 == eVMT_String && i2.t2 == eVMT_Variable && PopVar(i3, &op.dest)) {
    op.kind = eVMX_StringAppend;
    op.a.form = kVMXVariable;
    op.raw = i1.operand;
    op.next = i3.next;
    return op;
  }
  // A plain variable pushed and then returned or passed as the one
  // argument of a script call.
  if (has1 && PushVar(i0, &op.a.var)) {
    op.a.form = kVMXVariable;
    if (ReturnsValue(i1)) {
      op.kind = eVMX_ReturnVar;
      op.next = i1.next;
      return op;
    }
    if (CallsScriptWithOne(i1, &op.raw)) {
      op.kind = eVMX_CallWith;
      op.next = i1.next;
      return op;
    }
    op.a = VMXOperand{};
  }
  // Any other call of a script whose arguments are plain operands.
  VMXCallArgs call;
  int32_t callNext;
  if (g_BuildCalls != nullptr && TranslateCallArgs(code, size, pc, &call, &callNext)) {
    op.kind = eVMX_CallArgs;
    op.raw = g_BuildCalls->size();
    op.next = callNext;
    g_BuildCalls->push_back(call);
    return op;
  }
  // Sequences that start with a plain variable push and then an operand:
  // the binary operator sees the operand's type on top and a value below.
  VMXOperand a{}, b{};
  uint32_t bType = 0;
  int32_t bNext = 0;
  Inst binary, after;
  if (PushVar(i0, &a.var) && OperandAt(code, size, i0.next, &b, &bType, &bNext) &&
      DecodeAt(code, size, bNext, &binary) && binary.t1 == bType && binary.t2 == eVMT_Variable) {
    a.form = kVMXVariable;
    op.a = a;
    op.b = b;
    op.op = static_cast<uint8_t>(binary.opcode);
    const bool hasAfter = DecodeAt(code, size, binary.next, &after);
    if (IsCompare(binary.opcode) && hasAfter && IsBranchIf(after.opcode)) {
      op.kind = static_cast<uint8_t>(eVMX_CompareJump + VM_XOperatorOffset(op.op));
      op.sense = after.opcode == eOp_Bt ? 1 : 0;
      op.target = BranchTarget(after, size);
      op.next = after.next;
      return op;
    }
    if (IsArith(binary.opcode)) {
      if (hasAfter && PopVar(after, &op.dest)) {
        op.kind = static_cast<uint8_t>(eVMX_BinStore + VM_XOperatorOffset(op.op));
        op.next = after.next;
        return op;
      }
      if (hasAfter && ReturnsValue(after)) {
        op.kind = static_cast<uint8_t>(eVMX_ReturnBin + VM_XOperatorOffset(op.op));
        op.next = after.next;
        return op;
      }
      if (hasAfter && CallsScriptWithOne(after, &op.raw)) {
        op.kind = static_cast<uint8_t>(eVMX_CallWith + 1 + VM_XOperatorOffset(op.op));
        op.next = after.next;
        return op;
      }
      op.kind = static_cast<uint8_t>(eVMX_BinPush + VM_XOperatorOffset(op.op));
      op.next = binary.next;
      return op;
    }
  }
  // A built-in variable of self (one that is not an argument slot, which
  // is a plain variable above) compared with an operand, or with an
  // operand stored back into a built-in.
  VMXVar builtin;
  if (PushBuiltinOfSelf(i0, &builtin) && OperandAt(code, size, i0.next, &b, &bType, &bNext) &&
      DecodeAt(code, size, bNext, &binary) && binary.t1 == bType && binary.t2 == eVMT_Variable &&
      DecodeAt(code, size, binary.next, &after)) {
    op.a = VMXOperand{};
    op.a.var = builtin;
    op.b = b;
    op.op = static_cast<uint8_t>(binary.opcode);
    if (IsCompare(binary.opcode) && IsBranchIf(after.opcode)) {
      op.kind = static_cast<uint8_t>(eVMX_BuiltinCompareJump + VM_XOperatorOffset(op.op));
      op.sense = after.opcode == eOp_Bt ? 1 : 0;
      op.target = BranchTarget(after, size);
      op.next = after.next;
      return op;
    }
    if (IsArith(binary.opcode) && PopBuiltinOfSelf(after, &op.dest)) {
      op.kind = static_cast<uint8_t>(eVMX_BuiltinStore + VM_XOperatorOffset(op.op));
      op.next = after.next;
      return op;
    }
    op.a = VMXOperand{};
    op.b = VMXOperand{};
    op.dest = VMXVar{};
  }
  // An operand pushed onto a value, then an operator.
  if (OperandAt(code, size, pc, &b, &bType, &bNext) && DecodeAt(code, size, bNext, &binary) &&
      IsArith(binary.opcode) && binary.t1 == bType && binary.t2 == eVMT_Variable) {
    op.b = b;
    op.op = static_cast<uint8_t>(binary.opcode);
    op.kind = static_cast<uint8_t>(eVMX_BinTop + VM_XOperatorOffset(op.op));
    op.next = binary.next;
    return op;
  }
  // An array element pushed (unless an operator on it follows: above) or
  // stored, and a plain variable stored into one.
  Inst access;
  if (ElementAt(code, size, pc, &op.b, &access) && (access.opcode == eOp_Push || PopsValue(access))) {
    op.kind = access.opcode == eOp_Push ? eVMX_PushElement : eVMX_PopElement;
    op.next = access.next;
    return op;
  }
  if (PushVar(i0, &op.a.var) && ElementAt(code, size, i0.next, &op.b, &access) && PopsValue(access)) {
    op.kind = eVMX_StoreElement;
    op.a.form = kVMXVariable;
    op.next = access.next;
    return op;
  }
  // An operator on two values, returned.
  if (has1 && IsArith(i0.opcode) && i0.t1 == eVMT_Variable && i0.t2 == eVMT_Variable && ReturnsValue(i1)) {
    op.op = static_cast<uint8_t>(i0.opcode);
    op.kind = static_cast<uint8_t>(eVMX_ReturnArith + VM_XOperatorOffset(op.op));
    op.next = i1.next;
    return op;
  }
  // An operator on two values, stored.
  if (has1 && IsArith(i0.opcode) && i0.t1 == eVMT_Variable && i0.t2 == eVMT_Variable && PopVar(i1, &op.dest)) {
    op.op = static_cast<uint8_t>(i0.opcode);
    op.kind = static_cast<uint8_t>(eVMX_TopStore + VM_XOperatorOffset(op.op));
    op.next = i1.next;
    return op;
  }

  // Single instructions.
  switch (i0.opcode) {
    case eOp_Push:
      switch (i0.t1) {
        case eVMT_Error:
          op.kind = eVMX_Push4;
          op.raw = static_cast<uint32_t>(VM_Immediate(i0.word));
          break;
        case eVMT_Float:
        case eVMT_Int:
        case eVMT_Bool:
          op.kind = eVMX_Push4;
          op.raw = i0.operand;
          break;
        case eVMT_Double:
        case eVMT_Long:
          op.kind = eVMX_Push8;
          op.raw = static_cast<uint64_t>(i0.operand) | (static_cast<uint64_t>(i0.operand2) << 32);
          break;
        case eVMT_Variable:
          op.kind = eVMX_PushRef;
          op.raw = i0.operand;
          if (PlainVar(i0.word, i0.operand, &op.a.var, true))
            op.kind = eVMX_PushVar;
          else if (BuiltinOfSelf(i0.word, i0.operand, &op.a.var))
            op.kind = eVMX_PushBuiltin;
          break;
        default: break;
      }
      break;
    case eOp_Pop:
      if (PopVar(i0, &op.dest)) {
        op.kind = eVMX_PopVar;
      } else if (i0.t1 == eVMT_Variable) {
        op.kind = eVMX_PopRef;
        op.raw = i0.operand;
      }
      break;
    case eOp_Conv: op.kind = eVMX_Conv; break;
    case eOp_Call: {
      op.kind = eVMX_Call;
      op.raw = i0.operand;
      const int32_t id = static_cast<int32_t>(i0.operand);
      if (i0.t1 == eVMT_Int && id >= SCRIPT_ID_BASE && id < EXTENSION_ID_BASE && VM_Immediate(i0.word) >= 0) {
        op.kind = eVMX_CallScript;
        op.raw = static_cast<uint32_t>(id - SCRIPT_ID_BASE);
        op.count = VM_Immediate(i0.word);
      }
      break;
    }
    case eOp_Ret:
      op.kind = eVMX_Ret;
      op.count = VM_SlotSize(static_cast<int>(i0.t1));
      break;
    case eOp_Popz: op.kind = eVMX_Popz; break;
    case eOp_B:
      op.kind = eVMX_Branch;
      op.target = BranchTarget(i0, size);
      break;
    case eOp_Bt:
    case eOp_Bf:
      op.kind = eVMX_BranchIf;
      op.sense = i0.opcode == eOp_Bt ? 1 : 0;
      op.target = BranchTarget(i0, size);
      break;
    default:
      if (IsArith(i0.opcode) && i0.t1 == eVMT_Variable && i0.t2 == eVMT_Variable)
        op.kind = static_cast<uint8_t>(eVMX_ValueArith + VM_XOperatorOffset(i0.opcode));
      else if (IsArith(i0.opcode) || i0.opcode == eOp_Rem || i0.opcode == eOp_Mod)
        op.kind = eVMX_Arith;
      else if (IsCompare(i0.opcode)) op.kind = eVMX_Compare;
      break;
  }
  return op;
}

// Whether the code may read or write a local variable: a variable
// instruction (push.v, pop.v, pop.i) at any word, whose instance is local
// or comes from the stack.  Every word counts as a possible instruction
// (a branch may lead anywhere).
bool MayUseLocals(const uint32_t* words, int32_t size) {
  const int32_t count = size / 4;
  for (int32_t w = 0; w < count; ++w) {
    const uint32_t word = words[w];
    const uint32_t opcode = word >> 24, t1 = VM_Type1(word);
    if (!(opcode == eOp_Push && t1 == eVMT_Variable) &&
        !(opcode == eOp_Pop && (t1 == eVMT_Variable || t1 == eVMT_Int)))
      continue;
    if (w + 1 >= count) return true;  // (its operand is cut off: it never runs)
    const uint32_t ref = words[w + 1];
    if ((ref & kVarRefImmediate) == 0) return true;
    if ((ref & kVarRefInstanceId) == 0 && VM_Immediate(word) == eVMInst_Local) return true;
  }
  return false;
}

// Whether an operand of a leaf entry reads the same in the caller's
// context as in the called code's: anything but the code's own locals
// (whose list is a fresh one in a call) and array elements.
bool LeafVar(const VMXVar& v) { return v.selector != eVMInst_Local; }
bool LeafOperand(const VMXOperand& o) {
  return o.form == kVMXConstant || (o.form == kVMXVariable && LeafVar(o.var));
}

// The cache places of the locals an entry names (VMXOp::localMask).
uint32_t PlaceOf(const VMXVar& v) { return v.slot >= 0 ? 1u << v.slot : 0u; }
uint32_t PlacesOf(const VMXOperand& o) {
  uint32_t mask = PlaceOf(o.var);
  if (o.form == kVMXElement) {
    if (o.indexIsVar == kVMXIndexVariable) mask |= PlaceOf(o.index);
    if (o.indexIsVar == kVMXIndexWorked)
      for (const VMXIndexPart& part : o.workedIndex->parts)
        if (!part.isConstant) mask |= PlaceOf(part.var);
  }
  return mask;
}
uint32_t LocalMask(const VMXOp& op) {
  // (Every variable of an entry has its place or -1, those it does not
  // use included.)
  uint32_t mask = PlaceOf(op.dest) | PlaceOf(op.a.var) | PlacesOf(op.b);
  if (op.kind == eVMX_Chain) {
    const VMXChain& chain = *reinterpret_cast<const VMXChain*>(static_cast<uintptr_t>(op.raw));
    mask |= PlaceOf(chain.first) | PlaceOf(chain.outer);
    for (int k = 0; k < chain.count; ++k) mask |= PlacesOf(chain.operands[k]);
  }
  if (op.kind == eVMX_CallArgs) {
    const VMXCallArgs& call = *reinterpret_cast<const VMXCallArgs*>(static_cast<uintptr_t>(op.raw));
    for (int k = 0; k < call.count; ++k) mask |= PlacesOf(call.args[k]);
  }
  return mask;
}

// An entry that returns a value worked out from leaf operands (VMXTable::leaf).
bool IsLeaf(const VMXOp& op) {
  if (op.kind == eVMX_ReturnVar) return LeafVar(op.a.var);
  if (op.kind >= eVMX_ReturnBin && op.kind < eVMX_ReturnBin + 3) return LeafVar(op.a.var) && LeafOperand(op.b);
  return false;
}

// Whether an element operand's index reads no variable but the local with
// cache place `slot` (and reads it).
bool IndexReadsOnly(const VMXOperand& o, int32_t slot) {
  if (o.form != kVMXElement || slot < 0) return false;
  if (o.indexIsVar == kVMXIndexVariable) return o.index.slot == slot;
  if (o.indexIsVar != kVMXIndexWorked) return false;
  bool reads = false;
  for (int k = 0; k < o.workedIndex->count; ++k) {
    const VMXIndexPart& part = o.workedIndex->parts[k];
    if (part.isConstant) continue;
    if (part.var.slot != slot) return false;
    reads = true;
  }
  return reads;
}

}  // namespace

const VMXOp* VM_BuildTranslation(VMBuffer* buffer) {
  if (buffer == nullptr || g_VMBreakpointsArmed || buffer->data == nullptr) return nullptr;
  const int32_t size = buffer->size & ~3;
  if (size <= 0) return nullptr;
  ++g_VMXEpoch;
  VMXTable* table = buffer->translation;
  if (table == nullptr) table = buffer->translation = new VMXTable;
  table->data = buffer->data;
  table->size = size;
  table->ops.resize(static_cast<size_t>(size / 4) + 1);
  std::vector<VMXChain>& chains = table->chains;
  chains.clear();
  table->calls.clear();
  table->indexes.clear();
  g_BuildIndexes = &table->indexes;
  g_BuildCalls = &table->calls;
  for (int32_t pc = 0; pc < size; pc += 4) {
    VMXOp& op = table->ops[static_cast<size_t>(pc / 4)];
    VMXChain chain;
    VMXVar dest;
    int32_t next;
    if (TranslateChain(buffer->data, size, pc, &chain, &dest, &next)) {
      op = VMXOp{};
      op.kind = eVMX_Chain;
      op.word = buffer->data[pc / 4];
      op.next = next;
      op.dest = dest;
      op.raw = chains.size();
      chains.push_back(chain);
      continue;
    }
    op = Translate(buffer->data, size, pc);
  }
  g_BuildIndexes = nullptr;
  g_BuildCalls = nullptr;
  table->ops.back() = VMXOp{};
  table->ops.back().kind = eVMX_End;
  // Cache places for the first locals the code names.
  std::vector<int32_t> localIds;
  auto assign = [&localIds](VMXVar& v) {
    v.slot = -1;
    if (v.selector != eVMInst_Local) return;
    for (size_t k = 0; k < localIds.size(); ++k) {
      if (localIds[k] == v.id) {
        v.slot = static_cast<int32_t>(k);
        return;
      }
    }
    if (localIds.size() < static_cast<size_t>(kVMXLocalSlots)) {
      localIds.push_back(v.id);
      v.slot = static_cast<int32_t>(localIds.size() - 1);
    }
  };
  for (VMXOp& op : table->ops) {
    assign(op.a.var);
    assign(op.b.var);
    assign(op.b.index);
    assign(op.dest);
  }
  for (VMXCallArgs& call : table->calls) {
    for (VMXOperand& argument : call.args) {
      assign(argument.var);
      assign(argument.index);
    }
  }
  for (VMXChain& chain : chains) {
    assign(chain.first);
    assign(chain.outer);
    for (VMXOperand& operand : chain.operands) assign(operand.var);
  }
  for (VMXIndex& index : table->indexes)
    for (VMXIndexPart& part : index.parts) assign(part.var);
  table->localSlots = static_cast<int32_t>(localIds.size());
  std::copy(localIds.begin(), localIds.end(), table->localIds);
  table->usesLocals = MayUseLocals(buffer->data, size);
  table->usesWith = false;
  for (int32_t w = 0; w < size / 4; ++w) {
    const uint32_t opcode = buffer->data[w] >> 24;
    if (opcode == eOp_PushEnv || opcode == eOp_PopEnv) table->usesWith = true;
  }
  // Jump threading: an unconditional branch runs the entry at its target
  // in its place.  Entries say where they go next, so an entry means the
  // same wherever it is run from; only its fallback decodes at the pc it
  // was reached at, which here is the branch itself and leads back to the
  // target.  Chains of branches are followed a few steps.
  std::vector<VMXOp>& ops = table->ops;
  for (size_t w = 0; w + 1 < ops.size(); ++w) {
    if (ops[w].kind != eVMX_Branch) continue;
    VMXOp threaded = ops[w];
    for (int hop = 0; hop < 8 && threaded.kind == eVMX_Branch; ++hop)
      threaded = ops[static_cast<size_t>(threaded.target / 4)];
    if (threaded.kind != eVMX_Decode && threaded.kind != eVMX_End && threaded.kind != eVMX_Branch) ops[w] = threaded;
  }
  // The links the loop follows: handlers and the entries next and target
  // name (positions are words of the code or its end, so inside the table).
  if (g_VMXHandlers == nullptr) VM_InitDispatch();
  VMXOp* const base = ops.data();
  for (VMXOp& op : ops) {
    if (op.kind == eVMX_Chain) op.raw = reinterpret_cast<uintptr_t>(&chains[op.raw]);
    if (op.kind == eVMX_CallArgs) op.raw = reinterpret_cast<uintptr_t>(&table->calls[op.raw]);
    op.nextOp = base + op.next / 4;
    op.targetOp = base + op.target / 4;
  }
  // A store followed by a compare-and-branch of the stored variable.
  for (VMXOp& op : ops) {
    if (op.kind < eVMX_BinStore || op.kind >= eVMX_BinStore + 3) continue;
    const VMXOp& next = *op.nextOp;
    if (next.kind >= eVMX_CompareJump && next.kind < eVMX_CompareJump + 6 && next.a.var.selector == op.dest.selector &&
        next.a.var.id == op.dest.id)
      op.kind = static_cast<uint8_t>(eVMX_StoreCompareJump + (op.kind - eVMX_BinStore) * 6 +
                                     (next.kind - eVMX_CompareJump));
  }
  // Branches taken when their condition is false (bf) trade their two
  // ways, so that every conditional entry goes to its target when its
  // condition holds.
  for (VMXOp& op : ops) {
    const bool conditional = op.kind == eVMX_BranchIf ||
                             (op.kind >= eVMX_CompareJump && op.kind < eVMX_CompareJump + 6) ||
                             (op.kind >= eVMX_BuiltinCompareJump && op.kind < eVMX_BuiltinCompareJump + 6);
    if (conditional && op.sense == 0) {
      std::swap(op.nextOp, op.targetOp);
      op.sense = 1;
    }
  }
  // Steps of a local by a constant tested against a constant: the test's
  // ways become the entry's own.
  for (VMXOp& op : ops) {
    if (op.kind < eVMX_StoreCompareJump || op.kind >= eVMX_StoreCompareJump + 18) continue;
    const VMXOp& test = *op.nextOp;
    if (op.dest.slot < 0 || op.a.form != kVMXVariable || op.a.var.selector != op.dest.selector ||
        op.a.var.id != op.dest.id || op.b.form != kVMXConstant || test.b.form != kVMXConstant)
      continue;
    op.kind = static_cast<uint8_t>(eVMX_LoopStep + (op.kind - eVMX_StoreCompareJump));
    std::memcpy(&op.raw, &test.b.constant, sizeof(double));
    op.nextOp = test.nextOp;
    op.targetOp = test.targetOp;
  }
  // Stores and compare-and-branch entries whose b has one form have an
  // entry kind for it.
  for (VMXOp& op : ops) {
    if (op.kind >= eVMX_BinStore && op.kind < eVMX_BinStore + 3) {
      const int offset = op.kind - eVMX_BinStore;
      op.kind = static_cast<uint8_t>((op.b.form == kVMXElement    ? eVMX_BinStoreElement
                                      : op.b.form == kVMXConstant ? eVMX_BinStoreConstant
                                                                  : eVMX_BinStoreVariable) +
                                     offset);
    } else if (op.kind == eVMX_StoreElement && op.a.var.slot >= 0 && op.b.var.slot >= 0 &&
               op.b.indexIsVar == kVMXIndexVariable && op.b.index.slot >= 0) {
      op.kind = eVMX_StoreElementLocal;
    } else if (op.kind >= eVMX_CompareJump && op.kind < eVMX_CompareJump + 6 && op.b.form != kVMXElement) {
      op.kind = static_cast<uint8_t>(
          (op.b.form == kVMXConstant ? eVMX_CompareJumpConstant : eVMX_CompareJumpVariable) +
          (op.kind - eVMX_CompareJump));
    }
  }
  for (VMXOp& op : ops) {
    const VMXOp& step = *op.nextOp;
    const bool store = op.kind == eVMX_StoreElement || op.kind == eVMX_StoreElementLocal;
    const bool sum = op.kind >= eVMX_BinStoreElement && op.kind < eVMX_BinStoreElement + 3 && op.dest.slot >= 0 &&
                     op.a.var.slot == op.dest.slot;
    op.loopBody = (store || sum) && op.b.var.selector != kVMXArgument && step.kind == eVMX_LoopStep &&
                  step.targetOp == &op && IndexReadsOnly(op.b, step.dest.slot);
  }
  for (VMXOp& op : ops) op.handler = g_VMXHandlers[op.kind];
  table->leaf = IsLeaf(ops[0]) ? &ops[0] : nullptr;
  for (VMXOp& op : ops) op.localMask = LocalMask(op);
  return table->ops.data();
}

void VM_FreeTranslation(VMBuffer* buffer) {
  if (buffer->translation != nullptr) ++g_VMXEpoch;
  delete buffer->translation;
  buffer->translation = nullptr;
}
