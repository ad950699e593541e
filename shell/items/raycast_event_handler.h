#pragma once
// RaycastEventHandler: raises `onMouseDown` when the pointer is pressed on a collider of its
// own object (whether or not a screen's UI lies over it). A preview's tappable part carries one.

#include "engine/assets/wired_event.h"
#include "engine/physics/pointer.h"
#include "engine/scene/scene.h"

namespace Main::Scripts {

class RaycastEventHandler final : public sq::Component, public sq::ColliderPressHandler {
 public:
  // Designer-wired calls, then the listeners added in code.
  sq::WiredEvent onMouseDown;

  void OnColliderPress(const sq::PointerEvent& event) override;
};

}  // namespace Main::Scripts
