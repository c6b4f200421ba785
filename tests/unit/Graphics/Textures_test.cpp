/*
 * Checks how Graphics creates, binds and rebuilds GLTexture objects against the recording GL.
 * Pixel textures are rounded up to power-of-two sizes and render targets are not. Pixels are
 * copied into a zeroed buffer and uploaded only at the first SetTexture, and the bind cache skips
 * repeated binds. Encoded images get their format and size from their headers, and malformed ones
 * fail at bind time without an upload. Render targets that are flushed get a new framebuffer when
 * next bound.
 */
#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"

namespace {

using Textures = GraphicsFixture;

// 100 x 30 rounds to 128 x 32, then the height is raised to the 64 minimum; 3000 is capped at
// 2048; flags 1 keeps a render target's exact size; 1 x 1 becomes 64 x 64.
TEST_F(Textures, SizesRoundUpToPowersOfTwoExceptRenderTargets) {
  struct Case {
    int w, h, flags, ew, eh;
  } cases[] = {{100, 30, 0, 128, 64}, {3000, 100, 0, 2048, 128}, {300, 200, 1, 300, 200}, {1, 1, 0, 64, 64}};
  for (const Case& c : cases) {
    GLTexture* t = Graphics::CreateTexture(c.w, c.h, 1, c.flags, 6);
    EXPECT_EQ(t->Width(), c.ew);
    EXPECT_EQ(t->Height(), c.eh);
    Graphics::FreeTexture(t);
  }
  GLTexture* empty = Graphics::CreateTexture(0, 10, 1, 0, 6);
  // A zero width yields a texture whose size word is all ones.
  EXPECT_EQ(empty->sizeWord, 0xFFFFFFFFu);
  Graphics::FreeTexture(empty);
}

// Rows are laid out at the padded width of 128, so index 100 is padding to the right of row 0 and
// 128 x 30 is the first row below the image; both stay zero.
TEST_F(Textures, PixelsLandTopLeftInACleanBufferAndUploadLazily) {
  std::vector<uint32_t> px(100 * 30, 0x11223344);
  GLTexture* t = Graphics::CreateTextureFromPixels(px.data(), 100, 30, nullptr);
  EXPECT_EQ(t->pixels[0], 0x11223344u);
  EXPECT_EQ(t->pixels[99], 0x11223344u);
  EXPECT_EQ(t->pixels[100], 0u);
  EXPECT_EQ(t->pixels[128 * 30], 0u);
  EXPECT_EQ(gl.Count("TexImage2D"), 0);
  Graphics::SetTexture(0, t);
  EXPECT_EQ(gl.Count("TexImage2D"), 1);
  Graphics::FreeTexture(t);
}

// A second bind of the same texture issues no GL calls at all. After binding null, binding t again
// only re-enables texturing, because GL still has t bound.
TEST_F(Textures, BindCachingSkipsRepeatedBinds) {
  uint32_t px[16] = {};
  GLTexture* t = Graphics::CreateTextureFromPixels(px, 4, 4, nullptr);
  Graphics::SetTexture(0, t);  // uploads and binds
  gl.Reset();
  Graphics::SetTexture(0, t);
  EXPECT_TRUE(gl.calls.empty());
  Graphics::SetTexture(0, nullptr);
  gl.Reset();
  Graphics::SetTexture(0, t);
  EXPECT_EQ(gl.Count("BindTexture"), 0);
  EXPECT_TRUE(gl.Has("Enable 3553"));
  Graphics::FreeTexture(t);
}

// Freeing the bound texture clears both the current and the bound pointers of the cache.
TEST_F(Textures, FreedTextureIsForgottenByTheBindingCache) {
  uint32_t px[16] = {};
  GLTexture* a = Graphics::CreateTextureFromPixels(px, 4, 4, nullptr);
  Graphics::SetTexture(0, a);
  Graphics::FreeTexture(a);
  EXPECT_EQ(Graphics::CurrentTexture(), nullptr);
  EXPECT_EQ(Graphics::BoundTexture(), nullptr);
}

// Builds a raw image header: the four-byte tag, width, height and pixel kind as native ints, then
// w x h pixels of the given byte size, all zero.
std::vector<uint8_t> RawImage(int w, int h, int kind, int pixelBytes) {
  std::vector<uint8_t> d(16 + size_t(w) * h * pixelBytes);
  memcpy(d.data(), "RAW ", 4);
  memcpy(d.data() + 4, &w, 4);
  memcpy(d.data() + 8, &h, 4);
  memcpy(d.data() + 12, &kind, 4);
  return d;
}

// Kind 1 with two bytes per pixel selects format 11 and reports 16 bits per pixel, and it uploads
// as RGBA 4444.
TEST_F(Textures, RawImagesChooseFormatByPixelKind) {
  auto raw4444 = RawImage(8, 4, 1, 2);
  TextureDescription desc;
  GLTexture* t = Graphics::CreateTextureFromImage(raw4444.data(), int(raw4444.size()), &desc, 6, true);
  EXPECT_EQ(t->format, 11);
  EXPECT_EQ(desc.width, 8);
  EXPECT_EQ(desc.bpp, 16);
  Graphics::SetTexture(0, t);
  EXPECT_TRUE(gl.Has("TexImage2D 0 6408 8 4 6408 32819 1"));  // GL_UNSIGNED_SHORT_4_4_4_4
  Graphics::FreeTexture(t);
}

// The first image's header asks for 64 x 64 x 4 bytes but only 100 are present; the second has no
// tag. Creation still returns a texture, and the bind prints FAILED and uploads nothing.
TEST_F(Textures, MalformedImagesFailWithoutReadingPastTheData) {
  auto truncated = RawImage(64, 64, 0, 4);
  truncated.resize(100);  // header claims far more pixels than present
  std::vector<uint8_t> junk(8, 0xAB);
  for (auto* img : {&truncated, &junk}) {
    GLTexture* t = Graphics::CreateTextureFromImage(img->data(), int(img->size()), nullptr, 6, true);
    console.clear();
    Graphics::SetTexture(0, t);
    EXPECT_NE(console.find("FAILED\n"), std::string::npos);
    EXPECT_EQ(gl.Count("TexImage2D"), 0);
    Graphics::FreeTexture(t);
  }
}

// The header holds the height at byte 4, the width at byte 8 and the tag at byte 44. Binding makes
// a GL name but uploads no image.
TEST_F(Textures, PvrTakesSizeFromHeaderAndDrawsEmpty) {
  std::vector<uint8_t> pvr(64, 0);
  int h = 32, w = 16;
  memcpy(pvr.data() + 4, &h, 4);
  memcpy(pvr.data() + 8, &w, 4);
  memcpy(pvr.data() + 44, "PVR!", 4);
  GLTexture* t = Graphics::CreateTextureFromImage(pvr.data(), int(pvr.size()), nullptr, 6, true);
  EXPECT_EQ(t->Width(), 16);
  EXPECT_EQ(t->Height(), 32);
  Graphics::SetTexture(0, t);
  EXPECT_EQ(gl.Count("GenTexture"), 1);
  EXPECT_EQ(gl.Count("TexImage2D"), 0);
  Graphics::FreeTexture(t);
}

// A render target (flags 1) has a framebuffer as soon as it is created. FlushTexture drops its GL
// name, and the next bind makes one new framebuffer and a new name.
TEST_F(Textures, FlushedRenderTargetIsRecreatedOnNextBind) {
  GLTexture* t = Graphics::CreateTexture(300, 200, 1, 1, 6);
  EXPECT_GT(t->framebuffer, 0);
  Graphics::FlushTexture(t);
  EXPECT_EQ(t->glName, -1);
  gl.Reset();
  Graphics::SetTexture(0, t);
  EXPECT_EQ(gl.Count("GenFramebuffer"), 1);
  EXPECT_GT(t->glName, 0);
  Graphics::FreeTexture(t);
}

}  // namespace
