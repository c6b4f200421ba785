// CBitmap32, TBitmap and BitmapLoader: images in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Graphics_API/Graphics_Bitmap32.h"
#include "Support/Support_Stream.h"
#include "Support/TBitmap.h"

namespace {

// Pixels are stored row by row, so (x, y) sits at y × width + x; the size_t cast keeps that
// product out of int.
uint32_t Px(const CBitmap32& b, int x, int y) { return b.Pixels()[size_t(y) * b.GetWidth() + x]; }
void Set(CBitmap32& b, int x, int y, uint32_t v) { b.Pixels()[size_t(y) * b.GetWidth() + x] = v; }

// A TBitmap of the format with the given bytes per row (padded to the stride).
std::unique_ptr<TBitmap> Bitmap(int format, int w, int h, const std::vector<std::vector<uint8_t>>& rows) {
  // Format and size are set before Lock so the block is made for them. Lock(0, ...) points row at
  // row 0, and row r lies r × stride further on, which is where each given row is copied. Bytes
  // past a given row's length keep whatever the block already holds.
  std::unique_ptr<TBitmap> b(TBitmap_Create());
  b->SetPixelFormat(format);
  b->SetWidth(w);
  b->SetHeight(h);
  uint8_t* row = nullptr;
  int stride = 0;
  b->Lock(0, &row, &stride);
  for (size_t r = 0; r < rows.size(); r++) memcpy(row + r * size_t(stride), rows[r].data(), rows[r].size());
  return b;
}

// Each stride is the row's bits rounded up to whole bytes, then to a multiple of 4. For example,
// 24-bit × 3 is 9 bytes → 12, 1-bit × 33 is 33 bits → 5 bytes → 8, and 4-bit × 9 is 5 bytes → 8.
// 15-bit uses 2 bytes a pixel, so 3 pixels are 6 bytes → 8.
TEST(TBitmap, StrideIsTheBmpRowSize) {
  struct Case {
    int format, width, stride;
  } cases[] = {{BITMAP_24BIT, 3, 12}, {BITMAP_32BIT, 3, 12}, {BITMAP_8BIT, 5, 8}, {BITMAP_1BIT, 33, 8},
               {BITMAP_4BIT, 9, 8}, {BITMAP_15BIT, 3, 8}, {BITMAP_16BIT, 2, 4}};
  for (const Case& c : cases) {
    TBitmap b;
    b.SetPixelFormat(c.format);
    b.SetWidth(c.width);
    EXPECT_EQ(b.GetStride(), c.stride) << c.format << " " << c.width;
  }
}

TEST(TBitmap, LockMakesTheBlockAndPointsAtRows) {
  TBitmap b;
  // No format is set and the copy below reports 32-bit, so each row is 10 × 4 = 40 bytes.
  b.SetWidth(10);
  b.SetHeight(10);
  const int32_t before = b.ChangeCount();
  uint8_t* row = nullptr;
  int stride = 0;
  uint8_t* pixels = b.Lock(2, &row, &stride);
  ASSERT_NE(pixels, nullptr);
  // Row 2 starts 2 × 40 = 80 bytes after the start of the pixel data.
  EXPECT_EQ(row - pixels, 80);
  EXPECT_EQ(stride, 40);
  // 452 = 52 bytes ahead of the pixels plus 10 rows × 40.
  EXPECT_EQ(b.BlockSize(), 452);
  EXPECT_EQ(pixels - b.Block(), 52);
  int32_t offset;
  memcpy(&offset, b.Block() + 8, 4);
  EXPECT_EQ(offset, 54);
  // Assign reads the copy's header: the copy describes the same image.
  TBitmap copy;
  copy.Assign(&b);
  EXPECT_EQ(copy.GetWidth(), 10);
  EXPECT_EQ(copy.GetPixelFormat(), BITMAP_32BIT);
  EXPECT_EQ(copy.BlockSize(), 452);
  // The copy has a block of its own rather than a shared pointer.
  EXPECT_NE(copy.Block(), b.Block());
  b.FreeImage();
  EXPECT_EQ(b.Block(), nullptr);
  // FreeImage drops the block and counts as a change.
  EXPECT_GT(b.ChangeCount(), before);
  // A size no block can hold gives no pointer.
  TBitmap huge;
  huge.SetWidth(1 << 20);
  huge.SetHeight(1 << 20);
  // 2^20 × 2^20 pixels at 4 bytes each is 2^42 bytes.
  EXPECT_EQ(huge.Lock(0, &row, &stride), nullptr);
}

TEST(TBitmap, LoaderHandsOutIndependentCopies) {
  const uint32_t pixels[6] = {1, 2, 3, 4, 5, 0xFF0000FF};
  BitmapLoader loader(pixels, 3, 2);
  // The loader holds a single 3 × 2 image, so only index 0 gives a bitmap; each call returns a new
  // TBitmap that the caller owns.
  EXPECT_EQ(loader.GetCount(), 1);
  EXPECT_EQ(loader.CreateBitmap(1), nullptr);
  EXPECT_EQ(loader.CreateBitmap(-1), nullptr);
  std::unique_ptr<TBitmap> a(loader.CreateBitmap(0)), b(loader.CreateBitmap(0));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->GetWidth(), 3);
  EXPECT_EQ(a->GetHeight(), 2);
  uint8_t* row = nullptr;
  int stride = 0;
  a->Lock(1, &row, &stride);
  // Row 1 of the copy equals the source's last three pixels (12 bytes), so source rows keep their
  // top-first order.
  EXPECT_EQ(memcmp(row, pixels + 3, 12), 0);
  row[0] = 99;
  b->Lock(1, &row, &stride);
  // Writing into a's row left b's unchanged: 4 is the first byte of the source's fourth pixel.
  EXPECT_EQ(row[0], 4);
  // A loader made without pixels has nothing to hand out.
  EXPECT_EQ(BitmapLoader().CreateBitmap(0), nullptr);
}

TEST(TBitmap, ReadsUncompressedBmpFilesBottomUp) {
  // A 2 x 2 24-bit BMP file: rows bottom first, each padded to 8 bytes.
  std::vector<uint8_t> file(54 + 16, 0);
  file[0] = 'B';
  file[1] = 'M';
  auto put = [&](int at, int32_t v) { memcpy(file.data() + at, &v, 4); };
  // These are the standard BMP header fields: file size at 2, pixel data offset at 10, info header
  // size 40 at 14, width at 18, height at 22, planes at 26 and bits per pixel at 28.
  put(2, int32_t(file.size()));
  put(10, 54);
  put(14, 40);
  put(18, 2);
  put(22, 2);
  file[26] = 1;
  file[28] = 24;
  const uint8_t bottom[6] = {1, 2, 3, 4, 5, 6}, top[6] = {7, 8, 9, 10, 11, 12};
  // Each row is 2 × 3 = 6 bytes padded to 8, so the bottom row sits at 54 and the top row at 62.
  memcpy(file.data() + 54, bottom, 6);
  memcpy(file.data() + 62, top, 6);
  CStream stream;
  stream.Write(file.data(), int64_t(file.size()));
  stream.SetPosition(0);
  TBitmap b;
  ASSERT_TRUE(b.LoadFromStream(&stream));
  EXPECT_EQ(b.GetPixelFormat(), BITMAP_24BIT);
  uint8_t* row = nullptr;
  int stride = 0;
  b.Lock(0, &row, &stride);
  // After loading, row 0 is the top row, so the file's bottom-up order has been turned around.
  EXPECT_EQ(memcmp(row, top, 6), 0);
  // Truncated or unknown files are refused.
  for (size_t cut : {size_t(60), size_t(20)}) {
    // A 60-byte cut keeps both headers but only 6 of the 16 pixel bytes; a 20-byte cut ends inside
    // the info header.
    CStream s;
    s.Write(file.data(), int64_t(cut));
    s.SetPosition(0);
    EXPECT_FALSE(b.LoadFromStream(&s));
    // A failed load also leaves b without the image it loaded before.
    EXPECT_EQ(b.Block(), nullptr);
  }
}

TEST(CBitmap32, FilledCopiedAndCut) {
  // Width 0 and height −5 still give a 1 × 1 image. The colour is stored with alpha FF added, so
  // 0x0000FF becomes the bytes FF 00 00 FF.
  CBitmap32 red(0, -5, 0x0000FF);
  ASSERT_TRUE(red.Exists());
  EXPECT_EQ(red.GetWidth(), 1);
  EXPECT_EQ(red.GetHeight(), 1);
  const uint8_t bytes[4] = {0xFF, 0, 0, 0xFF};
  EXPECT_EQ(memcmp(red.Pixels(), bytes, 4), 0);
  CBitmap32 b(4, 3, 0);
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 4; x++) Set(b, x, y, uint32_t(y * 10 + x));
  // The arguments are x, y, width and height. Pixel (0, 0) of part is (1, 1) of b, value 11, and
  // (2, 1) is (3, 2), value 23.
  CBitmap32 part(&b, 1, 1, 3, 2);
  ASSERT_TRUE(part.Exists());
  EXPECT_EQ(Px(part, 0, 0), 11u);
  EXPECT_EQ(Px(part, 2, 1), 23u);
  // Here 2 + 3 exceeds the width of 4, so a rectangle reaching outside the source gives an empty
  // image; a negative x and a null source do the same.
  EXPECT_FALSE(CBitmap32(&b, 2, 0, 3, 1).Exists());
  EXPECT_FALSE(CBitmap32(&b, -1, 0, 1, 1).Exists());
  EXPECT_FALSE(CBitmap32(nullptr, 0, 0, 1, 1).Exists());
  CBitmap32 copy(b);
  EXPECT_EQ(Px(copy, 3, 2), 23u);
  EXPECT_FALSE(CBitmap32(1 << 20, 1 << 20, 0).Exists());  // too large for memory: empty
}

TEST(CBitmap32, FromTBitmapOpaqueOrKeepingAlpha) {
  auto b32 = Bitmap(BITMAP_32BIT, 2, 1, {{1, 2, 3, 0, 4, 5, 6, 0}});
  CBitmap32 opaque(b32.get(), false, false);
  // Without the fourth argument the source's alpha byte is replaced by FF; with it set to true,
  // the 0 is kept.
  EXPECT_EQ(Px(opaque, 0, 0), 0xFF030201u);
  CBitmap32 kept(b32.get(), false, false, true);
  EXPECT_EQ(Px(kept, 1, 0), 0x00060504u);
  auto b24 = Bitmap(BITMAP_24BIT, 2, 1, {{1, 2, 3, 4, 5, 6}});
  EXPECT_EQ(Px(CBitmap32(b24.get(), false, false), 1, 0), 0xFF060504u);
  // Keeping alpha is refused for a 24-bit source, which has no alpha, and 8-bit sources are not
  // read at all.
  EXPECT_FALSE(CBitmap32(b24.get(), false, false, true).Exists());
  auto b8 = Bitmap(BITMAP_8BIT, 2, 1, {{1, 2}});
  EXPECT_FALSE(CBitmap32(b8.get(), false, false).Exists());
  EXPECT_FALSE(CBitmap32(static_cast<IBitmap*>(nullptr), false, false).Exists());
  // And back: the same bytes in a 32-bit TBitmap.
  std::unique_ptr<TBitmap> back(kept.ToTBitmap());
  ASSERT_TRUE(back);
  uint8_t* row = nullptr;
  // Lock is called here with a null stride pointer.
  back->Lock(0, &row, nullptr);
  EXPECT_EQ(memcmp(row, kept.Pixels(), 8), 0);
}

TEST(CBitmap32, RemoveBackgroundBleedsAndSmoothSoftensEdges) {
  const uint32_t blue = 0xFFFF0000;
  CBitmap32 b(5, 5, 0xFF00FF);
  Set(b, 1, 1, blue);
  Set(b, 2, 2, blue);
  // Pixels of the background colour become transparent. One with a visible neighbour takes that
  // neighbour's colour, as (2, 1) does from (1, 1).
  b.RemoveBackground();
  EXPECT_EQ(Px(b, 0, 0), 0x00FF00FFu);      // no visible neighbour: colour kept
  EXPECT_EQ(Px(b, 2, 1), 0x00FF0000u);      // left neighbour visible: its colour
  EXPECT_EQ(Px(b, 1, 1), blue);
  // Smooth: a visible pixel loses 32 per transparent pixel around it.
  CBitmap32 s(5, 5, 0xFFFFFF);
  Set(s, 2, 2, 0x00FFFFFF);
  s.Smooth();
  // Pixel (1, 1) has the centre as its one transparent neighbour, a diagonal one: 255 − 32 = 223.
  EXPECT_EQ(Px(s, 1, 1) >> 24, 223u);
  CBitmap32 t(3, 3, 0xFFFFFF);
  for (int x = 0; x < 3; x++) Set(t, x, 0, 0x00FFFFFF);
  t.Smooth();
  // The centre of t has three transparent neighbours above it: 255 − 3 × 32 = 159.
  EXPECT_EQ(Px(t, 1, 1) >> 24, 159u);
  // The constructor runs both when asked.
  auto src = Bitmap(BITMAP_24BIT, 2, 1, {{9, 9, 9, 1, 2, 3}});
  CBitmap32 removed(src.get(), true, true);
  EXPECT_EQ(Px(removed, 0, 0), 0x00030201u);  // the bottom-left colour went, bled from the right
  // 0xDF is 223: one transparent neighbour takes 32 off.
  EXPECT_EQ(Px(removed, 1, 0), 0xDF030201u);  // and softened next to it
}

TEST(CBitmap32, BoxResizeAndAlphaFrom) {
  CBitmap32 b(10, 10, 0);
  // The constructor sets alpha to FF, so every pixel is cleared to leave none visible.
  for (int i = 0; i < 100; i++) b.Pixels()[i] = 0;
  // With nothing visible, the box keeps left at width − 1 and bottom at 0.
  EXPECT_EQ(b.BoundingBox().left, 9);
  EXPECT_EQ(b.BoundingBox().bottom, 0);
  Set(b, 3, 7, 0xFF000000);
  CBitmap32::Box box = b.BoundingBox();
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 7);
  EXPECT_EQ(box.right, 3);
  EXPECT_EQ(box.bottom, 7);
  CBitmap32 r(4, 4, 0);
  for (int i = 0; i < 16; i++) r.Pixels()[i] = uint32_t(i);
  // Halving keeps every second column and row, which are source indices 0, 2, 8 and 10.
  r.Resize(2, 2);
  ASSERT_EQ(r.GetWidth(), 2);
  EXPECT_EQ(r.Pixels()[0], 0u);
  EXPECT_EQ(r.Pixels()[1], 2u);
  EXPECT_EQ(r.Pixels()[2], 8u);
  EXPECT_EQ(r.Pixels()[3], 10u);
  // A zero size is ignored and the bitmap stays 2 × 2.
  r.Resize(0, 5);  // nothing
  EXPECT_EQ(r.GetWidth(), 2);
  CBitmap32 a(2, 1, 0xFFFFFF), grey(1, 1, 0x306090);
  a.SetAlphaFrom(&grey);
  EXPECT_EQ(Px(a, 0, 0), 0x60FFFFFFu);  // (0x90 + 0x60 + 0x30) / 3
  EXPECT_EQ(Px(a, 1, 0), 0xFFFFFFFFu);  // outside the other bitmap
}

TEST(CBitmap32, Gradients) {
  // Kind 1 runs top to bottom in steps of 255 / 4 = 63.75, rounded to 0, 64, 128 and 191 and
  // written to all three channels; row 3 stops one step short of b.
  CBitmap32 down(1, 4, 0x000000, 0xFFFFFF, 1);
  const uint32_t rows[4] = {0, 64, 128, 191};
  for (int y = 0; y < 4; y++) EXPECT_EQ(Px(down, 0, y), 0xFF000000u | rows[y] * 0x010101u) << y;
  CBitmap32 across(4, 1, 0x0000FF, 0x000000, 0);
  // Kind 0 runs across: column 3 is 3/4 of the way from a to b, and 255 × 0.25 = 63.75 rounds to
  // 0x40.
  EXPECT_EQ(Px(across, 3, 0), 0xFF000040u);  // the last column stops short of b
  CBitmap32 frame(5, 5, 0, 0xFFFFFF, 2);
  EXPECT_EQ(Px(frame, 0, 2), 0xFF000000u);
  // 0xCC is 204 = 0.8 × 255.
  EXPECT_EQ(Px(frame, 2, 2), 0xFFCCCCCCu);  // 2 / 2.5 of the way
  CBitmap32 ellipse(9, 9, 0, 0xFFFFFF, 3);
  EXPECT_EQ(Px(ellipse, 0, 0), 0xFF000000u);       // outside every ellipse
  EXPECT_EQ(Px(ellipse, 4, 4) & 0xFF, 0xAAu);      // inside ellipse 3 of 4.5, not 4
  EXPECT_EQ(Px(ellipse, 4, 0) & 0xFF, 0u);
  // An unknown kind 9 gives b at (1, 1).
  EXPECT_EQ(Px(CBitmap32(2, 2, 0xFFFFFF, 0, 9), 1, 1), 0xFF000000u);
}

}  // namespace
