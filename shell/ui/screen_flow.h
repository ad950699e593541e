#pragma once
// ScreenFlow: what the two screen-flow managers share. Every screen change runs in one frame:
// the curtain darkens; once dark, the change's interstitial (if any) is asked for and awaited;
// then the toy is selected (if the change picks one), the screen left is hidden and the screen
// entered is shown; then the curtain clears. A change asked for while the curtain is already
// dark runs at once. At creation the home screen is shown, the curtain and then the loading
// cover are drawn in front of every screen made so far, and the banner is asked for. Main
// thread only.

#include <functional>

#include "monetisation/advertisement_controller.h"
#include "shell/items/items_manager.h"
#include "shell/ui/fade_view.h"
#include "shell/ui/loading_view.h"
#include "shell/ui/menu_item.h"

namespace Main::Scripts::UI {

class ScreenFlow {
 protected:
  // The interstitial point a change passes, or null for none.
  using AdStep = void (AdvertisementController::*)(std::function<void()>);

  ScreenFlow(FadeView& fadeView, ItemsManager& itemsManager,
             AdvertisementController& advertisementController)
      : fadeView(fadeView),
        itemsManager(itemsManager),
        advertisementController(advertisementController) {}
  ~ScreenFlow() = default;
  ScreenFlow(const ScreenFlow&) = delete;
  ScreenFlow& operator=(const ScreenFlow&) = delete;

  // Puts the curtain, then the loading cover, at the end of their parents' children, then asks
  // for the banner.
  void Start(LoadingView& loadingView);
  // One screen change; `item` (when not null) is selected before `from` is hidden.
  void Change(AdStep ad, Settings::GameItemSettings* item, IMenuItem& from, IMenuItem& to);

  void ShowFadeEffect(std::function<void()> onCompleted) { fadeView.Fade(std::move(onCompleted)); }
  void ShowUnfadeEffect(std::function<void()> onCompleted) {
    fadeView.Unfade(std::move(onCompleted));
  }

  FadeView& fadeView;
  ItemsManager& itemsManager;
  AdvertisementController& advertisementController;
};

}  // namespace Main::Scripts::UI
