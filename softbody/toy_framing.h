#pragma once
// ToyFraming: keeps the shown toy in the part of the screen that no UI covers.
//
// On the camera's object. Every frame the screen is cut down by each active child of `ui` that
// has a RectTransform (the arrows, the toy's name, the Tune button, an open panel): each one
// takes the side of the free area it sits against, the cut that leaves the larger square. When
// the toy's bounding sphere, seen from the camera's authored place, lies inside what is left, the
// camera stays there; otherwise it moves (keeping its rotation) so the sphere is centred in the
// free area and fits it, never nearer than authored. Main thread only.

#include <optional>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "math/math.h"

class ToySwitcher;

namespace sq {
class Camera;
}

// The screen rectangle (pixels, y up) of `screen` that is left once every rect of `covers` has
// taken the side of it that it sits against; the cut that leaves the larger square wins.
template <typename Rects>
sq::UiRect FreeScreenArea(sq::UiRect screen, const Rects& covers) {
  auto side = [](const sq::UiRect& r) { return std::min(r.Width(), r.Height()); };
  for (const sq::UiRect& c : covers) {
    if (c.max.x <= screen.min.x || c.min.x >= screen.max.x || c.max.y <= screen.min.y ||
        c.min.y >= screen.max.y)
      continue;
    sq::UiRect best = screen;
    best.max.y = std::max(screen.min.y, c.min.y);  // below
    for (sq::UiRect cut : {sq::UiRect{{screen.min.x, std::min(screen.max.y, c.max.y)}, screen.max},
                           sq::UiRect{screen.min, {std::max(screen.min.x, c.min.x), screen.max.y}},
                           sq::UiRect{{std::min(screen.max.x, c.max.x), screen.min.y}, screen.max}})
      if (side(cut) > side(best)) best = cut;
    screen = best;
  }
  return screen;
}

class ToyFraming : public sq::Component {
 public:
  // Set-up in code (templates set the same fields from their JSON).
  void SetToys(ToySwitcher* switcher) { toys = switcher; }
  void SetUi(sq::SceneObject* root) { ui = root; }

  // The free area of this frame's screen (pixels, y up).
  sq::UiRect FreeArea() const;

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  friend struct ToyFramingFields;
  struct Sphere {
    sq::Vec3 centre;
    float radius = 0;
  };
  // The shown toy's meshes as drawn, in world space; none without a toy.
  std::optional<Sphere> ToySphere() const;

  sq::Ref<ToySwitcher> toys;
  sq::Ref<sq::SceneObject> ui;
  sq::Vec3 restPosition_;
};
