// PNG decoding from memory and PNG writing through libpng.
//
// libpng reports errors by jumping back to the setjmp of the function that
// drives it, so the functions that call into libpng keep all their state in
// records outside their own frame and hold no objects with destructors
// across those calls.
#include "Graphics_API/Graphics_PNG.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Support/Linux/LoadSave.h"

namespace {

// Once set, this slot is returned by every PNG_LoadImage call until PNG_FreeImage clears it.
PNGImage* g_PNGImage = nullptr;  // the cache slot of PNG_LoadImage

// libpng's reads of the encoded bytes: never past the data.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* image = static_cast<PNGImage*>(png_get_io_ptr(png));
  // The cursor never passes size, so the subtraction cannot wrap. png_error does not return; it
  // jumps to the caller's setjmp.
  if (length > image->size - image->cursor) png_error(png, "the image ends before its data do");
  memcpy(out, image->data + image->cursor, length);
  image->cursor += length;
}

bool HasSignature(const PNGImage* image) { return image->size >= 8 && png_sig_cmp(image->data, 0, 8) == 0; }

// Starts reading: the structures, the reader over memory, the header.
// Called inside the caller's setjmp.
void BeginRead(PNGImage* image) {
  // An image wider or taller than kMaxPNGSide fails inside png_read_info.
  png_set_user_limits(image->png, kMaxPNGSide, kMaxPNGSide);
  // The eight signature bytes are already checked, so reading starts past them and libpng is told
  // so.
  image->cursor = 8;
  png_set_read_fn(image->png, image, ReadFromMemory);
  png_set_sig_bytes(image->png, 8);
  png_read_info(image->png, image->info);
}

bool CreateReadStructs(PNGImage* image) {
  image->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (image->png == nullptr) return false;
  image->info = png_create_info_struct(image->png);
  image->endInfo = png_create_info_struct(image->png);
  // A partly built set is left for Fail to destroy.
  return image->info != nullptr && image->endInfo != nullptr;
}

void DestroyReadStructs(PNGImage* image) {
  // The pointers are cleared afterwards, so a second call does nothing.
  if (image->png != nullptr) png_destroy_read_struct(&image->png, &image->info, &image->endInfo);
  image->png = nullptr;
  image->info = nullptr;
  image->endInfo = nullptr;
}

// Asks libpng for 8-bit RGBA whatever the image holds, and refuses an image
// whose data could not fill its size (deflate packs at most about 1032
// bytes into one), so a damaged header never makes a huge block.
void SetRGBA8(PNGImage* image) {
  png_structp png = image->png;
  png_infop info = image->info;
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
  // Raw size counts one filter byte per row. Example: 10000 x 10000 at 8 bits with 4 channels
  // gives 400,010,000 bytes, which needs roughly 385,000 bytes of input.
  const uint64_t bits = uint64_t(w) * depth * png_get_channels(png, info);
  const uint64_t raw = uint64_t(h) * ((bits + 7) / 8 + 1);
  if (raw > 1040 * uint64_t(image->size) + 65536) png_error(png, "the image holds less data than its size needs");
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  // Requests apply in this order: expand, reduce 16 bits to 8, turn grey into RGB, then add opaque
  // alpha only when the image has neither alpha nor tRNS.
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !transparency) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Interlaced images are fully assembled by the single png_read_image call.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After the updates, every row must hold exactly four bytes per pixel; any other layout is an
  // error.
  if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "the image does not decode to RGBA");
  image->width = int(w);
  image->height = int(h);
}

// Serves both the failed struct creation and the setjmp branch. It frees whatever was allocated,
// marks the image failed and logs the message.
void Fail(PNGImage* image, const char* message) {
  if (image->pixels != nullptr) MemoryManager::Free(image->pixels);
  if (image->rows != nullptr) MemoryManager::Free(image->rows);
  image->pixels = nullptr;
  image->rows = nullptr;
  DestroyReadStructs(image);
  image->failed = true;
  g_DebugConsole->Output("%s", message);
}

}  // namespace

bool ReadPNG(PNGImage* image) {
  // No structures exist yet, so the image is only marked failed.
  if (!HasSignature(image)) {
    g_DebugConsole->Output("Not a PNG\n");
    image->failed = true;
    g_DebugConsole->Output("ReadPNG :: a PNG error occured\n");
    return false;
  }
  if (!CreateReadStructs(image)) {
    Fail(image, "ReadPNG :: a PNG error occured\n");
    return false;
  }
  // Any png_error from BeginRead onward returns here with a nonzero value.
  if (setjmp(png_jmpbuf(image->png))) {
    Fail(image, "ReadPNG :: a PNG error occured\n");
    return false;
  }
  BeginRead(image);
  SetRGBA8(image);
  const size_t rowBytes = size_t(image->width) * 4;
  image->pixels = static_cast<uint8_t*>(MEM_ALLOC(int(rowBytes * size_t(image->height)), false));
  image->rows = static_cast<uint8_t**>(MEM_ALLOC(int(sizeof(uint8_t*) * size_t(image->height)), false));
  // Running out of memory goes through png_error so that cleanup follows the one failure path.
  if (image->pixels == nullptr || image->rows == nullptr) png_error(image->png, "out of memory");
  // Row pointers into one contiguous block, top row first.
  for (int i = 0; i < image->height; i++) image->rows[i] = image->pixels + size_t(i) * rowBytes;
  // On success the libpng structures stay alive until PNG_Release.
  png_read_image(image->png, image->rows);
  return true;
}

void PNG_Release(PNGImage* image) {
  DestroyReadStructs(image);
  if (image->pixels != nullptr) MemoryManager::Free(image->pixels);
  if (image->rows != nullptr) MemoryManager::Free(image->rows);
  image->pixels = nullptr;
  image->rows = nullptr;
}

unsigned char* PNG_LoadImage(const void* data, int size, int* width, int* height, bool scalable) {
  const int scale = scalable && g_TextureScale > 1 ? g_TextureScale : 1;
  // While the cache holds an image, data and size are ignored.
  if (g_PNGImage == nullptr) {
    auto* image = new PNGImage();
    image->data = static_cast<const uint8_t*>(data);
    image->size = data != nullptr && size > 0 ? size_t(size) : 0;
    if (!ReadPNG(image)) {
      delete image;
      // -1 in both sizes marks a failed decode.
      if (width != nullptr) *width = -1;
      if (height != nullptr) *height = -1;
      return nullptr;
    }
    if (scale > 1) {
      auto* px = reinterpret_cast<uint32_t*>(image->pixels);
      // Halves in place; the result occupies the start of the same block.
      HalveImage32(image->width / 2, image->height / 2, px, image->width, image->height, px);
    }
    g_PNGImage = image;
  }
  if (width != nullptr) *width = g_PNGImage->width / scale;
  if (height != nullptr) *height = g_PNGImage->height / scale;
  // The cache owns the pixels, which stay valid until PNG_FreeImage.
  return g_PNGImage->pixels;
}

void PNG_FreeImage() {
  if (g_PNGImage == nullptr) return;
  PNG_Release(g_PNGImage);
  delete g_PNGImage;
  g_PNGImage = nullptr;
}

bool PNG_Decode(const void* data, size_t size, std::vector<uint32_t>* pixels, int* width, int* height) {
  PNGImage image;
  image.data = static_cast<const uint8_t*>(data);
  image.size = data != nullptr ? size : 0;
  if (!ReadPNG(&image)) return false;
  // The pixels are copied out before PNG_Release frees the block. A zero-sized image gives an
  // empty vector.
  pixels->resize(size_t(image.width) * size_t(image.height));
  if (!pixels->empty()) memcpy(pixels->data(), image.pixels, pixels->size() * 4);
  *width = image.width;
  *height = image.height;
  PNG_Release(&image);
  return true;
}

// Reads only the header, to size the texture; no pixels are decoded.
bool getTextureInfo(GLTexture* texture) {
  PNGImage image;
  image.data = texture != nullptr ? texture->image : nullptr;
  image.size = image.data != nullptr && texture->imageSize > 0 ? size_t(texture->imageSize) : 0;
  if (!HasSignature(&image)) {
    g_DebugConsole->Output("Not a PNG\n");
    g_DebugConsole->Output("getTextureInfo :: a PNG error occured\n");
    return false;
  }
  if (!CreateReadStructs(&image)) {
    Fail(&image, "getTextureInfo :: a PNG error occured\n");
    return false;
  }
  if (setjmp(png_jmpbuf(image.png))) {
    Fail(&image, "getTextureInfo :: a PNG error occured\n");
    return false;
  }
  BeginRead(&image);
  png_uint_32 w = png_get_image_width(image.png, image.info), h = png_get_image_height(image.png, image.info);
  // The top six bits of sizeWord give the level count, and an all-ones word gives 0. For example,
  // 0x0C000000 gives 3.
  const uint32_t levels = texture->sizeWord == 0xFFFFFFFF ? 0 : texture->sizeWord >> 26;
  texture->SetSize(int(w), int(h), int(levels));
  texture->format = 6;
  // Nothing past the header was read, so the structures are destroyed here.
  DestroyReadStructs(&image);
  return true;
}

void HalveImage32(int dw, int dh, uint32_t* dst, int stride, int sourceHeight, const uint32_t* src) {
  if (dh <= 0 || dw <= 0 || stride <= 0 || dst == nullptr || src == nullptr) return;
  const int sh = int16_t(sourceHeight);
  if (sh <= 0) return;
  // Steps are in 16.16 fixed point. Example: stride 8 and dw 4 give a step of 2.0, so j = 3 reads
  // columns 6 and 7.
  const int64_t sx = int64_t(stride) * 65536 / dw, sy = int64_t(sh) * 65536 / dh;
  for (int i = 0; i < dh; i++) {
    // Rows and columns past the source's last are read as the last one.
    const int64_t y = std::min<int64_t>((i * sy) >> 16, sh - 1), y1 = std::min<int64_t>(y + 1, sh - 1);
    for (int j = 0; j < dw; j++) {
      const int64_t x = std::min<int64_t>((j * sx) >> 16, stride - 1), x1 = std::min<int64_t>(x + 1, stride - 1);
      const uint32_t p[4] = {src[y * stride + x], src[y * stride + x1], src[y1 * stride + x], src[y1 * stride + x1]};
      uint32_t out = 0;
      // Each channel, alpha included, is the floored mean of the 2 x 2 block. For example, 10, 20,
      // 30 and 41 give 25.
      for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (uint32_t q : p) sum += (q >> shift) & 0xFF;
        out |= (sum / 4) << shift;
      }
      // Destination rows are packed dw pixels apart.
      dst[size_t(i) * dw + j] = out;
    }
  }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// One PNG being written: the stage reached tells which message a libpng
// error gets.
struct PNGWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_bytep* rows = nullptr;
  // Indexes kWriteStageMessages, so it must stay between 0 and 3.
  int stage = 0;
};

const char* const kWriteStageMessages[] = {
    "[write_png_file] Error during init_io\n", "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes\n", "[write_png_file] Error during end of write\n"};

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  // The encoded bytes go straight onto the end of the caller's vector; there is nothing to flush.
  out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

void EndWrite(PNGWrite* w) {
  if (w->rows != nullptr) MemoryManager::Free(w->rows);
  w->rows = nullptr;
  // png_destroy_write_struct is handed the info pointer only when one was made.
  if (w->png != nullptr) png_destroy_write_struct(&w->png, w->info != nullptr ? &w->info : nullptr);
  w->png = nullptr;
  w->info = nullptr;
}

// Writes the image through libpng to a file or a vector; false after a
// libpng error, with the message of the stage it happened in.
bool WriteImage(PNGWrite* w, FILE* file, std::vector<uint8_t>* vector, const uint32_t* pixels, int width,
                int height) {
  w->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (w->png == nullptr) {
    g_DebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
    return false;
  }
  w->info = png_create_info_struct(w->png);
  if (w->info == nullptr) {
    g_DebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
    EndWrite(w);
    return false;
  }
  if (setjmp(png_jmpbuf(w->png))) {
    g_DebugConsole->Output("%s", kWriteStageMessages[w->stage]);
    EndWrite(w);
    return false;
  }
  w->stage = 0;
  // Output goes to the open file, or otherwise through AppendToVector into the vector.
  if (file != nullptr) png_init_io(w->png, file);
  else png_set_write_fn(w->png, vector, AppendToVector, NoFlush);
  w->stage = 1;
  // 8-bit RGBA without interlace, so each pixel's four bytes are written in memory order.
  png_set_IHDR(w->png, w->info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w->png, w->info);
  w->stage = 2;
  // The row pointers point into the caller's pixels; libpng only reads through them.
  w->rows = static_cast<png_bytep*>(MEM_ALLOC(int(sizeof(png_bytep) * size_t(height)), false));
  if (w->rows == nullptr) png_error(w->png, "out of memory");
  for (int i = 0; i < height; i++)
    w->rows[i] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels + size_t(i) * size_t(width)));
  png_write_image(w->png, w->rows);
  w->stage = 3;
  png_write_end(w->png, nullptr);
  EndWrite(w);
  return true;
}

bool Writable(const uint32_t* pixels, int width, int height) {
  // The product is checked by division so it cannot overflow. For example, 10000 x 20000 exceeds
  // 0x7FFFFFF and is refused.
  return pixels != nullptr && width > 0 && height > 0 && width <= 0x7FFFFFF / height;
}

}  // namespace

bool PNG_Encode(const uint32_t* pixels, int width, int height, std::vector<uint8_t>* out) {
  // Cleared first, so a refused image leaves the vector empty.
  out->clear();
  if (!Writable(pixels, width, height)) return false;
  PNGWrite w;
  return WriteImage(&w, nullptr, out, pixels, width, height);
}

bool write_png_file(const char* name, const uint32_t* pixels, int width, int height) {
  char path[2048];
  if (!LoadSave_SavePath(path, sizeof path, name)) return false;
  // The image goes to a new file beside the target, which takes the
  // target's name only once it is complete.
  std::string temporary = std::string(path) + ".XXXXXX";
  // mkstemp replaces the six X characters and creates and opens a file that did not exist before.
  int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // The umask can only be read by setting it, so it is restored at once. fchmod then gives the
  // file 0666 less the umask in place of the mode mkstemp chose.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  // Once fdopen succeeds, fclose closes the descriptor; before that, it must be closed directly.
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    remove(temporary.c_str());
    return false;
  }
  bool ok = false;
  if (Writable(pixels, width, height)) {
    PNGWrite w;
    ok = WriteImage(&w, file, nullptr, pixels, width, height);
  } else {
    // An unwritable size logs the header-stage message. The empty file is then closed and removed.
    g_DebugConsole->Output("%s", kWriteStageMessages[1]);
  }
  // Buffered bytes are written at close, so a failed fclose also keeps the target from being
  // replaced.
  ok = fclose(file) == 0 && ok;
  // rename swaps the complete file in under the target's name in one step.
  if (ok) ok = rename(temporary.c_str(), path) == 0;
  if (!ok) remove(temporary.c_str());
  return ok;
}
