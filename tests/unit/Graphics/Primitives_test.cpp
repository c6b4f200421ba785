/*
 * Tests the immediate 2D drawing calls against DrawFixture's recording GL. Each test draws through
 * GR_Draw_* functions, then Drawn() hands back the draw requests made since it was last read.
 * Those requests are checked by GL mode, vertex stride, vertex count, positions and packed
 * colours. Colours pack red in the low byte, and every vertex colour carries the current alpha
 * byte, set by GR_Draw_Set_Alpha, in its top byte.
 */
#include <cmath>
#include <functional>
#include <limits>

#include "DrawCapture.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_Texture.h"

namespace {

class Primitives : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    GR_Draw_Init();
    // Depth 0 makes every vertex z 0 unless a test sets another depth.
    g_DrawDepth = 0;
  }
};

// Positions of a draw's vertices, whatever their format.
template <typename D>
std::vector<std::pair<float, float>> Points(const D& d) {
  // A draw fills either colour or v2d depending on its vertex format, so appending both gives its
  // positions in order whichever one was used.
  std::vector<std::pair<float, float>> p;
  for (auto& v : d.colour) p.push_back({v.x, v.y});
  for (auto& v : d.v2d) p.push_back({v.x, v.y});
  return p;
}

TEST_F(Primitives, ColourStateAndArithmetic) {
  GR_Draw_Set_Color(0x123456);
  GR_Draw_Set_Alpha(0.5f);
  EXPECT_EQ(g_DrawAlpha, 127);  // 127.5 truncated
  // The alpha byte sits on top: 0x7F over 0x123456.
  EXPECT_EQ(GR_Draw_Get_Color(), 0x7F123456u);
  EXPECT_FLOAT_EQ(GR_Draw_Get_Alpha(), 127.0f / 255.0f);
  GR_Draw_Set_Color(0xFF00FF);  // keeps the alpha
  EXPECT_EQ(GR_Draw_Get_Color(), 0x7FFF00FFu);
  EXPECT_EQ(GR_Draw_Get_Red(), 0xFF);
  EXPECT_EQ(GR_Draw_Get_Green(), 0);
  EXPECT_EQ(GR_Draw_Get_Blue(), 0xFF);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Alphas above 1 clamp to 255, 0.5 truncates to 127, and negatives and NaN give 0.
  const std::pair<float, int> bytes[] = {{2.0f, 255}, {1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {-1.0f, 0}, {nan, 0}};
  for (auto [alpha, byte] : bytes) EXPECT_EQ(GR_Alpha_To_Byte(alpha), byte) << alpha;
  GR_Draw_Set_Alpha(7.0f);
  EXPECT_EQ(g_DrawAlpha, 255);

  // Red goes in the low byte, so (1, 2, 3) packs as 0x030201.
  EXPECT_EQ(GR_Color_From_RGB(1, 2, 3), 0x030201u);
  // The colour's own top byte is replaced, not combined.
  EXPECT_EQ(GR_Color_With_Alpha(0xAA123456, 0x80), 0x80123456u);
  EXPECT_EQ(GR_Color_Lerp(0, 0xFFFFFF, 0.5f), 0x808080u);  // 127.5 rounds to even 128
  EXPECT_EQ(GR_Color_Lerp(0x0000FF, 0xFF0000, 0.0f), 0x0000FFu);

  gl.Reset();
  GR_Draw_Clear(0x0000FF);  // red with alpha 0
  EXPECT_TRUE(gl.Has("ClearColor 1 0 0 0"));
  GR_Draw_Clear_Alpha(0x0000FF, 0.5f);
  // The 0.5 alpha passes through the byte first: 127 / 255 = 0.498039.
  EXPECT_TRUE(gl.Has("ClearColor 1 0 0 0.498039"));
}

TEST_F(Primitives, CirclePrecisionAndTable) {
  // The stored precision is rounded down to a multiple of 4 and kept within 4..64: 6 and 5 give 4,
  // 30 gives 28, 63 gives 60, 65 gives 64, and 3 and -9 give 4.
  const std::pair<int, int> cases[] = {{3, 4}, {6, 4}, {65, 64}, {64, 64}, {30, 28}, {63, 60}, {5, 4}, {-9, 4}};
  for (auto [given, stored] : cases) {
    GR_Draw_Set_Circle_Precision(given);
    EXPECT_EQ(g_CirclePrecision, stored) << given;
  }
  GR_Draw_Set_Circle_Precision(24);
  // With 24 steps, entry 6 is a quarter turn and entry 24 comes back to entry 0's values, closing
  // the loop.
  EXPECT_EQ(g_CircleCos[0], 1.0f);
  EXPECT_EQ(g_CircleSin[0], 0.0f);
  EXPECT_NEAR(g_CircleCos[6], 0.0f, 1e-6);
  EXPECT_NEAR(g_CircleSin[6], 1.0f, 1e-6);  // a quarter turn: down on a y-down screen
  EXPECT_NEAR(g_CircleCos[24], 1.0f, 1e-6);
}

// Each shape: the requests it makes as (GL mode, stride, vertex count).
TEST_F(Primitives, EveryShapeMakesItsRequests) {
  // The counts follow from the shapes. A filled circle or ellipse is 24 triangles of 3 vertices
  // (72), and its outline is 24 segments plus the closing point (25). A rectangle outline is a
  // closed strip of 5 plus its 4 corners as points, and a button's 12 vertices are 4 triangles.
  // Zero-length wide lines and arrows make no request at all.
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::vector<std::tuple<GLenum, int, size_t>> requests;
  };
  const Case cases[] = {
      {"point", [] { GR_Draw_Point(1, 2); }, {{GL_POINTS, 16, 1}}},
      {"line", [] { GR_Draw_Line_Color(0, 0, 5, 5, 1, 2); }, {{GL_LINES, 16, 2}}},
      {"wide line", [] { GR_Draw_Line_Width(0, 0, 10, 0, 4); }, {{GL_TRIANGLE_FAN, 16, 4}}},
      {"zero-length wide line", [] { GR_Draw_Line_Width(3, 3, 3, 3, 4); }, {}},
      {"triangle outline", [] { GR_Draw_Triangle(0, 0, 1, 0, 0, 1, true); }, {{GL_LINE_STRIP, 24, 4}}},
      {"triangle", [] { GR_Draw_Triangle(0, 0, 1, 0, 0, 1, false); }, {{GL_TRIANGLES, 24, 3}}},
      {"rectangle outline", [] { GR_Draw_Rectangle(0, 0, 4, 4, true); }, {{GL_LINE_STRIP, 24, 5}, {GL_POINTS, 24, 4}}},
      {"rectangle", [] { GR_Draw_Rectangle(0, 0, 4, 4, false); }, {{GL_TRIANGLES, 24, 6}}},
      {"colour rectangle", [] { GR_Draw_Rectangle_Color(0, 0, 4, 4, 1, 2, 3, 4, false); }, {{GL_TRIANGLE_FAN, 24, 5}}},
      {"colour rectangle outline", [] { GR_Draw_Rectangle_Color(0, 0, 4, 4, 1, 2, 3, 4, true); },
       {{GL_LINE_STRIP, 24, 5}}},
      {"circle", [] { GR_Draw_Circle(10, 10, 5, false); }, {{GL_TRIANGLES, 24, 72}}},
      {"circle outline", [] { GR_Draw_Circle(10, 10, 5, true); }, {{GL_LINE_STRIP, 24, 25}}},
      {"ellipse", [] { GR_Draw_Ellipse_Color(0, 0, 20, 10, 1, 2, false); }, {{GL_TRIANGLES, 24, 72}}},
      {"rounded rectangle", [] { GR_Draw_RoundRect(0, 0, 40, 20, 10, 10, false); }, {{GL_TRIANGLE_FAN, 24, 30}}},
      {"rounded rectangle outline", [] { GR_Draw_RoundRect(0, 0, 40, 20, 10, 10, true); },
       {{GL_LINE_STRIP, 24, 30}}},
      {"arrow", [] { GR_Draw_Arrow(0, 0, 10, 0, 4); }, {{GL_LINES, 16, 2}, {GL_TRIANGLES, 24, 3}}},
      {"zero-length arrow", [] { GR_Draw_Arrow(2, 2, 2, 2, 4); }, {}},
      // The button's two bevel triangles and its face share one request.
      {"button", [] { GR_Draw_Button(0, 0, 20, 10, true); }, {{GL_TRIANGLES, 24, 12}}},
      {"health bar", [] { GR_Draw_Healthbar(0, 0, 100, 10, 40, 1, 2, 3, 4, 0, true, true); },
       {{GL_TRIANGLE_FAN, 24, 5}, {GL_LINE_STRIP, 24, 5}, {GL_TRIANGLE_FAN, 24, 5}, {GL_LINE_STRIP, 24, 5}}},
      {"empty health bar", [] { GR_Draw_Healthbar(0, 0, 100, 10, 0, 1, 2, 3, 4, 0, true, false); },
       {{GL_TRIANGLE_FAN, 24, 5}}},
  };
  for (const Case& c : cases) {
    gl.Reset();
    c.draw();
    auto drawn = Drawn();
    EXPECT_EQ(gl.Count("EnableClientState 32888"), 0) << c.name;  // never textured
    // This is ASSERT, not EXPECT, so the indexing below stays inside both lists.
    ASSERT_EQ(drawn.size(), c.requests.size()) << c.name;
    for (size_t i = 0; i < drawn.size(); ++i) {
      auto [mode, stride, count] = c.requests[i];
      EXPECT_EQ(drawn[i].mode, mode) << c.name << " request " << i;
      EXPECT_EQ(drawn[i].stride, stride) << c.name << " request " << i;
      EXPECT_EQ(drawn[i].Count(), count) << c.name << " request " << i;
    }
  }
}

TEST_F(Primitives, VerticesOfLinesRectanglesAndArrows) {
  // Every vertex's z takes this depth.
  g_DrawDepth = 7;
  GR_Draw_Set_Color(0x00FF00);
  GR_Draw_Set_Alpha(0.5f);
  // A 4-wide line along x becomes a quad reaching 2 to either side. The start colour goes on the
  // two start vertices and the end colour on the end ones, each with alpha 0x7F; the current
  // colour is not used.
  GR_Draw_Line_Width_Color(0, 0, 10, 0, 4, 0x0000FF, 0xFF0000);
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  using P = std::vector<std::pair<float, float>>;
  EXPECT_EQ(Points(d[0]), (P{{0, 2}, {10, 2}, {10, -2}, {0, -2}}));
  EXPECT_EQ(d[0].colour[0].colour, 0x7F0000FFu);
  EXPECT_EQ(d[0].colour[1].colour, 0x7FFF0000u);
  EXPECT_EQ(d[0].colour[3].colour, 0x7F0000FFu);
  EXPECT_EQ(d[0].colour[0].z, 7.0f);

  // Whole right and bottom edges move out by 0.01; others stay.
  GR_Draw_Rectangle_Color(10, 10, 0, 0, 1, 2, 3, 4, false);
  d = Drawn();
  // Corners given as (10,10)-(0,0) are put in order, and the fan closes on its first vertex.
  // Corner colours 1 to 4 go round in the same order, then colour 1 again.
  EXPECT_EQ(Points(d[0]), (P{{0, 0}, {10.01f, 0}, {10.01f, 10.01f}, {0, 10.01f}, {0, 0}}));
  const uint32_t corners[] = {0x7F000001, 0x7F000002, 0x7F000003, 0x7F000004, 0x7F000001};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d[0].v2d[size_t(i)].colour, corners[i]);
  GR_Draw_Rectangle_Color(0, 0, 10.5f, 10.5f, 1, 2, 3, 4, false);
  d = Drawn();
  EXPECT_EQ(Points(d[0])[2], std::make_pair(10.5f, 10.5f));

  // The outline takes no 0.01 shift. It is a closed strip of five plus the four corners as points,
  // in the current colour with alpha 0x7F.
  GR_Draw_Rectangle(4, 4, 0, 0, true);
  d = Drawn();
  EXPECT_EQ(Points(d[0]), (P{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}));
  EXPECT_EQ(Points(d[1]), (P{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  EXPECT_EQ(d[1].v2d[0].colour, 0x7F00FF00u);

  // A head length of 6 puts the head's base at 30 - 6 = 24, with half-width 6 / 3 = 2.
  GR_Draw_Arrow(0, 0, 30, 0, 6);
  d = Drawn();
  EXPECT_EQ(Points(d[0]), (P{{0, 0}, {30, 0}}));
  EXPECT_EQ(Points(d[1]), (P{{24, 2}, {30, 0}, {24, -2}}));
  GR_Draw_Arrow(0, 0, 3, 0, 6);  // the head is no longer than the arrow
  d = Drawn();
  // The head shrinks to the arrow's length of 3: base at 0, half-width 3 / 3 = 1.
  EXPECT_EQ(Points(d[1]), (P{{0, 1}, {3, 0}, {0, -1}}));

  // With false, the bevel triangles come first (vertices 0-5), then the face inset by 2 from
  // (0,0)-(20,10) (vertices 6-11).
  GR_Draw_Button(0, 0, 20, 10, false);
  d = Drawn();
  ASSERT_EQ(d[0].v2d.size(), 12u);
  EXPECT_EQ(d[0].v2d[0].colour, 0x7F808080u);  // pressed: the top-left bevel is dark
  EXPECT_EQ(d[0].v2d[3].colour, 0x7FFFFFFFu);
  EXPECT_EQ(Points(d[0])[6], std::make_pair(2.0f, 2.0f));
  EXPECT_EQ(Points(d[0])[8], std::make_pair(18.0f, 8.0f));
}

TEST_F(Primitives, EllipsesAndRoundedRectangles) {
  // Vertex 0 is the centre in the first colour, and each rim vertex has the second colour, both
  // with alpha 0xFF.
  GR_Draw_Ellipse_Color(0, 0, 20, 10, 0x111111, 0x222222, false);
  auto d = Drawn();
  const auto& v = d[0].v2d;
  EXPECT_EQ(std::make_pair(v[0].x, v[0].y), std::make_pair(10.0f, 5.0f));  // centre
  EXPECT_EQ(v[0].colour, 0xFF111111u);
  EXPECT_EQ(std::make_pair(v[1].x, v[1].y), std::make_pair(20.0f, 5.0f));  // point 0 is the rightmost
  EXPECT_EQ(v[1].colour, 0xFF222222u);
  EXPECT_GT(v[2].y, 5.0f);  // then clockwise on a y-down screen
  EXPECT_NEAR(v[71].x, 20.0f, 1e-4);  // the last entry repeats the first up to rounding
  EXPECT_NEAR(v[71].y, 5.0f, 1e-4);

  // Corners as large as the box: the ellipse inscribed in it.
  GR_Draw_RoundRect_Color(0, 0, 40.5f, 20.5f, 100, 100, 0x111111, 0x222222, false);
  d = Drawn();
  const auto& r = d[0].v2d;
  // A fan of the centre plus 29 rim points, the last equal to the first. The box's edges are not
  // whole, so there is no 0.01 shift, and the ellipse has centre (20.25, 10.25) with radii 20.25
  // and 10.25, checked below as a normalised distance of 1.
  ASSERT_EQ(r.size(), 30u);
  EXPECT_EQ(r[0].colour, 0xFF111111u);
  EXPECT_FLOAT_EQ(r[0].x, 20.25f);
  for (size_t i = 1; i < r.size(); ++i) {
    float nx = (r[i].x - 20.25f) / 20.25f, ny = (r[i].y - 10.25f) / 10.25f;
    EXPECT_NEAR(nx * nx + ny * ny, 1.0f, 1e-4) << i;
    EXPECT_EQ(r[i].colour, 0xFF222222u);
    EXPECT_EQ(r[i].u, 0.0f);
  }
  EXPECT_EQ(std::make_pair(r[29].x, r[29].y), std::make_pair(r[1].x, r[1].y));  // closed

  // Small corners: four arcs around the inner box; the outline never
  // touches the centre.
  GR_Draw_RoundRect(0, 0, 40, 20, 10, 10, true);
  d = Drawn();
  const auto& o = d[0].v2d;
  // In the outline the centre slot holds the first rim point instead, which keeps the strip off
  // the centre.
  EXPECT_EQ(std::make_pair(o[0].x, o[0].y), std::make_pair(o[1].x, o[1].y));
  EXPECT_NEAR(o[1].x, 40.01f, 1e-4);  // arc 0 around (35.01, 15.01) with radius 5
  EXPECT_NEAR(o[1].y, 15.01f, 1e-4);
  EXPECT_NEAR(o[7].y, 20.01f, 1e-4);  // entry q: the bottom of that arc
}

// 150 gives the full bar in the max colour, 50 the mid colour exactly, and 25 halfway from min to
// mid. Direction 0 fills from the left, 1 from the right (75 to 100), 2 from the top down to 2.5,
// and 3 from 7.5 to the bottom. 2.5 and 7.5 are not whole, so those edges get no 0.01 shift.
TEST_F(Primitives, HealthBarColoursAndDirections) {
  struct Case {
    float amount;
    int direction;
    std::pair<float, float> tl, br;
    uint32_t colour;
  };
  // min 0x000000, mid 0x0000FF, max 0x00FF00 on the box (0, 0)-(100, 10).
  const Case cases[] = {
      {150, 0, {0, 0}, {100.01f, 10.01f}, 0xFF00FF00},  // full, in the max colour
      {50, 0, {0, 0}, {50.01f, 10.01f}, 0xFF0000FF},    // the mid colour exactly
      {25, 0, {0, 0}, {25.01f, 10.01f}, 0xFF000080},    // halfway from min to mid (127.5 -> 128)
      {25, 1, {75, 0}, {100.01f, 10.01f}, 0xFF000080},
      {25, 2, {0, 0}, {100.01f, 2.5f}, 0xFF000080},
      {25, 3, {0, 7.5f}, {100.01f, 10.01f}, 0xFF000080},
      {25, 9, {0, 0}, {25.01f, 10.01f}, 0xFF000080},  // unknown directions fill from the left
  };
  for (const Case& c : cases) {
    // Both flags are false, so the fill is the only request.
    GR_Draw_Healthbar(0, 0, 100, 10, c.amount, 0x333333, 0x000000, 0x0000FF, 0x00FF00, c.direction, false, false);
    auto d = Drawn();
    ASSERT_EQ(d.size(), 1u) << c.amount;
    auto p = Points(d[0]);
    EXPECT_EQ(p[0], c.tl) << c.amount << " " << c.direction;
    EXPECT_EQ(p[2], c.br) << c.amount << " " << c.direction;
    EXPECT_EQ(d[0].v2d[0].colour, c.colour) << c.amount;
  }
  // A negative amount draws nothing, even with a border asked for.
  GR_Draw_Healthbar(0, 0, 100, 10, -5, 0x333333, 0, 0, 0, 0, false, true);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(Primitives, UserPrimitiveCollectsAtMost1001Vertices) {
  GR_Draw_Primitive_Begin(PR_LINESTRIP, -1);
  // 1002 vertices are offered, but only the first 1001 are kept, so the last kept x is 1000.
  for (int i = 0; i < 1002; ++i) GR_Draw_Vertex(float(i), 0);
  EXPECT_EQ(GR_Draw_Primitive_Count(), 1001);
  GR_Draw_Primitive_End();
  GR_Draw_Primitive_End();  // the collection stays until the next begin
  auto d = Drawn();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].v2d.size(), 1001u);
  EXPECT_EQ(d[1].v2d.back().x, 1000.0f);

  GR_Draw_Primitive_Begin(PR_TRIANGLELIST, -1);
  // A vertex alpha of 0.5 gives byte 0x7F, and 2.0 below clamps to 0xFF.
  GR_Draw_Vertex_Color(1, 2, 0x0000FF, 0.5f);
  GR_Draw_Vertex_Texture(3, 4, 0.25f, 0.75f);  // no page: stored as given
  GR_Draw_Vertex_Texture_Color(5, 6, 1, 1, 0x00FF00, 2.0f);
  GR_Draw_Primitive_End();
  d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].v2d[0].colour, 0x7F0000FFu);
  EXPECT_EQ(d[0].v2d[1].u, 0.25f);
  EXPECT_EQ(d[0].v2d[1].v, 0.75f);
  EXPECT_EQ(d[0].v2d[2].colour, 0xFF00FF00u);

  // 0, 7 and -1 are not accepted kinds, so they draw nothing.
  for (int kind : {0, 7, -1}) {
    GR_Draw_Primitive_Begin(kind, -1);
    GR_Draw_Vertex(0, 0);
    GR_Draw_Primitive_End();
    EXPECT_TRUE(Drawn().empty()) << kind;
  }
}

TEST_F(Primitives, UserPrimitiveTexturesAreIdsOrPageHandles) {
  static uint32_t pixels[100 * 50] = {};
  const int id = GR_Texture_Create_From_Pixels(100, 50, pixels, sizeof pixels);  // on a 128 x 64 texture
  ASSERT_GE(id, 0);
  TPageEntry* page = TPage_Create();
  *page = {10, 20, 40, 30, 0, 0, 40, 30, 40, 30, static_cast<int16_t>(id)};

  GR_Draw_Primitive_Begin(PR_TRIANGLELIST, id);  // a texture id: coordinates as given
  GR_Draw_Vertex_Texture(0, 0, 0.5f, 0.25f);
  GR_Draw_Primitive_End();
  auto d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(gl.lastDraw.texcoord);
  EXPECT_EQ(d[0].v2d[0].u, 0.5f);

  GR_Draw_Primitive_Begin(PR_TRIANGLELIST, TPage_Handle(page));  // 0..1 spans the page rectangle
  GR_Draw_Vertex_Texture(0, 0, 1, 0.5f);
  GR_Draw_Vertex_Texture_Color(0, 0, 0, 0, 0xFFFFFF, 1);
  GR_Draw_Primitive_End();
  d = Drawn();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(gl.lastDraw.texcoord);
  // u 1 maps to the page's right edge, 10 + 40 texels across a 128-wide texture; v 0.5 maps to 20
  // + 30 / 2 = 35 of 64.
  EXPECT_FLOAT_EQ(d[0].v2d[0].u, (10 + 40) / 128.0f);
  EXPECT_FLOAT_EQ(d[0].v2d[0].v, (20 + 15) / 64.0f);
  // u 0 maps to the page's left edge, 10.
  EXPECT_FLOAT_EQ(d[0].v2d[1].u, 10 / 128.0f);

  // Anything else is no texture: drawn untextured, never read as an address.
  for (int other : {-1, 12345, TPage_Handle(page) + 1000}) {
    GR_Draw_Primitive_Begin(PR_TRIANGLELIST, other);
    GR_Draw_Vertex_Texture(0, 0, 0.5f, 0.5f);
    GR_Draw_Primitive_End();
    d = Drawn();
    ASSERT_EQ(d.size(), 1u) << other;
    EXPECT_FALSE(gl.lastDraw.texcoord) << other;
    EXPECT_EQ(d[0].v2d[0].u, 0.5f) << other;
  }
  TPage_Free(page);
  GR_Texture_Free(id);
}

}  // namespace
