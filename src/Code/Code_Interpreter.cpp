// The tree interpreter.  Expressions evaluate into a value and give 0 or -1;
// statements give a return code (0 normal, -1 error, -2 exit or return,
// -3 break, -4 continue) that unwinds through the enclosing statements.
#include "Code/Code_Interpreter.h"

#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Platform/Numbers.h"
#include "Variable/Code_Variable.h"
#include "Variable/Variable_Class.h"
#include "Variable/Variable_Main.h"

// These hooks are set from outside. Without g_TreeScriptPerform, script calls fail. Without
// g_TreeInstanceLive, every collected instance counts as live. Without g_TreeWithTargets, With
// falls back to the variable seam.
TreeScriptPerform g_TreeScriptPerform = nullptr;
TreeInstanceLive g_TreeInstanceLive = nullptr;
TreeWithTargets g_TreeWithTargets = nullptr;

namespace {

// Arguments past the 16th are neither evaluated nor passed.
constexpr int32_t kMaxArguments = 16;

// Script calls nest on the machine stack here; past this depth a call
// fails with an error instead of overflowing it.
constexpr int32_t kMaxCallDepth = 400;
// One depth count is shared by all contexts. It rises around each script or extension call and
// falls when the call returns, whether or not it succeeded.
int32_t g_CallDepth = 0;

// Loop conditions are rounded to single precision before the test.
inline float SinglePrecision(double v) { return static_cast<float>(v); }

// Values of different kinds never match, so 1 and "1" differ. Reals compare exactly, and other
// kinds compare by their text.
bool ValuesEqual(const CValue& a, const CValue& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == VALUE_REAL) return a.val == b.val;
  return std::strcmp(a.Text(), b.Text()) == 0;
}

// Callback for the target enumerators: it appends each instance to the vector in context and
// returns true.
bool CollectInstance(CInstance* instance, void* context) {
  static_cast<std::vector<CInstance*>*>(context)->push_back(instance);
  return true;
}

}  // namespace

// locals is created on the first local write and is owned by the context.
TreeContext::~TreeContext() { delete locals; }

void TreeContext::Error(int32_t position, const char* message) { code->ReportError(position, message); }

// ---------------------------------------------------------------------------
// Variables

int32_t TreeContext::ResolveTarget(const CodeNode* node, Target* target) {
  // A simple variable has a fixed instance and index 0. Otherwise the instance expression must
  // give a real, which is rounded. Only the first two indices are evaluated, each must lie in 0 to
  // 31999, and two of them combine as first * 32000 + second, so [3, 7] gives 96007.
  target->id = node->op;
  target->arrayIndex = 0;
  if (node->kind == eCN_SimpleVariable) {
    target->instance = node->instance;
    return eTR_Normal;
  }
  CValue v;
  const CodeNode& instance = node->children[0];
  if (EvalExpression(&instance, &v) != eTR_Normal) return eTR_Error;
  if (v.kind != VALUE_REAL) {
    Error(instance.position, "Wrong type of variable index");
    return eTR_Error;
  }
  target->instance = Num::RoundToInt32(v.val);
  int32_t indices[2] = {0, 0};
  const int32_t count = node->childCount() - 1;
  for (int32_t i = 0; i < count && i < 2; ++i) {
    const CodeNode& index = node->children[static_cast<size_t>(i + 1)];
    if (EvalExpression(&index, &v) != eTR_Normal) return eTR_Error;
    if (v.kind != VALUE_REAL) {
      Error(index.position, "Wrong type of array index");
      return eTR_Error;
    }
    const int32_t n = Num::RoundToInt32(v.val);
    if (n < 0) {
      Error(index.position, "Negative array index");
      return eTR_Error;
    }
    if (n > 31999) {
      Error(index.position, "Array index >= 32000");
      return eTR_Error;
    }
    indices[i] = n;
  }
  if (count == 1) target->arrayIndex = indices[0];
  if (count == 2) target->arrayIndex = indices[0] * 32000 + indices[1];
  return eTR_Normal;
}

// Local reads fail until some local has been written. An unspecified instance reads the global
// when globalvar declared that id, and self's variable otherwise. Noone always fails, and other
// numbers go to Variable_GetForTarget.
bool TreeContext::ReadVariable(const Target& t, CValue* out) {
  switch (t.instance) {
    case eInst_Local:
      return locals != nullptr && locals->GetValue(t.id, t.arrayIndex, out);
    case eInst_Unspecified:
      if (Variable_IsGlobalDefined(t.id)) return Variable_GetGlobal(t.id, t.arrayIndex, out);
      return Variable_GetInstance(self, t.id, t.arrayIndex, out);
    case eInst_Global:
      return Variable_GetGlobal(t.id, t.arrayIndex, out);
    case eInst_Noone:
      return false;
    case eInst_Self:
      return Variable_GetInstance(self, t.id, t.arrayIndex, out);
    case eInst_Other:
      return Variable_GetInstance(other, t.id, t.arrayIndex, out);
    default:
      return Variable_GetForTarget(t.instance, t.id, t.arrayIndex, out);
  }
}

// The first local write creates the list. Global writes always succeed and noone always fails.
bool TreeContext::WriteVariable(const Target& t, const CValue* value) {
  switch (t.instance) {
    case eInst_Local:
      if (locals == nullptr) locals = new CVariableList();
      locals->SetValue(t.id, t.arrayIndex, value);
      return true;
    case eInst_Unspecified:
      if (Variable_IsGlobalDefined(t.id)) {
        Variable_SetGlobal(t.id, t.arrayIndex, value);
        return true;
      }
      return Variable_SetInstance(self, t.id, t.arrayIndex, value);
    case eInst_Global:
      Variable_SetGlobal(t.id, t.arrayIndex, value);
      return true;
    case eInst_Noone:
      return false;
    case eInst_Self:
      return Variable_SetInstance(self, t.id, t.arrayIndex, value);
    case eInst_Other:
      return Variable_SetInstance(other, t.id, t.arrayIndex, value);
    default:
      return Variable_SetForTarget(t.instance, t.id, t.arrayIndex, value);
  }
}

// out is set to real 0 before the read and again after a failed one, so a failed read leaves 0.
// With g_ErrorOnUnsetVariable set, an unknown variable quietly reads as 0. With it clear, an error
// names the variable and adds the index remark when the index is not 0.
int32_t TreeContext::ReadNode(const CodeNode* node, CValue* out) {
  Target target;
  if (ResolveTarget(node, &target) != eTR_Normal) return eTR_Error;
  out->Free();
  out->kind = VALUE_REAL;
  out->val = 0.0;
  if (ReadVariable(target, out)) return eTR_Normal;
  out->Free();
  out->kind = VALUE_REAL;
  out->val = 0.0;
  if (g_ErrorOnUnsetVariable) return eTR_Normal;
  std::string message = std::string("Unknown variable ") + Code_Variable_FullName(target.id);
  if (target.arrayIndex != 0) message += " or array index out of bounds";
  Error(node->position, message.c_str());
  return eTR_Error;
}

// ---------------------------------------------------------------------------
// Expressions

int32_t TreeContext::EvalExpression(const CodeNode* node, CValue* out) {
  switch (node->kind) {
    case eCN_Constant:
      out->Copy(node->value);
      return eTR_Normal;
    case eCN_Call:
      return Call(node, out);
    case eCN_Variable:
    case eCN_SimpleVariable:
      return ReadNode(node, out);
    case eCN_Unary: {
      const CodeNode& operand = node->children[0];
      if (EvalExpression(&operand, out) != eTR_Normal) return eTR_Error;
      // ApplyUnary works on out in place and reports errors at the operand's position.
      return code->ApplyUnary(operand.position, node->op, *out) ? eTR_Normal : eTR_Error;
    }
    case eCN_Binary: {
      // Both sides are always evaluated: && and || do not short-circuit.
      const CodeNode& right = node->children[1];
      // The left side goes into out and the right into rhs. ApplyBinary leaves the result in out
      // and reports errors at the right operand's position.
      if (EvalExpression(&node->children[0], out) != eTR_Normal) return eTR_Error;
      CValue rhs;
      if (EvalExpression(&right, &rhs) != eTR_Normal) return eTR_Error;
      return code->ApplyBinary(right.position, node->op, *out, rhs) ? eTR_Normal : eTR_Error;
    }
    default:
      Error(node->position, "(Sub-)expression expected.");
      return eTR_Error;
  }
}

int32_t TreeContext::Call(const CodeNode* node, CValue* out) {
  // Arguments are evaluated left to right before the id is looked at, and a failing argument stops
  // the call.
  CValue args[kMaxArguments];
  const int32_t argc = node->childCount() < kMaxArguments ? node->childCount() : kMaxArguments;
  for (int32_t i = 0; i < argc; ++i) {
    if (EvalExpression(&node->children[static_cast<size_t>(i)], &args[i]) != eTR_Normal) return eTR_Error;
  }
  const int32_t id = node->op;
  out->Free();
  out->kind = VALUE_REAL;
  out->val = 0.0;
  // Ids from 100000 are scripts and ids from 500000 are extension functions. Both count against
  // kMaxCallDepth, so the 401st nested call reports an error.
  if (id >= SCRIPT_ID_BASE) {
    if (g_CallDepth >= kMaxCallDepth) {
      Error(node->position, "Stack overflow...");
      return eTR_Error;
    }
    ++g_CallDepth;
    bool ok;
    if (id >= EXTENSION_ID_BASE) {
      ok = g_ExtensionCalls.callScript != nullptr &&
           g_ExtensionCalls.callScript(id - EXTENSION_ID_BASE, self, other, argc, args, out);
    } else {
      // Without the hook a script call fails; this hook takes out before args.
      ok = g_TreeScriptPerform != nullptr && g_TreeScriptPerform(id - SCRIPT_ID_BASE, self, other, argc, out, args);
    }
    --g_CallDepth;
    return ok ? eTR_Normal : eTR_Error;
  }
  // A negative id, an id past the table, or a row without a handler returns normal with out left
  // at real 0.
  if (id >= 0 && id < g_FunctionCount && g_FunctionTable[id].handler != nullptr) {
    g_FunctionTable[id].handler(*out, self, other, argc, args);
  }
  return eTR_Normal;
}

// ---------------------------------------------------------------------------
// Statements

int32_t TreeContext::Assign(const CodeNode* node) {
  // Unlike the generated code, the target's instance and index expressions run before the value
  // expression.
  const CodeNode& targetNode = node->children[0];
  Target target;
  if (ResolveTarget(&targetNode, &target) != eTR_Normal) return eTR_Error;
  CValue value;
  if (EvalExpression(&node->children[1], &value) != eTR_Normal) return eTR_Error;
  // Code 101 stores the value as given. The other listed codes map to a binary operator, and
  // unlisted codes pass 0 to ApplyBinary.
  if (node->op != 101) {
    int32_t op;
    switch (node->op) {
      case 102: op = OP_PLUS; break;
      case 103: op = OP_MINUS; break;
      case 104: op = OP_MULTIPLY; break;
      case 105: op = OP_DIVIDE; break;
      case 114: op = OP_BIT_OR; break;
      case 115: op = OP_BIT_AND; break;
      case 116: op = OP_BIT_XOR; break;
      default: op = 0; break;
    }
    CValue current;
    // When the current value is missing, this is an error if g_ErrorOnUnsetVariable is clear; if
    // it is set, the operation starts from real 0.
    if (!ReadVariable(target, &current)) {
      current.Free();
      current.kind = VALUE_REAL;
      current.val = 0.0;
      if (!g_ErrorOnUnsetVariable) {
        std::string message = std::string("Unknown variable ") + Code_Variable_FullName(target.id);
        if (target.arrayIndex != 0) message += " or array index out of bounds";
        Error(node->position, message.c_str());
        return eTR_Error;
      }
    }
    // ApplyBinary leaves its result in current, which then becomes the value to store.
    if (!code->ApplyBinary(node->position, op, current, value)) return eTR_Error;
    value = std::move(current);
  }
  if (!WriteVariable(target, &value)) {
    Error(node->position, "Cannot assign to the variable");
    return eTR_Error;
  }
  return eTR_Normal;
}

// result is freed before each statement, so it ends up holding what the last statement left. Any
// code other than normal stops the block and passes up; that is how break and continue reach their
// loop.
int32_t TreeContext::RunBlock(const CodeNode* node, CValue* result) {
  for (const CodeNode& statement : node->children) {
    result->Free();
    const int32_t rc = RunStatement(&statement, result);
    if (rc != eTR_Normal) return rc;
  }
  return eTR_Normal;
}

int32_t TreeContext::RunStatement(const CodeNode* node, CValue* result) {
  switch (node->kind) {
    case eCN_Empty:
    case eCN_Var:
      return eTR_Normal;
    case eCN_GlobalVar:
      for (const CodeNode& name : node->children) Variable_DefineGlobal(name.op);
      return eTR_Normal;
    case eCN_Call: {
      CValue ignored;
      // The call's value is dropped, and result is left as it was.
      return Call(node, &ignored);
    }
    case eCN_Assign:
      return Assign(node);
    case eCN_Block:
      return RunBlock(node, result);
    case eCN_Exit:
      return eTR_Exit;
    case eCN_Break:
      return eTR_Break;
    case eCN_Continue:
      return eTR_Continue;
    case eCN_Return:
      // Return leaves its value in result and shares exit's code, so both unwind every enclosing
      // loop and block.
      return EvalExpression(&node->children[0], result) == eTR_Normal ? eTR_Exit : eTR_Error;
    // Only Switch skips case and default labels; reached anywhere else, they are errors.
    case eCN_Case:
    case eCN_ConstantCase:
      Error(node->position, "Case statement only allowed inside switch statement.");
      return eTR_Error;
    case eCN_Default:
      Error(node->position, "Default statement only allowed inside switch statement.");
      return eTR_Error;
    case eCN_If: {
      CValue condition;
      const CodeNode& c = node->children[0];
      if (EvalExpression(&c, &condition) != eTR_Normal) return eTR_Error;
      if (condition.kind != VALUE_REAL) {
        Error(c.position, "Expression expected");
        return eTR_Error;
      }
      // If tests the double directly, so 0.5 is false and 0.500001 is true. A condition that is
      // not a real is an error.
      if (condition.val > 0.5) return RunStatement(&node->children[1], result);
      if (node->childCount() > 2) return RunStatement(&node->children[2], result);
      return eTR_Normal;
    }
    case eCN_While: {
      const CodeNode& c = node->children[0];
      for (;;) {
        CValue condition;
        if (EvalExpression(&c, &condition) != eTR_Normal) return eTR_Error;
        if (condition.kind != VALUE_REAL) {
          Error(c.position, "bool expression expected");
          return eTR_Error;
        }
        // Loops round the condition to float first. So a condition of exactly 0.5 keeps a while
        // loop going although an if treats it as false, and 0.49999999 becomes 0.5f and also keeps
        // it going.
        if (SinglePrecision(condition.val) < 0.5f) return eTR_Normal;
        result->Free();
        const int32_t rc = RunStatement(&node->children[1], result);
        // Break ends the loop normally and continue goes on to the next test; exit, return and
        // errors pass up.
        if (rc == eTR_Break) return eTR_Normal;
        if (rc != eTR_Normal && rc != eTR_Continue) return rc;
      }
    }
    case eCN_Do: {
      // The children are the body, then the condition. The body runs at least once, and the loop
      // stops once the rounded condition reaches 0.5.
      const CodeNode& c = node->children[1];
      for (;;) {
        const int32_t rc = RunStatement(&node->children[0], result);
        if (rc == eTR_Break) return eTR_Normal;
        if (rc != eTR_Normal && rc != eTR_Continue) return rc;
        CValue condition;
        if (EvalExpression(&c, &condition) != eTR_Normal) return eTR_Error;
        if (condition.kind != VALUE_REAL) {
          Error(c.position, "bool expression expected");
          return eTR_Error;
        }
        if (SinglePrecision(condition.val) >= 0.5f) return eTR_Normal;
      }
    }
    case eCN_For: {
      // Init runs first, and a non-normal code from it stops the loop. The step runs after the
      // body and after a continue, but not after a break; any non-normal code from the step is
      // returned as it is.
      int32_t rc = RunStatement(&node->children[0], result);
      if (rc != eTR_Normal) return rc;
      const CodeNode& c = node->children[1];
      for (;;) {
        CValue condition;
        if (EvalExpression(&c, &condition) != eTR_Normal) return eTR_Error;
        if (condition.kind != VALUE_REAL) {
          Error(c.position, "Expression expected");
          return eTR_Error;
        }
        if (SinglePrecision(condition.val) < 0.5f) return eTR_Normal;
        rc = RunStatement(&node->children[3], result);
        if (rc == eTR_Break) return eTR_Normal;
        if (rc != eTR_Normal && rc != eTR_Continue) return rc;
        rc = RunStatement(&node->children[2], result);
        if (rc != eTR_Normal) return rc;
      }
    }
    case eCN_Repeat: {
      CValue count;
      const CodeNode& c = node->children[0];
      if (EvalExpression(&c, &count) != eTR_Normal) return eTR_Error;
      if (count.kind != VALUE_REAL) {
        Error(c.position, "Repeat count must be a number");
        return eTR_Error;
      }
      // The count is evaluated once and rounded; 0 or less runs nothing.
      const int32_t n = Num::RoundToInt32(count.val);
      for (int32_t i = 0; i < n; ++i) {
        const int32_t rc = RunStatement(&node->children[1], result);
        if (rc == eTR_Break) return eTR_Normal;
        if (rc != eTR_Normal && rc != eTR_Continue) return rc;
      }
      return eTR_Normal;
    }
    case eCN_Switch:
      return Switch(node, result);
    case eCN_With:
      return With(node, result);
    default:
      Error(node->position, "Statement expected.");
      return eTR_Error;
  }
}

int32_t TreeContext::Switch(const CodeNode* node, CValue* result) {
  CValue value;
  if (EvalExpression(&node->children[0], &value) != eTR_Normal) return eTR_Error;
  const int32_t count = node->childCount();
  int32_t selected = -1;
  // Labels are tried in order until one is selected. A default is selected when reached, so no
  // case expression after it, or after a match, is ever evaluated.
  for (int32_t i = 1; i < count && selected < 0; ++i) {
    const CodeNode& label = node->children[static_cast<size_t>(i)];
    if (label.kind == eCN_Default) {
      selected = i;
    } else if (label.kind == eCN_ConstantCase) {
      if (ValuesEqual(value, label.children[0].value)) selected = i;
    } else if (label.kind == eCN_Case) {
      CValue caseValue;
      if (EvalExpression(&label.children[0], &caseValue) != eTR_Normal) return eTR_Error;
      if (ValuesEqual(value, caseValue)) selected = i;
    }
  }
  // With no match and no default, nothing runs.
  if (selected < 0) return eTR_Normal;
  // Execution falls through from the selected label to the end, passing over later labels. Break
  // ends the switch normally, while continue, exit and errors pass up.
  for (int32_t i = selected + 1; i < count; ++i) {
    const CodeNode& statement = node->children[static_cast<size_t>(i)];
    if (statement.kind == eCN_Case || statement.kind == eCN_ConstantCase || statement.kind == eCN_Default) continue;
    const int32_t rc = RunStatement(&statement, result);
    if (rc == eTR_Break) return eTR_Normal;
    if (rc != eTR_Normal) return rc;
  }
  return eTR_Normal;
}

int32_t TreeContext::With(const CodeNode* node, CValue* result) {
  CValue selector;
  const CodeNode& s = node->children[0];
  if (EvalExpression(&s, &selector) != eTR_Normal) return eTR_Error;
  if (selector.kind != VALUE_REAL) {
    Error(s.position, "Object id expected");
    return eTR_Error;
  }
  // The selector is rounded, and the selector constants are checked before anything runs.
  const int32_t target = Num::RoundToInt32(selector.val);
  const CodeNode* body = &node->children[1];
  CInstance* const savedSelf = self;
  CInstance* const savedOther = other;

  if (target == eInst_Local) {
    Error(s.position, "Cannot use local in with statement.");
    return eTR_Error;
  }
  if (target == eInst_Global) {
    Error(s.position, "Cannot use global in with statement.");
    return eTR_Error;
  }
  if (target == eInst_Noone) return eTR_Normal;
  // Self and the unspecified instance run the body once, with other set to the current self; other
  // swaps self and other. Both are restored afterwards. A continue ends the pass normally, while
  // other codes, break included, pass up.
  if (target == eInst_Self || target == eInst_Unspecified || target == eInst_Other) {
    if (target == eInst_Other) {
      self = savedOther;
      other = savedSelf;
    } else {
      other = self;
    }
    int32_t rc = RunStatement(body, result);
    self = savedSelf;
    other = savedOther;
    if (rc == eTR_Continue) rc = eTR_Normal;
    return rc;
  }
  // Numbers below eInst_Local run nothing.
  if (target < eInst_Local) return eTR_Normal;  // not a selector

  // All instances, an object's instances, or one instance by id.  The set
  // is fixed before the body first runs, so the body may destroy instances;
  // one that an earlier run of the body destroyed or deactivated is skipped
  // when its turn comes.
  std::vector<CInstance*> instances;
  // The set comes from g_TreeWithTargets when it is set, and otherwise from the variable seam's
  // forEachTarget. With neither, the set is empty and the body never runs.
  const VariableInstanceSeam* seam = Variable_GetInstanceSeam();
  if (g_TreeWithTargets != nullptr) {
    g_TreeWithTargets(target, CollectInstance, &instances);
  } else if (seam != nullptr && seam->forEachTarget != nullptr) {
    seam->forEachTarget(target, CollectInstance, &instances);
  }
  int32_t rc = eTR_Normal;
  for (CInstance* instance : instances) {
    // Liveness is checked before each pass, not when the set is built.
    if (g_TreeInstanceLive != nullptr && !g_TreeInstanceLive(instance)) continue;
    self = instance;
    // Inside the body, other is the instance that ran the with.
    other = savedSelf;
    rc = RunStatement(body, result);
    self = savedSelf;
    other = savedOther;
    // Continue moves on to the next instance and break stops with a normal code; exit, return or
    // an error stops the loop and is returned.
    if (rc == eTR_Continue) rc = eTR_Normal;
    if (rc == eTR_Break) {
      rc = eTR_Normal;
      break;
    }
    if (rc != eTR_Normal) break;
  }
  return rc;
}
