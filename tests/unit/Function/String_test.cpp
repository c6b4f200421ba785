/*
 * Tests the UTF-8 helpers directly, then the string built-ins that InitMathFunctions registers.
 * The helper tests collect allocated results with Take, which copies the text and then frees it
 * through MemoryManager; a null result stands for the empty text. The built-in tests run tables of
 * name, arguments, expected value and reported message through CallWith. The last test switches
 * the process to a German locale to check that numbers still print and parse with a dot.
 */
#include <clocale>
#include <cstdlib>

#include "BuiltinTest.h"
#include "Base/UTF8.h"
#include "Function/Function_Math.h"
#include "Platform/MemoryManager.h"

namespace {

// --- UTF-8 walks ---------------------------------------------------------------

std::string Take(char* text) {
  // A null result becomes the empty string, and the buffer is freed only after it has been copied.
  std::string out = text != nullptr ? text : "";
  MemoryManager::Free(text);
  return out;
}

TEST(UTF8Text, LengthCompareAndFind) {
  // The two-byte é counts as one character, so the five-letter word has length 5, and null text
  // has length 0.
  EXPECT_EQ(UTF8_Length("h\xC3\xA9llo"), 5);
  EXPECT_EQ(UTF8_Length(nullptr), 0);
  // Stray continuation bytes lead two-byte forms, 0xF0 a three-byte form;
  // a form cut short by the terminator still counts once and stops there.
  EXPECT_EQ(UTF8_Length("\x80" "a" "\xF0" "bc"), 2);
  EXPECT_EQ(UTF8_Length("ab\xE2\x82"), 3);
  EXPECT_EQ(UTF8_DecodeAt("\xE2\x82\xAC"), 0x20AC);

  // Compare returns the difference of the first code points that differ. When one text ends first,
  // its terminator counts as 0, so "ab" against "abc" gives -'c'.
  EXPECT_EQ(UTF8_Compare("abc", "abc"), 0);
  EXPECT_EQ(UTF8_Compare("abd", "abc"), 1);
  EXPECT_EQ(UTF8_Compare("ab", "abc"), -'c');
  EXPECT_EQ(UTF8_Compare("\xC3\xA9", "e"), 0xE9 - 'e');
  EXPECT_EQ(UTF8_CompareN("abcX", "abcY", 3), 0);

  // Find returns a 0-based character index, not a byte offset: 'l' in the word with é is at 2. An
  // empty needle, null text or a needle longer than the text gives -1.
  EXPECT_EQ(UTF8_Find("lo", "hello"), 3);
  EXPECT_EQ(UTF8_Find("l", "h\xC3\xA9llo"), 2);
  EXPECT_EQ(UTF8_Find("xyz", "hello"), -1);
  EXPECT_EQ(UTF8_Find("", "hello"), -1);
  EXPECT_EQ(UTF8_Find("a", nullptr), -1);
  EXPECT_EQ(UTF8_Find("lol", "hel"), -1);
}

TEST(UTF8Text, SubstringDeleteReplaceStrip) {
  char* holder = nullptr;
  // Start and length count characters, so start 1 and length 2 take é and l. Starting at the end,
  // or taking length 0, leaves the holder null.
  UTF8_Substring(&holder, "h\xC3\xA9llo", 1, 2);
  EXPECT_EQ(std::string(holder), "\xC3\xA9l");
  UTF8_Substring(&holder, "abc", 3, 1);
  EXPECT_EQ(holder, nullptr);
  UTF8_Substring(&holder, "abc", 0, 0);
  EXPECT_EQ(holder, nullptr);

  char text[] = "a\xC3\xA9" "bcd";
  // Deletes in place with a 1-based position: 2, 2 removes é and b. Position 0 changes nothing,
  // and a count past the end cuts the rest.
  UTF8_Delete(text, 2, 2);
  EXPECT_STREQ(text, "acd");
  UTF8_Delete(text, 0, 1);
  EXPECT_STREQ(text, "acd");
  UTF8_Delete(text, 2, 99);
  EXPECT_STREQ(text, "a");

  char* out = nullptr;
  // true replaces every occurrence.
  UTF8_Replace(&out, "a\xC3\xA9" "a\xC3\xA9", "\xC3\xA9", "xy", true);
  EXPECT_EQ(Take(out), "axyaxy");
  out = nullptr;
  UTF8_Replace(&out, "aaa", "aa", "a", true);  // replaced text is not searched again
  EXPECT_EQ(Take(out), "aa");
  out = nullptr;
  // An empty source leaves the output null.
  UTF8_Replace(&out, "", "a", "b", true);
  EXPECT_EQ(out, nullptr);

  // Multi-byte forms are dropped and ASCII kept. Text with no ASCII at all gives null.
  EXPECT_EQ(Take(UTF8_StripNonAscii("\xC3\xA9" "3.5\xE2\x82\xAC")), "3.5");
  EXPECT_EQ(UTF8_StripNonAscii("\xC3\xA9"), nullptr);
}

// --- The string built-ins --------------------------------------------------------

class StringBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitMathFunctions();
  }
};

struct TextCase {
  // The built-in's name, passed to CallWith.
  const char* name;
  std::vector<CValue> args;
  std::string expected;
  std::string message;  // the run-time error reported, "" for none
};

TEST_F(StringBuiltins, TextResults) {
  const char* he = "h\xC3\xA9llo";
  const TextCase cases[] = {
      {"string_char_at", {S(he), R(2)}, "\xC3\xA9", ""},
      {"string_char_at", {S("abc"), R(0)}, "a", ""},
      {"string_char_at", {S("abc"), R(4)}, "", ""},
      {"string_char_at", {R(5), R(1)}, "", ""},
      {"string_copy", {S("abc"), R(4), R(1)}, "", ""},
      {"string_copy", {S("abc"), R(5), R(1)}, "", "string_copy(abc, 5, 1): Index is out of bounds"},
      {"string_copy", {S("abcdef"), R(0), R(2)}, "ab", ""},
      {"string_copy", {S("abcdef"), R(5), R(10)}, "ef", ""},
      {"string_copy", {S(he), R(2), R(3)}, "\xC3\xA9ll", ""},
      {"string_copy", {S("abc"), R(2), R(-1)}, "", ""},
      {"string_delete", {S("abcdef"), R(3), R(2)}, "abef", ""},
      {"string_delete", {S("abcdef"), R(3), R(0)}, "abcdef", ""},
      {"string_delete", {S("abcdef"), R(0), R(2)}, "abcdef", ""},
      {"string_delete", {S("abcdef"), R(5), R(10)}, "abcd", ""},
      {"string_delete", {S(he), R(2), R(1)}, "hllo", ""},
      {"string_insert", {S("X"), S("abc"), R(0)}, "Xabc", ""},
      {"string_insert", {S("X"), S("abc"), R(2)}, "aXbc", ""},
      {"string_insert", {S("X"), S("abc"), R(99)}, "abcX", ""},
      {"string_insert", {S("X"), S(he), R(3)}, "h\xC3\xA9Xllo", ""},
      {"string_insert", {S(""), S("abc"), R(1)}, "abc", ""},
      {"string_insert", {S("X"), R(0), R(1)}, "X", ""},
      {"string_replace_all", {S("aaa"), S("a"), S("b")}, "bbb", ""},
      {"string_replace_all", {S("abab"), S("ab"), S("")}, "", ""},
      {"string_replace", {S("abab"), S("ab"), S("x")}, "xab", ""},
      {"string_replace", {S("abc"), S(""), S("x")}, "abc", ""},
      {"string_set_byte_at", {S("abc"), R(2), R(65)}, "aAc", ""},
      {"string_set_byte_at", {S("abc"), R(4), R(65)}, "abc", "string_set_byte_at : index beyond end of string"},
      {"string_set_byte_at", {S("abc"), R(0), R(65)}, "abc", "string_set_byte_at : index beyond end of string"},
      {"string_set_byte_at", {S("abc"), R(1), R(40000)}, "", ""},  // out of the 16-bit range: byte 0
      {"string_set_byte_at", {S("abc"), R(1), R(321)}, "Abc", ""},  // low 8 bits of 0x141
      {"string_lower", {S("H\xC3\x89LLo W")}, "h\xC3\x89llo w", ""},
      {"string_upper", {S("abc\xC3\xA9")}, "ABC\xC3\xA9", ""},
      {"string_lower", {R(5)}, "", ""},
      {"string_repeat", {S("ab"), R(3)}, "ababab", ""},
      {"string_repeat", {S("ab"), R(0)}, "", ""},
      {"string_repeat", {S("ab"), R(2.5)}, "abab", ""},
      {"string_letters", {S("a1-B2\xC3\xA9z")}, "aBz", ""},
      {"string_digits", {S("a1-B2\xC3\xA9z9")}, "129", ""},
      {"string_lettersdigits", {S("a1-B2\xC3\xA9")}, "a1B2", ""},
      {"string_digits", {R(12)}, "", ""},
      {"chr", {R(65)}, "A", ""},
      {"chr", {R(233)}, "\xC3\xA9", ""},
      {"chr", {R(65601)}, "\xE0\x81\x81", ""},
      {"chr", {R(0x20AC)}, "\xE2\x82\xAC", ""},
      {"chr", {R(0)}, "", ""},
      {"chr", {R(-191)}, "A", ""},
      {"ansi_char", {R(233)}, "\xE9", ""},
      {"ansi_char", {R(256)}, "", ""},
      {"string", {R(2.5)}, "2.50", ""},
      {"string", {R(3)}, "3", ""},
      {"string", {R(1e10)}, "10000000000.00", ""},
      {"string", {R(-0.0)}, "0", ""},
      {"string", {R(-2147483648.0)}, "-2147483648", ""},
      {"string", {R(0.125)}, "0.12", ""},
      {"string", {S("text")}, "text", ""},
      {"string_format", {R(12.345), R(6), R(1)}, " 12.3", ""},
      {"string_format", {R(3.14159), R(2), R(2)}, "3.14", ""},
      {"string_format", {R(7), R(10), R(3)}, "  7.000", ""},
      {"string_format", {S("as is"), R(8), R(3)}, "as is", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " -> " + c.expected);
    CValue v = CallWith(c.name, c.args);
    // Every row must yield a string, even those whose input was a real.
    EXPECT_EQ(v.kind, VALUE_STRING);
    EXPECT_EQ(std::string(v.Text()), c.expected);
    EXPECT_EQ(Reported(), c.message);
  }
}

TEST_F(StringBuiltins, NumberResults) {
  const char* he = "h\xC3\xA9llo";
  struct Case {
    const char* name;
    std::vector<CValue> args;
    double expected;
  };
  const Case cases[] = {
      {"string_length", {S(he)}, 5},
      {"string_length", {R(12)}, 0},
      {"string_byte_length", {S(he)}, 6},
      {"string_byte_length", {R(12)}, 0},
      {"string_pos", {S("lo"), S("hello")}, 4},
      {"string_pos", {S(""), S("hello")}, 0},
      {"string_pos", {S("llo"), S(he)}, 3},
      {"string_count", {S("aa"), S("aaaa")}, 3},
      {"string_count", {S("x"), S("")}, 0},
      {"string_byte_at", {S("\xC3\xA9"), R(1)}, -61},
      {"string_byte_at", {S("abc"), R(-4)}, 'a'},
      {"string_byte_at", {S("abc"), R(40)}, 'c'},
      {"string_byte_at", {S(""), R(1)}, 0},
      {"ord", {S("")}, 0},
      {"ord", {S("\xC3\xA9t\xC3\xA9")}, 233},
      {"ord", {R(65)}, 0},
      {"real", {S("  12.5 ")}, 12.5},
      {"real", {S("\xC3\xA9" "3")}, 3},
      {"real", {S("12abc")}, 12},
      {"real", {S("-1e3")}, -1000},
      {"real", {S("")}, 0},
      {"real", {S("abc")}, 0},
      {"real", {R(4.25)}, 4.25},
  };
  for (const Case& c : cases) {
    CValue v = CallWith(c.name, c.args);
    EXPECT_EQ(v.kind, VALUE_REAL) << c.name;
    EXPECT_EQ(v.val, c.expected) << c.name << " case " << (&c - cases);
  }
}

TEST_F(StringBuiltins, FormattedNumbersHaveNoLengthLimit) {
  // A fixed-point 1e300 has 301 integer digits, and the result is not cut to any buffer size.
  std::string text = Text("string_format", {R(1e300), R(2), R(2)});
  EXPECT_EQ(text.size(), 304u);  // 301 digits, the point and two decimals
  EXPECT_EQ(text.substr(text.size() - 3), ".00");
  EXPECT_EQ(Text("string_format", {R(1.5), R(302), R(2)}).size(), 300u);
}

TEST_F(StringBuiltins, BrokenTextNeverReadsPastItsEnd) {
  // A final lead byte that promises more bytes than remain.
  EXPECT_EQ(Real("string_length", {S("ab\xE2")}), 3.0);
  EXPECT_EQ(Text("string_upper", {S("ab\xE2")}), "AB\xE2");
  // Stops before the cut lead byte, so copying five characters from position 1 gives only "ab".
  EXPECT_EQ(Text("string_copy", {S("ab\xE2"), R(1), R(5)}), "ab");
  // The cut lead byte is dropped and X is appended after "a".
  EXPECT_EQ(Text("string_insert", {S("X"), S("a\xC3"), R(5)}), "aX");
  EXPECT_EQ(Text("string_char_at", {S("a\xC3"), R(2)}), "");
}

// Numbers always print and parse with a dot, whatever the process locale:
// here German, with its decimal comma (the system's, or the one the build
// compiled for the tests).
TEST_F(StringBuiltins, NumbersIgnoreTheProcessLocale) {
  // Falls back to the locales the build made, found through LOCPATH, when the system has no German
  // locale.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    const std::string locales = TestLocales();
    ASSERT_FALSE(locales.empty()) << "the build made no test locales: is the locales package installed?";
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  }
  // Makes sure the process really uses a decimal comma, so passing the checks below shows the
  // locale is ignored.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  EXPECT_EQ(Text("string", {R(2.5)}), "2.50");
  EXPECT_EQ(Text("string_format", {R(12.345), R(6), R(1)}), " 12.3");
  EXPECT_EQ(Real("real", {S("12.5")}), 12.5);
  // Puts back the C locale and removes LOCPATH, so later tests run as before.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

}  // namespace
