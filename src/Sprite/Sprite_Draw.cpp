// Sprite drawing: a frame becomes textured quads through the emitters, drawn
// from the frame's page entry when the sprite has page entries, else from
// the frame's texture.  Draw, DrawExt and DrawGeneral leave out what lies
// farther than the sprite's radius outside the room region being drawn,
// wherever the room view describes the target.
#include <cmath>

#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Sprite/Sprite_Class.h"

namespace {

float Radians(float degrees) { return degrees * 3.1415927f / 180.0f; }

// Whether (x, y) lies farther than rx / ry outside the drawing region.
bool Culled(float x, float y, float rx, float ry) {
  const DrawRegion& r = g_DrawRegion;
  return ry < float(r.top) - y || ry < y - float(r.bottom) || rx < float(r.left) - x || rx < x - float(r.right);
}

// Draw and DrawGeneral cull while drawing goes to the screen through the
// room view; DrawExt also on a surface, but never in 3D mode.
bool ScreenCulling() { return g_SurfaceTarget == -1 && g_SurfaceTargetActive == 0; }
bool ExtCulling() { return g_3DEnabled == 0 && g_SurfaceTargetActive == 0; }

}  // namespace

void CSprite::Draw(int32_t frame, float x, float y) const {
  if (frameCount <= 0) return;
  frame = Wrap(frame, frameCount);
  const float r = float(radius);
  if (ScreenCulling() && Culled(x, y, r, r)) return;
  const float left = x - float(xorigin), top = y - float(yorigin);
  if (TPageEntry* e = GetPageEntry(frame)) {
    GR_TPage_Draw_Simple(e, left, top);
  } else if (!HasPageEntries()) {
    GR_Texture_Draw(GetTexture(frame), left, top);
  }
}

void CSprite::DrawExt(int32_t frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha) const {
  if (frameCount <= 0) return;
  frame = Wrap(frame, frameCount);
  if (ExtCulling()) {
    const float r = std::fmax(std::fabs(float(radius) * xscale), std::fabs(float(radius) * yscale));
    if (Culled(x, y, r, r)) return;
  }
  const float a = Radians(angle);
  if (TPageEntry* e = GetPageEntry(frame)) {
    GR_TPage_Draw_Ext(e, float(xorigin), float(yorigin), x, y, xscale, yscale, a, colour, alpha);
  } else if (!HasPageEntries()) {
    GR_Texture_Draw_Ext(GetTexture(frame), float(xorigin), float(yorigin), x, y, xscale, yscale, a, colour, alpha);
  }
}

void CSprite::DrawGeneral(int32_t frame, float left, float top, float w, float h, float x, float y, float xscale,
                          float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          float alpha) const {
  if (frameCount <= 0) return;
  frame = Wrap(frame, frameCount);
  if (ScreenCulling() && Culled(x, y, std::fabs(float(radius) * xscale), std::fabs(float(radius) * yscale))) return;
  const float a = Radians(angle);
  if (TPageEntry* e = GetPageEntry(frame)) {
    GR_TPage_Draw_General(e, left, top, w, h, x, y, xscale, yscale, a, c1, c2, c3, c4, alpha);
  } else if (!HasPageEntries()) {
    GR_Texture_Draw_General(GetTexture(frame), left, top, w, h, x, y, xscale, yscale, a, c1, c2, c3, c4, alpha);
  }
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float w, float h, uint32_t colour, float alpha) const {
  if (frameCount <= 0 || !(w > 0) || !(h > 0) || width <= 0 || height <= 0) return;
  frame = Wrap(frame, frameCount);
  const float xscale = w / float(width), yscale = h / float(height);
  if (TPageEntry* e = GetPageEntry(frame)) {
    GR_TPage_Draw_Ext(e, 0, 0, x, y, xscale, yscale, 0, colour, alpha);
  } else if (!HasPageEntries()) {
    GR_Texture_Draw_Ext(GetTexture(frame), 0, 0, x, y, xscale, yscale, 0, colour, alpha);
  }
}

void CSprite::DrawPart(int32_t frame, float left, float top, float w, float h, float x, float y, float xscale,
                       float yscale, uint32_t colour, float alpha) const {
  if (frameCount <= 0) return;
  frame = Wrap(frame, frameCount);
  if (TPageEntry* e = GetPageEntry(frame)) {
    GR_TPage_Draw_Part(e, left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
  } else if (!HasPageEntries()) {
    GR_Texture_Draw_Part(GetTexture(frame), left, top, w, h, x, y, xscale, yscale, 0, colour, alpha);
  }
}

void CSprite::DrawTiled(int32_t frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                        float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                        float alpha) const {
  if (frameCount <= 0) return;
  frame = Wrap(frame, frameCount);
  if (TPageEntry* e = GetPageEntry(frame)) {
    GR_TPage_Draw_Tiled(e, float(xorigin), float(yorigin), x, y, xscale, yscale, htiled, vtiled, areaLeft, areaTop,
                        areaWidth, areaHeight, colour, alpha);
  } else if (!HasPageEntries()) {
    GR_Texture_Draw_Tiled(GetTexture(frame), float(xorigin), float(yorigin), x, y, xscale, yscale, htiled, vtiled,
                          areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
  }
}

// White with the current draw alpha: the alpha given is not used.
void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      float /*alpha*/) const {
  if (frameCount <= 0) return;
  if (TPageEntry* e = GetPageEntry(Wrap(frame, frameCount)))
    GR_TPage_Draw_Pos(e, x1, y1, x2, y2, x3, y3, x4, y4, 0xFFFFFF, GR_Draw_Get_Alpha());
}
