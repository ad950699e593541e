#pragma once
// LoadingDots: the waiting cover's sign of life. The images among its object's children brighten
// one after the other, a wave that goes round once every `period` seconds of real time (so it
// runs on while the game's time is stopped). Main thread only.

#include "engine/scene/scene.h"

namespace Main::Scripts::UI {

class LoadingDots final : public sq::Component {
 public:
  float period = 1.2f;     // seconds for the wave to pass every dot
  float minAlpha = 0.25f;  // a dot's alpha away from the wave's crest

  // The alpha of dot `index` of `count` at `phase` (0..1 of a period): 1 at the crest, falling to
  // minAlpha half a period away.
  float DotAlpha(int index, int count, float phase) const;

 protected:
  void OnEnable() override { elapsed = 0; }
  void OnUpdate() override;

 private:
  float elapsed = 0;
};

}  // namespace Main::Scripts::UI
