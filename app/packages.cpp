#include "app/packages.h"

#include <memory>

#include "engine/app/app.h"
#include "packages/di/scene_containers.h"
#include "packages/flashlight/screen_torch.h"
#include "packages/tween/tween.h"

void InstallPackages(sq::App& app) {
  app.Keep(std::make_shared<sq::TweenRunner>(app.GetWorld()));
  // The desktop has no camera torch: it glows on the screen instead.
  app.Keep(std::make_shared<sq::ScreenTorch>(&app.GetRenderer()));
  app.SetSceneInstallation(std::make_unique<sq::di::SceneContainers>(app.GetWorld()));
}
