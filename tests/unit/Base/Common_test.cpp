#include "Base/Common.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/MemoryManager.h"

namespace {

char* NewText(const char* text, int size = 0) {
  int length = static_cast<int>(strlen(text));
  char* block = static_cast<char*>(MEM_ALLOC(size > length ? size : length + 1, true));
  memcpy(block, text, length + 1);
  return block;
}

TEST(CommonConcat, JoinsKeptSourcesIntoNewText) {
  int64_t before = MemoryManager::TotalBytes();
  char* joined = Common_Concat(nullptr, nullptr, "abc", nullptr, "", "de");
  ASSERT_NE(joined, nullptr);
  EXPECT_STREQ(joined, "abcde");
  EXPECT_TRUE(MemoryManager::IsOwnBlock(joined));
  EXPECT_EQ(MemoryManager::GetSize(joined), 6);

  // All ten slots are used in order.
  char* ten = Common_Concat(nullptr, "1", "2", "3", "4", "5", "6", "7", "8", "9", "10");
  EXPECT_STREQ(ten, "12345678910");

  MemoryManager::Free(joined);
  MemoryManager::Free(ten);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST(CommonConcat, NothingToJoinGivesNullAndKeepsDest) {
  char* dest = NewText("keep");
  EXPECT_EQ(Common_Concat(dest, nullptr, "", nullptr), nullptr);
  EXPECT_EQ(Common_Concat(nullptr, nullptr), nullptr);
  EXPECT_STREQ(dest, "keep");
  MemoryManager::Free(dest);
}

TEST(CommonConcat, AppendsToDestPassedAsFirstSource) {
  int64_t before = MemoryManager::TotalBytes();
  char* dest = NewText("ab");
  dest = Common_Concat(dest, dest, "cd");
  EXPECT_STREQ(dest, "abcd");
  EXPECT_EQ(MemoryManager::GetSize(dest), 5);

  // The usual way numbered names are built; the old block is released.
  dest = Common_Concat(dest, dest, "_", "42");
  EXPECT_STREQ(dest, "abcd_42");

  // A dest that is not among the sources is simply overwritten.
  dest = Common_Concat(dest, "x");
  EXPECT_STREQ(dest, "x");
  MemoryManager::Free(dest);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST(VCLTrim, KeepsTextBetweenFirstAndLastNonBlankByte) {
  struct Case {
    const char* src;
    const char* expected;
  };
  const Case cases[] = {
      {"  x y \t", "x y"},
      {"   ", ""},
      {"", ""},
      {"\r\n\x01x\x1F", "x"},
      {"plain", "plain"},
      // Bytes of 128 and above are blanks at either end, so a multi-byte
      // letter there is cut off; inside the text it stays.
      {"\xC3\xA9t\xC3\xA9", "t"},
      {" a\xC3\xA9" "b ", "a\xC3\xA9" "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    char* dest = nullptr;
    VCL_Trim(&dest, c.src);
    ASSERT_NE(dest, nullptr);
    EXPECT_STREQ(dest, c.expected);
    EXPECT_TRUE(MemoryManager::IsOwnBlock(dest));
    MemoryManager::Free(dest);
  }
}

TEST(VCLTrim, NullSourceFreesDest) {
  int64_t before = MemoryManager::TotalBytes();
  char* dest = NewText("old");
  VCL_Trim(&dest, nullptr);
  EXPECT_EQ(dest, nullptr);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST(VCLTrim, ReusesLargeEnoughBlockElseReplacesIt) {
  int64_t before = MemoryManager::TotalBytes();
  char* dest = NewText("", 16);
  char* block = dest;
  VCL_Trim(&dest, "  hello  ");
  EXPECT_EQ(dest, block);
  EXPECT_STREQ(dest, "hello");

  // Trimming a text in place: the source lies in the very block.
  VCL_Trim(&dest, dest);
  EXPECT_STREQ(dest, "hello");

  VCL_Trim(&dest, "a text longer than sixteen bytes");
  EXPECT_NE(dest, block);
  EXPECT_STREQ(dest, "a text longer than sixteen bytes");

  // The kept part may overlap the place it is copied to.
  char* small = NewText(" xy ");
  VCL_Trim(&small, small + 1);
  EXPECT_STREQ(small, "xy");

  MemoryManager::Free(dest);
  MemoryManager::Free(small);
  EXPECT_EQ(MemoryManager::TotalBytes(), before);
}

TEST(ReplaceHashNewlines, RewritesHashesInPlace) {
  struct Case {
    const char* text;
    const char* expected;
    int count;
  };
  const Case cases[] = {
      {"a#b", "a\rb", 3},
      {"a\\#b", "a#b", 3},
      {"\\##", "#\r", 2},  // after an escaped '#' the next one is a break
      {"##", "\r\r", 2},
      {"\\\\#", "\\#", 2},
      {"no hashes", "no hashes", 9},
      {"", "", 0},
      {"\xC3\xA9#\xE2\x82\xAC", "\xC3\xA9\r\xE2\x82\xAC", 3},  // counted in characters
      {"ab\xE2\x82", "ab", 2},  // a character cut off by the end is dropped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string buffer(c.text);
    buffer.push_back('\0');
    EXPECT_EQ(ReplaceHashNewlines(buffer.data()), c.count);
    EXPECT_STREQ(buffer.c_str(), c.expected);
  }
  EXPECT_EQ(ReplaceHashNewlines(nullptr), 0);
}

}  // namespace
