// 4 x 4 single-precision matrices stored row by row (element 4 x row +
// column).  Points are row vectors multiplied on the left, so translation
// sits in elements 12, 13 and 14.  Angles are in degrees unless said
// otherwise.
#pragma once

struct Matrix4x4 {
  float m[16];
};

// out = a x b.  out must be a matrix other than a and b.
void Matrix_Multiply(Matrix4x4* out, const Matrix4x4* a, const Matrix4x4* b);

void Matrix_RotationX(Matrix4x4* out, float degrees);
void Matrix_RotationY(Matrix4x4* out, float degrees);
void Matrix_RotationZ(Matrix4x4* out, float degrees);

// Rotation about an axis through the origin.  The axis (three floats) is
// normalised in place.  About the z axis this turns the opposite way from
// Matrix_RotationZ with the same angle.
void Matrix_RotationAxis(Matrix4x4* out, float* axis, float degrees);

// View matrix looking from eye towards target (three floats each).
void Matrix_LookAt(Matrix4x4* out, const float* eye, const float* target, const float* up);

// Perspective projection from a vertical field of view in radians.
void Matrix_PerspectiveFov(Matrix4x4* out, float fov, float aspect, float zNear, float zFar);

// Perspective projection from the width and height of the near plane.
void Matrix_Perspective(Matrix4x4* out, float width, float height, float zNear, float zFar);

void Matrix_Ortho(Matrix4x4* out, float width, float height, float zNear, float zFar);
