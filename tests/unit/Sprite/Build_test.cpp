// Sprites built at run time: strips cut from images, frames from bitmaps,
// copies, read-back, merging and alpha transfer, with the frame set-up that
// follows each (textures, own page entries, box and masks).
#include "SpriteFixture.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kClear = 0x00000000;

// Every frame's own page entry describes its whole frame texture.
void ExpectOwnEntries(const CSprite& s) {
  ASSERT_TRUE(s.ownPageEntries);
  ASSERT_EQ(s.pageEntries.size(), size_t(s.frameCount));
  for (int f = 0; f < s.frameCount; f++) {
    const TPageEntry* e = s.pageEntries[size_t(f)];
    EXPECT_EQ(e->x, 0);
    EXPECT_EQ(e->width, s.width);
    EXPECT_EQ(e->originalHeight, s.height);
    EXPECT_EQ(e->texture, s.textures[size_t(f)]);
    EXPECT_TRUE(GR_Texture_Exists(s.textures[size_t(f)]));
    EXPECT_EQ(s.GetTexture(f), TPage_Handle(e));
  }
}

using SpriteBuild = SpriteTest;

TEST_F(SpriteBuild, StripsAreCutIntoEqualFramesAndSetUp) {
  // 100 x 20 cut into 3: frames of 33 x 20, the last column unused.  One
  // opaque pixel per frame at x = 10 of the frame, the rest transparent.
  const std::vector<uint8_t> png =
      Png(100, 20, [](int x, int y) { return (x % 33 == 10 && y == 5) || x == 99 ? kRed : kClear; });
  CSprite s;
  ASSERT_TRUE(s.LoadFromMemory(png.data(), int(png.size()), 3, true, true, false, 4, 6, true));
  EXPECT_EQ(s.frameCount, 3);
  EXPECT_EQ(s.width, 33);
  EXPECT_EQ(s.height, 20);
  EXPECT_EQ(s.xorigin, 4);
  EXPECT_TRUE(s.preload);
  EXPECT_EQ(s.bboxMode, 0);
  ExpectOwnEntries(s);
  // The box and the masks come from the frames' alpha.
  EXPECT_EQ((std::vector<int32_t>{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}),
            (std::vector<int32_t>{10, 5, 10, 5}));
  ASSERT_TRUE(s.masksBuilt);
  ASSERT_EQ(s.masks.size(), 3u);
  for (const CollisionMask& m : s.masks) {
    EXPECT_EQ(m.bytes.size(), 33u * 20u);
    EXPECT_EQ(std::count(m.bytes.begin(), m.bytes.end(), 1), 1);
    EXPECT_EQ(m.bytes[5 * 33 + 10], 1);
  }
  EXPECT_EQ(s.radius, Sprite_Radius(33, 20, 4, 6));
  // A frame count of 0 makes one frame of the whole image.
  ASSERT_TRUE(s.LoadFromMemory(png.data(), int(png.size()), 0, true, true, false, 0, 0, true));
  EXPECT_EQ(s.frameCount, 1);
  EXPECT_EQ(s.width, 100);
  EXPECT_EQ(s.bboxRight, 99);
  // More frames than columns make no frame at all.
  console.clear();
  ASSERT_TRUE(s.LoadFromMemory(png.data(), int(png.size()), 101, true, true, false, 0, 0, true));
  EXPECT_EQ(s.frameCount, 0);
  EXPECT_TRUE(Logged("CSprite::LoadStrip :: Unable to load sprite data\n"));
}

TEST_F(SpriteBuild, UndecodableAndOversizedImagesChangeNothing) {
  const std::vector<uint8_t> good = Png(8, 8, [](int, int) { return kRed; });
  CSprite s;
  ASSERT_TRUE(s.LoadFromMemory(good.data(), int(good.size()), 1, true, true, false, 0, 0, false));
  const int textures = GR_Texture_Count();
  const std::string junk = "not an image";
  EXPECT_FALSE(s.LoadFromMemory(junk.data(), int(junk.size()), 1, true, true, false, 0, 0, false));
  // A frame wider than a texture holds is refused before a texture is made;
  // cut into two frames the same image fits.
  const std::vector<uint8_t> wide = Png(kMaxPixelTextureSide + 2, 2, [](int, int) { return kRed; });
  console.clear();
  EXPECT_FALSE(s.LoadFromMemory(wide.data(), int(wide.size()), 1, true, true, false, 0, 0, false));
  EXPECT_TRUE(Logged("refused"));
  EXPECT_EQ(GR_Texture_Count(), textures);
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.frameCount, 1);
  ASSERT_TRUE(s.LoadFromMemory(wide.data(), int(wide.size()), 2, true, true, false, 0, 0, false));
  EXPECT_EQ(s.width, kMaxPixelTextureSide / 2 + 1);
}

TEST_F(SpriteBuild, BackgroundRemovalOrKeptAlphaDecideTheMasks) {
  // Opaque, with the bottom-left colour (blue) as background; one pixel of
  // alpha 1 at the top-left.
  const std::vector<uint8_t> png = Png(4, 4, [](int x, int y) {
    if (x == 0 && y == 0) return 0x010000FFu;
    return x == 2 && y == 1 ? kRed : 0xFFFF0000u;
  });
  CSprite removed, kept;
  ASSERT_TRUE(removed.LoadFromMemory(png.data(), int(png.size()), 1, true, true, false, 0, 0, false));
  ASSERT_TRUE(kept.LoadFromMemory(png.data(), int(png.size()), 1, true, true, false, 0, 0, true));
  // Removal: only what is not the background colour stays (the top-left
  // pixel is red, not blue); kept alpha: every pixel with alpha 1..255.
  std::vector<uint8_t> expectRemoved(16, 0), expectKept(16, 1);
  expectRemoved[0] = expectRemoved[1 * 4 + 2] = 1;
  EXPECT_EQ(removed.masks[0].bytes, expectRemoved);
  EXPECT_EQ(kept.masks[0].bytes, expectKept);
  // Masks follow the precise flag, and are built only for a transparent
  // sprite that owns its pixels.
  kept.SetPrecise(false);
  EXPECT_FALSE(kept.masksBuilt);
  EXPECT_TRUE(kept.masks.empty());
  kept.SetPrecise(true);
  EXPECT_TRUE(kept.masksBuilt);
  kept.transparent = false;
  kept.SetPrecise(false);
  kept.SetPrecise(true);
  EXPECT_FALSE(kept.masksBuilt);
}

TEST_F(SpriteBuild, BitmapsMakeAndAddFrames) {
  std::unique_ptr<TBitmap> small(Bitmap(40, 30, [](int x, int) { return x < 20 ? kRed : 0xFF00FF00u; }));
  std::unique_ptr<TBitmap> large(Bitmap(80, 60, [](int, int) { return 0xFF00FF00u; }));
  CSprite s;
  s.CreateFromBitmap(small.get(), true, false, false, true, 3, 4, true);
  size_t at = 0;
  for (const char* line : {"Init Texture\n", "Init local TPE\n", "Compute Bounding Box\n", "Create Mask\n"}) {
    at = console.find(line, at);
    EXPECT_NE(at, std::string::npos) << line;
  }
  EXPECT_EQ(s.frameCount, 1);
  EXPECT_EQ(s.width, 40);
  EXPECT_EQ(s.yorigin, 4);
  EXPECT_FALSE(s.masksBuilt);  // not transparent
  ExpectOwnEntries(s);

  CSprite added;
  added.AddFrameFromBitmap(small.get(), false, false, true);
  EXPECT_EQ(added.frameCount, 1);
  EXPECT_EQ(added.width, 40);
  EXPECT_EQ(added.height, 30);
  added.AddFrameFromBitmap(large.get(), false, false, true);
  ASSERT_EQ(added.frameCount, 2);
  EXPECT_EQ(added.bitmaps[1]->GetWidth(), 40);  // scaled down to the sprite's size
  EXPECT_EQ(added.bitmaps[1]->GetHeight(), 30);
  ExpectOwnEntries(added);
  std::unique_ptr<TBitmap> back(added.GetFrameBitmap(1));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWidth(), 40);
  EXPECT_EQ(added.GetFrameBitmap(2), nullptr);
  EXPECT_EQ(added.GetFrameBitmap(-1), nullptr);

  // Adding to a sprite that borrows page entries reads its frames back first.
  CSprite borrowed;
  borrowed.frameCount = 1;
  borrowed.width = 4;
  borrowed.height = 2;
  borrowed.pageEntries = {PageEntry(4, 2, [](int, int) { return kRed; })};
  borrowed.AddFrameFromBitmap(small.get(), false, false, true);
  ASSERT_EQ(borrowed.frameCount, 2);
  ExpectOwnEntries(borrowed);
  EXPECT_EQ(borrowed.bitmaps[0]->Pixels()[0], kRed);
  EXPECT_EQ(borrowed.bitmaps[1]->GetWidth(), 4);
}

TEST_F(SpriteBuild, BoundingBoxModes) {
  std::unique_ptr<TBitmap> dot(Bitmap(10, 10, [](int x, int y) { return x == 3 && y == 7 ? kRed : kClear; }));
  CSprite s;
  s.CreateFromBitmap(dot.get(), true, true, false, true, 0, 0, true);
  EXPECT_EQ((std::vector<int32_t>{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}),
            (std::vector<int32_t>{3, 7, 3, 7}));
  // Only mode 2 takes a box; modes above 2 are ignored.
  s.SetBoundingBox({1, 1, 2, 2});
  EXPECT_EQ(s.bboxLeft, 3);
  s.SetBoundingBoxMode(3);
  s.SetBoundingBoxMode(uint32_t(-1));
  EXPECT_EQ(s.bboxMode, 0);
  s.SetBoundingBoxMode(2);
  s.SetBoundingBox({1, 1, 2, 2});
  EXPECT_EQ((std::vector<int32_t>{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}),
            (std::vector<int32_t>{1, 1, 2, 2}));
  s.SetBoundingBoxMode(1);
  EXPECT_EQ(s.bboxLeft, 3);  // recomputed from the frame
  // A fully transparent only frame leaves {width - 1, height - 1, 0, 0}.
  std::unique_ptr<TBitmap> clear(Bitmap(10, 6, [](int, int) { return kClear; }));
  s.CreateFromBitmap(clear.get(), true, true, false, true, 0, 0, true);
  EXPECT_EQ((std::vector<int32_t>{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}),
            (std::vector<int32_t>{9, 5, 0, 0}));
  // A sprite of the game data keeps its box.
  CSprite borrowed;
  borrowed.frameCount = 1;
  borrowed.bboxLeft = 2;
  borrowed.bboxRight = 5;
  borrowed.pageEntries = {PageEntry(8, 8, [](int, int) { return kRed; })};
  borrowed.SetBoundingBoxMode(1);
  EXPECT_EQ(borrowed.bboxLeft, 2);
  EXPECT_EQ(borrowed.bboxRight, 5);
}

TEST_F(SpriteBuild, CopiesMergesAndAlphaTransfer) {
  // A sprite of the game data: a copy draws from the same entries, without
  // masks; a read-back makes it own its pixels.
  CSprite game;
  game.frameCount = 2;
  game.width = 4;
  game.height = 2;
  game.pageEntries = {PageEntry(4, 2, [](int, int) { return kRed; }),
                      PageEntry(4, 2, [](int x, int) { return x < 2 ? kRed : kClear; })};
  game.masks.resize(1);
  game.masksBuilt = true;
  CSprite copy;
  copy.Assign(&game);
  EXPECT_EQ(copy.pageEntries, game.pageEntries);
  EXPECT_FALSE(copy.ownPageEntries);
  EXPECT_FALSE(copy.masksBuilt);
  ASSERT_TRUE(copy.CreateLocalBitmaps());
  ASSERT_EQ(copy.bitmaps.size(), 2u);
  EXPECT_EQ(copy.bitmaps[1]->Pixels()[3], kClear);
  EXPECT_EQ(copy.bitmaps[1]->Pixels()[1], kRed);

  // Merging needs bitmaps on both sides; an empty destination takes the
  // source's size even when it is refused.
  CSprite empty;
  empty.Merge(&game);
  EXPECT_EQ(empty.width, 4);
  EXPECT_EQ(empty.frameCount, 0);
  EXPECT_TRUE(Logged("sprite_merge() requires the destination sprite to have been duplicated"));
  EXPECT_TRUE(Logged("sprite_merge() requires the source sprite to have been duplicated"));
  std::unique_ptr<TBitmap> big(Bitmap(8, 4, [](int, int) { return 0xFF00FF00u; }));
  CSprite merged;
  merged.CreateFromBitmap(big.get(), true, true, false, true, 0, 0, true);
  merged.Merge(&copy);
  ASSERT_EQ(merged.frameCount, 3);
  EXPECT_EQ(merged.bitmaps[2]->GetWidth(), 8);  // resized to the destination
  ExpectOwnEntries(merged);

  // Alpha from a two-frame sprite onto five frames: source frames 0 1 0 1 0.
  std::vector<std::unique_ptr<TBitmap>> frames;
  CSprite five, two;
  for (int f = 0; f < 5; f++) {
    frames.emplace_back(Bitmap(2, 1, [](int, int) { return 0xFFFFFFFFu; }));
    five.AddFrameFromBitmap(frames.back().get(), false, false, true);
  }
  const uint32_t grey[2] = {0xFF101010u, 0xFF202020u};
  for (uint32_t g : grey) {
    frames.emplace_back(Bitmap(2, 1, [g](int, int) { return g; }));
    two.AddFrameFromBitmap(frames.back().get(), false, false, true);
  }
  five.SetAlphaFromSprite(&two);
  for (int f = 0; f < 5; f++) EXPECT_EQ(five.bitmaps[size_t(f)]->Pixels()[0] >> 24, f % 2 == 0 ? 0x10u : 0x20u) << f;
  ExpectOwnEntries(five);
  // Nothing happens with a sprite that borrows its entries.
  five.SetAlphaFromSprite(&game);
  EXPECT_EQ(five.bitmaps[0]->Pixels()[0] >> 24, 0x10u);
}

}  // namespace
