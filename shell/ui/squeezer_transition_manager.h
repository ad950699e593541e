#pragma once
// SqueezerTransitionManager: the screen flow of the soft-toy game, built around the new-toy
// screen. Play on the home screen leads there; the back buttons of the gallery and of the game
// screen lead back there; a tile in the gallery or a tap on the previewed toy leads to the game
// screen with that toy selected. Play, a tile and a preview tap pass an interstitial; the other
// changes none. The manager is the only one that changes screens; it never unsubscribes.

#include "packages/di/container.h"
#include "shell/items/on_preview_item_click_signal.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/game_view.h"
#include "shell/ui/home_view.h"
#include "shell/ui/new_item_view.h"
#include "shell/ui/screen_flow.h"

namespace Main::Scripts::UI {

// The handler named after the signal hides its class inside the manager.
using PreviewItemClickSignal = OnPreviewItemClickSignal;

class SqueezerTransitionManager : private ScreenFlow {
 public:
  using Inject = sq::di::Args<sq::di::SignalBus&, FadeView&, NewItemView&, HomeView&,
                              GalleryView&, GameView&, LoadingView&, ItemsManager&,
                              AdvertisementController&>;
  SqueezerTransitionManager(sq::di::SignalBus& signalBus, FadeView& fadeView,
                            NewItemView& newItemView, HomeView& homeView,
                            GalleryView& galleryView, GameView& gameView,
                            LoadingView& loadingView, ItemsManager& itemsManager,
                            AdvertisementController& advertisementController);

 private:
  void HomeViewOnPlayBtnClick();
  void NewItemViewOnBackBtnClick();
  void NewItemViewOnGalleryBtnClick();
  void GalleryViewOnBackBtnClick();
  void GalleryViewOnItemButtonClick(Settings::GameItemSettings* item);
  void GameViewOnBackBtnClick();
  void GameViewOnGalleryBtnClick();
  void OnPreviewItemClickSignal(const PreviewItemClickSignal& signal);

  sq::di::SignalBus& signalBus;
  NewItemView& newItemView;
  HomeView& homeView;
  GalleryView& galleryView;
  GameView& gameView;
};

}  // namespace Main::Scripts::UI
