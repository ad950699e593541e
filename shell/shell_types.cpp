#include "shell/shell_types.h"

#include "engine/assets/registry.h"
#include "shell/items/items_types.h"
#include "shell/link_controller.h"
#include "shell/play_installer.h"
#include "shell/scene_loader.h"
#include "shell/settings/game_item_settings.h"
#include "shell/ui/loading_view.h"
#include "shell/ui/ui_view_container.h"

void RegisterShellTypes(sq::TypeRegistry& registry) {
  sq::ComponentType<SceneLoader>(registry, "SceneLoader")
      .Field("sceneId", &SceneLoader::sceneId)
      .Field("delay", &SceneLoader::delay)
      .Field("minWaitTime", &SceneLoader::minWaitTime);
  Main::Scripts::Settings::RegisterGameItemSettingsTypes(registry);
  RegisterLinkTypes(registry);
  Main::Scripts::RegisterItemsTypes(registry);
  sq::ComponentType<Main::Scripts::UI::UIViewContainer>(registry, "UIViewContainer");
  sq::ComponentType<Main::Scripts::UI::LoadingView>(registry, "LoadingView");
  sq::SettingsType<PlayInstaller>(registry, "PlayInstaller")
      .Field("backgroundPrefab", &PlayInstaller::backgroundPrefab);
}
