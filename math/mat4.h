#pragma once
// Mat4: a 4x4 matrix of 32-bit floats, m[row][column], applied to column vectors (p' = M * p).

#include <array>
#include <ostream>

#include "math/quat.h"
#include "math/vec.h"

namespace sq {

struct Mat4 {
  std::array<std::array<float, 4>, 4> m{};

  static constexpr Mat4 Zero() { return {}; }
  static constexpr Mat4 Identity() {
    Mat4 r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1;
    return r;
  }
  static Mat4 FromRows(Vec4 r0, Vec4 r1, Vec4 r2, Vec4 r3);
  static Mat4 Translate(Vec3 t);
  static Mat4 Scale(Vec3 s);
  static Mat4 Rotate(Quat q);
  // Translation * Rotation * Scale.
  static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
  // Left-handed perspective projection looking along +z into OpenGL clip space (z in [-1, 1]).
  static Mat4 Perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
  // Left-handed orthographic projection, the view volume centred on the view axis.
  static Mat4 Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);

  float operator()(int r, int c) const { return m[r][c]; }
  float& operator()(int r, int c) { return m[r][c]; }

  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(Vec4 v) const;
  // Affine application to a point (w = 1; the last row is ignored).
  Vec3 MultiplyPoint(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  // Projective application to a point: divides by the resulting w.
  Vec3 MultiplyPointProjective(Vec3 p) const;
  // Application to a direction or movement (w = 0).
  Vec3 MultiplyVector(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  Mat4 Transposed() const;
  // General inverse; the zero matrix when the matrix is singular.
  Mat4 Inverse() const;
  Vec4 Row(int r) const { return {m[r][0], m[r][1], m[r][2], m[r][3]}; }
  Vec4 Column(int c) const { return {m[0][c], m[1][c], m[2][c], m[3][c]}; }

  bool operator==(const Mat4&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Mat4& m);

}  // namespace sq
