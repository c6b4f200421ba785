/*
 * Exercises CStream, a growable byte buffer with a read/write position. It covers 4-byte
 * little-endian integers, count-prefixed strings and sub-streams, growth, reads clamped at
 * capacity, clamped seeks, hex text, whole and borrowed copies, the count-prefixed zlib blocks
 * read and written by Write/ReadCompressedStream, and Descramble undoing a byte substitution.
 * Helpers build streams from byte vectors and copy bytes out from the start of memory. Text and
 * streams that CStream hands back are owned by the caller and are freed with MemoryManager::Free
 * or CStream::Delete.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"
#include "TestSupport.h"

namespace {

std::vector<uint8_t> Bytes(const CStream& s, int32_t count)
{
    // Copies from the start of the memory, whatever the position; count must not exceed the
    // stream's capacity.
    return std::vector<uint8_t>(s.GetMemory(), s.GetMemory() + count);
}

// A stream holding exactly the given bytes, positioned at 0.
CStream* StreamOf(const std::vector<uint8_t>& bytes)
{
    CStream* s = new CStream(0);
    // The stream grows from zero capacity on this write, and the position is then reset so reads
    // start at the first byte.
    s->Write(bytes.data(), int64_t(bytes.size()));
    s->SetPosition(0);
    return s;
}

std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> v(n);
    // A fixed seed makes the pattern the same on every run.
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Half runs, half noise, so deflate really works and output spans chunks.
        v[i] = (i / 1000) % 2 ? uint8_t(x >> 16) : uint8_t(i / 1000);
    }
    return v;
}

} // namespace

TEST(Stream, TypedValuesRoundTrip)
{
    CStream s(0);
    s.WriteInteger(1);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    // Integers are stored little-endian in 4 bytes, and the size reported here is the grown
    // capacity.
    EXPECT_EQ(Bytes(s, 4), (std::vector<uint8_t>{1, 0, 0, 0}));

    s.WriteInteger(-2);
    s.WriteReal(-1.5);
    s.WriteBoolean(true);
    s.WriteBoolean(false);
    s.WriteString("h\xC3\xA9llo");
    // A null text and an empty text are each written as a count of 0 and both read back as null.
    s.WriteString(nullptr);
    s.WriteString("");
    int32_t written = s.GetPosition();

    s.SetPosition(0);
    EXPECT_EQ(s.ReadInteger(), 1);
    EXPECT_EQ(s.ReadInteger(), -2);
    EXPECT_EQ(s.ReadReal(), -1.5);
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_FALSE(s.ReadBoolean());
    char* text = nullptr;
    // ReadString allocates the text with MemoryManager, and the caller frees it.
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "h\xC3\xA9llo");
    MemoryManager::Free(text);
    EXPECT_EQ(s.ReadCString(), nullptr);  // null text: count 0
    EXPECT_EQ(s.ReadCString(), nullptr);  // empty text: count 0
    // The reads consume exactly the bytes that were written.
    EXPECT_EQ(s.GetPosition(), written);
}

TEST(Stream, GrowthTakesTheLargerOfDoubleAndNeeded)
{
    CStream s(8);
    for (int i = 0; i < 8; ++i)
        s.GetMemory()[i] = uint8_t(i + 1);
    s.SetPosition(8);
    uint8_t twenty[20];
    std::memset(twenty, 0xEE, sizeof(twenty));
    // Writing 20 at position 8 needs 28: doubling the capacity gives only 16, so the needed 28
    // wins, and the first 8 bytes survive the move.
    EXPECT_EQ(s.Write(twenty, 20), 20);
    EXPECT_EQ(s.GetSize(), 28);
    EXPECT_EQ(Bytes(s, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // At 28 the integer needs 32, and doubling to 56 is larger, so the capacity becomes 56.
    s.WriteInteger(7);  // 32 bytes needed: doubling wins
    EXPECT_EQ(s.GetSize(), 56);
    EXPECT_EQ(s.GetMemory()[40], 0);  // the grown tail is zero

    // A zero count, a null source and a negative count each write nothing and leave the position
    // at 32.
    EXPECT_EQ(s.Write(twenty, 0), 0);
    EXPECT_EQ(s.Write(nullptr, 4), 0);
    EXPECT_EQ(s.Write(twenty, -1), 0);
    EXPECT_EQ(s.GetPosition(), 32);
}

TEST(Stream, ReadsStopAtCapacity)
{
    CStream* s = StreamOf({1, 0, 0, 0, 0x34, 0x12});
    EXPECT_EQ(s->ReadInteger(), 1);
    // Only two bytes remain: they are the low bytes of the value.
    EXPECT_EQ(s->ReadInteger(), 0x1234);
    EXPECT_EQ(s->GetPosition(), 6);
    // At the end: 0 and no movement.
    EXPECT_EQ(s->ReadInteger(), 0);
    EXPECT_EQ(s->ReadReal(), 0.0);
    EXPECT_EQ(s->ReadCString(), nullptr);
    uint8_t buf[4];
    EXPECT_EQ(s->ReadBuffer(buf, 4), 0);
    CStream* sub = s->ReadStream();
    EXPECT_EQ(sub->GetSize(), 0);
    CStream::Delete(sub);
    EXPECT_EQ(s->GetPosition(), 6);

    s->SetPosition(3);
    // From position 3 only 3 of the 6 bytes remain, so the request for 100 gets 3.
    EXPECT_EQ(s->ReadBuffer(buf, 100), 3);
    EXPECT_EQ(s->ReadBuffer(nullptr, 1), 0);
    CStream::Delete(s);
}

TEST(Stream, PositionIsClampedIntoTheStream)
{
    CStream s(16);
    // Whence 0 counts from the start, 1 from the position and 2 from the end, and the result is
    // clamped to 0..16. For example, -4 from the end is 12, 3 from position 4 is 7, and 2^40 from
    // the start clamps to 16 without overflowing.
    struct { int64_t offset; int whence; int32_t expected; } cases[] = {
        {-4, 2, 12}, {4, 0, 4}, {3, 1, 7}, {100, 0, 16}, {-100, 1, 0},
        {1, 2, 16}, {int64_t(1) << 40, 0, 16}, {5, 9, 16} /* unknown whence: unchanged */,
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.Seek(c.offset, c.whence), c.expected) << c.offset << "/" << c.whence;
    s.SetPosition(-5);
    EXPECT_EQ(s.GetPosition(), 0);
    s.SetPosition(17);
    EXPECT_EQ(s.GetPosition(), 16);
}

TEST(Stream, HexTextRoundTrip)
{
    CStream* s = StreamOf({0x00, 0xAB, 0x7F});
    s->SetPosition(3);
    char* hex = nullptr;
    s->ToHexString(&hex);
    ASSERT_NE(hex, nullptr);
    EXPECT_STREQ(hex, "00AB7F");
    // The hex text is MemoryManager memory of 7 bytes, six digits and a terminator, and the caller
    // frees it.
    EXPECT_EQ(MemoryManager::GetSize(hex), 7);
    MemoryManager::Free(hex);
    CStream::Delete(s);

    struct { const char* text; std::vector<uint8_t> bytes; } cases[] = {
        {"00AB7F", {0x00, 0xAB, 0x7F}},
        {"00ab7f", {0x00, 0xAB, 0x7F}},
        {"00AB7", {0x00, 0xAB}},        // an odd last character forms no pair
        // A bad pair is not counted but keeps its place: two pairs count, and
        // the first two are decoded ('z' is 10 + 9: 16 x 19 + 19 keeps 0x43).
        {"00zz7F", {0x00, 0x43}},
        {"zz", {}},
    };
    for (const auto& c : cases) {
        // FromHexString decodes into the stream and leaves the position at 0.
        CStream t(0);
        t.FromHexString(c.text);
        EXPECT_EQ(t.GetPosition(), 0);
        ASSERT_EQ(t.GetSize(), int32_t(c.bytes.size())) << c.text;
        EXPECT_EQ(Bytes(t, t.GetSize()), c.bytes) << c.text;
    }

    CStream empty(4);
    empty.FromHexString("");  // leaves the stream as it was
    EXPECT_EQ(empty.GetSize(), 4);
    // A sentinel that isn't null shows that an empty stream sets the out-pointer to null rather
    // than leaving it untouched.
    char* none = reinterpret_cast<char*>(1);
    CStream(0).ToHexString(&none);
    EXPECT_EQ(none, nullptr);
}

TEST(Stream, SubStreamsAndCopies)
{
    CStream outer(0);
    outer.WriteInteger(0);  // empty sub-stream
    outer.WriteInteger(3);
    outer.Write("xyz", 3);
    outer.WriteInteger(99);
    outer.SetPosition(0);

    // ReadStream reads a 4-byte count and then that many bytes into a new stream positioned at 0,
    // so a count of 0 still moves the outer position by 4.
    CStream* empty = outer.ReadStream();
    EXPECT_EQ(empty->GetSize(), 0);
    EXPECT_EQ(outer.GetPosition(), 4);
    CStream* sub = outer.ReadStream();
    EXPECT_EQ(sub->GetPosition(), 0);
    ASSERT_EQ(sub->GetSize(), 3);
    EXPECT_EQ(std::memcmp(sub->GetMemory(), "xyz", 3), 0);
    EXPECT_EQ(outer.ReadInteger(), 99);
    CStream::Delete(empty);

    // Length 0 copies the whole source from its start, whatever its position.
    CStream copy(0);
    outer.SetPosition(5);
    // The copy returns the number of bytes copied and leaves the source at its end.
    EXPECT_EQ(copy.CopyFromStream(&outer, 0), outer.GetSize());
    EXPECT_EQ(outer.GetPosition(), outer.GetSize());
    EXPECT_EQ(std::memcmp(copy.GetMemory(), outer.GetMemory(), size_t(outer.GetSize())), 0);

    // Borrowing points into the source and never writes through it.
    outer.SetPosition(8);
    CStream borrowed(0);
    // The requested 1000 is clamped to the bytes after position 8, and the borrowed memory points
    // straight into the source at that offset, so a write is refused with 0.
    EXPECT_EQ(borrowed.CopyFrom(&outer, 1000, true), outer.GetSize() - 8);
    EXPECT_TRUE(borrowed.m_Borrowed);
    EXPECT_EQ(borrowed.GetMemory(), outer.GetMemory() + 8);
    EXPECT_EQ(borrowed.Write("q", 1), 0);
    EXPECT_EQ(outer.GetPosition(), outer.GetSize());
    CStream::Delete(sub);
}

TEST(Stream, SkipBlockMovesForwardOnly)
{
    CStream s(0);
    s.WriteInteger(4);
    s.WriteInteger(0x11111111);
    s.WriteInteger(-100);  // hostile: would walk backwards
    s.WriteInteger(0x7FFFFFFF);
    s.SetPosition(0);
    // Each SkipBlock reads a count and moves past that many bytes. Count 4 from 0 lands at 8;
    // count -100 at 8 skips nothing past the count itself and lands at 12; count 0x7FFFFFFF at 12
    // clamps to the end, 16.
    s.SkipBlock();
    EXPECT_EQ(s.GetPosition(), 8);
    s.SkipBlock();
    EXPECT_EQ(s.GetPosition(), 12);
    s.SkipBlock();
    EXPECT_EQ(s.GetPosition(), 16);
}

TEST(Stream, HostileCountsDoNotDriveAllocation)
{
    // The prefix is little-endian 0x7FFFFFFF followed by only 3 bytes of text.
    CStream* hostile = StreamOf({0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'});
    CStream& s = *hostile;

    int64_t before = MemoryManager::TotalBytes();
    char* text = s.ReadCString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    // The allocation follows the bytes present ("abc" and a NUL, at most 4), not the claimed
    // count, and the position ends after the text.
    EXPECT_LE(MemoryManager::TotalBytes() - before, 4);
    MemoryManager::Free(text);
    EXPECT_EQ(s.GetPosition(), 7);

    CStream neg(0);
    // A negative count gives null text and an empty sub-stream.
    neg.WriteInteger(-5);
    neg.SetPosition(0);
    EXPECT_EQ(neg.ReadCString(), nullptr);
    neg.SetPosition(0);
    CStream* sub = neg.ReadStream();
    EXPECT_EQ(sub->GetSize(), 0);
    CStream::Delete(sub);

    s.SetPosition(0);
    before = MemoryManager::TotalBytes();
    sub = s.ReadStream();
    EXPECT_EQ(sub->GetSize(), 3);  // what remained, not 2 GiB
    EXPECT_EQ(MemoryManager::TotalBytes() - before, 3);
    CStream::Delete(sub);
    CStream::Delete(hostile);
}

TEST(Stream, CompressedRoundTripOf40000Bytes)
{
    std::vector<uint8_t> data = Pattern(40000);
    CStream* source = StreamOf(data);
    // The source's position is moved away from 0 and must be restored after packing.
    source->SetPosition(123);

    CStream packed(0);
    packed.WriteInteger(77);
    // The packed block sits between the integers 77 and 88, so reading it back must consume
    // exactly its own bytes.
    packed.WriteCompressedStream(source);
    packed.WriteInteger(88);
    EXPECT_EQ(source->GetPosition(), 123);  // restored

    packed.SetPosition(0);
    EXPECT_EQ(packed.ReadInteger(), 77);
    // Decompression logs a starting line and, on success, a closing line; the capture collects
    // both.
    ConsoleCapture console;
    CStream* back = packed.ReadCompressedStream();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPosition(), 0);
    ASSERT_EQ(back->GetSize(), 40000);  // exactly what was inflated, no growth padding
    EXPECT_EQ(Bytes(*back, 40000), data);
    EXPECT_EQ(packed.ReadInteger(), 88);  // the stored count covered the padded block
    EXPECT_NE(console.Text().find("ZDecompressStream "), std::string::npos);
    EXPECT_NE(console.Text().find("Done ZDecompressStream\n"), std::string::npos);
    CStream::Delete(back);
    CStream::Delete(source);
}

TEST(Stream, CompressedEmptySourceRoundTrips)
{
    CStream source(0);
    CStream packed(0);
    packed.WriteCompressedStream(&source);
    packed.SetPosition(0);
    // An empty source round-trips to an empty stream, not to null.
    CStream* back = packed.ReadCompressedStream();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSize(), 0);
    CStream::Delete(back);
}

TEST(Stream, BadCompressedInputGivesNull)
{
    std::vector<uint8_t> data = Pattern(40000);
    CStream* source = StreamOf(data);
    CStream packed(0);
    packed.WriteCompressedStream(source);
    CStream::Delete(source);
    std::vector<uint8_t> whole = Bytes(packed, packed.GetPosition());

    // Truncated: the length prefix claims more than is there.
    std::vector<uint8_t> truncated(whole.begin(), whole.begin() + 4 + 200);
    // Corrupt: garbage after a valid header.
    std::vector<uint8_t> corrupt = whole;
    // Bytes 10 to 59 are flipped, which is past the start of the packed data.
    for (size_t i = 10; i < 60; ++i)
        corrupt[i] ^= 0x5A;
    // Wants a preset dictionary.
    std::vector<uint8_t> dict = {10, 0, 0, 0, 0x78, 0xBB, 0, 0, 0, 1, 0, 0, 0, 0};
    // Not zlib at all, and a length prefix of 0.
    std::vector<uint8_t> junk = {4, 0, 0, 0, 'j', 'u', 'n', 'k'};
    std::vector<uint8_t> empty = {0, 0, 0, 0};

    // Each bad input gives null and logs the starting line but never the closing one.
    for (const auto* input : {&truncated, &corrupt, &dict, &junk, &empty}) {
        CStream* s = StreamOf(*input);
        ConsoleCapture console;
        EXPECT_EQ(s->ReadCompressedStream(), nullptr);
        EXPECT_NE(console.Text().find("ZDecompressStream "), std::string::npos);
        EXPECT_EQ(console.Text().find("Done ZDecompressStream"), std::string::npos);
        CStream::Delete(s);
    }
}

TEST(Stream, DecompressionStopsAtItsLimit)
{
    CStream zeros(1 << 20);  // 1 MiB of zeros packs into about a kilobyte
    CStream packed(0);
    // ZCompressStream returns 0 on success.
    ASSERT_EQ(ZCompressStream(&zeros, &packed), 0);
    EXPECT_LT(packed.GetPosition(), 4096);

    packed.SetPosition(0);
    CStream out(0);
    // With a 64 KiB limit, decompression returns -1 once the output would pass the limit, and what
    // was written stays within it.
    EXPECT_EQ(ZDecompressStream(&packed, &out, 64 * 1024), -1);
    EXPECT_LE(out.GetPosition(), 64 * 1024);

    packed.SetPosition(0);
    CStream all(0);
    // Without a limit it returns 0 and inflates all 1 MiB.
    EXPECT_EQ(ZDecompressStream(&packed, &all), 0);
    EXPECT_EQ(all.GetPosition(), 1 << 20);
}

TEST(Stream, DescrambleInvertsTheWritersSubstitution)
{
    uint8_t forward[256];
    // The seed fixes the table; every byte value must appear once, so the table can be inverted.
    Stream_MakeScrambleTable(1234, forward);
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i)
        seen[forward[i]] = true;
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(seen[i]) << "not a permutation";

    std::vector<uint8_t> plain(300);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 31);
    std::vector<uint8_t> scrambled = plain;
    // Scrambling starts at offset 5, which is the start passed to Descramble below.
    for (size_t i = 5; i < scrambled.size(); ++i)
        scrambled[i] = forward[scrambled[i]];

    CStream* s = StreamOf(scrambled);
    // The arguments are seed, start and count; a count of 0 means to the end of the stream.
    s->Descramble(1234, 5, 0);  // 0: to the end
    EXPECT_EQ(Bytes(*s, 300), plain);
    // The count of 1000 is clamped to the 10 bytes after 290, and only those change: the first 290
    // bytes still match.
    s->Descramble(99, 290, 1000);  // clamped to the stream, other seed scrambles differently
    EXPECT_NE(Bytes(*s, 300), plain);
    EXPECT_EQ(std::vector<uint8_t>(s->GetMemory(), s->GetMemory() + 290),
              std::vector<uint8_t>(plain.begin(), plain.begin() + 290));
    s->Descramble(1, -3, 4);    // outside: nothing
    s->Descramble(1, 300, 4);
    CStream::Delete(s);
}
