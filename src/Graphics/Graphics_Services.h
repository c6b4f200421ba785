// Graphics services that the rest of the engine calls and that are provided
// by the texture table, surfaces, drawing helpers and the debug overlay.
#pragma once

#include <cstdint>

// Drawing helpers.
void GR_D3D_Init_Primitives();
int GR_Transition_Get_Steps();
void GR_Transition_Set_Steps(int steps);

// Drawable resources.
class CSprite;
class CBackground;
bool Sprite_Exists(int index);
CSprite* Sprite_Get(int index);
const char* Sprite_GetName(int index);
int Sprite_Find(const char* name);
// What sprite fonts use of a sprite.  The glyph box of a frame is {left,
// top, right, bottom}: for a sprite with page entries (xOffset, yOffset,
// xOffset + targetWidth, yOffset + targetHeight) of the frame's entry, else
// the frame's opaque-pixel box; all zero for a frame out of range.
int Sprite_GetFrameCount(int sprite);
int Sprite_GetWidth(int sprite);
int Sprite_GetHeight(int sprite);
void Sprite_GetFrameGlyphBox(int sprite, int frame, int32_t box[4]);
// A frame drawn as the sprite's extended and general draws do (angle in
// degrees; corner colours TL, TR, BR, BL).
void Sprite_DrawFrameExt(int sprite, int frame, float x, float y, float xscale, float yscale, float angle,
                         uint32_t colour, float alpha);
void Sprite_DrawFrameGeneral(int sprite, int frame, float left, float top, float width, float height, float x,
                             float y, float xscale, float yscale, float angle, uint32_t c1, uint32_t c2,
                             uint32_t c3, uint32_t c4, float alpha);
bool Background_Exists(int index);
CBackground* Background_Get(int index);
int Background_Find(const char* name);
int Font_Find(const char* name);

// 2D drawing (text drawing: Font/Graphics_Text.h).
#include "Graphics/Graphics_Draw.h"

// The debug form (none on this platform).
void* DebugForm_Create();
void DebugForm_Delete(void* form);
