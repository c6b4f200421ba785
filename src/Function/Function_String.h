// The string built-ins (registered with the Math group) and the number
// formatting they share with other families.  Positions seen by game code
// count characters from 1; the byte functions count bytes from 1.
#pragma once

#include <string>

#include "Code/Code_Function.h"

// printf-style formatting that always uses the "C" conventions (a dot
// before the decimals), whatever locale the process has been switched to.
// The output has no length limit.
std::string String_FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// strtod in the "C" conventions; *end (when given) receives the stop point.
double String_ParseRealC(const char* text, const char** end);

// The text `string` gives for a real: "%d" of a whole value, else "%.2f".
std::string String_FromReal(double value);

void F_Real(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_String(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringFormat(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Chr(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_AnsiChar(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_Ord(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringLength(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringPos(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringCopy(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringCharAt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringByteLength(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringByteAt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringSetByteAt(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringDelete(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringInsert(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringLower(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringUpper(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringRepeat(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringLetters(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringDigits(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringLettersDigits(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringReplace(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringReplaceAll(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
void F_StringCount(CValue& result, CInstance* self, CInstance* other, int argc, CValue* args);
