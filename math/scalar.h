#pragma once
// Scalar helpers shared by the whole code base.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sq {

inline constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
inline constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

// x limited to [0, 1].
constexpr float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

constexpr float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// a + (b - a) * clamp01(t).
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// An angle in degrees wrapped into [0, 360).
inline float WrapDegrees360(float degrees) {
  float m = std::fmod(degrees, 360.0f);
  if (m < 0.0f) m += 360.0f;
  if (m >= 360.0f) m -= 360.0f;  // -tiny + 360 rounds up to 360
  return m;
}

}  // namespace sq
