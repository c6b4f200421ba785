// 3D primitives and shapes.  Vertices collect in a batch of 1000 (999 for
// triangle lists, a whole number of triangles) and are sent to the engine's
// vertex batch, or to a model's recording while one records itself.  The
// shapes are fixed tessellations: their vertex order, normals and texture
// coordinates are what recorded models replay, so they never change.
#include <cmath>
#include <cstring>

#include "Graphics/Graphics_3D_Draw.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"

namespace {

constexpr float kPi = 3.1415927f;

// All 3D primitives share this one batch: Begin resets it, vertices fill it, and Flush_Batch or
// End sends it.
struct PrimitiveBatch3D {
  int32_t kind = 0;
  // Holds the converted texture argument from Begin.
  int32_t texture = -1;
  // The page-entry rectangle that 0..1 texture coordinates span, copied at
  // the begin so that the entry may go away meanwhile.
  bool hasPage = false;
  float pageX = 0, pageY = 0, pageTargetWidth = 0, pageTargetHeight = 0;
  float pageWidth = 1, pageHeight = 1;  // the page texture's full size
  // The number of vertices that fit before a flush, 0 for an unknown kind.
  int32_t capacity = 0;
  int32_t count = 0;
  // Sized above the largest capacity, 1000.
  Vertex3D vertices[1001];
  // Set only while a model records itself; Send then hands the batch to it.
  GraphicsRecorder* recorder = nullptr;
};

PrimitiveBatch3D s_Batch;

// 999 is 333 whole triangles, so a flush never splits one. 1000 is even, so a line list flushes
// whole lines. Strips and fans carry vertices over a flush instead.
int CapacityOf(int kind) {
  switch (kind) {
    case PR_POINTLIST:
    case PR_LINELIST:
    case PR_LINESTRIP:
    case PR_TRIANGLESTRIP:
    case PR_TRIANGLEFAN:
      return 1000;
    case PR_TRIANGLELIST:
      return 999;
    default:
      // An unknown kind gets 0, so each AddVertex flushes first and Send drops what the batch
      // held; such a primitive draws nothing.
      return 0;
  }
}

// Hands the pending vertices to the recording or the engine's batch.
void Send() {
  // Nothing is sent for a kind outside the known range or for an empty batch. The count is left
  // for the caller to set.
  if (s_Batch.kind < PR_POINTLIST || s_Batch.kind > PR_TRIANGLEFAN || s_Batch.count <= 0) return;
  if (s_Batch.recorder != nullptr) {
    // A recording takes the vertices as they are; its texture is bound later, when it is drawn.
    s_Batch.recorder->AddVertices(s_Batch.kind, s_Batch.count, s_Batch.vertices);
    return;
  }
  // The texture object is looked up at every send, from the index stored at Begin.
  GLTexture* texture = GR_Texture_Get_Object(s_Batch.texture);
  void* out = Graphics::AllocVerts(s_Batch.kind, texture, 36, s_Batch.count);
  memcpy(out, s_Batch.vertices, size_t(s_Batch.count) * sizeof(Vertex3D));
}

void AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour) {
  // Flushing before the store keeps count at or below capacity, and any vertices carried over by a
  // strip or fan flush sit at the front.
  if (s_Batch.count >= s_Batch.capacity) GR_D3D_Flush_Batch();
  if (s_Batch.hasPage) {
    // Maps 0..1 into the page entry's rectangle in whole-texture units: x 64, target width 32,
    // texture width 256 and u 0.5 give (64 + 16) / 256 = 0.3125.
    u = (s_Batch.pageX + u * s_Batch.pageTargetWidth) / s_Batch.pageWidth;
    v = (s_Batch.pageY + v * s_Batch.pageTargetHeight) / s_Batch.pageHeight;
  }
  s_Batch.vertices[s_Batch.count++] = {x, y, z, nx, ny, nz, colour, u, v};
}

uint32_t DrawColour() { return g_DrawColour & ~1u; }
// OwnColour sets the low bit that DrawColour clears, so the two kinds of vertex colour stay apart.
uint32_t OwnColour(int32_t colour, float alpha) {
  return GR_Color_With_Alpha(uint32_t(colour) | 1u, GR_Alpha_To_Byte(alpha));
}

// What every shape does around its pieces: the batch drawn first, texture
// repeat on while the shape is drawn, the former setting back afterwards.
class ShapeScope {
 public:
  // The old repeat setting is saved before it changes. Flushing first keeps vertices already
  // batched under the setting they were added with.
  ShapeScope() : m_Repeat(GR_Texture_Get_Repeat()) {
    Graphics::Flush();
    GR_Texture_Set_Repeat(true);
  }
  // Flushing again sends the shape's own vertices out with repeat on, and then the former setting
  // comes back.
  ~ShapeScope() {
    Graphics::Flush();
    GR_Texture_Set_Repeat(m_Repeat);
  }

 private:
  bool m_Repeat;
};

// One vertex of a shape: it takes the draw colour.
void ShapeVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  GR_D3D_Vertex_Normal_Texture(x, y, z, nx, ny, nz, u, v);
}

// The rim of the round shapes: n + 1 points, the last closing the ring.
struct Rim {
  int n;
  float cx, cy, rx, ry;
  float Cos(int j) const { return cosf(Angle(j)); }
  float Sin(int j) const { return sinf(Angle(j)); }
  // Angle(n) is 2π, so point n lands back on point 0 and closes the ring.
  float Angle(int j) const { return 2.0f * kPi * float(j) / float(n); }
  float X(int j) const { return cx + rx * Cos(j); }
  float Y(int j) const { return cy + ry * Sin(j); }
};

// Steps are held to 3..128: 2 becomes 3 and 200 becomes 128.
int ClampSteps(int steps) { return steps < 3 ? 3 : steps > 128 ? 128 : steps; }

Rim MakeRim(float x1, float y1, float x2, float y2, int steps) {
  // Gives the centre and half-extents of the x1..x2, y1..y2 box. A reversed box gives negative
  // radii, which mirrors the ring.
  return {ClampSteps(steps), (x1 + x2) / 2.0f, (y1 + y2) / 2.0f, (x2 - x1) / 2.0f, (y2 - y1) / 2.0f};
}

// A closed cap at height z: a fan around the centre, the rim walked
// upwards for the top (normal +z) and downwards for the bottom (normal -z).
void Cap(const Rim& rim, float z, int texture, bool top, float v) {
  GR_D3D_Primitive_Begin(PR_TRIANGLEFAN, texture);
  const float nz = top ? 1.0f : -1.0f;
  // Every cap vertex has texture coordinate (0, v), so the whole cap takes a single texture point.
  ShapeVertex(rim.cx, rim.cy, z, 0, 0, nz, 0, v);
  for (int k = 0; k <= rim.n; ++k) {
    const int j = top ? k : rim.n - k;
    ShapeVertex(rim.X(j), rim.Y(j), z, 0, 0, nz, 0, v);
  }
  GR_D3D_Primitive_End();
}

}  // namespace

void GR_D3D_Init_Primitives() {}

// Only model recording sets this. It stays until cleared, so every primitive in between is
// recorded.
void GR_D3D_Set_Recorder(GraphicsRecorder* recorder) { s_Batch.recorder = recorder; }
int GR_D3D_Primitive_Count() { return s_Batch.count; }

void GR_D3D_Primitive_Begin(int kind, int texture) {
  // Pending vertices that were not sent are dropped, so the previous primitive must be ended
  // before the next begins.
  s_Batch.count = 0;
  s_Batch.kind = kind;
  TPageEntry* page = nullptr;
  s_Batch.texture = GR_Texture_From_Argument(texture, &page);
  // A page entry's rectangle is copied now; without one, texture coordinates are used as given.
  s_Batch.hasPage = page != nullptr;
  if (page != nullptr) {
    const GLTexture* object = GR_Texture_Get_Object(s_Batch.texture);
    s_Batch.pageX = page->x;
    s_Batch.pageY = page->y;
    s_Batch.pageTargetWidth = page->targetWidth;
    s_Batch.pageTargetHeight = page->targetHeight;
    // A missing or zero size becomes 1, which keeps the division in AddVertex finite.
    s_Batch.pageWidth = object != nullptr && object->Width() > 0 ? float(object->Width()) : 1.0f;
    s_Batch.pageHeight = object != nullptr && object->Height() > 0 ? float(object->Height()) : 1.0f;
  }
  s_Batch.capacity = CapacityOf(kind);
}

void GR_D3D_Flush_Batch() {
  // What each kind needs is carried over, so the primitive continues unbroken in the next batch.
  const int n = s_Batch.count;
  Vertex3D keep[3];
  int kept = 0;
  if (n > 0) {
    switch (s_Batch.kind) {
      case PR_LINESTRIP:
        // A line strip keeps its last point, so the next batch starts where this one ended.
        keep[kept++] = s_Batch.vertices[n - 1];
        break;
      case PR_TRIANGLESTRIP:
        if (n >= 2) {
          // An odd count repeats A, keeping the strip's alternating winding
          // in step with the vertices already drawn.
          keep[kept++] = s_Batch.vertices[n - 2];
          if (n & 1) keep[kept++] = s_Batch.vertices[n - 2];
          keep[kept++] = s_Batch.vertices[n - 1];
        }
        break;
      case PR_TRIANGLEFAN:
        // A fan keeps its centre and its last rim point, and the next batch starts with those two.
        keep[kept++] = s_Batch.vertices[0];
        keep[kept++] = s_Batch.vertices[n - 1];
        break;
      // Point, line and triangle lists carry nothing, because they flush only at a whole number of
      // items.
      default:
        break;
    }
  }
  Send();
  // keep is a local copy because Send has used the batch; count becomes the number carried over.
  s_Batch.count = kept;
  memcpy(s_Batch.vertices, keep, size_t(kept) * sizeof(Vertex3D));
}

// End only sends; the next Begin resets the count.
void GR_D3D_Primitive_End() { Send(); }

// Forms without normals or texture coordinates store 0 for them.
void GR_D3D_Vertex(float x, float y, float z) { AddVertex(x, y, z, 0, 0, 0, 0, 0, DrawColour()); }
void GR_D3D_Vertex_Color(float x, float y, float z, int32_t colour, float alpha) {
  AddVertex(x, y, z, 0, 0, 0, 0, 0, OwnColour(colour, alpha));
}
void GR_D3D_Vertex_Texture(float x, float y, float z, float u, float v) {
  AddVertex(x, y, z, 0, 0, 0, u, v, DrawColour());
}
void GR_D3D_Vertex_Texture_Color(float x, float y, float z, float u, float v, int32_t colour, float alpha) {
  AddVertex(x, y, z, 0, 0, 0, u, v, OwnColour(colour, alpha));
}
void GR_D3D_Vertex_Normal(float x, float y, float z, float nx, float ny, float nz) {
  AddVertex(x, y, z, nx, ny, nz, 0, 0, DrawColour());
}
void GR_D3D_Vertex_Normal_Color(float x, float y, float z, float nx, float ny, float nz, int32_t colour,
                                float alpha) {
  AddVertex(x, y, z, nx, ny, nz, 0, 0, OwnColour(colour, alpha));
}
void GR_D3D_Vertex_Normal_Texture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
  AddVertex(x, y, z, nx, ny, nz, u, v, DrawColour());
}
void GR_D3D_Vertex_Normal_Texture_Color(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                        int32_t colour, float alpha) {
  AddVertex(x, y, z, nx, ny, nz, u, v, OwnColour(colour, alpha));
}

// --- Shapes -------------------------------------------------------------------

void GR_D3D_Draw_Block(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float H, float V) {
  // Six faces of six vertices make 36, far under 999, so a block never flushes in the middle of
  // the shape.
  ShapeScope scope;
  GR_D3D_Primitive_Begin(PR_TRIANGLELIST, texture);
  struct Corner {
    float x, y, z, u, v;
  };
  // Six faces of two triangles: (normal, six corners).
  const struct Face {
    float nx, ny, nz;
    Corner c[6];
  } faces[6] = {
      {0, 0, -1, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, V}, {x2, y2, z1, H, V}, {x2, y2, z1, H, V}, {x2, y1, z1, H, 0}, {x1, y1, z1, 0, 0}}},
      {0, 0, 1, {{x1, y1, z2, 0, 0}, {x2, y1, z2, H, 0}, {x2, y2, z2, H, V}, {x2, y2, z2, H, V}, {x1, y2, z2, 0, V}, {x1, y1, z2, 0, 0}}},
      {0, 1, 0, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, V}, {x2, y2, z2, H, V}, {x2, y2, z2, H, V}, {x2, y2, z1, H, 0}, {x1, y2, z1, 0, 0}}},
      {1, 0, 0, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, V}, {x2, y1, z2, H, V}, {x2, y1, z2, H, V}, {x2, y1, z1, H, 0}, {x2, y2, z1, 0, 0}}},
      {0, -1, 0, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, V}, {x1, y1, z2, H, V}, {x1, y1, z2, H, V}, {x1, y1, z1, H, 0}, {x2, y1, z1, 0, 0}}},
      {-1, 0, 0, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, V}, {x1, y2, z2, H, V}, {x1, y2, z2, H, V}, {x1, y2, z1, H, 0}, {x1, y1, z1, 0, 0}}},
  };
  // On each face the third corner repeats the second and the sixth repeats the first, forming two
  // triangles; u runs 0..H and v runs 0..V across the face.
  for (const Face& f : faces)
    for (const Corner& c : f.c) ShapeVertex(c.x, c.y, c.z, f.nx, f.ny, f.nz, c.u, c.v);
  GR_D3D_Primitive_End();
}

void GR_D3D_Draw_Cylinder(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float H, float V,
                          bool closed, int steps) {
  ShapeScope scope;
  const Rim rim = MakeRim(x1, y1, x2, y2, steps);
  // The top cap at z2 is drawn first, then the side, then the bottom cap at z1.
  if (closed) Cap(rim, z2, texture, true, V);
  GR_D3D_Primitive_Begin(PR_TRIANGLESTRIP, texture);
  for (int j = 0; j <= rim.n; ++j) {
    // u runs 0..H round the ring: n 4 and H 2 give 0, 0.5, 1, 1.5 and 2.
    const float c = rim.Cos(j), s = rim.Sin(j), u = float(j) * H / float(rim.n);
    const float x = rim.cx + rim.rx * c, y = rim.cy + rim.ry * s;
    // Each rim point adds a top vertex and then a bottom vertex, with normal (cos, sin, 0)
    // pointing out from the axis.
    ShapeVertex(x, y, z2, c, s, 0, u, V);
    ShapeVertex(x, y, z1, c, s, 0, u, 0);
  }
  GR_D3D_Primitive_End();
  if (closed) Cap(rim, z1, texture, false, 0);
}

void GR_D3D_Draw_Cone(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float H, float V,
                      bool closed, int steps) {
  ShapeScope scope;
  const Rim rim = MakeRim(x1, y1, x2, y2, steps);
  GR_D3D_Primitive_Begin(PR_TRIANGLESTRIP, texture);
  for (int j = 0; j <= rim.n; ++j) {
    const float c = rim.Cos(j), s = rim.Sin(j), u = float(j) * H / float(rim.n);
    // The apex at the z2 centre repeats for every rim point with normal +z, and the strip pairs it
    // with the rim.
    ShapeVertex(rim.cx, rim.cy, z2, 0, 0, 1, u, V);
    ShapeVertex(rim.cx + rim.rx * c, rim.cy + rim.ry * s, z1, c, s, 0, u, 0);
  }
  GR_D3D_Primitive_End();
  // Only a base cap is drawn; the apex needs none.
  if (closed) Cap(rim, z1, texture, false, 0);
}

void GR_D3D_Draw_Ellipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float H, float V,
                           int steps) {
  ShapeScope scope;
  const Rim rim = MakeRim(x1, y1, x2, y2, steps);
  // Gives (n + 1) / 2 rings for the clamped steps: steps 10 gives 5 rings, steps 2 gives 2 and
  // steps 200 gives 64.
  const int rings = steps < 3 ? 2 : steps > 128 ? 64 : (rim.n + 1) / 2;
  const float cz = (z1 + z2) / 2.0f, rz = (z2 - z1) / 2.0f;
  for (int i = 0; i < rings; ++i) {
    // p and q run from 0 at the z2 pole to π at the z1 pole, and each ring is its own strip
    // between them.
    const float p = kPi * float(i) / float(rings), q = kPi * float(i + 1) / float(rings);
    const float sp = sinf(p), cp = cosf(p), sq = sinf(q), cq = cosf(q);
    // v runs from 0 at the top to V at the bottom.
    const float vp = float(i) * V / float(rings), vq = float(i + 1) * V / float(rings);
    GR_D3D_Primitive_Begin(PR_TRIANGLESTRIP, texture);
    for (int j = 0; j <= rim.n; ++j) {
      const float c = rim.Cos(j), s = rim.Sin(j), u = float(j) * H / float(rim.n);
      // The normal is the unit-sphere direction, not scaled by the radii.
      ShapeVertex(rim.cx + rim.rx * sp * c, rim.cy + rim.ry * sp * s, cz + rz * cp, sp * c, sp * s, cp, u, vp);
      ShapeVertex(rim.cx + rim.rx * sq * c, rim.cy + rim.ry * sq * s, cz + rz * cq, sq * c, sq * s, cq, u, vq);
    }
    GR_D3D_Primitive_End();
  }
}

void GR_D3D_Draw_Wall(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float H, float V) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float length = sqrtf(dx * dx + dy * dy);
  if (length == 0.0f) return;  // nothing to draw, and repeat stays as it is
  ShapeScope scope;
  // The normal is (dy, -dx) / length: from (0, 0) to (10, 0) it is (0, -1).
  const float nx = dy / length, ny = -dx / length;
  // Four corners as a fan make two triangles, with the bottom edge at z1 and the top edge at z2.
  GR_D3D_Primitive_Begin(PR_TRIANGLEFAN, texture);
  ShapeVertex(x1, y1, z1, nx, ny, 0, 0, 0);
  ShapeVertex(x2, y2, z1, nx, ny, 0, H, 0);
  ShapeVertex(x2, y2, z2, nx, ny, 0, H, V);
  ShapeVertex(x1, y1, z2, nx, ny, 0, 0, V);
  GR_D3D_Primitive_End();
}

void GR_D3D_Draw_Floor(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float H, float V) {
  ShapeScope scope;
  GR_D3D_Primitive_Begin(PR_TRIANGLEFAN, texture);
  // z1 runs along the x1 edge and z2 along the x2 edge, so a floor can slope along x; its normal
  // stays +z either way.
  ShapeVertex(x1, y1, z1, 0, 0, 1, 0, 0);
  ShapeVertex(x1, y2, z1, 0, 0, 1, 0, V);
  ShapeVertex(x2, y2, z2, 0, 0, 1, H, V);
  ShapeVertex(x2, y1, z2, 0, 0, 1, H, 0);
  GR_D3D_Primitive_End();
}
