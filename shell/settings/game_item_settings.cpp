/*
 * Answers and records whether a toy is unlocked, and makes toys and their catalogue readable from
 * asset files. The unlock methods keep no state of their own: both build the same key from the
 * toy's name, so a write shows at the next read.
 */
#include "shell/settings/game_item_settings.h"

#include "engine/assets/registry.h"
#include "engine/render/texture.h"
#include "shell/settings/items_collection.h"

namespace Main::Scripts::Settings {

bool GameItemSettings::IsUnlocked(const sq::StoredSettings& store) const {
  return isUnlockedInBuild || store.GetInt(unlockSaveName()) == 1;
}

void GameItemSettings::SetUnlocked(sq::StoredSettings& store, bool newValue) const {
  // For a toy unlocked in the build this write changes nothing visible: after storing 0,
  // IsUnlocked still gives true, as it tests the build flag first.
  store.SetInt(unlockSaveName(), newValue ? 1 : 0);
}

struct GameItemSettingsFields {
  static void Register(sq::TypeRegistry& registry) {
    // The names below are the keys used in asset files, so "preveiwPrefab" must keep its spelling.
    Ostvale::GameCore::RegisterDynamicPrefab<Main::Scripts::PreviewToyView>(registry, "PreviewToyView");
    sq::SettingsType<GameItemSettings>(registry, "GameItemSettings")
        .Field("itemName", &GameItemSettings::itemName)
        .Field("isUnlockedInBuild", &GameItemSettings::isUnlockedInBuild)
        .Field("isUnlockedInEditor", &GameItemSettings::isUnlockedInEditor)
        .Field("icon", &GameItemSettings::icon)
        .Field("lockedIcon", &GameItemSettings::lockedIcon)
        .Field("preveiwPrefab", &GameItemSettings::preveiwPrefab)
        .Field("gamePrefab", &GameItemSettings::gamePrefab);
    sq::SettingsType<ItemsCollection>(registry, "ItemsCollection")
        .Field("itemsSettings", &ItemsCollection::itemsSettings);
  }
};

void RegisterGameItemSettingsTypes(sq::TypeRegistry& registry) {
  GameItemSettingsFields::Register(registry);
}

}  // namespace Main::Scripts::Settings
