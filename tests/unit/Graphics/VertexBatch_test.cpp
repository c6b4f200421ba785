#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"

namespace {

using Batch = GraphicsFixture;

GLTexture* PixelTexture(int w = 4, int h = 4) {
  static uint32_t px[64 * 64] = {};
  return Graphics::CreateTextureFromPixels(px, w, h, nullptr);
}

TEST_F(Batch, CompatibleQuadsMergeIntoOneDrawAndAnotherTextureFlushesThem) {
  GLTexture* a = PixelTexture();
  GLTexture* b = PixelTexture();
  gl.Reset();
  Quad(a);
  Quad(a);
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  Quad(b);
  ASSERT_EQ(gl.Count("DrawArrays"), 1);
  EXPECT_TRUE(gl.Has("DrawArrays 4 0 12"));
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("DrawArrays 4 0 6"));
  Graphics::FreeTexture(a);
  Graphics::FreeTexture(b);
}

TEST_F(Batch, StripsAndFansNeverMerge) {
  for (int kind : {3, 5, 6}) {
    gl.Reset();
    Graphics::AllocVerts(kind, nullptr, 16, 4);
    Graphics::AllocVerts(kind, nullptr, 16, 4);
    Graphics::Flush();
    EXPECT_EQ(gl.Count("DrawArrays"), 2) << "kind " << kind;
  }
}

TEST_F(Batch, CapacityBoundaryAndUnknownKinds) {
  Graphics::AllocVerts(4, nullptr, 16, 16000);
  Graphics::AllocVerts(4, nullptr, 16, 384);  // exactly 16384: appended
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  Graphics::AllocVerts(4, nullptr, 16, 1);  // 16385: flushes first
  EXPECT_EQ(gl.Count("DrawArrays 4 0 16384") + gl.Count("DrawElements 4 16384"), 1);
  Graphics::ResetBatch();
  for (int kind : {0, 7}) {
    gl.Reset();
    Graphics::AllocVerts(kind, nullptr, 16, 3);
    Graphics::Flush();
    EXPECT_TRUE(gl.Has("DrawArrays 4 0 3")) << "kind " << kind;  // GL_TRIANGLES
  }
}

// Long triangle lists go to GL indexed, the corners a quad's two triangles
// share sent once; GL still sees every vertex of the list, in its order.
// Short lists, strips, and lists without repeats are drawn as they are.
TEST_F(Batch, LongListsOfQuadsAreDrawnIndexedWithTheSameVertices) {
  GLTexture* t = PixelTexture();
  struct Case {
    int kind, quads, extra;  // extra: a lone triangle's vertices after the quads
    bool repeats;            // the quads share their corners
    const char* draw;
  };
  const Case cases[] = {
      {4, 400, 3, true, "DrawElements 4 2403"},  {4, 100, 0, true, "DrawArrays 4 0 600"},
      {4, 400, 0, false, "DrawArrays 4 0 2400"}, {5, 400, 0, true, "DrawArrays 5 0 2400"},
  };
  for (const Case& c : cases) {
    gl.Reset();
    gl.drawn.clear();
    gl.keepVertices = true;
    const int count = c.quads * 6 + c.extra;
    std::vector<Vertex2D> sent;
    auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(c.kind, t, 24, count));
    for (int q = 0; q < c.quads; ++q) {
      Vertex2D corner[4];
      for (int k = 0; k < 4; ++k)
        corner[k] = {float(k & 1), float(k >> 1), 0xFF000000u | uint32_t(q), float(q + (k & 1)), float(k >> 1), 0};
      const int order[6] = {0, 1, 2, 2, 3, 0};
      for (int k = 0; k < 6; ++k) {
        Vertex2D one = corner[order[k]];
        if (!c.repeats) one.z = float(k);
        sent.push_back(one);
      }
    }
    for (int k = 0; k < c.extra; ++k) sent.push_back({0.5f, 0.5f, 0xFFFFFFFFu, float(k), 7, 0});
    std::memcpy(v, sent.data(), sent.size() * sizeof(Vertex2D));
    Graphics::Flush();
    EXPECT_TRUE(gl.Has(c.draw)) << c.draw << "\n" << gl.Joined();
    EXPECT_EQ(gl.Count("DrawArrays") + gl.Count("DrawElements"), 1) << c.draw;
    ASSERT_EQ(gl.drawn.size(), 1u) << c.draw;
    EXPECT_EQ(gl.drawn[0].bytes.size(), sent.size() * sizeof(Vertex2D)) << c.draw;
    EXPECT_EQ(std::memcmp(gl.drawn[0].bytes.data(), sent.data(), sent.size() * sizeof(Vertex2D)), 0) << c.draw;
    gl.keepVertices = false;
  }
  Graphics::FreeTexture(t);
}

TEST_F(Batch, BlendChangeFlushesUnderOldStateAndUndoCostsNothing) {
  Quad(nullptr);
  GR_D3D_Set_Blend_Mode(1);
  GR_D3D_Set_Blend_Mode(0);
  Quad(nullptr);
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  EXPECT_EQ(gl.Count("BlendFunc"), 0);

  GR_D3D_Set_Blend_Mode(1);  // additive
  Quad(nullptr);
  std::string log = gl.Joined();
  size_t draw = log.find("DrawArrays 4 0 12");
  size_t blend = log.find("BlendFunc");
  ASSERT_NE(draw, std::string::npos);
  ASSERT_NE(blend, std::string::npos);
  EXPECT_LT(draw, blend);  // the first two quads were drawn before the change
  EXPECT_TRUE(gl.Has("BlendFunc 770 1"));
}

TEST_F(Batch, FlushOfEmptyBatchStillAppliesStates) {
  GR_D3D_Set_Culling(true);
  Graphics::Flush();
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  EXPECT_TRUE(gl.Has("Enable 2884"));       // GL_CULL_FACE
  EXPECT_TRUE(gl.Has("FrontFace 2304"));    // GL_CW
}

TEST_F(Batch, PositionSizeFollows3DModeAndUntexturedSkipsTexCoords) {
  Quad(nullptr);
  Graphics::Flush();
  EXPECT_EQ(gl.lastDraw.vertexSize, 2);
  EXPECT_FALSE(gl.lastDraw.texcoord);
  GR_D3D_Set_3D_Mode(true);
  Quad(nullptr);
  Graphics::Flush();
  EXPECT_EQ(gl.lastDraw.vertexSize, 3);

  GLTexture* t = PixelTexture();
  gl.Reset();
  Graphics::AllocVerts(4, t, 16, 3);
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("Enable 3553"));
  EXPECT_GE(gl.Count("BindTexture"), 1);
  EXPECT_FALSE(gl.lastDraw.texcoord);
  Graphics::FreeTexture(t);
}

TEST_F(Batch, ReturnVertsLeavesOnlyWrittenVertices) {
  Graphics::AllocVerts(4, nullptr, 24, 18);
  EXPECT_EQ(Graphics::ReturnVerts(6), 6);
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("DrawArrays 4 0 12"));
}

TEST_F(Batch, FreedTextureIsDroppedByTheBatch) {
  GLTexture* t = PixelTexture();
  Quad(t);
  Graphics::FreeTexture(t);
  gl.Reset();
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("DrawArrays 4 0 6"));
  EXPECT_EQ(gl.Count("BindTexture"), 0);
  EXPECT_FALSE(gl.lastDraw.texcoord);
}

TEST_F(Batch, RecordingIsDrawnInChunksOfWholeTriangles) {
  static Vertex3D tris[3000000];
  GraphicsRecorder rec;
  rec.triangles = tris;
  rec.triangleCount = 3000000;
  Vertex3D lines[4] = {};
  rec.lines = lines;
  rec.lineCount = 4;
  g_GraphicsDrawCalls = 0;
  Graphics::DrawRecording(&rec, 1, 2, 3);
  EXPECT_EQ(gl.Count("DrawArrays 4 0 999999"), 3);
  EXPECT_TRUE(gl.Has("DrawArrays 4 0 3"));
  EXPECT_TRUE(gl.Has("DrawArrays 1 0 4"));  // lines through the batch
  EXPECT_EQ(g_GraphicsDrawCalls, 1);        // only the batch's own draw is counted
  float world[16];
  Graphics::GetMatrix(2, world);
  EXPECT_EQ(world[12], 0.0f);  // world matrix restored
  EXPECT_FALSE(GR_Texture_Get_Repeat());
}

}  // namespace
