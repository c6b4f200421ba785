/*
 * Holds a BMP image in one memory-manager block: the file without its two magic bytes, so each
 * header field sits 2 bytes before its file offset (width at 16, height at 20, bits at 26), then
 * the rows. Lock allocates the block on first use, sized from width, height and format, and writes
 * its header. TakeBlock checks a filled block's header and installs it; Assign, AdoptImage and
 * LoadFromStream each free the old image first, build or receive a block, and hand it to
 * TakeBlock. BitmapLoader keeps one 32-bit block and gives each new TBitmap its own copy through
 * AdoptImage.
 */
#include "Support/TBitmap.h"

#include <cstring>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"

namespace {

// Little-endian reads and writes of unaligned header fields.
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8); }
void PutI32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void PutI16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// Answers 0 for any bit count not listed, which every caller takes as a rejection.
int FormatOfBits(int bits) {
  switch (bits) {
    case 1: return BITMAP_1BIT;
    case 4: return BITMAP_4BIT;
    case 8: return BITMAP_8BIT;
    case 15: return BITMAP_15BIT;
    case 16: return BITMAP_16BIT;
    case 24: return BITMAP_24BIT;
    case 32: return BITMAP_32BIT;
    default: return 0;
  }
}

// Writes the header fields of a block made in memory: the file size, the
// pixel offset, the information header with the size and bits per pixel.
void WriteHeader(uint8_t* block, int blockSize, int width, int height, int format) {
  // The file size counts the two magic bytes the block leaves out: a 52 + 16 byte block records
  // 70.
  PutI32(block + 0, blockSize + 2);
  PutI32(block + 8, kBitmapPixelOffset);
  PutI32(block + 12, 40);
  PutI32(block + 16, width);
  PutI32(block + 20, height);
  PutI16(block + 24, 1);
  PutI16(block + 26, static_cast<int16_t>(Bitmap_BitsPerPixel(format)));
  PutI32(block + 28, 0);
}

// Bytes of a block holding `height` rows of `stride` bytes behind the
// header; -1 when that does not fit in an int32.
int BlockBytes(int64_t stride, int64_t height) {
  if (stride < 0 || height < 0) return -1;
  // Stride and height are each at most INT32_MAX, so the int64 product cannot overflow. Example:
  // stride 8, height 3 gives 24 + 52 = 76 bytes.
  int64_t bytes = stride * height + kBitmapHeaderSize;
  return bytes > INT32_MAX ? -1 : static_cast<int>(bytes);
}

}  // namespace

int Bitmap_BitsPerPixel(int format) {
  // Indexed by the format values 1..7; slot 0 and any other value give 32.
  static const int kBits[] = {32, 1, 4, 8, 15, 16, 24, 32};
  return format >= 1 && format <= 7 ? kBits[format] : 32;
}

int Bitmap_Stride(int width, int format) {
  int64_t bits = static_cast<int64_t>(width) * Bitmap_BitsPerPixel(format);
  // Rounds the bits up to whole 32-bit words: width 3 at 24 bits is 72 bits, 3 words, 12 bytes;
  // width 5 at 1 bit is one word, 4 bytes. A negative width gives a negative stride and so 0.
  int64_t stride = (bits + 31) / 32 * 4;
  return stride < 0 || stride > INT32_MAX ? 0 : static_cast<int>(stride);
}

TBitmap* TBitmap_Create() { return new TBitmap(); }

TBitmap* TBitmap_FromPixels(const uint32_t* pixels, int width, int height) {
  TBitmap* bitmap = TBitmap_Create();
  bitmap->SetWidth(width);
  bitmap->SetHeight(height);
  bitmap->SetPixelFormat(BITMAP_32BIT);
  uint8_t* row = nullptr;
  int stride = 0;
  // At 32 bits the stride equals width x 4, so each packed source row fills one row; a failed Lock
  // or a zero width leaves the bitmap without an image.
  if (bitmap->Lock(0, &row, &stride) != nullptr && row != nullptr && stride != 0) {
    for (int r = 0; r < height; r++)
      memcpy(row + int64_t(r) * stride, pixels + size_t(r) * size_t(width), size_t(width) * 4);
  }
  return bitmap;
}

TBitmap::~TBitmap() { FreeImage(); }

// Only the stride and the change count follow a setter; an existing block is neither resized nor
// rewritten.
void TBitmap::Recompute() {
  m_Stride = Bitmap_Stride(m_Width, m_Format);
  ++m_Changes;
}

void TBitmap::SetWidth(int width) {
  m_Width = width;
  Recompute();
}

void TBitmap::SetHeight(int height) {
  m_Height = height;
  Recompute();
}

void TBitmap::SetPixelFormat(int format) {
  m_Format = format;
  Recompute();
}

uint8_t* TBitmap::Lock(int row, uint8_t** rowPointer, int* stride) {
  if (m_Block == nullptr) {
    int bytes = BlockBytes(m_Stride, m_Height);
    // A negative width makes the stride 0, which BlockBytes would accept, so it is rejected here.
    if (bytes < 0 || m_Width < 0) return nullptr;
    m_Block = static_cast<uint8_t*>(MEM_ALLOC(bytes, true));
    if (m_Block == nullptr) return nullptr;
    m_BlockSize = bytes;
    WriteHeader(m_Block, bytes, m_Width, m_Height, m_Format);
    m_Pixels = m_Block + kBitmapHeaderSize;
  }
  if (rowPointer != nullptr) {
    *rowPointer = row >= 0 && row < m_Height ? m_Pixels + static_cast<int64_t>(row) * m_Stride : m_Pixels;
  }
  if (stride != nullptr) *stride = m_Stride;
  return m_Pixels;
}

void TBitmap::FreeImage() {
  if (m_Block != nullptr) MemoryManager::Free(m_Block);
  m_Block = nullptr;
  m_Pixels = nullptr;
  m_BlockSize = 0;
  ++m_Changes;
}

// Does not free a previous block and does not touch the change count; on success the bitmap owns
// the block, on false the caller still does.
bool TBitmap::TakeBlock(uint8_t* block, int size) {
  if (block == nullptr || size < kBitmapHeaderSize) return false;
  // Turns the file-relative pixel offset into an offset within the block.
  int32_t start = GetI32(block + 8) - 2;
  int32_t width = GetI32(block + 16);
  int32_t height = GetI32(block + 20);
  int format = FormatOfBits(GetI16(block + 26));
  if (format == 0 || width < 0 || height < 0 || start < kBitmapHeaderSize || start > size) return false;
  int stride = Bitmap_Stride(width, format);
  // The int64 product cannot overflow, and size - start is never negative because start is at most
  // size.
  if (static_cast<int64_t>(stride) * height > size - start) return false;
  m_Block = block;
  m_BlockSize = size;
  m_Pixels = block + start;
  m_Format = format;
  m_Width = width;
  m_Height = height;
  m_Stride = stride;
  return true;
}

void TBitmap::Assign(const IBitmap* other) {
  FreeImage();
  if (other == nullptr) return;
  m_Width = other->GetWidth();
  m_Height = other->GetHeight();
  const TBitmap* source = dynamic_cast<const TBitmap*>(other);
  // Only a TBitmap with a block is copied; any other source gives its size and the stride for this
  // bitmap's current format, with no image.
  if (source != nullptr && source->m_Block != nullptr) {
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC(source->m_BlockSize, false));
    if (copy != nullptr) memcpy(copy, source->m_Block, static_cast<size_t>(source->m_BlockSize));
    if (!TakeBlock(copy, source->m_BlockSize)) MemoryManager::Free(copy);
  } else {
    m_Stride = Bitmap_Stride(m_Width, m_Format);
  }
  ++m_Changes;
}

void TBitmap::AdoptImage(uint8_t* block, int size) {
  FreeImage();
  // The block is a 32-bit image whatever its header says about the bits.
  if (block != nullptr && size >= kBitmapHeaderSize) PutI16(block + 26, 32);
  if (!TakeBlock(block, size) && block != nullptr) MemoryManager::Free(block);
}

bool TBitmap::LoadFromStream(CStream* stream) {
  FreeImage();
  if (stream == nullptr) return false;
  const int64_t remaining = int64_t(stream->GetSize()) - stream->GetPosition();
  // 54 bytes is the smallest file: the 2-byte magic and the 52 header bytes.
  if (remaining < 2 + kBitmapHeaderSize) return false;
  std::vector<uint8_t> file(static_cast<size_t>(remaining));
  stream->ReadBuffer(file.data(), remaining);
  const uint8_t* h = file.data();
  if (h[0] != 'B' || h[1] != 'M') return false;
  const int32_t offset = GetI32(h + 10), infoSize = GetI32(h + 14), width = GetI32(h + 18);
  const int32_t height = GetI32(h + 22), compression = GetI32(h + 30);
  const int format = FormatOfBits(GetI16(h + 28));
  // A negative height marks top-down rows; INT32_MIN is rejected because negating it overflows.
  if (format == 0 || format == BITMAP_15BIT || infoSize < 40 || compression != 0 || width <= 0 || height == 0 ||
      height == INT32_MIN || offset < 2 + kBitmapHeaderSize || offset > remaining)
    return false;
  const int rows = height < 0 ? -height : height;
  const int stride = Bitmap_Stride(width, format);
  if (stride <= 0 || static_cast<int64_t>(stride) * rows > remaining - offset) return false;
  // The block keeps everything between the magic and the rows (the palette
  // included), then the rows top row first.
  const int headerBytes = offset - 2;
  // Keeps all bytes between the magic and the pixels: offset 54 gives 52 header bytes, offset 1078
  // (a 1024-byte palette) gives 1076.
  const int bytes = BlockBytes(stride, rows) - kBitmapHeaderSize + headerBytes;
  auto* block = static_cast<uint8_t*>(MEM_ALLOC(bytes, false));
  if (block == nullptr) return false;
  memcpy(block, h + 2, static_cast<size_t>(headerBytes));
  for (int r = 0; r < rows; r++) {
    // A positive height means the file stores the bottom row first, so block row r comes from file
    // row rows - 1 - r.
    const int from = height > 0 ? rows - 1 - r : r;
    memcpy(block + headerBytes + int64_t(r) * stride, h + offset + int64_t(from) * stride, static_cast<size_t>(stride));
  }
  // The block is now top row first, so the height field becomes the positive row count; TakeBlock
  // rejects negative heights.
  PutI32(block + 20, rows);
  if (!TakeBlock(block, bytes)) {
    MemoryManager::Free(block);
    return false;
  }
  ++m_Changes;
  return true;
}

BitmapLoader::BitmapLoader(const uint32_t* pixels, int width, int height) {
  // m_Count stays 0 on every early return, so CreateBitmap answers null.
  if (pixels == nullptr || width < 0 || height < 0) return;
  int bytes = BlockBytes(static_cast<int64_t>(width) * 4, height);
  if (bytes < 0) return;
  m_Block = static_cast<uint8_t*>(MEM_ALLOC(bytes, true));
  if (m_Block == nullptr) return;
  WriteHeader(m_Block, bytes, width, height, BITMAP_32BIT);
  // 32-bit rows are width x 4 bytes, exactly the stride, so the packed pixels go in with one copy.
  memcpy(m_Block + kBitmapHeaderSize, pixels, static_cast<size_t>(bytes - kBitmapHeaderSize));
  m_Count = 1;
}

BitmapLoader::~BitmapLoader() {
  if (m_Block != nullptr) MemoryManager::Free(m_Block);
}

TBitmap* BitmapLoader::CreateBitmap(int index) const {
  if (index < 0 || index >= m_Count || m_Block == nullptr) return nullptr;
  // Recomputes the size from the header's width and height at 4 bytes a pixel, the same size the
  // constructor allocated.
  const int bytes = BlockBytes(int64_t(GetI32(m_Block + 16)) * 4, GetI32(m_Block + 20));
  auto* copy = static_cast<uint8_t*>(MEM_ALLOC(bytes, false));
  if (copy == nullptr) return nullptr;
  memcpy(copy, m_Block, static_cast<size_t>(bytes));
  TBitmap* bitmap = TBitmap_Create();
  bitmap->AdoptImage(copy, bytes);
  return bitmap;
}
