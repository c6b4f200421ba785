// Surfaces: offscreen images that game code creates, draws into and draws
// with.  Each is a render-target texture registered in the texture table, so
// its texture id works wherever a texture id is accepted.  Ids are record
// indices; a freed record is reused by the next creation.  Invalid ids give
// -1, false, null or nothing; the messages for misuse belong to the
// built-ins.
#pragma once

#include <cstdint>

class TBitmap;

struct SurfaceEntry {
  int32_t texture = -1;  // texture id of the render target; -1 after freeing
  int32_t width = 0;
  int32_t height = 0;
  bool exists = false;
};

// The surface drawing goes to, -1 when none.
extern int32_t g_SurfaceTarget;

int GR_Surface_Create(int width, int height);
bool GR_Surface_Exists(int id);
int GR_Surface_Get_Width(int id);
int GR_Surface_Get_Height(int id);
int GR_Surface_Get_Texture(int id);
void GR_Surface_Free(int id);
// Frees every surface (display reset).
void GR_Surface_Free_All();
// Drawing goes to the surface; false when graphics are not ready or the id
// is not a surface with a texture.  Targets do not nest: a second surface
// first resets the first.
bool GR_Surface_Set_Target(int id);
// Drawing goes back to the target before the surface; false (and nothing
// popped) when no surface is the target.
bool GR_Surface_Reset_Target();

// Angles in degrees; colours 0xBBGGRR; alpha 0..1.
void GR_Surface_Draw(int id, float x, float y);
void GR_Surface_Draw_Ext(int id, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                         float alpha);
void GR_Surface_Draw_Stretched(int id, float x, float y, float width, float height, uint32_t colour, float alpha);
void GR_Surface_Draw_Part(int id, float left, float top, float width, float height, float x, float y, float xscale,
                          float yscale, uint32_t colour, float alpha);
void GR_Surface_Draw_General(int id, float left, float top, float width, float height, float x, float y,
                             float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, float alpha);
void GR_Surface_Draw_Tiled(int id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled,
                           float areaLeft, float areaTop, float areaWidth, float areaHeight, uint32_t colour,
                           float alpha);

// A new 32-bit TBitmap with the pixels of a rectangle of the surface (the
// caller owns it); null when the id is not valid or nothing could be read.
TBitmap* GR_Surface_To_Bitmap(int id, int x, int y, int width, int height);

// draw_texture_flush dropped the GL objects of every texture: every surface
// stops existing and its texture entry is freed.
void GR_Surface_Lose_All();
// Forgets every record without touching textures (start-up, tests).
void GR_Surface_Clear_Table();
int GR_Surface_Count();
