#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "Support/Support_Buffer.h"

namespace {

std::unique_ptr<IBuffer> Make(int32_t size, int32_t kind, int32_t alignment = 1) {
  return std::make_unique<Buffer_Standard>(size, kind, alignment);
}

std::unique_ptr<IBuffer> FromText(const std::string& s, int32_t kind = eBuffer_Fixed) {
  auto b = Make(static_cast<int32_t>(s.size()), kind);
  std::memcpy(b->data, s.data(), s.size());
  return b;
}

std::string Contents(const IBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data), b.size); }

class BufferFiles : public FileRootsTest {};

TEST_F(BufferFiles, SaveWritesTheRangeToTheSaveArea) {
  auto b = FromText("0123456789");
  EXPECT_EQ(b->Save("whole.bin", 0, -1), 1);
  EXPECT_EQ(ReadFile(SaveDir() + "whole.bin"), "0123456789");
  EXPECT_EQ(b->Save("sub/part.bin", 7, 100), 1);  // cut at the end, folders made
  EXPECT_EQ(ReadFile(SaveDir() + "sub/part.bin"), "789");
  EXPECT_EQ(b->Save("neg.bin", -4, 2), 1);  // offset clamped to 0
  EXPECT_EQ(ReadFile(SaveDir() + "neg.bin"), "01");
  EXPECT_EQ(b->Save("../escape.bin", 0, -1), 0);
}

TEST_F(BufferFiles, LoadFromSaveAreaThenBundle) {
  WriteFile(SaveDir() + "data.bin", "SAVED");
  WriteFile(m_Prog + "/assets/data.bin", "BUNDLE");
  WriteFile(m_Prog + "/assets/levels/one.bin", "LEVEL1");

  // An empty grow buffer takes the file's size; the save area wins.
  Buffer_Standard loaded;
  EXPECT_EQ(loaded.Load("data.bin", 0, -1, 0), 1);
  EXPECT_EQ(Contents(loaded), "SAVED");
  EXPECT_EQ(loaded.position, 0);

  // The bundle is searched with the name lower-cased.
  Buffer_Standard bundle;
  EXPECT_EQ(bundle.Load("Levels/One.BIN", 0, -1, 0), 1);
  EXPECT_EQ(Contents(bundle), "LEVEL1");

  // Into a fixed buffer at an offset, cut at its end; from a source offset.
  auto fixed = FromText("........");
  EXPECT_EQ(fixed->Load("data.bin", 1, -1, 5), 1);
  EXPECT_EQ(Contents(*fixed), ".....AVE");

  // Into a wrap buffer: continues at its start.
  auto wrap = FromText("......", eBuffer_Wrap);
  EXPECT_EQ(wrap->Load("data.bin", 0, -1, 4), 1);
  EXPECT_EQ(Contents(*wrap), "VED.SA");

  // Missing files and web addresses answer 0 and change nothing.
  EXPECT_EQ(fixed->Load("missing.bin", 0, -1, 0), 0);
  EXPECT_EQ(fixed->Load("http://example.invalid/data.bin", 0, -1, 0), 0);
  EXPECT_EQ(fixed->Load("https://example.invalid/data.bin", 0, -1, 0), 0);
  EXPECT_EQ(Contents(*fixed), ".....AVE");

  // An empty file is read (1) and changes nothing; the buffer stays usable.
  WriteFile(SaveDir() + "empty.bin", "");
  Buffer_Standard empty;
  EXPECT_EQ(empty.Load("empty.bin", 0, -1, 0), 1);
  EXPECT_EQ(empty.size, 0);
  EXPECT_EQ(empty.Write(eBuffer_U16, CValue(5.0)), 0);
  EXPECT_EQ(empty.size, 2);
}

TEST_F(BufferFiles, SaveAndLoadRoundTripOfTypedData) {
  auto b = Make(1, eBuffer_Grow, 4);
  b->Write(eBuffer_S32, CValue(-5.0));
  b->WriteString("text");
  b->Write(eBuffer_F64, CValue(1.25));
  ASSERT_EQ(b->Save("typed.dat", 0, -1), 1);
  Buffer_Standard back;
  ASSERT_EQ(back.Load("typed.dat", 0, -1, 0), 1);
  EXPECT_EQ(back.size, b->size);
  back.alignment = 4;
  CValue v;
  back.Read(eBuffer_S32, v);
  EXPECT_EQ(v.val, -5.0);
  back.Read(eBuffer_String, v);
  EXPECT_STREQ(v.Text(), "text");
  back.Read(eBuffer_F64, v);
  EXPECT_EQ(v.val, 1.25);
}

TEST(BufferBase64, EncodeRangesAndDecodeIntoBuffers) {
  auto b = FromText("Many hands");
  CValue out;
  b->Base64Encode(out, 0, -1);
  EXPECT_EQ(out.kind, VALUE_STRING);
  EXPECT_STREQ(out.Text(), "TWFueSBoYW5kcw==");
  b->Base64Encode(out, 5, 3);
  EXPECT_STREQ(out.Text(), "aGFu");
  b->Base64Encode(out, 8, 100);  // cut at the end
  EXPECT_STREQ(out.Text(), "ZHM=");

  // Decoding 3 bytes into an empty grow buffer gives them and 4 zeros.
  Buffer_Standard decoded;
  EXPECT_EQ(decoded.Base64Decode("aGFu", 0, -1), 1);
  EXPECT_EQ(Contents(decoded), std::string("han\0\0\0\0", 7));

  // Round trip of every byte value through a grow buffer.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  auto src = FromText(all);
  src->Base64Encode(out, 0, -1);
  Buffer_Standard back;
  back.Base64Decode(out.Text(), 0, -1);
  EXPECT_EQ(Contents(back).substr(0, 256), all);

  // Into an existing fixed buffer at an offset, cut at its end.
  auto fixed = FromText("......");
  EXPECT_EQ(fixed->Base64Decode("aGFu", 4, 3), 1);
  EXPECT_EQ(Contents(*fixed), "....ha");

  // A null text answers 0; decoding stops at a character outside the alphabet.
  EXPECT_EQ(fixed->Base64Decode(nullptr, 0, -1), 0);
  Buffer_Standard partial;
  partial.Base64Decode("aGFu aGFu", 0, 3);
  EXPECT_EQ(Contents(partial), "han");
  EXPECT_EQ(partial.size, 3);
}

TEST(BufferDigest, MD5AndSHA1OfRanges) {
  auto b = FromText("xabcx");
  CValue out;
  b->GetMD5(out, 1, 3);
  EXPECT_STREQ(out.Text(), "900150983cd24fb0d6963f7d28e17f72");
  b->GetSHA1(out, 1, 3);
  EXPECT_STREQ(out.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // Whole buffer: offset clamped and range cut at the end.
  auto abc = FromText("abc");
  abc->GetMD5(out, -3, -1);
  EXPECT_STREQ(out.Text(), "900150983cd24fb0d6963f7d28e17f72");

  // A wrap buffer's range runs across the end back to the start.
  auto wrap = FromText("cab", eBuffer_Wrap);
  wrap->GetMD5(out, 4, 3);
  EXPECT_STREQ(out.Text(), "900150983cd24fb0d6963f7d28e17f72");

  // A buffer of size 0 leaves the value as it was.
  Buffer_Standard empty;
  CValue kept(42.0);
  empty.GetMD5(kept, 0, -1);
  empty.GetSHA1(kept, 0, -1);
  EXPECT_EQ(kept.kind, VALUE_REAL);
  EXPECT_EQ(kept.val, 42.0);
}

}  // namespace
