// The program's built-in images.
#include <algorithm>
#include <cstring>

#include "Graphics/Graphics_BuiltInFont.h"
#include "Graphics/Graphics_EmbeddedImages.h"
#include "GraphicsTestFixture.h"

namespace {

using EmbeddedImages = GraphicsFixture;

// The alpha of pixel (x, y) of a texture's "RAW " image.
int Alpha(const GLTexture* t, int x, int y) {
  uint32_t p;
  memcpy(&p, t->image + 16 + (size_t(y) * t->Width() + x) * 4, 4);
  EXPECT_EQ(p & 0xFFFFFF, 0xFFFFFFu);  // always white
  return int(p >> 24);
}

TEST_F(EmbeddedImages, SixteenWhiteImagesWithTheirShapesInTheAlpha) {
  const auto* table = static_cast<const uint8_t*>(EmbeddedImage_BuiltInTable());
  int32_t count;
  memcpy(&count, table, 4);
  EXPECT_EQ(count, 16);
  EmbeddedImage_SetTable(table);
  for (int n = 0; n < 16; n++) {
    GLTexture* t = EmbeddedImage_CreateTexture(n);
    ASSERT_NE(t->image, nullptr);
    EXPECT_EQ(t->Width(), n == 15 ? 256 : 64) << n;
    EXPECT_EQ(t->Height(), n == 15 ? 128 : 64) << n;
    EXPECT_EQ(t->glName, -1);  // uploaded at its first bind
    if (n < 15) {
      // Every shape but the opaque square has a clear corner; every one
      // has something visible.
      EXPECT_EQ(Alpha(t, 0, 0) == 255, n == 0) << n;
      int most = 0;
      for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) most = std::max(most, Alpha(t, x, y));
      EXPECT_GT(most, 128) << n;
    }
    Graphics::FreeTexture(t);
  }
  // The font: something inside the cell of 'A', nothing in the space's.
  GLTexture* font = EmbeddedImage_CreateTexture(kEmbeddedImageFont);
  const uint8_t* a = kBuiltInFontGlyphs['A' - kBuiltInFontFirstCode];
  int inside = 0;
  for (int y = a[1]; y < a[1] + a[3]; y++)
    for (int x = a[0]; x < a[0] + a[2]; x++) inside += Alpha(font, x, y) > 128;
  EXPECT_GT(inside, 15);
  EXPECT_EQ(Alpha(font, 255, 8), 0);
  Graphics::FreeTexture(font);
  // Out of range: a texture without an image.
  for (int n : {16, -1}) {
    GLTexture* none = EmbeddedImage_CreateTexture(n);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->image, nullptr);
    EXPECT_EQ(none->sizeWord, 0xFFFFFFFFu);
    Graphics::FreeTexture(none);
  }
}

}  // namespace
