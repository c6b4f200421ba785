// Code buffers, debug-line lookups and the code-address registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Code/VMBuffer.h"

TEST(VMWriteBuffer, GrowsByDoublingAndKeepsWhatWasWritten) {
  VMWriteBuffer buffer(16);
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < 17; ++i) words.push_back(0xA0000000u + i);
  buffer.Add(17, words.data());
  EXPECT_EQ(buffer.size, 128);
  EXPECT_EQ(buffer.Position(), 68);
  buffer.AddReal(2.5);
  buffer.AddBool(7);
  buffer.Finish();
  EXPECT_EQ(buffer.size, 80);
  EXPECT_EQ(std::vector<uint32_t>(buffer.data, buffer.data + 17), words);
  double d;
  memcpy(&d, buffer.data + 17, 8);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(buffer.data[19], 1u);
  // Strings go to the code's own pool.
  EXPECT_EQ(buffer.AddString("a"), 0);
  EXPECT_EQ(buffer.AddString(nullptr), 1);
  bool valid;
  EXPECT_STREQ(buffer.strings->Get(0, &valid), "a");
  EXPECT_EQ(buffer.strings->Get(1, &valid), nullptr);
  EXPECT_TRUE(valid);
  buffer.strings->Get(2, &valid);
  EXPECT_FALSE(valid);
}

TEST(VMDebugLines, EntryLineAndTextLookups) {
  // Entries at code offsets 8, 16 and 40.
  std::vector<uint32_t> table = {8, 0, 16, 4, 40, 2};
  VMBuffer lines(table.data(), static_cast<int32_t>(table.size() * 4), nullptr, 0);
  for (int32_t offset : {0, 7}) EXPECT_EQ(VM_FindDebugInfo(&lines, offset), nullptr) << offset;
  EXPECT_EQ(VM_FindDebugInfo(&lines, 8)->textPosition, 0);
  EXPECT_EQ(VM_FindDebugInfo(&lines, 39)->textPosition, 4);
  EXPECT_EQ(VM_FindDebugInfo(&lines, 1000)->codeOffset, 40);
  EXPECT_EQ(VM_FindDebugInfo(nullptr, 8), nullptr);

  struct {
    const char* text;
    int32_t position;
    int32_t line;
    const char* lineText;
  } cases[] = {
      {"a\nb\nc", 4, 2, "c"},
      {"a\nb\nc", 2, 1, "b"},
      {"\nsecond", 1, 1, "second"},
      {"one\r\ntwo\r\n", 5, 1, "two"},
      {"one\r\ntwo", 0, 0, "one"},
      {"ab\ncd", 99, 1, "cd"},  // beyond the text: the last character
      {"", 0, 0, ""},
      // Positions count characters: "\xC3\xA9" is one, so position 4 is
      // the x, two lines down, although the first four bytes hold only one
      // line feed.
      {"\xC3\xA9\n\xC3\xA9\nx", 4, 2, "x"},
      {"\xC3\xA9\n\xC3\xA9\nx", 99, 2, "x"},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\nab", 4, 1, "ab"},
  };
  for (const auto& c : cases) {
    VMDebugInfo entry{0, c.position};
    EXPECT_EQ(VM_GetSourceLine(&entry, c.text), c.line) << c.text;
    EXPECT_STREQ(VM_GetSourceText(&entry, c.text), c.lineText) << c.text;
  }
  EXPECT_EQ(VM_GetSourceLine(nullptr, "x"), -1);
  EXPECT_STREQ(VM_GetSourceText(nullptr, "x"), "<unknown source line>");
  // Positions count characters in the line text: "é" is one.
  VMDebugInfo wide{0, 3};
  EXPECT_STREQ(VM_GetSourceText(&wide, "\xC3\xA9\nzz"), "zz");
}

TEST(VMCodeAddresses, ResolveOnlyLiveCode) {
  std::vector<uint32_t> words(8, 0);
  int32_t offset = -1;
  {
    VMBuffer code(words.data(), 32, nullptr, 0x500);
    EXPECT_EQ(VM_ResolveCodeAddress(0x500 + 12, &offset), &code);
    EXPECT_EQ(offset, 12);
    EXPECT_EQ(VM_ResolveCodeAddress(0x500 + 32, &offset), nullptr);
    EXPECT_EQ(VM_ResolveCodeAddress(0x4FC, &offset), nullptr);
    // Generated code gets addresses of its own range.
    VMBuffer generated(words.data(), 32, nullptr, 0);
    generated.AssignAddress(0);
    EXPECT_GE(generated.address, kVMGeneratedCodeBase);
    EXPECT_EQ(VM_ResolveCodeAddress(generated.address + 4, &offset), &generated);
  }
  EXPECT_EQ(VM_ResolveCodeAddress(0x500 + 12, &offset), nullptr);
  EXPECT_EQ(VM_OperandSize(0x10 | 0), 8);
  EXPECT_EQ(VM_OperandSize(5), 4);
  EXPECT_EQ(VM_OperandSize(15), 0);
}

namespace {
// Code owned by a static object: it is made before the address registry and
// so is destroyed after it at program exit, where it still unregisters.
uint32_t g_StaticWords[4] = {0, 0, 0, 0};
VMBuffer g_StaticCode(g_StaticWords, 16, nullptr, 0);
}  // namespace

TEST(VMCodeAddresses, CodeDestroyedAtProgramExitStillUnregisters) {
  g_StaticCode.AssignAddress(0);
  int32_t offset = -1;
  EXPECT_EQ(VM_ResolveCodeAddress(g_StaticCode.address + 8, &offset), &g_StaticCode);
  EXPECT_EQ(offset, 8);
  // The check is the process ending cleanly after this test.
}
