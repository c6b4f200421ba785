// Binary buffers: the byte buffers behind the buffer_* built-ins and the
// system's own binary images (saved games, packets, the debugger link).
//
// A buffer has a size, a kind that decides what happens at its end (fixed,
// grow, wrap, fast), an alignment to which the position is rounded before
// each typed read or write, and a position.  All values are little-endian.
// Buffers made for game code live in the table g_Buffers, addressed by index.
#pragma once

#include <cstdint>

#include "Support/Code_Value.h"

enum : int32_t {
  eBuffer_Fixed = 0,
  eBuffer_Grow = 1,
  eBuffer_Wrap = 2,
  eBuffer_Fast = 3,
};

// Data types of reads and writes.
enum : int32_t {
  eBuffer_U8 = 1,
  eBuffer_S8 = 2,
  eBuffer_U16 = 3,
  eBuffer_S16 = 4,
  eBuffer_U32 = 5,
  eBuffer_S32 = 6,
  eBuffer_F16 = 7,
  eBuffer_F32 = 8,
  eBuffer_F64 = 9,
  eBuffer_Bool = 10,
  eBuffer_String = 11,
};

// Status codes of reads and writes.
enum : int32_t {
  eBuffer_OK = 0,
  eBuffer_BadType = -1,
  eBuffer_NoRoom = -2,
  eBuffer_NothingToRead = -3,
  eBuffer_NotFast = -4,
};

// Bytes of a data type (0 for text and unknown types).
int32_t Buffer_TypeSize(int32_t type);

class IBuffer {
 public:
  // A zero-filled buffer; the alignment is rounded up to a power of two
  // (1 .. 1024).
  IBuffer(int32_t size, int32_t kind, int32_t alignment);
  // A buffer over existing memory, used in place (no aligning).
  IBuffer(void* data, int32_t size, int32_t kind, int32_t alignment, bool owns);
  // An empty grow buffer (no block, size 0, alignment 1) for Load or
  // Base64Decode to fill.
  IBuffer();
  virtual ~IBuffer();
  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  // 0; -1 for a refused or unknown type; -2 when a buffer that neither grows
  // nor wraps has no room.  Numbers come from value.val, text from value.str.
  virtual int32_t Write(int32_t type, const CValue& value);
  // 0; -1 for a refused or unknown type; -3 when there is nothing to read.
  virtual int32_t Read(int32_t type, CValue& out);
  // base 0 start, 1 relative, 2 end; answers the new position.
  virtual int32_t Seek(int32_t base, int32_t offset);
  virtual void Peek(int32_t offset, int32_t type, CValue& out);
  virtual void Poke(int32_t offset, int32_t type, const CValue& value);
  // Writes a range to the save area: 1, or 0.
  virtual int32_t Save(const char* name, int32_t offset, int32_t size);
  // Reads a file (save area, else bundle) into the buffer: 1 when read.
  virtual int32_t Load(const char* name, int32_t sourceOffset, int32_t size, int32_t destOffset);
  virtual void Base64Encode(CValue& out, int32_t offset, int32_t size);
  virtual int32_t Base64Decode(const char* text, int32_t destOffset, int32_t size);
  virtual void GetMD5(CValue& out, int32_t offset, int32_t size);
  virtual void GetSHA1(CValue& out, int32_t offset, int32_t size);
  virtual int32_t Resize(int32_t newSize);
  // 1 when copied.
  virtual int32_t Copy(int32_t sourceOffset, int32_t size, IBuffer* dest, int32_t destOffset);
  virtual void Fill(int32_t offset, int32_t size, int32_t type, const CValue& value, int32_t stride, bool zeroGaps);
  virtual void Spare1() = 0;
  virtual void Spare2() = 0;

  // Texts of saved games and the debugger link: a null text is stored as
  // the one-character text of byte 4, which reads back as null.
  void WriteString(const char* text);
  // A new memory-manager copy of the text at the position (null for the
  // stored null text).
  char* ReadString();

  uint8_t* block = nullptr;
  int32_t blockSize = 0;
  uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t alignment = 1;
  int32_t kind = eBuffer_Grow;
  int32_t position = 0;
  int32_t alignPhase = 0;
  bool owns = true;

 protected:
  // Rounds the position up to the alignment grid (which follows the bytes
  // passed for a wrap buffer).
  void AlignPosition();
  // Brings a wrap buffer's position back inside it, moving the grid.
  void WrapPosition();
  // Grows a grow buffer so that it holds `needed` bytes: doubling, or just
  // `needed` (at least 1) from size 0.  False when it cannot.
  bool GrowToHold(int64_t needed);
  // The clamped range of Save and Base64Encode.
  void GetRange(int32_t offset, int32_t size, int32_t* start, int32_t* length) const;
  // The text at the position (up to its NUL or the end) and its length.
  void ReadText(const char** text, int32_t* length, bool* terminated);
  void Digest(int32_t offset, int32_t size, void (*absorb)(void* ctx, const uint8_t* bytes, int32_t n), void* ctx,
              bool* any);
};

// Kinds 0, 1 and 2 (and any other kind number, which behaves as fixed).
class Buffer_Standard : public IBuffer {
 public:
  using IBuffer::IBuffer;
  void Spare1() override {}
  void Spare2() override {}
};

// Kind 3: bytes only, no aligning and no wrapping.
class Buffer_Fast : public IBuffer {
 public:
  using IBuffer::IBuffer;
  int32_t Write(int32_t type, const CValue& value) override;
  int32_t Read(int32_t type, CValue& out) override;
  void Peek(int32_t offset, int32_t type, CValue& out) override;
  void Poke(int32_t offset, int32_t type, const CValue& value) override;
  void Spare1() override {}
  void Spare2() override {}
};

// The table of game buffers.
extern IBuffer** g_Buffers;
extern int32_t g_BufferCount;

// A new buffer in the first empty slot (the table doubles when full; an
// empty table gets 32 slots).  Answers the index.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A fixed, alignment-1 buffer over the memory.
int32_t Buffer_CreateFromMemory(void* data, int32_t size, bool owns);
// Puts a buffer made elsewhere into the first empty slot.
int32_t Buffer_AddToTable(IBuffer* buffer);
// The buffer, or null for an index outside the table or an empty slot.
IBuffer* Buffer_Get(int32_t index);
// Destroys the buffer in the slot and empties it (nothing for a bad index).
void Buffer_Delete(int32_t index);
// Shutdown hook: buffers still in the table stay.
void Buffer_Finalize();
// Destroys every buffer and the table (tests).
void Buffer_FreeAll();

// Copies outside memory into a buffer (see IBuffer::Copy for the rules).
// 0 when the buffer or source is missing or the source size is 0 or less.
int32_t CopyMemoryToBuffer(IBuffer* buffer, const uint8_t* source, int32_t sourceSize, int32_t sourceOffset,
                           int32_t size, int32_t destOffset, bool grow, bool wrapDest, bool wrapSource);
