/*
 * Reads and writes UTF-8 through a cursor that moves past each character. Codes fit in 16 bits, so
 * at most three bytes are used.
 */
#include "Base/UTF8.h"

uint16_t UTF8_Decode(const char** cursor) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
  unsigned lead = p[0];
  if (lead < 0x80) {
    *cursor += 1;
    return static_cast<uint16_t>(lead);
  }
  // The byte pair C3 A9 has bit 0x20 clear in its lead, so it is a two-byte form: 0x03 << 6 | 0x29
  // gives 0xE9.
  int length = (lead & 0x20) ? 3 : 2;
  unsigned code = (length == 3) ? (lead & 0x0F) : (lead & 0x1F);
  for (int i = 1; i < length; ++i) {
    unsigned next = p[i];
    if (next == 0) {
      // Truncated form: stop on the terminator instead of reading past it.
      *cursor += i;
      return 0;
    }
    code = (code << 6) | (next & 0x3F);
  }
  *cursor += length;
  return static_cast<uint16_t>(code);
}

uint16_t UTF8_Decode(char** cursor) {
  const char* c = *cursor;
  uint16_t code = UTF8_Decode(&c);
  *cursor += c - *cursor;
  return code;
}

void UTF8_Encode(char** cursor, uint16_t code) {
  unsigned char* p = reinterpret_cast<unsigned char*>(*cursor);
  if (code < 0x80) {
    p[0] = static_cast<unsigned char>(code);
    *cursor += 1;
  } else if (code < 0x800) {
    p[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
    p[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    *cursor += 2;
  } else {
    p[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
    p[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    p[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    *cursor += 3;
  }
}
