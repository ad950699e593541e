#pragma once
// A squeeze mark and its timed life: fade in under the finger, hold while it is down, fade out
// from the opacity reached after it is lifted. Main thread only.

#include <memory>

#include "engine/scene/ref.h"
#include "engine/time/clock.h"
#include "engine/time/routine.h"
#include "math/math.h"

class DecalDrawer;

namespace Squeezer {

struct Decal {
  sq::Vec3 localPosition;  // centre, toy-local (where the finger came down)
  sq::Mat4 normalMatrix;   // rows: two surface tangents and the normal there, toy-local
  float power = 0.0f;      // current opacity, 0 to decalMaxAlpha
};

class DecalCoroutine : public std::enable_shared_from_this<DecalCoroutine> {
 public:
  float decalAppearTime = 0.5f;     // seconds from 0 to full opacity
  float decalDisappearTime = 0.5f;  // seconds from full opacity to 0
  float decalMaxAlpha = 1.0f;       // full opacity, above 0
  sq::Ref<DecalDrawer> decalDrawer;
  bool needToHide = false;  // set on release: starts the fade-out
  Decal decal;
  const sq::FrameClock* clock = nullptr;  // frame time (scaled) for the fades

  // The routine: draws the mark once a frame, from its start (the first draw is at once) until
  // one last draw at 0 after the fade-out. Keeps this object alive while it runs. Make the
  // object with std::make_shared.
  sq::Routine DecalCoroutineLoop();

 private:
  static sq::Routine Loop(std::shared_ptr<DecalCoroutine> self);
  void Draw(float power) const;
};

}  // namespace Squeezer
