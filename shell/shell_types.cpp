#include "shell/shell_types.h"

#include "engine/assets/registry.h"
#include "shell/scene_loader.h"

void RegisterShellTypes(sq::TypeRegistry& registry) {
  sq::ComponentType<SceneLoader>(registry, "SceneLoader")
      .Field("sceneId", &SceneLoader::sceneId)
      .Field("delay", &SceneLoader::delay)
      .Field("minWaitTime", &SceneLoader::minWaitTime);
}
