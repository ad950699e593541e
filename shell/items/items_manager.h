#pragma once
// ItemsManager: the toy selected for play. At creation it selects the first toy of the
// catalogue, in list order, that is unlocked (empty entries are passed over), or nothing when
// none is; the screen flows select a toy before they show the game screen. The selection lives
// for the run only. Main thread only.

#include "engine/storage/stored_settings.h"
#include "packages/di/container.h"
#include "shell/settings/game_item_settings.h"

namespace Main::Scripts {

class ItemsManager {
 public:
  using Inject = sq::di::Args<Settings::GameItemList&, sq::StoredSettings&>;
  ItemsManager(Settings::GameItemList& items, sq::StoredSettings& store);

  // The toy the play area creates; null until one is selected when no toy was unlocked.
  Settings::GameItemSettings* SelectedItem() const { return selectedItem; }
  void SelectItem(Settings::GameItemSettings* item);

 private:
  Settings::GameItemList& items;
  Settings::GameItemSettings* selectedItem = nullptr;
};

}  // namespace Main::Scripts
