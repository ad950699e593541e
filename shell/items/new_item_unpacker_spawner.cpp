/*
 * Keeps at most one unpacker alive for the new-toy screen. Showing the screen and pressing restart
 * take the same path, which removes the old unpacker, draws a toy and asks the factory for a new
 * one. Hiding the screen only removes. The draw takes its random source as a parameter, so it can
 * be run with fixed numbers.
 */
#include "shell/items/new_item_unpacker_spawner.h"

#include "engine/random/random.h"
#include "engine/trace/trace.h"

namespace Main::Scripts {

namespace {

// Giving each entry a number and keeping the smallest gives all entries the same chance when the
// numbers are independent and uniform. Numbers 0.7, 0.2, 0.2 pick the second entry, since a tie
// does not replace the earlier one.
Settings::GameItemSettings* DrawOnce(const Settings::GameItemList& items,
                                     const std::function<float()>& random) {
  const sq::AssetRef<Settings::GameItemSettings>* best = nullptr;
  float smallest = 0.0f;
  for (const sq::AssetRef<Settings::GameItemSettings>& entry : items) {
    const float number = random();
    // The null check lets the first entry in whatever its number, so the starting value of
    // smallest never matters.
    if (!best || number < smallest) {
      best = &entry;
      smallest = number;
    }
  }
  return best ? best->Get() : nullptr;
}

}  // namespace

Settings::GameItemSettings* DrawItem(const Settings::GameItemList& items,
                                     const std::function<float()>& random) {
  // An empty entry takes part in the draw and can win, hence the second try. That try calls random
  // again for every entry.
  if (Settings::GameItemSettings* drawn = DrawOnce(items, random)) return drawn;
  return DrawOnce(items, random);
}

NewItemUnpackerSpawner::NewItemUnpackerSpawner(UI::NewItemView& newItemView,
                                               Settings::GameItemList& gameItemsSettings,
                                               NewItemUnpacker::Factory& factory)
    : newItemView(newItemView), gameItemsSettings(gameItemsSettings), factory(factory) {
  newItemView.onShown.Subscribe([this] { CreateNewLockedItem(); });
  newItemView.onHided.Subscribe([this] { NewItemViewOnHided(); });
  newItemView.onRestartBtnClick.Subscribe([this] { CreateNewLockedItem(); });
}

// Removal comes first, so when the draw or the factory gives nothing the screen is left with no
// unpacker rather than the old one.
void NewItemUnpackerSpawner::CreateNewLockedItem() {
  DestroyItem();
  Settings::GameItemSettings* toy =
      DrawItem(gameItemsSettings, [] { return sq::Random::Default().Value(); });
  if (toy) item = factory.Create(*toy);
  if (auto* t = sq::trace::Current(); t && item)
    t->Write("spawn", {{"obj", item->Object().Name()}, {"what", "unpacker"}});
}

void NewItemUnpackerSpawner::DestroyItem() {
  if (NewItemUnpacker* current = item.Get()) {
    current->Destroy();
    if (auto* t = sq::trace::Current())
      t->Write("despawn", {{"obj", current->Object().Name()}, {"what", "unpacker"}});
  }
  item = nullptr;
}

}  // namespace Main::Scripts
