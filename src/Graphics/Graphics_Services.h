// Graphics services that the rest of the engine calls and that are provided
// by the texture table, surfaces, drawing helpers and the debug overlay.
#pragma once

#include <cstdint>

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

// The debug form (none on this platform).
void* DebugForm_Create();
void DebugForm_Delete(void* form);
