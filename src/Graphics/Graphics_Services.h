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
void GR_Draw_Init();
void GR_Draw_Clear(uint32_t colour);
void GR_D3D_Init_Primitives();
void GR_Text_Free_Default_Font();
int GR_Transition_Get_Steps();
void GR_Transition_Set_Steps(int steps);
void EmbeddedImage_SetTable(const void* table);
