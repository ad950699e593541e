/*
 * Keeps at most one toy in the scene, made from the template of the item selected in ItemsManager.
 * The constructor subscribes to the game view's shown and hided events, and CreateGameItem and
 * DestroyGameItem do the work on the shared gameItem reference.
 */
#include "shell/items/game_item_spawner.h"

#include "engine/log/log.h"
#include "engine/trace/trace.h"

namespace Main::Scripts {

GameItemSpawner::GameItemSpawner(UI::GameView& gameView, ItemsManager& itemsManager,
                                 sq::AssetDatabase& resources, sq::di::Container& container)
    : gameView(gameView), itemsManager(itemsManager), resources(resources), container(container) {
  gameView.onShown.Subscribe([this] { GameViewOnShown(); });
  gameView.onHided.Subscribe([this] { GameViewOnHided(); });
}

void GameItemSpawner::CreateGameItem() {
  // Runs before the checks, so a failed creation leaves no toy rather than the previous one.
  DestroyGameItem();
  const Settings::GameItemSettings* selected = itemsManager.SelectedItem();
  if (!selected) {
    sq::Log::Error("GameItemSpawner: no toy is selected");
    return;
  }
  const std::shared_ptr<sq::Template> prefab = selected->GamePrefab().GetPrefab(resources);
  sq::Scene* scene = container.GetScene();
  if (!prefab || !scene) {
    sq::Log::Error("GameItemSpawner: the game template of {0} yields nothing", selected->ItemName());
    return;
  }
  gameItem = &prefab->Instantiate(*scene);
  if (auto* t = sq::trace::Current())
    t->Write("spawn", {{"obj", gameItem->Name()}, {"what", "toy"}});
}

void GameItemSpawner::DestroyGameItem() {
  if (sq::SceneObject* current = gameItem.Get()) {
    // Traced before Destroy, while the object's name can still be read.
    if (auto* t = sq::trace::Current())
      t->Write("despawn", {{"obj", current->Name()}, {"what", "toy"}});
    current->GetScene().Destroy(*current);
  }
  gameItem = nullptr;
}

}  // namespace Main::Scripts
