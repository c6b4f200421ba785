// The texture table, the page-entry registry with its game-visible handles,
// and surfaces, against the recording GL.
#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Runner/Runner_FormWriter.h"
#include "Support/Runner_GameImage.h"

namespace {

class TextureTable : public GraphicsFixture {
 protected:
  void TearDown() override {
    GR_Surface_Free_All();
    GR_Surface_Clear_Table();
    GR_Texture_Free_All();
    TPage_Clear();
    GraphicsFixture::TearDown();
  }
  static int Pixels(int w, int h) {
    std::vector<uint32_t> px(size_t(w) * h, 0xFF0000FF);
    return GR_Texture_Create_From_Pixels(w, h, px.data(), int(px.size() * 4));
  }
};

std::vector<uint8_t> Raw(int w, int h) {
  std::vector<uint8_t> d(16 + size_t(w) * h * 4, 0xAB);
  memcpy(d.data(), "RAW ", 4);
  memcpy(d.data() + 4, &w, 4);
  memcpy(d.data() + 8, &h, 4);
  memset(d.data() + 12, 0, 4);
  return d;
}

TEST_F(TextureTable, FreedIdsAreReusedAndNeverValid) {
  int ids[5];
  for (int& id : ids) id = Pixels(4, 4);
  EXPECT_EQ(ids[4], 4);
  GR_Texture_Free(3);
  EXPECT_FALSE(GR_Texture_Exists(3));
  EXPECT_EQ(GR_Texture_Get_Object(3), nullptr);
  EXPECT_EQ(Pixels(4, 4), 3);
  EXPECT_EQ(GR_Texture_Count(), 5);
  for (int bad : {-1, 5, 1 << 30}) {
    EXPECT_FALSE(GR_Texture_Exists(bad));
    EXPECT_EQ(GR_Texture_Get_Width(bad), 1.0);
    GR_Texture_Free(bad);  // nothing
    GR_Texture_Set(bad);   // unbinds
  }
}

TEST_F(TextureTable, WidthIsTheUsedFractionOfTheTexture) {
  auto raw = Raw(64, 32);
  struct Case {
    const char* what;
    int id;
    double width, height;
  } cases[] = {{"run-time 100 x 50", Pixels(100, 50), 0.78125, 50.0 / 64},
               {"page", GR_Texture_Create_From_Data(raw.data(), int(raw.size()), 0, true), 1, 1},
               {"render target 300 x 200", GR_Texture_Create_Render_Target(300, 200, 1), 1, 1},
               // Larger than a pixel texture holds: scaled to fit, drawn whole.
               {"3000 x 10", Pixels(3000, 10), 1, 6.0 / 64}};
  for (const Case& c : cases) {
    EXPECT_NEAR(GR_Texture_Get_Width(c.id), c.width, 1e-6) << c.what;
    EXPECT_NEAR(GR_Texture_Get_Height(c.id), c.height, 1e-6) << c.what;
  }
  EXPECT_EQ(GR_Texture_Get_Object(cases[3].id)->Width(), 2048);
  EXPECT_EQ(GR_Texture_Get_Entry(cases[3].id)->width, 3000);
}

TEST_F(TextureTable, DataOfAnotherSizeThanPixelsIsAnEncodedImage) {
  auto raw = Raw(16, 8);
  int id = GR_Texture_Create_From_Pixels(16, 8, raw.data(), int(raw.size()));
  GLTexture* t = GR_Texture_Get_Object(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->image, raw.data());
  EXPECT_EQ(t->Width(), 16);
  EXPECT_EQ(GR_Texture_Create_From_Bitmap32(nullptr), -1);
}

TEST_F(TextureTable, AlphaTexturesAreWhiteWithTheGivenAlpha) {
  const uint8_t alpha[6] = {0, 10, 20, 30, 40, 255};
  int id = GR_Texture_Create_From_Alpha(3, 2, alpha);
  GLTexture* t = GR_Texture_Get_Object(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->pixels[1], 0x0AFFFFFFu);
  EXPECT_EQ(t->pixels[t->Width() + 2], 0xFFFFFFFFu);
  EXPECT_EQ(GR_Texture_Create_From_Alpha(0, 2, alpha), -1);
}

TEST_F(TextureTable, FlushKeepsIdsAndDropsSurfaces) {
  int id = Pixels(8, 8);
  Graphics::SetTexture(0, GR_Texture_Get_Object(id));
  ASSERT_GT(GR_Texture_Get_Object(id)->glName, 0);
  int s = GR_Surface_Create(32, 16);
  int surfaceTexture = GR_Surface_Get_Texture(s);
  ASSERT_TRUE(GR_Surface_Set_Target(s));
  GR_Texture_Flush();
  EXPECT_TRUE(GR_Texture_Exists(id));
  EXPECT_EQ(GR_Texture_Get_Object(id)->glName, -1);  // made again at its next bind
  EXPECT_FALSE(GR_Surface_Exists(s));
  EXPECT_EQ(GR_Surface_Get_Width(s), -1);
  EXPECT_FALSE(GR_Texture_Exists(surfaceTexture));  // the lost surface's entry is freed
  EXPECT_EQ(g_SurfaceTarget, -1);
  EXPECT_EQ(Graphics::RenderTargetDepth(), 0);
}

TEST_F(TextureTable, PageHandlesNameEntriesAndNothingElse) {
  int id = Pixels(8, 8);
  TPageEntry* own = TPage_Create();
  own->texture = int16_t(id);
  const int32_t handle = TPage_Handle(own);
  EXPECT_EQ(handle, 65537);
  EXPECT_EQ(TPage_FromHandle(handle), own);
  TPageEntry* page = nullptr;
  EXPECT_EQ(GR_Texture_From_Argument(handle, &page), id);
  EXPECT_EQ(page, own);
  EXPECT_EQ(GR_Texture_From_Argument(id, &page), id);
  EXPECT_EQ(page, nullptr);
  // Unknown handles and freed entries are no texture; never an address.
  for (int64_t bad : {int64_t(65538), int64_t(65536), int64_t(-5), int64_t(1) << 40,
                      int64_t(reinterpret_cast<intptr_t>(own))}) {
    EXPECT_EQ(GR_Texture_From_Argument(bad, &page), -1) << bad;
    EXPECT_EQ(page, nullptr);
  }
  TPage_Free(own);
  EXPECT_EQ(TPage_FromHandle(handle), nullptr);
  EXPECT_EQ(GR_Texture_From_Argument(handle, nullptr), -1);
  EXPECT_EQ(TPage_Handle(nullptr), -1);
}

TEST_F(TextureTable, FilePagesComeFromTheirRecordsAndTakeTextureIds) {
  GameFileWriter w;
  w.BeginChunk("TPAG");
  const std::vector<int> records = w.OffsetList(3);
  w.Place(records[0]);
  for (int16_t f : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}) w.I16(f);
  w.Place(records[2]);
  for (int16_t f : {0, 0, 8, 8, 0, 0, 8, 8, 8, 8, 7}) w.I16(f);  // page 7: not in the list
  w.EndChunk();
  GameImage image(w.Finish());
  std::vector<uint32_t> list;
  ASSERT_TRUE(image.OffsetList(16, image.Size(), &list));
  ASSERT_TRUE(TPage_Load(image, list.data(), int(list.size())));
  ASSERT_EQ(TPage_FileCount(), 3);
  EXPECT_EQ(TPage_Get(1), nullptr);  // offset 0: no record
  TPageEntry* e = TPage_FromFileOffset(list[0]);
  ASSERT_EQ(e, TPage_Get(0));
  EXPECT_EQ(e->x, 1);
  EXPECT_EQ(e->originalHeight, 10);
  const int32_t ids[2] = {40, 41};
  TPage_SetTextures(ids, 2);
  EXPECT_EQ(e->texture, 41);
  EXPECT_EQ(TPage_Get(2)->texture, 7);
  EXPECT_NE(console.find("what!!!!\n"), std::string::npos);
  EXPECT_EQ(TPage_Handle(e), 65537);
  // Run-time entries come after the file's.
  EXPECT_EQ(TPage_Handle(TPage_Create()), 65537 + 3);
  // A record cut off by the end of the file is refused.
  const uint32_t late = image.Size() - 10;
  EXPECT_FALSE(TPage_Load(image, &late, 1));
  EXPECT_EQ(TPage_FileCount(), 0);
}

// ---------------------------------------------------------------------------
// Surfaces

using Surfaces = TextureTable;

TEST_F(Surfaces, FreedRecordsAreReused) {
  int a = GR_Surface_Create(8, 8), b = GR_Surface_Create(16, 8), c = GR_Surface_Create(8, 16);
  EXPECT_EQ(b, 1);
  GR_Surface_Free(b);
  EXPECT_FALSE(GR_Surface_Exists(b));
  EXPECT_EQ(GR_Surface_Get_Texture(b), -1);
  EXPECT_EQ(GR_Surface_Create(4, 4), 1);
  EXPECT_EQ(GR_Surface_Get_Width(c), 8);
  EXPECT_EQ(GR_Surface_Get_Height(c), 16);
  EXPECT_EQ(GR_Texture_Get_Object(GR_Surface_Get_Texture(a))->Width(), 8);  // exact size
}

TEST_F(Surfaces, TargetsDoNotNestAndResetReturnsToTheScreen) {
  GR_D3D_Set_View_Port(0, 0, 640, 480);
  GR_D3D_Set_View(0, 0, 640, 480, 0);
  int a = GR_Surface_Create(32, 32), b = GR_Surface_Create(64, 16);
  // With no surface the target there is nothing to undo.
  EXPECT_FALSE(GR_Surface_Reset_Target());
  EXPECT_EQ(Graphics::RenderTargetDepth(), 0);
  ASSERT_TRUE(GR_Surface_Set_Target(a));
  EXPECT_TRUE(GR_Surface_Set_Target(a));  // already the target
  EXPECT_EQ(Graphics::RenderTargetDepth(), 1);
  int x, y, w, h;
  GR_D3D_Get_View_Port(&x, &y, &w, &h);
  EXPECT_EQ(w, 32);
  ASSERT_TRUE(GR_Surface_Set_Target(b));
  EXPECT_EQ(Graphics::RenderTargetDepth(), 1);
  EXPECT_EQ(g_SurfaceTarget, b);
  EXPECT_EQ(g_SurfaceTargetActive, 1);
  EXPECT_TRUE(GR_Surface_Reset_Target());
  GR_D3D_Get_View_Port(&x, &y, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(Graphics::RenderTargetDepth(), 0);
  EXPECT_FALSE(GR_Surface_Reset_Target());
  // Freeing the target surface goes back to the screen as well.
  ASSERT_TRUE(GR_Surface_Set_Target(a));
  GR_Surface_Free(a);
  EXPECT_EQ(g_SurfaceTarget, -1);
  EXPECT_EQ(Graphics::RenderTargetDepth(), 0);
  EXPECT_FALSE(GR_Surface_Set_Target(a));
  g_GraphicsReady = false;
  EXPECT_FALSE(GR_Surface_Set_Target(b));
  g_GraphicsReady = true;
}

TEST_F(Surfaces, DisplayResetFreesSurfacesThatCanBeMadeAgain) {
  int a = GR_Surface_Create(32, 32);
  ASSERT_TRUE(GR_Surface_Set_Target(a));
  GR_Surface_Free_All();
  EXPECT_FALSE(GR_Surface_Exists(a));
  EXPECT_EQ(Graphics::RenderTargetDepth(), 0);
  int again = GR_Surface_Create(32, 32);
  EXPECT_EQ(again, a);
  EXPECT_TRUE(GR_Surface_Set_Target(again));
  EXPECT_TRUE(GR_Surface_Reset_Target());
}

TEST_F(Surfaces, StretchedDrawsScaleToTheAskedSize) {
  gl.keepVertices = true;
  int s = GR_Surface_Create(32, 16);
  GR_Surface_Draw_Stretched(s, 10, 10, 0, 16, 0xFFFFFF, 1);
  Graphics::Flush();
  EXPECT_TRUE(gl.drawn.empty());
  GR_Surface_Draw_Stretched(s, 10, 10, 64, 16, 0xFFFFFF, 1);
  Graphics::Flush();
  ASSERT_EQ(gl.drawn.size(), 1u);
  const auto* v = reinterpret_cast<const Vertex2D*>(gl.drawn[0].bytes.data());
  EXPECT_FLOAT_EQ(v[1].x - v[0].x, 64);
  EXPECT_FLOAT_EQ(v[2].u, 1);  // render targets are used whole
}

}  // namespace
