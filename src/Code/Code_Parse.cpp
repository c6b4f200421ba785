// The parser: recursive descent over the resolved tokens, building the code
// tree of a program or an expression.  Every parse step takes the index of
// its first token and returns the index after what it consumed; the first
// error is reported through the code object and stops the parse.
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase.h"

namespace {

// One message serves both limits: Enter counts active parse levels, and CheckDepth checks the
// height of the tree built so far.
const char kNestedTooDeeply[] = "Code nested too deeply.";

// Parses one resolved token list into a tree. The token vector is held by reference and must
// outlive the parser and hold at least one token, because T reads its last element for any index
// past the end.
class CodeParser {
 public:
  CodeParser(CCode* code, const std::vector<ResolvedToken>& tokens) : m_Code(code), m_Tokens(tokens) {}

  bool Failed() const { return m_Failed; }

  int32_t Program(int32_t i, CodeNode* root);
  int32_t ExpressionText(int32_t i, CodeNode* root);

 private:
  // Any index past the end, including a negative one turned into a huge size_t, yields the last
  // token, so look-ahead such as Kind(i + 1) never reads outside the vector.
  const ResolvedToken& T(int32_t i) const {
    const size_t n = m_Tokens.size();
    return static_cast<size_t>(i) < n ? m_Tokens[static_cast<size_t>(i)] : m_Tokens[n - 1];
  }
  int32_t Kind(int32_t i) const { return T(i).kind; }

  // Only the first error reaches the code object; every later call is ignored, so the message
  // always names where parsing first went wrong.
  void Error(int32_t i, const char* message) {
    if (m_Failed) return;
    m_Failed = true;
    m_Code->ReportError(T(i).position, message);
  }
  // Enters one level of nesting; false (with the error) past the limit.
  bool Enter(int32_t i) {
    if (++m_Nesting > kCodeMaxNesting) {
      Error(i, kNestedTooDeeply);
      return false;
    }
    return true;
  }
  // Each successful Enter must be paired with one Leave, or later statements see a deeper level
  // than they have.
  void Leave() { --m_Nesting; }
  // Operator chains and dotted chains grow the tree in a loop without calling Enter, so this
  // height check is what bounds them.
  void CheckDepth(const CodeNode& node, int32_t i) {
    if (node.depth > kCodeMaxTreeDepth) Error(i, kNestedTooDeeply);
  }

  int32_t Statement(int32_t i, CodeNode* out);
  int32_t StatementBody(int32_t i, CodeNode* out);
  int32_t Block(int32_t i, CodeNode* out);
  int32_t Assignment(int32_t i, CodeNode* out);
  int32_t Declaration(int32_t i, CodeNode* out);
  int32_t Switch(int32_t i, CodeNode* out);
  int32_t For(int32_t i, CodeNode* out);

  int32_t Expression(int32_t i, CodeNode* out);
  int32_t Binary(int32_t level, int32_t i, CodeNode* out);
  int32_t Postfix(int32_t i, CodeNode* out);
  int32_t Primary(int32_t i, CodeNode* out);
  int32_t Call(int32_t i, CodeNode* out);
  int32_t Variable(int32_t i, CodeNode* out);

  CCode* m_Code;
  const std::vector<ResolvedToken>& m_Tokens;
  // Current count of nested Statement, Expression and unary-operator levels.
  int32_t m_Nesting = 0;
  bool m_Failed = false;
};

// A leaf has depth 1 and any other node has one more than its deepest child: children of depth 1
// and 3 give 4. Postfix calls this after overwriting children[0] in place, since the stored depth
// was taken with the placeholder instance.
void RecomputeDepth(CodeNode* node) {
  int32_t depth = 1;
  for (const CodeNode& c : node->children) {
    if (c.depth + 1 > depth) depth = c.depth + 1;
  }
  node->depth = depth;
}

// ---------------------------------------------------------------------------
// Programs and statements

int32_t CodeParser::Program(int32_t i, CodeNode* root) {
  // Only the end token remains, so the program is empty.
  if (Kind(i) == eTK_End) {
    *root = CodeNode(eCN_EmptyProgram, T(i).position);
    return i;
  }
  // A program that opens with a block must be that single block; for "{a=1} b=2" the error is
  // reported at b.
  if (Kind(i) == eTK_Begin) {
    i = Statement(i, root);
    if (m_Failed) return i;
    if (Kind(i) != eTK_End) Error(i, "Program ends before end of the code.");
    return i;
  }
  *root = CodeNode(eCN_Block, T(i).position);
  // Otherwise the program is an implicit block. The loop stops at the first failure, but the
  // statement that failed is still added.
  while (!m_Failed && Kind(i) != eTK_End) {
    CodeNode statement;
    i = Statement(i, &statement);
    root->Add(std::move(statement));
  }
  return i;
}

int32_t CodeParser::Statement(int32_t i, CodeNode* out) {
  if (!Enter(i)) return i;
  i = StatementBody(i, out);
  // Any number of trailing semicolons is swallowed here, so "a=1;;;" is one statement.
  if (!m_Failed) {
    while (Kind(i) == eTK_Semicolon) ++i;
  }
  Leave();
  return i;
}

int32_t CodeParser::StatementBody(int32_t i, CodeNode* out) {
  const int32_t position = T(i).position;
  switch (Kind(i)) {
    case eRT_Call:
      return Call(i, out);
    case eTK_Begin:
      return Block(i, out);
    case eTK_If: {
      *out = CodeNode(eCN_If, position);
      CodeNode condition, then;
      i = Expression(i + 1, &condition);
      out->Add(std::move(condition));
      if (m_Failed) return i;
      // The then keyword is optional; the statement simply follows.
      if (Kind(i) == eTK_Then) ++i;
      i = Statement(i, &then);
      out->Add(std::move(then));
      if (m_Failed) return i;
      if (Kind(i) == eTK_Else) {
        CodeNode otherwise;
        i = Statement(i + 1, &otherwise);
        out->Add(std::move(otherwise));
      }
      return i;
    }
    case eTK_While:
    case eTK_With: {
      *out = CodeNode(Kind(i) == eTK_While ? eCN_While : eCN_With, position);
      CodeNode head, body;
      i = Expression(i + 1, &head);
      out->Add(std::move(head));
      if (m_Failed) return i;
      if (Kind(i) == eTK_Do) ++i;
      i = Statement(i, &body);
      out->Add(std::move(body));
      return i;
    }
    case eTK_Do: {
      *out = CodeNode(eCN_Do, position);
      CodeNode body, condition;
      i = Statement(i + 1, &body);
      out->Add(std::move(body));
      if (m_Failed) return i;
      // Unlike then and do, until is required.
      if (Kind(i) != eTK_Until) {
        Error(i, "Keyword until expected.");
        return i;
      }
      i = Expression(i + 1, &condition);
      out->Add(std::move(condition));
      return i;
    }
    case eTK_For:
      return For(i, out);
    case eTK_Repeat: {
      *out = CodeNode(eCN_Repeat, position);
      CodeNode count, body;
      // The count expression is followed directly by the body, with no keyword between them.
      i = Expression(i + 1, &count);
      out->Add(std::move(count));
      if (m_Failed) return i;
      i = Statement(i, &body);
      out->Add(std::move(body));
      return i;
    }
    case eTK_Switch:
      return Switch(i, out);
    case eTK_Case: {
      *out = CodeNode(eCN_Case, position);
      CodeNode label;
      i = Expression(i + 1, &label);
      out->Add(std::move(label));
      if (m_Failed) return i;
      if (Kind(i) != eTK_Colon) {
        Error(i, "Symbol : expected.");
        return i;
      }
      return i + 1;
    }
    case eTK_Default:
      *out = CodeNode(eCN_Default, position);
      // The colon is checked one token ahead, so the error names the token after default.
      if (Kind(i + 1) != eTK_Colon) {
        Error(i + 1, "Symbol : expected.");
        return i + 1;
      }
      return i + 2;
    case eTK_Exit:
      *out = CodeNode(eCN_Exit, position);
      return i + 1;
    case eTK_Break:
      *out = CodeNode(eCN_Break, position);
      return i + 1;
    case eTK_Continue:
      *out = CodeNode(eCN_Continue, position);
      return i + 1;
    case eTK_Return: {
      *out = CodeNode(eCN_Return, position);
      CodeNode value;
      i = Expression(i + 1, &value);
      out->Add(std::move(value));
      return i;
    }
    case eTK_Var:
    case eTK_GlobalVar:
      return Declaration(i, out);
    // A lone semicolon at the start of a statement becomes an empty statement.
    case eTK_Semicolon:
      *out = CodeNode(eCN_Empty, position);
      return i + 1;
    case eTK_End:
      Error(i, "Unexpected end of code reached.");
      return i;
    default:
      // Every other start token is taken as an assignment.
      return Assignment(i, out);
  }
}

int32_t CodeParser::Block(int32_t i, CodeNode* out) {
  *out = CodeNode(eCN_Block, T(i).position);
  ++i;
  for (;;) {
    if (Kind(i) == eTK_EndBlock) return i + 1;
    if (Kind(i) == eTK_End) {
      Error(i, "Symbol  } expected.");
      return i;
    }
    CodeNode statement;
    i = Statement(i, &statement);
    out->Add(std::move(statement));
    if (m_Failed) return i;
  }
}

// Children are init, condition, step and body, in that order. Init and step are full statements,
// so Statement swallows their own semicolons; the semicolon after the condition is optional.
int32_t CodeParser::For(int32_t i, CodeNode* out) {
  *out = CodeNode(eCN_For, T(i).position);
  ++i;
  if (Kind(i) != eTK_Open) {
    Error(i, "Symbol ( expected.");
    return i;
  }
  CodeNode init, condition, step, body;
  i = Statement(i + 1, &init);
  out->Add(std::move(init));
  if (m_Failed) return i;
  i = Expression(i, &condition);
  out->Add(std::move(condition));
  if (m_Failed) return i;
  if (Kind(i) == eTK_Semicolon) ++i;
  i = Statement(i, &step);
  out->Add(std::move(step));
  if (m_Failed) return i;
  if (Kind(i) != eTK_Close) {
    Error(i, "Symbol ) expected.");
    return i;
  }
  i = Statement(i + 1, &body);
  out->Add(std::move(body));
  return i;
}

int32_t CodeParser::Switch(int32_t i, CodeNode* out) {
  *out = CodeNode(eCN_Switch, T(i).position);
  CodeNode value;
  i = Expression(i + 1, &value);
  out->Add(std::move(value));
  if (m_Failed) return i;
  if (Kind(i) != eTK_Begin) {
    Error(i, "Symbol {  expected.");
    return i;
  }
  ++i;
  for (;;) {
    if (Kind(i) == eTK_EndBlock) return i + 1;
    if (Kind(i) == eTK_End) {
      Error(i, "Symbol  } expected.");
      return i;
    }
    CodeNode statement;
    i = Statement(i, &statement);
    out->Add(std::move(statement));
    if (m_Failed) return i;
  }
}

int32_t CodeParser::Declaration(int32_t i, CodeNode* out) {
  *out = CodeNode(Kind(i) == eTK_Var ? eCN_Var : eCN_GlobalVar, T(i).position);
  ++i;
  while (Kind(i) == eRT_Variable) {
    // Ids below 100000 belong to builtin variables.
    if (T(i).id < 100000) {
      Error(i, "Cannot redeclare a builtin variable.");
      return i;
    }
    CodeNode name(eCN_Constant, T(i).position);
    name.op = T(i).id;
    out->Add(std::move(name));
    ++i;
    if (Kind(i) == eTK_Comma) ++i;
  }
  return i;
}

int32_t CodeParser::Assignment(int32_t i, CodeNode* out) {
  *out = CodeNode(eCN_Assign, T(i).position);
  CodeNode target;
  i = Postfix(i, &target);
  if (m_Failed) return i;
  if (target.kind != eCN_Variable) {
    Error(i, "Variable name expected.");
    return i;
  }
  switch (Kind(i)) {
    case eTK_Assign:
    case eTK_AssignPlus:
    case eTK_AssignMinus:
    case eTK_AssignTimes:
    case eTK_AssignDivide:
    case eTK_AssignOr:
    case eTK_AssignAnd:
    case eTK_AssignXor:
      // The token kind itself is the assignment operator code.
      out->op = Kind(i);
      break;
    default:
      Error(i, "Assignment operator expected.");
      return i;
  }
  CodeNode value;
  i = Expression(i + 1, &value);
  // Target is always children[0] and value children[1], and both are added even when the value
  // expression failed.
  out->Add(std::move(target));
  out->Add(std::move(value));
  return i;
}

// ---------------------------------------------------------------------------
// Expressions

// Binary operator levels from the lowest precedence up; each is
// left-associative.
bool IsLevelOperator(int32_t level, int32_t kind) {
  switch (level) {
    case 0:
      return kind == eTK_LogAnd || kind == eTK_LogOr || kind == eTK_LogXor;
    case 1:
      // A single = compares inside an expression. The range eTK_Less to eTK_Greater (204 to 209)
      // covers the six comparisons.
      return kind == eTK_Assign || (kind >= eTK_Less && kind <= eTK_Greater);
    case 2:
      return kind == eTK_BitOr || kind == eTK_BitAnd || kind == eTK_BitXor;
    case 3:
      return kind == eTK_ShiftLeft || kind == eTK_ShiftRight;
    case 4:
      return kind == eTK_Plus || kind == eTK_Minus;
    case 5:
      return kind == eTK_Times || kind == eTK_Divide || kind == eTK_IntDiv || kind == eTK_Mod;
    default:
      return false;
  }
}
// Levels 0 to 5; Binary at level 6 falls through to Postfix.
constexpr int32_t kBinaryLevels = 6;

int32_t CodeParser::ExpressionText(int32_t i, CodeNode* root) {
  if (Kind(i) == eTK_End) {
    *root = CodeNode(eCN_Constant, T(i).position);
    return i;
  }
  return Expression(i, root);
}

int32_t CodeParser::Expression(int32_t i, CodeNode* out) {
  if (!Enter(i)) return i;
  i = Binary(0, i, out);
  Leave();
  return i;
}

// For "a - b - c" at level 4, a is read, then b, giving (a-b); the loop then reads c, giving
// ((a-b)-c). The right operand always comes from the next level up, which makes each level
// left-associative.
int32_t CodeParser::Binary(int32_t level, int32_t i, CodeNode* out) {
  if (level >= kBinaryLevels) return Postfix(i, out);
  i = Binary(level + 1, i, out);
  while (!m_Failed && IsLevelOperator(level, Kind(i))) {
    CodeNode node(eCN_Binary, T(i).position);
    node.op = Kind(i);
    const int32_t opIndex = i;
    CodeNode right;
    i = Binary(level + 1, i + 1, &right);
    node.Add(std::move(*out));
    node.Add(std::move(right));
    *out = std::move(node);
    CheckDepth(*out, opIndex);
  }
  return i;
}

int32_t CodeParser::Postfix(int32_t i, CodeNode* out) {
  i = Primary(i, out);
  // For "a.b.c", a comes from Primary, then b takes a as its instance, then c takes (a.b) as its
  // instance.
  while (!m_Failed && Kind(i) == eTK_Dot) {
    ++i;
    if (Kind(i) != eRT_Variable) {
      Error(i, "Variable name expected.");
      return i;
    }
    const int32_t nameIndex = i;
    CodeNode variable;
    i = Variable(i, &variable);
    if (m_Failed) return i;
    // The expression parsed so far becomes the variable's instance.
    variable.children[0] = std::move(*out);
    RecomputeDepth(&variable);
    *out = std::move(variable);
    CheckDepth(*out, nameIndex);
  }
  return i;
}

int32_t CodeParser::Primary(int32_t i, CodeNode* out) {
  const ResolvedToken& t = T(i);
  switch (t.kind) {
    case eRT_Constant:
      *out = CodeNode(eCN_Constant, t.position);
      // Parentheses add no node: the inner expression's tree is returned as is.
      out->value.Copy(t.value);
      return i + 1;
    case eRT_Call:
      return Call(i, out);
    case eRT_Variable:
      return Variable(i, out);
    case eTK_Open: {
      i = Expression(i + 1, out);
      if (m_Failed) return i;
      if (Kind(i) != eTK_Close) {
        Error(i, "Symbol ) expected.");
        return i;
      }
      return i + 1;
    }
    case eTK_Not:
    case eTK_Plus:
    case eTK_Minus:
    case eTK_BitNot: {
      // Enter bounds chains such as "- - - x", which recurse here without passing through
      // Expression. The operand is a Postfix, so "-a*b" parses as (-a)*b and "-a.b" as -(a.b).
      if (!Enter(i)) return i;
      CodeNode node(eCN_Unary, t.position);
      node.op = t.kind;
      CodeNode operand;
      i = Postfix(i + 1, &operand);
      node.Add(std::move(operand));
      *out = std::move(node);
      Leave();
      return i;
    }
    default:
      Error(i, "Unexpected symbol in expression.");
      return i;
  }
}

int32_t CodeParser::Call(int32_t i, CodeNode* out) {
  *out = CodeNode(eCN_Call, T(i).position);
  // The op field holds the resolved function or script id, and the arguments are the children.
  out->op = T(i).id;
  ++i;
  if (Kind(i) != eTK_Open) {
    Error(i, "Symbol ( expected.");
    return i;
  }
  ++i;
  if (Kind(i) != eTK_Close) {
    for (;;) {
      if (Kind(i) == eTK_End) {
        Error(i, "Symbol ) expected.");
        return i;
      }
      CodeNode argument;
      i = Expression(i, &argument);
      if (m_Failed) return i;
      out->Add(std::move(argument));
      if (Kind(i) == eTK_Comma) {
        ++i;
        continue;
      }
      if (Kind(i) == eTK_Close) break;
      if (Kind(i) == eTK_End) {
        Error(i, "Symbol ) expected.");
      } else {
        Error(i, "Symbol , or ) expected.");
      }
      return i;
    }
  }
  const int32_t count = out->childCount();
  const int32_t expected = Code_Function_GetArgCount(out->op);
  // At most 16 arguments are allowed. A non-negative expected count must match exactly, while a
  // negative one accepts any count up to 16. The error is reported at the closing parenthesis.
  if (count > 16 || (expected >= 0 && expected != count)) {
    Error(i, "Wrong number of arguments to function or script.");
    return i;
  }
  return i + 1;
}

int32_t CodeParser::Variable(int32_t i, CodeNode* out) {
  const ResolvedToken& t = T(i);
  *out = CodeNode(eCN_Variable, t.position);
  out->op = t.id;
  // The instance placeholder is always children[0]; Code_MarkTree may change it to local, and
  // Postfix replaces it for dotted access. Index expressions follow as children 1 and 2, so
  // "a[i,j]" has three children.
  CodeNode instance(eCN_Constant, t.position);
  instance.value.SetReal(eInst_Unspecified);
  out->Add(std::move(instance));
  ++i;
  if (Kind(i) != eTK_OpenIndex) return i;
  ++i;
  if (Kind(i) == eTK_CloseIndex) return i + 1;  // a[] reads as a
  int32_t indices = 0;
  for (;;) {
    if (Kind(i) == eTK_End) {
      Error(i, "Symbol ] expected.");
      return i;
    }
    // Indices are counted before each is parsed, so the error names the start of the third index.
    if (++indices > 2) {
      Error(i, "Only 1- and 2-dimensional arrays are supported.");
      return i;
    }
    CodeNode index;
    i = Expression(i, &index);
    if (m_Failed) return i;
    out->Add(std::move(index));
    if (Kind(i) == eTK_Comma) {
      ++i;
      continue;
    }
    if (Kind(i) == eTK_CloseIndex) return i + 1;
    if (Kind(i) == eTK_End) {
      Error(i, "Symbol ] expected.");
    } else {
      Error(i, "Symbol , or ] expected.");
    }
    return i;
  }
}

}  // namespace

bool Code_ParseProgram(CCode* code, const ResolvedTokenList& tokens, CodeNode* root) {
  // The latch is cleared first, so only errors reported during this parse count against the
  // result.
  g_ErrorLatch = 0;
  // With no tokens, T would index an empty vector, so the parser is never built.
  if (tokens.tokens.empty()) {
    *root = CodeNode(eCN_EmptyProgram, 0);
    return true;
  }
  CodeParser parser(code, tokens.tokens);
  parser.Program(0, root);
  return !parser.Failed() && !g_ErrorLatch;
}

bool Code_ParseExpressionText(CCode* code, const ResolvedTokenList& tokens, CodeNode* root) {
  // This is the same flow as Code_ParseProgram, but an empty list yields a constant node instead
  // of an empty program.
  g_ErrorLatch = 0;
  if (tokens.tokens.empty()) {
    *root = CodeNode(eCN_Constant, 0);
    return true;
  }
  CodeParser parser(code, tokens.tokens);
  parser.ExpressionText(0, root);
  return !parser.Failed() && !g_ErrorLatch;
}
