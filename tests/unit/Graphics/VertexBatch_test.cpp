/*
 * Checks the vertex batch in Graphics against the recording GL. AllocVerts appends vertices of one
 * kind and texture, and they reach GL at Flush or when the next allocation or state change cannot
 * join them. Triangle lists of one texture merge and strips and fans do not, up to a capacity of
 * 16384 vertices. Blend changes flush under the old state, and vertices travel through a stream
 * buffer or client arrays. Recordings are drawn in chunks of whole triangles.
 */
#include <cstring>

#include "GraphicsTestFixture.h"

namespace {

using Batch = GraphicsFixture;

// The zeroed static buffer is large enough for any size up to 64 x 64, and every texture made here
// reads its pixels from it.
GLTexture* PixelTexture(int w = 4, int h = 4) {
  static uint32_t px[64 * 64] = {};
  return Graphics::CreateTextureFromPixels(px, w, h, nullptr);
}

// Each Quad adds six list vertices, so two quads on a make one pending draw of 12. Switching to b
// flushes those 12, and b's own 6 go out at Flush.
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

// Kinds 3, 5 and 6 are GL line strips, triangle strips and triangle fans; each allocation of them
// stays its own draw call.
TEST_F(Batch, StripsAndFansNeverMerge) {
  for (int kind : {3, 5, 6}) {
    gl.Reset();
    Graphics::AllocVerts(kind, nullptr, 16, 4);
    Graphics::AllocVerts(kind, nullptr, 16, 4);
    Graphics::Flush();
    EXPECT_EQ(gl.Count("DrawArrays"), 2) << "kind " << kind;
  }
}

// 16000 + 384 = 16384 fills the batch exactly, so no draw happens yet. One more vertex makes
// 16385, so the full batch is drawn before the new vertex is appended. Kinds 0 and 7 fall back to
// triangles.
TEST_F(Batch, CapacityBoundaryAndUnknownKinds) {
  Graphics::AllocVerts(4, nullptr, 16, 16000);
  Graphics::AllocVerts(4, nullptr, 16, 384);  // exactly 16384: appended
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  Graphics::AllocVerts(4, nullptr, 16, 1);  // 16385: flushes first
  EXPECT_TRUE(gl.Has("DrawArrays 4 0 16384"));
  Graphics::ResetBatch();
  for (int kind : {0, 7}) {
    gl.Reset();
    Graphics::AllocVerts(kind, nullptr, 16, 3);
    Graphics::Flush();
    EXPECT_TRUE(gl.Has("DrawArrays 4 0 3")) << "kind " << kind;  // GL_TRIANGLES
  }
}

// Setting blend mode 1 and back to 0 with no draw in between leaves the state as it was, so the
// quads still merge and no BlendFunc is sent. A real change draws the pending quads before
// BlendFunc switches to source alpha plus one.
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

// Culling takes effect at a flush even when no vertices are pending.
TEST_F(Batch, FlushOfEmptyBatchStillAppliesStates) {
  GR_D3D_Set_Culling(true);
  Graphics::Flush();
  EXPECT_EQ(gl.Count("DrawArrays"), 0);
  EXPECT_TRUE(gl.Has("Enable 2884"));       // GL_CULL_FACE
  EXPECT_TRUE(gl.Has("FrontFace 2304"));    // GL_CW
}

// 2D draws pass two position components and 3D mode passes three. A 16-byte vertex carries no
// texture coordinates, so none are passed even when a texture is bound and enabled.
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

// The pending vertices go to GL through the stream buffer, given up at the
// batch's full size before each write, and the buffer is unbound after the
// draw; without buffer objects the same vertices are drawn from client arrays.
TEST_F(Batch, VerticesReachGLThroughAStreamBufferOrClientArrays) {
  gl.keepVertices = true;
  for (bool buffers : {true, false}) {
    // Each pass starts without a stream buffer, so the buffer path has to create and size one.
    Graphics::ForgetStreamBuffer();
    gl.bufferObjects = buffers;
    gl.Reset();
    gl.drawn.clear();
    // Six 24-byte vertices are 144 bytes, the size of the BufferSubData write.
    auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(4, nullptr, 24, 6));
    for (int i = 0; i < 6; ++i) v[i] = Vertex2D{0, 0, 0xFF0000FFu + uint32_t(i), float(i), float(10 + i), 0};
    Vertex2D written[6];
    std::memcpy(written, v, sizeof written);
    Graphics::Flush();
    ASSERT_EQ(gl.drawn.size(), 1u) << buffers;
    ASSERT_EQ(gl.drawn[0].bytes.size(), sizeof written);
    EXPECT_EQ(std::memcmp(gl.drawn[0].bytes.data(), written, sizeof written), 0) << buffers;
    EXPECT_EQ(gl.arrayBuffer, 0u);
    EXPECT_EQ(gl.Has("BufferData 34962 589824 35040"), buffers);  // GL_STREAM_DRAW, the whole batch
    EXPECT_EQ(gl.Has("BufferSubData 34962 0 144"), buffers);
    const std::string log = gl.Joined();
    if (buffers) {
      EXPECT_LT(log.find("DrawArrays"), log.find("BindBuffer 34962 0"));
    }
  }
  // Puts buffer objects back on and drops the stream buffer so later tests start from the default.
  gl.bufferObjects = true;
  Graphics::ForgetStreamBuffer();
}

// Of 18 allocated vertices, 6 are handed back, so the flush draws the 12 that remain.
TEST_F(Batch, ReturnVertsLeavesOnlyWrittenVertices) {
  Graphics::AllocVerts(4, nullptr, 24, 18);
  EXPECT_EQ(Graphics::ReturnVerts(6), 6);
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("DrawArrays 4 0 12"));
}

// Freeing a texture that pending quads use does not lose those quads; they are drawn with no
// texture bound and no texture coordinates.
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

// 3,000,000 triangle vertices are drawn in three chunks of 999,999, which is a multiple of 3. The
// remaining 3 form a final draw, and the 4 line vertices go through the batch. Only that batch
// draw counts toward g_GraphicsDrawCalls. Afterwards the world matrix is back to identity and
// texture repeat is off.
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
  EXPECT_EQ(gl.arrayBuffer, 0u);            // no buffer left bound
  float world[16];
  Graphics::GetMatrix(2, world);
  EXPECT_EQ(world[12], 0.0f);  // world matrix restored
  EXPECT_FALSE(GR_Texture_Get_Repeat());
}

}  // namespace
