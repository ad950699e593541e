/*
 * Joins two sources of presses, the handler's onMouseDown and the root's own colliders, into one
 * onClick. OnColliderPress drops the root's press when the handler sits on the same object, so one
 * press raises onClick once.
 */
#include "shell/items/preview_toy_view.h"

#include "engine/log/log.h"

namespace Main::Scripts {

void PreviewToyView::OnCreate() {
  if (RaycastEventHandler* handler = raycastEventHandler.Get()) {
    pressSubscription = handler->onMouseDown.AddListener([this] { OnPress(); });
  } else {
    sq::Log::Error("PreviewToyView on {0} has no raycastEventHandler", Object().Name());
  }
}

void PreviewToyView::OnDestroy() {
  // The handler may already be gone, so it is looked up again here.
  if (RaycastEventHandler* handler = raycastEventHandler.Get())
    handler->onMouseDown.RemoveListener(pressSubscription);
  pressSubscription = 0;
}

void PreviewToyView::OnColliderPress(const sq::PointerEvent&) {
  // The handler on the root already reports this press through onMouseDown.
  if (raycastEventHandler.Get() && &raycastEventHandler->Object() == &Object()) return;
  OnPress();
}

}  // namespace Main::Scripts
