// The string built-ins.  Texts are UTF-8 and every walk goes character by
// character with the lead-byte rule of UTF8_Decode; a real handed where a
// text is expected counts as a missing text.  Every text result is a string
// value, the empty string being a string value without text.
#include "Function/Function_String.h"

#include <clocale>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "Base/Common.h"
#include "Base/UTF8.h"
#include "Code/Code_Error.h"
#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"

namespace {

// The "C" locale object used for every number written or read as text.
locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// The text of a text argument; null for a real or an empty string.
const char* TextArg(const CValue& v) { return v.kind == VALUE_STRING ? v.str : nullptr; }

int32_t Whole(const CValue& v) { return Num::RoundToInt32(v.val); }

// Sets the result to a string value (null or empty: the empty string).
void SetText(CValue& result, const char* text) { result.SetString(text); }
void SetText(CValue& result, const std::string& text) { result.SetString(text.c_str()); }

// Appends the UTF-8 form of code.
void AppendCode(std::string& out, uint16_t code) {
  // Code 0 only comes from a form cut short by the terminator: nothing.
  if (code == 0) return;
  char bytes[4];
  char* cursor = bytes;
  UTF8_Encode(&cursor, code);
  out.append(bytes, static_cast<size_t>(cursor - bytes));
}

// The start of character `index` (from 0); the terminator past the end.
const char* CharAt(const char* text, int64_t index) {
  const char* p = text;
  for (int64_t i = 0; i < index && *p != '\0'; ++i) UTF8_Decode(&p);
  return p;
}

// Keeps the characters of s that `keep` accepts (all of them ASCII).
template <typename Keep>
std::string Filter(const char* s, Keep keep) {
  std::string out;
  if (s == nullptr) return out;
  const char* p = s;
  while (*p != '\0') {
    uint16_t code = UTF8_Decode(&p);
    if (code < 128 && keep(code)) out.push_back(static_cast<char>(code));
  }
  return out;
}

bool IsLetter(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint16_t c) { return c >= '0' && c <= '9'; }

// Maps each character of code 255 or less through the locale's case table;
// characters the table leaves alone keep their own bytes.
std::string MapCase(const char* s, int (*map)(int)) {
  std::string out;
  const char* p = s;
  while (*p != '\0') {
    const char* start = p;
    uint16_t code = UTF8_Decode(&p);
    if (code <= 255) {
      int mapped = map(code);
      if (mapped != code && mapped > 0 && mapped <= 0xFFFF) {
        AppendCode(out, static_cast<uint16_t>(mapped));
        continue;
      }
    }
    out.append(start, static_cast<size_t>(p - start));
  }
  return out;
}

int LowerCase(int c) { return std::tolower(c); }
int UpperCase(int c) { return std::toupper(c); }

void Replace(CValue& result, int argc, CValue* args, bool all) {
  result.SetString(nullptr);
  if (argc < 3) return;
  UTF8_Replace(&result.str, TextArg(args[0]), TextArg(args[1]), TextArg(args[2]), all);
}

}  // namespace

std::string String_FormatC(const char* format, ...) {
  locale_t previous = uselocale(CLocale());
  va_list list;
  va_start(list, format);
  va_list copy;
  va_copy(copy, list);
  int needed = std::vsnprintf(nullptr, 0, format, list);
  va_end(list);
  std::string out;
  if (needed > 0) {
    out.resize(static_cast<size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), format, copy);
    out.resize(static_cast<size_t>(needed));
  }
  va_end(copy);
  uselocale(previous);
  return out;
}

double String_ParseRealC(const char* text, const char** end) {
  char* stop = nullptr;
  double value = strtod_l(text, &stop, CLocale());
  if (end != nullptr) *end = stop;
  return value;
}

std::string String_FromReal(double value) {
  int32_t whole = Num::RoundToInt32(value);
  if (value == static_cast<double>(whole)) return String_FormatC("%d", whole);
  return String_FormatC("%.2f", value);
}

void F_Real(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 1) return;
  if (args[0].kind != VALUE_STRING) {
    result.SetReal(args[0].val);
    return;
  }
  char* ascii = UTF8_StripNonAscii(args[0].str);
  char* trimmed = nullptr;
  VCL_Trim(&trimmed, ascii);
  if (trimmed != nullptr && trimmed[0] != '\0') result.SetReal(String_ParseRealC(trimmed, nullptr));
  MemoryManager::Free(trimmed);
  MemoryManager::Free(ascii);
}

void F_String(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 1) return;
  if (args[0].kind == VALUE_STRING) {
    SetText(result, args[0].str);
    return;
  }
  SetText(result, String_FromReal(args[0].val));
}

void F_StringFormat(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 3) return;
  if (args[0].kind == VALUE_STRING) {
    SetText(result, args[0].str);
    return;
  }
  int32_t decimals = Num::TruncToInt32(args[2].val);
  int32_t width = Num::TruncToInt32(args[1].val - args[2].val);
  // A width that cannot be negated would overflow inside printf.
  if (width == INT32_MIN) width = 0;
  // The text has no length limit: a wide field or a huge number comes out
  // whole instead of being cut at a fixed buffer.
  SetText(result, String_FormatC("%*.*f", width, decimals, args[0].val));
}

void F_Chr(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 1) return;
  int32_t code = Num::TruncToInt32(args[0].val);
  char bytes[4] = {0, 0, 0, 0};
  if (code <= 127) {
    bytes[0] = static_cast<char>(code & 0x7F);
  } else if (code <= 2047) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // Always the three-byte form, even when the low 16 bits are small.
    uint32_t low = static_cast<uint32_t>(code) & 0xFFFFu;
    bytes[0] = static_cast<char>(0xE0 | (low >> 12));
    bytes[1] = static_cast<char>(0x80 | ((low >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (low & 0x3F));
  }
  SetText(result, bytes);
}

void F_AnsiChar(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 1) return;
  char bytes[2] = {static_cast<char>(Whole(args[0]) & 0xFF), 0};
  SetText(result, bytes);
}

void F_Ord(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 1) return;
  const char* s = TextArg(args[0]);
  if (s != nullptr) result.SetReal(UTF8_DecodeAt(s));
}

void F_StringLength(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc >= 1) result.SetReal(UTF8_Length(TextArg(args[0])));
}

void F_StringByteLength(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  const char* s = argc >= 1 ? TextArg(args[0]) : nullptr;
  if (s != nullptr) result.SetReal(static_cast<double>(std::strlen(s)));
}

void F_StringPos(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc >= 2) result.SetReal(UTF8_Find(TextArg(args[0]), TextArg(args[1])) + 1);
}

void F_StringCount(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc < 2) return;
  const char* sub = TextArg(args[0]);
  const char* s = TextArg(args[1]);
  if (sub == nullptr || s == nullptr || *sub == '\0' || *s == '\0') return;
  int32_t count = 0;
  // Overlapping matches count: each search restarts one byte on.
  for (const char* p = std::strstr(s, sub); p != nullptr; p = std::strstr(p + 1, sub)) ++count;
  result.SetReal(count);
}

void F_StringCopy(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc != 3 || args[0].kind != VALUE_STRING || args[1].kind != VALUE_REAL || args[2].kind != VALUE_REAL) return;
  const char* s = args[0].Text();
  int32_t index = Whole(args[1]);
  int32_t count = Whole(args[2]);
  int64_t start = index < 1 ? 0 : static_cast<int64_t>(index) - 1;
  int64_t n = count < 0 ? 0 : count;
  int64_t length = UTF8_Length(s);
  if (start + n > length) n = length - start;
  if (n < 0) {
    Error_ReportRunTimeF(false, "string_copy(%s, %d, %d): Index is out of bounds", s, index, count);
    return;
  }
  std::string out;
  const char* p = CharAt(s, start);
  for (int64_t i = 0; i < n && *p != '\0'; ++i) AppendCode(out, UTF8_Decode(&p));
  SetText(result, out);
}

void F_StringCharAt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc != 2 || args[0].kind != VALUE_STRING || args[1].kind != VALUE_REAL) return;
  int64_t n = static_cast<int64_t>(Whole(args[1])) - 1;
  if (n < 0) n = 0;
  const char* p = CharAt(args[0].Text(), n);
  if (*p == '\0') return;
  std::string out;
  AppendCode(out, UTF8_Decode(&p));
  SetText(result, out);
}

void F_StringByteAt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetReal(0.0);
  if (argc != 2 || args[0].kind != VALUE_STRING || args[1].kind != VALUE_REAL) return;
  const char* s = args[0].Text();
  int64_t length = static_cast<int64_t>(std::strlen(s));
  // An empty text has no last byte to fall back on: the answer stays 0.
  if (length == 0) return;
  int64_t i = static_cast<int64_t>(Whole(args[1])) - 1;
  if (i < 0) i = 0;
  if (i > length - 1) i = length - 1;
  result.SetReal(static_cast<signed char>(s[i]));
}

void F_StringSetByteAt(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 1 || args[0].kind != VALUE_STRING) return;
  std::string copy = args[0].Text();
  if (argc == 3 && args[1].kind == VALUE_REAL && args[2].kind == VALUE_REAL) {
    int64_t i = static_cast<int64_t>(Whole(args[1])) - 1;
    if (i < 0 || i >= static_cast<int64_t>(copy.size())) {
      Error_ReportRunTime("string_set_byte_at : index beyond end of string", false);
    } else {
      copy[static_cast<size_t>(i)] = static_cast<char>(Num::TruncToInt16(args[2].val) & 0xFF);
    }
  }
  // A zero byte written inside ends the text there, as in any C text.
  SetText(result, copy.c_str());
}

void F_StringDelete(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 3) return;
  result.SetString(TextArg(args[0]));
  UTF8_Delete(result.str, Whole(args[1]), Whole(args[2]));
  if (result.str != nullptr && result.str[0] == '\0') result.SetString(nullptr);
}

void F_StringInsert(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 3) return;
  const char* sub = TextArg(args[0]);
  // A target that is not a text counts as the empty text.
  const char* s = TextArg(args[1]);
  if (s == nullptr) s = "";
  if (sub == nullptr || *sub == '\0') {
    SetText(result, s);
    return;
  }
  int64_t p = static_cast<int64_t>(Whole(args[2])) - 1;
  std::string out;
  const char* split = s;
  if (p >= 0) {
    // Re-encode the first p characters (p lowered to the character count).
    const char* c = s;
    for (int64_t i = 0; i < p && *c != '\0'; ++i) AppendCode(out, UTF8_Decode(&c));
    split = c;
  }
  out += sub;
  while (*split != '\0') AppendCode(out, UTF8_Decode(&split));
  SetText(result, out);
}

void F_StringLower(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 1 || args[0].kind != VALUE_STRING) return;
  SetText(result, MapCase(args[0].Text(), LowerCase));
}

void F_StringUpper(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 1 || args[0].kind != VALUE_STRING) return;
  SetText(result, MapCase(args[0].Text(), UpperCase));
}

void F_StringRepeat(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 2) return;
  const char* s = TextArg(args[0]);
  int32_t n = Whole(args[1]);
  if (s == nullptr || *s == '\0' || n <= 0) return;
  size_t length = std::strlen(s);
  // A text is at most 2^31 - 2 bytes (the memory manager's sizes are
  // 32-bit); a repetition past that gives the empty string.
  if (length * static_cast<size_t>(n) >= static_cast<size_t>(INT32_MAX)) return;
  std::string out;
  out.reserve(length * static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out.append(s, length);
  SetText(result, out);
}

void F_StringLetters(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 1 || args[0].kind != VALUE_STRING) return;
  SetText(result, Filter(args[0].Text(), IsLetter));
}

void F_StringDigits(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc != 1 || args[0].kind != VALUE_STRING) return;
  SetText(result, Filter(args[0].Text(), IsDigit));
}

void F_StringLettersDigits(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  result.SetString(nullptr);
  if (argc < 1 || args[0].kind != VALUE_STRING) return;
  SetText(result, Filter(args[0].Text(), [](uint16_t c) { return IsLetter(c) || IsDigit(c); }));
}

void F_StringReplace(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Replace(result, argc, args, false);
}

void F_StringReplaceAll(CValue& result, CInstance*, CInstance*, int argc, CValue* args) {
  Replace(result, argc, args, true);
}
