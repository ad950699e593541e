/*
 * Builds the gallery's tiles and passes presses outward. Construct attaches the buttons, then
 * creates tiles from the catalogue, handing each its toy through SetItem. A tile draws itself from
 * that toy and the stored unlock state, and its press travels through the tile's event to the
 * gallery's own.
 */
#include "shell/ui/gallery_view.h"

#include <utility>

#include "engine/log/log.h"
#include "engine/storage/stored_settings.h"
#include "shell/ui/rate_prompt.h"
#include "shell/ui/screen_buttons.h"

namespace Main::Scripts::UI {

void GalleryViewItem::OnCreate() {
  AttachButton(*this, button, "button", [this] { OnButtonClick(); });
}

void GalleryViewItem::SetItem(sq::AssetRef<Settings::GameItemSettings> item) {
  itemSettings = std::move(item);
  UpdateView();
}

void GalleryViewItem::UpdateView() {
  // OnEnable also calls this, possibly before SetItem has supplied a toy.
  if (!itemSettings) return;
  const sq::StoredSettings* store = GetWorld().Service<sq::StoredSettings>();
  if (!store) {
    sq::Log::Error("{0}: there are no stored settings to read '{1}' from", Object().Name(),
                   itemSettings->ItemName());
    // Without the store the lock state is unknown, so icon, name and button all stay as they were.
    return;
  }
  const bool unlocked = itemSettings->IsUnlocked(*store);
  if (icon) icon->SetSprite(unlocked ? itemSettings->Icon() : itemSettings->LockedIcon());
  if (nameText) nameText->SetText(itemSettings->ItemName());
  if (button) button->SetInteractable(unlocked);
}

void GalleryView::Construct(Settings::GameItemList& itemsSettings, sq::rating::RateGame& rate) {
  // Only the address is kept, so the rating object must outlive this view's use of it.
  rateGame = &rate;
  AttachButton(*this, rateAppBtn, "rateAppBtn", [this] { OnRateBtnClick(); });
  AttachButton(*this, backBtn, "backBtn", [this] { OnBackButtonClick(); });
  // Checked after the buttons are attached, so back and rate can still work when no tiles can be
  // made.
  if (!galleryViewItemPrefab || !container) {
    sq::Log::Error("{0}: without a tile template and a container the gallery shows no toys",
                   Object().Name());
    return;
  }
  for (const auto& item : itemsSettings) CreateGalleryItem(item);
}

void GalleryView::CreateGalleryItem(const sq::AssetRef<Settings::GameItemSettings>& item) {
  sq::SceneObject& tileObject = galleryViewItemPrefab->Instantiate(GetScene(), container.Get());
  auto* tile = tileObject.GetComponent<GalleryViewItem>();
  if (!tile) {
    sq::Log::Error("{0}: the tile template '{1}' has no GalleryViewItem", Object().Name(),
                   galleryViewItemPrefab->Name());
    return;
  }
  tile->SetItem(item);
  // The handler captures a bare this: the gallery must still exist whenever a tile is pressed.
  tile->onButtonClick.Subscribe(
      [this](Settings::GameItemSettings* toy) { OnItemButtonClick(toy); });
}

void GalleryView::OnRateBtnClick() {
  OpenRatePrompt(*this, isRateShown, *rateGame);
}

}  // namespace Main::Scripts::UI
