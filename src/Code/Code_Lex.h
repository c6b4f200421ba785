// The lexer: the first phase of compiling code text.  It turns the text into
// a list of tokens, each with its kind, its text where the text matters
// (identifiers, numbers, strings, keywords) and its character position,
// which every later error message names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Token kinds.  The operator kinds are the operator codes of the value
// operators, and the assignment kinds are the operator field of assignment
// nodes.
enum : int32_t {
  eTK_End = -2,
  eTK_Unknown = -1,
  eTK_Identifier = 0,
  eTK_Number = 1,
  eTK_String = 2,
  eTK_Begin = 11,  // begin and {
  eTK_EndBlock = 12,  // end and }
  eTK_If = 13,
  eTK_Then = 14,
  eTK_Else = 15,
  eTK_While = 16,
  eTK_Do = 17,
  eTK_For = 18,
  eTK_Until = 19,
  eTK_Repeat = 20,
  eTK_Exit = 21,
  eTK_Break = 22,
  eTK_Continue = 23,
  eTK_With = 24,
  eTK_Return = 25,
  eTK_Switch = 26,
  eTK_Case = 27,
  eTK_Default = 28,
  eTK_Var = 29,
  eTK_GlobalVar = 30,
  eTK_Assign = 101,  // = and :=
  eTK_AssignPlus = 102,
  eTK_AssignMinus = 103,
  eTK_AssignTimes = 104,
  eTK_AssignDivide = 105,
  eTK_Open = 106,
  eTK_Close = 107,
  eTK_Semicolon = 108,
  eTK_Comma = 109,
  eTK_OpenIndex = 110,
  eTK_CloseIndex = 111,
  eTK_Dot = 112,
  eTK_Colon = 113,
  eTK_AssignOr = 114,
  eTK_AssignAnd = 115,
  eTK_AssignXor = 116,
  eTK_LogAnd = 201,
  eTK_LogOr = 202,
  eTK_Not = 203,
  eTK_Less = 204,
  eTK_LessEqual = 205,
  eTK_Equal = 206,
  eTK_NotEqual = 207,
  eTK_GreaterEqual = 208,
  eTK_Greater = 209,
  eTK_Plus = 210,
  eTK_Minus = 211,
  eTK_Times = 212,
  eTK_Divide = 213,
  eTK_IntDiv = 214,
  eTK_Mod = 215,
  eTK_LogXor = 216,
  eTK_BitOr = 217,
  eTK_BitAnd = 218,
  eTK_BitXor = 219,
  eTK_BitNot = 220,
  eTK_ShiftLeft = 221,
  eTK_ShiftRight = 222,
};

struct Token {
  int32_t kind = eTK_End;
  std::string text;  // the word, the number's characters or the string's contents
  int32_t position = 0;  // 0-based character offset in the code text
};

struct TokenList {
  std::vector<Token> tokens;
  int32_t count() const { return static_cast<int32_t>(tokens.size()); }
};

// Reads the next token of the text held by the module's lexer buffer.
// Exposed for the tokenizer below and for tests.
Token Lexer_NextToken();

// Lexes a whole NUL-terminated text.  Returns false with the position of the
// first character that starts no token; the list then holds the tokens read
// before it.  CCode::Tokenize reports that failure as "Unexpected symbol.".
bool Lexer_Tokenize(const char* text, TokenList* out, int32_t* errorPosition);

void TokenList_Free(TokenList* list);
