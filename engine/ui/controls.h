#pragma once
// The UI controls: Selectable (their base), Button, Toggle.
//
// Pointer events come from the PointerDispatcher (engine/physics/pointer.h) at the pointer point
// of the frame: the controls are pointer handlers on their objects, and a press on any graphic
// of the control's object or of its children reaches them (the dispatcher passes the hit up to
// the nearest object with a handler). A click needs the release over the object that took the
// press; a cancelled touch gets no click.

#include <cstdint>
#include <string>

#include "engine/assets/wired_event.h"
#include "engine/physics/pointer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"
#include "math/math.h"

namespace sq {

// Tints shown by a control's target graphic (multiplied into its colour).
struct ColorBlock {
  Color4 normalColor = Color4::White();
  Color4 pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color4 selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// Pressed: a pointer went down on the control and is still over it. Selected: an input field
// with the keyboard focus.
enum class SelectionState { Normal, Pressed, Selected, Disabled };

// The base of the controls: interactable state, pointer press state and the tint of the target
// graphic. The tint follows the state at once, and is refreshed every frame and whenever the
// state changes, so a canvas group turning non-interactable shows at the next frame.
class Selectable : public Component,
                   public PointerPressHandler,
                   public PointerReleaseHandler,
                   public PointerLeaveHandler,
                   public PointerClickHandler {
 public:
  // The graphic tinted by the state; nullptr: the Graphic on this object, if any.
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Interactable, active and enabled, and every canvas group above allows interaction.
  bool IsInteractable() const;
  SelectionState CurrentState() const;
  bool IsPressed() const { return heldMask_ != 0; }

  Graphic* TargetGraphic() const;

  void OnPointerPress(const PointerEvent&) override;
  void OnPointerRelease(const PointerEvent&) override;
  void OnPointerLeave(const PointerEvent&) override;
  void OnPointerClick(const PointerEvent&) override {}

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override { ApplyTint(); }
  void ApplyTint();
  // Whether the control shows as selected (an input field with the keyboard focus).
  virtual bool IsSelectedState() const { return false; }

 private:
  friend struct UiAssetTypes;
  bool interactable_ = true;
  std::uint64_t heldMask_ = 0;  // fingers held down on this control and still over it
};

class Button : public Selectable {
 public:
  // Raised on a click while interactable: the calls wired in the template, then the listeners.
  WiredEvent onClick;

  // Raises onClick as a click would (when interactable).
  void Press();
  void OnPointerClick(const PointerEvent&) override;
};

class Toggle : public Selectable {
 public:
  // Shown when on (its enabled flag follows the value).
  Ref<Graphic> graphic;
  // Raised with the new value whenever the value changes.
  WiredEventOf<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  // Raises onValueChanged when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnEnable() override;

 private:
  friend struct UiAssetTypes;
  void ShowGraphic();
  bool isOn_ = true;
};

}  // namespace sq
