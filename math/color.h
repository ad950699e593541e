/*
 * Does color arithmetic channel by channel, alpha included. The operators do not clamp, so sums
 * and products can leave the range of 0 to 1.
 */
#pragma once
// Color4: red, green, blue and alpha as 32-bit floats from 0 to 1.

#include <ostream>

#include "math/scalar.h"

namespace sq {

struct Color4 {
  float r = 0, g = 0, b = 0, a = 1;

  static constexpr Color4 White() { return {1, 1, 1, 1}; }
  static constexpr Color4 Black() { return {0, 0, 0, 1}; }
  static constexpr Color4 Clear() { return {0, 0, 0, 0}; }

  // Alpha is scaled too: White() * 0.5f has alpha 0.5, and WithAlpha(1) makes it opaque again.
  constexpr Color4 operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color4 operator*(Color4 o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr Color4 operator+(Color4 o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color4 WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr bool operator==(const Color4&) const = default;
};

// From Black() to White(), t = 0.25 gives 0.25 in r, g and b.
constexpr Color4 Lerp(Color4 a, Color4 b, float t) {
  const float k = Clamp01(t);
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
          a.a + (b.a - a.a) * k};
}

inline std::ostream& operator<<(std::ostream& os, Color4 c) {
  return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace sq
