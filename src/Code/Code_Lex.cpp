// The lexer.  The text is copied into one module-wide buffer with three
// blanks and a NUL appended, so that every two-character look-ahead stays
// inside the buffer; tokens are then read one at a time from the current
// position.
#include "Code/Code_Lex.h"

#include <cstring>

namespace {

std::string g_LexText;      // the text being lexed, plus three blanks
int32_t g_LexPosition = 0;  // offset of the next character
int32_t g_LexEnd = 0;       // text length plus 3

struct Keyword {
  const char* word;
  int32_t kind;
};

// Keywords and word operators.  Words of 2 to 9 characters are compared
// with them, case-sensitively.
const Keyword kKeywords[] = {
    {"begin", eTK_Begin},   {"end", eTK_EndBlock},     {"if", eTK_If},
    {"then", eTK_Then},     {"else", eTK_Else},        {"while", eTK_While},
    {"do", eTK_Do},         {"for", eTK_For},          {"until", eTK_Until},
    {"repeat", eTK_Repeat}, {"exit", eTK_Exit},        {"break", eTK_Break},
    {"continue", eTK_Continue}, {"with", eTK_With},    {"return", eTK_Return},
    {"switch", eTK_Switch}, {"case", eTK_Case},        {"default", eTK_Default},
    {"var", eTK_Var},       {"globalvar", eTK_GlobalVar},
    {"and", eTK_LogAnd},    {"or", eTK_LogOr},         {"not", eTK_Not},
    {"div", eTK_IntDiv},    {"mod", eTK_Mod},          {"xor", eTK_LogXor},
};

struct Symbol {
  char first, second;
  int32_t kind;
};

// Two-character forms are tried before one-character forms.
const Symbol kTwoCharSymbols[] = {
    {':', '=', eTK_Assign},     {'+', '=', eTK_AssignPlus},   {'-', '=', eTK_AssignMinus},
    {'*', '=', eTK_AssignTimes}, {'/', '=', eTK_AssignDivide}, {'&', '&', eTK_LogAnd},
    {'|', '|', eTK_LogOr},      {'<', '=', eTK_LessEqual},    {'=', '=', eTK_Equal},
    {'!', '=', eTK_NotEqual},   {'<', '>', eTK_NotEqual},     {'>', '=', eTK_GreaterEqual},
    {'|', '=', eTK_AssignOr},   {'&', '=', eTK_AssignAnd},    {'^', '=', eTK_AssignXor},
    {'<', '<', eTK_ShiftLeft},  {'>', '>', eTK_ShiftRight},   {'^', '^', eTK_LogXor},
};

const Symbol kOneCharSymbols[] = {
    {'!', 0, eTK_Not},       {'%', 0, eTK_Mod},        {'&', 0, eTK_BitAnd},
    {'(', 0, eTK_Open},      {')', 0, eTK_Close},      {'*', 0, eTK_Times},
    {'+', 0, eTK_Plus},      {',', 0, eTK_Comma},      {'-', 0, eTK_Minus},
    {'.', 0, eTK_Dot},       {'/', 0, eTK_Divide},     {':', 0, eTK_Colon},
    {';', 0, eTK_Semicolon}, {'<', 0, eTK_Less},       {'=', 0, eTK_Assign},
    {'>', 0, eTK_Greater},   {'[', 0, eTK_OpenIndex},  {']', 0, eTK_CloseIndex},
    {'^', 0, eTK_BitXor},    {'{', 0, eTK_Begin},      {'|', 0, eTK_BitOr},
    {'}', 0, eTK_EndBlock},  {'~', 0, eTK_BitNot},
};

inline unsigned char At(int32_t pos) { return static_cast<unsigned char>(g_LexText[static_cast<size_t>(pos)]); }

// Bytes 0x00-0x20 and 0x80-0xFF separate tokens (outside strings), so
// letters outside ASCII act as blanks.
inline bool IsBlank(unsigned char c) { return c <= 0x20 || c >= 0x80; }
inline bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool IsHexDigit(unsigned char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Skips blanks and comments; false when the end is reached.
bool SkipBlanksAndComments() {
  for (;;) {
    while (g_LexPosition < g_LexEnd && IsBlank(At(g_LexPosition))) ++g_LexPosition;
    if (g_LexPosition >= g_LexEnd) return false;
    if (At(g_LexPosition) == '/' && At(g_LexPosition + 1) == '/') {
      // Line comment: up to and including the next line break.
      while (g_LexPosition < g_LexEnd && At(g_LexPosition) != '\r' && At(g_LexPosition) != '\n') ++g_LexPosition;
      if (g_LexPosition < g_LexEnd) ++g_LexPosition;
      continue;
    }
    if (At(g_LexPosition) == '/' && At(g_LexPosition + 1) == '*') {
      // Block comment.  The search for the closer starts at the opener's
      // slash, so "/*/" closes itself; an unclosed comment runs to the end.
      int32_t p = g_LexPosition;
      while (p + 1 < g_LexEnd && !(At(p) == '*' && At(p + 1) == '/')) ++p;
      g_LexPosition = (p + 1 < g_LexEnd) ? p + 2 : g_LexEnd;
      continue;
    }
    return true;
  }
}

}  // namespace

Token Lexer_NextToken() {
  Token token;
  if (!SkipBlanksAndComments()) {
    token.kind = eTK_End;
    token.position = g_LexEnd;
    return token;
  }
  const int32_t start = g_LexPosition;
  const unsigned char c = At(start);
  token.position = start;

  if (IsLetter(c)) {
    int32_t p = start;
    while (p < g_LexEnd && (IsLetter(At(p)) || IsDigit(At(p)))) ++p;
    token.text.assign(g_LexText, static_cast<size_t>(start), static_cast<size_t>(p - start));
    g_LexPosition = p;
    token.kind = eTK_Identifier;
    const size_t len = token.text.size();
    if (len >= 2 && len <= 9) {
      for (const Keyword& k : kKeywords) {
        if (token.text == k.word) {
          token.kind = k.kind;
          break;
        }
      }
    }
    return token;
  }

  if (IsDigit(c) || (c == '.' && IsDigit(At(start + 1)))) {
    int32_t p = start;
    bool seenPoint = false;
    while (p < g_LexEnd) {
      const unsigned char d = At(p);
      if (IsDigit(d)) {
        ++p;
      } else if (d == '.' && !seenPoint) {
        seenPoint = true;
        ++p;
      } else {
        break;
      }
    }
    token.kind = eTK_Number;
    token.text.assign(g_LexText, static_cast<size_t>(start), static_cast<size_t>(p - start));
    g_LexPosition = p;
    return token;
  }

  if (c == '$') {
    int32_t p = start + 1;
    while (p < g_LexEnd && IsHexDigit(At(p))) ++p;
    token.kind = eTK_Number;
    token.text.assign(g_LexText, static_cast<size_t>(start), static_cast<size_t>(p - start));
    g_LexPosition = p;
    return token;
  }

  if (c == '"' || c == '\'') {
    // No escapes: the string ends at the next quote of the same kind, or at
    // the end of the real text when it is never closed.
    const int32_t textEnd = g_LexEnd - 3;
    int32_t p = start + 1;
    while (p < textEnd && At(p) != c) ++p;
    token.kind = eTK_String;
    token.position = start + 1;
    token.text.assign(g_LexText, static_cast<size_t>(start + 1), static_cast<size_t>(p - start - 1));
    g_LexPosition = (p < textEnd) ? p + 1 : textEnd;
    return token;
  }

  const unsigned char next = At(start + 1);
  for (const Symbol& s : kTwoCharSymbols) {
    if (s.first == static_cast<char>(c) && s.second == static_cast<char>(next)) {
      token.kind = s.kind;
      g_LexPosition = start + 2;
      return token;
    }
  }
  for (const Symbol& s : kOneCharSymbols) {
    if (s.first == static_cast<char>(c)) {
      token.kind = s.kind;
      g_LexPosition = start + 1;
      return token;
    }
  }
  token.kind = eTK_Unknown;
  g_LexPosition = start + 1;
  return token;
}

bool Lexer_Tokenize(const char* text, TokenList* out, int32_t* errorPosition) {
  out->tokens.clear();
  if (text == nullptr) text = "";
  const size_t len = std::strlen(text);
  g_LexText.assign(text, len);
  g_LexText.append("   ");
  g_LexPosition = 0;
  g_LexEnd = static_cast<int32_t>(len + 3);
  for (;;) {
    Token token = Lexer_NextToken();
    if (token.kind == eTK_Unknown) {
      if (errorPosition != nullptr) *errorPosition = token.position;
      return false;
    }
    const bool end = token.kind == eTK_End;
    out->tokens.push_back(std::move(token));
    if (end) return true;
  }
}

void TokenList_Free(TokenList* list) {
  list->tokens.clear();
  list->tokens.shrink_to_fit();
}
