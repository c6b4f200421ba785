// Immediate 2D drawing into the vertex batch (see Graphics_Draw.h).
#include "Graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "Base/Color.h"
#include "Graphics/Graphics_Services.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Numbers.h"

// Each side starts a billion room units out, so until the room drawing sets the region no sprite
// lies wholly outside it.
DrawRegion g_DrawRegion = {-1000000000, -1000000000, 1000000000, 1000000000};
// Matches the precision GR_Draw_Init sets; the cosine and sine tables stay zero until
// GR_Draw_Set_Circle_Precision fills them.
int32_t g_CirclePrecision = 24;

namespace {

// The steps of a room transition (transition_steps), at least 1.
int32_t s_TransitionSteps = 80;

}  // namespace

int GR_Transition_Get_Steps() { return s_TransitionSteps; }
// Any count of zero or below is stored as 1, so -5 and 0 both give one step.
void GR_Transition_Set_Steps(int steps) { s_TransitionSteps = steps <= 0 ? 1 : steps; }
// Entries 0..n of the unit circle, where n is the precision and at most 64; entry n is the angle 2
// pi again, so outlines can close and the filled ellipse can read entry i + 1 for its last wedge.
float g_CircleCos[65];
float g_CircleSin[65];

namespace {

// State of the single user primitive being built: Begin resets it, the vertex calls append to it
// and End copies it into the batch.
int32_t g_PrimitiveKind = 0;
int32_t g_PrimitiveTexture = -1;
int32_t g_PrimitiveCount = 0;
bool g_PrimitiveHasPage = false;
// The image's rectangle on its texture page, in pixels; used only while g_PrimitiveHasPage is set.
float g_PrimitivePageX = 0, g_PrimitivePageY = 0;
float g_PrimitivePageTargetWidth = 0, g_PrimitivePageTargetHeight = 0;
// The page texture's size, which MapToPage divides by; Begin never leaves either at zero.
float g_PrimitivePageWidth = 1, g_PrimitivePageHeight = 1;
Vertex2D g_PrimitiveVertices[kMaxPrimitiveVertices];

// Swaps the colour's top byte for the draw alpha, e.g. 0x12FF0000 with alpha 128 gives 0x80FF0000.
uint32_t WithDrawAlpha(uint32_t colour) { return (colour & 0xFFFFFF) | (uint32_t(g_DrawAlpha & 0xFF) << 24); }

// 16 bytes fits VertexColour's x, y, z and colour, and 24 bytes fits Vertex2D's u, v, colour, x, y
// and z; both pass no texture.
VertexColour* ColourVerts(int kind, int count) {
  return static_cast<VertexColour*>(Graphics::AllocVerts(kind, nullptr, 16, count));
}
Vertex2D* Verts2D(int kind, int count) {
  return static_cast<Vertex2D*>(Graphics::AllocVerts(kind, nullptr, 24, count));
}

void Put(VertexColour* v, float x, float y, uint32_t colour) { *v = {x, y, g_DrawDepth, colour}; }
// u and v are 0 because the shapes here are drawn untextured.
void Put(Vertex2D* v, float x, float y, uint32_t colour) { *v = {0, 0, colour, x, y, g_DrawDepth}; }

// Whole values such as 10.0 count; 10.5 does not. Used to nudge right and bottom edges out by
// 0.01.
bool IsWhole(float v) { return std::floor(v) == v; }

// One request of the points in one colour.
void Points2D(int kind, std::initializer_list<std::pair<float, float>> points, uint32_t colour) {
  Vertex2D* v = Verts2D(kind, static_cast<int>(points.size()));
  for (auto [x, y] : points) Put(v++, x, y, colour);
}

// The six-vertex filled rectangle: (L, T), (R, T), (R, B), (R, B), (L, B),
// (L, T).
void FilledBox(float l, float t, float r, float b, uint32_t colour) {
  // Two triangles sharing the diagonal from (L, T) to (R, B).
  Points2D(PR_TRIANGLELIST, {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}}, colour);
}

// A quad whose two long sides sit half the width either side of the line, built from the line's
// unit direction turned a quarter; a zero-length line draws nothing, which also keeps the division
// defined.
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
  float dx = x2 - x1, dy = y2 - y1;
  float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  // Example: (0,0) to (10,0), width 4, gives hx = 2 and hy = 0, so the fan runs (0,2), (10,2),
  // (10,-2), (0,-2).
  float hx = dx * width * 0.5f / length;
  float hy = dy * width * 0.5f / length;
  VertexColour* v = ColourVerts(PR_TRIANGLEFAN, 4);
  Put(v + 0, x1 - hy, y1 + hx, c1);
  Put(v + 1, x2 - hy, y2 + hx, c2);
  Put(v + 2, x2 + hy, y2 - hx, c2);
  Put(v + 3, x1 + hy, y1 - hx, c1);
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline) {
  if (outline) {
    // The strip repeats the first vertex so the outline closes.
    Vertex2D* v = Verts2D(PR_LINESTRIP, 4);
    Put(v + 0, x1, y1, c1);
    Put(v + 1, x2, y2, c2);
    Put(v + 2, x3, y3, c3);
    Put(v + 3, x1, y1, c1);
  } else {
    Vertex2D* v = Verts2D(PR_TRIANGLELIST, 3);
    Put(v + 0, x1, y1, c1);
    Put(v + 1, x2, y2, c2);
    Put(v + 2, x3, y3, c3);
  }
}

void AddPrimitiveVertex(float x, float y, float u, float v, uint32_t colour) {
  // Vertices past kMaxPrimitiveVertices are dropped without notice; the count stops at that limit.
  if (g_PrimitiveCount > kMaxPrimitiveVertices - 1) return;
  g_PrimitiveVertices[g_PrimitiveCount++] = {u, v, colour, x, y, g_DrawDepth};
}

// Maps 0..1 texture coordinates onto the page rectangle when the primitive
// was given a page entry.
void MapToPage(float* u, float* v) {
  // Example: page x 32, target width 64 and a 256-wide page texture turn u = 0.5 into (32 + 32) /
  // 256 = 0.25.
  if (!g_PrimitiveHasPage) return;
  *u = (g_PrimitivePageX + *u * g_PrimitivePageTargetWidth) / g_PrimitivePageWidth;
  *v = (g_PrimitivePageY + *v * g_PrimitivePageTargetHeight) / g_PrimitivePageHeight;
}

}  // namespace

// --- Colour state ------------------------------------------------------------

void GR_Draw_Set_Color(uint32_t colour) { g_DrawColour = WithDrawAlpha(colour); }

// Example: 0.5 gives 127, since 127.5 is truncated.
int GR_Alpha_To_Byte(float alpha) {
  if (alpha > 1) return 255;
  if (!(alpha >= 0)) return 0;  // below 0, or not a number
  return int(alpha * 255.0f);
}

void GR_Draw_Set_Alpha(float alpha) {
  // The new alpha goes into the current colour word at once, so the getters and the next shape see
  // it.
  g_DrawAlpha = GR_Alpha_To_Byte(alpha);
  g_DrawColour = WithDrawAlpha(g_DrawColour);
}

uint32_t GR_Draw_Get_Color() { return g_DrawColour; }
// Reads back the stored byte, so after setting 0.5 this returns 127 / 255, about 0.498.
float GR_Draw_Get_Alpha() { return float(g_DrawAlpha) / 255.0f; }
int GR_Draw_Get_Red() { return int(g_DrawColour & 0xFF); }
int GR_Draw_Get_Green() { return int((g_DrawColour >> 8) & 0xFF); }
int GR_Draw_Get_Blue() { return int((g_DrawColour >> 16) & 0xFF); }

// Each channel is masked to a byte, so 256 becomes 0; (255, 128, 0) gives 0x0080FF.
uint32_t GR_Color_From_RGB(int red, int green, int blue) {
  return uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
}

uint32_t GR_Color_With_Alpha(uint32_t colour, int alphaByte) {
  return (colour & 0xFFFFFF) | (uint32_t(alphaByte & 0xFF) << 24);
}

uint32_t GR_Color_Lerp(uint32_t a, uint32_t b, float t) {
  // Both alpha bytes are masked off before MergeColor mixes them.
  return uint32_t(MergeColor(int32_t(a & 0xFFFFFF), int32_t(b & 0xFFFFFF), t));
}

// The same clear as at device start-up, with only the colour changed.
void GR_Draw_Clear(uint32_t colour) { Graphics::Clear(colour, 1.0f, 0, 7); }

void GR_Draw_Clear_Alpha(uint32_t colour, float alpha) {
  // The alpha byte is ORed into bits 24..31 of the given colour, e.g. 0x0000FF with alpha 1 clears
  // with 0xFF0000FF.
  GR_Draw_Clear(colour | uint32_t(GR_Alpha_To_Byte(alpha)) << 24);
}

// The precision is clamped to 4..64 and otherwise rounded down to a multiple of 4, since the
// rounded rectangle splits the circle into quarters: 30 becomes 28, 65 becomes 64, 3 becomes 4.
void GR_Draw_Set_Circle_Precision(int n) {
  if (n > 64) {
    n = 64;
  } else if (n < 4) {
    n = 4;
  } else {
    n &= ~3;
  }
  g_CirclePrecision = n;
  for (int i = 0; i <= n; ++i) {
    float angle = float(2 * i) * 3.1415927f / float(n);
    g_CircleCos[i] = std::cos(angle);
    g_CircleSin[i] = std::sin(angle);
  }
  g_CircleCos[0] = 1.0f;
  g_CircleSin[0] = 0.0f;
}

// Also discards any primitive left open, since the count is reset.
void GR_Draw_Init() {
  g_DrawAlpha = 255;
  g_DrawColour = 0xFF000000;
  g_PrimitiveKind = 0;
  g_PrimitiveTexture = -1;
  g_PrimitiveCount = 0;
  g_PrimitiveHasPage = false;
  GR_Draw_Set_Circle_Precision(24);
}

// --- Shapes ------------------------------------------------------------------

void GR_Draw_Point(float x, float y) { Put(ColourVerts(PR_POINTLIST, 1), x, y, g_DrawColour); }

void GR_Draw_Point_Color(float x, float y, uint32_t c) { Put(ColourVerts(PR_POINTLIST, 1), x, y, WithDrawAlpha(c)); }

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
  VertexColour* v = ColourVerts(PR_LINELIST, 2);
  Put(v + 0, x1, y1, g_DrawColour);
  Put(v + 1, x2, y2, g_DrawColour);
}

void GR_Draw_Line_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
  VertexColour* v = ColourVerts(PR_LINELIST, 2);
  Put(v + 0, x1, y1, WithDrawAlpha(c1));
  Put(v + 1, x2, y2, WithDrawAlpha(c2));
}

void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width) {
  WideLine(x1, y1, x2, y2, width, g_DrawColour, g_DrawColour);
}

void GR_Draw_Line_Width_Color(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
  WideLine(x1, y1, x2, y2, width, WithDrawAlpha(c1), WithDrawAlpha(c2));
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, g_DrawColour, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_Triangle_Color(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                            uint32_t c3, bool outline) {
  Triangle(x1, y1, x2, y2, x3, y3, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), outline);
}

void GR_Draw_Shaded_Triangle(uint32_t c1, uint32_t c2, uint32_t c3, float x1, float y1, float x2, float y2, float x3,
                             float y3) {
  Triangle(x1, y1, x2, y2, x3, y3, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3), false);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
  float l = std::min(x1, x2), r = std::max(x1, x2);
  float t = std::min(y1, y2), b = std::max(y1, y2);
  if (!outline) {
    FilledBox(l, t, r, b, g_DrawColour);
    return;
  }
  // The strip ends on its first corner to close the outline.
  Points2D(PR_LINESTRIP, {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}, g_DrawColour);
  // The corners again as points, so that the strip's end pixels are set.
  Points2D(PR_POINTLIST, {{l, t}, {r, t}, {r, b}, {l, b}}, g_DrawColour);
}

void GR_Draw_Rectangle_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, bool outline) {
  float l = std::min(x1, x2), r = std::max(x1, x2);
  float t = std::min(y1, y2), b = std::max(y1, y2);
  // Example: a right edge of 10 becomes 10.01, while 10.5 is left as it is.
  if (IsWhole(r)) r += 0.01f;
  if (IsWhole(b)) b += 0.01f;
  // Corners c1 to c4 run top-left, top-right, bottom-right, bottom-left; the fifth vertex repeats
  // the first, so the filled fan's last triangle has no area and the outline closes.
  Vertex2D* v = Verts2D(outline ? PR_LINESTRIP : PR_TRIANGLEFAN, 5);
  Put(v + 0, l, t, WithDrawAlpha(c1));
  Put(v + 1, r, t, WithDrawAlpha(c2));
  Put(v + 2, r, b, WithDrawAlpha(c3));
  Put(v + 3, l, b, WithDrawAlpha(c4));
  Put(v + 4, l, t, WithDrawAlpha(c1));
}

// Centre and radii come from the box, and fabs makes either corner order work.
void GR_Draw_Ellipse_Vertices(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
  float cx = (x1 + x2) / 2, rx = std::fabs(x1 - x2) / 2;
  float cy = (y1 + y2) / 2, ry = std::fabs(y1 - y2) / 2;
  int n = g_CirclePrecision;
  if (outline) {
    Vertex2D* v = Verts2D(PR_LINESTRIP, n + 1);
    for (int i = 0; i <= n; ++i) Put(v + i, cx + rx * g_CircleCos[i], cy + ry * g_CircleSin[i], edge);
    return;
  }
  // One wedge from the centre per segment, so precision 24 gives 72 vertices and the colour fades
  // from centre to edge.
  Vertex2D* v = Verts2D(PR_TRIANGLELIST, 3 * n);
  for (int i = 0; i < n; ++i, v += 3) {
    Put(v + 0, cx, cy, centre);
    Put(v + 1, cx + rx * g_CircleCos[i], cy + ry * g_CircleSin[i], edge);
    Put(v + 2, cx + rx * g_CircleCos[i + 1], cy + ry * g_CircleSin[i + 1], edge);
  }
}

void GR_Draw_Circle(float x, float y, float r, bool outline) {
  GR_Draw_Ellipse_Vertices(x - r, y - r, x + r, y + r, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_Circle_Color(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline) {
  GR_Draw_Ellipse_Vertices(x - r, y - r, x + r, y + r, WithDrawAlpha(c1), WithDrawAlpha(c2), outline);
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
  GR_Draw_Ellipse_Vertices(x1, y1, x2, y2, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_Ellipse_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline) {
  GR_Draw_Ellipse_Vertices(x1, y1, x2, y2, WithDrawAlpha(c1), WithDrawAlpha(c2), outline);
}

void GR_Draw_RoundRect_Vertices(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                                uint32_t centre, uint32_t edge, bool outline) {
  // n + 6 vertices: the centre, four arcs of q + 1 entries each (n + 4 in all) and one closing
  // copy.
  int n = g_CirclePrecision, q = n / 4;
  Vertex2D* v = Verts2D(outline ? PR_LINESTRIP : PR_TRIANGLEFAN, n + 6);
  float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  Put(v, cx, cy, centre);
  // Corner sizes are capped at the box's width and height; hx and hy are the offsets from the box
  // centre to each arc's centre.
  float cw = std::min(cornerWidth, std::fabs(x2 - x1));
  float ch = std::min(cornerHeight, std::fabs(y2 - y1));
  float hx = std::fabs(x2 - x1) / 2 - cw / 2;
  float hy = std::fabs(y2 - y1) / 2 - ch / 2;
  // The four corner arcs, each with both of its end entries, clockwise on
  // screen from the bottom right.
  const float arcX[4] = {cx + hx, cx - hx, cx - hx, cx + hx};
  // Example: box 0..100 by 0..50 with 20 by 20 corners gives cx 50, cy 25, hx 40, hy 15, so arc 0
  // is centred at (90, 40) with radius 10 and reaches the box's right and bottom edges.
  const float arcY[4] = {cy + hy, cy + hy, cy - hy, cy - hy};
  int k = 1;
  for (int arc = 0; arc < 4; ++arc) {
    // Neighbouring arcs both hold the boundary angle but around different centres, so the straight
    // sides come from the gap between one arc's last entry and the next arc's first.
    for (int i = arc * q; i <= (arc + 1) * q; ++i)
      Put(v + k++, arcX[arc] + cw / 2 * g_CircleCos[i], arcY[arc] + ch / 2 * g_CircleSin[i], edge);
  }
  v[k] = v[1];  // closes the shape
  if (outline) v[0] = v[1];  // the strip starts on the edge, never at the centre
}

namespace {
// Orders the corners and moves a right or bottom edge that is a whole number
// out by 0.01, as the colour rectangle does.
void RoundRect(float x1, float y1, float x2, float y2, float cw, float ch, uint32_t centre, uint32_t edge,
               bool outline) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (IsWhole(x2)) x2 += 0.01f;
  if (IsWhole(y2)) y2 += 0.01f;
  GR_Draw_RoundRect_Vertices(x1, y1, x2, y2, cw, ch, centre, edge, outline);
}
}  // namespace

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline) {
  RoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_RoundRect_Color(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             uint32_t c1, uint32_t c2, bool outline) {
  RoundRect(x1, y1, x2, y2, cornerWidth, cornerHeight, WithDrawAlpha(c1), WithDrawAlpha(c2), outline);
}

// A zero-length arrow draws nothing.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
  float dx = x2 - x1, dy = y2 - y1;
  float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  GR_Draw_Line(x1, y1, x2, y2);
  float s = std::min(size, length);
  // The head's tip is the end point; its base lies s back along the line, with half-width s / 3
  // across it, and s never exceeds the length.
  float wx = dx * s / length, wy = dy * s / length;
  // Example: (0,0) to (100,0) with size 12 gives the head (88, 4), (100, 0), (88, -4).
  Points2D(PR_TRIANGLELIST, {{x2 - wx - wy / 3, y2 - wy + wx / 3}, {x2, y2}, {x2 - wx + wy / 3, y2 - wy - wx / 3}},
           g_DrawColour);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
  uint32_t light = up ? 0xFFFFFF : 0x808080;
  uint32_t dark = up ? 0x808080 : 0xFFFFFF;
  // The top-left half takes the light shade and the bottom-right half the dark one, swapped when
  // the button is down; both take the draw alpha.
  GR_Draw_Shaded_Triangle(light, light, light, x1, y1, x2, y1, x1, y2);
  GR_Draw_Shaded_Triangle(dark, dark, dark, x1, y2, x2, y1, x2, y2);
  // The face is inset by 2 on each side; min and max keep its corners ordered when the box is
  // narrower than 4.
  FilledBox(std::min(x1 + 2, x2 - 2), std::min(y1 + 2, y2 - 2), std::max(x1 + 2, x2 - 2), std::max(y1 + 2, y2 - 2),
            g_DrawColour);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder) {
  if (showBack) {
    GR_Draw_Rectangle_Color(x1, y1, x2, y2, back, back, back, back, false);
    // The border's colour 0 is black, with the draw alpha.
    if (showBorder) GR_Draw_Rectangle_Color(x1, y1, x2, y2, 0, 0, 0, 0, true);
  }
  // An amount of zero or below shows only the back and border.
  if (amount <= 0) return;
  if (amount > 100) amount = 100;
  float t = amount / 100;
  // Directions: 1 keeps the bar on the right edge, 2 on the top, 3 on the bottom, and any other
  // value on the left.
  switch (direction) {
    case 1: x1 = x2 - t * (x2 - x1); break;
    case 2: y2 = y1 + t * (y2 - y1); break;
    case 3: y1 = y2 - t * (y2 - y1); break;
    default: x2 = x1 + t * (x2 - x1); break;
  }
  // Example: 75 mixes the middle and top colours at 0.5, 25 mixes the low and middle colours at
  // 0.5, and exactly 50 takes the second branch with t = 1.
  uint32_t bar = amount > 50 ? GR_Color_Lerp(midColour, maxColour, (amount - 50) / 50)
                             : GR_Color_Lerp(minColour, midColour, amount / 50);
  GR_Draw_Rectangle_Color(x1, y1, x2, y2, bar, bar, bar, bar, false);
  if (showBorder) GR_Draw_Rectangle_Color(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

// --- User primitives -----------------------------------------------------------

void GR_Draw_Primitive_Begin(int kind, int texture) {
  g_PrimitiveCount = 0;
  g_PrimitiveKind = kind;
  TPageEntry* page = nullptr;
  // The page entry is filled only when the argument names a page; otherwise texture coordinates
  // pass through unmapped.
  g_PrimitiveTexture = GR_Texture_From_Argument(texture, &page);
  g_PrimitiveHasPage = page != nullptr;
  if (page == nullptr) return;
  // Coordinates 0..1 will span the image's rectangle on its page, in the
  // page texture's full size.
  const GLTexture* object = GR_Texture_Get_Object(g_PrimitiveTexture);
  g_PrimitivePageX = page->x;
  g_PrimitivePageY = page->y;
  g_PrimitivePageTargetWidth = page->targetWidth;
  g_PrimitivePageTargetHeight = page->targetHeight;
  // A missing or zero-sized texture counts as 1, so MapToPage never divides by zero.
  g_PrimitivePageWidth = object != nullptr && object->Width() > 0 ? float(object->Width()) : 1.0f;
  g_PrimitivePageHeight = object != nullptr && object->Height() > 0 ? float(object->Height()) : 1.0f;
}

// Untextured vertices take u = v = 0 and the draw colour with its alpha.
void GR_Draw_Vertex(float x, float y) { AddPrimitiveVertex(x, y, 0, 0, g_DrawColour); }

void GR_Draw_Vertex_Color(float x, float y, uint32_t c, float alpha) {
  // Takes the alpha given here, not the draw alpha.
  AddPrimitiveVertex(x, y, 0, 0, GR_Color_With_Alpha(c, GR_Alpha_To_Byte(alpha)));
}

void GR_Draw_Vertex_Texture(float x, float y, float u, float v) {
  MapToPage(&u, &v);
  AddPrimitiveVertex(x, y, u, v, g_DrawColour);
}

void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t c, float alpha) {
  MapToPage(&u, &v);
  AddPrimitiveVertex(x, y, u, v, GR_Color_With_Alpha(c, GR_Alpha_To_Byte(alpha)));
}

void GR_Draw_Primitive_End() {
  // A kind outside the known range submits nothing; neither path resets the count, which only
  // Begin and GR_Draw_Init do.
  if (g_PrimitiveKind < PR_POINTLIST || g_PrimitiveKind > PR_TRIANGLEFAN) return;
  GLTexture* texture = GR_Texture_Get_Object(g_PrimitiveTexture);
  auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(g_PrimitiveKind, texture, 24, g_PrimitiveCount));
  std::copy_n(g_PrimitiveVertices, g_PrimitiveCount, v);
}

// At most kMaxPrimitiveVertices, since further vertices are dropped.
int GR_Draw_Primitive_Count() { return g_PrimitiveCount; }
