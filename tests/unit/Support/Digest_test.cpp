/*
 * Checks the MD5, SHA-1, CRC-32 and Base64 helpers. Small wrappers run each digest's own call
 * order (start, feed, finish, format as hex) and return the hex text. The tests compare known
 * vectors, feed data in pieces against feeding it whole, and show that SHA1Result can be repeated
 * but that input after it marks the context corrupted. They also show that the CRC is returned as
 * its register without the final inversion. For Base64 they cover padding and the encoded size,
 * and a decode that respects the destination size and the terminator and stops at the first pad,
 * blank or foreign character.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Support/Support_Base64.h"
#include "Support/Support_Digest.h"

namespace {

std::string Md5Hex(const std::string& data)
{
    // MD5Final must come before MD5_ToHex; the 33-byte buffer holds 32 hex digits and a
    // terminator.
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, data.data(), int64_t(data.size()));
    MD5Final(&ctx);
    char hex[33];
    MD5_ToHex(&ctx, hex);
    return hex;
}

std::string Sha1Hex(const std::string& data)
{
    SHA1Context ctx;
    SHA1Reset(&ctx);
    SHA1Input(&ctx, data.data(), int64_t(data.size()));
    // SHA1Result returns 1 on success; the 41-byte buffer holds 40 hex digits and a terminator.
    EXPECT_EQ(SHA1Result(&ctx), 1);
    char hex[41];
    SHA1_ToHex(&ctx, hex);
    return hex;
}

std::string Encode(const std::string& data)
{
    // Base64EncodedSize counts the terminator, and the buffer is prefilled with 'X' so the check
    // below proves the encoder wrote the terminator itself before it is popped off.
    std::string out(size_t(Base64EncodedSize(int64_t(data.size()))), 'X');
    Base64Encode(data.data(), int64_t(data.size()), out.data());
    EXPECT_EQ(out.back(), '\0');
    out.pop_back();
    return out;
}

} // namespace

TEST(Digest, Md5MatchesRfc1321Vectors)
{
    struct { const char* in; const char* hex; } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Hex(c.in), c.hex) << c.in;
}

TEST(Digest, Md5OfPiecesEqualsMd5OfWhole)
{
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    MD5Context ctx;
    MD5Init(&ctx);
    // Pieces that straddle the 64-byte blocks.
    for (size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 97 + 1)
        MD5Update(&ctx, data.data() + at, int64_t(std::min(step, data.size() - at)));
    MD5Final(&ctx);
    char hex[33];
    MD5_ToHex(&ctx, hex);
    EXPECT_EQ(std::string(hex), Md5Hex(data));
}

TEST(Digest, Sha1MatchesFips180Vectors)
{
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes is many 64-byte blocks, so the buffering across blocks is exercised.
    EXPECT_EQ(Sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Digest, Sha1ResultIsStableAndLateInputCorrupts)
{
    SHA1Context ctx;
    SHA1Reset(&ctx);
    SHA1Input(&ctx, "abc", 3);
    ASSERT_EQ(SHA1Result(&ctx), 1);
    uint32_t first[5];
    // The five 32-bit words of the finished hash are saved so the second call can be shown to
    // leave them unchanged.
    std::memcpy(first, ctx.hash, sizeof(first));
    ASSERT_EQ(SHA1Result(&ctx), 1);
    EXPECT_EQ(std::memcmp(first, ctx.hash, sizeof(first)), 0);

    // Input after SHA1Result marks the context as corrupted, and every later SHA1Result returns 0.
    SHA1Input(&ctx, "d", 1);
    EXPECT_TRUE(ctx.corrupted);
    EXPECT_EQ(SHA1Result(&ctx), 0);
}

TEST(Digest, Crc32IsTheRegisterWithoutFinalInversion)
{
    // The table is built first, before any CRC is computed.
    CRC32_InitTable();
    EXPECT_EQ(CRC32_String("abc"), 0xCADBBE3Du);
    // Empty text and a null pointer both return the starting register 0xFFFFFFFF.
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    // The common check value of "123456789" is 0xCBF43926; the register is its complement.
    EXPECT_EQ(CRC32_Buffer("123456789", 9), ~0xCBF43926u);
    // The string form stops at the NUL; the buffer form does not.
    const char withNul[] = {'a', 'b', 'c', '\0', 'd'};
    EXPECT_EQ(CRC32_String(withNul), CRC32_Buffer("abc", 3));
    EXPECT_NE(CRC32_Buffer(withNul, 5), CRC32_Buffer("abc", 3));
}

TEST(Base64, EncodesWithPadding)
{
    struct { const char* in; const char* out; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.in), c.out) << c.in;
    // These two bytes encode to the alphabet's '+' and '/' characters, with one pad character.
    EXPECT_EQ(Encode(std::string("\xFB\xFF", 2)), "+/8=");
    EXPECT_EQ(Base64EncodedSize(0), 1);
    // 4 bytes make two 3-byte groups, which is 8 characters, plus the terminator, giving 9.
    EXPECT_EQ(Base64EncodedSize(4), 9);
}

TEST(Base64, DecodeRespectsDestinationSizeAndTerminator)
{
    unsigned char out[8];

    std::memset(out, 0xAA, sizeof(out));
    // With a terminator asked for, its byte is reserved within the destination size. A size of 4
    // fits "foo" plus the NUL, and a size of 3 fits only "fo" plus the NUL; the count returned
    // leaves out the terminator.
    EXPECT_EQ(Base64Decode("Zm9v", out, 4, true), 3);
    EXPECT_EQ(std::memcmp(out, "foo\0", 4), 0);

    std::memset(out, 0xAA, sizeof(out));
    EXPECT_EQ(Base64Decode("Zm9v", out, 3, true), 2);
    EXPECT_EQ(std::memcmp(out, "fo\0", 3), 0);
    EXPECT_EQ(out[3], 0xAA);  // nothing beyond the destination

    std::memset(out, 0xAA, sizeof(out));
    EXPECT_EQ(Base64Decode("Zm9v", out, 8, false), 3);
    EXPECT_EQ(out[3], 0xAA);  // no terminator asked for

    // A destination size of 0 writes nothing and decodes nothing.
    EXPECT_EQ(Base64Decode("Zm9v", out, 0, true), 0);
}

TEST(Base64, DecodeStopsAtPadBlankOrForeignCharacter)
{
    struct { const char* in; std::string bytes; } cases[] = {
        {"Zm8=Zm9v", "fo"},        // nothing after the first '=' is read
        {"Zm9v Zm9v", "foo"},      // a blank ends the text
        {"Zm9v\nZm9v", "foo"},     // so does a line break
        {"Zm9vYg", "foob"},        // a final group of 2 gives 1 byte
        {"Zm9vYmE", "fooba"},      // of 3 gives 2 bytes
        {"Zm9vY", "foo"},          // a lone final character gives none
        {"*Zm9v", ""},
    };
    for (const auto& c : cases) {
        unsigned char out[16] = {};
        // Decoding doesn't fail on a stop character; it returns how many bytes it wrote before
        // stopping, so a leading '*' gives 0.
        int n = Base64Decode(c.in, out, sizeof(out), true);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), c.bytes) << c.in;
    }
}
