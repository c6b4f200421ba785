// The bytecode generator.
#include "Code/Code_Gen.h"

#include <cmath>

#include "Code/Code_Lex.h"
#include "Code/VMBuffer.h"
#include "Code/VM_Bytecode.h"
#include "Platform/Numbers.h"
#include "Variable/Variable_Main.h"

namespace {

// Short names for the VM type codes; the generator writes them into the type fields of instruction
// words and also pushes them onto m_Types.
constexpr int32_t kTypeD = eVMT_Double;
constexpr int32_t kTypeF = eVMT_Float;
constexpr int32_t kTypeI = eVMT_Int;
constexpr int32_t kTypeL = eVMT_Long;
constexpr int32_t kTypeB = eVMT_Bool;
constexpr int32_t kTypeV = eVMT_Variable;
constexpr int32_t kTypeS = eVMT_String;
constexpr int32_t kTypeE = eVMT_Error;

// The drop form of popenv, used after a break out of a with-body.
constexpr uint32_t kPopEnvDropTypes = 0xF0;

// Whether an instance value can stand in the 16-bit immediate of a variable
// reference: selectors and object indices as signed numbers, instance ids
// as an unsigned offset from 100000.
bool FitsImmediate(int32_t instance) {
  // An instance id from 100000 fits when its offset is at most 0xFFFF, so 165535 fits and 165536
  // does not. Any other value must lie in the signed 16-bit range, so 40000 does not fit and goes
  // on the stack instead.
  if (instance >= 100000) return instance - 100000 <= 0xFFFF;
  return instance >= -32768 && instance <= 32767;
}

}  // namespace

// Deletes only the buffers it still holds. After Finish both pointers are null, so buffers handed
// to the caller survive.
CodeGen::~CodeGen() {
  delete m_Code;
  delete m_Debug;
}

// Also resets the loop labels and the pending switch types, so a new compile starts with no
// enclosing loop. Reserving 1024 entries only avoids regrowth; the stack can still grow past that.
void CodeGen::InitTypes() {
  m_Types.clear();
  m_Types.reserve(1024);
  m_MaxTypes = 0;
  m_Continue = nullptr;
  m_Break = nullptr;
  m_PendingSwitches.clear();
}

// shrink_to_fit gives back the type stack's memory; InitTypes sets it up again.
void CodeGen::FreeTypes() {
  m_Types.clear();
  m_Types.shrink_to_fit();
}

// Buffers from an earlier Init that were never finished are deleted first, so calling Init again
// does not keep them.
void CodeGen::Init(int32_t codeBytes, int32_t debugBytes) {
  delete m_Code;
  delete m_Debug;
  m_Code = new VMWriteBuffer(codeBytes);
  m_Debug = new VMWriteBuffer(debugBytes);
}

// Needs Init first, because both buffers are dereferenced. The pointers are cleared so that
// neither the destructor nor a later Init deletes buffers the caller now owns.
void CodeGen::Finish(VMBuffer** code, VMBuffer** debugInfo) {
  m_Code->Finish();
  m_Debug->Finish();
  *code = m_Code;
  *debugInfo = m_Debug;
  m_Code = nullptr;
  m_Debug = nullptr;
}

// ---------------------------------------------------------------------------
// Emission

void CodeGen::Emit(uint32_t word) { m_Code->Add(1, &word); }

void CodeGen::EmitOp(uint32_t opcode, int32_t type1, int32_t type2, int32_t immediate) {
  Emit(VM_MakeWord(opcode, static_cast<uint32_t>(type1), static_cast<uint32_t>(type2), immediate));
}

// Byte offset of the next word. The cursor counts 4-byte words, so after 3 words this is 12;
// labels and branch sites all use this byte measure.
int32_t CodeGen::Offset() const { return static_cast<int32_t>(m_Code->cursor - m_Code->data) * 4; }

// A branch to a label that is already defined (a backward branch) gets its word count now: a label
// at 8 and a branch at 20 give (8-20)/4 = -3. A branch to an undefined label is written with count
// 0, and its offset is recorded for Define to patch.
void CodeGen::Branch(uint32_t opcode, CodeGen_Label* label, uint32_t typesByte) {
  const int32_t here = Offset();
  int32_t count = 0;
  if (label->defined) {
    count = (label->offset - here) / 4;
  } else {
    label->sites.push_back(here);
  }
  uint32_t word = VM_MakeBranch(opcode, count);
  // A nonzero typesByte replaces bits 16 to 23 of the branch word.
  if (typesByte != 0) word = (word & 0xFF00FFFFu) | (typesByte << 16);
  Emit(word);
}

// Patches each recorded branch with the forward word count in its low 24 bits and keeps its opcode
// byte: a branch at 4 to a label at 16 gets 3. Branches emitted after this point compute their
// count directly in Branch.
void CodeGen::Define(CodeGen_Label* label) {
  label->offset = Offset();
  label->defined = true;
  for (int32_t site : label->sites) {
    // Sites are byte offsets, so dividing by 4 gives the word index in the buffer.
    uint32_t& word = m_Code->data[site / 4];
    const int32_t count = (label->offset - site) / 4;
    word = (word & 0xFF000000u) | (static_cast<uint32_t>(count) & 0x00FFFFFFu);
  }
  label->sites.clear();
}

// An empty type stack yields the error type instead of failing, so generation carries on.
int32_t CodeGen::PopType() {
  if (m_Types.empty()) return kTypeE;
  const int32_t t = m_Types.back();
  m_Types.pop_back();
  return t;
}

// Replaces the top type with the wanted one and emits a conversion only when the two differ. An
// Int on top converted to Variable emits one conv word; Variable to Variable emits none. It also
// raises the recorded maximum depth.
void CodeGen::Convert(int32_t type) {
  const int32_t t = PopType();
  if (t != type) EmitOp(eOp_Conv, t, type);
  PushType(type);
  if (m_Types.size() > m_MaxTypes) m_MaxTypes = m_Types.size();
}

// ---------------------------------------------------------------------------
// Expressions

void CodeGen::GenConstant(const CValue& value) {
  // A string is a push with the string type, followed by one operand word holding what AddString
  // returns for the text.
  if (value.kind == VALUE_STRING) {
    EmitOp(eOp_Push, kTypeS, 0);
    m_Code->AddInt(m_Code->AddString(value.str));
    PushType(kTypeS);
    return;
  }
  const double v = value.val;
  // Whole numbers take the smallest integer form; reals that are not whole,
  // and whole numbers beyond the 64-bit range, stay reals.
  if (std::isfinite(v) && v == std::floor(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0) {
    // Values that fit in 16 bits take a single word: the error type code goes in the first type
    // field and the number in the immediate, while the type stack records Int. So 5 takes one
    // word, 40000 takes an Int push with one extra word, and 3e9 takes a long.
    if (v >= -32768.0 && v <= 32767.0) {
      EmitOp(eOp_Push, kTypeE, 0, static_cast<int32_t>(v));
      PushType(kTypeI);
    } else if (v >= -2147483648.0 && v <= 2147483647.0) {
      EmitOp(eOp_Push, kTypeI, 0);
      m_Code->AddInt(static_cast<int32_t>(v));
      PushType(kTypeI);
    } else {
      EmitOp(eOp_Push, kTypeL, 0);
      m_Code->AddLong(static_cast<int64_t>(v));
      PushType(kTypeL);
    }
    return;
  }
  // Numbers that are not whole (such as 2.5), NaN, infinities, and whole numbers outside the
  // 64-bit range are all pushed as doubles.
  EmitOp(eOp_Push, kTypeD, 0);
  m_Code->AddReal(v);
  PushType(kTypeD);
}

// Generates what a variable access needs on the stack (instance value and
// index) and gives the reference operand and immediate of push.v / pop.v.
void CodeGen::GenVariableAddress(const CodeNode* node, uint32_t* reference, int32_t* immediate) {
  // The variable id is kept to the bits of kVarRefIdMask, and the flags are OR-ed in above it.
  const uint32_t id = static_cast<uint32_t>(node->op) & kVarRefIdMask;
  if (node->kind == eCN_SimpleVariable) {
    const int32_t instance = node->instance;
    // When the instance fits, nothing is pushed: 100005 becomes immediate 5 plus the instance-id
    // flag, and -1 stays -1.
    if (FitsImmediate(instance)) {
      *reference = id | kVarRefNoIndex | kVarRefImmediate;
      if (instance >= 100000) {
        *reference |= kVarRefInstanceId;
        *immediate = static_cast<int32_t>(static_cast<uint32_t>(instance - 100000) & 0xFFFF);
      } else {
        *immediate = instance;
      }
      return;
    }
    // An instance value the immediate cannot hold goes on the stack; the
    // access consumes it at once, so it never enters the type stack.
    EmitOp(eOp_Push, kTypeI, 0);
    m_Code->AddInt(instance);
    *reference = id | kVarRefNoIndex;
    *immediate = 0;
    return;
  }
  // The instance expression is converted to Int. Its type entry is dropped at once because the
  // variable access consumes the value, so the type stack does not track it.
  GenExpression(&node->children[0]);
  Convert(kTypeI);
  PopType();
  const int32_t indices = node->childCount() - 1;
  // A single index is converted to Int and consumed by the access, like the instance.
  if (indices == 1) {
    GenExpression(&node->children[1]);
    Convert(kTypeI);
    PopType();
  } else if (indices >= 2) {
    // Two indices are folded into one at run time as first * 32000 + second, the same layout the
    // tree interpreter uses, so [2, 5] gives 64005. The constant 32000 and the Mul and Add leave
    // the type stack alone, so the Int entries of the two indices are popped at the end.
    GenExpression(&node->children[1]);
    Convert(kTypeI);
    EmitOp(eOp_Push, kTypeI, 0);
    m_Code->AddInt(32000);
    EmitOp(eOp_Mul, kTypeI, kTypeI);
    GenExpression(&node->children[2]);
    Convert(kTypeI);
    EmitOp(eOp_Add, kTypeI, kTypeI);
    PopType();
    PopType();
  }
  *reference = id | (indices == 0 ? kVarRefNoIndex : 0u);
  *immediate = 0;
}

// The reference word follows the push word. The immediate carries the instance when it fits, and 0
// otherwise.
void CodeGen::GenRead(const CodeNode* node) {
  uint32_t reference;
  int32_t immediate;
  GenVariableAddress(node, &reference, &immediate);
  EmitOp(eOp_Push, kTypeV, 0, immediate);
  m_Code->AddInt(static_cast<int32_t>(reference));
  PushType(kTypeV);
}

// Stores the value on top (of type valueType, already on the type stack)
// into the target; the instance and index are generated after the value.
void CodeGen::GenStore(const CodeNode* target, int32_t valueType) {
  uint32_t reference;
  int32_t immediate;
  GenVariableAddress(target, &reference, &immediate);
  // The pop carries the Variable type and the value's type. The value's type entry goes once the
  // store consumes it.
  EmitOp(eOp_Pop, kTypeV, valueType, immediate);
  m_Code->AddInt(static_cast<int32_t>(reference));
  PopType();
}

// Minus negates with the operand's type unchanged. ~ first converts Double, Float and Variable to
// Int, and ! converts every numeric type and Variable to Bool; other types are used as they are.
// Operators not listed leave the operand as generated.
void CodeGen::GenUnary(const CodeNode* node) {
  GenExpression(&node->children[0]);
  const int32_t t = TopType();
  switch (node->op) {
    case eTK_Minus:
      EmitOp(eOp_Neg, t, 0);
      break;
    case eTK_BitNot:
      if (t == kTypeD || t == kTypeF || t == kTypeV) {
        Convert(kTypeI);
        EmitOp(eOp_Not, kTypeI, 0);
      } else {
        EmitOp(eOp_Not, t, 0);
      }
      break;
    case eTK_Not:
      if (t == kTypeD || t == kTypeF || t == kTypeI || t == kTypeL || t == kTypeV) {
        Convert(kTypeB);
        EmitOp(eOp_Not, kTypeB, 0);
      } else {
        EmitOp(eOp_Not, t, 0);
      }
      break;
    default:
      break;
  }
}

void CodeGen::GenBinary(const CodeNode* node) {
  const int32_t op = node->op;
  // What each operand is converted to before the instruction.
  auto convertOperand = [&]() {
    // The conversion acts on the top of the stack, so it runs right after each operand. Bitwise
    // and shift operands become Int and logical ones Bool. Arithmetic operands are promoted only
    // from Bool to Int, so true + 1.5 adds an Int to a Double.
    switch (op) {
      case eTK_BitOr:
      case eTK_BitAnd:
      case eTK_BitXor:
      case eTK_ShiftLeft:
      case eTK_ShiftRight:
        Convert(kTypeI);
        break;
      case eTK_LogAnd:
      case eTK_LogOr:
      case eTK_LogXor:
        Convert(kTypeB);
        break;
      case eTK_Plus:
      case eTK_Minus:
      case eTK_Times:
      case eTK_Divide:
      case eTK_IntDiv:
      case eTK_Mod:
        if (TopType() == kTypeB) Convert(kTypeI);
        break;
      default:
        break;
    }
  };
  uint32_t opcode;
  bool comparison = false;
  switch (op) {
    // = inside an expression is a comparison, the same as ==.
    case eTK_Assign:
    case eTK_Equal: opcode = eOp_Seq; comparison = true; break;
    case eTK_Less: opcode = eOp_Slt; comparison = true; break;
    case eTK_LessEqual: opcode = eOp_Sle; comparison = true; break;
    case eTK_NotEqual: opcode = eOp_Sne; comparison = true; break;
    case eTK_GreaterEqual: opcode = eOp_Sge; comparison = true; break;
    case eTK_Greater: opcode = eOp_Sgt; comparison = true; break;
    // The logical and bitwise forms share an opcode; they differ only in the operand conversion
    // above.
    case eTK_LogAnd:
    case eTK_BitAnd: opcode = eOp_And; break;
    case eTK_LogOr:
    case eTK_BitOr: opcode = eOp_Or; break;
    case eTK_LogXor:
    case eTK_BitXor: opcode = eOp_Xor; break;
    case eTK_Plus: opcode = eOp_Add; break;
    case eTK_Minus: opcode = eOp_Sub; break;
    case eTK_Times: opcode = eOp_Mul; break;
    case eTK_Divide: opcode = eOp_Div; break;
    case eTK_IntDiv: opcode = eOp_Rem; break;
    case eTK_Mod: opcode = eOp_Mod; break;
    case eTK_ShiftLeft: opcode = eOp_Shl; break;
    case eTK_ShiftRight: opcode = eOp_Shr; break;
    // An unlisted operator returns before its operands are generated, so nothing is emitted and no
    // type is pushed.
    default: return;
  }
  GenExpression(&node->children[0]);
  convertOperand();
  GenExpression(&node->children[1]);
  convertOperand();
  // The right operand is on top, so it is popped first and its type goes in the instruction's
  // first type field.
  const int32_t right = PopType();
  const int32_t left = PopType();
  EmitOp(opcode, right, left);
  if (comparison) {
    PushType(kTypeB);
  } else {
    // The result takes the type with the larger VM_SlotSize, or the left one on a tie; comparisons
    // always give Bool.
    PushType(VM_SlotSize(right) > VM_SlotSize(left) ? right : left);
  }
}

// Arguments are generated last to first and each is converted to Variable, so the first argument
// ends on top. The call word holds the argument count in its immediate and is followed by the
// callable id. The argument types are then replaced by the single Variable result.
void CodeGen::GenCall(const CodeNode* node) {
  const int32_t argc = node->childCount();
  for (int32_t i = argc - 1; i >= 0; --i) {
    GenExpression(&node->children[static_cast<size_t>(i)]);
    Convert(kTypeV);
  }
  EmitOp(eOp_Call, kTypeI, 0, argc);
  m_Code->AddInt(node->op);
  for (int32_t i = 0; i < argc; ++i) PopType();
  PushType(kTypeV);
}

void CodeGen::GenExpression(const CodeNode* node) {
  switch (node->kind) {
    case eCN_Constant:
      GenConstant(node->value);
      break;
    case eCN_Call:
      GenCall(node);
      break;
    case eCN_Variable:
    case eCN_SimpleVariable:
      GenRead(node);
      break;
    case eCN_Unary:
      GenUnary(node);
      break;
    case eCN_Binary:
      GenBinary(node);
      break;
    default:
      break;
  }
  // Each expression node updates the maximum type depth after it finishes.
  if (m_Types.size() > m_MaxTypes) m_MaxTypes = m_Types.size();
}

// ---------------------------------------------------------------------------
// Statements

CodeGen::LoopState CodeGen::EnterLoop(CodeGen_Label* continueLabel, CodeGen_Label* breakLabel) {
  // The pending switch list moves into the saved state and restarts empty, so a continue in this
  // loop pops only the switch values opened inside it.
  LoopState saved{m_Continue, m_Break, std::move(m_PendingSwitches)};
  m_Continue = continueLabel;
  m_Break = breakLabel;
  m_PendingSwitches.clear();
  return saved;
}

// Must pair with EnterLoop in nesting order; restoring out of order would aim break and continue
// at the wrong labels.
void CodeGen::RestoreLoop(LoopState& saved) {
  m_Continue = saved.continueLabel;
  m_Break = saved.breakLabel;
  m_PendingSwitches = std::move(saved.pendingSwitches);
}

void CodeGen::GenAssign(const CodeNode* node) {
  const CodeNode* target = &node->children[0];
  const CodeNode* value = &node->children[1];
  // Only variable targets are handled. Any other target generates nothing, not even the value.
  if (target->kind != eCN_Variable && target->kind != eCN_SimpleVariable) return;
  switch (node->op) {
    case eTK_Assign:
      GenExpression(value);
      GenStore(target, TopType());
      return;
    case eTK_AssignPlus:
    case eTK_AssignMinus:
    case eTK_AssignTimes:
    case eTK_AssignDivide: {
      // Indexed by node->op - eTK_AssignPlus, which needs eTK_AssignPlus through eTK_AssignDivide
      // to be consecutive and in this order.
      static const uint32_t kOps[] = {eOp_Add, eOp_Sub, eOp_Mul, eOp_Div};
      // The current value is read as a Variable, then the right side is generated, with a Bool
      // right side made Int first. Both type entries are dropped, the operation carries the right
      // type and Variable, and the Variable result is stored back.
      GenRead(target);
      GenExpression(value);
      if (TopType() == kTypeB) Convert(kTypeI);
      const int32_t t = PopType();
      PopType();
      EmitOp(kOps[node->op - eTK_AssignPlus], t, kTypeV);
      PushType(kTypeV);
      GenStore(target, kTypeV);
      return;
    }
    case eTK_AssignOr:
    case eTK_AssignAnd:
    case eTK_AssignXor: {
      const uint32_t opcode = node->op == eTK_AssignOr ? eOp_Or : node->op == eTK_AssignAnd ? eOp_And : eOp_Xor;
      GenRead(target);
      GenExpression(value);
      // Any right side other than Int or Long is converted to Int first, so for x |= 2.7 the
      // conversion is emitted before the Or.
      if (TopType() != kTypeI && TopType() != kTypeL) Convert(kTypeI);
      const int32_t t = PopType();
      PopType();
      EmitOp(opcode, t, kTypeV);
      PushType(kTypeV);
      GenStore(target, kTypeV);
      return;
    }
    default:
      return;
  }
}

void CodeGen::GenSwitch(const CodeNode* node) {
  GenExpression(&node->children[0]);
  // The switch value stays on the VM stack for the whole statement and is popped once at the end.
  const int32_t t = TopType();
  CodeGen_Label end("End");
  CodeGen_Label* const savedBreak = m_Break;
  // A break in a case body jumps to end, where the value is dropped. Switch does not call
  // EnterLoop, so a continue still targets the enclosing loop.
  m_Break = &end;

  // Dispatch: each case compares a copy of the value; a default jumps.
  const int32_t count = node->childCount();
  std::vector<CodeGen_Label> labels;
  labels.reserve(static_cast<size_t>(count));
  for (int32_t i = 1; i < count; ++i) {
    const CodeNode& child = node->children[static_cast<size_t>(i)];
    if (child.kind == eCN_ConstantCase || child.kind == eCN_Case) {
      labels.emplace_back("Switch Clause");
      // Each case compares a duplicate so that the original survives. The duplicate's type and the
      // case's type are both consumed by the compare, and its Bool result is consumed by the
      // branch.
      EmitOp(eOp_Dup, t, 0, 0);
      PushType(t);
      GenExpression(&child.children[0]);
      const int32_t caseType = PopType();
      PopType();
      EmitOp(eOp_Seq, caseType, t);
      Branch(eOp_Bt, &labels.back());
    } else if (child.kind == eCN_Default) {
      labels.emplace_back("Switch Default");
      // A default branches unconditionally at its place, so cases after it are never tested; the
      // tree interpreter follows the same order.
      Branch(eOp_B, &labels.back());
    }
  }
  // When no case matched and there is no default, this jumps to end and skips every body.
  Branch(eOp_B, &end);

  // Bodies: the labels of each run of cases and defaults, then the
  // statements up to the next label.  The value stays on the stack.
  m_PendingSwitches.push_back(t);
  size_t next = 0;
  for (int32_t i = 1; i < count; ++i) {
    const CodeNode& child = node->children[static_cast<size_t>(i)];
    if (child.kind == eCN_ConstantCase || child.kind == eCN_Case || child.kind == eCN_Default) {
      // Labels are defined in the order they were created, because both loops pick the same
      // children; this is what lets one body fall through into the next clause's statements.
      Define(&labels[next++]);
    } else {
      GenStatement(&child);
    }
  }
  m_PendingSwitches.pop_back();
  Define(&end);
  // Fall-through from the last body, breaks and the no-match jump all arrive here.
  EmitOp(eOp_Popz, t, 0);
  PopType();
  m_Break = savedBreak;
}

// The selector is converted to Int and consumed by pushenv. Pushenv branches forward to popEnv and
// popenv branches back to start, so the body lies between the two. Continue targets popEnv and
// break targets end.
void CodeGen::GenWith(const CodeNode* node) {
  GenExpression(&node->children[0]);
  Convert(kTypeI);
  PopType();
  CodeGen_Label popEnv("PopEnv"), start("Start"), end("End"), cleanUp("CleanUpEnd");
  Branch(eOp_PushEnv, &popEnv);
  Define(&start);
  LoopState saved = EnterLoop(&popEnv, &end);
  GenStatement(&node->children[1]);
  RestoreLoop(saved);
  Define(&popEnv);
  Branch(eOp_PopEnv, &start);
  // uses counts the breaks that targeted end. With none, end is simply the point after popenv.
  if (end.uses > 0) {
    // The normal exit jumps over the drop form of popenv, which only breaks reach.
    Branch(eOp_B, &cleanUp);
    Define(&end);
    // Built by hand: the popenv opcode in the top byte, kPopEnvDropTypes in bits 16 to 23, and a
    // zero count.
    Emit((static_cast<uint32_t>(eOp_PopEnv) << 24) | (kPopEnvDropTypes << 16));
    Define(&cleanUp);
  } else {
    Define(&end);
  }
}

void CodeGen::GenStatement(const CodeNode* node) {
  switch (node->kind) {
    case eCN_Block:
      for (const CodeNode& child : node->children) GenStatement(&child);
      break;
    case eCN_Call: {
      GenCall(node);
      // A call used as a statement drops its Variable result.
      EmitOp(eOp_Popz, PopType(), 0);
      break;
    }
    case eCN_Assign:
      GenAssign(node);
      break;
    case eCN_If: {
      CodeGen_Label otherwise("Else"), end("End");
      GenExpression(&node->children[0]);
      // Bf jumps to otherwise. Without an else part that label sits right after the then part, so
      // no extra jump is emitted.
      Convert(kTypeB);
      PopType();
      Branch(eOp_Bf, &otherwise);
      GenStatement(&node->children[1]);
      if (node->childCount() > 2) {
        Branch(eOp_B, &end);
        Define(&otherwise);
        GenStatement(&node->children[2]);
        Define(&end);
      } else {
        Define(&otherwise);
      }
      break;
    }
    case eCN_While: {
      // The condition sits at the top, and continue goes back to repeat so it is tested again.
      CodeGen_Label repeat("Repeat"), end("End");
      Define(&repeat);
      GenExpression(&node->children[0]);
      Convert(kTypeB);
      PopType();
      Branch(eOp_Bf, &end);
      LoopState saved = EnterLoop(&repeat, &end);
      GenStatement(&node->children[1]);
      RestoreLoop(saved);
      Branch(eOp_B, &repeat);
      Define(&end);
      break;
    }
    case eCN_Do: {
      // Continue goes to the test, not to the body's start. Bf branches back to repeat, so the
      // body repeats while the condition is false, just as the tree interpreter's do loop stops
      // once the condition holds.
      CodeGen_Label repeat("Repeat"), test("Test"), end("End");
      Define(&repeat);
      LoopState saved = EnterLoop(&test, &end);
      GenStatement(&node->children[0]);
      RestoreLoop(saved);
      Define(&test);
      GenExpression(&node->children[1]);
      Convert(kTypeB);
      PopType();
      Branch(eOp_Bf, &repeat);
      Define(&end);
      break;
    }
    case eCN_For: {
      // The children are init, condition, step and body, but the step is emitted after the body.
      // Continue targets repeat, so the step still runs before the next test.
      CodeGen_Label start("Start"), repeat("Repeat"), end("End");
      GenStatement(&node->children[0]);
      Define(&start);
      GenExpression(&node->children[1]);
      Convert(kTypeB);
      PopType();
      Branch(eOp_Bf, &end);
      LoopState saved = EnterLoop(&repeat, &end);
      GenStatement(&node->children[3]);
      RestoreLoop(saved);
      Define(&repeat);
      GenStatement(&node->children[2]);
      Branch(eOp_B, &start);
      Define(&end);
      break;
    }
    case eCN_Repeat: {
      CodeGen_Label repeat("Repeat"), next("Next"), end("End");
      // The count, converted to Int, stays on the VM stack as the loop counter; only its Int entry
      // is on the type stack, and it is popped at end. A count of 0 or below branches straight to
      // end. After each pass the counter is decremented, and the loop branches back while the
      // counter, converted to Bool, is true.
      GenExpression(&node->children[0]);
      Convert(kTypeI);
      EmitOp(eOp_Dup, kTypeI, 0, 0);
      EmitOp(eOp_Push, kTypeI, 0);
      m_Code->AddInt(0);
      EmitOp(eOp_Sle, kTypeI, kTypeI);
      Branch(eOp_Bt, &end);
      Define(&repeat);
      // Continue goes to next, so the counter is still decremented. Break goes to end, which still
      // pops the counter.
      LoopState saved = EnterLoop(&next, &end);
      GenStatement(&node->children[1]);
      RestoreLoop(saved);
      Define(&next);
      EmitOp(eOp_Push, kTypeI, 0);
      m_Code->AddInt(1);
      EmitOp(eOp_Sub, kTypeI, kTypeI);
      EmitOp(eOp_Dup, kTypeI, 0, 0);
      EmitOp(eOp_Conv, kTypeI, kTypeB);
      Branch(eOp_Bt, &repeat);
      Define(&end);
      EmitOp(eOp_Popz, kTypeI, 0);
      PopType();
      break;
    }
    case eCN_With:
      GenWith(node);
      break;
    case eCN_Return:
      GenExpression(&node->children[0]);
      // The returned value is converted to Variable before ret.
      Convert(kTypeV);
      PopType();
      EmitOp(eOp_Ret, kTypeV, 0);
      break;
    case eCN_Exit:
      EmitOp(eOp_Exit, kTypeI, 0);
      break;
    case eCN_Break:
      // Outside any loop, switch or with, a break generates nothing. uses tells GenWith whether
      // the drop popenv is needed.
      if (m_Break != nullptr) {
        ++m_Break->uses;
        Branch(eOp_B, m_Break);
      }
      break;
    case eCN_Continue:
      // Outside any loop, a continue generates nothing.
      if (m_Continue != nullptr) {
        // Switch values between here and the loop are dropped first, so a
        // continue inside a switch does not leave them on the stack.
        for (size_t i = m_PendingSwitches.size(); i-- > 0;) EmitOp(eOp_Popz, m_PendingSwitches[i], 0);
        Branch(eOp_B, m_Continue);
      }
      break;
    case eCN_Switch:
      GenSwitch(node);
      break;
    case eCN_GlobalVar:
      // A globalvar declaration registers its names at compile time and emits no code.
      for (const CodeNode& name : node->children) Variable_DefineGlobal(name.op);
      break;
    default:
      break;
  }
}

void CodeGen::Program(const CodeNode* root) {
  // A root that is not a block generates nothing.
  if (root->kind != eCN_Block) return;
  GenStatement(root);
}

void CodeGen::Expression(const CodeNode* root) {
  GenExpression(root);
  // Converts to Variable only when the top is not one already.
  if (TopType() != kTypeV) Convert(kTypeV);
}
