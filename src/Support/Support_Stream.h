// CStream: the growable little-endian byte stream in memory.
//
// Resource records, data-structure strings, sub-streams, zlib-compressed
// sub-streams and whole files pass through it. There is no separate length:
// readers stop at the capacity, writers report what they wrote through the
// position. int32 and float64 values are little-endian and unaligned; texts
// are an int32 byte count followed by the bytes without a NUL.
//
// Outside data reaches every reader, so every read is bounded by the capacity,
// the position never leaves 0..capacity, counts read from the stream never
// drive an allocation beyond the bytes that remain, and inflation stops at an
// output cap.
#pragma once

#include <cstdint>

// Default cap on what one inflation may produce (256 MiB).
constexpr int64_t kStreamInflateLimit = int64_t(256) * 1024 * 1024;

class CStream
{
public:
    bool     m_Borrowed;    // the block belongs to another stream: never resized or freed here
    int32_t  m_Capacity;    // size of the block, also the read limit
    int32_t  m_Position;    // next byte to read or write
    uint8_t* m_Data;        // the bytes (memory-manager block unless borrowed)

    explicit CStream(int32_t size = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    static void Delete(CStream* stream);

    uint8_t* GetMemory() const { return m_Data; }
    int32_t GetPosition() const { return m_Position; }
    int32_t GetSize() const { return m_Capacity; }
    // Both clamp the position into 0..capacity.
    void SetPosition(int64_t position);
    int32_t Seek(int64_t offset, int whence);

    // Reads. At or past the capacity they answer 0 / null / an empty stream and
    // leave the position alone. When only part of a value remains, the bytes
    // that remain are taken as its low bytes and the position moves past them.
    int32_t ReadInteger();
    double ReadReal();
    bool ReadBoolean();
    void ReadString(char** out);
    char* ReadCString();
    int32_t ReadBuffer(void* destination, int64_t length);
    int32_t ReadChars(void* destination, int64_t length) { return ReadBuffer(destination, length); }
    void SkipBlock();
    CStream* ReadStream();
    // Null when the block does not inflate, or would inflate past the limit.
    // The new stream's size is exactly the number of bytes inflated.
    CStream* ReadCompressedStream(int64_t limit = kStreamInflateLimit);

    // Writes. They answer the bytes written; 0 when nothing could be written
    // (null source, length 0 or less, a borrowed stream, a size past 2 GiB).
    int32_t Write(const void* source, int64_t length);
    int32_t WriteBuffer(const void* source, int64_t length) { return Write(source, length); }
    void WriteInteger(int32_t value);
    void WriteReal(double value);
    void WriteBoolean(bool value);
    void WriteString(const char* text);
    int32_t CopyFrom(CStream* source, int64_t length, bool borrow);
    int32_t CopyFromStream(CStream* source, int64_t length) { return CopyFrom(source, length, false); }
    void WriteCompressedStream(CStream* source);

    // Replaces the contents with the named file (save area first, then the
    // bundle), leaving out its first `offset` bytes. False, with the stream
    // empty, when the file is in neither place or the offset is outside it.
    bool LoadFromFile(const char* name, int32_t offset = 0);
    // Writes the first position bytes to the path as given (no mapping).
    void SaveToFile(const char* path);

    void ToHexString(char** out);
    void FromHexString(const char* text);

    // Undoes in place the seeded byte substitution applied by the writer of
    // the game data (see Stream_MakeScrambleTable); length 0 or less means to
    // the end. The stretch is clamped to the stream.
    void Descramble(int32_t seed, int32_t start, int32_t length);

private:
    void ReleaseBlock();
    void ShrinkToPosition();
    bool Reserve(int64_t length);
    int32_t ReadPartialWord(uint8_t* bytes, int width);
};

// Deflates the source from its position to its capacity into the destination
// at its position; 0, a zlib error code, or -1 for a short write.
int ZCompressStream(CStream* source, CStream* destination);
// Inflates the source from its position into the destination; 0 or an error
// code (-3 for truncated or dictionary-dependent input, -1 when the output
// would pass the limit or could not be written).
int ZDecompressStream(CStream* source, CStream* destination, int64_t limit = kStreamInflateLimit);

// The substitution the game-data writer applies before storing a scrambled
// stretch: byte b is stored as forward[b]. CStream::Descramble inverts it.
void Stream_MakeScrambleTable(int32_t seed, uint8_t forward[256]);
