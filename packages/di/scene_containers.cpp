#include "packages/di/scene_containers.h"

#include "engine/log/log.h"

namespace sq::di {

void SceneContainers::Install(Scene& scene, const std::vector<SceneObject*>& roots,
                              const std::shared_ptr<SettingsAsset>& installer) {
  auto container = std::make_shared<Container>(root_, &scene);
  scene.Keep(container);
  current_ = container;
  // Taken before the installer runs: what it builds under the scene's objects is injected as
  // it is made, not a second time here.
  std::vector<Ref<Component>> own;
  for (SceneObject* root : roots) Container::CollectComponents(*root, own);
  container->BeginInstall();
  if (installer) {
    if (auto* bindings = dynamic_cast<Installer*>(installer.get())) {
      bindings->InstallBindings(*container);
    } else {
      Log::Error("The installer {0} of scene {1} is a {2}, not an installer",
                 installer->AssetPath(), scene.Name(), installer->ClassName());
    }
  }
  for (const Ref<Component>& c : own)
    if (c) container->Inject(*c);
}

void SceneContainers::Finish(Scene&) {
  if (std::shared_ptr<Container> container = current_.lock()) container->EndInstall();
}

}  // namespace sq::di
