// Binary buffers: construction, typed reads and writes with alignment and
// wrapping, seek, peek, poke, resize, copy, fill, and the buffer table.
// Files, Base64 and digests of buffers are in Support_BufferIO.cpp.
#include "Support/Support_Buffer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/MemoryManager.h"
#include "Platform/Numbers.h"

// The table of buffers indexed by the numbers games hold. Deleted buffers leave null slots, which
// Buffer_AddToTable reuses.
IBuffer** g_Buffers = nullptr;
// Counts slots in the table, not live buffers.
int32_t g_BufferCount = 0;

namespace {

// The largest alignment. It is also the slack kept below INT32_MAX in growth checks, so that a
// size plus its alignment still fits in an int.
constexpr int32_t kMaxAlignment = 1024;

// Rounds up to a power of two, capped at 1024. A request of 3 gives 4, 0 or a negative request
// gives 1, and 5000 gives 1024.
int32_t AlignmentFor(int32_t requested) {
  int32_t a = 1;
  while (a < requested && a < kMaxAlignment) a <<= 1;
  return a;
}

// For a positive m the result lies in [0, m). Mod(-3, 8) is 5, where % alone would give -3.
int64_t Mod(int64_t a, int64_t m) {
  int64_t r = a % m;
  return r < 0 ? r + m : r;
}

// A value encoded for storing: up to 8 bytes in place, or the bytes of a
// text and its NUL.
struct Encoded {
  uint8_t bytes[8];
  // Points at bytes for fixed-width values or at the caller's text for strings, so the text must
  // outlive the Encoded.
  const uint8_t* ptr;
  int32_t width;
};

void StoreLE(uint8_t* out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t LoadLE(const uint8_t* in, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return v;
}

// False for the refused 16-bit float and unknown types.  Bytes truncate the
// real to 32 bits (or, for Fill, to 16 bits first).
bool Encode(int32_t type, const CValue& value, Encoded* e, bool bytesVia16 = false) {
  double v = value.val;
  e->ptr = e->bytes;
  switch (type) {
    case eBuffer_U8:
    case eBuffer_S8: {
      // 300.7 truncates to 300 = 0x12C and stores the low byte 0x2C.
      int32_t t = bytesVia16 ? Num::TruncToInt16(v) : Num::TruncToInt32(v);
      e->bytes[0] = static_cast<uint8_t>(t);
      e->width = 1;
      return true;
    }
    case eBuffer_U16:
      StoreLE(e->bytes, static_cast<uint32_t>(Num::TruncToInt32(v)), 2);
      e->width = 2;
      return true;
    case eBuffer_S16:
      StoreLE(e->bytes, static_cast<uint16_t>(Num::TruncToInt16(v)), 2);
      e->width = 2;
      return true;
    case eBuffer_U32:
      // A 64-bit truncation stored in 32 bits: the real taken modulo 2^32.
      StoreLE(e->bytes, Num::TruncToUInt32Wrap(v), 4);
      e->width = 4;
      return true;
    case eBuffer_S32:
      StoreLE(e->bytes, static_cast<uint32_t>(Num::TruncToInt32(v)), 4);
      e->width = 4;
      return true;
    case eBuffer_F32: {
      float f = static_cast<float>(v);
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      StoreLE(e->bytes, bits, 4);
      e->width = 4;
      return true;
    }
    case eBuffer_F64: {
      uint64_t bits;
      std::memcpy(&bits, &v, 8);
      StoreLE(e->bytes, bits, 8);
      e->width = 8;
      return true;
    }
    case eBuffer_Bool:
      // Only values above 0.5 store 1, so 0.5 itself stores 0.
      e->bytes[0] = v > 0.5 ? 1 : 0;
      e->width = 1;
      return true;
    case eBuffer_String: {
      // A value without text (a real handed in for a text) stores the empty
      // text.
      const char* s = value.kind == VALUE_STRING && value.str != nullptr ? value.str : "";
      size_t len = std::strlen(s);
      // The width, which counts the NUL, must fit in an int32, so a text of INT32_MAX bytes or
      // more is refused.
      if (len >= static_cast<size_t>(INT32_MAX)) return false;
      e->ptr = reinterpret_cast<const uint8_t*>(s);
      e->width = static_cast<int32_t>(len + 1);
      return true;
    }
    default:
      return false;
  }
}

// Reads Buffer_TypeSize(type) bytes from b. A signed type goes through its signed cast, so 0xFFFF
// read as S16 gives -1.
double Decode(int32_t type, const uint8_t* b) {
  switch (type) {
    case eBuffer_U8: return b[0];
    case eBuffer_S8: return static_cast<int8_t>(b[0]);
    case eBuffer_U16: return static_cast<uint16_t>(LoadLE(b, 2));
    case eBuffer_S16: return static_cast<int16_t>(static_cast<uint16_t>(LoadLE(b, 2)));
    case eBuffer_U32: return static_cast<uint32_t>(LoadLE(b, 4));
    case eBuffer_S32: return static_cast<int32_t>(static_cast<uint32_t>(LoadLE(b, 4)));
    case eBuffer_F32: {
      uint32_t bits = static_cast<uint32_t>(LoadLE(b, 4));
      float f;
      std::memcpy(&f, &bits, 4);
      return f;
    }
    case eBuffer_F64: {
      uint64_t bits = LoadLE(b, 8);
      double d;
      std::memcpy(&d, &bits, 8);
      return d;
    }
    // The stored byte is returned as it is, so a byte of 2 reads back as 2.
    case eBuffer_Bool: return b[0];
    default: return 0.0;
  }
}

// Copies `size` bytes from the source into the destination buffer, each side
// wrapping where it wraps (see IBuffer::Copy).
int32_t CopyInto(IBuffer* dest, const uint8_t* source, int32_t sourceSize, int32_t sourceOffset, int64_t size,
                 int32_t destOffset, bool grow, bool wrapDest, bool wrapSource) {
  // Answers 0 only for a null destination or source or an empty source. Past this point it answers
  // 1 even when nothing is copied.
  if (dest == nullptr || source == nullptr || sourceSize <= 0) return 0;
  // A negative size copies the whole source.
  if (size < 0) size = sourceSize;
  int64_t s;
  if (wrapSource) {
    s = Mod(sourceOffset, sourceSize);
  } else {
    // Without wrapping, the offset is clamped into the source and the size is cut to what follows
    // it. For a 10-byte source, offset 15 and size 5 become s = 9 and size 1.
    s = std::clamp<int64_t>(sourceOffset, 0, sourceSize - 1);
    size = std::min<int64_t>(size, sourceSize - s);
  }
  int64_t d;
  if (grow || dest->size == 0) {
    if (!grow) return 1;  // an empty destination that may not grow takes nothing
    d = std::max<int32_t>(destOffset, 0);
    // The destination grows to hold d + size only while that stays below INT32_MAX -
    // kMaxAlignment. If it does not grow, the copy is cut to what fits.
    if (d + size > dest->size && d + size <= INT32_MAX - kMaxAlignment) dest->Resize(static_cast<int32_t>(d + size));
    if (d >= dest->size) return 1;
    size = std::min<int64_t>(size, dest->size - d);
  } else if (wrapDest) {
    // The size is not cut here, so a long copy can lap the destination more than once.
    d = Mod(destOffset, dest->size);
  } else {
    d = std::clamp<int64_t>(destOffset, 0, dest->size - 1);
    size = std::min<int64_t>(size, dest->size - d);
  }
  // Each round copies up to the nearer wrap point. With an 8-byte wrapping destination, d = 6 and
  // size 5, bytes go to 6..7 and then to 0..2.
  while (size > 0) {
    int64_t n = size;
    if (wrapSource) n = std::min<int64_t>(n, sourceSize - s);
    if (wrapDest) n = std::min<int64_t>(n, dest->size - d);
    std::memmove(dest->data + d, source + s, static_cast<size_t>(n));
    s += n;
    d += n;
    if (wrapSource && s >= sourceSize) s = 0;
    if (wrapDest && d >= dest->size) d = 0;
    size -= n;
  }
  return 1;
}

}  // namespace

int32_t Buffer_TypeSize(int32_t type) {
  // Byte widths indexed by type number. Type 0 and any number outside 1 to 10 answer 0, which the
  // readers treat as a type with no fixed width.
  static const int32_t sizes[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1};
  return (type >= 1 && type <= 10) ? sizes[type] : 0;
}

// ---------------------------------------------------------------------------
// Construction

IBuffer::IBuffer(int32_t size_, int32_t kind_, int32_t alignment_) {
  alignment = AlignmentFor(alignment_);
  kind = kind_;
  owns = true;
  // Allocates alignment spare bytes so that data can be moved forward to an aligned address inside
  // block. A block at an address ending in 3 with alignment 8 puts data 5 bytes in.
  int64_t bytes = static_cast<int64_t>(std::max(size_, 0)) + alignment;
  if (bytes <= INT32_MAX) block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<int>(bytes), true));
  // size and blockSize are set only when the allocation succeeds.
  if (block != nullptr) {
    blockSize = static_cast<int32_t>(bytes);
    uintptr_t a = reinterpret_cast<uintptr_t>(block);
    data = block + ((alignment - (a % alignment)) % alignment);
    size = std::max(size_, 0);
  }
}

// Wraps memory given by the caller without shifting it. The alignment here only rounds the
// position, and owns decides whether the destructor frees the block.
IBuffer::IBuffer(void* data_, int32_t size_, int32_t kind_, int32_t alignment_, bool owns_) {
  block = static_cast<uint8_t*>(data_);
  data = block;
  size = data_ != nullptr ? std::max(size_, 0) : 0;
  blockSize = size;
  kind = kind_;
  alignment = AlignmentFor(alignment_);
  owns = owns_;
}

IBuffer::IBuffer() = default;

IBuffer::~IBuffer() {
  if (owns && block != nullptr) MemoryManager::Free(block);
  block = nullptr;
  data = nullptr;
}

// ---------------------------------------------------------------------------
// Position

void IBuffer::AlignPosition() {
  if (alignment <= 1) return;
  // Rounds the position up so that position + alignPhase is a multiple of the alignment. With
  // alignment 4 and phase 2, position 5 becomes 6; with phase 0 it becomes 8.
  int64_t p = static_cast<int64_t>(position) + alignPhase;
  p = (p + alignment - 1) / alignment * alignment - alignPhase;
  position = static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX));
}

void IBuffer::WrapPosition() {
  if (size <= 0) {
    position = 0;
    return;
  }
  int64_t p = position;
  if (p >= 0 && p < size) return;
  // Each wrap forward moves the grid by size, each wrap back by -size.
  int64_t wraps = p >= 0 ? p / size : -((-p + size - 1) / size);
  position = static_cast<int32_t>(p - wraps * size);
  // Shifts the phase by wraps * size modulo the alignment, so the grid stays where it would be
  // without the wrap. With size 10 and alignment 4, one wrap forward adds 2.
  alignPhase = static_cast<int32_t>(Mod(alignPhase + Mod(wraps, alignment) * Mod(size, alignment), alignment));
}

// Doubles from the current size until needed is covered, so size 6 with needed 20 goes to 12 and
// then 24. Near the limit it asks for exactly needed. The answer checks the size afterwards
// because Resize can fail without saying so.
bool IBuffer::GrowToHold(int64_t needed) {
  if (needed <= size) return true;
  int64_t n;
  if (size <= 0) {
    n = std::max<int64_t>(needed, 1);
  } else {
    n = size;
    while (n < needed) n *= 2;
  }
  if (n > INT32_MAX - kMaxAlignment) n = needed;
  if (n > INT32_MAX - kMaxAlignment) return false;
  Resize(static_cast<int32_t>(n));
  return size >= needed;
}

// Answers the new position. Every case keeps the position inside [0, size - 1], or at 0 for an
// empty buffer.
int32_t IBuffer::Seek(int32_t base, int32_t offset) {
  int32_t last = std::max(size - 1, 0);
  switch (base) {
    case 0:
      // Seeking to size or beyond lands on the last byte.
      position = std::clamp(offset, 0, last);
      alignPhase = 0;
      break;
    case 1:
      if (kind == eBuffer_Wrap) {
        if (size <= 0) {
          position = 0;
        } else {
          int64_t p = static_cast<int64_t>(position) + offset;
          int64_t wraps = p >= 0 ? p / size : -((-p + size - 1) / size);
          position = static_cast<int32_t>(p - wraps * size);
          alignPhase = static_cast<int32_t>(Mod(alignPhase + Mod(wraps, alignment) * Mod(size, alignment), alignment));
        }
      } else {
        position = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(position) + offset, 0, last));
      }
      break;
    case 2: {
      // Offset 0 lands on the last byte; a buffer of one byte ends at 1.
      int64_t back = std::min<int64_t>(std::max(offset, 0), static_cast<int64_t>(size) - 2);
      position = size > 0 ? static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(size) - 1 - back, 0)) : 0;
      alignPhase = 0;
      break;
    }
    default:
      break;
  }
  return position;
}

// ---------------------------------------------------------------------------
// Typed reads and writes

int32_t IBuffer::Write(int32_t type, const CValue& value) {
  // A refused or unknown type changes nothing, not even the position.
  Encoded e;
  if (!Encode(type, value, &e)) return eBuffer_BadType;
  // Alignment is applied before the room check, so a fixed buffer refuses a value whose aligned
  // position reaches its end.
  AlignPosition();
  if (position >= size) {
    // A wrap buffer returns to the start. A grow buffer carries on and grows below.
    if (kind == eBuffer_Wrap && size > 0) WrapPosition();
    else if (kind != eBuffer_Grow) return eBuffer_NoRoom;
  }

  // After a byte fills a grow buffer, the buffer doubles at once. A 4-byte grow buffer becomes 8
  // bytes after its fourth byte.
  if (type == eBuffer_U8 || type == eBuffer_S8) {
    if (position >= size && !GrowToHold(static_cast<int64_t>(position) + 1)) return eBuffer_NoRoom;
    data[position] = e.bytes[0];
    ++position;
    if (position >= size) {
      if (kind == eBuffer_Wrap) WrapPosition();
      else if (kind == eBuffer_Grow) GrowToHold(static_cast<int64_t>(size) * 2);
    }
    return eBuffer_OK;
  }

  // Grow buffers grow to fit, and wrap buffers write byte by byte across the end. Fixed buffers
  // refuse, and nothing of the value is written.
  if (static_cast<int64_t>(position) + e.width > size) {
    if (kind == eBuffer_Grow) {
      if (!GrowToHold(static_cast<int64_t>(position) + e.width)) return eBuffer_NoRoom;
    } else if (kind == eBuffer_Wrap) {
      for (int32_t i = 0; i < e.width; ++i) {
        data[position] = e.ptr[i];
        ++position;
        if (position >= size) WrapPosition();
      }
      return eBuffer_OK;
    } else {
      return eBuffer_NoRoom;
    }
  }
  // For text, the width includes the NUL, so the terminator is stored too.
  std::memcpy(data + position, e.ptr, static_cast<size_t>(e.width));
  position += e.width;
  if (kind == eBuffer_Wrap && position >= size) WrapPosition();
  return eBuffer_OK;
}

void IBuffer::ReadText(const char** text, int32_t* length, bool* terminated) {
  // Needs the position inside [0, size). The text points into the buffer and ends at the first NUL
  // or at the buffer's end; it never continues past a wrap.
  const uint8_t* start = data + position;
  int32_t left = size - position;
  const void* nul = std::memchr(start, 0, static_cast<size_t>(left));
  *text = reinterpret_cast<const char*>(start);
  *terminated = nul != nullptr;
  *length = nul != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(nul) - start) : left;
  // The position steps past the NUL when one was found.
  position += *length + (*terminated ? 1 : 0);
  if (kind == eBuffer_Wrap && position >= size) WrapPosition();
}

int32_t IBuffer::Read(int32_t type, CValue& out) {
  // out is set to 0 first, so every failure leaves 0.
  out.SetReal(0.0);
  AlignPosition();
  if (position >= size) {
    if (kind == eBuffer_Wrap && size > 0) WrapPosition();
    else return eBuffer_NothingToRead;
  }

  if (type == eBuffer_String) {
    const char* text;
    int32_t length;
    bool terminated;
    ReadText(&text, &length, &terminated);
    // The copy into std::string gives SetString a terminated text even when no NUL came before the
    // end.
    out.SetString(std::string(text, static_cast<size_t>(length)).c_str());
    return eBuffer_OK;
  }

  int32_t width = Buffer_TypeSize(type);
  if (width == 0) return eBuffer_BadType;
  uint8_t bytes[8];
  if (static_cast<int64_t>(position) + width > size) {
    if (kind != eBuffer_Wrap) return eBuffer_NothingToRead;
    for (int32_t i = 0; i < width; ++i) {
      bytes[i] = data[position];
      ++position;
      if (position >= size) WrapPosition();
    }
  } else {
    std::memcpy(bytes, data + position, static_cast<size_t>(width));
    position += width;
    if (kind == eBuffer_Wrap && position >= size) WrapPosition();
  }
  // This check comes after the bytes are read, so the position has already moved on by the type's
  // width.
  if (type == eBuffer_F16) return eBuffer_BadType;
  out.val = Decode(type, bytes);
  return eBuffer_OK;
}

// Leaves the position and alignment alone. In a wrap buffer the offset is taken modulo the size:
// with size 10, a U16 at offset 23 reads bytes 3 and 4, and at offset 9 it reads bytes 9 and 0.
void IBuffer::Peek(int32_t offset, int32_t type, CValue& out) {
  out.SetReal(0.0);
  if (offset < 0) return;
  int32_t width = Buffer_TypeSize(type);
  if (width == 0) return;  // text and unknown types give 0
  uint8_t bytes[8];
  if (kind == eBuffer_Wrap) {
    if (size <= 0) return;
    int32_t p = offset % size;
    for (int32_t i = 0; i < width; ++i) {
      bytes[i] = data[p];
      if (++p >= size) p = 0;
    }
  } else {
    // Other kinds answer 0 when the value would run past the end.
    if (static_cast<int64_t>(offset) + width > size) return;
    std::memcpy(bytes, data + offset, static_cast<size_t>(width));
  }
  if (type == eBuffer_F16) return;
  out.val = Decode(type, bytes);
}

// Uses the same addressing as Peek and leaves the position alone. A text value writes its length
// plus the NUL.
void IBuffer::Poke(int32_t offset, int32_t type, const CValue& value) {
  if (offset < 0) return;
  Encoded e;
  if (!Encode(type, value, &e)) return;
  if (kind == eBuffer_Wrap) {
    if (size <= 0) return;
    int32_t p = offset % size;
    for (int32_t i = 0; i < e.width; ++i) {
      data[p] = e.ptr[i];
      if (++p >= size) p = 0;
    }
    return;
  }
  if (type == eBuffer_U8 || type == eBuffer_S8) {
    if (offset >= size) return;
  } else if (static_cast<int64_t>(offset) + e.width > size) {
    return;
  }
  std::memcpy(data + offset, e.ptr, static_cast<size_t>(e.width));
}

void IBuffer::WriteString(const char* text) {
  CValue v;
  v.kind = VALUE_STRING;
  static char nullMark[2] = {4, 0};
  // A null text is written as the mark in nullMark, and ReadString answers null when it reads back
  // exactly that one-character text.
  v.str = text != nullptr ? const_cast<char*>(text) : nullMark;
  Write(eBuffer_String, v);
  v.str = nullptr;  // borrowed
}

// Answers a memory-manager copy that the caller frees. It answers null at the end, for the null
// mark, or when allocation fails.
char* IBuffer::ReadString() {
  AlignPosition();
  if (position >= size) {
    if (kind == eBuffer_Wrap && size > 0) WrapPosition();
    else return nullptr;
  }
  const char* text;
  int32_t length;
  bool terminated;
  ReadText(&text, &length, &terminated);
  if (length == 1 && text[0] == 4) return nullptr;
  char* copy = static_cast<char*>(MEM_ALLOC(length + 1, false));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  return copy;
}

// ---------------------------------------------------------------------------
// Whole-buffer operations

int32_t IBuffer::Resize(int32_t newSize) {
  if (newSize < 0) newSize = 0;
  int64_t bytes = static_cast<int64_t>(newSize) + alignment;
  // When the total is too large or the allocation fails, the buffer keeps its old block and size.
  if (bytes > INT32_MAX) return size;
  auto* fresh = static_cast<uint8_t*>(MEM_ALLOC(static_cast<int>(bytes), true));
  if (fresh == nullptr) return size;
  uintptr_t a = reinterpret_cast<uintptr_t>(fresh);
  uint8_t* freshData = fresh + ((alignment - (a % alignment)) % alignment);
  // Only min(old, new) bytes are carried over, so shrinking cuts the tail.
  if (data != nullptr && size > 0) std::memcpy(freshData, data, static_cast<size_t>(std::min(size, newSize)));
  if (owns && block != nullptr) MemoryManager::Free(block);
  block = fresh;
  blockSize = static_cast<int32_t>(bytes);
  data = freshData;
  // The new block is always owned, even when the old memory belonged to the caller. The old block
  // is freed only if it was owned.
  owns = true;
  size = newSize;
  // The position is reset only when it falls outside the new size, and the phase is reset with it.
  if (position >= newSize) {
    position = 0;
    alignPhase = 0;
  }
  return size;
}

void IBuffer::GetRange(int32_t offset, int32_t size_, int32_t* start, int32_t* length) const {
  // With size 10, offset 7 and size_ 5 give start 7 and length 3. A negative size_ means the whole
  // buffer.
  int32_t s = std::clamp(offset, 0, std::max(size - 1, 0));
  int32_t n = size_ < 0 ? size : size_;
  *start = s;
  *length = std::max(0, std::min(n, size - s));
}

int32_t IBuffer::Copy(int32_t sourceOffset, int32_t size_, IBuffer* dest, int32_t destOffset) {
  if (dest == nullptr || data == nullptr || size <= 0) return 0;
  // An empty destination may grow even when its kind is fixed or wrap.
  bool grow = dest->kind == eBuffer_Grow || dest->size == 0;
  if (dest == this) {
    // Growing would move the bytes being copied: copy from a snapshot.
    std::string snapshot(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    return CopyInto(dest, reinterpret_cast<const uint8_t*>(snapshot.data()), size, sourceOffset, size_, destOffset, grow,
                    dest->kind == eBuffer_Wrap, kind == eBuffer_Wrap);
  }
  return CopyInto(dest, data, size, sourceOffset, size_, destOffset, grow, dest->kind == eBuffer_Wrap,
                  kind == eBuffer_Wrap);
}

void IBuffer::Fill(int32_t offset, int32_t size_, int32_t type, const CValue& value, int32_t stride, bool zeroGaps) {
  if (size <= 0) return;
  Encoded e;
  if (!Encode(type, value, &e, true)) return;
  // A negative size fills to the end of the buffer.
  int64_t range = size_ < 0 ? size : size_;
  int64_t start;
  if (kind == eBuffer_Wrap) {
    start = Mod(offset, size);
  } else {
    // In non-wrap buffers an offset outside the buffer fills nothing, and the range is cut at the
    // end.
    if (offset < 0 || offset >= size) return;
    start = offset;
    range = std::min<int64_t>(range, size - start);
  }
  // A stride smaller than the value writes only its first stride bytes. U32 with stride 2 writes
  // the two low bytes.
  int64_t elementWidth = stride >= 1 ? std::min<int64_t>(stride, e.width) : e.width;

  auto put = [&](int64_t rel, const uint8_t* bytes, int64_t n) {
    int64_t p = kind == eBuffer_Wrap ? Mod(start + rel, size) : start + rel;
    for (int64_t i = 0; i < n; ++i) {
      data[p] = bytes != nullptr ? bytes[i] : 0;
      if (++p >= size) p = 0;
    }
  };
  auto gap = [&](int64_t from, int64_t to) {
    if (zeroGaps && to > from) put(from, nullptr, to - from);
  };

  int64_t rel = 0;
  // Only whole elements are written. A tail shorter than an element is left alone unless zeroGaps
  // clears it.
  while (rel + elementWidth <= range) {
    put(rel, e.ptr, elementWidth);
    int64_t next;
    if (stride >= 1) {
      next = rel + stride;
    } else {
      // Elements start on the buffer's alignment grid.
      int64_t end = start + rel + elementWidth;
      // With alignment 4, start 1 and U16, the first element ends at absolute byte 3, so the next
      // starts at absolute 4, which is rel 3. The gap at rel 2 is zeroed only with zeroGaps.
      next = (end + alignment - 1) / alignment * alignment - start;
    }
    gap(rel + elementWidth, std::min(next, range));
    rel = next;
  }
  gap(rel, range);
}

// ---------------------------------------------------------------------------
// Fast buffers: bytes only

int32_t Buffer_Fast::Write(int32_t type, const CValue& value) {
  // Fast buffers take only U8 and neither align nor wrap the position. Any other type answers
  // NotFast.
  if (type != eBuffer_U8) return eBuffer_NotFast;
  if (position < 0 || position >= size) return eBuffer_NoRoom;
  // The value is truncated to int32 and only its low byte is stored.
  data[position++] = static_cast<uint8_t>(Num::TruncToInt32(value.val));
  return eBuffer_OK;
}

int32_t Buffer_Fast::Read(int32_t type, CValue& out) {
  out.SetReal(0.0);
  if (type != eBuffer_U8) return eBuffer_NotFast;
  if (position < 0 || position >= size) return eBuffer_NoRoom;
  out.val = data[position++];
  return eBuffer_OK;
}

void Buffer_Fast::Peek(int32_t offset, int32_t type, CValue& out) {
  out.SetReal(0.0);
  if (type != eBuffer_U8 || offset < 0 || offset >= size) return;
  out.val = data[offset];
}

void Buffer_Fast::Poke(int32_t offset, int32_t type, const CValue& value) {
  if (type != eBuffer_U8 || offset < 0 || offset >= size) return;
  data[offset] = static_cast<uint8_t>(Num::TruncToInt32(value.val));
}

// ---------------------------------------------------------------------------
// The table

int32_t Buffer_AddToTable(IBuffer* buffer) {
  // The first free slot is reused, so the indices of deleted buffers come back.
  for (int32_t i = 0; i < g_BufferCount; ++i) {
    if (g_Buffers[i] == nullptr) {
      g_Buffers[i] = buffer;
      return i;
    }
  }
  int32_t index = g_BufferCount;
  // The table grows to 32 slots, then doubles to 64, 128 and so on.
  int32_t count = g_BufferCount == 0 ? 32 : g_BufferCount * 2;
  g_Buffers = static_cast<IBuffer**>(
      MemoryManager::ReAlloc(g_Buffers, count * static_cast<int>(sizeof(IBuffer*)), __FILE__, __LINE__));
  g_BufferCount = count;
  g_Buffers[index] = buffer;
  return index;
}

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment) {
  // The fast kind gets Buffer_Fast, and every other kind gets a standard buffer.
  IBuffer* buffer = kind == eBuffer_Fast ? static_cast<IBuffer*>(new Buffer_Fast(size, kind, alignment))
                                         : static_cast<IBuffer*>(new Buffer_Standard(size, kind, alignment));
  return Buffer_AddToTable(buffer);
}

int32_t Buffer_CreateFromMemory(void* data, int32_t size, bool owns) {
  // Memory buffers are fixed with alignment 1. owns decides whether deleting the buffer frees the
  // memory.
  return Buffer_AddToTable(new Buffer_Standard(data, size, eBuffer_Fixed, 1, owns));
}

IBuffer* Buffer_Get(int32_t index) {
  if (index < 0 || index >= g_BufferCount) return nullptr;
  return g_Buffers[index];
}

// The slot is cleared after the delete. A bad or empty index does nothing, so a second delete is
// harmless.
void Buffer_Delete(int32_t index) {
  IBuffer* buffer = Buffer_Get(index);
  if (buffer == nullptr) return;
  delete buffer;
  g_Buffers[index] = nullptr;
}

void Buffer_Finalize() {}

// Deletes each live buffer, then frees the table and resets the count.
void Buffer_FreeAll() {
  for (int32_t i = 0; i < g_BufferCount; ++i) Buffer_Delete(i);
  MemoryManager::Free(g_Buffers);
  g_Buffers = nullptr;
  g_BufferCount = 0;
}

int32_t CopyMemoryToBuffer(IBuffer* buffer, const uint8_t* source, int32_t sourceSize, int32_t sourceOffset,
                           int32_t size, int32_t destOffset, bool grow, bool wrapDest, bool wrapSource) {
  // Unlike IBuffer::Copy, grow is taken as given, so an empty destination with grow false takes
  // nothing.
  return CopyInto(buffer, source, sourceSize, sourceOffset, size, destOffset, grow, wrapDest, wrapSource);
}
