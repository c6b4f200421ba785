// What sprite fonts use of the sprite table: frame counts, sizes, the box
// each frame's glyph takes and the two ways of drawing a frame.  A sprite
// that does not exist has no frames and draws nothing.
#include "Graphics/Graphics_Services.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

int Sprite_GetFrameCount(int sprite) {
  const CSprite* s = Sprite_Get(sprite);
  return s != nullptr ? s->frameCount : 0;
}

int Sprite_GetWidth(int sprite) {
  const CSprite* s = Sprite_Get(sprite);
  return s != nullptr ? s->width : 0;
}

int Sprite_GetHeight(int sprite) {
  const CSprite* s = Sprite_Get(sprite);
  return s != nullptr ? s->height : 0;
}

void Sprite_GetFrameGlyphBox(int sprite, int frame, int32_t box[4]) {
  box[0] = box[1] = box[2] = box[3] = 0;
  const CSprite* s = Sprite_Get(sprite);
  if (s == nullptr) return;
  const SpriteRect r = s->GetFrameBoundingBox(frame);
  box[0] = r.left;
  box[1] = r.top;
  box[2] = r.right;
  box[3] = r.bottom;
}

void Sprite_DrawFrameExt(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha) {
  if (const CSprite* s = Sprite_Get(sprite)) s->DrawExt(frame, x, y, xscale, yscale, angle, colour, alpha);
}

void Sprite_DrawFrameGeneral(int sprite, int frame, float left, float top, float width, float height, float x,
                             float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                             uint32_t c3, uint32_t c4, float alpha) {
  if (const CSprite* s = Sprite_Get(sprite))
    s->DrawGeneral(frame, left, top, width, height, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}
