// 3D drawing: primitives built vertex by vertex, the ready-made shapes, and
// the eight lights.
//
// Vertices are Vertex3D (36 bytes).  They collect in a small batch of their
// own and reach the engine's vertex batch in pieces of at most 1000 (999 for
// triangle lists); strips, fans and line strips that fill a piece go on in
// the next one exactly as if they had been sent whole.  While a model
// records itself the pieces go to its recording instead.
//
// Bit 0 of a vertex colour says where the colour came from: clear for a
// vertex that took the draw colour, set for one given its own colour, so
// that a recording can recolour the former later.
#pragma once

#include <cstdint>

struct GraphicsRecorder;

// Primitives.  The texture is a texture id, a texture page handle (whose
// image 0..1 then spans) or -1; anything else draws untextured.
void GR_D3D_Primitive_Begin(int kind, int texture);
void GR_D3D_Vertex(float x, float y, float z);
void GR_D3D_Vertex_Color(float x, float y, float z, int32_t colour, float alpha);
void GR_D3D_Vertex_Texture(float x, float y, float z, float u, float v);
void GR_D3D_Vertex_Texture_Color(float x, float y, float z, float u, float v, int32_t colour, float alpha);
void GR_D3D_Vertex_Normal(float x, float y, float z, float nx, float ny, float nz);
void GR_D3D_Vertex_Normal_Color(float x, float y, float z, float nx, float ny, float nz, int32_t colour, float alpha);
void GR_D3D_Vertex_Normal_Texture(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_D3D_Vertex_Normal_Texture_Color(float x, float y, float z, float nx, float ny, float nz, float u, float v,
                                        int32_t colour, float alpha);
void GR_D3D_Primitive_End();
// Sends a full batch and starts the next with what a strip, fan or line
// strip carries over (the vertex forms call it).
void GR_D3D_Flush_Batch();
// Start-up hook; nothing to prepare.
void GR_D3D_Init_Primitives();
// Where sent vertices go: a model's recording while it records itself,
// else (null) the engine's vertex batch.
void GR_D3D_Set_Recorder(GraphicsRecorder* recorder);
// The vertices pending in the batch (tests).
int GR_D3D_Primitive_Count();

// Shapes, in the draw colour, with the texture repeated hrepeat x vrepeat
// times.  Steps are clamped to 3..128.
void GR_D3D_Draw_Block(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float hrepeat,
                       float vrepeat);
void GR_D3D_Draw_Cylinder(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float hrepeat,
                          float vrepeat, bool closed, int steps);
void GR_D3D_Draw_Cone(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float hrepeat,
                      float vrepeat, bool closed, int steps);
void GR_D3D_Draw_Ellipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float hrepeat,
                           float vrepeat, int steps);
void GR_D3D_Draw_Wall(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float hrepeat,
                      float vrepeat);
void GR_D3D_Draw_Floor(float x1, float y1, float z1, float x2, float y2, float z2, int texture, float hrepeat,
                       float vrepeat);

// Lights: slot index modulo 8; colours 0xBBGGRR.  The direction is where
// the light shines; a point light's attenuation is 1 / range.
void GR_D3D_Light_Define_Ambient(int32_t colour);
void GR_D3D_Light_Define_Direction(int index, float dx, float dy, float dz, int32_t colour);
void GR_D3D_Light_Define_Point(int index, float x, float y, float z, float range, int32_t colour);
void GR_D3D_Light_Enable(int index, bool flag);
