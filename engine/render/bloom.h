#pragma once
// Bloom: a post effect on the camera of its object. Pixels brighter than the threshold are
// blurred and added back over the image, tinted by the colour and scaled by the amount.
// Enabling and disabling the component switches the effect.

#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

class Bloom : public Component {
 public:
  // Blur spread: 0 is a tight glow, 1 is wide (up to 4 would be very wide); the number of
  // downsampled blur levels grows with it.
  float blurAmount = 0.75f;
  Color4 color = Color4::White();
  // Strength of the added glow (0 = none).
  float amount = 2.1f;
  // Brightness (max of r, g, b, 0 to 1 and beyond) above which a pixel glows.
  float threshold = 0.15f;
};

}  // namespace sq
