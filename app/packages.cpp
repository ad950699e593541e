#include "app/packages.h"

#include <memory>

#include "engine/app/app.h"
#include "packages/di/scene_containers.h"
#include "packages/tween/tween.h"

void InstallPackages(sq::App& app) {
  app.Keep(std::make_shared<sq::TweenRunner>(app.GetWorld()));
  app.SetSceneInstallation(std::make_unique<sq::di::SceneContainers>(app.GetWorld()));
}
