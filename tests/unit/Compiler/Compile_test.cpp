// Compiling code text: error texts and positions, and the shape of the tree
// after the tree pass.
#include <string>

#include "CompilerFixture.h"
#include "Code/Code_Tree.h"

namespace compiler_test {
namespace {

// Seventeen significant digits tell any two doubles apart; whole numbers come out with no point,
// as -6 or 256.
std::string Num(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.17g", v);
  return buffer;
}

// The tree as a compact S-expression: constants as values (strings
// quoted), simple variables as prefix.name, other nodes as (kind ...).
std::string Print(const CodeNode& n) {
  std::string s;
  // Appends the children from index from onward, each after a blank.
  auto children = [&](size_t from) {
    for (size_t i = from; i < n.children.size(); ++i) s += " " + Print(n.children[i]);
  };
  switch (n.kind) {
    case eCN_Constant:
      // String constants are wrapped in single quotes so that 'abcd' and a number cannot be
      // confused.
      return n.value.kind == VALUE_STRING ? "'" + std::string(n.value.Text()) + "'" : Num(n.value.val);
    case eCN_SimpleVariable:
      // Prints the prefix number and then the name: the cases show -6 for a plain name, -7 for a
      // declared local, -1 for self, -2 for other, -5 for global, and a resource index such as 4.
      return Num(n.instance) + "." + Code_Variable_FullName(n.op);
    case eCN_Variable:
      s = "(var " + std::string(Code_Variable_FullName(n.op));
      children(0);
      return s + ")";
    case eCN_Unary:
    case eCN_Binary:
    case eCN_Assign:
      // These nodes print their operator code rather than their kind, so an assignment and a
      // comparison written with = both print 101.
      s = "(" + std::to_string(n.op);
      children(0);
      return s + ")";
    case eCN_Var:
    case eCN_GlobalVar:
      // Declarations list only the declared names, not their nodes.
      s = n.kind == eCN_Var ? "(var-decl" : "(globalvar";
      for (const CodeNode& c : n.children) s += " " + std::string(Code_Variable_FullName(c.op));
      return s + ")";
    default:
      // Every other node prints its numeric kind followed by its children.
      s = "(" + std::to_string(n.kind);
      children(0);
      return s + ")";
  }
}

class Compile : public CompilerTest {
 protected:
  // The tree after a successful compile, printed.
  std::string Tree(const std::string& text, bool expression = false) {
    // CCode receives only a pointer, so the text is held in the fixture member rather than in a
    // temporary.
    programText = text;
    CCode code(programText.c_str(), expression);
    // On failure Compile leaves the error text in g_LastError.
    if (!code.Compile("Tree")) return "compile failed: " + std::string(g_LastError);
    return Print(*code.root);
  }
  std::string ErrorOf(const std::string& text, bool expression = false) {
    programText = text;
    CCode code(programText.c_str(), expression);
    if (code.Compile("Errors")) return "compiled";
    // A failure with no error text still gives a readable result.
    return g_LastError != nullptr ? g_LastError : "(no text)";
  }
  // Builds the program error format; position is a 1-based column within the line, so in "a = #"
  // the # is position 5.
  static std::string ProgramError(int line, const char* source, int position, const char* message) {
    return "Error in code at line " + std::to_string(line) + ":\n   " + source + "\n\nat position " +
           std::to_string(position) + ": " + message;
  }
};

TEST_F(Compile, ErrorTextsAndPositions) {
  // Seventeen arguments are refused even for log, which was added with -1 (any count); the error
  // points at the closing parenthesis, position 38.
  const std::string args17 = "log(" + std::string("1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1") + ")";
  const struct {
    std::string text;
    int position;
    const char* message;
  } cases[] = {
      {"{ a = 1 } b = 2", 11, "Program ends before end of the code."},
      {"a[1, 2, 3] = 1", 9, "Only 1- and 2-dimensional arrays are supported."},
      {"for (i = 0; i < 3;) {}", 19, "Unexpected symbol in expression."},
      {"return;", 7, "Unexpected symbol in expression."},
      {"two(1,2,3)", 10, "Wrong number of arguments to function or script."},
      {args17, 38, "Wrong number of arguments to function or script."},
      {"var a, x", 8, "Cannot redeclare a builtin variable."},
      {"a = 1 + 'a'", 10, "Wrong type of arguments to +."},
      {"a = -'a'", 7, "Wrong type of arguments to unary operator."},
      {"'ab'.k = 1", 2, "Left hand side must be a real value."},
      {"nofunc(1)", 1, "Unknown function or script: nofunc"},
      {"a = #", 5, "Unexpected symbol."},
      {"do a = 1 b = 2", 10, "Keyword until expected."},
      {"if (a", 6, "Symbol ) expected."},
      {"{ a = 1", 8, "Symbol  } expected."},
      {"switch a b", 10, "Symbol {  expected."},
      {"switch (a) { case 1: b = 2", 27, "Symbol  } expected."},
      {"case 1 a = 2", 8, "Symbol : expected."},
      {"default a = 2", 9, "Symbol : expected."},
      {"for i = 0", 5, "Symbol ( expected."},
      {"for (i = 0; i < 1; i += 1 a = 1", 27, "Symbol ) expected."},
      {"a + 1", 3, "Assignment operator expected."},
      {"5 = 1", 3, "Variable name expected."},
      {"a = log(1 2)", 11, "Symbol , or ) expected."},
      {"a = log(1,", 11, "Symbol ) expected."},
      {"a = b[1 2]", 9, "Symbol , or ] expected."},
      {"a = b[1", 8, "Symbol ] expected."},
      {"a = ", 5, "Unexpected symbol in expression."},
      {"a = b.", 7, "Variable name expected."},
      {"a = other.c_red", 11, "Variable name expected."},
      {"var a = 1", 7, "Unexpected symbol in expression."},
      {"a = 1 div 0", 11, "Division by 0."},
      {"a = 'x' * 2", 11, "Wrong type of arguments to *."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.text), ProgramError(1, c.text.c_str(), c.position, c.message)) << c.text;
  }
}

TEST_F(Compile, ErrorsNameTheLineAndColumn) {
  EXPECT_EQ(ErrorOf("a = 1;\r\nb = ;"), ProgramError(2, "b = ;", 5, "Unexpected symbol in expression."));
  EXPECT_EQ(ErrorOf("a = 1\nb = 2\n  c = (3"), ProgramError(3, "  c = (3", 9, "Symbol ) expected."));
  // Expression errors use their own format, and a position can lie one past the end of the text,
  // as 2 for "(".
  EXPECT_EQ(ErrorOf("(", true), "Error in expression: (\n position 2: Unexpected symbol in expression.");
  EXPECT_EQ(ErrorOf("1 + undefined_fn(2)", true),
            "Error in expression: 1 + undefined_fn(2)\n position 5: Unknown function or script: undefined_fn");
}

TEST_F(Compile, NestingBeyondTheLimitIsAnErrorNotACrash) {
  // Nesting of 5000 parentheses, 5000 blocks, 20000 chained additions or 5000 unary minuses each
  // stops with an error rather than exhausting the stack.
  const std::string parens = "a = " + std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_NE(ErrorOf(parens).find("Code nested too deeply."), std::string::npos);
  const std::string blocks = std::string(5000, '{') + std::string(5000, '}');
  EXPECT_NE(ErrorOf(blocks).find("Code nested too deeply."), std::string::npos);
  std::string chain = "a = b";
  for (int i = 0; i < 20000; ++i) chain += " + b";
  EXPECT_NE(ErrorOf(chain).find("Code nested too deeply."), std::string::npos);
  std::string unary = "a = " + std::string(5000, '-') + "b";
  EXPECT_NE(ErrorOf(unary).find("Code nested too deeply."), std::string::npos);
  // Within the limits long code compiles.
  std::string longChain = "a = b";
  for (int i = 0; i < 1000; ++i) longChain += " + b";
  // A chain of 1000 additions stays within the limit.
  EXPECT_EQ(ErrorOf(longChain), "compiled");
}

// Chains nest to the left, as (211 (211 b c) d) for b - c - d; inside an expression = compares,
// and := assigns like =; b.c binds before unary minus; empty statements vanish and an empty
// program is a lone (-2).
TEST_F(Compile, PrecedenceAssociativityAndPostfix) {
  const struct {
    const char* text;
    const char* tree;
  } cases[] = {
      // ((1 + (2 * 3)) < 7) && b folds its constant part.
      {"a = 1 + 2 * 3 < 7 && b", "(1000 (101 -6.a (201 0 -6.b)))"},
      {"a = b - c - d", "(1000 (101 -6.a (211 (211 -6.b -6.c) -6.d)))"},
      {"a = b < c < d", "(1000 (101 -6.a (204 (204 -6.b -6.c) -6.d)))"},
      {"a = b | c << d + e * f", "(1000 (101 -6.a (217 -6.b (221 -6.c (210 -6.d (212 -6.e -6.f))))))"},
      {"a = b and c or d xor e", "(1000 (101 -6.a (216 (202 (201 -6.b -6.c) -6.d) -6.e)))"},
      {"a = -b.c", "(1000 (101 -6.a (211 (var c -6.b))))"},
      {"a = !b == c", "(1000 (101 -6.a (206 (203 -6.b) -6.c)))"},
      {"a = b = c", "(1000 (101 -6.a (101 -6.b -6.c)))"},
      {"a := b mod c div d % e", "(1000 (101 -6.a (215 (214 (215 -6.b -6.c) -6.d) -6.e)))"},
      {"other.a = global.b + self.c", "(1000 (101 -2.a (210 -5.b -1.c)))"},
      {"(b).c[1] += 2", "(1000 (102 (var c -6.b 1) 2))"},
      {"a[] = a[1, 2]", "(1000 (101 -6.a (var a -6 1 2)))"},
      {"if a b = 1", "(1000 (13 -6.a (101 -6.b 1)))"},
      {"a = 'ab' + 'cd'; b = -(2); c = ~0", "(1000 (101 -6.a 'abcd') (101 -6.b -2) (101 -6.c -1))"},
      {"{ ; } ;;", "(1000 (-1))"},
      {"", "(-2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tree(c.text), c.tree) << c.text;
}

TEST_F(Compile, LocalsAreMarkedFromTheirDeclarationOnInWalkOrder) {
  // The first a comes before the declaration and stays -6; only uses after var a become -7.
  EXPECT_EQ(Tree("a = 1; var a; a = 2"), "(1000 (101 -6.a 1) (var-decl a) (101 -7.a 2))");
  // A declaration inside a loop body makes later uses local, also after it.
  EXPECT_EQ(Tree("while (a) { var a, b c; b = 1 } c = a"),
            "(1000 (16 -6.a (1000 (var-decl a b c) (101 -7.b 1))) (101 -7.c -7.a))");
  // Locals are per compile.
  EXPECT_EQ(Tree("c = 1"), "(1000 (101 -6.c 1))");
  // A prefix written out stays; an indexed local keeps its variable node.
  EXPECT_EQ(Tree("var a; a[2] = self.a"), "(1000 (var-decl a) (101 (var a -7 2) -1.a))");
}

TEST_F(Compile, CaseLabelsWithConstantValuesAreMarked) {
  // The case 3 + 4 folds to 7 and gets kind 31, while case b keeps an expression and gets kind 27.
  EXPECT_EQ(Tree("switch (a) { case 3 + 4: case b: default: }"), "(1000 (26 -6.a (31 7) (27 -6.b) (28)))");
}

TEST_F(Compile, ConstantExpressionsBecomeConstantCode) {
  programText = "2*3";
  CCode code(programText.c_str(), true);
  ASSERT_TRUE(code.Compile("Expr"));
  // An expression that folds to one value keeps just the constant and no code.
  EXPECT_EQ(code.kind, eCodeKind_Constant);
  EXPECT_EQ(code.constant.val, 6.0);
  EXPECT_EQ(code.code, nullptr);

  // "1 2" evaluates to 1: tokens after the expression are ignored.
  EXPECT_EQ(Tree("1 2", true), "1");
  EXPECT_EQ(Tree("", true), "0");
}

TEST_F(Compile, NameBlanksBecomeUnderscoresAndRecompilingFails) {
  programText = "a = 1";
  CCode code(programText.c_str(), false);
  // Blanks and tabs in the name become underscores.
  ASSERT_TRUE(code.Compile("my event\t1"));
  EXPECT_STREQ(code.name, "my_event_1");
  CodeNode* root = code.root;
  EXPECT_FALSE(code.Compile("again"));
  // A second Compile fails with position 1 and keeps the tree built by the first.
  EXPECT_STREQ(g_LastError, "Error in code at line 1:\n   a = 1\n\nat position 1: Internal Error: Recompiling compiled code.");
  EXPECT_EQ(code.root, root);
}

TEST_F(Compile, NamesResolveToCallsConstantsAndVariables) {
  // A script hides a built-in of the same name; a name followed by a blank
  // and "(" is still a call.
  AddScript("two", "return 5");
  // The script takes the call even though the built-in two needs 2 arguments and only 1 is given.
  EXPECT_EQ(Tree("a = two (1)"), "(1000 (101 -6.a (6 1)))");
  // A resource name is a constant, also where a variable was meant.
  g_ConstantResourceFinders[eCRK_Object] = [](const char* name) { return std::string(name) == "enemy" ? 4 : -1; };
  EXPECT_EQ(Tree("enemy.a = c_red + true"), "(1000 (101 4.a 256))");
  // A resource name is a constant, so it cannot be assigned.
  EXPECT_EQ(ErrorOf("enemy = 1"), ProgramError(1, "enemy = 1", 7, "Variable name expected."));
  // Cleared so that later tests do not see the finder.
  g_ConstantResourceFinders[eCRK_Object] = nullptr;
  // One name has one id in every piece of code.
  const int32_t id = Code_Variable_Add("shared_name");
  EXPECT_EQ(Tree("shared_name = 1"), "(1000 (101 -6.shared_name 1))");
  programText = "shared_name = 2";
  CCode code(programText.c_str(), false);
  ASSERT_TRUE(code.Compile("Other"));
  // children[0] is the assignment and its first child the variable, whose op is the name's id.
  EXPECT_EQ(code.root->children[0].children[0].op, id);
}

}  // namespace
}  // namespace compiler_test
