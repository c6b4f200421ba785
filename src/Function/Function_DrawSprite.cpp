// Sprite, background and texture drawing built-ins: a sprite frame or a
// background in every form of game code (plain, transformed, stretched,
// part, general, tiled over the room, four free corners), the calling
// instance with its own sprite state, and the textures behind them.
#include <cmath>

#include "Background/Background_Class.h"
#include "Background/Background_Main.h"
#include "Code/Code_Error.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Object/Object_Instance.h"
#include "Room/Room_Class.h"
#include "Sprite/Sprite_Class.h"
#include "Sprite/Sprite_Main.h"

namespace {

// Every handler in this file receives the result, the calling instance as self, a second instance
// it never names or reads, and the argument count and array.
#define HANDLER(name) void name(CValue& result, CInstance* self, CInstance*, int argc, CValue* args)

float F(int argc, const CValue* args, int i) { return ArgFloat(argc, args, i); }
uint32_t C(int argc, const CValue* args, int i) { return ArgColour(argc, args, i); }

// Floors before converting, so an image index of 2.7 gives frame 2 and -0.5 gives -1; with no
// calling instance the frame is 0.
int32_t FloorImageIndex(const CInstance* self) {
  return self != nullptr ? Num::TruncToInt32(std::floor(double(self->i_imageindex))) : 0;
}

// The sprite (truncated) and frame (floored; a negative frame is the calling
// instance's image index) of a sprite drawing call; null after reporting a
// sprite that does not exist.
const CSprite* ResolveSprite(CInstance* self, int argc, const CValue* args, int32_t* frame) {
  const int32_t sprite = ArgTrunc(argc, args, 0);
  *frame = ArgFloor(argc, args, 1);
  // The fallback runs before the existence check, so a frame of -1 with image index 3.9 becomes 3
  // even when the sprite turns out to be missing.
  if (*frame < 0) *frame = FloorImageIndex(self);
  // Returning null lets WITH_SPRITE leave the handler without drawing, after a single report.
  if (!Sprite_Exists(sprite)) {
    Error_ReportRunTime("Trying to draw non-existing sprite.", false);
    return nullptr;
  }
  return Sprite_Get(sprite);
}

// The background (rounded) of a background drawing call; null after
// reporting one that does not exist.
const CBackground* ResolveBackground(int argc, const CValue* args) {
  // Rounded rather than truncated like sprites, so 2.6 selects background 3 here while a sprite
  // argument of 2.6 selects sprite 2.
  const int32_t background = ArgInt(argc, args, 0);
  if (!Background_Exists(background)) {
    Error_ReportRunTime("Trying to draw non-existing background.", false);
    return nullptr;
  }
  return Background_Get(background);
}

// Must be a handler's first statement: it declares frame and s in the handler's own scope for the
// code after it, and returns from the handler itself when the sprite is missing. The trailing
// return takes the semicolon written after the macro.
#define WITH_SPRITE                                             \
  (void)result;                                                 \
  int32_t frame = 0;                                            \
  const CSprite* s = ResolveSprite(self, argc, args, &frame);   \
  if (s == nullptr) return
// The background form has no frame argument, so every background handler reads its position from
// argument 1 instead of 2; self goes unused because nothing here depends on the calling instance.
#define WITH_BACKGROUND                                  \
  (void)result;                                          \
  (void)self;                                            \
  const CBackground* b = ResolveBackground(argc, args);  \
  if (b == nullptr) return

// --- Sprites -----------------------------------------------------------------------

HANDLER(F_DrawSelf) {
  (void)result;
  (void)argc;
  (void)args;
  // With no calling instance nothing is drawn and nothing is reported.
  if (self == nullptr) return;
  // The sprite, position, scales, angle, blend and alpha all come from the instance's own fields,
  // and the frame is floored as for the other sprite calls.
  if (!Sprite_Exists(self->i_spriteindex)) {
    Error_ReportRunTime("Trying to draw non-existing sprite.", false);
    return;
  }
  Sprite_Get(self->i_spriteindex)
      ->DrawExt(FloorImageIndex(self), self->i_x, self->i_y, self->i_imagescalex, self->i_imagescaley,
                self->i_imageangle, uint32_t(self->i_imageblend), self->i_imagealpha);
}
HANDLER(F_DrawSprite) {
  WITH_SPRITE;
  s->Draw(frame, F(argc, args, 2), F(argc, args, 3));
}
HANDLER(F_DrawSpriteExt) {
  WITH_SPRITE;
  // Arguments 2 to 8 follow the order draw_self passes its instance fields: position, x and y
  // scale, angle, colour, alpha.
  s->DrawExt(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), F(argc, args, 6),
             C(argc, args, 7), F(argc, args, 8));
}
// Sprite and frame both truncated, the frame wrapped (no fall-back to the
// instance's image); drawn white with the draw alpha.
HANDLER(F_DrawSpritePos) {
  (void)result;
  (void)self;
  // Both are truncated, so 1.9 selects sprite 1 and frame 1, and a negative frame is passed on
  // unchanged rather than replaced by the image index.
  const int32_t sprite = ArgTrunc(argc, args, 0), frame = ArgTrunc(argc, args, 1);
  if (!Sprite_Exists(sprite)) {
    Error_ReportRunTime("Trying to draw non-existing sprite.", false);
    return;
  }
  // Arguments 2 to 10 go to DrawPos in order, nine values after the frame, matching the count of
  // 11 this built-in is registered with.
  Sprite_Get(sprite)->DrawPos(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
                              F(argc, args, 6), F(argc, args, 7), F(argc, args, 8), F(argc, args, 9),
                              F(argc, args, 10));
}
HANDLER(F_DrawSpriteStretched) {
  WITH_SPRITE;
  // The plain form draws white with the current draw alpha; the ext form below takes colour and
  // alpha from arguments 6 and 7 instead.
  s->DrawStretched(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), kWhite,
                   GR_Draw_Get_Alpha());
}
HANDLER(F_DrawSpriteStretchedExt) {
  WITH_SPRITE;
  s->DrawStretched(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), C(argc, args, 6),
                   F(argc, args, 7));
}
HANDLER(F_DrawSpritePart) {
  WITH_SPRITE;
  // Arguments 2 to 7 are passed in order, followed by a unit scale, white and the current draw
  // alpha; the ext form reads scale from 8 and 9, colour from 10 and alpha from 11.
  s->DrawPart(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), F(argc, args, 6),
              F(argc, args, 7), 1, 1, kWhite, GR_Draw_Get_Alpha());
}
HANDLER(F_DrawSpritePartExt) {
  WITH_SPRITE;
  s->DrawPart(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), F(argc, args, 6),
              F(argc, args, 7), F(argc, args, 8), F(argc, args, 9), C(argc, args, 10), F(argc, args, 11));
}
HANDLER(F_DrawSpriteGeneral) {
  WITH_SPRITE;
  // Nine values from arguments 2 to 10, then four colours from 11 to 14 and alpha from 15, sixteen
  // arguments in all.
  s->DrawGeneral(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), F(argc, args, 6),
                 F(argc, args, 7), F(argc, args, 8), F(argc, args, 9), F(argc, args, 10), C(argc, args, 11),
                 C(argc, args, 12), C(argc, args, 13), C(argc, args, 14), F(argc, args, 15));
}
HANDLER(F_DrawSpriteTiled) {
  WITH_SPRITE;
  // Tiles in both directions over the area from 0,0 to the graphic area's width and height, at
  // unit scale; only the origin comes from the arguments.
  s->DrawTiled(frame, F(argc, args, 2), F(argc, args, 3), 1, 1, true, true, 0, 0, Graphic_AreaWidth(), Graphic_AreaHeight(), kWhite,
               GR_Draw_Get_Alpha());
}
HANDLER(F_DrawSpriteTiledExt) {
  WITH_SPRITE;
  // Scale comes from arguments 4 and 5, colour from 6 and alpha from 7; the tiled area is the same
  // as in the plain form.
  s->DrawTiled(frame, F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5), true, true, 0, 0,
               Graphic_AreaWidth(), Graphic_AreaHeight(), C(argc, args, 6), F(argc, args, 7));
}

// --- Backgrounds ---------------------------------------------------------------------

HANDLER(F_DrawBackground) {
  WITH_BACKGROUND;
  // Position from arguments 1 and 2; each background handler below mirrors its sprite counterpart
  // with every argument index one lower.
  b->Draw(F(argc, args, 1), F(argc, args, 2));
}
HANDLER(F_DrawBackgroundExt) {
  WITH_BACKGROUND;
  b->DrawExt(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
             C(argc, args, 6), F(argc, args, 7));
}
HANDLER(F_DrawBackgroundStretched) {
  WITH_BACKGROUND;
  b->DrawStretched(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), kWhite,
                   GR_Draw_Get_Alpha());
}
HANDLER(F_DrawBackgroundStretchedExt) {
  WITH_BACKGROUND;
  b->DrawStretched(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), C(argc, args, 5),
                   F(argc, args, 6));
}
HANDLER(F_DrawBackgroundPart) {
  WITH_BACKGROUND;
  b->DrawPart(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
              F(argc, args, 6), 1, 1, kWhite, GR_Draw_Get_Alpha());
}
HANDLER(F_DrawBackgroundPartExt) {
  WITH_BACKGROUND;
  b->DrawPart(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
              F(argc, args, 6), F(argc, args, 7), F(argc, args, 8), C(argc, args, 9), F(argc, args, 10));
}
HANDLER(F_DrawBackgroundGeneral) {
  WITH_BACKGROUND;
  b->DrawGeneral(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), F(argc, args, 5),
                 F(argc, args, 6), F(argc, args, 7), F(argc, args, 8), F(argc, args, 9), C(argc, args, 10),
                 C(argc, args, 11), C(argc, args, 12), C(argc, args, 13), F(argc, args, 14));
}
HANDLER(F_DrawBackgroundTiled) {
  WITH_BACKGROUND;
  // The same fixed tiling as draw_sprite_tiled: both directions, unit scale, white, draw alpha,
  // over the whole graphic area.
  b->DrawTiled(F(argc, args, 1), F(argc, args, 2), 1, 1, true, true, 0, 0, Graphic_AreaWidth(), Graphic_AreaHeight(), kWhite,
               GR_Draw_Get_Alpha());
}
HANDLER(F_DrawBackgroundTiledExt) {
  WITH_BACKGROUND;
  b->DrawTiled(F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4), true, true, 0, 0,
               Graphic_AreaWidth(), Graphic_AreaHeight(), C(argc, args, 5), F(argc, args, 6));
}

// --- Textures ------------------------------------------------------------------------

// The frame rounded; a negative one is the instance's image index.  A
// missing sprite leaves the result as it was.
HANDLER(F_SpriteGetTexture) {
  const int32_t sprite = ArgInt(argc, args, 0);
  // Rounded, unlike the floored frame of the drawing calls, so 2.6 asks for frame 3; the fallback
  // to the image index again runs before the sprite is checked.
  int32_t frame = ArgInt(argc, args, 1);
  if (frame < 0) frame = FloorImageIndex(self);
  if (!Sprite_Exists(sprite)) {
    Error_ReportRunTime("Trying to get texture from non-existing sprite.", false);
    return;
  }
  // The texture id of that frame is returned as a real.
  result.SetReal(Sprite_Get(sprite)->GetTexture(frame));
}
HANDLER(F_BackgroundGetTexture) {
  (void)self;
  const int32_t background = ArgInt(argc, args, 0);
  if (!Background_Exists(background)) {
    Error_ReportRunTime("Trying to get texture from non-existing background.", false);
    return;
  }
  result.SetReal(Background_Get(background)->GetTexture());
}
// Texture ids only: a page-entry handle is no texture here.
HANDLER(F_TextureExists) {
  (void)self;
  // Answers exactly 1 or 0.
  result.SetReal(GR_Texture_Exists(ArgInt(argc, args, 0)) ? 1 : 0);
}
HANDLER(F_TextureGetWidth) {
  (void)self;
  result.SetReal(GR_Texture_Get_Width(ArgInt(argc, args, 0)));
}
HANDLER(F_TextureGetHeight) {
  (void)self;
  result.SetReal(GR_Texture_Get_Height(ArgInt(argc, args, 0)));
}
HANDLER(F_TextureSetInterpolation) {
  (void)result;
  (void)self;
  GR_Texture_Set_Interpolation(ArgFlag(argc, args, 0));
}
HANDLER(F_TextureSetBlending) {
  (void)result;
  (void)self;
  GR_Texture_Set_Blending(ArgFlag(argc, args, 0));
}
HANDLER(F_TextureSetRepeat) {
  (void)result;
  (void)self;
  GR_Texture_Set_Repeat(ArgFlag(argc, args, 0));
}
HANDLER(F_TexturePreload) {
  (void)result;
  (void)self;
  GR_Texture_Preload(ArgInt(argc, args, 0));
}
HANDLER(F_TextureSetPriority) {
  (void)result;
  (void)self;
  // The texture id is rounded while the priority is passed on as an unrounded real.
  GR_Texture_Set_Priority(ArgInt(argc, args, 0), ArgReal(argc, args, 1));
}

}  // namespace

// Each row pairs a game-code name with its handler and an argument count that is one more than the
// highest argument index the handler reads, such as 16 for draw_sprite_general reading 0 to 15.
void GraphicSprite_AddFunctions() {
  static const GraphicRow kRows[] = {
      {"draw_self", F_DrawSelf, 0},
      {"draw_sprite", F_DrawSprite, 4},
      {"draw_sprite_ext", F_DrawSpriteExt, 9},
      {"draw_sprite_pos", F_DrawSpritePos, 11},
      {"draw_sprite_stretched", F_DrawSpriteStretched, 6},
      {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8},
      {"draw_sprite_part", F_DrawSpritePart, 8},
      {"draw_sprite_part_ext", F_DrawSpritePartExt, 12},
      {"draw_sprite_general", F_DrawSpriteGeneral, 16},
      {"draw_sprite_tiled", F_DrawSpriteTiled, 4},
      {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8},
      {"draw_background", F_DrawBackground, 3},
      {"draw_background_ext", F_DrawBackgroundExt, 8},
      {"draw_background_stretched", F_DrawBackgroundStretched, 5},
      {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7},
      {"draw_background_part", F_DrawBackgroundPart, 7},
      {"draw_background_part_ext", F_DrawBackgroundPartExt, 11},
      {"draw_background_general", F_DrawBackgroundGeneral, 15},
      {"draw_background_tiled", F_DrawBackgroundTiled, 3},
      {"draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7},
      {"sprite_get_texture", F_SpriteGetTexture, 2},
      {"background_get_texture", F_BackgroundGetTexture, 1},
      {"texture_exists", F_TextureExists, 1},
      {"texture_get_width", F_TextureGetWidth, 1},
      {"texture_get_height", F_TextureGetHeight, 1},
      {"texture_set_interpolation", F_TextureSetInterpolation, 1},
      {"texture_set_blending", F_TextureSetBlending, 1},
      {"texture_set_repeat", F_TextureSetRepeat, 1},
      {"texture_preload", F_TexturePreload, 1},
      {"texture_set_priority", F_TextureSetPriority, 2},
  };
  // The row count comes from the array size, 30 here, so adding a row needs no separate count.
  Graphic_AddRows(kRows, sizeof kRows / sizeof kRows[0]);
}
