// The OpenGL layer: the vertex batch, render-state cache, textures, matrices,
// views, render targets and the frame.  Everything the engine draws ends in
// one vertex batch under one render-state cache; GL itself is reached only
// through the seam of GL_Api.h.
#pragma once

#include <cstdint>

#include "Graphics_API/GL_Api.h"

// ---------------------------------------------------------------------------
// Vertex formats (packed, little-endian; colour words are 0xAABBGGRR).

#pragma pack(push, 1)
struct VertexColour {  // stride 16
  float x, y, z;
  uint32_t colour;
};
struct Vertex2D {  // stride 24
  float u, v;
  uint32_t colour;
  float x, y, z;
};
struct Vertex3D {  // stride 36
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
};
#pragma pack(pop)
static_assert(sizeof(VertexColour) == 16 && sizeof(Vertex2D) == 24 && sizeof(Vertex3D) == 36);

// Primitive kinds.
enum { PR_POINTLIST = 1, PR_LINELIST, PR_LINESTRIP, PR_TRIANGLELIST, PR_TRIANGLESTRIP, PR_TRIANGLEFAN };

// ---------------------------------------------------------------------------
// Textures

struct GLTexture {
  int32_t format = 6;             // 6 RGBA bytes, 11 RGBA 4444
  uint32_t sizeWord = 0xFFFFFFFF;  // bits 0-12 width-1, 13-25 height-1, 26-31 level code
  uint8_t flags = 0;              // 2 = keep full size
  int32_t glName = -1;            // GL texture, -1 while none exists
  int32_t framebuffer = -1;       // render targets only
  int32_t depthBuffer = -1;       // render targets only: the depth renderbuffer of the framebuffer
  uint32_t* pixels = nullptr;     // CPU copy (textures made from pixels / plain textures)
  const uint8_t* image = nullptr;  // encoded image, not owned
  int32_t imageSize = 0;
  GLTexture* next = nullptr;

  int Width() const { return sizeWord == 0xFFFFFFFF ? 0 : int(sizeWord & 0x1FFF) + 1; }
  int Height() const { return sizeWord == 0xFFFFFFFF ? 0 : int((sizeWord >> 13) & 0x1FFF) + 1; }
  void SetSize(int w, int h, int levelCode) {
    sizeWord = uint32_t(w - 1) & 0x1FFF;
    sizeWord |= (uint32_t(h - 1) & 0x1FFF) << 13;
    sizeWord |= (uint32_t(levelCode) & 63) << 26;
  }

  // Uploads the texture on its first bind.
  void Upload();
  // Reads size and format from the encoded image header.
  void ReadImageInfo();
  // The texture's pixels in memory (32-bit RGBA, rows top-down); freeAfter
  // is set when the caller must release a decoded image with PNG_FreeImage.
  uint32_t* GetPixels(bool* freeAfter);
  int LoadTextureFromPNG();
};

// Filled for the caller when a texture is made from an image or pixels.
struct TextureDescription {
  int32_t width = 0, height = 0, bpp = 0, zero = 0, format = 0, kind = 0, extra = 0;
};

extern GLTexture* g_TextureList;  // every live texture, newest first
extern int32_t g_GraphicsTextureBinds;  // binds this frame
extern int32_t g_GraphicsDrawCalls;     // glDrawArrays calls this frame

// ---------------------------------------------------------------------------
// Render-state cache

class CRenderStateCache {
 public:
  CRenderStateCache();
  void SetRenderState(int state, int32_t value);
  void SetSamplerState(int sampler, int state, int32_t value);
  void Apply();
  void ApplyAll();
  bool Dirty() const { return renderDirty != 0 || samplerDirty[0] != 0 || samplerDirty[1] != 0; }
  int32_t Wanted(int state) const { return wanted[state]; }
  int32_t Applied(int state) const { return applied[state]; }
  int32_t SamplerWanted(int slot) const { return samplerWanted[slot]; }

  static constexpr int kStates = 25;
  static constexpr int kSamplerSlots = 32;

 private:
  uint32_t renderDirty;
  int32_t applied[kStates];
  int32_t wanted[kStates];
  uint32_t samplerDirty[2];
  int32_t samplerApplied[kSamplerSlots];
  int32_t samplerWanted[kSamplerSlots];
};

extern CRenderStateCache g_RenderStates;

// Render state numbers.
enum {
  RS_ZENABLE = 1, RS_SHADEMODE = 3, RS_ZWRITEENABLE = 4, RS_ALPHATESTENABLE = 5, RS_SRCBLEND = 6,
  RS_DESTBLEND = 7, RS_CULLMODE = 8, RS_ALPHAREF = 10, RS_ALPHAFUNC = 11, RS_ALPHABLENDENABLE = 12,
  RS_FOGENABLE = 13, RS_FOGCOLOR = 15, RS_FOGTABLEMODE = 16, RS_FOGSTART = 17, RS_FOGEND = 18,
  RS_LIGHTING = 21, RS_COLORWRITEENABLE = 24
};

// A recorded model's geometry for one texture (all vertices Vertex3D): the
// vertices that replaying the model's commands produced, turned into plain
// triangle, line and point lists.  The model keeps one recording per texture
// argument it was drawn with, in a list of its own.
struct VertexBufferList {
  int32_t count = 0;
  uint32_t* names = nullptr;
  int32_t* vertexCounts = nullptr;
};
struct GraphicsRecorder {
  GraphicsRecorder* next = nullptr;
  GraphicsRecorder* previous = nullptr;
  // The draw colour (bit 0 clear) that the vertices which took the draw
  // colour carry; 0 when there are none.
  uint32_t colourKey = 0;
  // The texture argument the recording was made for, as game code gave it
  // (texture id, page-entry handle or -1).
  int32_t texture = -1;
  // What to bind when drawing: resolved from texture at every draw, so a
  // texture freed since draws untextured.
  GLTexture* glTexture = nullptr;
  Vertex3D* triangles = nullptr;
  VertexBufferList* buffers = nullptr;  // only on the vertex-buffer path
  int32_t triangleCount = 0;  // a multiple of 3
  int32_t triangleCapacity = 0;
  Vertex3D* lines = nullptr;
  int32_t lineCount = 0;  // even
  int32_t lineCapacity = 0;
  Vertex3D* points = nullptr;
  int32_t pointCount = 0;
  int32_t pointCapacity = 0;

  // Appends the vertices of one primitive of the kind (1..6): lines and
  // line strips become line pairs, triangles, strips and fans triangles,
  // anything else points.
  void AddVertices(int kind, int count, const Vertex3D* vertices);
  // Every vertex that carries colourKey takes the colour (bit 0 cleared).
  void Recolour(uint32_t colour);
  // Releases the vertex buffers and the three arrays.
  void Free();
  // Makes room for n more vertices (count grows by n; false, with nothing
  // changed, when the array cannot grow that far), or with n = -1 shrinks
  // the array to its count.  Resize is the same but does nothing for n = 0.
  static bool Grow(Vertex3D** array, int32_t* capacity, int32_t* count, int n);
  static bool Resize(Vertex3D** array, int32_t* capacity, int32_t* count, int n);
};

// ---------------------------------------------------------------------------
// Frame and window presentation state

struct PresentRectangle {
  int32_t left, top, right, bottom;
};
extern PresentRectangle PresentRect;
extern bool g_SwapPending;
extern bool& g_FramePresented;  // the same flag under the name the run loop uses
extern bool g_FullscreenSwitchPending;
extern int32_t g_CurrentFramebuffer;
extern int32_t g_RenderTargetYSign;
extern bool g_GraphicsReady;
extern int32_t g_ScreenWidth, g_ScreenHeight;            // the screen target's size
extern int32_t g_WindowDrawableWidth, g_WindowDrawableHeight;  // the window's client size
extern int64_t g_PresentTimeMicros;

namespace Graphics {

// Vertex batch.
void* AllocVerts(int kind, GLTexture* texture, int stride, int count);
int ReturnVerts(int n);
int GetMaxVerts();
void Flush();
void ResetBatch();
// Forgets the batch's stream buffer, for a new GL context to make its own.
void ForgetStreamBuffer();
void DrawRecording(GraphicsRecorder* recording, float x, float y, float z);
VertexBufferList* CreateVertexBuffers(const Vertex3D* vertices, int count);
void FreeVertexBuffers(GraphicsRecorder* recording);
// The batch's current texture (tests and the texture layer).
GLTexture* BatchTexture();
int BatchCount();

// GL-level state.
void SetRenderState(int state, int32_t value);
int32_t LastRenderState(int state);  // last value sent for 1, 8, 13, 21, 24
void SetSamplerState(int sampler, int state, int32_t value);
void ApplySamplerStates();
void SetTextureBlend(bool modulate);
void ResetGLLayerState();  // start values of the GL-level memory (start-up, tests)

// Textures.
GLTexture* CreateTexture(int width, int height, int levels, int flags, int format);
GLTexture* CreateTextureFromImage(const void* data, int size, TextureDescription* desc, int format, bool scalable);
GLTexture* CreateTextureFromPixels(const uint32_t* pixels, int width, int height, TextureDescription* desc);
bool UpdateTexture(int stage, int width, int height, const uint32_t* pixels);  // into the texture given last
bool UpdateTexture(GLTexture* texture, int width, int height, const uint32_t* pixels);
void FreeTexture(GLTexture* texture);
void FlushTexture(GLTexture* texture);
void SetTexture(int stage, GLTexture* texture);
void UnbindTexture();
void ForgetTextureBinding();  // forget both caches and switch texturing off
GLTexture* CurrentTexture();
GLTexture* BoundTexture();

// Matrices, views, ports and lights.
float* GetMatrix(int index, float* out);
void SetMatrix(int index, const float* m);
void SetViewPort(int x, int y, int w, int h);
void GetViewPort(int* x, int* y, int* w, int* h);
void SetAmbient(uint32_t colour);
void SetLightDirection(int light, float dx, float dy, float dz, uint32_t colour);
void SetLightPoint(int light, float x, float y, float z, float range, uint32_t colour);
void EnableLight(int light, bool flag);
void PlaceLights();
void ResetMatrices();  // identity matrices, default port (start-up, tests)

// Render targets and the frame.
bool CreateScreenTarget(int width, int height, int flags);
GLTexture* ScreenTarget();
void End();
bool PushRenderTarget(int stage, GLTexture* texture);
bool PopRenderTarget();
int RenderTargetDepth();
void StartFrame();
void EndFrame();
bool InFrame();
bool SetPresent();
void PresentScreen();
void DrawScreenQuad(GLTexture* texture, float x1, float y1, float x2, float y2, float u1, float v1, float u2,
                    float v2, uint32_t colour);
void Clear(uint32_t colour, float depth, int stencil, int flags);
// The letterbox rectangle for a window of W x H when the game window was
// created at cw x ch (keep-aspect on) or the whole window (off).
PresentRectangle ComputePresentRect(int W, int H, int cw, int ch, bool keepAspect);
void SetKeepAspect(bool keep);
bool GetKeepAspect();

// Pixel read-back and texture copy: 32-bit RGBA pixels, rows top to bottom,
// in a new memory-manager block the caller frees; null when nothing could
// be read.
// The rectangle (x, y, w, h) of the current framebuffer, in room pixels,
// cut at the limit size.
uint32_t* ReadScreenPixels(int limitWidth, int limitHeight, int x, int y, int w, int h);
// A rectangle of a render target, read through its framebuffer.
uint32_t* ReadTexturePixels(GLTexture* texture, int x, int y, int w, int h);
// A rectangle of any texture: from its pixels in memory while it has not
// been uploaded, otherwise from GL.
uint32_t* GetTextureImage(GLTexture* texture, int x, int y, int w, int h);
// Draws the source rectangle (sx, sy, w, h) at (dx, dy) of a render target.
void CopyTexture(GLTexture* destination, int dx, int dy, GLTexture* source, int sx, int sy, int w, int h);

// Start-up, reset and shutdown.
bool Init(void* window, int width, int height, int flags);
void DetectVersion();
bool Reset();
int GetScreenWidth();
int GetScreenHeight();
bool UsingVertexBuffers();

}  // namespace Graphics

void GL_CheckError(const char* step);  // "OpenGL Error Check: %s: 0x%04X\n" when GL has an error
