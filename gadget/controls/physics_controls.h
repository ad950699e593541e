#pragma once
// The four kinds of pressable 3D control. Pointer events come from the engine's dispatch
// (engine/physics/pointer.h) for a collider on the control's object or below it:
//
//   kind                 press            release          leave      click
//   PhysicsButton        Enable()         Disable()        Disable()
//   PhysicsToggle                                                     flip
//   PhysicsShift                                                      advance (see below)
//   PhysicsSlideButton   start watching   stop watching
//
// Each entry but the slide button's does nothing while the control is not interactable; the
// slide button checks that in its per-frame step. Main thread only.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/physics/pointer.h"
#include "engine/render/camera.h"
#include "gadget/controls/physics_element.h"

namespace Main::Scripts::PhisycsUI {

// Momentary: enabled while held, disabled on release or as soon as the pointer leaves it.
class PhysicsButton final : public PhysicsElement,
                            public sq::PointerPressHandler,
                            public sq::PointerReleaseHandler,
                            public sq::PointerLeaveHandler {
 public:
  void OnPointerPress(const sq::PointerEvent&) override;
  void OnPointerRelease(const sq::PointerEvent&) override;
  void OnPointerLeave(const sq::PointerEvent&) override;
};

// A click flips it.
class PhysicsToggle final : public PhysicsElement, public sq::PointerClickHandler {
 public:
  void OnPointerClick(const sq::PointerEvent&) override;
};

// Clicks cycle through off, on with no position, each position in turn, and back to off (N + 2
// states for N positions). `index` and the current position change only through clicks: an
// Enable or Disable from elsewhere leaves them, and the next click goes on from there.
class PhysicsShift final : public PhysicsElement, public sq::PointerClickHandler {
 public:
  struct ShiftPosition {
    sq::WiredEvent OnEnabled;   // raised when the position is entered
    sq::WiredEvent OnDisabled;  // raised when it is left
  };

  void OnPointerClick(const sq::PointerEvent&) override;

  int Index() const { return index; }
  // The selected position's place in `shiftPosition`, or none.
  std::optional<std::size_t> CurrentPosition() const { return currentPosition; }

 private:
  friend struct ::GadgetControlTypes;
  // Makes `position` current (none allowed); then the old one's OnDisabled, the new one's
  // OnEnabled. Selecting the current position does nothing.
  void Select(std::optional<std::size_t> position);

  std::vector<ShiftPosition> shiftPosition;
  std::int32_t index = 0;  // the position selected by the next click
  std::optional<std::size_t> currentPosition;
};

// Dragged along an axis: a press starts watching the pointer, and each frame while watched and
// interactable, a drag from the press point longer than |enableDistance| along the axis (the
// local X-Y vector `enableDistance` carried into world space by the rotation and scale) enables
// the control when dragged along the axis and disables it when dragged against it, at most once
// per press. The pointer's world point is taken on `camera`'s near plane.
class PhysicsSlideButton final : public PhysicsElement,
                                 public sq::PointerPressHandler,
                                 public sq::PointerReleaseHandler {
 public:
  void OnPointerPress(const sq::PointerEvent& event) override;
  void OnPointerRelease(const sq::PointerEvent& event) override;
  bool Watching() const { return checkPosition; }

 protected:
  // `camera` becomes the scene's main camera.
  void OnStart() override;
  void OnUpdate() override;

 private:
  friend struct ::GadgetControlTypes;
  sq::Vec3 PointerWorldPosition(sq::Vec2 screen) const;

  sq::Vec2 enableDistance;
  sq::Vec3 downPosition;
  bool checkPosition = false;
  sq::Ref<sq::Camera> camera;
  std::int32_t fingerId_ = 0;  // the pointer that pressed it
};

}  // namespace Main::Scripts::PhisycsUI
