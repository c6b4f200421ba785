// The textured-quad emitters: an image and a placement become vertices in the
// vertex batch.  Two branches with the same placements: by texture id (the
// whole texture entry) and by texture page entry (a rectangle of a page,
// possibly trimmed).  List-shaped quads from one page join one batch;
// fan-shaped ones are drawn one by one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Platform/Numbers.h"

namespace {

// Rule T: alpha x 255 truncated, then clamped to 0..255.
uint32_t AlphaTruncated(float alpha) {
  int32_t n = Num::TruncToInt32(double(alpha * 255.0f));
  if (n == Num::kInt32Indefinite) n = alpha > 0 ? 255 : 0;
  return uint32_t(std::clamp(n, 0, 255));
}

// Rule R: alpha x 255 clamped to 0..255, then rounded (ties to even).
uint32_t AlphaRounded(float alpha) {
  float v = alpha * 255.0f;
  if (!(v >= 0.0f)) v = 0.0f;  // also NaN
  if (v > 255.0f) v = 255.0f;
  return uint32_t(Num::RoundToInt32(double(v)));
}

uint32_t Colour(uint32_t colour, uint32_t alphaByte) { return alphaByte << 24 | (colour & 0xFFFFFFu); }

// White in the draw alpha (kept as a byte; as a fraction of 1 it is the
// alpha game code reads back).
uint32_t DrawAlphaWhite() { return Colour(0xFFFFFF, AlphaTruncated(float(g_DrawAlpha) / 255.0f)); }

// Local points relative to (x, y), turned by an angle unless it is below the
// emitter's threshold.
struct Placement {
  double x, y, c = 1, s = 0;
  bool rotate = false;
  Placement(double px, double py, double angle, double threshold) : x(px), y(py) {
    if (std::fabs(angle) >= threshold) {
      rotate = true;
      c = std::cos(angle);
      s = std::sin(angle);
    }
  }
  void At(double px, double py, float* X, float* Y) const {
    if (!rotate) {
      *X = float(x + px);
      *Y = float(y + py);
      return;
    }
    *X = float(x + px * c + py * s);
    *Y = float(y - px * s + py * c);
  }
};

struct Corner {
  float x, y, u, v;
  uint32_t colour;
};

void Put(Vertex2D* out, const Corner& c) { *out = {c.u, c.v, c.colour, c.x, c.y, g_DrawDepth}; }

// Four corners as a fan TL, TR, BR, BL.
void Fan(GLTexture* texture, const Corner (&q)[4]) {
  auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(PR_TRIANGLEFAN, texture, 24, 4));
  for (int i = 0; i < 4; i++) Put(v + i, q[i]);
}

// Six vertices of a list, picked from the four corners TL, TR, BR, BL.
void List(GLTexture* texture, const Corner (&q)[4], const int (&order)[6]) {
  auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
  for (int i = 0; i < 6; i++) Put(v + i, q[order[i]]);
}

constexpr int kTLTRBR[6] = {0, 1, 2, 2, 3, 0};  // TL, TR, BR, BR, BL, TL
constexpr int kTLTRBL[6] = {0, 1, 3, 1, 2, 3};  // TL, TR, BL, TR, BR, BL
constexpr int kBLTLTR[6] = {3, 0, 1, 1, 2, 3};  // BL, TL, TR, TR, BR, BL

// The corners of a local rectangle placed and turned, with the texture
// rectangle and the corner colours.
void Corners(const Placement& p, double left, double top, double right, double bottom, float uL, float vT,
             float uR, float vB, const uint32_t (&colours)[4], Corner (&q)[4]) {
  p.At(left, top, &q[0].x, &q[0].y);
  p.At(right, top, &q[1].x, &q[1].y);
  p.At(right, bottom, &q[2].x, &q[2].y);
  p.At(left, bottom, &q[3].x, &q[3].y);
  const float us[4] = {uL, uR, uR, uL}, vs[4] = {vT, vT, vB, vB};
  for (int i = 0; i < 4; i++) {
    q[i].u = us[i];
    q[i].v = vs[i];
    q[i].colour = colours[i];
  }
}

// The texture entry of a page entry, or null when its id is not valid.
TextureEntry* PageTexture(const TPageEntry* e) { return e != nullptr ? GR_Texture_Get_Entry(e->texture) : nullptr; }

struct PageRect {
  float uL, vT, uR, vB;
};
PageRect PageCoordinates(const TPageEntry* e, const TextureEntry* t) {
  return {float(e->x) * t->uScale, float(e->y) * t->vScale, float(e->x + e->width) * t->uScale,
          float(e->y + e->height) * t->vScale};
}

void FixTargetSize(TPageEntry* e) {
  if (e->targetWidth == 0) e->targetWidth = 1;
  if (e->targetHeight == 0) e->targetHeight = 1;
}

// A part of a trimmed image: the requested rectangle in untrimmed pixels,
// cut to the stored image and the placement moved by the skipped pixels.
struct ClippedPart {
  double x, y;    // the moved placement point
  double li, ti;  // start inside the stored image
  double W, H;  // size inside the stored image
};
bool ClipPart(const TPageEntry* e, double left, double top, double width, double height, double x, double y,
              double xscale, double yscale, double angle, ClippedPart* out) {
  const double c = std::cos(angle), s = std::sin(angle);
  double li, ti;
  if (e->xOffset > left) {
    double d = e->xOffset - left;
    x += std::trunc(d * xscale * c);
    y -= std::trunc(d * yscale * s);
    width -= d;
    li = 0;
  } else {
    li = left - e->xOffset;
  }
  if (e->yOffset > top) {
    double d = e->yOffset - top;
    x += std::trunc(d * xscale * s);
    y += std::trunc(d * yscale * c);
    height -= d;
    ti = 0;
  } else {
    ti = top - e->yOffset;
  }
  const double W = std::min(width, e->targetWidth - li), H = std::min(height, e->targetHeight - ti);
  if (!(W > 0) || !(H > 0)) return false;
  *out = {x, y, li, ti, W, H};
  return true;
}

// The first tile position at or before the view's start for a step, as
// the tiled emitters walk it: start moved by whole steps to the last
// position whose tile ends at or after `from`.  Large distances are crossed
// in one jump, so a far-away view never makes the walk long.
double StepBackAndForth(double r, double step, double from) {
  if (from > r + step) r += std::floor((from - r - step) / step) * step;
  while (from > r + step && r + step != r) r += step;
  return r;
}

// The next column or row of tiles; without tiling, or where a step no longer
// changes the position (far out in the reals), there is none.
double NextTile(double at, int32_t step, bool tiled) {
  const double next = at + step;
  return tiled && next > at ? next : std::numeric_limits<double>::infinity();
}

// The steps between tiles of a w x h image at a scale, truncated; false
// when either is not positive (nothing is drawn).
bool TileSteps(double w, double h, float xscale, float yscale, int32_t* TW, int32_t* TH) {
  *TW = Num::TruncToInt32(w * xscale);
  *TH = Num::TruncToInt32(h * yscale);
  return *TW > 0 && *TH > 0;
}

// Calls draw (X, Y) for every tile from (X0, Y0) up to the view's right and
// bottom edges, only the first column or row where that way is not tiled.
template <typename Draw>
void EachTile(double X0, double Y0, double right, double bottom, int32_t TW, int32_t TH, bool htiled, bool vtiled,
              Draw draw) {
  for (double X = X0; X < right; X = NextTile(X, TW, htiled))
    for (double Y = Y0; Y < bottom; Y = NextTile(Y, TH, vtiled)) draw(X, Y);
}

}  // namespace

// ---------------------------------------------------------------------------
// By texture id

void GR_Texture_Draw(int id, float x, float y) {
  TextureEntry* t = GR_Texture_Get_Entry(id);
  if (t == nullptr) return;
  const uint32_t col = DrawAlphaWhite();
  Corner q[4];
  Corners(Placement(x, y, 0, 1), 0, 0, t->width, t->height, 0, 0, float(t->width) * t->uScale,
          float(t->height) * t->vScale, {col, col, col, col}, q);
  List(t->texture, q, kTLTRBR);
}

void GR_Texture_Draw_Ext(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha) {
  TextureEntry* t = GR_Texture_Get_Entry(id);
  if (t == nullptr) return;
  if (t->width == 0 || t->height == 0) {
    t->width = 8;
    t->height = 8;
    t->uScale = 0.125f;
    t->vScale = 0.125f;
  }
  const uint32_t col = Colour(colour, AlphaTruncated(alpha));
  const double left = -double(xscale) * xorig - 0.5, top = -double(yscale) * yorig - 0.5;
  Corner q[4];
  Corners(Placement(x, y, angle, 0.001), left, top, left + double(xscale) * t->width,
          top + double(yscale) * t->height, 0, 0, float(t->width) * t->uScale, float(t->height) * t->vScale,
          {col, col, col, col}, q);
  Fan(t->texture, q);
}

void GR_Texture_Draw_Part(int id, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  TextureEntry* t = GR_Texture_Get_Entry(id);
  if (t == nullptr) return;
  const uint32_t col = Colour(colour, AlphaTruncated(alpha));
  Corner q[4];
  Corners(Placement(x, y, angle, 0.001), 0, 0, double(width) * xscale, double(height) * yscale, left * t->uScale,
          top * t->vScale, (left + width) * t->uScale, (top + height) * t->vScale, {col, col, col, col}, q);
  Fan(t->texture, q);
}

void GR_Texture_Draw_General(int id, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha) {
  TextureEntry* t = GR_Texture_Get_Entry(id);
  if (t == nullptr) return;
  const uint32_t a = AlphaTruncated(alpha);
  Corner q[4];
  Corners(Placement(x, y, angle, 0.01), -0.5, -0.5, double(width) * xscale - 0.5, double(height) * yscale - 0.5,
          left * t->uScale, top * t->vScale, (left + width) * t->uScale, (top + height) * t->vScale,
          {Colour(c1, a), Colour(c2, a), Colour(c3, a), Colour(c4, a)}, q);
  Fan(t->texture, q);
}

void GR_Texture_Draw_Tiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale,
                           bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth,
                           float viewHeight, uint32_t colour, float alpha) {
  TextureEntry* t = GR_Texture_Get_Entry(id);
  int32_t TW, TH;
  if (t == nullptr || !TileSteps(t->width, t->height, xscale, yscale, &TW, &TH)) return;
  const double left = -double(xscale) * xorig - 0.5, top = -double(yscale) * yorig - 0.5;
  const double w = double(t->width) * xscale, h = double(t->height) * yscale;
  const uint32_t col = Colour(colour, AlphaRounded(alpha));
  const float uR = float(t->width) * t->uScale, vB = float(t->height) * t->vScale;
  // The first column: x rounded, then with tiling moved back by whole steps
  // to the last column that still reaches the view.
  auto first = [](double p, int32_t step, bool tiled, double from) {
    double r = Num::RoundToInt32(p);
    if (!tiled) return r;
    r = std::fmod(r, double(step));
    if (r > 0) r -= step;
    return StepBackAndForth(r, step, from);
  };
  const double right = double(viewLeft) + viewWidth, bottom = double(viewTop) + viewHeight;
  const double X0 = first(x, TW, htiled, viewLeft), Y0 = first(y, TH, vtiled, viewTop);
  EachTile(X0, Y0, right, bottom, TW, TH, htiled, vtiled, [&](double X, double Y) {
    Corner q[4];
    Corners(Placement(X, Y, 0, 1), left, top, left + w, top + h, 0, 0, uR, vB, {col, col, col, col}, q);
    Fan(t->texture, q);
  });
}

void GR_Texture_Draw_Quad(GLTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3,
                          float x4, float y4, float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2,
                          uint32_t c3, uint32_t c4) {
  const Corner q[4] = {{x1, y1, uL, vT, c1}, {x2, y2, uR, vT, c2}, {x3, y3, uR, vB, c3}, {x4, y4, uL, vB, c4}};
  List(texture, q, kTLTRBR);
}

// ---------------------------------------------------------------------------
// By texture page entry

void GR_TPage_Draw_Simple(TPageEntry* e, float x, float y) {
  TextureEntry* t = PageTexture(e);
  if (t == nullptr) return;
  FixTargetSize(e);
  const PageRect r = PageCoordinates(e, t);
  const uint32_t col = DrawAlphaWhite();
  Corner q[4];
  Corners(Placement(double(x) + e->xOffset, double(y) + e->yOffset, 0, 1), 0, 0, e->targetWidth, e->targetHeight,
          r.uL, r.vT, r.uR, r.vB, {col, col, col, col}, q);
  List(t->texture, q, kTLTRBR);
}

void GR_TPage_Draw_Pos(TPageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                       float y4, uint32_t colour, float alpha) {
  TextureEntry* t = PageTexture(e);
  if (t == nullptr) return;
  const PageRect r = PageCoordinates(e, t);
  const uint32_t col = Colour(colour, AlphaTruncated(alpha));
  GR_Texture_Draw_Quad(t->texture, x1, y1, x2, y2, x3, y3, x4, y4, r.uL, r.vT, r.uR, r.vB, col, col, col, col);
}

void GR_TPage_Draw_Ext(TPageEntry* e, float xorig, float yorig, float x, float y, float xscale, float yscale,
                       float angle, uint32_t colour, float alpha) {
  TextureEntry* t = PageTexture(e);
  if (t == nullptr) return;
  FixTargetSize(e);
  const PageRect r = PageCoordinates(e, t);
  const uint32_t col = Colour(colour, AlphaTruncated(alpha));
  const double left = -double(xscale) * (double(xorig) - e->xOffset);
  const double top = -double(yscale) * (double(yorig) - e->yOffset);
  Corner q[4];
  Corners(Placement(x, y, angle, 0.001), left, top, left + double(xscale) * e->targetWidth,
          top + double(yscale) * e->targetHeight, r.uL, r.vT, r.uR, r.vB, {col, col, col, col}, q);
  List(t->texture, q, kTLTRBR);
}

void GR_TPage_Draw_Part(TPageEntry* e, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  TextureEntry* t = PageTexture(e);
  ClippedPart p;
  if (t == nullptr || !ClipPart(e, left, top, width, height, x, y, xscale, yscale, angle, &p)) return;
  // From image to page pixels (the page may hold the image at another scale).
  const double rx = double(e->width) / e->targetWidth, ry = double(e->height) / e->targetHeight;
  const float uL = float((e->x + p.li * rx) * t->uScale), uR = float((e->x + p.li * rx + p.W * rx) * t->uScale);
  const float vT = float((e->y + p.ti * ry) * t->vScale), vB = float((e->y + p.ti * ry + p.H * ry) * t->vScale);
  const uint32_t col = Colour(colour, AlphaTruncated(alpha));
  Corner q[4];
  Corners(Placement(p.x, p.y, angle, 0.001), 0, 0, p.W * xscale, p.H * yscale, uL, vT, uR, vB,
          {col, col, col, col}, q);
  List(t->texture, q, kTLTRBL);
}

void GR_TPage_Draw_General(TPageEntry* e, float left, float top, float width, float height, float x, float y,
                           float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, float alpha) {
  TextureEntry* t = PageTexture(e);
  ClippedPart p;
  if (t == nullptr || !ClipPart(e, left, top, width, height, x, y, xscale, yscale, angle, &p)) return;
  const float uL = float((e->x + p.li) * t->uScale), uR = float((e->x + p.li + p.W) * t->uScale);
  const float vT = float((e->y + p.ti) * t->vScale), vB = float((e->y + p.ti + p.H) * t->vScale);
  const uint32_t a = AlphaRounded(alpha);
  Corner q[4];
  Corners(Placement(p.x, p.y, angle, 0.01), 0, 0, p.W * xscale, p.H * yscale, uL, vT, uR, vB,
          {Colour(c1, a), Colour(c2, a), Colour(c3, a), Colour(c4, a)}, q);
  GR_Texture_Draw_Quad(t->texture, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y, uL, vT, uR, vB,
                       q[0].colour, q[1].colour, q[2].colour, q[3].colour);
}

void GR_TPage_Draw_Tiled(TPageEntry* e, float xorig, float yorig, float x, float y, float xscale, float yscale,
                         bool htiled, bool vtiled, float viewLeft, float viewTop, float viewWidth,
                         float viewHeight, uint32_t colour, float alpha) {
  TextureEntry* t = PageTexture(e);
  int32_t TW, TH;
  if (t == nullptr || !TileSteps(e->originalWidth, e->originalHeight, xscale, yscale, &TW, &TH)) return;
  const double SW = double(e->targetWidth) * xscale, SH = double(e->targetHeight) * yscale;
  const PageRect r = PageCoordinates(e, t);
  const float uR = float((e->x + e->width - 0.5) * t->uScale);
  const uint32_t col = Colour(colour, AlphaTruncated(alpha));
  // The stored part of the tile at (x, y); with tiling moved to the column
  // left of the first one that reaches the view.
  auto first = [](double start, int32_t step, bool tiled, double from, double to) {
    if (!tiled) return start;
    double r = std::fmod(start, double(step));
    if (r > 0) r -= step;
    r = StepBackAndForth(r, step, from);
    if (r >= to) r -= std::ceil((r - to) / step) * step;
    while (r >= to && r - step != r) r -= step;
    return r - step;
  };
  const double right = double(viewLeft) + viewWidth, bottom = double(viewTop) + viewHeight;
  const double X0 = first(std::trunc(x) + std::trunc(-double(xscale) * (double(xorig) - e->xOffset)), TW, htiled,
                          viewLeft, right);
  const double Y0 = first(std::trunc(y) + std::trunc(-double(yscale) * (double(yorig) - e->yOffset)), TH, vtiled,
                          viewTop, bottom);
  EachTile(X0, Y0, right, bottom, TW, TH, htiled, vtiled, [&](double X, double Y) {
    Corner q[4];
    Corners(Placement(X, Y, 0, 1), 0, 0, SW, SH, r.uL, r.vT, uR, r.vB, {col, col, col, col}, q);
    List(t->texture, q, kBLTLTR);
  });
}
