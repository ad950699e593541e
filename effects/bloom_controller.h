#pragma once
// BloomController: switches the bloom post effect of the main camera and sets its parameters.
// It drives the engine's Bloom component named by `bloom` (on the same camera). Main thread only.

#include "engine/render/bloom.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

class BloomController : public sq::Component {
 public:
  // The look of the bloom, as a light button hands it over.
  struct BloomSettings {
    float BlurAmount = 0.75f;
    sq::Color4 BloomColor = sq::Color4::White();
    float BloomAmount = 2.1f;
    float BloomThreshold = 0.15f;
  };

  // The bloom post effect on the camera.
  sq::Ref<sq::Bloom> bloom;

  // Switch the bloom component on or off; nothing happens while `bloom` is unset.
  void Enable();
  void Disable();
  // Copies blur amount, colour, amount and threshold into the bloom's parameters; nothing else
  // changes.
  void SetBloomSettings(const BloomSettings& bloomSettings);
};
