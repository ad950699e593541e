/*
 * Maps a variant name to its root settings path and hands the loaded settings to the main scene's
 * installer. An empty path is the mark of an unknown name.
 */
#include "shell/variant.h"

#include "engine/assets/asset_database.h"
#include "engine/log/log.h"
#include "shell/installers.h"

namespace {
constexpr std::string_view kInstaller = "settings/GameInstaller.json";
}

std::string_view VariantRootSettings(std::string_view variant) {
  // The match is exact and case-sensitive, and the views returned point at string literals, so
  // they stay valid for the whole run.
  if (variant == "soft") return "settings/soft/SqueezerGameSettings.json";
  if (variant == "gadget") return "settings/gadget/RadioGameSettings.json";
  return {};
}

bool SelectVariant(sq::AssetDatabase& assets, std::string_view variant) {
  const std::string_view path = VariantRootSettings(variant);
  if (path.empty()) {
    sq::Log::Error("Unknown game variant '{0}' (soft or gadget)", std::string(variant));
    return false;
  }
  std::shared_ptr<GameInstaller> installer = assets.Get<GameInstaller>(kInstaller);
  std::shared_ptr<Main::Scripts::Settings::GameSettings> root =
      assets.Get<Main::Scripts::Settings::GameSettings>(path);
  // Both assets are in hand before the installer is touched, so a failed load leaves its earlier
  // settings in place.
  if (!installer || !root) return false;
  installer->SetSettings({std::string(path), std::move(root)});
  return true;
}
