// MD5, SHA-1 and the CRC-32 register used to hash data-structure map keys.
//
// The digests follow their published definitions; the text forms (lower-case
// hex) are built by the callers. The CRC register is started at 0xFFFFFFFF and
// returned WITHOUT the usual final inversion: it is the bitwise complement of
// the common CRC-32 checksum, and ds maps depend on exactly this value.
#pragma once

#include <cstdint>

struct MD5Context
{
    uint64_t byteCount;     // bytes absorbed so far
    uint32_t state[4];      // A, B, C, D
    uint8_t  block[64];     // partial input block
    uint8_t  digest[16];    // the result once MD5Final ran
};

void MD5Init(MD5Context* ctx);
void MD5Update(MD5Context* ctx, const void* bytes, int64_t length);
void MD5Final(MD5Context* ctx);
void MD5Transform(uint32_t state[4], const uint8_t block[64]);

struct SHA1Context
{
    uint32_t hash[5];           // H0..H4
    uint32_t lengthLow;         // message length in bits, low half
    uint32_t lengthHigh;        // message length in bits, high half
    int32_t  blockIndex;        // bytes held in block
    uint8_t  block[64];
    bool     computed;          // SHA1Result has finished the digest
    bool     corrupted;         // input after the result, or message too long
};

void SHA1Reset(SHA1Context* ctx);
void SHA1Input(SHA1Context* ctx, const void* bytes, int64_t length);
// Finishes the digest once; 0 when the context is corrupted, else 1.
int  SHA1Result(SHA1Context* ctx);
void SHA1ProcessMessageBlock(SHA1Context* ctx);
void SHA1PadMessage(SHA1Context* ctx);

// Text forms: 32 / 40 lower-case hex characters plus NUL.
void MD5_ToHex(const MD5Context* ctx, char out[33]);
void SHA1_ToHex(const SHA1Context* ctx, char out[41]);

// The table is built at compile time; the call is kept as the start-up step.
void     CRC32_InitTable();
uint32_t CRC32_String(const char* text);
uint32_t CRC32_Buffer(const void* bytes, int64_t length);
