/*
 * Registers the component types of this folder by name, together with the fields and methods that
 * asset data may refer to.
 */
#include "shell/items/items_types.h"

#include "engine/assets/registry.h"
#include "shell/items/gift_box_animation.h"
#include "shell/items/new_item_unpacker.h"
#include "shell/items/preview_toy_view.h"
#include "shell/items/raycast_event_handler.h"
#include "shell/items/squeezer_music_controller.h"

namespace Main::Scripts {

void RegisterItemsTypes(sq::TypeRegistry& registry) {
  sq::ComponentType<RaycastEventHandler>(registry, "RaycastEventHandler")
      .Field("onMouseDown", &RaycastEventHandler::onMouseDown);
  sq::ComponentType<PreviewToyView>(registry, "PreviewToyView")
      .Field("raycastEventHandler", &PreviewToyView::raycastEventHandler);
  // ShowNewItem is registered as a method because the gift box's onOpened reaches it through
  // template wiring, by this name. Renaming the string would break that wiring without a compile
  // error.
  sq::ComponentType<NewItemUnpacker>(registry, "NewItemUnpacker")
      .Method("ShowNewItem", &NewItemUnpacker::ShowNewItem)
      .Method("Destroy", &NewItemUnpacker::Destroy);
  sq::ComponentType<SqueezerMusicController>(registry, "SqueezerMusicController")
      .Field("audioSource", &SqueezerMusicController::audioSource);
  // The gift box types register themselves beside their own code.
  RegisterGiftBoxTypes(registry);
}

}  // namespace Main::Scripts
