// PNG decoding and writing, and halving of decoded images.
//
// Every PNG, whatever its colour type, bit depth or interlacing, is decoded
// into one form: 32-bit pixels whose bytes are red, green, blue, alpha,
// rows top first.  The reader never reads past the data it is given: a
// truncated or damaged image is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct GLTexture;
typedef struct png_struct_def png_struct;
typedef struct png_info_def png_info;

// One decoded image with the libpng structures that made it.
struct PNGImage {
  bool failed = false;
  const uint8_t* data = nullptr;  // the encoded bytes, not owned
  size_t size = 0;
  size_t cursor = 0;  // next byte the reader hands to libpng
  int width = 0, height = 0;
  png_struct* png = nullptr;
  png_info* info = nullptr;
  png_info* endInfo = nullptr;
  uint8_t* pixels = nullptr;  // width x height x 4 bytes, owned
  uint8_t** rows = nullptr;   // height pointers into pixels, owned
};

// Decodes image->data; true with the record filled, false with failed set
// (and the console lines "Not a PNG" and "ReadPNG :: a PNG error occured").
bool ReadPNG(PNGImage* image);
// Releases what ReadPNG kept in the record.
void PNG_Release(PNGImage* image);

// The single decoded-image cache: the pixels of the image (owned by the
// cache until PNG_FreeImage) and its size, or null with width = height = -1.
// While an image is cached, further calls return it without decoding.
unsigned char* PNG_LoadImage(const void* data, int size, int* width, int* height, bool scalable);
void PNG_FreeImage();

// Decodes into a vector of its own (brickpack, sprites and backgrounds
// loaded from files); false for anything that is not a whole PNG.
bool PNG_Decode(const void* data, size_t size, std::vector<uint32_t>* pixels, int* width, int* height);

// Sets the size and format of a texture whose source is PNG data from the
// PNG's header; leaves it unchanged when the header cannot be read.
bool getTextureInfo(GLTexture* texture);

// The 2 x 2 box average of a source image with `stride` pixels a row and
// `sourceHeight` rows into dw x dh pixels; dst may be src.
void HalveImage32(int dw, int dh, uint32_t* dst, int stride, int sourceHeight, const uint32_t* src);

// An 8-bit RGBA PNG of width x height pixels (bytes red, green, blue,
// alpha, rows top first, packed); false when libpng fails.
bool PNG_Encode(const uint32_t* pixels, int width, int height, std::vector<uint8_t>* out);

// Writes the pixels as an 8-bit RGBA PNG file in the save area; 1 when the
// whole file was written, else 0 (and no file, or the file that was there
// before, is left).
bool write_png_file(const char* name, const uint32_t* pixels, int width, int height);

// The largest side of an image the reader accepts.
constexpr int kMaxPNGSide = 16384;
