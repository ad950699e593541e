#pragma once
// Scene wiring through the container: the executable installs it into the App, which calls it
// for every scene the scene manager loads.
//
//   app->SetSceneInstallation(std::make_unique<sq::di::SceneContainers>(app->GetWorld()));
//   app->Scenes().LoadScene(1);  // the scene names "installer": "settings/GameInstaller.json"
//
// The root container (Root) hands out the World's services and lives as long as this object.
// Each scene loaded gets a container of its own, a child of the root that the scene keeps (it
// is released after the scene's objects were destroyed, so every object it made lives as long
// as the scene). Loading a scene, in this order:
//   1. the scene's objects are built with their fields set;
//   2. the scene's installer asset (an InstallerAsset) runs its InstallBindings; copies it
//      makes from templates get their injection and OnCreate as they are made;
//   3. the scene's own components get their injection (fields, then Construct);
//   4. the scene's objects get OnCreate and OnEnable;
//   5. installation ends: the NonLazy objects are made, in binding order.
// A scene without an installer still gets steps 3 and 4 (against the root's bindings). Main
// thread only.

#include <memory>
#include <vector>

#include "engine/assets/scenes.h"
#include "engine/assets/settings_asset.h"
#include "packages/di/container.h"

namespace sq::di {

// An installer that is a settings asset: a scene names it with "installer", and its fields are
// set in its file. Register derived classes as settings types.
class InstallerAsset : public SettingsAsset, public Installer {};

class SceneContainers final : public SceneInstallation {
 public:
  explicit SceneContainers(World& world) : root_(world) {}

  Container& Root() { return root_; }
  // The container of the scene loaded last while that scene lives, else null.
  Container* Current() const { return current_.lock().get(); }

  void Install(Scene& scene, const std::vector<SceneObject*>& roots,
               const std::shared_ptr<SettingsAsset>& installer) override;
  void Finish(Scene& scene) override;

 private:
  Container root_;
  std::weak_ptr<Container> current_;
};

}  // namespace sq::di
