// Small text helpers shared across the system: joining texts into one owned
// text, trimmed copies, and the '#' line-break rewrite of shown texts.
// Texts are NUL-terminated UTF-8 byte strings owned by the memory manager.
#pragma once

#include <cstdint>

// Joins the sources that are neither null nor empty into dest, which is
// resized to fit (dest must be null or a memory-manager block).  Returns the
// resized block, or null when nothing was given, in which case dest is left
// as it was.  dest may appear among the sources only as s1, the usual form
// being  dest = Common_Concat(dest, dest, more, ...).
char* Common_Concat(char* dest, const char* s1, const char* s2 = nullptr, const char* s3 = nullptr,
                    const char* s4 = nullptr, const char* s5 = nullptr, const char* s6 = nullptr,
                    const char* s7 = nullptr, const char* s8 = nullptr, const char* s9 = nullptr,
                    const char* s10 = nullptr);

// Replaces the text in *dest by a copy of src without its leading and
// trailing blanks: every byte that is 32 or less as a signed 8-bit value
// counts as one (control characters, the blank and all bytes of multi-byte
// characters).  A null src frees *dest and leaves null there; an all-blank
// src gives a new empty text.  The block already in *dest is reused when it
// is large enough.
void VCL_Trim(char** dest, const char* src);

// Rewrites the text in place for display: '#' becomes a carriage return and
// "\#" a literal '#'.  Returns the number of characters in the rewritten
// text; 0 for null.
int ReplaceHashNewlines(char* text);

// Writes value in radix 2..36 (digits "0-9a-z", "-" for a negative value)
// into buffer and returns it; another radix gives the empty text.  34 bytes
// always suffice.
char* IntToString(int32_t value, char* buffer, int32_t radix);
