// 3D primitives, shapes, recordings and models on the recording GL fake:
// strips, fans and line strips carried across the batch's flushes, the
// colour convention, page-mapped texture coordinates, the shapes'
// tessellation, the recorder's unrolling, and the models' replay and
// recolouring.
#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics/Graphics_3D_Model.h"
#include "Graphics/Graphics_Draw.h"
#include "GraphicsTestFixture.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/MemoryManager.h"

namespace {

class D3D : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    gl.keepVertices = true;
    GR_Draw_Init();
    GR_D3D_Set_Recorder(nullptr);
    GR_D3D_Primitive_Begin(0, -1);
  }
  void TearDown() override {
    GR_D3D_Model_Free_All();
    GR_Texture_Free_All();
    TPage_Clear();
    GraphicsFixture::TearDown();
  }

  struct Draw {
    GLenum mode;
    std::vector<Vertex3D> v;
  };
  // Flushes and hands back the 36-byte draws since the last call.
  std::vector<Draw> Drawn() {
    Graphics::Flush();
    std::vector<Draw> out;
    for (const auto& d : gl.drawn) {
      if (d.stride != 36) continue;
      Draw draw{d.mode, std::vector<Vertex3D>(d.bytes.size() / 36)};
      memcpy(draw.v.data(), d.bytes.data(), d.bytes.size());
      out.push_back(std::move(draw));
    }
    gl.drawn.clear();
    return out;
  }
  static std::vector<Vertex3D> All(const std::vector<Draw>& draws) {
    std::vector<Vertex3D> all;
    for (const Draw& d : draws) all.insert(all.end(), d.v.begin(), d.v.end());
    return all;
  }
};

// A triangle as the ids (x) of its corners, turned so that the smallest id
// comes first: two triangles compare equal exactly when they have the same
// corners in the same winding.
using Tri = std::tuple<int, int, int>;
Tri Turned(int a, int b, int c) {
  if (b < a && b < c) return {b, c, a};
  if (c < a && c < b) return {c, a, b};
  return {a, b, c};
}

// The triangles GL draws for one draw of the given mode, degenerate ones left
// out, with the winding GL gives them.
std::vector<Tri> Triangles(GLenum mode, const std::vector<Vertex3D>& v) {
  std::vector<Tri> out;
  auto id = [&](size_t i) { return int(v[i].x); };
  auto add = [&](int a, int b, int c) {
    if (a != b && b != c && a != c) out.push_back(Turned(a, b, c));
  };
  if (mode == GL_TRIANGLE_STRIP) {
    for (size_t i = 0; i + 2 < v.size(); ++i) {
      if (i % 2 == 0) add(id(i), id(i + 1), id(i + 2));
      else add(id(i + 1), id(i), id(i + 2));
    }
  } else if (mode == GL_TRIANGLE_FAN) {
    for (size_t i = 1; i + 1 < v.size(); ++i) add(id(0), id(i), id(i + 1));
  } else if (mode == GL_TRIANGLES) {
    for (size_t i = 0; i + 2 < v.size(); i += 3) add(id(i), id(i + 1), id(i + 2));
  }
  return out;
}

TEST_F(D3D, StripsFansAndLineStripsDrawTheSameAcrossFlushes) {
  constexpr int kN = 2501;
  for (int kind : {PR_TRIANGLESTRIP, PR_TRIANGLEFAN}) {
    GR_D3D_Primitive_Begin(kind, -1);
    for (int i = 0; i < kN; ++i) GR_D3D_Vertex(float(i), 0, 0);
    GR_D3D_Primitive_End();
    std::vector<Draw> draws = Drawn();
    EXPECT_EQ(draws.size(), 3u) << kind;  // pieces of at most 1000
    std::vector<Tri> got;
    for (const Draw& d : draws) {
      EXPECT_LE(d.v.size(), 1000u);
      auto t = Triangles(d.mode, d.v);
      got.insert(got.end(), t.begin(), t.end());
    }
    std::vector<Vertex3D> whole(kN);
    for (int i = 0; i < kN; ++i) whole[size_t(i)].x = float(i);
    const std::vector<Tri> want = Triangles(kind == PR_TRIANGLESTRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN, whole);
    EXPECT_EQ(want.size(), 2499u);
    EXPECT_EQ(got, want) << kind;
  }

  GR_D3D_Primitive_Begin(PR_LINESTRIP, -1);
  for (int i = 0; i < kN; ++i) GR_D3D_Vertex(float(i), 0, 0);
  GR_D3D_Primitive_End();
  std::vector<std::pair<int, int>> segments;
  for (const Draw& d : Drawn()) {
    ASSERT_EQ(d.mode, GLenum(GL_LINE_STRIP));
    for (size_t i = 0; i + 1 < d.v.size(); ++i) segments.push_back({int(d.v[i].x), int(d.v[i + 1].x)});
  }
  ASSERT_EQ(segments.size(), 2500u);
  for (int i = 0; i < 2500; ++i) EXPECT_EQ(segments[size_t(i)], std::make_pair(i, i + 1));
}

TEST_F(D3D, AnOddStripPieceRepeatsItsSecondLastVertex) {
  // A strip whose piece ends after an odd count (as after a begin with
  // three carried vertices) keeps the winding of the triangles after it.
  GR_D3D_Primitive_Begin(PR_TRIANGLESTRIP, -1);
  for (int i = 0; i < 5; ++i) GR_D3D_Vertex(float(i), 0, 0);
  GR_D3D_Flush_Batch();
  EXPECT_EQ(GR_D3D_Primitive_Count(), 3);
  GR_D3D_Vertex(5, 0, 0);
  GR_D3D_Primitive_End();
  std::vector<Tri> got;
  for (const Draw& d : Drawn()) {
    auto t = Triangles(d.mode, d.v);
    got.insert(got.end(), t.begin(), t.end());
  }
  std::vector<Vertex3D> whole(6);
  for (int i = 0; i < 6; ++i) whole[size_t(i)].x = float(i);
  EXPECT_EQ(got, Triangles(GL_TRIANGLE_STRIP, whole));
}

TEST_F(D3D, TriangleListsAreSentInWholeTriangles) {
  GR_D3D_Primitive_Begin(PR_TRIANGLELIST, -1);
  for (int i = 0; i < 2000; ++i) GR_D3D_Vertex(float(i), 0, 0);
  GR_D3D_Primitive_End();
  // Lists merge in the engine's batch, so the pieces arrive as one draw.
  std::vector<Draw> draws = Drawn();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].v.size(), 2000u);
  // While recording, each piece arrives by itself: 999, 999, then 2.
  GraphicsRecorder rec;
  GR_D3D_Set_Recorder(&rec);
  GR_D3D_Primitive_Begin(PR_TRIANGLELIST, -1);
  for (int i = 0; i < 2000; ++i) GR_D3D_Vertex(float(i), 0, 0);
  EXPECT_EQ(rec.triangleCount, 999 * 2);  // no triangle split across pieces
  GR_D3D_Primitive_End();
  EXPECT_EQ(rec.triangleCount, 1998);  // the two left over make no triangle
  GR_D3D_Set_Recorder(nullptr);
  rec.Free();
}

TEST_F(D3D, VertexColoursMarkWhereTheyCameFrom) {
  GR_Draw_Set_Color(0x0000FF);
  GR_D3D_Primitive_Begin(PR_POINTLIST, -1);
  GR_D3D_Vertex(0, 0, 0);
  GR_D3D_Vertex_Color(0, 0, 0, 0, 1);
  GR_D3D_Vertex_Color(0, 0, 0, 0x123456, 0.5f);
  GR_D3D_Vertex_Normal_Texture_Color(0, 0, 0, 0, 0, 1, 0, 0, 0xFFFFFF, 2);
  GR_D3D_Primitive_End();
  std::vector<Vertex3D> v = All(Drawn());
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].colour, 0xFF0000FEu);  // draw colour, bit 0 cleared
  EXPECT_EQ(v[1].colour, 0xFF000001u);
  EXPECT_EQ(v[2].colour, 0x7F123457u);
  EXPECT_EQ(v[3].colour, 0xFFFFFFFFu);
  EXPECT_EQ(v[3].nz, 1.0f);
}

TEST_F(D3D, PageEntriesMapTextureCoordinatesIntoTheirRectangle) {
  std::vector<uint32_t> px(256 * 128, 0xFFFFFFFF);
  const int page = GR_Texture_Create_From_Pixels(256, 128, px.data(), int(px.size() * 4));
  TPageEntry* e = TPage_Create();
  *e = TPageEntry{64, 32, 32, 16, 0, 0, 32, 16, 32, 16, int16_t(page)};
  GR_D3D_Primitive_Begin(PR_POINTLIST, TPage_Handle(e));
  GR_D3D_Vertex_Texture(0, 0, 0, 1, 1);
  GR_D3D_Vertex_Texture(0, 0, 0, 0, 0);
  TPage_Free(e);  // the rectangle was taken at the begin
  GR_D3D_Primitive_End();
  std::vector<Vertex3D> v = All(Drawn());
  ASSERT_EQ(v.size(), 2u);
  EXPECT_FLOAT_EQ(v[0].u, 0.375f);  // (64 + 32) / 256
  EXPECT_FLOAT_EQ(v[0].v, 0.375f);  // (32 + 16) / 128
  EXPECT_FLOAT_EQ(v[1].u, 0.25f);
  EXPECT_TRUE(gl.lastDraw.texcoord);
  // A handle that names nothing draws untextured with the coordinates given.
  GR_D3D_Primitive_Begin(PR_POINTLIST, 70000);
  GR_D3D_Vertex_Texture(0, 0, 0, 0.5f, 2);
  GR_D3D_Primitive_End();
  v = All(Drawn());
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].u, 0.5f);
  EXPECT_EQ(v[0].v, 2.0f);
  EXPECT_FALSE(gl.lastDraw.texcoord);
}

TEST_F(D3D, KindsOutsideOneToSixDrawNothing) {
  for (int kind : {0, 7, -1}) {
    GR_D3D_Primitive_Begin(kind, -1);
    for (int i = 0; i < 5; ++i) GR_D3D_Vertex(float(i), 0, 0);
    GR_D3D_Primitive_End();
  }
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(D3D, BlockIsThirtySixLitTexturedVerticesAndKeepsTheRepeatSetting) {
  for (bool repeat : {false, true}) {
    GR_Texture_Set_Repeat(repeat);
    GR_D3D_Draw_Block(0, 0, 0, 10, 20, 30, -1, 2, 3);
    EXPECT_EQ(GR_Texture_Get_Repeat(), repeat);
    std::vector<Draw> draws = Drawn();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].mode, GLenum(GL_TRIANGLES));
    const std::vector<Vertex3D>& v = draws[0].v;
    ASSERT_EQ(v.size(), 36u);
    // Every corner lies on the face its normal names, and the texture
    // coordinates run 0..H and 0..V.
    for (const Vertex3D& p : v) {
      if (p.nz != 0) {
        EXPECT_EQ(p.z, p.nz < 0 ? 0.0f : 30.0f);
      }
      if (p.ny != 0) {
        EXPECT_EQ(p.y, p.ny < 0 ? 0.0f : 20.0f);
      }
      if (p.nx != 0) {
        EXPECT_EQ(p.x, p.nx < 0 ? 0.0f : 10.0f);
      }
      EXPECT_TRUE(p.u == 0 || p.u == 2);
      EXPECT_TRUE(p.v == 0 || p.v == 3);
    }
    EXPECT_EQ(v[1].y, 20.0f);  // (x1, y2, z1; 0, V) second
    EXPECT_EQ(v[1].v, 3.0f);
  }
}

TEST_F(D3D, RoundShapesClampTheirSteps) {
  // Cylinder: the side strip has 2 (n + 1) vertices, each cap n + 2.
  const std::pair<int, int> steps[] = {{200, 128}, {1, 3}, {2, 3}, {24, 24}};
  for (auto [given, n] : steps) {
    GR_D3D_Draw_Cylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, true, given);
    std::vector<Draw> d = Drawn();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].mode, GLenum(GL_TRIANGLE_FAN));
    EXPECT_EQ(d[0].v.size(), size_t(n + 2)) << given;
    EXPECT_EQ(d[1].v.size(), size_t(2 * (n + 1))) << given;
    EXPECT_EQ(d[2].v[0].nz, -1.0f);
  }
  // Ellipsoid rings: 2 below 3 steps, (n + 1) / 2, 64 above 128.
  const std::pair<int, size_t> rings[] = {{24, 12}, {25, 13}, {2, 2}, {200, 64}};
  for (auto [given, count] : rings) {
    GR_D3D_Draw_Ellipsoid(-1, -1, -1, 1, 1, 1, -1, 1, 1, given);
    std::vector<Draw> d = Drawn();
    EXPECT_EQ(d.size(), count) << given;
    ASSERT_FALSE(d.empty());
    EXPECT_FLOAT_EQ(d[0].v[0].z, 1.0f);  // ring 0 starts at the pole on the z2 side
  }
  // An open cone is its side alone: apex at z2 with normal +z.
  GR_D3D_Draw_Cone(0, 0, 0, 10, 10, 5, -1, 1, 1, false, 8);
  std::vector<Draw> d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].v[0].z, 5.0f);
  EXPECT_EQ(d[0].v[0].nz, 1.0f);
}

TEST_F(D3D, WallsAndFloors) {
  GR_Texture_Set_Repeat(false);
  GR_D3D_Draw_Wall(5, 5, 0, 5, 5, 10, -1, 1, 1);  // length 0
  EXPECT_TRUE(Drawn().empty());
  EXPECT_FALSE(GR_Texture_Get_Repeat());
  GR_D3D_Draw_Wall(0, 0, 0, 0, 10, 4, -1, 2, 1);
  std::vector<Vertex3D> w = All(Drawn());
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0].nx, 1.0f);  // (dy, -dx) / length
  EXPECT_EQ(w[0].ny, 0.0f);
  EXPECT_EQ(w[2].u, 2.0f);
  EXPECT_EQ(w[2].z, 4.0f);
  GR_D3D_Draw_Floor(0, 0, 0, 10, 10, 5, -1, 1, 1);  // slopes along x
  std::vector<Vertex3D> f = All(Drawn());
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[1].z, 0.0f);
  EXPECT_EQ(f[2].z, 5.0f);
}

// --- The recorder ---------------------------------------------------------------

std::vector<int> Ids(const Vertex3D* v, int n) {
  std::vector<int> ids;
  for (int i = 0; i < n; ++i) ids.push_back(int(v[i].x));
  return ids;
}

TEST_F(D3D, RecorderUnrollsStripsFansAndLineStrips) {
  Vertex3D p[6] = {};
  for (int i = 0; i < 6; ++i) p[i].x = float(i);
  GraphicsRecorder rec;
  rec.AddVertices(PR_TRIANGLESTRIP, 4, p);
  EXPECT_EQ(Ids(rec.triangles, rec.triangleCount), (std::vector<int>{0, 1, 2, 3, 2, 1}));
  rec.Free();
  rec.AddVertices(PR_TRIANGLEFAN, 5, p);
  EXPECT_EQ(Ids(rec.triangles, rec.triangleCount), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
  rec.AddVertices(PR_LINESTRIP, 3, p);
  EXPECT_EQ(Ids(rec.lines, rec.lineCount), (std::vector<int>{0, 1, 1, 2}));
  rec.AddVertices(PR_LINELIST, 3, p);  // the odd vertex would pair wrongly
  EXPECT_EQ(rec.lineCount, 6);
  rec.AddVertices(PR_POINTLIST, 2, p);
  rec.AddVertices(9, 1, p);
  EXPECT_EQ(rec.pointCount, 3);
  const int before = rec.triangleCount + rec.lineCount;
  rec.AddVertices(PR_TRIANGLESTRIP, 2, p);
  rec.AddVertices(PR_TRIANGLEFAN, 1, p);
  rec.AddVertices(PR_LINESTRIP, 1, p);
  EXPECT_EQ(rec.triangleCount + rec.lineCount, before);
  rec.Free();
}

TEST_F(D3D, RecorderGrowsByDoublingAndShrinksToItsCount) {
  Vertex3D* a = nullptr;
  int32_t cap = 0, count = 0;
  ASSERT_TRUE(GraphicsRecorder::Grow(&a, &cap, &count, 3));
  EXPECT_EQ(cap, 3);
  ASSERT_TRUE(GraphicsRecorder::Grow(&a, &cap, &count, 4));
  EXPECT_EQ(count, 7);
  EXPECT_EQ(cap, 12);
  ASSERT_TRUE(GraphicsRecorder::Resize(&a, &cap, &count, -1));
  EXPECT_EQ(cap, 7);
  EXPECT_FALSE(GraphicsRecorder::Grow(&a, &cap, &count, INT32_MAX - 8));  // past one block: refused
  EXPECT_EQ(count, 7);
  MemoryManager::Free(a);
}

// --- Models -------------------------------------------------------------------------

// The model's triangles as drawn: every client-array triangle draw.
std::vector<Vertex3D> Triangles3D(const CGLRecorder& gl) {
  std::vector<Vertex3D> out;
  for (const auto& d : gl.drawn) {
    if (d.stride != 36 || d.mode != GL_TRIANGLES) continue;
    const size_t n = d.bytes.size() / 36;
    const size_t at = out.size();
    out.resize(at + n);
    memcpy(out.data() + at, d.bytes.data(), d.bytes.size());
  }
  return out;
}

int RedTriangleModel() {
  const int m = GR_D3D_Model_Create();
  GR_D3D_Model_Primitive_Begin(m, PR_TRIANGLELIST);
  GR_D3D_Model_Vertex(m, 0, 0, 0);
  GR_D3D_Model_Vertex(m, 1, 0, 0);
  GR_D3D_Model_Vertex(m, 1, 1, 0);
  GR_D3D_Model_Primitive_End(m);
  return m;
}

TEST_F(D3D, ModelsReplayOncePerTextureAndRecolourDrawColourVertices) {
  const int m = RedTriangleModel();
  C3DModel* model = GR_D3D_Model_Get(m);
  GR_Draw_Set_Color(0x0000FF);
  GR_D3D_Model_Draw(m, 0, 0, 0, -1);
  GR_D3D_Model_Draw(m, 0, 0, 0, -1);
  EXPECT_EQ(model->RecordingCount(), 1);
  std::vector<Vertex3D> v = Triangles3D(gl);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].colour, 0xFF0000FEu);
  gl.drawn.clear();
  GR_Draw_Set_Color(0xFF0000);
  GR_D3D_Model_Draw(m, 0, 0, 0, -1);
  v = Triangles3D(gl);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[2].colour, 0xFFFF0000u);  // blue now
  EXPECT_EQ(model->FirstRecording()->colourKey, 0xFFFF0000u);

  // A second texture makes a second recording.
  std::vector<uint32_t> px(64, 0xFFFFFFFF);
  const int tex = GR_Texture_Create_From_Pixels(8, 8, px.data(), 256);
  GR_D3D_Model_Draw(m, 0, 0, 0, tex);
  EXPECT_EQ(model->RecordingCount(), 2);

  // Vertices with colours of their own keep them; the recording's key is 0.
  const int own = GR_D3D_Model_Create();
  GR_D3D_Model_Primitive_Begin(own, PR_POINTLIST);
  GR_D3D_Model_Vertex_Color(own, 0, 0, 0, 0x00FF00, 1);
  GR_D3D_Model_Primitive_End(own);
  GR_D3D_Model_Draw(own, 0, 0, 0, -1);
  EXPECT_EQ(GR_D3D_Model_Get(own)->FirstRecording()->colourKey, 0u);
  GR_Draw_Set_Color(0x000000);
  GR_D3D_Model_Draw(own, 0, 0, 0, -1);
  EXPECT_EQ(GR_D3D_Model_Get(own)->FirstRecording()->points[0].colour, 0xFF00FF01u);
}

TEST_F(D3D, CommandsAddedAfterADrawShowOnlyInNewRecordings) {
  const int m = RedTriangleModel();
  GR_D3D_Model_Draw(m, 0, 0, 0, -1);
  GR_D3D_Model_Block(m, 0, 0, 0, 1, 1, 1, 1, 1);
  gl.drawn.clear();
  GR_D3D_Model_Draw(m, 0, 0, 0, -1);
  EXPECT_EQ(Triangles3D(gl).size(), 3u);
  GR_D3D_Model_Clear(m);
  GR_D3D_Model_Block(m, 0, 0, 0, 1, 1, 1, 1, 1);
  gl.drawn.clear();
  GR_D3D_Model_Draw(m, 0, 0, 0, -1);
  EXPECT_EQ(Triangles3D(gl).size(), 36u);
}

TEST_F(D3D, ModelDrawsTranslatedAndSkipsUnknownCommands) {
  const int m = RedTriangleModel();
  C3DModel* model = GR_D3D_Model_Get(m);
  model->AddCommand(16, 1, 2, 3);
  model->AddCommand(-3);
  GR_D3D_Model_Draw(m, 5, 6, 7, -1);
  EXPECT_EQ(model->FirstRecording()->triangleCount, 3);
  // The translation goes into GL's modelview for the draw and is undone.
  EXPECT_TRUE(gl.Has("LoadMatrixf 1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 1"));
  float world[16];
  Graphics::GetMatrix(2, world);
  EXPECT_EQ(world[12], 0.0f);
}

TEST_F(D3D, APrimitiveLeftOpenStaysOutOfTheRecording) {
  const int m = GR_D3D_Model_Create();
  GR_D3D_Model_Primitive_Begin(m, PR_TRIANGLESTRIP);
  GR_D3D_Model_Vertex(m, 0, 0, 0);
  GR_D3D_Model_Vertex(m, 1, 0, 0);
  GR_D3D_Model_Primitive_End(m);  // two vertices: no triangle
  GR_D3D_Model_Primitive_Begin(m, PR_TRIANGLELIST);
  for (int i = 0; i < 3; ++i) GR_D3D_Model_Vertex(m, float(i), 0, 0);  // no end
  GR_D3D_Model_Draw(m, 0, 0, 0, -1);
  EXPECT_EQ(GR_D3D_Model_Get(m)->FirstRecording()->triangleCount, 0);
  EXPECT_EQ(GR_D3D_Primitive_Count(), 3);
}

TEST_F(D3D, AFreedTextureDrawsTheRecordingUntextured) {
  std::vector<uint32_t> px(64, 0xFFFFFFFF);
  const int tex = GR_Texture_Create_From_Pixels(8, 8, px.data(), 256);
  const int m = RedTriangleModel();
  GR_D3D_Model_Draw(m, 0, 0, 0, tex);
  EXPECT_TRUE(gl.lastDraw.texcoord);
  GR_Texture_Free(tex);
  GR_D3D_Model_Draw(m, 0, 0, 0, tex);
  EXPECT_EQ(GR_D3D_Model_Get(m)->FirstRecording()->glTexture, nullptr);
  EXPECT_FALSE(gl.lastDraw.texcoord);
}

TEST_F(D3D, ModelTableReusesEmptiedSlotsAndIgnoresBadIndices) {
  EXPECT_EQ(GR_D3D_Model_Create(), 0);
  EXPECT_EQ(GR_D3D_Model_Create(), 1);
  GR_D3D_Model_Destroy(0);
  EXPECT_EQ(GR_D3D_Model_Get(0), nullptr);
  for (int bad : {0, -1, 99}) {
    GR_D3D_Model_Vertex(bad, 0, 0, 0);
    GR_D3D_Model_Draw(bad, 0, 0, 0, -1);
    GR_D3D_Model_Clear(bad);
    EXPECT_FALSE(GR_D3D_Model_Save(bad, "/tmp/none"));
    EXPECT_FALSE(GR_D3D_Model_Load(bad, "/tmp/none"));
  }
  EXPECT_EQ(GR_D3D_Model_Create(), 0);
}

}  // namespace
