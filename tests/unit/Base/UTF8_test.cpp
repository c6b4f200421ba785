/*
 * Checks that UTF8_Encode and UTF8_Decode agree on code points up to 0xFFFF, each moving its
 * pointer by the form's length, and how the decoder handles a four-byte lead and a form cut short
 * by the terminator.
 */
#include "Base/UTF8.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(UTF8, EncodeAndDecodeByLength) {
  struct Case {
    uint16_t code;
    const char* bytes;
  };
  const Case cases[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFF, "\xEF\xBF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    size_t length = strlen(c.bytes);
    // The 'x' filler shows that the encoder writes only the form's bytes and no terminator, so
    // buffer[length] must still hold 'x'.
    char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    char* write = buffer;
    UTF8_Encode(&write, c.code);
    EXPECT_EQ(static_cast<size_t>(write - buffer), length);
    EXPECT_EQ(0, memcmp(buffer, c.bytes, length));
    EXPECT_EQ(buffer[length], 'x');

    const char* read = c.bytes;
    EXPECT_EQ(UTF8_Decode(&read), c.code);
    EXPECT_EQ(static_cast<size_t>(read - c.bytes), length);
  }
}

TEST(UTF8, ZeroAndUnrecognisedForms) {
  char buffer[2] = {'x', 'x'};
  char* write = buffer;
  // Zero is encoded as a single zero byte.
  UTF8_Encode(&write, 0);
  EXPECT_EQ(write, buffer + 1);
  EXPECT_EQ(buffer[0], '\0');

  // A four-byte lead is read as a three-byte form.
  const char* emoji = "\xF0\x9F\x98\x80";
  const char* read = emoji;
  EXPECT_EQ(UTF8_Decode(&read), 0x07D8);
  EXPECT_EQ(read, emoji + 3);

  // A form cut short by the terminator stops on it.
  const char* cut = "\xE2\x82";
  read = cut;
  EXPECT_EQ(UTF8_Decode(&read), 0);
  EXPECT_EQ(read, cut + 2);
  // Decoding at the terminator itself also returns 0 and still steps past it, leaving the pointer
  // one past the string's end.
  EXPECT_EQ(UTF8_Decode(&read), 0);
  EXPECT_EQ(read, cut + 3);
}

}  // namespace
