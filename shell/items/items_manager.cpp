/*
 * Holds the current toy as a plain pointer into the catalogue's assets and writes each choice, the
 * initial one included, to the trace.
 */
#include "shell/items/items_manager.h"

#include "engine/trace/trace.h"

namespace Main::Scripts {

namespace {

void TraceSelection(const Settings::GameItemSettings* item) {
  if (auto* t = sq::trace::Current())
    t->Write("select",
             {{"item", item ? sq::trace::Fields(item->ItemName()) : sq::trace::Fields()}});
}

}  // namespace

ItemsManager::ItemsManager(Settings::GameItemList& items, sq::StoredSettings& store)
    : items(items) {
  // The stored unlock state is read here only; a toy unlocked later does not change the selection
  // by itself.
  for (const sq::AssetRef<Settings::GameItemSettings>& item : this->items) {
    if (item && item->IsUnlocked(store)) {
      selectedItem = item.Get();
      break;
    }
  }
  TraceSelection(selectedItem);
}

// Null is accepted and clears the selection.
void ItemsManager::SelectItem(Settings::GameItemSettings* item) {
  TraceSelection(item);
  selectedItem = item;
}

}  // namespace Main::Scripts
