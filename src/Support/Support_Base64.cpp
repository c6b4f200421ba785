/*
 * Converts between bytes and Base64 text. Encoding packs each 3 bytes into a 24-bit group and cuts
 * it into four 6-bit alphabet indices, padding the last short group with '='. Decoding runs the
 * same steps back: it gathers 6 bits per character, and each group of 4 characters gives 3 bytes.
 */
#include "Support/Support_Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of an alphabet character, -1 for anything that ends the text.
int DecodeChar(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

int64_t Base64EncodedSize(int64_t length)
{
    // An empty or negative length needs room only for the NUL.
    if (length <= 0)
        return 1;
    // For 4 bytes, (4 + 2) / 3 gives 2 groups, which is 8 characters plus the NUL, 9 in all.
    return (length + 2) / 3 * 4 + 1;
}

void Base64Encode(const void* bytes, int64_t length, char* destination)
{
    if (destination == nullptr)
        return;
    char* out = destination;
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    // A null input is encoded as empty and gives "".
    if (in == nullptr)
        length = 0;
    int64_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    int64_t rest = length - i;
    if (rest > 0) {
        // Missing bytes count as zero. The single byte 0x4D gives the group 0x4D0000, which
        // encodes as "TQ==".
        uint32_t group = uint32_t(in[i]) << 16;
        if (rest == 2)
            group |= uint32_t(in[i + 1]) << 8;
        *out++ = kAlphabet[(group >> 18) & 63];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = '\0';
}

int Base64Decode(const char* text, void* destination, int destinationSize, bool terminate)
{
    if (text == nullptr || destination == nullptr || destinationSize <= 0)
        return 0;
    unsigned char* out = static_cast<unsigned char*>(destination);
    // One byte is always kept back for a terminator, whether or not terminate is set. Bytes past
    // the limit are dropped while decoding goes on.
    const int limit = destinationSize - 1;
    int written = 0;
    auto put = [&](uint32_t byte) {
        if (written < limit)
            out[written++] = static_cast<unsigned char>(byte);
    };

    uint32_t group = 0;
    int count = 0;  // characters in the current group
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        int v = DecodeChar(*p);
        if (v < 0)
            break;  // '=', blank, line break or any other character ends the text
        group = (group << 6) | uint32_t(v);
        if (++count == 4) {
            // put keeps only the low 8 bits, so each shift selects one byte of the 24-bit group.
            put(group >> 16);
            put(group >> 8);
            put(group);
            group = 0;
            count = 0;
        }
    }
    // Two leftover characters carry 12 bits, which make one byte. For "TQ" the group is 19 * 64 +
    // 16 = 1232, and 1232 >> 4 = 77 = 0x4D. Three characters carry 18 bits, which make two bytes.
    // A single leftover character gives nothing.
    if (count == 2) {
        put(group >> 4);
    } else if (count == 3) {
        put(group >> 10);
        put(group >> 2);
    }
    if (terminate)
        out[written] = 0;  // written <= destinationSize - 1, so it fits
    return written;
}
