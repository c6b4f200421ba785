// The game builder's texture pages and image names, checked through what
// the runtime loads: page entries from TPAG, page textures from TXTR and the
// pixels those textures decode to.
#include <json-c/json.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Brickpack.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_PNG.h"
#include "Graphics_API/Graphics_Texture.h"
#include "LoaderFixture.h"
#include "TestSupport.h"

namespace {

// An image whose pixel (x, y) is opaque and unique, inside a transparent
// frame of the given widths.
PackImage Framed(int w, int h, int left, int top, int right, int bottom, uint32_t tag) {
  PackImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(size_t(w) * h, 0);
  for (int y = top; y < h - bottom; y++)
    for (int x = left; x < w - right; x++) image.pixels[size_t(y) * w + x] = 0xFF000000 | tag << 16 | y << 8 | x;
  return image;
}

class TexturePagesTest : public LoaderTest {
 protected:
  void TearDown() override {
    PNG_FreeImage();
    GR_Texture_Free_All();
    LoaderTest::TearDown();
  }

  // A game file holding the pages, loaded through both passes.
  void Load(TexturePages& pages) {
    GameFileWriter w;
    WriteHeader(w, HeaderSpec());
    std::string error;
    ASSERT_TRUE(pages.Write(w, &error)) << error;
    ASSERT_TRUE(BothPasses(w.Finish())) << capture.Text();
  }

  // The pixels of the image that page entry i draws, as the runtime decodes
  // its page, laid into an untrimmed image (transparent outside).
  PackImage Drawn(int i) {
    const TPageEntry* e = TPage_Get(i);
    PackImage out;
    if (e == nullptr) return out;
    GLTexture* page = GR_Texture_Get_Object(e->texture);
    if (page == nullptr) return out;
    bool freeAfter = false;
    const uint32_t* px = page->GetPixels(&freeAfter);
    out.width = e->originalWidth;
    out.height = e->originalHeight;
    out.pixels.assign(size_t(out.width) * out.height, 0);
    for (int y = 0; y < e->targetHeight; y++)
      for (int x = 0; x < e->targetWidth; x++)
        out.pixels[size_t(e->yOffset + y) * out.width + e->xOffset + x] =
            px[size_t(e->y + y) * page->Width() + e->x + x];
    if (freeAfter) PNG_FreeImage();
    return out;
  }
};

TEST_F(TexturePagesTest, ImagesComeBackTrimmedAndWhole) {
  TexturePages pages(256);
  const std::vector<PackImage> images = {
      Framed(32, 32, 4, 2, 6, 8, 1),   // a sprite frame with transparent borders
      Framed(16, 16, 0, 0, 0, 0, 2),   // fully opaque
      Framed(10, 10, 10, 10, 0, 0, 3),  // nothing visible
      Framed(300, 20, 0, 0, 0, 0, 4),  // wider than a page: a page of its own
  };
  for (const PackImage& image : images) pages.Add(image);
  pages.Add(images[1], false);
  Load(pages);
  ASSERT_EQ(TPage_FileCount(), 5);
  EXPECT_EQ(g_TextureIds.size(), 2u);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    const PackImage drawn = Drawn(i);
    EXPECT_EQ(drawn.width, images[size_t(i)].width);
    EXPECT_EQ(drawn.pixels, images[size_t(i)].pixels);
  }
  const TPageEntry* trimmed = TPage_Get(0);
  EXPECT_EQ(trimmed->xOffset, 4);
  EXPECT_EQ(trimmed->yOffset, 2);
  EXPECT_EQ(trimmed->targetWidth, 22);
  EXPECT_EQ(trimmed->width, 22);
  EXPECT_EQ(trimmed->targetHeight, 22);
  EXPECT_EQ(TPage_Get(2)->targetWidth, 1);  // one transparent pixel
  EXPECT_NE(TPage_Get(3)->texture, TPage_Get(0)->texture);
  // Each image's border repeats its edge, so filtering never reaches a
  // neighbour.
  const TPageEntry* e = TPage_Get(1);
  GLTexture* page = GR_Texture_Get_Object(e->texture);
  bool freeAfter = false;
  const uint32_t* px = page->GetPixels(&freeAfter);
  ASSERT_GE(e->x, 1);
  EXPECT_EQ(px[size_t(e->y) * page->Width() + e->x - 1], px[size_t(e->y) * page->Width() + e->x]);
  if (freeAfter) PNG_FreeImage();
}

TEST_F(TexturePagesTest, AnImageOnAPageOfItsOwnIsThatWholeTexture) {
  TexturePages pages(256);
  const PackImage small = Framed(8, 8, 0, 0, 0, 0, 1);
  const PackImage floor = Framed(48, 20, 2, 0, 0, 0, 2);  // not trimmed, any size
  pages.Add(small);
  pages.Add(floor, true, true);
  pages.Add(small);
  Load(pages);
  ASSERT_EQ(TPage_FileCount(), 3);
  const TPageEntry* e = TPage_Get(1);
  GLTexture* page = GR_Texture_Get_Object(e->texture);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Width(), 48);
  EXPECT_EQ(page->Height(), 20);
  EXPECT_EQ(e->x, 0);
  EXPECT_EQ(e->y, 0);
  EXPECT_EQ(e->targetWidth, 48);
  EXPECT_EQ(Drawn(1).pixels, floor.pixels);
  EXPECT_EQ(TPage_Get(0)->texture, TPage_Get(2)->texture);  // the others share a page
  EXPECT_NE(TPage_Get(0)->texture, e->texture);
}

TEST_F(TexturePagesTest, ManyImagesFillSeveralPagesWithoutOverlap) {
  TexturePages pages(64);
  std::vector<PackImage> images;
  for (int i = 0; i < 80; i++) images.push_back(Framed(5 + i % 11, 3 + i % 7, 0, 0, 0, 0, uint32_t(i)));
  for (const PackImage& image : images) pages.Add(image);
  Load(pages);
  EXPECT_GT(g_TextureIds.size(), 1u);
  for (int i = 0; i < 80; i++) EXPECT_EQ(Drawn(i).pixels, images[size_t(i)].pixels) << i;
  for (size_t p = 0; p < g_TextureIds.size(); p++) {
    GLTexture* t = GR_Texture_Get_Object(g_TextureIds[p]);
    EXPECT_LE(t->Width(), 64);
    EXPECT_LE(t->Height(), 64);
  }
}

TEST_F(TexturePagesTest, RecordsNameTheirEntriesByFileOffset) {
  // A record written before the pages names an entry; the loader finds it
  // whatever the order of the chunks.
  TexturePages pages;
  const int32_t index = pages.Add(Framed(8, 8, 0, 0, 0, 0, 9));
  GameFileWriter w;
  WriteHeader(w, HeaderSpec());
  w.BeginChunk("DAFL");
  w.I32(1);
  const uint32_t field = w.Here();
  pages.Offset(w, index);
  w.EndChunk();
  std::string error;
  ASSERT_TRUE(pages.Write(w, &error));
  ASSERT_TRUE(BothPasses(w.Finish()));
  EXPECT_EQ(TPage_FromFileOffset(ReadWord(g_GameImage, field)), TPage_Get(index));
  EXPECT_NE(TPage_Get(index), nullptr);
}

class ImageNames : public ::testing::Test {
 protected:
  std::string folder = TestTempDir() + "brickpack_images/";
  void SetUp() override {
    std::filesystem::create_directories(folder);
    Save("sheet.png", Framed(12, 8, 0, 0, 0, 0, 7));
    std::ofstream(folder + "text.png") << "not an image";
  }
  void Save(const std::string& name, const PackImage& image) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(PNG_Encode(image.pixels.data(), image.width, image.height, &png));
    std::ofstream(folder + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
  }
  bool Read(const char* json, std::vector<PackImage>* frames, std::string* error) {
    json_object* value = json_tokener_parse(json);
    bool ok = Pack_ReadImages(value, folder, frames, error);
    json_object_put(value);
    return ok;
  }
};

TEST_F(ImageNames, FilesRectanglesAndFrames) {
  struct Case {
    const char* json;
    size_t frames;
    int width, height;
    uint32_t firstPixel;  // low 16 bits: y << 8 | x of the sheet
  } cases[] = {
      {R"("sheet.png")", 1, 12, 8, 0x0000},
      {R"({"file": "sheet.png", "x": 2, "y": 1, "width": 5, "height": 3})", 1, 5, 3, 0x0102},
      {R"({"file": "sheet.png", "frames": 4})", 4, 3, 8, 0x0000},
      {R"({"file": "sheet.png", "frames": 6, "columns": 3})", 6, 4, 4, 0x0000},
      {R"(["sheet.png", {"file": "sheet.png", "frames": 2}])", 3, 12, 8, 0x0000},
  };
  for (const Case& c : cases) {
    std::vector<PackImage> frames;
    std::string error;
    ASSERT_TRUE(Read(c.json, &frames, &error)) << c.json << ": " << error;
    ASSERT_EQ(frames.size(), c.frames) << c.json;
    EXPECT_EQ(frames[0].width, c.width) << c.json;
    EXPECT_EQ(frames[0].height, c.height) << c.json;
    EXPECT_EQ(frames[0].pixels[0] & 0xFFFF, c.firstPixel) << c.json;
  }
  // The fifth frame of a 3-column grid starts at column 1 of row 1.
  std::vector<PackImage> grid;
  std::string error;
  ASSERT_TRUE(Read(R"({"file": "sheet.png", "frames": 6, "columns": 3})", &grid, &error));
  EXPECT_EQ(grid[4].pixels[0] & 0xFFFF, 0x0404u);
}

TEST_F(ImageNames, WrongNamesAreRefusedWithAMessage) {
  const char* bad[] = {R"("missing.png")", R"("text.png")", R"({"x": 1})", R"({"file": "sheet.png", "x": 12})",
                       R"({"file": "sheet.png", "width": 0})", R"({"file": "sheet.png", "frames": 13})", R"(42)",
                       R"({"file": "sheet.png", "frames": "two"})"};
  for (const char* json : bad) {
    std::vector<PackImage> frames;
    std::string error;
    EXPECT_FALSE(Read(json, &frames, &error)) << json;
    EXPECT_FALSE(error.empty()) << json;
  }
  PackImage one;
  std::string error;
  json_object* two = json_tokener_parse(R"({"file": "sheet.png", "frames": 2})");
  EXPECT_FALSE(Pack_ReadImage(two, folder, &one, &error));
  json_object_put(two);
}

}  // namespace
