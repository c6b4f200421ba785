// The code tree: what the parser builds from resolved tokens and what the
// tree pass, the tree interpreter and the bytecode generator walk.
#pragma once

#include <cstdint>
#include <vector>

#include "Support/Code_Value.h"

// Node kinds.
enum : int32_t {
  eCN_EmptyProgram = -2,
  eCN_Empty = -1,          // a lone ";"
  eCN_Constant = 5,        // value
  eCN_Call = 6,            // arguments; op = callable id
  eCN_Variable = 7,        // [0] instance expression, then 0..2 indices; op = variable id
  eCN_SimpleVariable = 8,  // [0] instance constant; op = variable id; instance = the prefix
  eCN_If = 13,             // condition, then [, else]
  eCN_While = 16,          // condition, body
  eCN_Do = 17,             // body, condition
  eCN_For = 18,            // init, condition, step, body
  eCN_Repeat = 20,         // count, body
  eCN_Exit = 21,
  eCN_Break = 22,
  eCN_Continue = 23,
  eCN_With = 24,           // instance expression, body
  eCN_Return = 25,         // value
  eCN_Switch = 26,         // expression, then statements and labels
  eCN_Case = 27,           // label expression
  eCN_Default = 28,
  eCN_Var = 29,            // one constant node per name, op = variable id
  eCN_GlobalVar = 30,
  eCN_ConstantCase = 31,   // [0] the constant
  eCN_Assign = 101,        // [0] target, [1] value; op = assignment token
  eCN_Block = 1000,
  eCN_Unary = 1010,        // [0] operand; op
  eCN_Binary = 1011,       // [0] left, [1] right; op
};

// Instance prefixes of variables.
enum : int32_t {
  eInst_Self = -1,
  eInst_Other = -2,
  eInst_All = -3,
  eInst_Noone = -4,
  eInst_Global = -5,
  eInst_Unspecified = -6,
  eInst_Local = -7,
};

struct CodeNode {
  int32_t kind = eCN_Empty;
  int32_t op = 0;
  int32_t instance = 0;
  CValue value;
  std::vector<CodeNode> children;
  int32_t position = 0;
  // Height of the subtree (1 for a leaf); the parser bounds it so that every
  // recursive walk of the tree stays within the machine stack.
  int32_t depth = 1;

  CodeNode() = default;
  CodeNode(int32_t k, int32_t pos) : kind(k), position(pos) {}

  int32_t childCount() const { return static_cast<int32_t>(children.size()); }
  // Adds a child and keeps depth up to date.
  CodeNode& Add(CodeNode&& child) {
    if (child.depth + 1 > depth) depth = child.depth + 1;
    children.push_back(std::move(child));
    return children.back();
  }
  // Releases the children (the node keeps its own fields).
  void ClearChildren() {
    children.clear();
    depth = 1;
  }
};
