#pragma once
// Quat: a rotation quaternion of four 32-bit floats (x, y, z vector part, w scalar part).
//
// World space is left-handed with y up. Euler angles are in degrees and apply as a rotation
// about z, then about x, then about y: Euler(x, y, z) = AngleAxis(y, up) * AngleAxis(x, right)
// * AngleAxis(z, forward). Angles read back with EulerAngles() lie in [0, 360).

#include <ostream>

#include "math/vec.h"

namespace sq {

struct Mat4;

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  // Rotation by `degrees` about `axis` (normalized here; a zero axis gives the identity).
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Rotation whose Euler angles are (x, y, z) degrees.
  static Quat Euler(float x, float y, float z);
  static Quat Euler(Vec3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Shortest rotation taking the direction of `from` to the direction of `to`; the identity when
  // either has length 1e-5 or less.
  static Quat FromToRotation(Vec3 from, Vec3 to);
  // Rotation whose forward (+z) axis points along `forward`, with `up` as the hint for +y.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  // Spherical interpolation, t limited to [0, 1].
  static Quat Slerp(Quat a, Quat b, float t);

  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Rotates a vector.
  Vec3 operator*(Vec3 v) const;

  Quat Inverse() const { return {-x, -y, -z, w}; }
  Quat Normalized() const;
  // Euler angles in degrees, each in [0, 360). x is read as asin(-R[1][2]) in [-90, 90] before
  // wrapping; at x = +-90 degrees the z angle is read as 0.
  Vec3 EulerAngles() const;
  Mat4 ToMatrix() const;

  // Equality of the rotations within rounding (q and -q are the same rotation).
  bool operator==(Quat o) const;
};

float Dot(Quat a, Quat b);
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);

inline std::ostream& operator<<(std::ostream& os, Quat q) {
  return os << "Quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace sq
