// PNG decoding of every colour type and depth into RGBA8, refusal of damaged
// images, halving, and writing.
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "../IO/FileRootsFixture.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_PNG.h"
#include "TestSupport.h"

namespace {

// A PNG of any colour type and depth from raw rows (as PNG stores them).
struct Spec {
  // Passed unchanged to png_set_IHDR. rows hold each row's bytes packed as PNG stores them: at
  // depth 1 there are eight pixels per byte starting from the high bit, and at depth 16 each
  // sample is big-endian.
  int width, height, colourType, depth;
  std::vector<std::vector<uint8_t>> rows;
  // Written as a PLTE chunk only when non-empty.
  std::vector<png_color> palette = {};
  std::vector<uint8_t> paletteAlpha = {};  // tRNS of a palette image
  // -1 writes no grey tRNS; any value from 0 up is written as the transparent grey.
  int transparentGrey = -1;                 // tRNS of a grey image
  bool interlaced = false;
};

// libpng's write callback. png_set_write_fn in Encode makes the io pointer the output vector, and
// every block libpng emits is appended to it in order.
void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// Encodes s in memory: header, optional PLTE and tRNS, all rows at once, then the end chunk. A
// libpng error jumps back to the setjmp, which frees the structs, records a test failure and
// returns an empty vector, so a bad Spec shows as a failed test.
std::vector<uint8_t> Encode(const Spec& s) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Must come before any libpng call that can raise an error, since libpng's error path longjmps
  // back to this point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "test image not written";
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.depth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  // Palette entries past the end of this list stay opaque, as index 2 shows in "palette 2 with
  // transparency".
  if (!s.paletteAlpha.empty()) png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
  if (s.transparentGrey >= 0) {
    png_color_16 grey = {};
    grey.gray = png_uint_16(s.transparentGrey);
    png_set_tRNS(png, info, nullptr, 0, &grey);
  }
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // png_write_image takes non-const row pointers, so the Spec's rows are cast.
  for (auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Empty whenever PNG_Decode fails, so a refused image compares equal to an empty expectation; w
// and h are whatever PNG_Decode left in them.
std::vector<uint32_t> Decode(const std::vector<uint8_t>& png, int* w, int* h) {
  std::vector<uint32_t> px;
  if (!PNG_Decode(png.data(), png.size(), &px, w, h)) return {};
  return px;
}

// Red goes in the low byte and alpha in the high one, so opaque black is 0xFF000000 and RGBA(1, 2,
// 3, 255) is 0xFF030201.
uint32_t RGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return uint32_t(r) | g << 8 | b << 16 | uint32_t(a) << 24; }

// Each case is encoded, decoded and compared pixel by pixel and by size. Worked packings: grey 1's
// 0xA5 0x80 are the bits 1010 0101 1, white for 1 and black for 0; grey 2's 0x1B gives samples 0
// and 1, and 1 of 3 scales to 85; grey 4's 0xF1 gives 15 and 1, so 255 and 17; palette 2's 0x24
// gives indices 0, 2, 1. In the 16-bit cases each expected channel is the sample's high byte, e.g.
// 0x1234 gives 18.
TEST(PNG, EveryColourTypeAndDepthDecodesToRGBA8) {
  const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  struct Case {
    const char* what;
    Spec spec;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"RGB 8", {3, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 8, 7, 6, 5, 4, 3, 2, 1}}},
       {RGBA(1, 2, 3, 255), RGBA(4, 5, 6, 255), RGBA(7, 8, 9, 255), RGBA(9, 8, 7, 255), RGBA(6, 5, 4, 255),
        RGBA(3, 2, 1, 255)}},
      {"RGBA 8", {1, 1, PNG_COLOR_TYPE_RGBA, 8, {{1, 2, 3, 4}}}, {RGBA(1, 2, 3, 4)}},
      {"RGBA 16", {1, 1, PNG_COLOR_TYPE_RGBA, 16, {{0xFF, 0xFF, 0x80, 0x80, 0, 0, 0x12, 0x34}}},
       {RGBA(255, 128, 0, 18)}},
      {"RGB 16", {1, 1, PNG_COLOR_TYPE_RGB, 16, {{0, 0, 0xFF, 0xFF, 0x40, 0x40}}}, {RGBA(0, 255, 64, 255)}},
      {"grey 1", {9, 1, PNG_COLOR_TYPE_GRAY, 1, {{0xA5, 0x80}}},
       {RGBA(255, 255, 255, 255), 0xFF000000, RGBA(255, 255, 255, 255), 0xFF000000, 0xFF000000,
        RGBA(255, 255, 255, 255), 0xFF000000, RGBA(255, 255, 255, 255), RGBA(255, 255, 255, 255)}},
      {"grey 2", {2, 1, PNG_COLOR_TYPE_GRAY, 2, {{0x1B}}}, {0xFF000000, RGBA(85, 85, 85, 255)}},
      {"grey 4", {2, 1, PNG_COLOR_TYPE_GRAY, 4, {{0xF1}}}, {RGBA(255, 255, 255, 255), RGBA(17, 17, 17, 255)}},
      {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {{0, 200}}}, {0xFF000000, RGBA(200, 200, 200, 255)}},
      {"grey 16", {1, 1, PNG_COLOR_TYPE_GRAY, 16, {{0x12, 0x34}}}, {RGBA(18, 18, 18, 255)}},
      {"grey 8 with a transparent value", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 8}}, {}, {}, 7},
       {RGBA(7, 7, 7, 0), RGBA(8, 8, 8, 255)}},
      {"grey alpha 8", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{100, 50}}}, {RGBA(100, 100, 100, 50)}},
      {"grey alpha 16", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {{0xFF, 0xFF, 0, 0}}}, {RGBA(255, 255, 255, 0)}},
      {"palette 8", {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{2, 0, 1}}, palette},
       {RGBA(70, 80, 90, 255), RGBA(10, 20, 30, 255), RGBA(40, 50, 60, 255)}},
      {"palette 2 with transparency", {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {{0x24}}, palette, {0, 128}},
       {RGBA(10, 20, 30, 0), RGBA(70, 80, 90, 255), RGBA(40, 50, 60, 128)}},
      {"palette 1", {2, 1, PNG_COLOR_TYPE_PALETTE, 1, {{0x40}}, {palette[0], palette[1]}}, {RGBA(10, 20, 30, 255), RGBA(40, 50, 60, 255)}},
      {"palette 4", {1, 1, PNG_COLOR_TYPE_PALETTE, 4, {{0x20}}, palette}, {RGBA(70, 80, 90, 255)}},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    EXPECT_EQ(Decode(Encode(c.spec), &w, &h), c.pixels) << c.what;
    EXPECT_EQ(w, c.spec.width) << c.what;
    EXPECT_EQ(h, c.spec.height) << c.what;
  }
}

// Adam7 stores pixels in seven passes out of row order. Each pixel here carries its own x, y and
// x*y, so any pixel put back in the wrong place changes the result.
TEST(PNG, InterlacedImagesComeOutInRowOrder) {
  Spec s{5, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}};
  std::vector<uint32_t> expected;
  for (int y = 0; y < 5; y++) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 5; x++) {
      uint8_t b[4] = {uint8_t(x), uint8_t(y), uint8_t(x * y), 200};
      row.insert(row.end(), b, b + 4);
      expected.push_back(RGBA(b[0], b[1], b[2], b[3]));
    }
    s.rows.push_back(row);
  }
  s.interlaced = true;
  int w, h;
  EXPECT_EQ(Decode(Encode(s), &w, &h), expected);
}

TEST(PNG, DamagedImagesAreRefused) {
  // 16 rows of 48 bytes, 3 bytes per RGB pixel.
  Spec s{16, 16, PNG_COLOR_TYPE_RGB, 8, std::vector<std::vector<uint8_t>>(16, std::vector<uint8_t>(48, 0x5A))};
  const std::vector<uint8_t> good = Encode(s);
  ConsoleCapture console;
  std::vector<std::vector<uint8_t>> bad;
  // Offsets follow the PNG layout: 8 signature bytes, then IHDR's length (8-11), type (12-15), 13
  // data bytes (16-28) and CRC (29-32). The cuts give an empty buffer, a cut inside the signature,
  // the bare signature, a cut inside IHDR, a cut just after IHDR's CRC, and a cut 20 bytes before
  // the end, which reaches past the 12-byte end chunk into the data.
  for (size_t cut : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), good.size() - 20})
    bad.emplace_back(good.begin(), good.begin() + long(cut));
  std::vector<uint8_t> flipped = good;
  // 8 ^ 1 makes the depth 9.
  flipped[24] ^= 0x01;  // the bit depth: the header's CRC no longer matches
  bad.push_back(flipped);
  // A header that claims 16384 x 16384 with a few bytes of data behind it.
  std::vector<uint8_t> huge = good;
  // Big-endian 0x4000 is 16384, written as both width and height.
  const uint8_t side[4] = {0, 0, 0x40, 0};
  memcpy(huge.data() + 16, side, 4);
  memcpy(huge.data() + 20, side, 4);
  // The CRC covers the chunk type and its 13 data bytes (offsets 12 to 28) and is stored
  // big-endian at 29. The header therefore passes its check, and only the size or the missing data
  // can make the decoder refuse it.
  const uLong crc = crc32(crc32(0, nullptr, 0), huge.data() + 12, 17);
  for (int i = 0; i < 4; i++) huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
  bad.push_back(huge);
  for (size_t i = 0; i < bad.size(); i++) {
    int w = 0, h = 0;
    EXPECT_TRUE(Decode(bad[i], &w, &h).empty()) << i;
    // PNG_LoadImage must refuse each one too, setting w and h to -1.
    EXPECT_EQ(PNG_LoadImage(bad[i].data(), int(bad[i].size()), &w, &h, false), nullptr) << i;
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
  }
  // Both messages must appear, one right after the other, somewhere in the captured text.
  EXPECT_NE(console.Text().find("Not a PNG\nReadPNG :: a PNG error occured\n"), std::string::npos);
  int w, h;
  // 256 is 16 x 16 pixels.
  EXPECT_EQ(Decode(good, &w, &h).size(), 256u);  // the original still decodes
}

TEST(PNG, TheCacheHoldsOneImageUntilFreed) {
  const auto a = Encode({1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}});
  const auto b = Encode({2, 1, PNG_COLOR_TYPE_RGB, 8, {{4, 5, 6, 7, 8, 9}}});
  int w, h;
  unsigned char* first = PNG_LoadImage(a.data(), int(a.size()), &w, &h, true);
  ASSERT_NE(first, nullptr);
  // While an image is cached, a load returns that buffer and its size (w stays 1) instead of
  // decoding b.
  EXPECT_EQ(PNG_LoadImage(b.data(), int(b.size()), &w, &h, false), first);
  EXPECT_EQ(w, 1);
  PNG_FreeImage();
  unsigned char* second = PNG_LoadImage(b.data(), int(b.size()), &w, &h, false);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(w, 2);
  // At four bytes per pixel, byte 4 is the red of b's second pixel, 7.
  EXPECT_EQ(second[4], 7);
  PNG_FreeImage();
  PNG_FreeImage();  // nothing cached: nothing happens
}

TEST(PNG, TextureInfoComesFromTheHeader) {
  // Nine bytes per row is three RGB pixels.
  const auto png = Encode({3, 5, PNG_COLOR_TYPE_RGB, 8, std::vector<std::vector<uint8_t>>(5, std::vector<uint8_t>(9))});
  GLTexture t;
  t.image = png.data();
  t.imageSize = int(png.size());
  // 11 is only there to be overwritten; getTextureInfo sets 6 from the header.
  t.format = 11;
  EXPECT_TRUE(getTextureInfo(&t));
  EXPECT_EQ(t.Width(), 3);
  EXPECT_EQ(t.Height(), 5);
  EXPECT_EQ(t.format, 6);
  ConsoleCapture console;
  GLTexture bad;
  // Four signature bytes followed by zeros is not a valid signature, so getTextureInfo fails and
  // sets sizeWord to all ones.
  const uint8_t junk[24] = {0x89, 'P', 'N', 'G', 0};
  bad.image = junk;
  bad.imageSize = 24;
  EXPECT_FALSE(getTextureInfo(&bad));
  EXPECT_EQ(bad.sizeWord, 0xFFFFFFFFu);
  EXPECT_EQ(console.Text(), "Not a PNG\ngetTextureInfo :: a PNG error occured\n");
}

TEST(PNG, HalvingAveragesTwoByTwoBlocksInPlace) {
  // A 4 x 4 source is halved into 2 x 2 in the same buffer. Output pixel 0 averages px 0, 1, 4 and
  // 5; output pixel 1 averages px 2, 3, 6 and 7.
  std::vector<uint32_t> px(16, 0);
  px[0] = 10;
  px[1] = 20;
  px[4] = 30;
  px[5] = 41;
  px[2] = 0xFF000000;
  px[3] = 0xFF000000;
  px[6] = 0xFF000000;
  // The alphas FF, FF, FF and FC sum to 1019, and 1019 / 4 is 254.75, kept as 254 = 0xFE with no
  // carry into the other channels.
  px[7] = 0xFC000000;
  HalveImage32(2, 2, px.data(), 4, 4, px.data());
  // (10 + 20 + 30 + 41) / 4 = 25.25, kept as 25.
  EXPECT_EQ(px[0], 25u);
  EXPECT_EQ(px[1], 0xFE000000u);  // each byte rounded down on its own
  // A source narrower than the halving asks for is read at its edge.
  uint32_t one = 0x04040404, out[4] = {};
  // A 1 x 1 source goes into 2 x 2 output, so every output pixel, the bottom-right one included,
  // reads the single source pixel.
  HalveImage32(2, 2, out, 1, 1, &one);
  EXPECT_EQ(out[3], 0x04040404u);
}

// FileRootsTest supplies SaveDir, where write_png_file puts relative names.
class PNGFiles : public FileRootsTest {};

TEST_F(PNGFiles, WrittenFilesReadBackAndFailuresLeaveNothing) {
  const uint32_t pixels[6] = {RGBA(1, 2, 3, 4), RGBA(5, 6, 7, 8), RGBA(9, 10, 11, 12),
                              RGBA(13, 14, 15, 16), RGBA(17, 18, 19, 20), RGBA(21, 22, 23, 24)};
  ASSERT_TRUE(write_png_file("shot.png", pixels, 3, 2));
  const std::string bytes = ReadFile(SaveDir() + "shot.png");
  // IHDR: width 3, height 2, depth 8, colour type 6, interlace 0.
  const uint8_t ihdr[13] = {0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0};
  // 29 = 16 + 13, enough bytes for the IHDR data compared below.
  ASSERT_GT(bytes.size(), 29u);
  EXPECT_EQ(memcmp(bytes.data() + 16, ihdr, 13), 0);
  int w, h;
  EXPECT_EQ(Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), &w, &h),
            std::vector<uint32_t>(pixels, pixels + 6));
  // A folder that does not exist: 0, no message, no file.
  ConsoleCapture console;
  EXPECT_FALSE(write_png_file("no/such/folder/shot.png", pixels, 3, 2));
  EXPECT_EQ(console.Text(), "");
  // A failed write leaves the file that was there, and no stray files.
  EXPECT_FALSE(write_png_file("shot.png", pixels, 0, 2));
  EXPECT_EQ(ReadFile(SaveDir() + "shot.png"), bytes);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SaveDir())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
  std::vector<uint8_t> encoded;
  // In-memory encoding must round-trip the same six pixels.
  EXPECT_TRUE(PNG_Encode(pixels, 3, 2, &encoded));
  EXPECT_EQ(Decode(encoded, &w, &h), std::vector<uint32_t>(pixels, pixels + 6));
}

}  // namespace
