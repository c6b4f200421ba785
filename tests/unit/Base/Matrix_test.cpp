/*
 * Checks the matrix builders by pushing row vectors through them: the axis rotations, rotation
 * about an arbitrary axis, product order, look-at, and the depth range of the projections.
 * Transform reads m.m row by row with the vector on the left, so a translation sits in elements 12
 * to 14.
 */
#include "Base/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Vec4 {
  float x, y, z, w;
};

// Row vector times matrix.
Vec4 Transform(const Vec4& v, const Matrix4x4& m) {
  const float in[4] = {v.x, v.y, v.z, v.w};
  float out[4];
  for (int j = 0; j < 4; ++j) {
    out[j] = 0.0f;
    // out[j] sums in[k] times row k, column j; with w = 1 the translate matrix's last row adds (1,
    // 2, 3).
    for (int k = 0; k < 4; ++k) out[j] += in[k] * m.m[4 * k + j];
  }
  return {out[0], out[1], out[2], out[3]};
}

void ExpectNear(const Vec4& got, const Vec4& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
  EXPECT_NEAR(got.w, want.w, 1e-5f);
}

TEST(Matrix, AxisRotationsMapUnitVectors) {
  Matrix4x4 m;
  Matrix_RotationZ(&m, 90.0f);
  // A positive 90 degrees about Z takes +x to -y, fixing the direction these rotations turn.
  ExpectNear(Transform({1, 0, 0, 1}, m), {0, -1, 0, 1});
  Matrix_RotationX(&m, 90.0f);
  ExpectNear(Transform({0, 1, 0, 1}, m), {0, 0, -1, 1});
  Matrix_RotationY(&m, 90.0f);
  ExpectNear(Transform({1, 0, 0, 1}, m), {0, 0, 1, 1});
}

TEST(Matrix, RotationAboutAxisNormalisesItInPlace) {
  Matrix4x4 m;
  float axis[3] = {0, 0, 2};
  Matrix_RotationAxis(&m, axis, 90.0f);
  ExpectNear(Transform({1, 0, 0, 1}, m), {0, 1, 0, 1});
  // The axis (0, 0, 2) is rescaled in place to unit length.
  EXPECT_FLOAT_EQ(axis[0], 0.0f);
  EXPECT_FLOAT_EQ(axis[1], 0.0f);
  EXPECT_FLOAT_EQ(axis[2], 1.0f);

  // A third of a turn about the diagonal cycles the axes: every
  // off-diagonal term takes part.
  float diagonal[3] = {5, 5, 5};
  Matrix_RotationAxis(&m, diagonal, 120.0f);
  ExpectNear(Transform({1, 0, 0, 1}, m), {0, 1, 0, 1});
  ExpectNear(Transform({0, 1, 0, 1}, m), {0, 0, 1, 1});
  ExpectNear(Transform({0, 0, 1, 0}, m), {1, 0, 0, 0});
}

TEST(Matrix, MultiplyAppliesLeftMatrixFirst) {
  Matrix4x4 translate = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}};
  Matrix4x4 scale = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
  Matrix4x4 product;
  Matrix_Multiply(&product, &translate, &scale);
  // Translate then scale: (1,1,1) + (1,2,3) = (2,3,4), doubled to (4,6,8); the reverse order gives
  // (2,2,2) + (1,2,3) = (3,4,5).
  ExpectNear(Transform({1, 1, 1, 1}, product), {4, 6, 8, 1});
  Matrix_Multiply(&product, &scale, &translate);
  ExpectNear(Transform({1, 1, 1, 1}, product), {3, 4, 5, 1});

  Matrix4x4 quarter, half, twice;
  Matrix_RotationZ(&quarter, 90.0f);
  Matrix_RotationZ(&half, 180.0f);
  Matrix_Multiply(&twice, &quarter, &quarter);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(twice.m[i], half.m[i], 1e-6f) << i;
}

TEST(Matrix, LookAt) {
  Matrix4x4 m;
  const float eye[3] = {0, 0, -10}, origin[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  Matrix_LookAt(&m, eye, origin, up);
  for (int i = 0; i < 16; ++i) {
    // Indices 0, 5, 10 and 15 form the diagonal; index 14 is the z offset 10 that moves the eye at
    // z = -10 to the origin.
    float want = (i % 5 == 0) ? 1.0f : 0.0f;
    if (i == 14) want = 10.0f;
    EXPECT_NEAR(m.m[i], want, 1e-6f) << i;
  }

  // Looking along +x from (2, 3, 4) with an up leaning forward and not of
  // unit length: the target lies straight ahead, up stays up and +z is to
  // the left.
  const float eye2[3] = {2, 3, 4}, target2[3] = {5, 3, 4}, up2[3] = {1, 3, 0};
  Matrix_LookAt(&m, eye2, target2, up2);
  // The target, 3 units ahead, lands on z = 3; one step toward -z lands on +x, so +z is to the
  // left.
  ExpectNear(Transform({5, 3, 4, 1}, m), {0, 0, 3, 1});
  ExpectNear(Transform({2, 3, 4, 1}, m), {0, 0, 0, 1});
  ExpectNear(Transform({2, 4, 4, 1}, m), {0, 1, 0, 1});
  ExpectNear(Transform({2, 3, 3, 1}, m), {1, 0, 0, 1});
}

TEST(Matrix, ProjectionsMapNearAndFarToZeroAndOne) {
  Matrix4x4 fov, persp, ortho;
  Matrix_PerspectiveFov(&fov, 3.14159265f / 2.0f, 2.0f, 1.0f, 101.0f);
  Matrix_Perspective(&persp, 2.0f, 4.0f, 1.0f, 101.0f);
  Matrix_Ortho(&ortho, 200.0f, 100.0f, 1.0f, 11.0f);

  // A 90 degree field gives a y scale of 1, divided by the aspect 2 for x; the width 2 and height
  // 4 at near 1 give 2/2 and 2/4; ortho gives 2/200 and 2/100.
  EXPECT_NEAR(fov.m[0], 0.5f, 1e-6f);
  EXPECT_NEAR(fov.m[5], 1.0f, 1e-6f);
  EXPECT_EQ(fov.m[15], 0.0f);
  EXPECT_EQ(persp.m[0], 1.0f);
  EXPECT_EQ(persp.m[5], 0.5f);
  EXPECT_EQ(persp.m[15], 0.0f);
  EXPECT_FLOAT_EQ(ortho.m[0], 0.01f);
  EXPECT_FLOAT_EQ(ortho.m[5], 0.02f);

  for (const Matrix4x4* m : {&fov, &persp}) {
    Vec4 nearPoint = Transform({0, 0, 1, 1}, *m);
    Vec4 farPoint = Transform({0, 0, 101, 1}, *m);
    // After the divide by w, the near plane at z = 1 maps to depth 0 and the far plane at 101 to
    // depth 1.
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
  }
  // The half width 100 and half height 50 map to 1, and z 1 and 11 map to depths 0 and 1.
  ExpectNear(Transform({100, 50, 1, 1}, ortho), {1, 1, 0, 1});
  ExpectNear(Transform({0, 0, 11, 1}, ortho), {0, 0, 1, 1});
}

}  // namespace
