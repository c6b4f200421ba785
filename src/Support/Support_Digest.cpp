/*
 * Computes MD5 and SHA-1 digests incrementally, and a CRC-32 register over byte buffers and C
 * strings. Each digest keeps its running state in a context the caller owns. MD5 goes MD5Init, any
 * number of MD5Update calls, MD5Final, then MD5_ToHex. SHA-1 goes SHA1Reset, SHA1Input,
 * SHA1Result, then SHA1_ToHex. Both buffer partial input in a 64-byte block and hand each full
 * block to their compression routine (MD5Transform, SHA1ProcessMessageBlock), while the CRC
 * functions keep no state and share one lookup table built at compile time.
 */
#include "Support/Support_Digest.h"

#include <array>
#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------------------
// MD5

namespace {

// Additive constants of the 64 MD5 rounds, one per round index i in MD5Transform.
constexpr uint32_t kMD5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts per round; each group of 16 rounds cycles through its own four values.
constexpr int kMD5Shifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// Meant for n in 1..31, since n of 0 would shift right by 32; the callers pass a kMD5Shifts value
// or 1, 5 or 30.
inline uint32_t RotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

// Folds one 64-byte block into the four state words; MD5Update and MD5Final reach it for every
// full block.
void MD5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Message words are read little-endian: bytes 01 02 03 04 give m[0] = 0x04030201.
        m[i] = uint32_t(block[i * 4]) | (uint32_t(block[i * 4 + 1]) << 8) |
               (uint32_t(block[i * 4 + 2]) << 16) | (uint32_t(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each round picks its mixing function f and message index g by its group of 16, and g walks m
    // in a different order per group; e.g. round 17 uses g = (85 + 1) & 15 = 6.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // The new b adds the rotated sum to the old b; the other three words each move down one
        // place.
        uint32_t next = b + RotateLeft(a + f + kMD5Sines[i] + m[g], kMD5Shifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding the block's result onto the incoming state chains the blocks together; the state
    // array is changed only here.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void MD5Init(MD5Context* ctx)
{
    // Zeroing clears byteCount, the block and the digest before the four starting words go in; a
    // context needs this before its first MD5Update.
    std::memset(ctx, 0, sizeof(*ctx));
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
}

// Absorbs bytes in three steps: it tops up a partly filled block, transforms whole 64-byte runs
// straight from the input without copying them, and keeps any tail in the block. A null pointer or
// a length of zero or less changes nothing.
void MD5Update(MD5Context* ctx, const void* bytes, int64_t length)
{
    if (bytes == nullptr || length <= 0)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    // The fill level of the block follows from byteCount alone, read before the count grows; e.g.
    // 70 bytes absorbed leave 6 held.
    size_t held = size_t(ctx->byteCount & 63);
    ctx->byteCount += uint64_t(length);
    size_t remaining = size_t(length);
    if (held != 0) {
        size_t take = 64 - held;
        if (take > remaining)
            take = remaining;
        std::memcpy(ctx->block + held, in, take);
        held += take;
        in += take;
        remaining -= take;
        // Still short of a full block: the input is used up and stays buffered.
        if (held < 64)
            return;
        MD5Transform(ctx->state, ctx->block);
    }
    while (remaining >= 64) {
        MD5Transform(ctx->state, in);
        in += 64;
        remaining -= 64;
    }
    // The block is empty at this point, so the tail of fewer than 64 bytes starts at block[0].
    if (remaining != 0)
        std::memcpy(ctx->block, in, remaining);
}

// Pads with 0x80 and zeros, appends the bit length little-endian, then writes the state words into
// digest with state[0]'s low byte first.
void MD5Final(MD5Context* ctx)
{
    // The bit count is taken before padding, because the padding goes through MD5Update and raises
    // byteCount.
    uint64_t bits = ctx->byteCount * 8;
    // Only the first byte is 0x80; the other 63 are zero-initialised.
    static const uint8_t kPad[64] = {0x80};
    size_t held = size_t(ctx->byteCount & 63);
    // Padding leaves exactly 56 bytes in the last block for the 8 length bytes: 10 held give 46,
    // while 60 held give 60, which roll over into a second block.
    size_t padLength = held < 56 ? 56 - held : 120 - held;
    MD5Update(ctx, kPad, int64_t(padLength));
    uint8_t lengthBytes[8];
    for (int i = 0; i < 8; ++i)
        lengthBytes[i] = uint8_t(bits >> (8 * i));
    MD5Update(ctx, lengthBytes, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            ctx->digest[i * 4 + j] = uint8_t(ctx->state[i] >> (8 * j));
}

// Reads digest, so it is meaningful after MD5Final; each snprintf writes two hex digits plus a NUL
// that the next pair overwrites.
void MD5_ToHex(const MD5Context* ctx, char out[33])
{
    for (int i = 0; i < 16; ++i)
        std::snprintf(out + i * 2, 3, "%02x", ctx->digest[i]);
    out[32] = '\0';
}

// ---------------------------------------------------------------------------
// SHA-1

void SHA1Reset(SHA1Context* ctx)
{
    // Zeroing clears both length halves, blockIndex and the computed and corrupted flags.
    std::memset(ctx, 0, sizeof(*ctx));
    ctx->hash[0] = 0x67452301;
    ctx->hash[1] = 0xEFCDAB89;
    ctx->hash[2] = 0x98BADCFE;
    ctx->hash[3] = 0x10325476;
    ctx->hash[4] = 0xC3D2E1F0;
}

// Compresses the 64 bytes in block into hash and empties the block, so a caller must have filled
// all 64 bytes first.
void SHA1ProcessMessageBlock(SHA1Context* ctx)
{
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // Words are big-endian, unlike MD5's: bytes 01 02 03 04 give 0x01020304.
        w[t] = (uint32_t(ctx->block[t * 4]) << 24) | (uint32_t(ctx->block[t * 4 + 1]) << 16) |
               (uint32_t(ctx->block[t * 4 + 2]) << 8) | uint32_t(ctx->block[t * 4 + 3]);
    }
    // The message schedule extends the 16 block words to 80, each built from four earlier words
    // and rotated by one.
    for (int t = 16; t < 80; ++t)
        w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = ctx->hash[0], b = ctx->hash[1], c = ctx->hash[2], d = ctx->hash[3], e = ctx->hash[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        // Four stages of 20 rounds, each with its own mixing function and constant; the second and
        // fourth stages share the XOR function.
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + k;
        e = d;
        d = c;
        // b is rotated by 30 as it moves into c.
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    ctx->hash[0] += a;
    ctx->hash[1] += b;
    ctx->hash[2] += c;
    ctx->hash[3] += d;
    ctx->hash[4] += e;
    // Resetting the fill level makes SHA1Input and SHA1PadMessage restart at block[0].
    ctx->blockIndex = 0;
}

// Copies input one byte at a time into the block, adds 8 bits per byte across the two length
// halves, and compresses whenever the block fills. Input after SHA1Result marks the context
// corrupted, and once it is corrupted all further input is dropped.
void SHA1Input(SHA1Context* ctx, const void* bytes, int64_t length)
{
    if (bytes == nullptr || length <= 0)
        return;
    if (ctx->computed) {
        ctx->corrupted = true;
        return;
    }
    if (ctx->corrupted)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    for (int64_t i = 0; i < length && !ctx->corrupted; ++i) {
        ctx->block[ctx->blockIndex++] = in[i];
        ctx->lengthLow += 8;
        // lengthLow wrapped to 0, so the carry goes into lengthHigh; e.g. 0xFFFFFFF8 plus 8 gives
        // 0 and raises lengthHigh by one.
        if (ctx->lengthLow == 0) {
            ctx->lengthHigh++;
            if (ctx->lengthHigh == 0)
                ctx->corrupted = true;  // more than 2^64 bits
        }
        if (ctx->blockIndex == 64)
            SHA1ProcessMessageBlock(ctx);
    }
}

// Called from SHA1Result, with blockIndex below 64 because SHA1Input compresses every full block
// at once.
void SHA1PadMessage(SHA1Context* ctx)
{
    // 0x80, zeros, then the 64-bit big-endian bit length in the last 8 bytes.
    ctx->block[ctx->blockIndex++] = 0x80;
    // Past 56 bytes there is no room for the length, so the rest of this block is zero-filled and
    // compressed and the length goes into a fresh one; 55 bytes held still fit in one block, while
    // 56 need two.
    if (ctx->blockIndex > 56) {
        while (ctx->blockIndex < 64)
            ctx->block[ctx->blockIndex++] = 0;
        SHA1ProcessMessageBlock(ctx);
    }
    while (ctx->blockIndex < 56)
        ctx->block[ctx->blockIndex++] = 0;
    // The high length half comes first, and each half is written most significant byte first.
    for (int i = 0; i < 4; ++i) {
        ctx->block[56 + i] = uint8_t(ctx->lengthHigh >> (24 - 8 * i));
        ctx->block[60 + i] = uint8_t(ctx->lengthLow >> (24 - 8 * i));
    }
    SHA1ProcessMessageBlock(ctx);
}

// Pads and compresses only on the first call of an uncorrupted context; later calls return 1 and
// leave hash as it is.
int SHA1Result(SHA1Context* ctx)
{
    if (ctx->corrupted)
        return 0;
    if (!ctx->computed) {
        SHA1PadMessage(ctx);
        // Once hash holds the result, the buffered message and its length are cleared.
        std::memset(ctx->block, 0, sizeof(ctx->block));
        ctx->lengthLow = 0;
        ctx->lengthHigh = 0;
        ctx->computed = true;
    }
    return 1;
}

// Reads the hash words directly, eight hex digits each, so it is meaningful after SHA1Result
// returned 1.
void SHA1_ToHex(const SHA1Context* ctx, char out[41])
{
    for (int i = 0; i < 5; ++i)
        std::snprintf(out + i * 8, 9, "%08x", unsigned(ctx->hash[i]));
    out[40] = '\0';
}

// ---------------------------------------------------------------------------
// CRC-32 register (reflected polynomial 0xEDB88320, no final inversion)

namespace {

// Each of the 256 entries is its own index run through eight shift steps, with 0xEDB88320 XORed in
// whenever the bit shifted out is 1.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[n] = c;
    }
    return table;
}

// Being constexpr, the table is constant-initialised, so it is ready before any static initializer
// hashes a key.
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

} // namespace

void CRC32_InitTable()
{
    // Nothing to do: the table is a compile-time constant, so keys hashed
    // before start-up finishes already get the right value.
}

// Runs the register from 0xFFFFFFFF one byte at a time and returns it without inversion; a null
// pointer returns the start value, and a length of zero or less takes no steps.
uint32_t CRC32_Buffer(const void* bytes, int64_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    if (bytes == nullptr)
        return crc;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (int64_t i = 0; i < length; ++i)
        crc = kCrcTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

// Uses the same register as CRC32_Buffer over the bytes before the terminating NUL, so
// CRC32_String(s) equals CRC32_Buffer(s, strlen(s)); bytes are read unsigned so that characters
// above 127 index the table within range.
uint32_t CRC32_String(const char* text)
{
    uint32_t crc = 0xFFFFFFFFu;
    if (text == nullptr)
        return crc;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
        crc = kCrcTable[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc;
}
