// Base64 text of byte blocks (alphabet A-Z a-z 0-9 + /, pad '=').
#pragma once

#include <cstdint>

// Bytes needed for the text of `length` bytes, NUL included (4 per started
// group of 3, plus 1); computed in 64 bits.
int64_t Base64EncodedSize(int64_t length);

// Writes the text of `length` bytes and a terminating NUL into `destination`,
// which must hold Base64EncodedSize(length) bytes. An empty input gives "".
void Base64Encode(const void* bytes, int64_t length, char* destination);

// Decodes from the start of `text`, stopping at its end, at the first '=' or at
// the first character outside the alphabet. At most destinationSize - 1 bytes
// are written; with `terminate` a NUL follows the last byte written. Answers
// the number of decoded bytes written.
int Base64Decode(const char* text, void* destination, int destinationSize, bool terminate);
