#pragma once
// The composition root of the main scene. GameInstaller (an installer asset named by the
// scene) binds the root settings' records, the rating prompt, the ad-network wrapper, the
// background, the camera and the signal bus; runs UIInstaller with the UI settings; runs the
// variant's installer chosen by the run-time class of its root settings (SqueezerInstaller for
// SqueezerGameSettings, RadioInstaller for RadioGameSettings, none for another); then binds the
// services shared by both variants. UIInstaller makes the view container, the UI input
// dispatcher, the consent factories, every screen under the view container and the variant's
// screen flow. The root and the UI settings must be of the same variant.

#include "engine/assets/asset_ref.h"
#include "packages/di/scene_containers.h"
#include "shell/settings/game_settings.h"

class GameInstaller : public sq::di::InstallerAsset {
 public:
  static constexpr Ostvale::GameCore::CreateMenuEntry createMenu{"Installers/GameInstaller",
                                                                  "GameInstaller"};

  GameInstaller() = default;
  // An installer over root settings made in code or chosen at start-up.
  explicit GameInstaller(sq::AssetRef<Main::Scripts::Settings::GameSettings> settings)
      : settings(std::move(settings)) {}

  const sq::AssetRef<Main::Scripts::Settings::GameSettings>& Settings() const { return settings; }
  void SetSettings(sq::AssetRef<Main::Scripts::Settings::GameSettings> newSettings) {
    settings = std::move(newSettings);
  }

  void InstallBindings(sq::di::Container& container) override;

 private:
  friend struct InstallerFields;
  sq::AssetRef<Main::Scripts::Settings::GameSettings> settings;
};

class UIInstaller : public sq::di::Installer {
  Main::Scripts::Settings::UISettings::UISettings* settings = nullptr;

 public:
  using InjectFields = sq::di::Fields<&UIInstaller::settings>;
  void InstallBindings(sq::di::Container& container) override;
};

class SqueezerInstaller : public sq::di::Installer {
  Main::Scripts::Settings::SqueezerGameSettings* settings = nullptr;

 public:
  using InjectFields = sq::di::Fields<&SqueezerInstaller::settings>;
  void InstallBindings(sq::di::Container& container) override;
};

// The gadget game needs nothing beyond what the root binds.
class RadioInstaller : public sq::di::Installer {
  Main::Scripts::Settings::RadioGameSettings* radioGameSettings = nullptr;

 public:
  using InjectFields = sq::di::Fields<&RadioInstaller::radioGameSettings>;
  void InstallBindings(sq::di::Container&) override {}
};

// Registers the GameInstaller asset.
void RegisterInstallerTypes(sq::TypeRegistry& registry);
