// The compile driver: code text to tokens, resolved tokens, a code tree,
// the tree pass, and, while the virtual machine is in use, bytecode.  Also
// the tree interpreter's entry for Code_Execute.
#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Gen.h"
#include "Code/Code_Interpreter.h"
#include "Code/Code_Lex.h"
#include "Code/Code_Phase.h"
#include "Code/VMBuffer.h"
#include "Platform/MemoryManager.h"

namespace {

// Installed as g_CodeReleaseTree; deleting the root frees the whole tree.
void ReleaseTree(CodeNode* root) { delete root; }

// A null result is written to a scratch value. An expression succeeds only on a normal result, a
// block unless it ended in an error, and an empty program always succeeds.
bool InterpretTree(CCode* code, CInstance* self, CInstance* other, CValue* result) {
  CValue scratch;
  CValue* out = result != nullptr ? result : &scratch;
  TreeContext context(self, other, code);
  const CodeNode* root = code->root;
  if (code->kind == eCodeKind_Expression) return context.EvalExpression(root, out) == eTR_Normal;
  if (root->kind == eCN_EmptyProgram) return true;
  if (root->kind == eCN_Block) return context.RunBlock(root, out) != eTR_Error;
  code->ReportError(0, "This is not a program.");
  return false;
}

// Runs on every compile, so once any text has been compiled both Code_Execute's tree path and the
// destructor's tree release have their hooks.
void InstallHooks() {
  g_CodeReleaseTree = ReleaseTree;
  g_CodeInterpretTree = InterpretTree;
}

// Reuses previous when it has room, otherwise frees it and allocates len + 1 bytes.
char* CopyName(char* previous, const char* name) {
  const size_t len = std::strlen(name);
  char* copy = previous;
  if (copy == nullptr || MemoryManager::GetSize(copy) < static_cast<int>(len + 1)) {
    if (copy != nullptr) MemoryManager::Free(copy);
    copy = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
  }
  std::memcpy(copy, name, len + 1);
  // Blanks become "_" so the name reads as one word in reports.
  for (char* p = copy; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') *p = '_';
  }
  return copy;
}

}  // namespace

bool CCode::Compile(const char* compileName) {
  InstallHooks();
  // The name is set before the recompile check, so even a refused recompile renames the object.
  name = CopyName(name, compileName != nullptr ? compileName : "");
  if (compiled) {
    ReportError(0, "Internal Error: Recompiling compiled code.");
    return false;
  }

  TokenList tokens;
  ResolvedTokenList resolved;
  CodeNode* tree = new CodeNode();
  bool ok = false;
  // Each stage breaks out to the shared cleanup below, which frees the token lists whether or not
  // the stages succeeded.
  do {
    Error_ClearLatch();
    int32_t errorPosition = 0;
    if (!Lexer_Tokenize(text, &tokens, &errorPosition)) {
      ReportError(errorPosition, "Unexpected symbol.");
      break;
    }
    if (!Code_ResolveNames(this, tokens, &resolved)) break;
    const bool parsed = kind == eCodeKind_Program ? Code_ParseProgram(this, resolved, tree)
                                                  : Code_ParseExpressionText(this, resolved, tree);
    if (!parsed) break;
    if (!Code_MarkTree(this, tree)) break;
    ok = true;
  } while (false);
  TokenList_Free(&tokens);
  resolved.tokens.clear();
  // On failure the tree is deleted and root, kind and compiled stay as they were.
  if (!ok) {
    delete tree;
    return false;
  }

  root = tree;
  // An expression that folds to a constant becomes constant kind, which Code_Execute answers from
  // constant without running anything.
  if (kind == eCodeKind_Expression && root->kind == eCN_Constant) {
    kind = eCodeKind_Constant;
    constant.Copy(root->value);
  }
  compiled = 1;

  if (g_UseVM) {
    // The source is copied so sourceText stays valid after the caller's text goes away; the VM run
    // is handed sourceText.
    const size_t len = std::strlen(text);
    if (ownedSourceText != nullptr) MemoryManager::Free(ownedSourceText);
    ownedSourceText = static_cast<char*>(MEM_ALLOC(static_cast<int>(len + 1), false));
    std::memcpy(ownedSourceText, text, len + 1);
    sourceText = ownedSourceText;

    CodeGen gen;
    gen.InitTypes();
    gen.Init(16, 16);
    // For constant kind neither generator runs.
    if (kind == eCodeKind_Program) {
      gen.Program(root);
    } else if (kind == eCodeKind_Expression) {
      gen.Expression(root);
    }
    delete code;
    delete debugInfo;
    gen.Finish(&code, &debugInfo);
    gen.FreeTypes();
    // An empty buffer is dropped so code stays null and Code_ExecuteOnVM skips the VM call.
    if (code->size == 0) {
      delete code;
      code = nullptr;
    } else {
      code->AssignAddress(0);
    }
  }
  return true;
}
