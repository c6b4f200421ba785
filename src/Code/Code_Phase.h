// The compile phases after the lexer: name resolution, the parser and the
// tree pass.  Each phase reports its first error through the code object it
// compiles (CCode::ReportError) and stops there.
#pragma once

#include <cstdint>
#include <vector>

#include "Code/Code_Lex.h"
#include "Code/Code_Tree.h"
#include "Support/Code_Value.h"

class CCode;

// Resolved token kinds besides the lexer kinds that pass through.
enum : int32_t {
  eRT_Unresolved = -1,
  eRT_Constant = 5,
  eRT_Call = 6,
  eRT_Variable = 7,
};

struct ResolvedToken {
  int32_t kind = eTK_End;
  int32_t id = 0;  // callable id or variable id
  CValue value;    // constants
  int32_t position = 0;
};

struct ResolvedTokenList {
  std::vector<ResolvedToken> tokens;
  int32_t count() const { return static_cast<int32_t>(tokens.size()); }
};

// The value of a number token's text: decimal with an optional point, or
// "$" and hexadecimal digits; computed in extended precision.
double Code_NumberValue(const char* text);

bool Code_ResolveNames(CCode* code, const TokenList& tokens, ResolvedTokenList* out);
bool Code_ParseProgram(CCode* code, const ResolvedTokenList& tokens, CodeNode* root);
bool Code_ParseExpressionText(CCode* code, const ResolvedTokenList& tokens, CodeNode* root);
bool Code_MarkTree(CCode* code, CodeNode* root);

// Limits that keep every recursive walk of a tree within the machine stack:
// how deeply statements and parenthesised expressions may nest in the text,
// and how tall the finished tree may grow.
constexpr int32_t kCodeMaxNesting = 400;
constexpr int32_t kCodeMaxTreeDepth = 3000;
