// Graphics services that the rest of the engine calls and that are provided
// by the texture table, surfaces, drawing helpers and the debug overlay.
#pragma once

#include <cstdint>

// Texture table.
int GR_Texture_Create_From_Data(const void* data, int size, int unused, bool keepFullSize);
void GR_Texture_Free_All();
void GR_Texture_Empty_Table();
// Surfaces.
void GR_Surface_Free_All();
bool GR_Surface_Exists(int id);
int GR_Surface_Get_Texture(int id);
extern int32_t g_CurrentSurface;
// Drawing helpers.
void GR_D3D_Init_Primitives();
void GR_Text_Free_Default_Font();
int GR_Transition_Get_Steps();
void GR_Transition_Set_Steps(int steps);
void EmbeddedImage_SetTable(const void* table);

// Drawable resources.
class CSprite;
class CBackground;
bool Sprite_Exists(int index);
CSprite* Sprite_Get(int index);
const char* Sprite_GetName(int index);
int Sprite_Find(const char* name);
bool Background_Exists(int index);
CBackground* Background_Get(int index);
int Background_Find(const char* name);
int Font_Find(const char* name);

// 2D drawing.
#include "Graphics/Graphics_Draw.h"

// Screen read-back and PNG writing.
namespace Graphics {
uint32_t* ReadScreenPixels(int screenWidth, int screenHeight, int x, int y, int width, int height);
}
bool write_png_file(const char* name, const uint32_t* pixels, int width, int height);

// The debug form (none on this platform).
void* DebugForm_Create();
void DebugForm_Delete(void* form);
