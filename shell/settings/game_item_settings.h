#pragma once
// GameItemSettings: one toy of the catalogue. It names the toy, gives its gallery icons and
// references its two templates: the tappable preview of the new-toy screen and the playable
// toy. Whether it is unlocked is read from stored settings on every call, under the key
// "<itemName> unlocked" (1 unlocked; anything else or no entry locked), unless the toy is
// unlocked in the build. Two toys of one name share one key. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/create_menu.h"
#include "core/dynamic_prefab.h"
#include "engine/assets/asset_ref.h"
#include "engine/assets/settings_asset.h"
#include "engine/scene/scene.h"
#include "engine/storage/stored_settings.h"

namespace sq {
class Texture;
}

namespace Main::Scripts {
// The component on the root of a toy's preview template, shown on the new-toy screen.
class PreviewToyView;
}  // namespace Main::Scripts

namespace Main::Scripts::Settings {

class GameItemSettings final : public sq::SettingsAsset {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"Settings/Items/Item",
                                                                  "gameItem"};

  GameItemSettings() = default;
  // A toy made in code (tests, tools).
  GameItemSettings(std::string itemName, bool isUnlockedInBuild)
      : itemName(std::move(itemName)), isUnlockedInBuild(isUnlockedInBuild) {}

  const std::string& ItemName() const { return itemName; }
  const std::shared_ptr<sq::Texture>& Icon() const { return icon.Shared(); }
  const std::shared_ptr<sq::Texture>& LockedIcon() const { return lockedIcon.Shared(); }
  const Ostvale::GameCore::DynamicPrefab<Main::Scripts::PreviewToyView>& PreveiwPrefab() const {
    return preveiwPrefab;
  }
  const Ostvale::GameCore::DynamicPrefab<sq::SceneObject>& GamePrefab() const {
    return gamePrefab;
  }

  // True when unlocked in the build, else exactly when `store` holds 1 under the toy's key.
  bool IsUnlocked(const sq::StoredSettings& store) const;
  // Writes 1 (true) or 0 (false) under the toy's key.
  void SetUnlocked(sq::StoredSettings& store, bool newValue) const;

 private:
  friend struct GameItemSettingsFields;
  std::string unlockSaveName() const { return itemName + " unlocked"; }

  std::string itemName;
  bool isUnlockedInBuild = false;
  bool isUnlockedInEditor = false;  // carried by the asset; the game never reads it
  sq::AssetRef<sq::Texture> icon;
  sq::AssetRef<sq::Texture> lockedIcon;
  Ostvale::GameCore::DynamicPrefab<Main::Scripts::PreviewToyView> preveiwPrefab;
  Ostvale::GameCore::DynamicPrefab<sq::SceneObject> gamePrefab;
};

// The catalogue in order; an entry may be empty.
using GameItemList = std::vector<sq::AssetRef<GameItemSettings>>;

void RegisterGameItemSettingsTypes(sq::TypeRegistry& registry);

}  // namespace Main::Scripts::Settings
