// Drawing one line of 16-bit text with a font: glyph quads into the vertex
// batch for fonts with an image (a page or their own texture), sprite frames
// for sprite fonts; plain, scaled and rotated, and with four corner colours
// spread over the line.
#include <algorithm>
#include <cmath>

#include "Base/Color.h"
#include "Font/Font_Class.h"
#include "Font/Font_Sprites.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

uint32_t GlyphColour(uint32_t colour, float alpha) {
  float a = alpha * 255.0f;
  uint32_t byte = a > 255.0f ? 255u : !(a >= 0.0f) ? 0u : static_cast<uint32_t>(a);
  return colour | byte << 24;
}

// The glyph's rectangle in texture coordinates: with a page half a page
// pixel beyond the glyph on every side, matching the quad.
struct GlyphUV {
  float u0, v0, u1, v1;
};
GlyphUV UVOf(const CFontGlyph& g, const TPageEntry* page, float uScale, float vScale) {
  if (page != nullptr) {
    float gx = static_cast<float>(g.x + page->x), gy = static_cast<float>(g.y + page->y);
    return {(gx - 0.5f) * uScale, (gy - 0.5f) * vScale, (gx + g.w + 0.5f) * uScale, (gy + g.h + 0.5f) * vScale};
  }
  return {g.x * uScale, g.y * vScale, (g.x + g.w) * uScale, (g.y + g.h) * vScale};
}

void Put(Vertex2D* v, float x, float y, float u, float w, uint32_t colour) { *v = {u, w, colour, x, y, g_DrawDepth}; }

// Writes the six vertices of one glyph quad from its four corners (TL, TR,
// BR, BL), in the order TL, TR, BR, BR, BL, TL.
void PutQuad(Vertex2D* v, const float (&x)[4], const float (&y)[4], const GlyphUV& uv, uint32_t colour) {
  Put(v + 0, x[0], y[0], uv.u0, uv.v0, colour);
  Put(v + 1, x[1], y[1], uv.u1, uv.v0, colour);
  Put(v + 2, x[2], y[2], uv.u1, uv.v1, colour);
  Put(v + 3, x[2], y[2], uv.u1, uv.v1, colour);
  Put(v + 4, x[3], y[3], uv.u0, uv.v1, colour);
  Put(v + 5, x[0], y[0], uv.u0, uv.v0, colour);
}

// Glyph quads go to the batch in requests of at most this many glyphs, so a
// line longer than one request holds is drawn in several with the same
// result.
int GlyphsPerRequest() { return Graphics::GetMaxVerts() / 6; }

// t of a corner colour along the line; a line whose advances sum to 0 takes
// the start colours.
float Along(int done, int total) { return total != 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f; }

}  // namespace

TPageEntry* CFontBL::GetPage() const {
  if (m_OwnPage != nullptr) return m_OwnPage;
  return m_PageRecord != 0 ? TPage_FromFileOffset(m_PageRecord) : nullptr;
}

bool CFontBL::DrawTexture(const TPageEntry* page, GLTexture** texture, float* uScale, float* vScale) const {
  const TextureEntry* entry = GR_Texture_Get_Entry(page != nullptr ? page->texture : m_Texture);
  if (entry == nullptr || entry->texture == nullptr) return false;
  *texture = entry->texture;
  *uScale = entry->uScale;
  *vScale = entry->vScale;
  return true;
}

template <typename Quad>
void CFontBL::EmitQuads(const uint16_t* text, uint32_t colour, float alpha, Quad quad) const {
  const int n = StrLen16(text);
  const TPageEntry* page = GetPage();
  GLTexture* texture;
  float uScale, vScale;
  if (n == 0 || !DrawTexture(page, &texture, &uScale, &vScale)) return;
  const uint32_t vc = GlyphColour(colour, alpha);
  for (int start = 0; start < n; start += GlyphsPerRequest()) {
    const int count = std::min(GlyphsPerRequest(), n - start);
    auto* v = static_cast<Vertex2D*>(Graphics::AllocVerts(PR_TRIANGLELIST, texture, 24, 6 * count));
    int written = 0;
    for (int i = start; i < start + count; ++i) {
      const CFontGlyph* g = FindGlyph(text[i]);
      const GlyphUV uv = g != nullptr ? UVOf(*g, page, uScale, vScale) : GlyphUV{};
      if (quad(g, uv, vc, v + 6 * written)) ++written;
    }
    Graphics::ReturnVerts(6 * (count - written));
  }
}

namespace {

// An unrotated glyph quad at the pen, half a pixel beyond the glyph on every
// side; the pen moves on by the glyph's scaled advance.
void PutStraight(Vertex2D* v, float* pen, float y, float sx, float sy, const CFontGlyph& g, const GlyphUV& uv,
                 uint32_t colour) {
  float px = *pen + sx * g.offset;
  float x0 = px - 0.5f, x1 = px + sx * g.w + 0.5f;
  float y0 = y - 0.5f, y1 = y + sy * g.h + 0.5f;
  PutQuad(v, {x0, x1, x1, x0}, {y0, y0, y1, y1}, uv, colour);
  *pen += sx * g.shift;
}

}  // namespace

void CFontBL::Draw(float x, float y, const uint16_t* text, uint32_t colour, float alpha) const {
  // A sprite font's plain draw is its transformed draw at its own scales.
  if (m_Sprite >= 0) return DrawTransformed(x, y, text, m_XScale, m_YScale, 0, colour, alpha);
  float pen = x;
  EmitQuads(text, colour, alpha, [&](const CFontGlyph* g, const GlyphUV& uv, uint32_t vc, Vertex2D* v) {
    if (g == nullptr) {
      // A degenerate pair: draws nothing and does not move the pen.
      std::fill_n(v, 6, Vertex2D{0, 0, vc, 0, 0, g_DrawDepth});
    } else {
      PutStraight(v, &pen, y, m_XScale, m_YScale, *g, uv, vc);
    }
    return true;
  });
}

void CFontBL::DrawTransformed(float x, float y, const uint16_t* text, float sx, float sy, float angle,
                              uint32_t colour, float alpha) const {
  const bool straight = std::fabs(angle) < 0.001f;
  const float r = angle * kDegToRad;
  const float s = straight ? 0.0f : std::sin(r), c = straight ? 1.0f : std::cos(r);
  float px = x, py = y;
  if (m_Sprite >= 0) {
    if (!g_FontSprites->Exists(m_Sprite)) return;
    const int n = StrLen16(text);
    for (int i = 0; i < n; ++i) {
      const CFontGlyph* g = FindGlyph(text[i]);
      if (g == nullptr) continue;
      if (text[i] != ' ')
        g_FontSprites->DrawExt(m_Sprite, g->w, px + sx * g->offset * c, py - sx * g->offset * s, sx, sy, angle,
                               colour, alpha);
      px += sx * g->shift * c;
      py -= sx * g->shift * s;
    }
    return;
  }
  // Units without a glyph write nothing; their vertices are given back.
  EmitQuads(text, colour, alpha, [&](const CFontGlyph* g, const GlyphUV& uv, uint32_t vc, Vertex2D* v) {
    if (g == nullptr) return false;
    if (straight) {
      PutStraight(v, &px, y, sx, sy, *g, uv, vc);
      return true;
    }
    float tlx = px + sx * g->offset * c, tly = py - sx * g->offset * s;
    float trx = tlx + sx * g->w * c, tr_y = tly - sx * g->w * s;
    float hx = sy * g->h * s, hy = sy * g->h * c;
    // The top corners move up-left by half a pixel, the bottom ones
    // down-right.
    PutQuad(v, {tlx - 0.5f, trx - 0.5f, trx + hx + 0.5f, tlx + hx + 0.5f},
            {tly - 0.5f, tr_y - 0.5f, tr_y + hy + 0.5f, tly + hy + 0.5f}, uv, vc);
    px += sx * g->shift * c;
    py -= sx * g->shift * s;
    return true;
  });
}

void CFontBL::DrawColor(float x, float y, const uint16_t* text, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha) const {
  // The plain placement is the transformed one with the font's own scales
  // and no rotation.
  DrawTransformedColor(x, y, text, m_XScale, m_YScale, 0.0f, c1, c2, c3, c4, alpha);
}

void CFontBL::DrawTransformedColor(float x, float y, const uint16_t* text, float sx, float sy, float angle,
                                   uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) const {
  const bool sprite = m_Sprite >= 0;
  if (sprite && !g_FontSprites->Exists(m_Sprite)) return;
  TPageEntry* page = GetPage();
  if (!sprite && page == nullptr && m_Texture < 0) return;
  const int n = StrLen16(text);
  const int total = TextWidth(text);
  const float r = angle * kDegToRad;
  const float s = std::sin(r), c = std::cos(r);
  const int spriteWidth = sprite ? g_FontSprites->Width(m_Sprite) : 0;
  const int spriteHeight = sprite ? g_FontSprites->Height(m_Sprite) : 0;
  int done = 0;
  float px = x, py = y;
  for (int i = 0; i < n; ++i) {
    const CFontGlyph* g = FindGlyph(text[i]);
    if (g == nullptr) continue;
    const float t0 = Along(done, total), t1 = Along(done + g->shift, total);
    done += g->shift;
    const float tlx = px + sx * g->offset * c, tly = py - sx * g->offset * s;
    px += sx * g->shift * c;
    py -= sx * g->shift * s;
    if (sprite && text[i] == ' ') continue;
    const uint32_t tl = static_cast<uint32_t>(MergeColor(int32_t(c1), int32_t(c2), t0));
    const uint32_t tr = static_cast<uint32_t>(MergeColor(int32_t(c1), int32_t(c2), t1));
    const uint32_t br = static_cast<uint32_t>(MergeColor(int32_t(c4), int32_t(c3), t1));
    const uint32_t bl = static_cast<uint32_t>(MergeColor(int32_t(c4), int32_t(c3), t0));
    if (sprite) {
      g_FontSprites->DrawGeneral(m_Sprite, g->w, 0, 0, static_cast<float>(spriteWidth),
                                 static_cast<float>(spriteHeight), tlx, tly, sx, sy, angle, tl, tr, br, bl, alpha);
    } else if (page != nullptr) {
      GR_TPage_Draw_General(page, g->x, g->y, g->w, g->h, tlx, tly, sx, sy, r, tl, tr, br, bl, alpha);
    } else {
      GR_Texture_Draw_General(m_Texture, g->x, g->y, g->w, g->h, tlx, tly, sx, sy, r, tl, tr, br, bl, alpha);
    }
  }
}
