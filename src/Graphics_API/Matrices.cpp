// The engine's copies of the view, projection and world matrices, the views
// and ports that room drawing sets, and the eight fixed-function lights.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/Matrix.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"
#include "Graphics_API/Linux/WindowM.h"

// SetViewPort uses g_ScreenHeight to flip y on the screen target.
int32_t g_ScreenWidth = 640, g_ScreenHeight = 480;

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// View, projection and world start as identities: the world matrix of 2D
// drawing is the identity until game code transforms it.
Matrix4x4 s_Matrix[3] = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                         {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
// Holds the world and view product that SetMatrix loads as the GL modelview.
Matrix4x4 s_WorldView = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
struct {
  float x = 0, y = 0, w = 640, h = 480, angle = 0;
} s_View;
// s_Port follows every SetViewPort call. s_EnginePort changes only through GR_D3D_Set_View_Port
// and GR_D3D_Resize.
struct {
  int x = 0, y = 0, w = 640, h = 480;
} s_EnginePort, s_Port;
int s_EngineW = 640, s_EngineH = 480;

struct Light {
  float diffuse[4] = {1, 1, 1, 1};
  float position[4] = {0, 0, 1, 0};
  // A range of 1e6 gives a linear attenuation of 1e-6, which is almost none.
  float range = 1000000.0f;
};
Light s_Lights[8];
uint32_t s_LightEnabled = 0;

void ColourToFloats(uint32_t colour, float* out) {
  // The low byte is red. For example, 0x0080FF gives red 1.0, green 0.502 and blue 0. Alpha is
  // always 1.
  out[0] = float(colour & 0xFF) / 255.0f;
  out[1] = float((colour >> 8) & 0xFF) / 255.0f;
  out[2] = float((colour >> 16) & 0xFF) / 255.0f;
  out[3] = 1.0f;
}

void SendLight(int i) {
  const Light& l = s_Lights[i];
  GLenum id = GL_LIGHT0 + GLenum(i);
  // Linear attenuation is the reciprocal of the range, so a range of 100 gives 0.01.
  g_GL->Lightf(id, GL_LINEAR_ATTENUATION, 1.0f / l.range);
  g_GL->Lightfv(id, GL_DIFFUSE, l.diffuse);
  g_GL->Lightfv(id, GL_POSITION, l.position);
}

void PlaceOneLight(int i) {
  // GL transforms a light position by the modelview current when it is sent. Loading the view
  // matrix alone puts the light in world space, and Push/Pop keeps the drawing modelview.
  g_GL->MatrixMode(GL_MODELVIEW);
  g_GL->PushMatrix();
  g_GL->LoadMatrixf(s_Matrix[0].m);
  SendLight(i);
  g_GL->PopMatrix();
}


}  // namespace


namespace Graphics {

void ResetMatrices() {
  for (auto& m : s_Matrix) memcpy(m.m, kIdentity, sizeof kIdentity);
  memcpy(s_WorldView.m, kIdentity, sizeof kIdentity);
  s_View = {};
  s_EnginePort = {};
  s_Port = {};
  s_EngineW = 640;
  s_EngineH = 480;
  for (auto& l : s_Lights) l = Light();
  s_LightEnabled = 0;
}

float* GetMatrix(int index, float* out) {
  // An out-of-range index reads the world matrix. 64 bytes is 16 floats.
  if (index < 0 || index > 2) index = 2;
  memcpy(out, s_Matrix[index].m, 64);
  return out;
}

void SetMatrix(int index, const float* m) {
  if (!g_GraphicsReady || index < 0 || index > 2) return;
  // Queued drawing is flushed first so it still uses the old matrices.
  Flush();
  memcpy(s_Matrix[index].m, m, 64);
  if (index == 1) {
    g_GL->MatrixMode(GL_PROJECTION);
    g_GL->LoadMatrixf(s_Matrix[1].m);
    return;
  }
  // A view or world change rebuilds the modelview, then resends the light positions against the
  // new view.
  Matrix_Multiply(&s_WorldView, &s_Matrix[2], &s_Matrix[0]);
  g_GL->MatrixMode(GL_MODELVIEW);
  g_GL->LoadMatrixf(s_WorldView.m);
  PlaceLights();
}

void SetViewPort(int x, int y, int w, int h) {
  s_Port = {x, y, w, h};
  int gy = y;
  // Framebuffer -1 or 0 is the screen, whose GL origin is at the bottom. For example, with height
  // 480, y=0 and h=100 give gy=380. Other targets keep y.
  if (g_CurrentFramebuffer == -1 || g_CurrentFramebuffer == 0) gy = g_ScreenHeight - y - h;
  g_GL->Enable(GL_SCISSOR_TEST);
  g_GL->Viewport(x, gy, w, h);
  g_GL->Scissor(x, gy, w, h);
}

void GetViewPort(int* x, int* y, int* w, int* h) {
  *x = s_Port.x;
  *y = s_Port.y;
  *w = s_Port.w;
  *h = s_Port.h;
}

void SetAmbient(uint32_t colour) {
  float c[4];
  ColourToFloats(colour, c);
  g_GL->Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
}

void SetLightDirection(int light, float dx, float dy, float dz, uint32_t colour) {
  // The index wraps into 0..7, so -1 becomes 7 and 9 becomes 1.
  int i = ((light % 8) + 8) % 8;
  Light& l = s_Lights[i];
  // w=0 makes a directional light whose GL position points toward the light, hence the negated
  // travel direction.
  l.position[0] = -dx;
  l.position[1] = -dy;
  l.position[2] = -dz;
  l.position[3] = 0.0f;
  l.range = 1000000.0f;
  ColourToFloats(colour, l.diffuse);
  PlaceOneLight(i);
}

void SetLightPoint(int light, float x, float y, float z, float range, uint32_t colour) {
  int i = ((light % 8) + 8) % 8;
  Light& l = s_Lights[i];
  l.position[0] = x;
  l.position[1] = y;
  l.position[2] = z;
  l.position[3] = 1.0f;
  l.range = range;
  ColourToFloats(colour, l.diffuse);
  PlaceOneLight(i);
}

void EnableLight(int light, bool flag) {
  int i = ((light % 8) + 8) % 8;
  if (flag) {
    // Each bit records one enabled light.
    s_LightEnabled |= 1u << i;
    g_GL->Enable(GL_LIGHT0 + GLenum(i));
  } else {
    s_LightEnabled &= ~(1u << i);
    g_GL->Disable(GL_LIGHT0 + GLenum(i));
  }
}

void PlaceLights() {
  g_GL->MatrixMode(GL_MODELVIEW);
  g_GL->PushMatrix();
  g_GL->LoadMatrixf(s_Matrix[0].m);
  // Only the positions are resent. Colour and attenuation stay as GL holds them.
  for (int i = 0; i < 8; ++i) g_GL->Lightfv(GL_LIGHT0 + GLenum(i), GL_POSITION, s_Lights[i].position);
  g_GL->PopMatrix();
}

}  // namespace Graphics

void GR_D3D_Set_View(float x, float y, float w, float h, float angle) {
  s_View = {x, y, w, h, angle};
  float cx = x + w / 2, cy = y + h / 2;
  // The up vector comes from the angle in degrees. Angle 0 gives (0,1,0) and 90 gives (-1,0,0).
  float up[3] = {sinf(-angle * 3.1415927f / 180.0f), cosf(angle * 3.1415927f / 180.0f), 0.0f};
  float target[3] = {cx, cy, 0.0f};
  Matrix4x4 view, proj;
  if (g_3DEnabled && GR_D3D_Get_Perspective()) {
    // The eye sits w units from the view centre, and the aspect is h/w.
    float eye[3] = {cx, cy, -w};
    Matrix_LookAt(&view, eye, target, up);
    Matrix_Perspective(&proj, 1.0f, h / w, 1.0f, 32000.0f);
  } else {
    float eye[3] = {cx, cy, -16000.0f};
    Matrix_LookAt(&view, eye, target, up);
    // The sign of the height follows g_RenderTargetYSign, which flips y to suit the render target.
    Matrix_Ortho(&proj, w, -h * float(g_RenderTargetYSign), 1.0f, 32000.0f);
  }
  // The view is set before the projection. Each SetMatrix call flushes and is skipped until
  // graphics are ready.
  Graphics::SetMatrix(0, view.m);
  Graphics::SetMatrix(1, proj.m);
  GR_D3D_Set_View_Mirrored(false);
}

void GR_D3D_Set_Screen_View(float w, float h) { GR_D3D_Set_View(0, 0, w, h, 0); }

void GR_D3D_Get_View(float* x, float* y, float* w, float* h, float* angle) {
  *x = s_View.x;
  *y = s_View.y;
  *w = s_View.w;
  *h = s_View.h;
  *angle = s_View.angle;
}

void GR_D3D_Set_View_Port(int x, int y, int w, int h) {
  if (!g_GraphicsReady) return;
  s_EnginePort = {x, y, w, h};
  Graphics::SetViewPort(x, y, w, h);
}

void GR_D3D_Get_View_Port(int* x, int* y, int* w, int* h) {
  *x = s_EnginePort.x;
  *y = s_EnginePort.y;
  *w = s_EnginePort.w;
  *h = s_EnginePort.h;
}

void GR_D3D_Resize(int w, int h) {
  // The size is clamped to the display. An unchanged size returns before the port and view are
  // reset.
  w = std::min(w, Display_GetWidth());
  h = std::min(h, Display_GetHeight());
  if (w == s_EngineW && h == s_EngineH) return;
  s_EngineW = w;
  s_EngineH = h;
  if (g_GraphicsReady) {
    s_EnginePort = {0, 0, w, h};
    Graphics::SetViewPort(0, 0, w, h);
  }
  GR_D3D_Set_Screen_View(float(w), float(h));
}

void GR_D3D_Get_Size(int* w, int* h) {
  *w = s_EngineW;
  *h = s_EngineH;
}

// This only records the size. The port and the view stay as they are.
void GR_D3D_Set_Size(int w, int h) {
  s_EngineW = w;
  s_EngineH = h;
}
