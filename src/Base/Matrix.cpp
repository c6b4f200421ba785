/*
 * Builds 4 x 4 row-major transforms for row vectors: rotations, a view matrix and projections.
 * Private helpers turn degrees into sine and cosine, normalise in place, and take cross and dot
 * products. Most builders first clear or reset the output, then write only the elements they need,
 * so every output element is defined. Matrix_Multiply combines the results.
 */
#include "Base/Matrix.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 0.017453292f;

void Clear(Matrix4x4* out) {
  for (float& e : out->m) e = 0.0f;
}

void Identity(Matrix4x4* out) {
  Clear(out);
  out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

void SineCosine(float degrees, float* sn, float* cs) {
  float radians = degrees * kDegToRad;
  *sn = std::sin(radians);
  *cs = std::cos(radians);
}

void Normalise(float* v) {
  float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  v[0] /= length;
  v[1] /= length;
  v[2] /= length;
}

void Cross(float* out, const float* a, const float* b) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void Matrix_Multiply(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b) {
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      // Element (r, j) is row r of a times column j of b, so a point multiplied by the product
      // goes through a first and then b.
      for (int k = 0; k < 4; ++k) sum += a->m[4 * r + k] * b->m[4 * k + j];
      out->m[4 * r + j] = sum;
    }
  }
}

void Matrix_RotationX(Matrix4x4* out, float degrees) {
  float sn, cs;
  SineCosine(degrees, &sn, &cs);
  Identity(out);
  // Only the y and z columns change: the row vector (0, 1, 0) becomes (0, cs, -sn).
  out->m[5] = cs;
  out->m[6] = -sn;
  out->m[9] = sn;
  out->m[10] = cs;
}

void Matrix_RotationY(Matrix4x4* out, float degrees) {
  float sn, cs;
  SineCosine(degrees, &sn, &cs);
  Identity(out);
  out->m[0] = cs;
  out->m[2] = sn;
  out->m[8] = -sn;
  out->m[10] = cs;
}

void Matrix_RotationZ(Matrix4x4* out, float degrees) {
  float sn, cs;
  SineCosine(degrees, &sn, &cs);
  Identity(out);
  out->m[0] = cs;
  out->m[1] = -sn;
  out->m[4] = sn;
  out->m[5] = cs;
}

// Uses the axis-angle form: cs plus the axis outer product times 1 - cs, with sine terms from the
// axis off the diagonal.
void Matrix_RotationAxis(Matrix4x4* out, float* axis, float degrees) {
  Normalise(axis);
  float x = axis[0], y = axis[1], z = axis[2];
  float sn, cs;
  SineCosine(degrees, &sn, &cs);
  float w = 1.0f - cs;
  float* m = out->m;
  m[0] = cs + x * x * w;
  m[1] = x * y * w + z * sn;
  m[2] = x * z * w - y * sn;
  m[3] = 0.0f;
  m[4] = x * y * w - z * sn;
  m[5] = cs + y * y * w;
  m[6] = y * z * w + x * sn;
  m[7] = 0.0f;
  m[8] = x * z * w + y * sn;
  m[9] = y * z * w - x * sn;
  m[10] = cs + z * z * w;
  m[11] = 0.0f;
  m[12] = m[13] = m[14] = 0.0f;
  m[15] = 1.0f;
}

void Matrix_LookAt(Matrix4x4* out, const float* eye, const float* target, const float* up) {
  float zaxis[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  Normalise(zaxis);
  float upN[3] = {up[0], up[1], up[2]};
  Normalise(upN);
  float xaxis[3];
  // The axes are built left-handed: forward is target minus eye, right is up x forward, and true
  // up is forward x right. For eye (0, 0, -5) looking at the origin with up (0, 1, 0), this gives
  // right (1, 0, 0), up (0, 1, 0), forward (0, 0, 1), and m[14] = 5.
  Cross(xaxis, upN, zaxis);
  Normalise(xaxis);
  float yaxis[3];
  Cross(yaxis, zaxis, xaxis);
  Normalise(yaxis);

  float* m = out->m;
  for (int r = 0; r < 3; ++r) {
    m[4 * r + 0] = xaxis[r];
    m[4 * r + 1] = yaxis[r];
    m[4 * r + 2] = zaxis[r];
    m[4 * r + 3] = 0.0f;
  }
  m[12] = -Dot(xaxis, eye);
  m[13] = -Dot(yaxis, eye);
  m[14] = -Dot(zaxis, eye);
  m[15] = 1.0f;
}

void Matrix_PerspectiveFov(Matrix4x4* out, float fov, float aspect, float zNear, float zFar) {
  // h is the cotangent of half the field of view.
  float h = 1.0f / std::tan(fov / 2.0f);
  Clear(out);
  out->m[0] = h / aspect;
  out->m[5] = h;
  // With m[11] copying view z into w, depth maps zNear to 0 and zFar to 1. For near 1 and far 101,
  // m[10] and m[14] are 1.01 and -1.01, so z = 1 gives 0.
  out->m[10] = zFar / (zFar - zNear);
  out->m[11] = 1.0f;
  out->m[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_Perspective(Matrix4x4* out, float width, float height, float zNear, float zFar) {
  Clear(out);
  out->m[0] = 2.0f * zNear / width;
  out->m[5] = 2.0f * zNear / height;
  out->m[10] = zFar / (zFar - zNear);
  out->m[11] = 1.0f;
  out->m[14] = -zNear * zFar / (zFar - zNear);
}

void Matrix_Ortho(Matrix4x4* out, float width, float height, float zNear, float zFar) {
  Clear(out);
  out->m[0] = 2.0f / width;
  out->m[5] = 2.0f / height;
  out->m[10] = 1.0f / (zFar - zNear);
  // Depth becomes (z - zNear) / (zFar - zNear), and x and y are scaled about the centre with no
  // shift.
  out->m[14] = zNear / (zNear - zFar);
  out->m[15] = 1.0f;
}
