// The engine level of the graphics layer: draw settings that are sent again
// after a display reset, 3D mode and cameras, the world-transform stack,
// views and ports, and the frame and start-up entry points.
#pragma once

#include <cstdint>

extern uint8_t g_3DEnabled;
extern float g_DrawDepth;
// The draw colour and alpha that game code sets (Graphics/Graphics_Draw.h):
// shapes take both, the texture drawing takes the alpha.
extern uint32_t g_DrawColour;   // 0xAABBGGRR: colour and draw alpha
extern int32_t g_DrawAlpha;     // draw alpha 0..255
extern uint8_t g_SurfaceTargetActive;

// Draw settings.
void GR_D3D_Set_Blend_Mode(int mode);
void GR_D3D_Set_Blend_Mode_Ext(int src, int dst);
void GR_D3D_Get_Blend_Mode_Ext(int* src, int* dst);
void GR_D3D_Set_Color_Write_Enable(bool r, bool g, bool b, bool a);
void GR_D3D_Set_Culling(bool flag);
bool GR_D3D_Get_Culling();
// Whether the view in use is turned over (a look-at camera of game code in
// a render target, see GR_D3D_Set_Projection): culling then takes the other
// winding as the front.
void GR_D3D_Set_View_Mirrored(bool mirrored);
bool GR_D3D_Get_View_Mirrored();
void GR_D3D_Set_Hidden(bool flag);
bool GR_D3D_Get_Hidden();
void GR_D3D_Set_Lighting(bool flag);
bool GR_D3D_Get_Lighting();
void GR_D3D_Set_Shading(bool smooth);
void GR_D3D_Set_ZWriteEnable(bool flag);
void GR_D3D_Set_Alpha_Test(bool flag);
bool GR_D3D_Get_Alpha_Test();
void GR_D3D_Set_Alpha_Test_Ref(int ref);
int GR_D3D_Get_Alpha_Test_Ref();
void GR_D3D_Set_Alpha_Func(int func);
int GR_D3D_Get_Alpha_Func();
void GR_D3D_Set_Fog(bool enable, int32_t colour, int16_t start, int16_t end);
void GR_D3D_Set_Perspective(bool flag);
bool GR_D3D_Get_Perspective();
void GR_Texture_Set_Interpolation(bool flag);
bool GR_Texture_Get_Interpolation();
void GR_Texture_Set_Repeat(bool flag);
bool GR_Texture_Get_Repeat();
void GR_Texture_Set_Blending(bool flag);
bool GR_Texture_Get_Blending();
void GR_D3D_Settings_Init();
// Back to the start values of every draw setting (start-up, tests).
void GR_D3D_Settings_Reset();
// The interpolation flag chosen at graphics start-up.
extern bool g_StartupInterpolation;

// Views and ports.
void GR_D3D_Set_View(float x, float y, float w, float h, float angle);
void GR_D3D_Set_Screen_View(float w, float h);
void GR_D3D_Get_View(float* x, float* y, float* w, float* h, float* angle);
void GR_D3D_Set_View_Port(int x, int y, int w, int h);
void GR_D3D_Get_View_Port(int* x, int* y, int* w, int* h);
void GR_D3D_Resize(int w, int h);
void GR_D3D_Get_Size(int* w, int* h);
void GR_D3D_Set_Size(int w, int h);  // the engine's screen size (start-up)

// 3D mode, cameras and the world transform.
bool GR_D3D_Set_3D_Mode(bool on);
void GR_D3D_Clear_Depth();
void GR_D3D_Set_Depth(float depth);
void GR_D3D_Set_Projection(float xf, float yf, float zf, float xt, float yt, float zt, float xu, float yu,
                           float zu);
void GR_D3D_Set_Projection_Ext(float xf, float yf, float zf, float xt, float yt, float zt, float xu, float yu,
                               float zu, float angle, float aspect, float znear, float zfar);
void GR_D3D_Set_Projection_Ortho(float x, float y, float w, float h, float angle);
void GR_D3D_Set_Projection_Perspective(float x, float y, float w, float h, float angle);
void GR_D3D_Transform_Set_Identity();
void GR_D3D_Transform_Set_Translation(float x, float y, float z);
void GR_D3D_Transform_Set_Scaling(float x, float y, float z);
void GR_D3D_Transform_Set_Rotation_X(float angle);
void GR_D3D_Transform_Set_Rotation_Y(float angle);
void GR_D3D_Transform_Set_Rotation_Z(float angle);
void GR_D3D_Transform_Set_Rotation_Axis(float x, float y, float z, float angle);
void GR_D3D_Transform_Add_Translation(float x, float y, float z);
void GR_D3D_Transform_Add_Scaling(float x, float y, float z);
void GR_D3D_Transform_Add_Rotation_X(float angle);
void GR_D3D_Transform_Add_Rotation_Y(float angle);
void GR_D3D_Transform_Add_Rotation_Z(float angle);
void GR_D3D_Transform_Add_Rotation_Axis(float x, float y, float z, float angle);
void GR_D3D_Transform_Stack_Clear();
bool GR_D3D_Transform_Stack_Empty();
bool GR_D3D_Transform_Stack_Push();
bool GR_D3D_Transform_Stack_Pop();
bool GR_D3D_Transform_Stack_Top();
bool GR_D3D_Transform_Stack_Discard();
// 3D mode off, depth 0, empty stack (start-up, tests).
void GR_D3D_3D_Reset();

// The frame and start-up.
bool GR_D3D_Start_Frame();
bool GR_D3D_Finish_Frame(bool present);
bool GR_D3D_Init(void* window, int width, int height, int flags);
bool GR_D3D_Reset();
void GR_D3D_End();
