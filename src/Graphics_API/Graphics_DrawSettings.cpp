// The engine's draw settings: what game code asked for (blend mode, culling,
// fog, interpolation and so on), kept so that all of it can be sent again
// after a display reset.  Each setter records the setting and changes the
// render-state cache; GL sees the change at the next batch flush.
#include <cstring>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"

// Settings_Init sends this value rather than the recorded interpolation.
bool g_StartupInterpolation = true;
uint8_t g_3DEnabled = 0;
float g_DrawDepth = 0.0f;
// Opaque black, whose top byte matches g_DrawAlpha's 255.
uint32_t g_DrawColour = 0xFF000000;
int32_t g_DrawAlpha = 255;
uint8_t g_SurfaceTargetActive = 0;

namespace {

// The member defaults are the start values. Reset restores them by assigning a fresh DrawSettings.
struct DrawSettings {
  int srcBlend = 5, dstBlend = 6;
  // Bit 1 is red, 2 green, 4 blue and 8 alpha; 15 turns all four on.
  int colourMask = 15;
  bool culling = false;
  bool mirrored = false;
  bool hidden = true;
  bool lighting = false;
  bool smooth = true;
  bool zwrite = true;
  bool fog = false;
  int32_t fogColour = 0;
  float fogStart = 0.0f, fogEnd = 1.0f;
  bool interpolation = true;
  bool textureBlend = true;
  bool repeat = false;
  bool alphaTest = false;
  int alphaRef = 0;
  int alphaFunc = 5;
  bool perspective = true;
};
DrawSettings s_Set;

int32_t FloatBits(float f) {
  int32_t b;
  memcpy(&b, &f, 4);
  return b;
}

}  // namespace

void GR_D3D_Settings_Reset() {
  // Only the record changes here; the render-state cache keeps its values until the next
  // Settings_Init.
  s_Set = DrawSettings();
  g_StartupInterpolation = true;
}

void GR_D3D_Set_Blend_Mode(int mode) {
  // Mode 0 and every unknown mode give the same pair as the start values.
  switch (mode) {
    case 1: GR_D3D_Set_Blend_Mode_Ext(5, 2); break;
    case 2: GR_D3D_Set_Blend_Mode_Ext(5, 4); break;
    case 3: GR_D3D_Set_Blend_Mode_Ext(1, 4); break;
    default: GR_D3D_Set_Blend_Mode_Ext(5, 6); break;
  }
}

void GR_D3D_Set_Blend_Mode_Ext(int src, int dst) {
  s_Set.srcBlend = src;
  s_Set.dstBlend = dst;
  g_RenderStates.SetRenderState(RS_SRCBLEND, src);
  g_RenderStates.SetRenderState(RS_DESTBLEND, dst);
}

void GR_D3D_Get_Blend_Mode_Ext(int* src, int* dst) {
  *src = s_Set.srcBlend;
  *dst = s_Set.dstBlend;
}

void GR_D3D_Set_Color_Write_Enable(bool r, bool g, bool b, bool a) {
  // Example: red, green and blue on with alpha off gives 7.
  s_Set.colourMask = (r ? 1 : 0) | (g ? 2 : 0) | (b ? 4 : 0) | (a ? 8 : 0);
  g_RenderStates.SetRenderState(RS_COLORWRITEENABLE, s_Set.colourMask);
}

namespace {
// Front faces are clockwise (2), or counter-clockwise (1) under a view that
// is turned over, which turns every triangle's winding.
int32_t CullState() { return s_Set.culling ? (s_Set.mirrored ? 1 : 2) : 0; }
}  // namespace

void GR_D3D_Set_Culling(bool flag) {
  s_Set.culling = flag;
  // Both this setter and the mirror setter rebuild the cull mode from both flags, so either call
  // order gives the same state.
  g_RenderStates.SetRenderState(RS_CULLMODE, CullState());
}
bool GR_D3D_Get_Culling() { return s_Set.culling; }

void GR_D3D_Set_View_Mirrored(bool mirrored) {
  s_Set.mirrored = mirrored;
  g_RenderStates.SetRenderState(RS_CULLMODE, CullState());
}
bool GR_D3D_Get_View_Mirrored() { return s_Set.mirrored; }

void GR_D3D_Set_Hidden(bool flag) {
  s_Set.hidden = flag;
  // The depth test is on only in 3D mode. The flag is recorded either way, so Settings_Init can
  // send it later.
  g_RenderStates.SetRenderState(RS_ZENABLE, (g_3DEnabled && flag) ? 1 : 0);
}
bool GR_D3D_Get_Hidden() { return s_Set.hidden; }

void GR_D3D_Set_Lighting(bool flag) {
  s_Set.lighting = flag;
  g_RenderStates.SetRenderState(RS_LIGHTING, flag ? 1 : 0);
}
bool GR_D3D_Get_Lighting() { return s_Set.lighting; }

void GR_D3D_Set_Shading(bool smooth) {
  s_Set.smooth = smooth;
  // 2 stands for smooth shading and 1 for flat.
  g_RenderStates.SetRenderState(RS_SHADEMODE, smooth ? 2 : 1);
}

void GR_D3D_Set_ZWriteEnable(bool flag) {
  s_Set.zwrite = flag;
  g_RenderStates.SetRenderState(RS_ZWRITEENABLE, flag ? 1 : 0);
}

void GR_D3D_Set_Alpha_Test(bool flag) {
  // Before the graphics are ready the call is dropped entirely: the flag is neither recorded nor
  // sent.
  if (!g_GraphicsReady) return;
  s_Set.alphaTest = flag;
  g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, flag ? 1 : 0);
}
bool GR_D3D_Get_Alpha_Test() { return s_Set.alphaTest; }

void GR_D3D_Set_Alpha_Test_Ref(int ref) {
  s_Set.alphaRef = ref;
  g_RenderStates.SetRenderState(RS_ALPHAREF, ref);
}
int GR_D3D_Get_Alpha_Test_Ref() { return s_Set.alphaRef; }

void GR_D3D_Set_Alpha_Func(int func) {
  s_Set.alphaFunc = func;
  g_RenderStates.SetRenderState(RS_ALPHAFUNC, func);
}
int GR_D3D_Get_Alpha_Func() { return s_Set.alphaFunc; }

void GR_D3D_Set_Fog(bool enable, int32_t colour, int16_t start, int16_t end) {
  s_Set.fog = enable;
  // The colour is stored with alpha forced to 0xFF, so the replay in Settings_Init sends the same
  // value.
  s_Set.fogColour = int32_t(uint32_t(colour) | 0xFF000000u);
  s_Set.fogStart = float(start);
  s_Set.fogEnd = float(end);
  // When fog is off, only the enable state is sent. The colour and range are still recorded for
  // later.
  if (!enable) {
    g_RenderStates.SetRenderState(RS_FOGENABLE, 0);
    return;
  }
  g_RenderStates.SetRenderState(RS_FOGENABLE, 1);
  g_RenderStates.SetRenderState(RS_FOGTABLEMODE, 3);
  g_RenderStates.SetRenderState(RS_FOGCOLOR, s_Set.fogColour);
  g_RenderStates.SetRenderState(RS_FOGSTART, FloatBits(s_Set.fogStart));
  g_RenderStates.SetRenderState(RS_FOGEND, FloatBits(s_Set.fogEnd));
}

// Only recorded; no render state is set here.
void GR_D3D_Set_Perspective(bool flag) { s_Set.perspective = flag; }
bool GR_D3D_Get_Perspective() { return s_Set.perspective; }

void GR_Texture_Set_Interpolation(bool flag) {
  s_Set.interpolation = flag;
  // Both of the first two sampler entries get 0 when the flag is on and 1 when it is off.
  g_RenderStates.SetSamplerState(0, 0, flag ? 0 : 1);
  g_RenderStates.SetSamplerState(0, 1, flag ? 0 : 1);
}
bool GR_Texture_Get_Interpolation() { return s_Set.interpolation; }

void GR_Texture_Set_Repeat(bool flag) {
  s_Set.repeat = flag;
  g_RenderStates.SetSamplerState(0, 2, flag ? 0 : 1);
  g_RenderStates.SetSamplerState(0, 3, flag ? 0 : 1);
}
bool GR_Texture_Get_Repeat() { return s_Set.repeat; }

void GR_Texture_Set_Blending(bool flag) {
  s_Set.textureBlend = flag;
  // Flushing first means what is already batched is drawn before the texture blend setting
  // changes.
  Graphics::Flush();
  Graphics::SetTextureBlend(flag);
}
bool GR_Texture_Get_Blending() { return s_Set.textureBlend; }

// Replays every recorded setting into the render-state cache, as needed after a display reset, and
// then applies the whole cache.
void GR_D3D_Settings_Init() {
  g_RenderStates.SetRenderState(RS_ALPHABLENDENABLE, 1);
  g_RenderStates.SetRenderState(RS_CULLMODE, CullState());
  g_RenderStates.SetRenderState(RS_SRCBLEND, s_Set.srcBlend);
  g_RenderStates.SetRenderState(RS_DESTBLEND, s_Set.dstBlend);
  g_RenderStates.SetRenderState(RS_LIGHTING, s_Set.lighting ? 1 : 0);
  g_RenderStates.SetRenderState(RS_SHADEMODE, s_Set.smooth ? 2 : 1);
  g_RenderStates.SetRenderState(RS_ZENABLE, (g_3DEnabled && s_Set.hidden) ? 1 : 0);

  // Goes through the fog setter so the same states are sent. The start and end came from int16
  // values, so converting them back is exact.
  GR_D3D_Set_Fog(s_Set.fog, s_Set.fogColour, int16_t(s_Set.fogStart), int16_t(s_Set.fogEnd));
  Graphics::SetTexture(0, nullptr);
  // Overwrites the recorded interpolation with the start-up choice.
  GR_Texture_Set_Interpolation(g_StartupInterpolation);
  Graphics::Flush();
  Graphics::SetTextureBlend(s_Set.textureBlend);
  GR_Texture_Set_Repeat(s_Set.repeat);
  g_RenderStates.SetRenderState(RS_COLORWRITEENABLE, s_Set.colourMask & 15);
  // Uses the same readiness guard as the alpha-test setter.
  if (g_GraphicsReady) g_RenderStates.SetRenderState(RS_ALPHATESTENABLE, s_Set.alphaTest ? 1 : 0);
  g_RenderStates.SetRenderState(RS_ALPHAREF, s_Set.alphaRef);
  g_RenderStates.SetRenderState(RS_ALPHAFUNC, s_Set.alphaFunc);
  g_RenderStates.ApplyAll();
}
