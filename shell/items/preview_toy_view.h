#pragma once
// PreviewToyView: the root of a toy's preview template on the new-toy screen. It raises
// `onClick` when the pointer is pressed on its `raycastEventHandler`'s collider or on a collider
// of its own root object. The handler is required: a preview without one is a template error
// (logged when the preview is created) and only its root can be tapped.

#include "engine/event/event.h"
#include "engine/physics/pointer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "shell/items/raycast_event_handler.h"

namespace Main::Scripts {

class PreviewToyView final : public sq::Component, public sq::ColliderPressHandler {
 public:
  sq::Event<> onClick;
  sq::Ref<RaycastEventHandler> raycastEventHandler;

  void OnCreate() override;
  void OnDestroy() override;
  void OnColliderPress(const sq::PointerEvent& event) override;

 private:
  void OnPress() { onClick.Raise(); }

  sq::SubscriptionId pressSubscription = 0;
};

}  // namespace Main::Scripts
