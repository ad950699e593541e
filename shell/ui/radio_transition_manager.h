#pragma once
// RadioTransitionManager: the screen flow of the gadget game, with the gallery as its hub. Play
// on the home screen leads to the gallery, Back there leads home, a tile leads to the game
// screen with that toy selected, and both buttons of the game screen lead back to the gallery.
// Play and a tile pass an interstitial; the game screen's gallery button passes the paced
// game-to-gallery point, its back button none. The manager never unsubscribes.

#include "packages/di/container.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/game_view.h"
#include "shell/ui/home_view.h"
#include "shell/ui/screen_flow.h"

namespace Main::Scripts::UI {

class RadioTransitionManager : private ScreenFlow {
 public:
  using Inject = sq::di::Args<FadeView&, HomeView&, GalleryView&, GameView&, LoadingView&,
                              ItemsManager&, AdvertisementController&>;
  RadioTransitionManager(FadeView& fadeView, HomeView& homeView, GalleryView& galleryView,
                         GameView& gameView, LoadingView& loadingView, ItemsManager& itemsManager,
                         AdvertisementController& advertisementController);

 private:
  void HomeViewOnPlayBtnClick();
  void GalleryViewOnBackBtnClick();
  void GalleryViewOnItemButtonClick(Settings::GameItemSettings* item);
  void GameViewOnBackBtnClick();
  void GameViewOnGalleryBtnClick();

  HomeView& homeView;
  GalleryView& galleryView;
  GameView& gameView;
};

}  // namespace Main::Scripts::UI
