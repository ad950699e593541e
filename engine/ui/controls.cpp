/*
 * Keeps a mask of the fingers held on a control, derives one selection state from it and writes
 * that state's colour into the target graphic. Pointer handlers change the mask, then call
 * ApplyTint, which works the state out afresh instead of storing it. Clicks check IsInteractable
 * first, while SetIsOn called from code also works on a disabled toggle.
 */
#include "engine/ui/controls.h"

#include "engine/trace/trace.h"
#include "engine/ui/canvas.h"

namespace sq {

namespace {

// Ids outside 0 to 63 share the top bit, because shifting by a negative count or by 64 is
// undefined. Id 2 gives 4.
std::uint64_t FingerBit(std::int32_t id) {
  return id >= 0 && id < 64 ? (std::uint64_t{1} << id) : (std::uint64_t{1} << 63);
}

}  // namespace

// ---- Selectable ------------------------------------------------------------------------------

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  // Without this, a finger held earlier would show the control as pressed once it is interactable
  // again.
  if (!interactable) heldMask_ = 0;
  ApplyTint();
}

bool Selectable::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(Object());
}

SelectionState Selectable::CurrentState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (heldMask_ != 0) return SelectionState::Pressed;
  if (IsSelectedState()) return SelectionState::Selected;
  return SelectionState::Normal;
}

Graphic* Selectable::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  return GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
  Graphic* g = TargetGraphic();
  if (!g) return;
  switch (CurrentState()) {
    case SelectionState::Normal:
      g->SetTint(colors.normalColor);
      break;
    case SelectionState::Pressed:
      g->SetTint(colors.pressedColor);
      break;
    case SelectionState::Selected:
      g->SetTint(colors.selectedColor);
      break;
    case SelectionState::Disabled:
      g->SetTint(colors.disabledColor);
      break;
  }
}

void Selectable::OnEnable() {
  ApplyTint();
}

void Selectable::OnDisable() {
  heldMask_ = 0;
  // Sets the normal colour directly, since CurrentState gives Disabled for a control that is not
  // active and enabled.
  if (Graphic* g = TargetGraphic()) g->SetTint(colors.normalColor);
}

void Selectable::OnPointerPress(const PointerEvent& e) {
  if (!IsInteractable()) return;
  heldMask_ |= FingerBit(e.fingerId);
  ApplyTint();
}

void Selectable::OnPointerRelease(const PointerEvent& e) {
  // With fingers 0 and 1 down the mask is 3; releasing finger 0 leaves 2, so the control stays
  // pressed.
  heldMask_ &= ~FingerBit(e.fingerId);
  ApplyTint();
}

void Selectable::OnPointerLeave(const PointerEvent& e) {
  heldMask_ &= ~FingerBit(e.fingerId);
  ApplyTint();
}

// ---- Button ----------------------------------------------------------------------------------

void Button::Press() {
  if (!IsInteractable()) return;
  if (auto* t = trace::Current()) t->Write("click", {{"obj", Object().Name()}, {"type", "Button"}});
  onClick.Raise();
}

void Button::OnPointerClick(const PointerEvent&) {
  Press();
}

// ---- Toggle ----------------------------------------------------------------------------------

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  // The value and the graphic change before the event, so listeners see the new state.
  ShowGraphic();
  if (auto* t = trace::Current())
    t->Write("click", {{"obj", Object().Name()}, {"type", "Toggle"}, {"value", on}});
  onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  ShowGraphic();
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

}  // namespace sq
