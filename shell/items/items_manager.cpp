#include "shell/items/items_manager.h"

namespace Main::Scripts {

ItemsManager::ItemsManager(Settings::GameItemList& items, sq::StoredSettings& store)
    : items(items) {
  for (const sq::AssetRef<Settings::GameItemSettings>& item : this->items) {
    if (item && item->IsUnlocked(store)) {
      selectedItem = item.Get();
      break;
    }
  }
}

}  // namespace Main::Scripts
