/*
 * Describes the root settings classes to the type registry, so that an asset file can name its
 * variant and fill its private fields. GameSettings is described first and both variants build on
 * it.
 */
#include "shell/settings/game_settings.h"

#include "engine/assets/registry.h"

namespace Main::Scripts::Settings {

struct GameSettingsFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::SettingsType<GameSettings>(registry, "GameSettings")
        .Field("linkSettings", &GameSettings::linkSettings)
        .Field("uiSettings", &GameSettings::uiSettings)
        .Field("itemsSettings", &GameSettings::itemsSettings)
        .Field("advertisementSettings", &GameSettings::advertisementSettings)
        .Field("backgroundPrefab", &GameSettings::backgroundPrefab);
    // Base brings in the five shared fields, so only the two soft-toy templates are listed here; a
    // field added to GameSettings above reaches both variants.
    sq::SettingsType<SqueezerGameSettings>(registry, "SqueezerGameSettings")
        .Base<GameSettings>()
        .Field("newItemUnpacker", &SqueezerGameSettings::newItemUnpacker)
        .Field("squeezerMusicControllerPrefab",
               &SqueezerGameSettings::squeezerMusicControllerPrefab);
    sq::SettingsType<RadioGameSettings>(registry, "RadioGameSettings").Base<GameSettings>();
  }
};

void RegisterGameSettingsTypes(sq::TypeRegistry& registry) {
  GameSettingsFields::Register(registry);
}

}  // namespace Main::Scripts::Settings
