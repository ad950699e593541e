/*
 * Turns each button event of the gadget game's screens into one call of the inherited Change. The
 * constructor sets the starting visibility, layers the covers through Start and then subscribes;
 * from then on control enters through the view events. The handlers differ just in what they pass
 * on: the ad step, the toy to select, the screen left and the screen entered.
 */
#include "shell/ui/radio_transition_manager.h"

namespace Main::Scripts::UI {

RadioTransitionManager::RadioTransitionManager(FadeView& fadeView, HomeView& homeView,
                                               GalleryView& galleryView, GameView& gameView,
                                               LoadingView& loadingView,
                                               ItemsManager& itemsManager,
                                               AdvertisementController& advertisementController)
    : ScreenFlow(fadeView, itemsManager, advertisementController),
      homeView(homeView),
      galleryView(galleryView),
      gameView(gameView) {
  homeView.Show();
  galleryView.Hide();
  gameView.Hide();
  Start(loadingView);
  // The subscriptions hold a bare this, so the manager has to live for as long as the views can
  // raise these events.
  homeView.onPlayBtnClick.Subscribe([this] { HomeViewOnPlayBtnClick(); });
  galleryView.onBackButtonClick.Subscribe([this] { GalleryViewOnBackBtnClick(); });
  galleryView.onItemButtonClick.Subscribe(
      [this](Settings::GameItemSettings* item) { GalleryViewOnItemButtonClick(item); });
  gameView.onBackBtnClick.Subscribe([this] { GameViewOnBackBtnClick(); });
  gameView.onGalleryBtnClick.Subscribe([this] { GameViewOnGalleryBtnClick(); });
}

void RadioTransitionManager::HomeViewOnPlayBtnClick() {
  Change(&AdvertisementController::ShowInterstitial, nullptr, homeView, galleryView);
}

void RadioTransitionManager::GalleryViewOnBackBtnClick() {
  Change(nullptr, nullptr, galleryView, homeView);
}

void RadioTransitionManager::GalleryViewOnItemButtonClick(Settings::GameItemSettings* item) {
  // The item pointer is kept until the curtain is dark and the ad step has called back, so the
  // settings object must still exist then.
  Change(&AdvertisementController::ShowInterstitial, item, galleryView, gameView);
}

void RadioTransitionManager::GameViewOnBackBtnClick() {
  Change(nullptr, nullptr, gameView, galleryView);
}

void RadioTransitionManager::GameViewOnGalleryBtnClick() {
  Change(&AdvertisementController::ShowGameGalleryInterstitial, nullptr, gameView, galleryView);
}

}  // namespace Main::Scripts::UI
