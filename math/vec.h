/*
 * Provides small value types whose arithmetic works per component and returns new values, with the
 * compound assignments built on the binary operators. Vec2 and Vec3 compare with a tolerance,
 * while Vec4 compares its components exactly. Length checks, normalizing and distance all rest on
 * SqrMagnitude(), and the free functions add products and interpolation on top.
 */
#pragma once
// Vec2, Vec3 and Vec4: plain vectors of 32-bit floats.
//
// Two Vec3 values are equal when the square of their distance is below 1e-10; normalizing a
// vector whose length is 1e-5 or less gives the zero vector.

#include <cmath>
#include <ostream>

#include "math/scalar.h"

namespace sq {

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) { return *this = *this + o; }
  Vec2& operator-=(Vec2 o) { return *this = *this - o; }
  constexpr float SqrMagnitude() const { return x * x + y * y; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Closeness does not carry over: 0 equals 8e-6 and 8e-6 equals 1.6e-5, but 0 and 1.6e-5 differ
  // (2.56e-10). That makes this unsuitable for hashing or as a key comparison.
  bool operator==(Vec2 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }

  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vec3 Normalized() const {
    const float m = Magnitude();
    // Too short a vector gives an exact zero, which callers can detect with SqrMagnitude() == 0. A
    // NaN length fails the comparison and also gives zero.
    return m > 1e-5f ? *this / m : Zero();
  }
  // Indices run from 0 to 2; there is no range check, and anything other than 0 or 1 selects z.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  // Equality within rounding: squared distance below 1e-10.
  bool operator==(Vec3 o) const { return (*this - o).SqrMagnitude() < 1e-10f; }
  // Bitwise equality, for tests that compare results exactly.
  bool BitEquals(Vec3 o) const;
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, since swapping the operands negates the result. Right x Up gives Forward: (1, 0,
// 0) x (0, 1, 0) = (0, 0, 1).
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Magnitude(); }
// t is limited to [0, 1], so the result does not run past either end.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 Normalize(Vec3 v) { return v.Normalized(); }

inline bool Vec3::BitEquals(Vec3 o) const {
  // Stricter than operator== in that 0.0 and -0.0 differ, yet a NaN matches another with the same
  // bits. Comparing raw memory relies on the three floats having no padding between them.
  return __builtin_memcmp(this, &o, sizeof(Vec3)) == 0;
}

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vec4 operator-(Vec4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  // No tolerance here: one rounding step makes two values unequal, and a NaN component makes a
  // value unequal even to itself.
  constexpr bool operator==(const Vec4&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, Vec2 v) {
  return os << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vec4 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

}  // namespace sq
