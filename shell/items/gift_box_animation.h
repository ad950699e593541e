#pragma once
// The new-toy screen's gift box presentation, played by tweens when the box starts:
// GiftBoxAnimation waits a moment, shakes the box in two bursts, throws the lid up and away,
// raises `onOpened` (the unpacker template wires it to NewItemUnpacker.ShowNewItem) and lets the
// box sink down out of the toy's way. ScaleIn grows its object from nothing to its own scale,
// for the preview as it comes out of the box. Both need the world's tween runner and play once.
// Main thread only.

#include "engine/assets/wired_event.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/vec.h"

namespace Main::Scripts {

class GiftBoxAnimation final : public sq::Component {
 public:
  // What shakes (the box with its lid), and the lid that flies off.
  sq::Ref<sq::SceneObject> box;
  sq::Ref<sq::SceneObject> lid;
  float startDelay = 0.35f;
  int shakes = 3;              // swings a burst
  float shakeAngle = 9.0f;     // degrees about the view axis
  float shakeTime = 0.08f;     // seconds a swing
  float burstPause = 0.25f;    // between the two bursts
  float openTime = 0.45f;      // the lid's flight
  sq::Vec3 lidFlight{0.35f, 1.7f, 0.4f};  // where the lid goes, from where it sits
  float lidSpin = 40.0f;       // degrees the lid turns on its way
  float sinkTime = 0.5f;       // the box's way down, once open
  float sinkDepth = 0.9f;
  sq::WiredEvent onOpened;

  void OnStart() override;

  // The presentation ran to the opening.
  bool IsOpened() const { return opened; }

 private:
  void Open();

  float tilt = 0.0f;
  bool opened = false;
};

class ScaleIn final : public sq::Component {
 public:
  float duration = 0.4f;
  float delay = 0.0f;

  void OnCreate() override;
  void OnStart() override;

 private:
  sq::Vec3 fullScale{1, 1, 1};
};

void RegisterGiftBoxTypes(sq::TypeRegistry& registry);

}  // namespace Main::Scripts
