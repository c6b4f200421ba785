/*
 * Render-state setters are recorded and reach the recording GL only when Graphics::Flush runs, so
 * each test flushes before reading gl's call log. The numbers in the expected calls are GL enum
 * values.
 */
#include <cstring>

#include "GraphicsTestFixture.h"

namespace {

using States = GraphicsFixture;

TEST_F(States, BlendModesMapToFactorPairs) {
  struct Case {
    int mode;
    const char* sent;
  } cases[] = {{1, "BlendFunc 770 1"}, {2, "BlendFunc 770 769"}, {3, "BlendFunc 0 769"}};
  // Mode 0 is flushed first and the log reset, so only the switch to c.mode is seen. 770 is
  // GL_SRC_ALPHA, 769 GL_ONE_MINUS_SRC_COLOR, 0 GL_ZERO and 1 GL_ONE.
  for (const Case& c : cases) {
    GR_D3D_Set_Blend_Mode(0);
    Graphics::Flush();
    gl.Reset();
    GR_D3D_Set_Blend_Mode(c.mode);
    Graphics::Flush();
    EXPECT_TRUE(gl.Has(c.sent)) << c.mode << "\n" << gl.Joined();
  }
  GR_D3D_Set_Blend_Mode_Ext(7, 8);
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("BlendFunc 772 773"));  // destination alpha, one minus destination alpha
}

TEST_F(States, HiddenSurfaceOnlyInside3DMode) {
  // Hidden surface is asked for first, but depth testing is enabled only once 3D mode is on and is
  // disabled again when 3D mode goes off.
  GR_D3D_Set_Hidden(true);
  Graphics::Flush();
  EXPECT_EQ(gl.Count("Enable 2929"), 0);  // GL_DEPTH_TEST
  GR_D3D_Set_3D_Mode(true);
  Graphics::Flush();
  EXPECT_EQ(gl.Count("Enable 2929"), 1);
  GR_D3D_Set_3D_Mode(false);
  Graphics::Flush();
  EXPECT_EQ(gl.Count("Disable 2929"), 1);
}

TEST_F(States, AlphaTestIgnoredBeforeGraphicsReady) {
  // Before graphics are ready, the setter changes nothing and marks no state dirty.
  g_GraphicsReady = false;
  GR_D3D_Set_Alpha_Test(true);
  EXPECT_FALSE(GR_D3D_Get_Alpha_Test());
  EXPECT_FALSE(g_RenderStates.Dirty());
}

TEST_F(States, FogSendsLinearModeColourAndRange) {
  GR_D3D_Set_Fog(true, 0x0000FF, 10, 200);
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("Enable 2912"));             // GL_FOG
  EXPECT_TRUE(gl.Has("Fogi 2917 9729"));          // GL_FOG_MODE linear
  EXPECT_TRUE(gl.Has("Fogfv 2918 1 0 0 1"));      // red, alpha always 1
  EXPECT_TRUE(gl.Has("Fogf 2915 10"));
  EXPECT_TRUE(gl.Has("Fogf 2916 200"));
}

TEST_F(States, DisplayResetBringsBackStartupInterpolation) {
  g_StartupInterpolation = false;
  // Interpolation is turned on, then reset: GR_D3D_Settings_Init brings back the startup setting
  // (off) for both sampler 0 and sampler 1.
  GR_Texture_Set_Interpolation(true);
  GR_D3D_Settings_Init();
  EXPECT_FALSE(GR_Texture_Get_Interpolation());
  EXPECT_EQ(g_RenderStates.SamplerWanted(0), 1);
  EXPECT_EQ(g_RenderStates.SamplerWanted(1), 1);
}

TEST_F(States, OnlySamplerZeroReachesGL) {
  uint32_t px[16] = {};
  GLTexture* t = Graphics::CreateTextureFromPixels(px, 4, 4, nullptr);
  Graphics::SetTexture(0, t);
  gl.Reset();
  g_RenderStates.SetSamplerState(1, 0, 1);  // sampler 1: recorded only
  Graphics::Flush();
  EXPECT_EQ(gl.Count("TexParameteri"), 0);
  // Unlike sampler 1's change, turning interpolation off does reach GL, on the bound texture.
  GR_Texture_Set_Interpolation(false);
  Graphics::Flush();
  EXPECT_TRUE(gl.Has("TexParameteri 3553 10240 9728"));  // mag filter nearest
  Graphics::FreeTexture(t);
}

}  // namespace
