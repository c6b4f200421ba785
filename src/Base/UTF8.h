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
