/*
 * Clamps the time share and maps it through the formula of the chosen curve. The two-part curves
 * mirror their first half around the midpoint.
 */
#include "packages/tween/ease.h"

#include <cmath>
#include <numbers>

#include "math/scalar.h"

namespace sq {

float Evaluate(Ease ease, float t) {
  t = Clamp01(t);
  constexpr float kPi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // Both halves give 0.5 at t = 0.5, so the curve has no jump there.
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine:
      // Returning 1 directly avoids the rounding of pi, which keeps the float cosine from being
      // exactly 0 at the end.
      return t >= 1.0f ? 1.0f : 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return t >= 1.0f ? 1.0f : std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return t >= 1.0f ? 1.0f : 0.5f * (1.0f - std::cos(t * kPi));
    case Ease::OutBack: {
      constexpr float kOvershoot = 1.70158f;
      const float u = t - 1.0f;
      // At t = 0.5, u is -0.5 and the result is about 1.0877, already past the end.
      return 1.0f + u * u * ((kOvershoot + 1.0f) * u + kOvershoot);
    }
  }
  return t;
}

}  // namespace sq
