#pragma once
// GameItemSpawner: puts a fresh copy of the selected toy's game template at the top of the scene
// each time the game screen is shown, and destroys it when the screen is hidden, so at most one
// toy exists and each visit starts from the toy's rest state. The copy is a plain one, not made
// through the container; the toy's components set themselves up. A toy whose template yields
// nothing (or no toy selected) is logged and skipped: the screen change goes on without a toy.
// Main thread only.

#include "engine/assets/asset_database.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "packages/di/container.h"
#include "shell/items/items_manager.h"
#include "shell/ui/game_view.h"

namespace Main::Scripts {

class GameItemSpawner {
 public:
  using Inject = sq::di::Args<UI::GameView&, ItemsManager&, sq::AssetDatabase&, sq::di::Container&>;
  GameItemSpawner(UI::GameView& gameView, ItemsManager& itemsManager, sq::AssetDatabase& resources,
                  sq::di::Container& container);

  // The toy in the scene, or null.
  sq::SceneObject* GameItem() const { return gameItem.Get(); }

 private:
  void GameViewOnShown() { CreateGameItem(); }
  void GameViewOnHided() { DestroyGameItem(); }
  void CreateGameItem();
  void DestroyGameItem();

  UI::GameView& gameView;
  ItemsManager& itemsManager;
  sq::AssetDatabase& resources;
  sq::di::Container& container;
  sq::Ref<sq::SceneObject> gameItem;
};

}  // namespace Main::Scripts
