// Immediate 2D drawing: the draw colour and alpha, clearing, points, lines,
// triangles, rectangles, circles and ellipses, rounded rectangles, arrows,
// buttons, health bars and primitives built vertex by vertex by game code.
// Every shape writes its vertices straight into the vertex batch; nothing is
// drawn at once and nothing is kept between calls but the state below.
//
// Colours given to shapes are 0xBBGGRR and take the draw alpha; the draw
// colour word carries the draw alpha in its top byte.  Every vertex has
// z = g_DrawDepth.
#pragma once

#include <cstdint>

#include "Graphics_API/Graphics_D3D.h"  // the draw colour and alpha: g_DrawColour, g_DrawAlpha

extern int32_t g_CirclePrecision;  // segments of a full circle, a multiple of 4 in 4..64
extern float g_CircleCos[65];
extern float g_CircleSin[65];

// The most vertices one user primitive collects.
constexpr int kMaxPrimitiveVertices = 1001;

// Colour state and colour arithmetic.
void GR_Draw_Set_Color(uint32_t colour);
void GR_Draw_Set_Alpha(float alpha);
uint32_t GR_Draw_Get_Color();
float GR_Draw_Get_Alpha();
int GR_Draw_Get_Red();
int GR_Draw_Get_Green();
int GR_Draw_Get_Blue();
uint32_t GR_Color_From_RGB(int red, int green, int blue);
// 255 above 1, 0 below 0 (and for NaN), else alpha x 255 truncated.
int GR_Alpha_To_Byte(float alpha);
uint32_t GR_Color_With_Alpha(uint32_t colour, int alphaByte);
uint32_t GR_Color_Lerp(uint32_t a, uint32_t b, float t);
void GR_Draw_Clear(uint32_t colour);
void GR_Draw_Clear_Alpha(uint32_t colour, float alpha);
void GR_Draw_Set_Circle_Precision(int n);
// Precision 24, black, alpha 1; run once at start-up (and by tests).
void GR_Draw_Init();

// Shapes.  Flags: outline draws the outline, otherwise the shape is filled.
void GR_Draw_Point(float x, float y);
void GR_Draw_Point_Color(float x, float y, uint32_t c);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_Line_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2);
void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width);
void GR_Draw_Line_Width_Color(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2);
void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_Triangle_Color(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2,
                            uint32_t c3, bool outline);
// A filled triangle with c1 at p1, c2 at p2 and c3 at p3.
void GR_Draw_Shaded_Triangle(uint32_t c1, uint32_t c2, uint32_t c3, float x1, float y1, float x2, float y2, float x3,
                             float y3);
void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Rectangle_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3,
                             uint32_t c4, bool outline);
void GR_Draw_Circle(float x, float y, float r, bool outline);
void GR_Draw_Circle_Color(float x, float y, float r, uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_Ellipse_Color(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, bool outline);
// The shared ellipse: centre and edge colour words as given (alpha included).
void GR_Draw_Ellipse_Vertices(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline);
void GR_Draw_RoundRect_Color(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                             uint32_t c1, uint32_t c2, bool outline);
void GR_Draw_RoundRect_Vertices(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                                uint32_t centre, uint32_t edge, bool outline);
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up);
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int direction, bool showBack, bool showBorder);

// User primitives.  The texture is a texture id, a texture page handle or -1
// for none; anything else draws untextured.
void GR_Draw_Primitive_Begin(int kind, int texture);
void GR_Draw_Vertex(float x, float y);
void GR_Draw_Vertex_Color(float x, float y, uint32_t c, float alpha);
void GR_Draw_Vertex_Texture(float x, float y, float u, float v);
void GR_Draw_Vertex_Texture_Color(float x, float y, float u, float v, uint32_t c, float alpha);
void GR_Draw_Primitive_End();
// The vertices collected since the last begin (tests).
int GR_Draw_Primitive_Count();

// The room region being drawn: left, top, right, bottom in room units.  The
// sprite drawing leaves out what lies wholly outside it; the room drawing
// sets it.
struct DrawRegion {
  int32_t left, top, right, bottom;
};
extern DrawRegion g_DrawRegion;
