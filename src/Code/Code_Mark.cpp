// The tree pass: one post-order walk that marks the locals of this piece of
// code, turns variables with a fixed prefix and no index into simple
// variables, folds operations on constants and marks constant case labels.
#include <algorithm>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Phase.h"
#include "Platform/Numbers.h"

namespace {

// Variable ids declared with var in the code being compiled, in the order
// met.  The list is per compile, not per block.
std::vector<int32_t> g_LocalNames;

bool IsLocal(int32_t id) { return std::find(g_LocalNames.begin(), g_LocalNames.end(), id) != g_LocalNames.end(); }

void MarkNode(CCode* code, CodeNode* node) {
  for (CodeNode& child : node->children) {
    MarkNode(code, &child);
    if (g_ErrorLatch) return;
  }
  switch (node->kind) {
    case eCN_Var:
      for (const CodeNode& name : node->children) g_LocalNames.push_back(name.op);
      break;
    case eCN_Variable: {
      CodeNode& instance = node->children[0];
      if (instance.kind != eCN_Constant) break;
      if (instance.value.kind == VALUE_REAL && instance.value.val == static_cast<double>(eInst_Unspecified) && IsLocal(node->op)) {
        instance.value.SetReal(eInst_Local);
      }
      if (node->childCount() == 1) {
        if (instance.value.kind == VALUE_REAL) {
          node->kind = eCN_SimpleVariable;
          node->instance = Num::RoundToInt32(instance.value.val);
        } else {
          code->ReportError(instance.position, "Left hand side must be a real value.");
        }
      }
      break;
    }
    case eCN_Unary: {
      CodeNode& operand = node->children[0];
      if (operand.kind != eCN_Constant) break;
      CValue value(operand.value);
      if (!code->ApplyUnary(operand.position, node->op, value)) return;
      node->kind = eCN_Constant;
      node->value = std::move(value);
      node->ClearChildren();
      break;
    }
    case eCN_Binary: {
      CodeNode& left = node->children[0];
      CodeNode& right = node->children[1];
      if (left.kind != eCN_Constant || right.kind != eCN_Constant) break;
      CValue value(left.value);
      if (!code->ApplyBinary(right.position, node->op, value, right.value)) return;
      node->kind = eCN_Constant;
      node->value = std::move(value);
      node->ClearChildren();
      break;
    }
    case eCN_Case:
      if (node->children[0].kind == eCN_Constant) node->kind = eCN_ConstantCase;
      break;
    default:
      break;
  }
}

}  // namespace

bool Code_MarkTree(CCode* code, CodeNode* root) {
  g_LocalNames.clear();
  g_ErrorLatch = 0;
  MarkNode(code, root);
  return !g_ErrorLatch;
}
