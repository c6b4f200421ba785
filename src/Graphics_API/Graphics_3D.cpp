// 3D mode, the depth of 2D drawing, the four cameras, the world transform
// and the stack of saved world matrices (the lights are drawing's own,
// Graphics/Graphics_3D_Lights.cpp).  Every matrix ends in Graphics::SetMatrix
// (0 view, 1 projection, 2 world).
#include <cmath>
#include <cstring>

#include "Base/Matrix.h"
#include "Graphics_API/CommonOpenGL.h"
#include "Graphics_API/Graphics_D3D.h"

namespace {

constexpr int kStackSize = 51;
Matrix4x4 s_Stack[kStackSize];
int s_StackTop = -1;

void SetWorld(const Matrix4x4& m) { Graphics::SetMatrix(2, m.m); }

void AddWorld(const Matrix4x4& m) {
  Matrix4x4 cur, out;
  Graphics::GetMatrix(2, cur.m);
  Matrix_Multiply(&out, &cur, &m);
  SetWorld(out);
}

Matrix4x4 Identity() { return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}; }

Matrix4x4 Translation(float x, float y, float z) {
  Matrix4x4 m = Identity();
  m.m[12] = x;
  m.m[13] = y;
  m.m[14] = z;
  return m;
}

Matrix4x4 Scaling(float x, float y, float z) {
  Matrix4x4 m = Identity();
  m.m[0] = x;
  m.m[5] = y;
  m.m[10] = z;
  return m;
}

Matrix4x4 Rotation(int axis, float angle) {
  Matrix4x4 m;
  if (axis == 0)
    Matrix_RotationX(&m, angle);
  else if (axis == 1)
    Matrix_RotationY(&m, angle);
  else
    Matrix_RotationZ(&m, angle);
  return m;
}

Matrix4x4 AxisRotation(float x, float y, float z, float angle) {
  Matrix4x4 m;
  float axis[3] = {x, y, z};
  Matrix_RotationAxis(&m, axis, -angle);
  return m;
}

// The look-at camera over a rectangle shared by the orthographic and the
// perspective whole-view cameras.  The two cameras turn degrees into radians
// differently (the orthographic one multiplies by pi and then divides by 180,
// the perspective one multiplies by a single factor); in single precision the
// two roundings differ for many angles, so each keeps its own.
void RectangleCamera(float x, float y, float w, float h, float eyeZ, const float* up) {
  float cx = x + 0.5f * w, cy = y + 0.5f * h;
  float eye[3] = {cx, cy, eyeZ};
  float target[3] = {cx, cy, 0.0f};
  Matrix4x4 view;
  Matrix_LookAt(&view, eye, target, up);
  Graphics::SetMatrix(0, view.m);
  GR_D3D_Set_View_Mirrored(false);
}

// A look-at camera with game code's own up vector.  Render targets (the
// screen target and surfaces) store their picture top row first, so GL's
// upward direction ends at the bottom of the picture shown: the rectangle
// cameras above are built for that (room y grows downwards), but a game's
// up vector would point down the screen.  In a render target the view's y
// axis is therefore turned over, so that the up vector points up the
// picture, on the screen as in surfaces; lighting and fog are unchanged by
// it, and culling takes the other winding as the front while it lasts.
void UserCamera(const float* eye, const float* target, const float* up) {
  Matrix4x4 view;
  Matrix_LookAt(&view, eye, target, up);
  const bool mirrored = g_RenderTargetYSign < 0;
  if (mirrored)
    for (int row = 0; row < 4; ++row) view.m[row * 4 + 1] = -view.m[row * 4 + 1];
  Graphics::SetMatrix(0, view.m);
  GR_D3D_Set_View_Mirrored(mirrored);
}

}  // namespace

void GR_D3D_3D_Reset() {
  g_3DEnabled = 0;
  g_DrawDepth = 0.0f;
  g_SurfaceTargetActive = 0;
  s_StackTop = -1;
  GR_D3D_Set_View_Mirrored(false);
}

bool GR_D3D_Set_3D_Mode(bool on) {
  if (uint8_t(on) == g_3DEnabled) return true;
  Graphics::Flush();
  g_3DEnabled = on ? 1 : 0;
  GR_D3D_Set_Perspective(on);
  GR_D3D_Set_Hidden(on);
  return true;
}

void GR_D3D_Clear_Depth() { Graphics::Clear(0, 1.0f, 0, 6); }

void GR_D3D_Set_Depth(float depth) {
  if (!g_3DEnabled) {
    g_DrawDepth = 0.0f;
    return;
  }
  g_DrawDepth = depth < -16000.0f ? -16000.0f : depth > 16000.0f ? 16000.0f : depth;
}

void GR_D3D_Set_Projection(float xf, float yf, float zf, float xt, float yt, float zt, float xu, float yu,
                           float zu) {
  float eye[3] = {xf, yf, zf}, target[3] = {xt, yt, zt}, up[3] = {xu, yu, zu};
  UserCamera(eye, target, up);
}

void GR_D3D_Set_Projection_Ext(float xf, float yf, float zf, float xt, float yt, float zt, float xu, float yu,
                               float zu, float angle, float aspect, float znear, float zfar) {
  GR_D3D_Set_Projection(xf, yf, zf, xt, yt, zt, xu, yu, zu);
  Matrix4x4 proj;
  Matrix_PerspectiveFov(&proj, angle * 0.017453292f, aspect, znear, zfar);
  Graphics::SetMatrix(1, proj.m);
  g_SurfaceTargetActive = 0;
}

void GR_D3D_Set_Projection_Ortho(float x, float y, float w, float h, float angle) {
  float up[3] = {sinf(-angle * 3.1415927f / 180.0f), cosf(angle * 3.1415927f / 180.0f), 0.0f};
  RectangleCamera(x, y, w, h, -16000.0f, up);
  Matrix4x4 proj;
  Matrix_Ortho(&proj, w, -h * float(g_RenderTargetYSign), 1.0f, 32000.0f);
  Graphics::SetMatrix(1, proj.m);
  g_SurfaceTargetActive = 1;
}

void GR_D3D_Set_Projection_Perspective(float x, float y, float w, float h, float angle) {
  float up[3] = {sinf(-angle * 0.017453292f), cosf(angle * 0.017453292f), 0.0f};
  RectangleCamera(x, y, w, h, -w, up);
  Matrix4x4 proj;
  Matrix_Perspective(&proj, 1.0f, h / w, 1.0f, 32000.0f);
  Graphics::SetMatrix(1, proj.m);
  g_SurfaceTargetActive = 0;
}

void GR_D3D_Transform_Set_Identity() { SetWorld(Identity()); }
void GR_D3D_Transform_Set_Translation(float x, float y, float z) { SetWorld(Translation(x, y, z)); }
void GR_D3D_Transform_Set_Scaling(float x, float y, float z) { SetWorld(Scaling(x, y, z)); }
void GR_D3D_Transform_Set_Rotation_X(float a) { SetWorld(Rotation(0, a)); }
void GR_D3D_Transform_Set_Rotation_Y(float a) { SetWorld(Rotation(1, a)); }
void GR_D3D_Transform_Set_Rotation_Z(float a) { SetWorld(Rotation(2, a)); }
void GR_D3D_Transform_Set_Rotation_Axis(float x, float y, float z, float a) { SetWorld(AxisRotation(x, y, z, a)); }
void GR_D3D_Transform_Add_Translation(float x, float y, float z) { AddWorld(Translation(x, y, z)); }
void GR_D3D_Transform_Add_Scaling(float x, float y, float z) { AddWorld(Scaling(x, y, z)); }
void GR_D3D_Transform_Add_Rotation_X(float a) { AddWorld(Rotation(0, a)); }
void GR_D3D_Transform_Add_Rotation_Y(float a) { AddWorld(Rotation(1, a)); }
void GR_D3D_Transform_Add_Rotation_Z(float a) { AddWorld(Rotation(2, a)); }
void GR_D3D_Transform_Add_Rotation_Axis(float x, float y, float z, float a) { AddWorld(AxisRotation(x, y, z, a)); }

void GR_D3D_Transform_Stack_Clear() { s_StackTop = -1; }
bool GR_D3D_Transform_Stack_Empty() { return s_StackTop < 0; }

bool GR_D3D_Transform_Stack_Push() {
  if (s_StackTop >= kStackSize - 1) return false;
  ++s_StackTop;
  Graphics::GetMatrix(2, s_Stack[s_StackTop].m);
  return true;
}

bool GR_D3D_Transform_Stack_Pop() {
  if (s_StackTop < 0) return false;
  SetWorld(s_Stack[s_StackTop]);
  --s_StackTop;
  return true;
}

bool GR_D3D_Transform_Stack_Top() {
  if (s_StackTop < 0) return false;
  SetWorld(s_Stack[s_StackTop]);
  return true;
}

bool GR_D3D_Transform_Stack_Discard() {
  if (s_StackTop < 0) return false;
  --s_StackTop;
  return true;
}
