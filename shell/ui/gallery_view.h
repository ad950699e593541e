#pragma once
// GalleryView: every toy of the catalogue as a tile, in catalogue order, made once when the
// container calls Construct and kept for the gallery's life. A tile shows the toy's icon (its
// locked icon while locked) and name, and can be pressed only while the toy is unlocked; tiles
// refresh each time they become active, so a toy unlocked elsewhere shows unlocked the next
// time the gallery is shown. Back and a tile's press are reported; rate opens the rating prompt
// (once while it is open). Main thread only.

#include "engine/assets/asset_ref.h"
#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "packages/di/container.h"
#include "packages/rating/rate_game.h"
#include "shell/settings/game_item_settings.h"
#include "shell/ui/menu_item.h"

namespace Main::Scripts::UI {

// One tile. Reads the unlock state from the World's stored settings.
class GalleryViewItem final : public sq::Component {
 public:
  sq::Ref<sq::Button> button;
  sq::Ref<sq::Text> nameText;
  sq::Ref<sq::UiImage> icon;
  sq::AssetRef<Settings::GameItemSettings> itemSettings;  // may be empty

  // Raised with the tile's toy (null for a tile without one) when the tile is pressed.
  sq::Event<Settings::GameItemSettings*> onButtonClick;

  void SetItem(sq::AssetRef<Settings::GameItemSettings> item);
  // Icon, name and interactable state from the toy; a tile without a toy is left unchanged.
  void UpdateView();

 protected:
  void OnCreate() override;
  void OnEnable() override { UpdateView(); }

 private:
  void OnButtonClick() { onButtonClick.Raise(itemSettings.Get()); }
};

class GalleryView final : public MenuItem, public sq::di::Injectable<GalleryView> {
 public:
  sq::Ref<sq::Button> backBtn;
  sq::Ref<sq::SceneObject> container;  // parent of the tiles
  sq::AssetRef<sq::Template> galleryViewItemPrefab;
  sq::Ref<sq::Button> rateAppBtn;

  sq::Event<> onBackButtonClick;
  sq::Event<Settings::GameItemSettings*> onItemButtonClick;

  // Keeps the prompt, attaches rate and back, then makes one tile per catalogue entry.
  void Construct(Settings::GameItemList& itemsSettings, sq::rating::RateGame& rateGame);

  // The rating prompt opened from this screen is still open.
  bool IsRateShown() const { return isRateShown; }

 private:
  void CreateGalleryItem(const sq::AssetRef<Settings::GameItemSettings>& item);
  void OnRateBtnClick();
  void OnBackButtonClick() { onBackButtonClick.Raise(); }
  void OnItemButtonClick(Settings::GameItemSettings* item) { onItemButtonClick.Raise(item); }

  sq::rating::RateGame* rateGame = nullptr;
  bool isRateShown = false;
};

}  // namespace Main::Scripts::UI
