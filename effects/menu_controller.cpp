/*
 * Slides a panel towards a stored target each frame and lets the first touch change that target.
 * The slide comes before the touch is read, so a swipe shows from the next frame.
 */
#include "effects/menu_controller.h"

#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

sq::RectTransform* MenuController::Panel() const {
  return GetComponent<sq::RectTransform>();
}

void MenuController::OnStart() {
  if (const sq::RectTransform* panel = Panel()) target = panel->anchoredPosition;
}

void MenuController::OnUpdate() {
  sq::RectTransform* panel = Panel();
  if (!panel) return;
  const sq::Vec2 to = target - panel->anchoredPosition;
  const float step = moveSpeed * GetWorld().Time().DeltaTime();
  const float left = to.Magnitude();
  // Landing on the target within one step prevents overshoot. At speed 600 a 0.1 second frame
  // gives a step of 60, so a panel 150 away covers 60/150 of the way.
  panel->anchoredPosition = left <= step ? target : panel->anchoredPosition + to * (step / left);

  const sq::Input* input = sq::Input::Of(GetWorld());
  if (!input || input->TouchCount() == 0) return;
  const sq::Touch& touch = input->GetTouch(0);
  if (touch.phase == sq::TouchPhase::Began) {
    startPos = touch.position;
  } else if (touch.phase == sq::TouchPhase::Moved) {
    const float dx = touch.position.x - startPos.x;
    const float width = panel->Size().x;
    if (dx > kSwipePixels)
      target = {width * 0.5f, panel->anchoredPosition.y};
    else if (dx < -kSwipePixels)
      target = {width * -0.5f, panel->anchoredPosition.y};
  }
}
