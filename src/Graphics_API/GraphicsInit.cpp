// The GL device's start-up and display reset.
#include <algorithm>
#include <cstring>

#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Graphics_Surface.h"
#include "Graphics_API/Graphics_Texture.h"
#include "Graphics_API/Linux/WindowM.h"
#include "Platform/Console.h"

// Set by Init before its first GL call; GR_D3D_Reset re-applies the D3D settings only once this is
// true.
bool g_GraphicsReady = false;

namespace {

int s_GLESVersion = 0;
bool s_UseVertexBuffers = false;

}  // namespace

namespace Graphics {

// False until DetectVersion has run, and afterwards whatever its last run decided.
bool UsingVertexBuffers() { return s_UseVertexBuffers; }

// A null version string counts as empty. "OpenGL ES-CM 1.1" gives version 1 and "OpenGL ES 2.0"
// gives 2, the later test winning if both appear; either turns buffer objects on. A desktop string
// such as "2.1 Recording" leaves version 0 and client arrays.
void DetectVersion() {
  const char* v = g_GL->GetString(GL_VERSION);
  if (!v) v = "";
  g_DebugConsole->Output("OpenGL: version string %s\n", v);
  bool allowed = false;
  s_GLESVersion = 0;
  if (strstr(v, "OpenGL ES-CM 1.1")) {
    s_GLESVersion = 1;
    allowed = true;
  }
  if (strstr(v, "OpenGL ES 2.0")) s_GLESVersion = 2;
  s_UseVertexBuffers = false;
  if (s_GLESVersion == 2 || (s_GLESVersion == 1 && allowed)) {
    s_UseVertexBuffers = true;
    g_DebugConsole->Output("OpenGL: VBOs supported\n");
  }
}

bool Init(void* /*window*/, int width, int height, int flags) {
  g_GraphicsReady = true;
  // Each step is followed by its own numbered check, so a logged error names the step that raised
  // it.
  GL_CheckError("GLError  #1");
  g_GL->DepthRange(0.0, 1.0);
  GL_CheckError("GLError  #2");
  g_GL->Enable(GL_SCISSOR_TEST);
  GL_CheckError("GLError  #3");
  g_GL->Disable(GL_BLEND);
  GL_CheckError("GLError  #4");
  g_GL->Disable(GL_ALPHA_TEST);
  GL_CheckError("GLError  #5");
  g_GL->Disable(GL_CULL_FACE);
  GL_CheckError("GLError  #6");
  g_GL->Disable(GL_FOG);
  GL_CheckError("GLError  #7");
  g_GL->Disable(GL_LIGHTING);
  GL_CheckError("GLError  #8");
  g_GL->Disable(GL_STENCIL_TEST);
  GL_CheckError("GLError  #9");
  g_GL->Disable(0x1702);
  GL_CheckError("GLError  #10");
  g_GL->Disable(GL_TEXTURE_2D);
  GL_CheckError("GLError  #11");
  g_GL->Disable(GL_DITHER);
  GL_CheckError("GLError  #12");
  g_GL->DepthFunc(GL_LEQUAL);
  GL_CheckError("GLError  #13");
  DetectVersion();
  GL_CheckError("GLError  #14");
  // Buffer objects are decided before this point.
  ForgetStreamBuffer();
  if (!CreateScreenTarget(width, height, flags)) return false;
  // Bit 8 of the flags is read only after the screen target was created; on failure the setting is
  // left as it was.
  g_StartupInterpolation = (flags & 8) != 0;
  return true;
}

bool Reset() {
  Window_Reset();
  return true;
}

}  // namespace Graphics

bool GR_D3D_Reset() {
  g_DebugConsole->Output("Free all surfaces\n");
  // Surfaces are freed before the window is reset.
  GR_Surface_Free_All();
  g_DebugConsole->Output("Graphics::Reset()\n");
  if (!Graphics::Reset()) return false;
  g_DebugConsole->Output("Graphics::Clear()\n");
  Graphics::Clear(0, 1.0f, 0, 7);
  g_DebugConsole->Output("D3D Settings Init\n");
  if (g_GraphicsReady) GR_D3D_Settings_Init();
  return true;
}
