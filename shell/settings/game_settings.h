#pragma once
// The root settings assets. The composition root's installer holds one; its run-time class
// chooses the variant built: SqueezerGameSettings the soft-toy game, RadioGameSettings the
// gadget game. Each carries the links and the ad pacing values as records of its own, and
// references the UI settings, the toy catalogue and the background template. Read only.

#include "core/create_menu.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/settings_asset.h"
#include "engine/scene/scene.h"
#include "monetisation/advertisement_settings.h"
#include "shell/link_controller.h"
#include "shell/settings/items_collection.h"
#include "shell/settings/ui_settings.h"

namespace Main::Scripts::Settings {

// The member functions named after these kinds hide them inside the classes below.
using UISettingsAsset = UISettings::UISettings;
using AdvertisementSettingsRecord = ::AdvertisementSettings;

class GameSettings : public sq::SettingsAsset {
 public:
  LinkController::Settings& LinkSettings() { return linkSettings; }
  // Null when the asset names none.
  UISettingsAsset* UISettings() const { return uiSettings.Get(); }
  // The catalogue's list itself (not the collection asset); null when no catalogue is named.
  GameItemList* ItemsSettings() const {
    return itemsSettings ? &itemsSettings->ItemsSettings() : nullptr;
  }
  AdvertisementSettingsRecord& AdvertisementSettings() { return advertisementSettings; }
  const sq::Template* BackgroundPrefab() const { return backgroundPrefab.Get(); }

 protected:
  GameSettings() = default;

 private:
  friend struct GameSettingsFields;
  LinkController::Settings linkSettings;
  sq::AssetRef<UISettingsAsset> uiSettings;
  sq::AssetRef<ItemsCollection> itemsSettings;
  AdvertisementSettingsRecord advertisementSettings;
  sq::AssetRef<sq::Template> backgroundPrefab;
};

class SqueezerGameSettings : public GameSettings {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"Settings/Squeezer/Game",
                                                                  "SqueezerGameSettings"};

  // The template of the object that presents a new toy on the new-toy screen.
  const sq::Template* NewItemUnpacker() const { return newItemUnpacker.Get(); }
  // The template of the menu screens' music player.
  const sq::Template* SqueezerMusicControllerPrefab() const {
    return squeezerMusicControllerPrefab.Get();
  }

 private:
  friend struct GameSettingsFields;
  sq::AssetRef<sq::Template> newItemUnpacker;
  sq::AssetRef<sq::Template> squeezerMusicControllerPrefab;
};

class RadioGameSettings final : public GameSettings {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"Settings/Radio/Game",
                                                                  "RadioGameSettings"};
};

void RegisterGameSettingsTypes(sq::TypeRegistry& registry);

}  // namespace Main::Scripts::Settings
