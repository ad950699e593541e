#include "shell/items/items_types.h"

#include "engine/assets/registry.h"
#include "shell/items/gift_box_animation.h"
#include "shell/items/preview_toy_view.h"
#include "shell/items/raycast_event_handler.h"

namespace Main::Scripts {

void RegisterItemsTypes(sq::TypeRegistry& registry) {
  sq::ComponentType<RaycastEventHandler>(registry, "RaycastEventHandler")
      .Field("onMouseDown", &RaycastEventHandler::onMouseDown);
  sq::ComponentType<PreviewToyView>(registry, "PreviewToyView")
      .Field("raycastEventHandler", &PreviewToyView::raycastEventHandler);
  RegisterGiftBoxTypes(registry);
}

}  // namespace Main::Scripts
