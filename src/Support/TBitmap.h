// TBitmap: the platform's image container, a BMP image held in memory as one
// block (the file without its "BM" magic: the rest of the 14-byte file
// header, the 40-byte information header, then the pixel rows, top row
// first).  Images travel as TBitmap between the places that produce pixels
// (surface and screen read-back, decoded PNG files) and CBitmap32, which
// does the image processing.  BitmapLoader holds one decoded 32-bit image
// and hands out TBitmap copies of it.
#pragma once

#include <cstdint>

class CStream;

// Pixel formats of the pixel-format field.
enum {
  BITMAP_1BIT = 1,
  BITMAP_4BIT = 2,
  BITMAP_8BIT = 3,
  BITMAP_15BIT = 4,
  BITMAP_16BIT = 5,
  BITMAP_24BIT = 6,
  BITMAP_32BIT = 7,
};

// The image block's header: 52 bytes in front of the rows.
constexpr int kBitmapHeaderSize = 52;
// The pixel-offset field holds the offset from the start of the file, whose
// first two bytes ("BM") the block leaves out.
constexpr int kBitmapPixelOffset = 54;

// Bits per pixel of a pixel format (32 for an unknown one).
int Bitmap_BitsPerPixel(int format);
// The BMP row size: ((width x bits + 31) / 32) x 4.
int Bitmap_Stride(int width, int format);

class IBitmap {
 public:
  virtual ~IBitmap() = default;
  virtual bool LoadFromStream(CStream* stream) = 0;
  virtual void SetWidth(int width) = 0;
  virtual int GetWidth() const = 0;
  virtual void SetHeight(int height) = 0;
  virtual int GetHeight() const = 0;
  virtual void SetPixelFormat(int format) = 0;
  virtual int GetPixelFormat() const = 0;
  // Row pointer of `row` and the stride; makes the block on first use.
  virtual uint8_t* Lock(int row, uint8_t** rowPointer, int* stride) = 0;
  virtual void Unlock(uint8_t* lockResult) = 0;
  virtual void Assign(const IBitmap* other) = 0;
  virtual void FreeImage() = 0;
  virtual int32_t GetFlag() const = 0;
  // Takes ownership of a 32-bit image block (memory-manager block).
  virtual void AdoptImage(uint8_t* block, int size) = 0;
};

class TBitmap : public IBitmap {
 public:
  TBitmap() = default;
  ~TBitmap() override;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // Reads an uncompressed BMP file (1 to 32 bits a pixel) from the stream's
  // position; rows are turned top row first.  False, with the bitmap left
  // empty, for anything else.
  bool LoadFromStream(CStream* stream) override;
  void SetWidth(int width) override;
  int GetWidth() const override { return m_Width; }
  void SetHeight(int height) override;
  int GetHeight() const override { return m_Height; }
  void SetPixelFormat(int format) override;
  int GetPixelFormat() const override { return m_Format; }
  // Null (and nothing written) when the image would not fit in memory.
  uint8_t* Lock(int row, uint8_t** rowPointer, int* stride) override;
  void Unlock(uint8_t*) override {}
  void Assign(const IBitmap* other) override;
  void FreeImage() override;
  int32_t GetFlag() const override { return m_Flag; }
  void AdoptImage(uint8_t* block, int size) override;

  // The block and its size, for copies (BitmapLoader, Assign).
  const uint8_t* Block() const { return m_Block; }
  int BlockSize() const { return m_BlockSize; }
  int GetStride() const { return m_Stride; }
  int32_t ChangeCount() const { return m_Changes; }

 private:
  void Recompute();
  // Takes a block whose header describes the image; false when it does not.
  bool TakeBlock(uint8_t* block, int size);

  uint8_t* m_Block = nullptr;
  int32_t m_Flag = 0;
  uint8_t* m_Pixels = nullptr;
  int32_t m_BlockSize = 0;
  int32_t m_Format = BITMAP_32BIT;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_Stride = 0;
  int32_t m_Reserved = -1;
  int32_t m_Changes = -1;
};

// An empty bitmap: no block, format 32-bit, size 0 x 0.
TBitmap* TBitmap_Create();
// A new 32-bit bitmap holding width x height pixels given as packed rows;
// without an image when it does not fit in memory.
TBitmap* TBitmap_FromPixels(const uint32_t* pixels, int width, int height);

class IBitmapLoader {
 public:
  virtual ~IBitmapLoader() = default;
  virtual int Reserved() const = 0;
  virtual int GetCount() const = 0;
  virtual TBitmap* CreateBitmap(int index) const = 0;
};

class BitmapLoader : public IBitmapLoader {
 public:
  BitmapLoader() = default;
  // One image from 32-bit pixels (rows top first, bytes red, green, blue,
  // alpha); an image that does not fit in memory gives an empty loader.
  BitmapLoader(const uint32_t* pixels, int width, int height);
  ~BitmapLoader() override;
  BitmapLoader(const BitmapLoader&) = delete;
  BitmapLoader& operator=(const BitmapLoader&) = delete;

  int Reserved() const override { return 0; }
  int GetCount() const override { return m_Count; }
  // A new bitmap holding a copy of the image; null for an index outside
  // 0 .. count - 1.
  TBitmap* CreateBitmap(int index) const override;

 private:
  uint8_t* m_Block = nullptr;
  int32_t m_Count = 0;
  int32_t m_Unused1 = 0;
  int32_t m_Unused2 = 1;
};
