#pragma once
// NewItemUnpackerSpawner: draws a toy and makes its unpacker each time the new-toy screen is
// shown and each time its restart button is pressed, and removes the unpacker when the screen
// is hidden. The draw is over the whole catalogue, locked and unlocked toys alike, and may give
// the toy drawn last again. Main thread only.

#include <functional>

#include "engine/scene/ref.h"
#include "packages/di/container.h"
#include "shell/items/new_item_unpacker.h"
#include "shell/settings/game_item_settings.h"
#include "shell/ui/new_item_view.h"

namespace Main::Scripts {

// One draw: every entry gets a number from `random` (in catalogue order) and the smallest wins,
// the earlier entry on a tie; when that gives nothing or an empty entry, one more draw the same
// way. Null for an empty catalogue or two empty draws.
Settings::GameItemSettings* DrawItem(const Settings::GameItemList& items,
                                     const std::function<float()>& random);

class NewItemUnpackerSpawner {
 public:
  using Inject = sq::di::Args<UI::NewItemView&, Settings::GameItemList&, NewItemUnpacker::Factory&>;
  NewItemUnpackerSpawner(UI::NewItemView& newItemView, Settings::GameItemList& gameItemsSettings,
                         NewItemUnpacker::Factory& factory);

  // The current unpacker, or null.
  NewItemUnpacker* Item() const { return item.Get(); }

 private:
  void CreateNewLockedItem();
  void DestroyItem();
  void NewItemViewOnHided() { DestroyItem(); }

  UI::NewItemView& newItemView;
  Settings::GameItemList& gameItemsSettings;
  NewItemUnpacker::Factory& factory;
  sq::Ref<NewItemUnpacker> item;
};

}  // namespace Main::Scripts
