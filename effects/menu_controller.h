#pragma once
// MenuController: a two-page panel paged by swiping. A touch that moves more than 20 pixels to
// the right of where it came down sends the panel towards anchored x = half its width, more than
// 20 to the left towards minus half its width; the panel slides there at `moveSpeed` UI units a
// second of game time. Sits on an object with a RectTransform. Main thread only.

#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {
class RectTransform;
}

class MenuController : public sq::Component {
 public:
  float moveSpeed = 600.0f;

  static constexpr float kSwipePixels = 20.0f;

  sq::Vec2 Target() const { return target; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  sq::RectTransform* Panel() const;

  sq::Vec2 startPos;
  sq::Vec2 target;
};
