/*
 * Exercises the buffer classes through the Make helper: each test writes, reads, seeks, fills,
 * resizes or copies, then checks the bytes, position, size and status codes that result. The kinds
 * differ at the end of the data. Fixed refuses, Grow doubles its size, Wrap continues at offset 0,
 * and Fast accepts only unsigned bytes. Alignment pads each typed write up to a grid, and in a
 * wrap buffer alignPhase shifts that grid after a value crosses the end. The last test drives the
 * global buffer table through Buffer_Create, Buffer_Get, Buffer_Delete and Buffer_FreeAll.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Support/Support_Buffer.h"

namespace {

// Only eBuffer_Fast gets the Buffer_Fast class; every other kind value, including ones with no
// named constant, goes to Buffer_Standard.
std::unique_ptr<IBuffer> Make(int32_t size, int32_t kind, int32_t alignment) {
  if (kind == eBuffer_Fast) return std::make_unique<Buffer_Fast>(size, kind, alignment);
  return std::make_unique<Buffer_Standard>(size, kind, alignment);
}

// Copies exactly size bytes into ints so failed comparisons print readable numbers instead of raw
// chars.
std::vector<int> Bytes(const IBuffer& b) { return std::vector<int>(b.data, b.data + b.size); }

// Returns Write's status as is: 0 on success, otherwise an eBuffer_ code, which the zero-size test
// checks is negative.
int32_t WriteReal(IBuffer& b, int32_t type, double v) { return b.Write(type, CValue(v)); }

// Peek never moves the position, and out starts as a fresh CValue, so a refused or out-of-range
// peek shows up here as 0.
double PeekReal(IBuffer& b, int32_t offset, int32_t type) {
  CValue out;
  b.Peek(offset, type, out);
  return out.val;
}

// Requests below 1 become 1, others round up to the next power of two and stop at 1024: 3 gives 4,
// 1000 and 5000 give 1024. The data pointer must be a multiple of the result.
TEST(Buffer, AlignmentIsAPowerOfTwoUpTo1024AndDataIsAligned) {
  struct {
    int32_t requested, expected;
  } cases[] = {{-5, 1}, {0, 1}, {1, 1}, {3, 4}, {8, 8}, {1000, 1024}, {5000, 1024}};
  for (auto c : cases) {
    auto b = Make(16, eBuffer_Fixed, c.requested);
    EXPECT_EQ(b->alignment, c.expected) << c.requested;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) % c.expected, 0u);
    EXPECT_EQ(b->size, 16);
    EXPECT_EQ(b->position, 0);
  }
}

TEST(Buffer, GrowFixedAndAlignedWrites) {
  // Grow: three 32-bit writes into 4 bytes double the size twice.
  auto grow = Make(4, eBuffer_Grow, 1);
  // Trace: the first U32 fills 4 bytes, the second needs bytes 4 to 7 and doubles the size to 8,
  // the third needs 8 to 11 and doubles it to 16. The position ends at 12 with the third value at
  // 8.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WriteReal(*grow, eBuffer_U32, 0x01020304 + i), 0);
  EXPECT_EQ(grow->size, 16);
  EXPECT_EQ(grow->position, 12);
  EXPECT_EQ(PeekReal(*grow, 8, eBuffer_U32), 0x01020306);

  // Fixed: the second write finds no room and the position stays.
  auto fixed = Make(4, eBuffer_Fixed, 1);
  EXPECT_EQ(WriteReal(*fixed, eBuffer_S32, -7), 0);
  // The 4-byte buffer is already full, so the second S32 is refused and the position is not
  // advanced.
  EXPECT_EQ(WriteReal(*fixed, eBuffer_S32, 1), eBuffer_NoRoom);
  EXPECT_EQ(fixed->position, 4);
  CValue out(99.0);
  // A read at the end fails but still overwrites out with 0, so callers can't rely on out keeping
  // its old value.
  EXPECT_EQ(fixed->Read(eBuffer_S32, out), eBuffer_NothingToRead);
  EXPECT_EQ(out.val, 0.0);
  fixed->Seek(0, 0);
  EXPECT_EQ(fixed->Read(eBuffer_S32, out), 0);
  EXPECT_EQ(out.val, -7);

  // Alignment 4: a byte, then a 16-bit value at offset 4.
  auto aligned = Make(16, eBuffer_Fixed, 4);
  WriteReal(*aligned, eBuffer_U8, 1);
  // The byte leaves the position at 1; the U16 is padded to 4 and ends at 6, leaving bytes 1 to 3
  // as padding.
  WriteReal(*aligned, eBuffer_U16, 0xBEEF);
  EXPECT_EQ(aligned->position, 6);
  EXPECT_EQ(PeekReal(*aligned, 4, eBuffer_U16), 0xBEEF);
  aligned->Seek(0, 0);
  CValue v;
  aligned->Read(eBuffer_U8, v);
  aligned->Read(eBuffer_U16, v);
  EXPECT_EQ(v.val, 0xBEEF);

  // Grow by single bytes: reaching the end doubles at once.
  auto bytes = Make(2, eBuffer_Grow, 1);
  WriteReal(*bytes, eBuffer_U8, 1);
  WriteReal(*bytes, eBuffer_U8, 2);
  // The second byte fills the 2-byte buffer exactly, yet the size is already 4: a grow buffer
  // doubles as soon as a write reaches its end, not only when it overflows.
  EXPECT_EQ(bytes->size, 4);
  EXPECT_EQ(bytes->position, 2);
}

// Every kind and alignment reads back what it wrote, each item on the grid.
TEST(Buffer, KindsAndAlignmentsRoundTrip) {
  struct Item {
    int32_t type;
    double value;
    const char* text;
  } items[] = {{eBuffer_U8, 250, nullptr},     {eBuffer_S32, -123456, nullptr}, {eBuffer_F64, 0.375, nullptr},
               {eBuffer_String, 0, "abcde"},   {eBuffer_S16, -2, nullptr},      {eBuffer_Bool, 1, nullptr},
               {eBuffer_F32, 1.5, nullptr},    {eBuffer_U16, 65535, nullptr}};
  for (int32_t kind : {eBuffer_Fixed, eBuffer_Grow, eBuffer_Wrap}) {
    for (int32_t alignment : {1, 2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " alignment " << alignment);
      // Grow starts small; the others hold everything without wrapping.
      auto b = Make(kind == eBuffer_Grow ? 3 : 96, kind, alignment);
      std::vector<int32_t> offsets;
      for (const Item& item : items) {
        CValue v(item.value);
        if (item.text != nullptr) v.SetString(item.text);
        int32_t before = b->position;
        ASSERT_EQ(b->Write(item.type, v), 0);
        // A text takes its length plus a terminating NUL, so "abcde" is 6 bytes. Every other type
        // is as wide as Buffer_TypeSize says.
        int32_t width = item.text != nullptr ? 6 : Buffer_TypeSize(item.type);
        int32_t at = b->position - width;
        // Each item starts on a multiple of the alignment, and the padding before it is at most
        // alignment minus 1 bytes.
        EXPECT_EQ(at % alignment, 0);
        EXPECT_LT(at - before, alignment);
        offsets.push_back(at);
      }
      b->Seek(0, 0);
      for (size_t i = 0; i < std::size(items); ++i) {
        CValue out;
        ASSERT_EQ(b->Read(items[i].type, out), 0);
        // Reads must skip the same padding that writes added, so each item is found at the offset
        // recorded while writing.
        EXPECT_EQ(b->position - (items[i].text != nullptr ? 6 : Buffer_TypeSize(items[i].type)), offsets[i]);
        if (items[i].text != nullptr) EXPECT_STREQ(out.Text(), items[i].text);
        else EXPECT_EQ(out.val, items[i].value);
      }
    }
  }
}

TEST(Buffer, WrapSplitsValuesAndShiftsTheAlignmentGrid) {
  auto b = Make(10, eBuffer_Wrap, 4);
  // Values go to 0 and 4, the third starts at 8 and runs past the 10-byte end into 0 and 1, and
  // the fourth, counted on the shifted grid, starts at 2.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(WriteReal(*b, eBuffer_U32, 0x11111111 * i), 0);
  // Third value: bytes 8, 9, 0, 1; fourth at 2 (the grid moved by 2).
  EXPECT_EQ(b->alignPhase, 2);
  EXPECT_EQ(b->position, 6);
  // Bytes 0 and 1 hold the tail of the third value and 2 to 5 the fourth. Bytes 6 and 7 are what
  // is left of the second after the fourth overwrote 4 and 5, and 8 and 9 hold the head of the
  // third.
  EXPECT_EQ(Bytes(*b), (std::vector<int>{0x33, 0x33, 0x44, 0x44, 0x44, 0x44, 0x22, 0x22, 0x33, 0x33}));

  // Reading wraps the same way.
  b->Seek(0, 8);
  CValue v;
  EXPECT_EQ(b->Read(eBuffer_U32, v), 0);
  EXPECT_EQ(v.val, 0x33333333);  // bytes 8, 9, 0, 1
  // Four bytes from 8 end at 12, which wraps to 12 mod 10 = 2.
  EXPECT_EQ(b->position, 2);

  // Peek and poke wrap too and never move the position.
  b->Poke(19, eBuffer_U16, CValue(static_cast<double>(0xABCD)));  // offset 9, across the end
  // Little-endian: the low byte 0xCD lands at 9 and the high byte 0xAB wraps to 0.
  EXPECT_EQ(b->data[9], 0xCD);
  EXPECT_EQ(b->data[0], 0xAB);
  EXPECT_EQ(PeekReal(*b, 9, eBuffer_U16), 0xABCD);
  EXPECT_EQ(b->position, 2);

  // Relative seeks wrap in both directions.
  b->Seek(0, 0);
  // Base 1 is relative to the position: 0 - 3 wraps to 7 in 10 bytes, then 7 + 25 = 32 wraps to 2.
  EXPECT_EQ(b->Seek(1, -3), 7);
  EXPECT_EQ(b->Seek(1, 25), 2);
}

TEST(Buffer, DataTypeEncodings) {
  struct Case {
    int32_t writeType;
    double value;
    int32_t readType;
    double expected;
  } cases[] = {
      {eBuffer_U8, 200, eBuffer_U8, 200},
      {eBuffer_U8, 200, eBuffer_S8, -56},
      {eBuffer_U8, 300, eBuffer_U8, 44},
      {eBuffer_U8, -1.9, eBuffer_U8, 255},  // truncated toward zero to -1
      {eBuffer_S16, 40000, eBuffer_S16, -32768},
      {eBuffer_U16, 40000, eBuffer_U16, 40000},
      {eBuffer_S16, -1234.9, eBuffer_S16, -1234},
      {eBuffer_U32, -1, eBuffer_U32, 4294967295.0},
      {eBuffer_U32, 4294967301.0, eBuffer_U32, 5},  // modulo 2^32
      {eBuffer_U32, std::nan(""), eBuffer_U32, 0.0},
      {eBuffer_S32, 3e9, eBuffer_S32, -2147483648.0},
      {eBuffer_S32, std::nan(""), eBuffer_S32, -2147483648.0},
      {eBuffer_F32, 0.1, eBuffer_F32, static_cast<double>(0.1f)},
      {eBuffer_F64, 0.1, eBuffer_F64, 0.1},
      {eBuffer_Bool, 0.5, eBuffer_Bool, 0},
      {eBuffer_Bool, 0.51, eBuffer_Bool, 1},
      {eBuffer_U8, 7, eBuffer_Bool, 7},
  };
  // Each case writes with one type and reads with a possibly different one, through both Read and
  // Peek. The table pins the conversions, for example 300 as U8 wraps to 44, and both 3e9 and NaN
  // as S32 give -2147483648.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.writeType << " " << c.value << " as " << c.readType);
    auto b = Make(16, eBuffer_Fixed, 1);
    ASSERT_EQ(WriteReal(*b, c.writeType, c.value), 0);
    b->Seek(0, 0);
    CValue out;
    ASSERT_EQ(b->Read(c.readType, out), 0);
    EXPECT_EQ(out.val, c.expected);
    EXPECT_EQ(PeekReal(*b, 0, c.readType), c.expected);
  }
}

TEST(Buffer, RefusedAndUnknownTypes) {
  auto b = Make(8, eBuffer_Fixed, 1);
  // F16 is refused, and the type values 0 and 12 get the same answer; none of these writes moves
  // the position or touches a byte.
  EXPECT_EQ(WriteReal(*b, eBuffer_F16, 1), eBuffer_BadType);
  EXPECT_EQ(WriteReal(*b, 0, 1), eBuffer_BadType);
  EXPECT_EQ(WriteReal(*b, 12, 1), eBuffer_BadType);
  EXPECT_EQ(b->position, 0);
  EXPECT_EQ(Bytes(*b), std::vector<int>(8, 0));
  // Not even the position moves to the alignment, and a full buffer still
  // answers -1 for them.
  auto aligned = Make(8, eBuffer_Fixed, 4);
  aligned->position = 1;
  EXPECT_EQ(WriteReal(*aligned, eBuffer_F16, 1), eBuffer_BadType);
  EXPECT_EQ(aligned->position, 1);
  aligned->position = 8;
  EXPECT_EQ(WriteReal(*aligned, eBuffer_F16, 1), eBuffer_BadType);

  // A 16-bit float read consumes its 2 bytes and gives 0.
  CValue out(5.0);
  EXPECT_EQ(b->Read(eBuffer_F16, out), eBuffer_BadType);
  EXPECT_EQ(out.val, 0.0);
  EXPECT_EQ(b->position, 2);
  EXPECT_EQ(b->Read(13, out), eBuffer_BadType);

  // Poke ignores refused types, negative offsets and offsets past the end.
  b->Poke(0, eBuffer_F16, CValue(1.0));
  b->Poke(-1, eBuffer_U8, CValue(1.0));
  b->Poke(8, eBuffer_U8, CValue(1.0));
  // A 4-byte value at 6 would end at 10, past the 8-byte end, so Poke drops it whole instead of
  // writing the 2 bytes that fit. The peek at the same spot answers 0 for the same reason.
  b->Poke(6, eBuffer_U32, CValue(1.0));
  EXPECT_EQ(Bytes(*b), std::vector<int>(8, 0));
  EXPECT_EQ(PeekReal(*b, 6, eBuffer_U32), 0);
  EXPECT_EQ(PeekReal(*b, -1, eBuffer_U8), 0);
}

TEST(Buffer, TextsAndNullTexts) {
  auto b = Make(4, eBuffer_Grow, 1);
  // A null text and an empty text are stored differently: ReadString gives nullptr for the first
  // and an allocated empty string for the second.
  b->WriteString(nullptr);
  b->WriteString("");
  b->WriteString("hello");
  b->Write(eBuffer_String, CValue(3.0));  // a real for a text stores the empty text
  b->Seek(0, 0);
  char* t = b->ReadString();
  EXPECT_EQ(t, nullptr);
  t = b->ReadString();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "");
  // The string from ReadString belongs to the caller and is released through MemoryManager::Free.
  MemoryManager::Free(t);
  CValue v;
  EXPECT_EQ(b->Read(eBuffer_String, v), 0);
  EXPECT_EQ(v.kind, VALUE_STRING);
  EXPECT_STREQ(v.Text(), "hello");
  EXPECT_EQ(b->Read(eBuffer_String, v), 0);
  EXPECT_EQ(v.str, nullptr);

  // A text without NUL ends at the end of the buffer.
  auto fixed = Make(3, eBuffer_Fixed, 1);
  fixed->Poke(0, eBuffer_U8, CValue(65.0));
  fixed->Poke(1, eBuffer_U8, CValue(66.0));
  fixed->Poke(2, eBuffer_U8, CValue(67.0));
  // The three poked bytes have no NUL, so the read takes all three and stops with the position at
  // the end.
  EXPECT_EQ(fixed->Read(eBuffer_String, v), 0);
  EXPECT_STREQ(v.Text(), "ABC");
  EXPECT_EQ(fixed->position, 3);
}

TEST(Buffer, ValueStoredForm) {
  auto b = Make(1, eBuffer_Grow, 4);
  CValue real(2.5), text("abc"), nullText;
  nullText.kind = VALUE_STRING;
  real.Save(b.get());
  text.Save(b.get());
  nullText.Save(b.get());
  // s32 kind, f64 at the alignment, then the text.
  EXPECT_EQ(PeekReal(*b, 0, eBuffer_S32), 0);
  EXPECT_EQ(PeekReal(*b, 4, eBuffer_F64), 2.5);
  b->Seek(0, 0);
  // d starts as the text "old", so the load of the saved null text must replace it with a string
  // kind and a null str rather than keep the old text.
  CValue a, c, d("old");
  a.Load(b.get());
  c.Load(b.get());
  d.Load(b.get());
  EXPECT_EQ(a.kind, VALUE_REAL);
  EXPECT_EQ(a.val, 2.5);
  // Loading a real leaves str null, not pointing at an earlier text.
  EXPECT_EQ(a.str, nullptr);
  EXPECT_EQ(c.kind, VALUE_STRING);
  EXPECT_STREQ(c.str, "abc");
  EXPECT_EQ(d.kind, VALUE_STRING);
  EXPECT_EQ(d.str, nullptr);
}

TEST(Buffer, Seek) {
  struct Case {
    int32_t size, kind, start, base, offset, expected;
  } cases[] = {
      {8, eBuffer_Fixed, 3, 2, 0, 7},    {8, eBuffer_Fixed, 3, 2, 3, 4},   {8, eBuffer_Fixed, 3, 2, 100, 1},
      {8, eBuffer_Fixed, 3, 2, -5, 7},   {8, eBuffer_Fixed, 3, 0, 100, 7}, {8, eBuffer_Fixed, 3, 0, -2, 0},
      {8, eBuffer_Grow, 3, 1, 2, 5},     {8, eBuffer_Grow, 3, 1, 20, 7},   {8, eBuffer_Fixed, 3, 1, -9, 0},
      {8, eBuffer_Fixed, 3, 9, 1, 3},    {1, eBuffer_Fixed, 0, 2, 0, 1},   {0, eBuffer_Fixed, 0, 2, 0, 0},
      {0, eBuffer_Wrap, 0, 1, 5, 0},     {0, eBuffer_Grow, 0, 0, 5, 0},
  };
  // Each case sets a start position, seeks, and checks both the returned value and the new
  // position. The table pins the edges: base 2 counts back from the last byte (offset 3 in 8 bytes
  // gives 4), and the unrecognised base 9 leaves the position at 3.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << "/" << c.kind << " seek(" << c.base << "," << c.offset << ")");
    auto b = Make(c.size, c.kind, 1);
    b->position = c.start;
    EXPECT_EQ(b->Seek(c.base, c.offset), c.expected);
    EXPECT_EQ(b->position, c.expected);
  }
}

TEST(Buffer, FillElementsGapsAndStride) {
  // 10 bytes of 32-bit values: two values, the last 2 bytes a zeroed gap.
  auto b = Make(10, eBuffer_Fixed, 1);
  // Prefilling with 0xEE makes every byte Fill leaves alone visible.
  for (int i = 0; i < 10; ++i) b->data[i] = 0xEE;
  b->Fill(0, -1, eBuffer_U32, CValue(static_cast<double>(0x04030201)), 0, true);
  EXPECT_EQ(Bytes(*b), (std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 0, 0}));

  // Without zeroing the gaps stay; elements follow the alignment grid.
  auto a = Make(12, eBuffer_Fixed, 4);
  for (int i = 0; i < 12; ++i) a->data[i] = 0xEE;
  // From offset 1 with alignment 4 the elements land at 1, 4 and 8. The first goes exactly where
  // asked and later ones follow the 4-byte grid, so bytes 0, 3, 6, 7, 10 and 11 keep 0xEE.
  a->Fill(1, -1, eBuffer_U16, CValue(static_cast<double>(0x0201)), 0, false);
  EXPECT_EQ(Bytes(*a), (std::vector<int>{0xEE, 1, 2, 0xEE, 1, 2, 0xEE, 0xEE, 1, 2, 0xEE, 0xEE}));

  // A stride: elements every 3 bytes, each min(stride, width) wide.
  auto s = Make(8, eBuffer_Fixed, 1);
  // Over a 7-byte range with stride 3, elements start at 0 and 3, each cut to 3 bytes. The third
  // would start at 6 with too little room, so byte 6 is left as a zeroed gap.
  s->Fill(0, 7, eBuffer_U32, CValue(static_cast<double>(0x04030201)), 3, true);
  EXPECT_EQ(Bytes(*s), (std::vector<int>{1, 2, 3, 1, 2, 3, 0, 0}));

  // Bytes go through a 16-bit truncation first: 70000 is -32768, low byte 0.
  auto t = Make(3, eBuffer_Fixed, 1);
  t->Fill(0, -1, eBuffer_U8, CValue(70000.0), 0, true);
  EXPECT_EQ(Bytes(*t), (std::vector<int>{0, 0, 0}));
  // 258 fits in 16 bits unchanged, and its low byte is 2.
  t->Fill(0, -1, eBuffer_U8, CValue(258.0), 0, true);
  EXPECT_EQ(Bytes(*t), (std::vector<int>{2, 2, 2}));

  // A wrap buffer takes the offset modulo its size and wraps elements.
  auto w = Make(5, eBuffer_Wrap, 1);
  // Offset 13 becomes 13 mod 5 = 3. The first element fills 3 and 4, the second wraps to 0 and 1,
  // and the 4-byte count is then used up, leaving byte 2 at 0.
  w->Fill(13, 4, eBuffer_U16, CValue(static_cast<double>(0x0201)), 0, true);
  EXPECT_EQ(Bytes(*w), (std::vector<int>{1, 2, 0, 1, 2}));

  // Offsets outside a fixed buffer, refused types and empty buffers do nothing.
  auto f = Make(4, eBuffer_Fixed, 1);
  f->Fill(4, -1, eBuffer_U8, CValue(1.0), 0, true);
  f->Fill(-1, -1, eBuffer_U8, CValue(1.0), 0, true);
  f->Fill(0, -1, eBuffer_F16, CValue(1.0), 0, true);
  EXPECT_EQ(Bytes(*f), std::vector<int>(4, 0));
}

TEST(Buffer, ResizeKeepsBytesAndResetsAPositionPastTheEnd) {
  auto b = Make(8, eBuffer_Wrap, 4);
  for (int i = 0; i < 8; ++i) b->data[i] = static_cast<uint8_t>(i + 1);
  b->position = 6;
  b->alignPhase = 2;
  // Growing keeps the old bytes, zero-fills the 4 new ones, keeps position 6 and keeps data on the
  // 4-byte grid.
  EXPECT_EQ(b->Resize(12), 12);
  EXPECT_EQ(b->position, 6);
  EXPECT_EQ(Bytes(*b), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0}));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b->data) % 4, 0u);
  // Shrinking to 5 leaves position 6 past the end, so both the position and alignPhase are reset
  // to 0.
  EXPECT_EQ(b->Resize(5), 5);
  EXPECT_EQ(b->position, 0);
  EXPECT_EQ(b->alignPhase, 0);
  EXPECT_EQ(Bytes(*b), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(Buffer, CopyBetweenKinds) {
  auto src = Make(6, eBuffer_Fixed, 1);
  for (int i = 0; i < 6; ++i) src->data[i] = static_cast<uint8_t>(i + 1);

  // Grow destination grows to offset + size.
  auto grow = Make(2, eBuffer_Grow, 1);
  // Source bytes 2 to 5 go to offset 3, so the 2-byte grow buffer becomes 3 + 4 = 7 bytes, and the
  // gap before them is 0.
  EXPECT_EQ(src->Copy(2, -1, grow.get(), 3), 1);
  EXPECT_EQ(Bytes(*grow), (std::vector<int>{0, 0, 0, 3, 4, 5, 6}));

  // Fixed destination clamps the offset and cuts at its end.
  auto fixed = Make(4, eBuffer_Fixed, 1);
  // At offset 2 of a 4-byte buffer only the first 2 of the 6 source bytes fit.
  src->Copy(0, -1, fixed.get(), 2);
  EXPECT_EQ(Bytes(*fixed), (std::vector<int>{0, 0, 1, 2}));
  auto fixed2 = Make(4, eBuffer_Fixed, 1);
  // The source offset -3 clamps to 0 and the destination offset 99 clamps to the last byte, 3, so
  // only the first source byte arrives.
  src->Copy(-3, 2, fixed2.get(), 99);
  EXPECT_EQ(Bytes(*fixed2), (std::vector<int>{0, 0, 0, 1}));

  // Wrap destination continues at its start.
  auto wrap = Make(4, eBuffer_Wrap, 1);
  // Three bytes from offset 3 of 4: the first lands at 3 and the next two wrap to 0 and 1.
  src->Copy(0, 3, wrap.get(), 3);
  EXPECT_EQ(Bytes(*wrap), (std::vector<int>{2, 3, 0, 1}));

  // Wrap source runs on across its end (and repeats).
  auto wsrc = Make(3, eBuffer_Wrap, 1);
  for (int i = 0; i < 3; ++i) wsrc->data[i] = static_cast<uint8_t>(10 + i);
  auto dest = Make(8, eBuffer_Fixed, 1);
  // Offset 4 is 1 in the 3-byte source, so 7 bytes cycle 11, 12, 10 into dest and its last byte
  // stays 0.
  wsrc->Copy(4, 7, dest.get(), 0);
  EXPECT_EQ(Bytes(*dest), (std::vector<int>{11, 12, 10, 11, 12, 10, 11, 0}));

  // Copying inside one buffer that grows reads the bytes from before.
  auto self = Make(4, eBuffer_Grow, 1);
  for (int i = 0; i < 4; ++i) self->data[i] = static_cast<uint8_t>(i + 1);
  self->Copy(0, -1, self.get(), 2);
  EXPECT_EQ(Bytes(*self), (std::vector<int>{1, 2, 1, 2, 3, 4}));

  // Outside memory; nothing for a missing or empty source.
  const uint8_t mem[3] = {7, 8, 9};
  auto m = Make(2, eBuffer_Fixed, 1);
  // From memory offset 1 the bytes 8 and 9 fill the 2-byte buffer. A return of 1 means bytes were
  // copied and 0 means nothing was done.
  EXPECT_EQ(CopyMemoryToBuffer(m.get(), mem, 3, 1, -1, 0, false, false, false), 1);
  EXPECT_EQ(Bytes(*m), (std::vector<int>{8, 9}));
  EXPECT_EQ(CopyMemoryToBuffer(m.get(), mem, 0, 0, -1, 0, false, false, false), 0);
  EXPECT_EQ(CopyMemoryToBuffer(m.get(), nullptr, 3, 0, -1, 0, false, false, false), 0);
  EXPECT_EQ(CopyMemoryToBuffer(nullptr, mem, 3, 0, -1, 0, false, false, false), 0);
}

TEST(Buffer, FastBuffersTakeBytesOnly) {
  auto b = Make(2, eBuffer_Fast, 8);
  EXPECT_EQ(WriteReal(*b, eBuffer_U16, 1), eBuffer_NotFast);
  // 300 stored as a byte keeps 300 - 256 = 44, read back below.
  EXPECT_EQ(WriteReal(*b, eBuffer_U8, 300), 0);
  EXPECT_EQ(WriteReal(*b, eBuffer_U8, 5), 0);
  EXPECT_EQ(b->position, 2);  // no aligning
  EXPECT_EQ(WriteReal(*b, eBuffer_U8, 1), eBuffer_NoRoom);
  CValue v;
  // At the end a Fast buffer answers eBuffer_NoRoom to a read, where a standard buffer answers
  // eBuffer_NothingToRead.
  EXPECT_EQ(b->Read(eBuffer_U8, v), eBuffer_NoRoom);
  b->Seek(0, 0);
  EXPECT_EQ(b->Read(eBuffer_S8, v), eBuffer_NotFast);
  EXPECT_EQ(b->Read(eBuffer_U8, v), 0);
  EXPECT_EQ(v.val, 44);
  b->Poke(1, eBuffer_U8, CValue(9.0));
  b->Poke(2, eBuffer_U8, CValue(9.0));
  // Offset 2 is past the 2-byte end and U16 is refused on a Fast buffer, so of these three pokes
  // only the one at 1 lands.
  b->Poke(0, eBuffer_U16, CValue(9.0));
  EXPECT_EQ(PeekReal(*b, 1, eBuffer_U8), 9);
  EXPECT_EQ(PeekReal(*b, 0, eBuffer_U8), 44);
  EXPECT_EQ(PeekReal(*b, 0, eBuffer_U16), 0);
}

TEST(Buffer, ZeroSizeBuffersNeverLoopOrTouchMemory) {
  // An empty grow buffer grows to what the write needs.
  Buffer_Standard empty;
  // A grow buffer of size 0 can't double, so it takes the 4 bytes a U32 needs. One byte ends at
  // size 2, since a write that reaches the end still doubles.
  EXPECT_EQ(WriteReal(empty, eBuffer_U32, 7), 0);
  EXPECT_EQ(empty.size, 4);
  EXPECT_EQ(PeekReal(empty, 0, eBuffer_U32), 7);
  Buffer_Standard emptyBytes;
  EXPECT_EQ(WriteReal(emptyBytes, eBuffer_U8, 7), 0);
  EXPECT_EQ(emptyBytes.size, 2);

  for (int32_t kind : {eBuffer_Fixed, eBuffer_Wrap, eBuffer_Fast}) {
    SCOPED_TRACE(kind);
    // Every call on a zero-size fixed, wrap or fast buffer must return without touching data.
    // Writes and reads answer negative, seeks answer 0, and Copy from it copies nothing.
    auto b = Make(0, kind, 4);
    EXPECT_EQ(b->size, 0);
    EXPECT_LT(WriteReal(*b, eBuffer_U8, 1), 0);
    EXPECT_LT(WriteReal(*b, eBuffer_U32, 1), 0);
    CValue v;
    EXPECT_LT(b->Read(eBuffer_U8, v), 0);
    EXPECT_EQ(b->Seek(1, 5), 0);
    EXPECT_EQ(b->Seek(2, 0), 0);
    b->Poke(0, eBuffer_U8, CValue(1.0));
    EXPECT_EQ(PeekReal(*b, 0, eBuffer_U8), 0);
    b->Fill(0, -1, eBuffer_U8, CValue(1.0), 0, true);
    auto src = Make(4, eBuffer_Fixed, 1);
    EXPECT_EQ(b->Copy(0, -1, src.get(), 0), 0);
    EXPECT_EQ(b->position, 0);
  }
}

TEST(BufferTable, SlotsAreReusedAndTheTableDoubles) {
  // Empties the global table so slot numbers start at 0 in this test.
  Buffer_FreeAll();
  EXPECT_EQ(Buffer_Create(4, eBuffer_Grow, 1), 0);
  // The first create sizes the table to 32 slots.
  EXPECT_EQ(g_BufferCount, 32);
  Buffer_Delete(0);
  EXPECT_EQ(Buffer_Get(0), nullptr);
  // The slot freed by Buffer_Delete is the first handed out again.
  EXPECT_EQ(Buffer_Create(4, eBuffer_Fast, 1), 0);
  EXPECT_NE(dynamic_cast<Buffer_Fast*>(Buffer_Get(0)), nullptr);
  // Slots 1 to 32 need a 33rd entry, so the table doubles from 32 to 64.
  for (int i = 1; i < 33; ++i) EXPECT_EQ(Buffer_Create(1, 7, 1), i);
  EXPECT_EQ(g_BufferCount, 64);
  EXPECT_NE(Buffer_Get(32), nullptr);
  // Slot 33 was never filled, and -1 and 64 lie outside the 64 slots; all three give nullptr.
  EXPECT_EQ(Buffer_Get(33), nullptr);
  EXPECT_EQ(Buffer_Get(-1), nullptr);
  EXPECT_EQ(Buffer_Get(64), nullptr);
  Buffer_Delete(99);  // ignored

  // A buffer over outside memory is fixed, alignment 1, and used in place.
  uint8_t mem[4] = {1, 2, 3, 4};
  int32_t index = Buffer_CreateFromMemory(mem, 4, false);
  IBuffer* b = Buffer_Get(index);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->data, mem);
  EXPECT_EQ(b->kind, eBuffer_Fixed);
  EXPECT_EQ(WriteReal(*b, eBuffer_U8, 9), 0);
  // The buffer writes straight into mem, since it uses that memory in place.
  EXPECT_EQ(mem[0], 9);
  Buffer_FreeAll();
  EXPECT_EQ(g_BufferCount, 0);
}

}  // namespace
