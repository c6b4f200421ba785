// One- to three-byte UTF-8 reading and writing on a moving text cursor.
// Characters are 16-bit codes: the four-byte form is not recognised, its lead
// byte is read as the start of a three-byte form.
#pragma once

#include <cstdint>

// Reads one character at *cursor and advances the cursor past it.  A byte
// below 0x80 is one character; a lead byte with bit 0x20 set starts a
// three-byte form, any other lead byte a two-byte form.  A form cut short by
// the terminating NUL reads as the end of the text (code 0) and leaves the
// cursor on that NUL, so the reader never runs past the terminator.
uint16_t UTF8_Decode(const char** cursor);
uint16_t UTF8_Decode(char** cursor);

// Writes the code at *cursor as UTF-8 (one byte below 0x80, two below 0x800,
// else three) and advances the cursor.  Code 0 writes one zero byte.
void UTF8_Encode(char** cursor, uint16_t code);

// --- Text walks shared by the string built-ins, fonts and text input -------
// Every walk below uses the lead-byte rule of UTF8_Decode and stops at the
// terminating NUL.  Character positions count characters, not bytes.  Texts
// handed back through a holder are memory-manager blocks (null stands for
// the empty text).

// Number of characters in text; 0 for null.
int32_t UTF8_Length(const char* text);
// The code of the character that starts at text, without moving.
uint16_t UTF8_DecodeAt(const char* text);
// Compares character codes; the first differing pair answers code(a) -
// code(b), a finished text supplying 0.  Null reads as the empty text.
int32_t UTF8_Compare(const char* a, const char* b);
// The same over at most n characters.
int32_t UTF8_CompareN(const char* a, const char* b, int32_t n);
// Character index (from 0) of the first place where needle occurs in
// haystack; -1 when it does not, or when either text is null or empty.
int32_t UTF8_Find(const char* needle, const char* haystack);
// Replaces *holder by characters start .. start + count - 1 of text, encoded
// again; the empty text (null) when start is not below the character count
// or count is 0 or less.
void UTF8_Substring(char** holder, const char* text, int32_t start, int32_t count);
// Deletes count characters from position (counted from 1) in place; nothing
// happens for a position outside the text or a count of 0 or less.
void UTF8_Delete(char* text, int32_t position, int32_t count);
// Appends to *holder the source with the first (or, with all, every)
// occurrence of pattern replaced by replacement (null: nothing).  Replaced
// text is never searched again.  A null or empty source leaves the holder
// untouched; a null or empty pattern copies the source.
void UTF8_Replace(char** holder, const char* source, const char* pattern, const char* replacement, bool all);
// A new text holding only the characters of code below 128; null for a null
// or empty text (and when nothing is left).
char* UTF8_StripNonAscii(const char* text);
