#pragma once
// NewItemUnpacker: the component on the root of the unpacker template, which presents one toy
// on the new-toy screen. The template's own presentation calls ShowNewItem once, when the
// preview is to appear; the unpacker then asks the ad pacer for the interstitial shown before a
// new toy and, when it calls back, places a copy of the toy's preview template under itself. The
// first tap on that preview stores the toy as unlocked (1 under its key, written before anything
// else happens) and fires OnPreviewItemClickSignal; later taps do nothing.
//
// NewItemUnpacker::Factory makes unpackers through the container: it rebinds GameItemSettings to
// the given toy for NewItemUnpacker only and copies the unpacker template, bound as an
// sq::Template for the factory alone:
//   c.Bind<sq::Template>().FromInstance(unpacker).WhenInjectedInto<NewItemUnpacker::Factory>();
//   c.Bind<NewItemUnpacker::Factory>().AsSingle();
// Main thread only.

#include "engine/assets/asset_database.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/storage/stored_settings.h"
#include "monetisation/advertisement_controller.h"
#include "packages/di/container.h"
#include "packages/di/signal_bus.h"
#include "shell/items/preview_toy_view.h"
#include "shell/settings/game_item_settings.h"

namespace Main::Scripts {

class NewItemUnpacker final : public sq::Component, public sq::di::Injectable<NewItemUnpacker> {
 public:
  class Factory {
   public:
    // Injected: the container that makes unpackers, and the unpacker template.
    sq::di::Container* container = nullptr;
    sq::Template* prefab = nullptr;
    using InjectFields = sq::di::Fields<&Factory::container, &Factory::prefab>;

    // A new unpacker for `item` at the top of the container's scene, or null (logged) when the
    // template is missing or has no NewItemUnpacker.
    NewItemUnpacker* Create(Settings::GameItemSettings& item);
  };

  void Construct(Settings::GameItemSettings& itemSettings, sq::di::SignalBus& signalBus,
                 AdvertisementController& advertisementController, sq::StoredSettings& store,
                 sq::AssetDatabase& resources);

  // Starts the reveal; does nothing once the preview is there.
  void ShowNewItem();
  // Destroys the unpacker's object with everything under it, the preview included.
  void Destroy();

  Settings::GameItemSettings* ItemSettings() const { return itemSettings; }
  // The preview, once shown.
  PreviewToyView* PreviewView() const { return previewToyView.Get(); }

 private:
  void ShowPreview();
  void OnItemClick();

  Settings::GameItemSettings* itemSettings = nullptr;
  sq::di::SignalBus* signalBus = nullptr;
  AdvertisementController* advertisementController = nullptr;
  sq::StoredSettings* store = nullptr;
  sq::AssetDatabase* resources = nullptr;
  sq::Ref<PreviewToyView> previewToyView;
  sq::SubscriptionId clickSubscription = 0;
};

}  // namespace Main::Scripts
