// Graphics services that the rest of the engine calls and that are provided
// by the texture table, surfaces, drawing helpers and the debug overlay.
#pragma once

#include <cstdint>

// Drawing helpers.
void GR_Draw_Init();
float GR_Draw_Get_Alpha();
void GR_Draw_Clear(uint32_t colour);
void GR_D3D_Init_Primitives();
void GR_Text_Free_Default_Font();
int GR_Transition_Get_Steps();
void GR_Transition_Set_Steps(int steps);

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

// 2D drawing used by the engine itself.
void GR_Draw_Rectangle_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, bool outline);
void GR_Draw_Primitive_Begin(int kind, int texture);
void GR_Draw_Vertex(float x, float y);
void GR_Draw_Primitive_End();

// Text in the current font, alignment, draw colour and alpha.  A separation
// or wrap width of -1 takes the defaults (the font's line height, no
// wrapping); a null text draws nothing.  The width is that of the widest
// line, at least 1.
void GR_Text_Draw(float x, float y, const char* text, int separation, int width);
int GR_Text_Width(const char* text, int separation, int width);

// The debug form (none on this platform).
void* DebugForm_Create();
void DebugForm_Delete(void* form);
