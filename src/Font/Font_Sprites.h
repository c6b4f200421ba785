// What a sprite font needs of the sprite table: the sprite's frames, their
// boxes and the two ways of drawing a frame.  The font reaches the sprites
// only through g_FontSprites, which calls the sprite table's services
// (Graphics_Services.h) unless a test installs its own frames.
#pragma once

#include <cstdint>

class IFontSprites {
 public:
  virtual ~IFontSprites() = default;
  virtual bool Exists(int sprite) = 0;
  virtual int FrameCount(int sprite) = 0;
  virtual int Width(int sprite) = 0;
  virtual int Height(int sprite) = 0;
  // The box {left, top, right, bottom} a proportional sprite font takes for
  // a frame (see Sprite_GetFrameGlyphBox).
  virtual void FrameBox(int sprite, int frame, int32_t box[4]) = 0;
  // A frame drawn at its origin with scales, an angle in degrees, a colour
  // and an alpha.
  virtual void DrawExt(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                       uint32_t colour, float alpha) = 0;
  // A part of a frame with a colour per corner (TL, TR, BR, BL).
  virtual void DrawGeneral(int sprite, int frame, float left, float top, float width, float height, float x,
                           float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                           uint32_t c4, float alpha) = 0;
};

extern IFontSprites* g_FontSprites;
// Installs a source of frames (nullptr restores the sprite table) and
// returns the previous one.
IFontSprites* Font_SetSprites(IFontSprites* sprites);
