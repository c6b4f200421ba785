/*
 * Implements CStream, a growable byte buffer with one read and write position, used to serialise
 * little-endian integers, doubles, length-prefixed strings and nested or zlib-compressed
 * sub-streams. A stream either owns its block, taken from the memory manager and doubled as writes
 * need, or borrows a stretch of another stream's block through CopyFrom, which it then never
 * writes, resizes or frees. Reads stop at the capacity and zero-fill what is missing, and all
 * growth goes through Reserve. ZCompressStream and ZDecompressStream move data between two streams
 * in 16 KiB chunks, and the compressed-stream methods wrap them in a length prefix.
 */
#include "Support/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"

namespace {

// Size of the stack buffers that zlib reads from and writes to on each pass.
constexpr int kZChunk = 16384;

// The largest block the memory manager can be asked for (its sizes are int32).
constexpr int64_t kMaxBlock = INT32_MAX;

// Keeps a position within 0..capacity; e.g. -5 gives 0, and 120 with capacity 100 gives 100.
int32_t ClampPosition(int64_t position, int32_t capacity)
{
    if (position < 0)
        return 0;
    if (position > capacity)
        return capacity;
    return static_cast<int32_t>(position);
}

// Upper-case digits, so ToHexString writes the byte 0xAB as "AB".
const char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int HexValue(char c)
{
    // Low four bits, plus 9 for letters (bit 6 set), as the stored form expects.
    unsigned char u = static_cast<unsigned char>(c);
    // E.g. 'A' (0x41) gives 1 + 9 = 10, 'f' (0x66) gives 6 + 9 = 15, and '7' (0x37) gives 7.
    return (u & 0x0F) + ((u & 0x40) ? 9 : 0);
}

// Routes zlib's allocations through the memory manager; the product is formed in 64 bits, and a
// request of zero bytes or one past INT32_MAX returns Z_NULL, which zlib reports as Z_MEM_ERROR.
voidpf ZAlloc(voidpf, uInt items, uInt size)
{
    uint64_t bytes = uint64_t(items) * uint64_t(size);
    if (bytes == 0 || bytes > uint64_t(kMaxBlock))
        return Z_NULL;
    return MemoryManager::Alloc(static_cast<int>(bytes), __FILE__, __LINE__, true);
}

void ZFree(voidpf, voidpf block)
{
    MemoryManager::Free(block);
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and access

CStream::CStream(int32_t size)
    : m_Borrowed(false), m_Capacity(0), m_Position(0), m_Data(nullptr)
{
    // A size of zero or less, or a failed allocation, leaves an empty stream with capacity 0.
    if (size > 0) {
        m_Data = static_cast<uint8_t*>(MemoryManager::Alloc(size, __FILE__, __LINE__, true));
        if (m_Data != nullptr)
            m_Capacity = size;
    }
}

CStream::~CStream()
{
    ReleaseBlock();
}

// Frees a stream made with new, such as those returned by ReadStream and ReadCompressedStream.
void CStream::Delete(CStream* stream)
{
    delete stream;
}

// Frees only an owned block; afterwards the stream is empty and owning, though m_Position keeps
// its old value.
void CStream::ReleaseBlock()
{
    if (!m_Borrowed)
        MemoryManager::Free(m_Data);
    m_Data = nullptr;
    m_Capacity = 0;
    m_Borrowed = false;
}

// Growth doubles the block, so a stream that was written holds zero bytes
// past what was written. Cutting the capacity to the position makes the
// stream's size the number of bytes it holds, so that readers which stop at
// the capacity (and the files written from it) see exactly those bytes.
void CStream::ShrinkToPosition()
{
    // Nothing is cut when the block is borrowed or already tight, and a position of 0 frees the
    // block altogether.
    if (m_Borrowed || m_Position >= m_Capacity)
        return;
    if (m_Position <= 0) {
        ReleaseBlock();
        return;
    }
    // The block only gets smaller, so keeping the larger one when a new one
    // cannot be had is still sound: the capacity is what bounds the reads.
    void* block = MemoryManager::ReAlloc(m_Data, m_Position, __FILE__, __LINE__);
    if (block != nullptr)
        m_Data = static_cast<uint8_t*>(block);
    m_Capacity = m_Position;
}

void CStream::SetPosition(int64_t position)
{
    m_Position = ClampPosition(position, m_Capacity);
}

// whence counts as in fseek: 0 from the start, 1 from the current position, 2 from the end. Any
// other value leaves the position alone, and the result is clamped, so seeking past the end stops
// at the capacity.
int32_t CStream::Seek(int64_t offset, int whence)
{
    switch (whence) {
    case 0: SetPosition(offset); break;
    case 1: SetPosition(int64_t(m_Position) + offset); break;
    case 2: SetPosition(int64_t(m_Capacity) + offset); break;
    default: break;
    }
    return m_Position;
}

// ---------------------------------------------------------------------------
// Reads

int32_t CStream::ReadPartialWord(uint8_t* bytes, int width)
{
    // Zeroing first means that a read cut short at the end yields zeros in the missing high bytes;
    // e.g. with only the bytes 34 12 left, ReadInteger gives 0x1234.
    std::memset(bytes, 0, size_t(width));
    if (m_Data == nullptr || m_Position >= m_Capacity)
        return 0;
    int32_t n = std::min<int32_t>(width, m_Capacity - m_Position);
    std::memcpy(bytes, m_Data + m_Position, size_t(n));
    m_Position += n;
    return n;
}

int32_t CStream::ReadInteger()
{
    uint8_t b[4];
    ReadPartialWord(b, 4);
    uint32_t v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return static_cast<int32_t>(v);
}

double CStream::ReadReal()
{
    uint8_t b[8];
    ReadPartialWord(b, 8);
    uint64_t bits = 0;
    // Assembles the eight bytes little-endian into the bit pattern, then copies it into the double
    // with memcpy instead of casting pointers.
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | b[i];
    double v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

bool CStream::ReadBoolean()
{
    return ReadInteger() != 0;
}

char* CStream::ReadCString()
{
    // The stored form is an int32 count followed by that many bytes, with no terminator; a count
    // of zero or less returns null, so an empty string reads back as null.
    int32_t count = ReadInteger();
    if (count <= 0)
        return nullptr;
    // The block holds what is really there: a count larger than the rest of
    // the stream must not make us allocate it.
    int32_t available = m_Capacity - m_Position;
    // A count running past the end takes only the bytes that remain.
    int32_t n = std::min(count, available);
    char* text = static_cast<char*>(MemoryManager::Alloc(n + 1, __FILE__, __LINE__, true));
    if (text == nullptr)
        return nullptr;
    if (n > 0) {
        std::memcpy(text, m_Data + m_Position, size_t(n));
        m_Position += n;
    }
    return text;
}

// Hands the string to *out, or frees it when out is null; either way its bytes are consumed.
void CStream::ReadString(char** out)
{
    char* text = ReadCString();
    if (out != nullptr)
        *out = text;
    else
        MemoryManager::Free(text);
}

// Copies at most the bytes that remain and returns how many; 0 for null pointers, a length of zero
// or less, or a position at the end.
int32_t CStream::ReadBuffer(void* destination, int64_t length)
{
    if (destination == nullptr || m_Data == nullptr || length <= 0 || m_Position >= m_Capacity)
        return 0;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(length, m_Capacity - m_Position));
    std::memcpy(destination, m_Data + m_Position, size_t(n));
    m_Position += n;
    return n;
}

// Skips a length-prefixed block, the 4 count bytes plus that many more, and stops at the end; e.g.
// from position 10 a count of 20 lands at 34.
void CStream::SkipBlock()
{
    if (m_Position >= m_Capacity)
        return;
    int64_t start = m_Position;
    int32_t length = ReadInteger();
    // A negative length would walk backwards forever; skip forward only.
    int64_t target = start + 4 + std::max<int32_t>(length, 0);
    SetPosition(target);
}

// Returns a new owned copy of a length-prefixed sub-stream, rewound to 0, which the caller
// deletes; a length of zero or less gives an empty stream.
CStream* CStream::ReadStream()
{
    int32_t length = ReadInteger();
    CStream* stream = new CStream(0);
    if (length > 0) {
        stream->CopyFrom(this, length, false);
        // CopyFrom leaves the position after the copied bytes, so it is rewound for reading.
        stream->m_Position = 0;
    }
    return stream;
}

// Inflates a length-prefixed zlib stream into a new stream of at most limit bytes and returns it
// trimmed and rewound, or null if inflation fails.
CStream* CStream::ReadCompressedStream(int64_t limit)
{
    int32_t length = ReadInteger();
    // packed only borrows this stream's block, so its destructor frees nothing; it must not
    // outlive this call.
    CStream packed(0);
    if (length > 0) {
        packed.CopyFrom(this, length, true);
        packed.m_Position = 0;
    }
    g_DebugConsole->Output("ZDecompressStream %d\n", length);
    CStream* result = new CStream(0);
    if (ZDecompressStream(&packed, result, limit) != 0) {
        delete result;
        return nullptr;
    }
    g_DebugConsole->Output("Done ZDecompressStream\n");
    // Trims the doubling slack so that the capacity equals the inflated size.
    result->ShrinkToPosition();
    result->m_Position = 0;
    return result;
}

// ---------------------------------------------------------------------------
// Writes

bool CStream::Reserve(int64_t length)
{
    if (m_Borrowed)
        return false;  // a borrowed block is read-only
    // needed counts from the position, so a write inside the existing bytes overwrites them
    // without growing.
    int64_t needed = int64_t(m_Position) + length;
    if (needed > kMaxBlock)
        return false;
    if (needed <= m_Capacity)
        return true;
    // Doubling keeps repeated small writes cheap; e.g. capacity 100 with 150 needed grows to 200,
    // and a doubled size above INT32_MAX falls back to exactly what is needed.
    int64_t grown = std::max<int64_t>(int64_t(m_Capacity) * 2, needed);
    if (grown > kMaxBlock)
        grown = needed;
    void* block = MemoryManager::ReAlloc(m_Data, static_cast<int>(grown), __FILE__, __LINE__);
    // On failure the old block and capacity stay as they were.
    if (block == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(block);
    m_Capacity = static_cast<int32_t>(grown);
    return true;
}

// Writes all or nothing: returns length, or 0 when nothing was written.
int32_t CStream::Write(const void* source, int64_t length)
{
    if (source == nullptr || length <= 0)
        return 0;
    if (!Reserve(length))
        return 0;
    std::memmove(m_Data + m_Position, source, size_t(length));
    m_Position += static_cast<int32_t>(length);
    return static_cast<int32_t>(length);
}

// Little-endian, matching ReadInteger.
void CStream::WriteInteger(int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Write(b, 4);
}

// Same byte order as ReadReal.
void CStream::WriteReal(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(bits >> (8 * i));
    Write(b, 8);
}

void CStream::WriteBoolean(bool value)
{
    WriteInteger(value ? 1 : 0);
}

// Writes the count, then the bytes without a terminator; a null text writes a zero count, which
// ReadCString returns as null.
void CStream::WriteString(const char* text)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    // The count and its four bytes must fit in one block.
    if (length > size_t(kMaxBlock) - 4) {
        WriteInteger(0);  // cannot be stored: keep the stream readable
        return;
    }
    WriteInteger(static_cast<int32_t>(length));
    Write(text, int64_t(length));
}

// The mode depends on length and borrow. A length of 0 copies the source's whole block from its
// start and leaves the source at its end. Otherwise up to length bytes are taken from the source
// position, either copied or, with borrow, viewed in place. Returns the number of bytes taken, and
// the source advances by that many.
int32_t CStream::CopyFrom(CStream* source, int64_t length, bool borrow)
{
    if (source == nullptr || source == this || length < 0)
        return 0;
    if (length == 0) {
        source->m_Position = 0;
        int32_t written = Write(source->m_Data, source->m_Capacity);
        source->m_Position = source->m_Capacity;
        return written;
    }
    int32_t available = source->m_Capacity - source->m_Position;
    if (available < 0)
        available = 0;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(length, available));
    if (borrow) {
        // Borrowing first drops this stream's own block; the view starts at the source's position
        // and is n bytes long, with the position at its end, so callers rewind before reading.
        ReleaseBlock();
        m_Borrowed = true;
        m_Data = source->m_Data != nullptr ? source->m_Data + source->m_Position : nullptr;
        m_Capacity = n;
        m_Position = n;
        source->m_Position += n;
        return n;
    }
    int32_t written = Write(source->m_Data != nullptr ? source->m_Data + source->m_Position : nullptr, n);
    source->m_Position += n;
    return written;
}

// Compresses the whole source from its start into a temporary stream, then writes an int32 count
// and those bytes; the source's position is restored afterwards.
void CStream::WriteCompressedStream(CStream* source)
{
    if (source == nullptr)
        return;
    int32_t saved = source->m_Position;
    source->m_Position = 0;
    CStream packed(0);
    ZCompressStream(source, &packed);
    // The count is the temporary block's capacity: the zlib stream followed by
    // zero bytes. Readers stop at the end of the zlib stream.
    WriteInteger(packed.m_Capacity);
    Write(packed.m_Data, packed.m_Capacity);
    source->m_Position = saved;
}

// ---------------------------------------------------------------------------
// Files and text

bool CStream::LoadFromFile(const char* name, int32_t offset)
{
    // Starts from an empty block, so a failed load leaves an empty stream.
    ReleaseBlock();
    int size = 0;
    uint8_t* image = nullptr;
    // A save file of that name is read before a bundled one.
    if (LoadSave_SaveFileExists(name))
        image = static_cast<uint8_t*>(LoadSave_ReadSaveFile(name, &size));
    else if (LoadSave_BundleFileExists(name))
        image = static_cast<uint8_t*>(LoadSave_ReadBundleFile(name, &size));
    if (image == nullptr)
        return false;
    // offset must lie within the file; an offset equal to the size succeeds with an empty stream.
    bool ok = offset >= 0 && offset <= size;
    if (ok && size - offset > 0) {
        m_Data = static_cast<uint8_t*>(MemoryManager::Alloc(size - offset, __FILE__, __LINE__, true));
        if (m_Data != nullptr) {
            std::memcpy(m_Data, image + offset, size_t(size - offset));
            m_Capacity = size - offset;
        } else {
            ok = false;
        }
    }
    MemoryManager::Free(image);
    // ReleaseBlock kept the old position, so it is clamped to the new capacity.
    m_Position = ClampPosition(m_Position, m_Capacity);
    return ok;
}

// Writes the bytes before the position rather than the whole capacity; a stream with a block but
// position 0 still creates an empty file.
void CStream::SaveToFile(const char* path)
{
    if (m_Data == nullptr || path == nullptr)
        return;
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return;
    if (m_Position > 0)
        std::fwrite(m_Data, 1, size_t(m_Position), f);
    std::fclose(f);
}

// Writes two hex digits for each byte before the position into a new string the caller owns; *out
// stays null when there is nothing to write or no memory.
void CStream::ToHexString(char** out)
{
    if (out == nullptr)
        return;
    *out = nullptr;
    if (m_Position <= 0 || m_Data == nullptr)
        return;
    int64_t bytes = int64_t(m_Position) * 2 + 1;
    if (bytes > kMaxBlock)
        return;
    char* text = static_cast<char*>(MemoryManager::Alloc(static_cast<int>(bytes), __FILE__, __LINE__, false));
    if (text == nullptr)
        return;
    for (int32_t i = 0; i < m_Position; ++i) {
        text[i * 2] = kHexDigits[m_Data[i] >> 4];
        text[i * 2 + 1] = kHexDigits[m_Data[i] & 15];
    }
    text[m_Position * 2] = '\0';
    *out = text;
}

// Sizes the block by the number of pairs made of two hex digits, decodes that many pairs from the
// start and rewinds; e.g. "0aFF" gives 0x0A, 0xFF. A trailing odd character is ignored, and a null
// or empty text leaves the stream unchanged.
void CStream::FromHexString(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return;
    size_t length = std::strlen(text);
    int64_t count = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        if (IsHexDigit(text[i]) && IsHexDigit(text[i + 1]))
            ++count;
    }
    if (count > kMaxBlock)
        return;
    if (m_Borrowed) {
        // Never resize another stream's block: take one of our own.
        m_Data = nullptr;
        m_Capacity = 0;
        m_Borrowed = false;
    }
    // No valid pair empties the stream.
    if (count == 0) {
        ReleaseBlock();
        m_Position = 0;
        return;
    }
    void* block = MemoryManager::ReAlloc(m_Data, static_cast<int>(count), __FILE__, __LINE__);
    // If the block cannot be had, it returns without decoding.
    if (block == nullptr)
        return;
    m_Data = static_cast<uint8_t*>(block);
    m_Capacity = static_cast<int32_t>(count);
    m_Position = 0;
    for (int64_t i = 0; i < count; ++i)
        m_Data[i] = static_cast<uint8_t>(16 * HexValue(text[i * 2]) + HexValue(text[i * 2 + 1]));
}

// ---------------------------------------------------------------------------
// Byte scrambling

void Stream_MakeScrambleTable(int32_t seed, uint8_t forward[256])
{
    // A permutation of the 256 byte values, shuffled by a generator run from
    // the seed (32-bit linear congruential, high bits used).
    for (int i = 0; i < 256; ++i)
        forward[i] = static_cast<uint8_t>(i);
    uint32_t state = static_cast<uint32_t>(seed) ^ 0x5BD1E995u;
    // Shuffles from the top, swapping each position i with one of 0..i, so the table stays a
    // permutation.
    for (int i = 255; i > 0; --i) {
        state = state * 1103515245u + 12345u;
        // j comes from bit 8 upwards, because the low bits of this generator repeat with short
        // periods.
        uint32_t j = (state >> 8) % uint32_t(i + 1);
        std::swap(forward[i], forward[j]);
    }
}

// Undoes the scramble in place over start up to end, where a length of zero or less runs to the
// end of the block. Borrowed blocks and starts outside the block are left alone.
void CStream::Descramble(int32_t seed, int32_t start, int32_t length)
{
    if (m_Data == nullptr || m_Borrowed || start < 0 || start >= m_Capacity)
        return;
    // E.g. start 10 with length 5 covers bytes 10..14, and an end past the capacity is cut back to
    // it.
    int64_t end = length <= 0 ? int64_t(m_Capacity) : std::min<int64_t>(int64_t(start) + length, m_Capacity);
    uint8_t forward[256];
    uint8_t inverse[256];
    Stream_MakeScrambleTable(seed, forward);
    // forward maps a byte to its scrambled value, so inverse[forward[i]] = i turns it back.
    for (int i = 0; i < 256; ++i)
        inverse[forward[i]] = static_cast<uint8_t>(i);
    for (int64_t i = start; i < end; ++i)
        m_Data[i] = inverse[m_Data[i]];
}

// ---------------------------------------------------------------------------
// zlib

int ZCompressStream(CStream* source, CStream* destination)
{
    if (source == nullptr || destination == nullptr)
        return Z_STREAM_ERROR;
    // Deflates the source from its current position to its end and appends the result to
    // destination; returns 0, a zlib error code, or -1 when destination takes fewer bytes than
    // offered.
    z_stream strm{};
    int ret = deflateInit(&strm, Z_DEFAULT_COMPRESSION);
    if (ret != Z_OK)
        return ret;
    uint8_t in[kZChunk];
    uint8_t out[kZChunk];
    int flush;
    do {
        int32_t n = source->ReadBuffer(in, kZChunk);
        // The final chunk is marked Z_FINISH as soon as the source is exhausted, so an empty
        // source still yields a complete zlib stream.
        flush = source->GetPosition() >= source->GetSize() ? Z_FINISH : Z_NO_FLUSH;
        strm.avail_in = uInt(n);
        strm.next_in = in;
        // Drains the output while deflate fills the whole buffer, since more output may still be
        // pending.
        do {
            strm.avail_out = kZChunk;
            strm.next_out = out;
            ret = deflate(&strm, flush);
            if (ret == Z_STREAM_ERROR) {
                deflateEnd(&strm);
                return ret;
            }
            int have = kZChunk - int(strm.avail_out);
            if (have > 0 && destination->Write(out, have) != have) {
                deflateEnd(&strm);
                return -1;
            }
        } while (strm.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&strm);
    return 0;
}

int ZDecompressStream(CStream* source, CStream* destination, int64_t limit)
{
    if (source == nullptr || destination == nullptr)
        return Z_STREAM_ERROR;
    z_stream strm{};
    // Only inflation routes its allocations through ZAlloc and ZFree; deflate in ZCompressStream
    // uses zlib's own allocator.
    strm.zalloc = ZAlloc;
    strm.zfree = ZFree;
    int ret = inflateInit(&strm);
    if (ret != Z_OK)
        return ret;
    uint8_t in[kZChunk];
    uint8_t out[kZChunk];
    // produced counts every inflated byte against limit, and going past it returns -1.
    int64_t produced = 0;
    do {
        std::memset(in, 0, sizeof(in));
        std::memset(out, 0, sizeof(out));
        int32_t n = source->ReadBuffer(in, kZChunk);
        if (n == 0) {
            inflateEnd(&strm);
            return Z_DATA_ERROR;  // the input ended inside the zlib stream
        }
        strm.avail_in = uInt(n);
        strm.next_in = in;
        // Drains the output while the buffer comes back full and stops at the end of the zlib
        // stream; any source bytes after it are left unused.
        do {
            strm.avail_out = kZChunk;
            strm.next_out = out;
            ret = inflate(&strm, Z_NO_FLUSH);
            // A preset dictionary is not supported and counts as bad data.
            if (ret == Z_NEED_DICT)
                ret = Z_DATA_ERROR;
            if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                inflateEnd(&strm);
                return ret;
            }
            int have = kZChunk - int(strm.avail_out);
            produced += have;
            // E.g. with limit 100000, six full passes give 98304 bytes, and the seventh fails at
            // 114688.
            if (produced > limit) {
                inflateEnd(&strm);
                return -1;
            }
            if (have > 0 && destination->Write(out, have) != have) {
                inflateEnd(&strm);
                return -1;
            }
        } while (strm.avail_out == 0 && ret != Z_STREAM_END);
    } while (ret != Z_STREAM_END);
    inflateEnd(&strm);
    return 0;
}
