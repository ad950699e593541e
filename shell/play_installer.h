#pragma once
// PlayInstaller: wires the play scene's light. It binds the scene's MainCamera (inactive objects
// included), one BackgroundController made from `backgroundPrefab` and the Mediator, each a
// single instance made when installation ends, so light buttons reach them through
// Mediator::Instance() from the first frame.

#include "engine/assets/asset_ref.h"
#include "engine/scene/scene.h"
#include "packages/di/scene_containers.h"

class PlayInstaller : public sq::di::InstallerAsset {
 public:
  // The full-screen background canvas with its BackgroundController.
  sq::AssetRef<sq::Template> backgroundPrefab;

  void InstallBindings(sq::di::Container& container) override;
};
