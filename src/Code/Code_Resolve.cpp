// Name resolution: literals become constant values and every identifier a
// call, a constant or a variable id.
#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Constant.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Phase.h"
#include "Variable/Code_Variable.h"

// A null text gives 0.0; digits accumulate in long double and are narrowed to double only on
// return. For example "$1F" gives 1*16+15 = 31.
double Code_NumberValue(const char* text) {
  long double value = 0.0L;
  if (text == nullptr) return 0.0;
  if (text[0] == '$') {
    // Any character that is not a hexadecimal letter counts its code minus
    // the code of 0; the lexer only lets digits through.
    for (const char* p = text + 1; *p != '\0'; ++p) {
      const char c = *p;
      int digit;
      if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        digit = c - '0';
      }
      value = value * 16.0L + static_cast<long double>(digit);
    }
    return static_cast<double>(value);
  }
  bool afterPoint = false;
  long double scale = 1.0L;
  // "2.5" gives 2 before the point, then scale 0.1 and 2 + 0.5 = 2.5; any further point is skipped
  // because afterPoint stays set.
  for (const char* p = text; *p != '\0'; ++p) {
    const char c = *p;
    if (c == '.') {
      afterPoint = true;
      continue;
    }
    const int digit = c - '0';
    if (!afterPoint) {
      value = value * 10.0L + static_cast<long double>(digit);
    } else {
      scale /= 10.0L;
      value += scale * static_cast<long double>(digit);
    }
  }
  return static_cast<double>(value);
}

// Clears the error latch so that only errors reported during this call stop it; the output gets
// one slot per input token, copying position and kind so that other lexer kinds pass through
// unchanged.
bool Code_ResolveNames(CCode* code, const TokenList& tokens, ResolvedTokenList* out) {
  g_ErrorLatch = 0;
  out->tokens.clear();
  out->tokens.resize(tokens.tokens.size());
  const int32_t count = tokens.count();
  for (int32_t i = 0; i < count; ++i) {
    const Token& t = tokens.tokens[static_cast<size_t>(i)];
    ResolvedToken& r = out->tokens[static_cast<size_t>(i)];
    r.position = t.position;
    r.kind = t.kind;
    switch (t.kind) {
      case eTK_Number:
        r.kind = eRT_Constant;
        r.value.SetReal(Code_NumberValue(t.text.c_str()));
        break;
      case eTK_String:
        r.kind = eRT_Constant;
        r.value.kind = VALUE_STRING;
        r.value.SetString(t.text.c_str());
        break;
      case eTK_Identifier: {
        // An identifier is a call only when the next token opens parentheses, so the last token is
        // never one; calls are looked up only as functions.
        const bool isCall = i + 1 < count && tokens.tokens[static_cast<size_t>(i + 1)].kind == eTK_Open;
        if (isCall) {
          int32_t id = -1;
          if (Code_Function_Find(t.text.c_str(), &id)) {
            r.kind = eRT_Call;
            r.id = id;
          } else {
            r.kind = eRT_Unresolved;
            r.id = -1;
            std::string message = "Unknown function or script: " + t.text;
            code->ReportError(t.position, message.c_str());
          }
        } else if (Code_Constant_Find(t.text.c_str(), &r.value)) {
          r.kind = eRT_Constant;
        } else {
          r.kind = eRT_Variable;
          r.id = Code_Variable_Id(t.text.c_str());
        }
        break;
      }
      default:
        break;
    }
    // Stops at the first token whose resolution reported an error, leaving later slots at their
    // defaults.
    if (g_ErrorLatch) return false;
  }
  return true;
}
