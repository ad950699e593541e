/*
 * Turns pointer events into Enable and Disable calls on the controls. The button, toggle and shift
 * act within the event itself, while the slide button only notes the press and decides in its
 * per-frame update. The inherited isInteractable flag gates them all before any state changes.
 */
#include "gadget/controls/physics_controls.h"

#include "engine/input/input.h"

namespace Main::Scripts::PhisycsUI {

void PhysicsButton::OnPointerPress(const sq::PointerEvent&) {
  if (IsInteractable()) Enable();
}

void PhysicsButton::OnPointerRelease(const sq::PointerEvent&) {
  if (IsInteractable()) Disable();
}

void PhysicsButton::OnPointerLeave(const sq::PointerEvent&) {
  // A release that follows a leave is harmless, since Disable returns at once when the control is
  // already off.
  if (IsInteractable()) Disable();
}

void PhysicsToggle::OnPointerClick(const sq::PointerEvent&) {
  if (!IsInteractable()) return;
  if (IsEnabled())
    Disable();
  else
    Enable();
}

void PhysicsShift::OnPointerClick(const sq::PointerEvent&) {
  if (!IsInteractable()) return;
  if (!IsEnabled()) {
    Enable();
    return;
  }
  // With 2 positions, the click that enables leaves index at 0; the next two select 0 and 1, and
  // the fourth finds index 2, clears the position and disables.
  if (index < 0 || static_cast<std::size_t>(index) >= shiftPosition.size()) {
    // Past the last position (an index authored out of range ends the cycle the same way).
    Select(std::nullopt);
    index = 0;
    Disable();
    return;
  }
  Select(static_cast<std::size_t>(index));
  ++index;
}

void PhysicsShift::Select(std::optional<std::size_t> position) {
  if (position == currentPosition) return;
  const std::optional<std::size_t> previous = currentPosition;
  // Updated before the events, so a handler that asks for CurrentPosition() gets the new one.
  currentPosition = position;
  if (previous) shiftPosition[*previous].OnDisabled.Raise();
  if (position) shiftPosition[*position].OnEnabled.Raise();
}

void PhysicsSlideButton::OnStart() {
  camera = sq::Camera::Main(GetScene());
}

void PhysicsSlideButton::OnPointerPress(const sq::PointerEvent& event) {
  fingerId_ = event.fingerId;
  // Recorded even while the control is locked; if it is unlocked during the press, the drag is
  // measured from this point.
  downPosition = PointerWorldPosition(event.position);
  checkPosition = true;
}

void PhysicsSlideButton::OnPointerRelease(const sq::PointerEvent&) {
  checkPosition = false;
}

sq::Vec3 PhysicsSlideButton::PointerWorldPosition(sq::Vec2 screen) const {
  const sq::Camera* cam = camera.Get();
  if (!cam) return {};
  return cam->ScreenToWorldPoint({screen.x, screen.y, cam->nearClipPlane});
}

void PhysicsSlideButton::OnUpdate() {
  if (!checkPosition || !IsInteractable()) return;
  const sq::Input* input = GetWorld().Service<sq::Input>();
  const std::optional<sq::Touch> touch = input ? input->FindTouch(fingerId_) : std::nullopt;
  if (!touch || !camera) return;

  const sq::Vec3 axis = GetTransform().TransformVector({enableDistance.x, enableDistance.y, 0});
  // Runs from the pointer back to the press point, opposite to the drag, which is why a negative s
  // below means a drag along the axis.
  const sq::Vec3 delta = downPosition - PointerWorldPosition(touch->position);
  const float axisLength2 = sq::Dot(axis, axis);
  // Projects delta on the axis, with a zero axis giving zero instead of a division by zero. For
  // enableDistance (0, 2) on an unrotated, unscaled object, a drag of 3 up gives delta (0, -3, 0),
  // p the same, 9 > 4 and s = -6, so the control is enabled.
  const sq::Vec3 p = axisLength2 > 0 ? axis * (sq::Dot(delta, axis) / axisLength2) : sq::Vec3{};
  if (p.SqrMagnitude() <= enableDistance.SqrMagnitude()) return;

  const float s = sq::Dot(axis, p);
  if (!IsEnabled() && s < 0) {
    // Ends the watch before the callbacks run, so one press switches at most once.
    checkPosition = false;
    Enable();
  } else if (s > 0 && IsEnabled()) {
    checkPosition = false;
    Disable();
  }
}

}  // namespace Main::Scripts::PhisycsUI
