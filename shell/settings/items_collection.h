#pragma once
// ItemsCollection: the toy catalogue asset, an ordered list of toy definitions. The list order
// is the order of the gallery and of the initial selection; an entry may be empty.

#include "core/create_menu.h"
#include "engine/assets/settings_asset.h"
#include "shell/settings/game_item_settings.h"

namespace Main::Scripts::Settings {

class ItemsCollection final : public sq::SettingsAsset {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"Settings/Items/Collection",
                                                                  "ItemsCollection"};

  ItemsCollection() = default;
  explicit ItemsCollection(GameItemList items) : itemsSettings(std::move(items)) {}

  // The list itself: the one list object the composition root hands to its consumers.
  GameItemList& ItemsSettings() { return itemsSettings; }
  const GameItemList& ItemsSettings() const { return itemsSettings; }

 private:
  friend struct GameItemSettingsFields;
  GameItemList itemsSettings;
};

}  // namespace Main::Scripts::Settings
