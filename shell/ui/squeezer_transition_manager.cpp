/*
 * Connects the soft-toy game's screens by answering view events and one bus signal with a call of
 * the inherited Change. The constructor fixes the starting visibility, layers the covers through
 * Start and subscribes last. No handler looks at which screen is showing or how the player got
 * there: each has a fixed screen to leave and a fixed screen to enter.
 */
#include "shell/ui/squeezer_transition_manager.h"

namespace Main::Scripts::UI {

SqueezerTransitionManager::SqueezerTransitionManager(
    sq::di::SignalBus& signalBus, FadeView& fadeView, NewItemView& newItemView,
    HomeView& homeView, GalleryView& galleryView, GameView& gameView, LoadingView& loadingView,
    ItemsManager& itemsManager, AdvertisementController& advertisementController)
    : ScreenFlow(fadeView, itemsManager, advertisementController),
      signalBus(signalBus),
      newItemView(newItemView),
      homeView(homeView),
      galleryView(galleryView),
      gameView(gameView) {
  // Home alone is left showing of the four screens, whatever state their objects started in.
  homeView.Show();
  newItemView.Hide();
  galleryView.Hide();
  gameView.Hide();
  Start(loadingView);
  homeView.onPlayBtnClick.Subscribe([this] { HomeViewOnPlayBtnClick(); });
  newItemView.onBackBtnClick.Subscribe([this] { NewItemViewOnBackBtnClick(); });
  newItemView.onGalleryBtnClick.Subscribe([this] { NewItemViewOnGalleryBtnClick(); });
  galleryView.onBackButtonClick.Subscribe([this] { GalleryViewOnBackBtnClick(); });
  galleryView.onItemButtonClick.Subscribe(
      [this](Settings::GameItemSettings* item) { GalleryViewOnItemButtonClick(item); });
  gameView.onBackBtnClick.Subscribe([this] { GameViewOnBackBtnClick(); });
  gameView.onGalleryBtnClick.Subscribe([this] { GameViewOnGalleryBtnClick(); });
  // The tap on the previewed toy arrives over the bus and not from a view's event, so its sender
  // needs no reference to this manager.
  signalBus.Subscribe<PreviewItemClickSignal>(
      [this](const PreviewItemClickSignal& signal) { OnPreviewItemClickSignal(signal); });
}

void SqueezerTransitionManager::HomeViewOnPlayBtnClick() {
  Change(&AdvertisementController::ShowInterstitial, nullptr, homeView, newItemView);
}

void SqueezerTransitionManager::NewItemViewOnBackBtnClick() {
  Change(nullptr, nullptr, newItemView, homeView);
}

void SqueezerTransitionManager::NewItemViewOnGalleryBtnClick() {
  Change(nullptr, nullptr, newItemView, galleryView);
}

void SqueezerTransitionManager::GalleryViewOnBackBtnClick() {
  // No history is kept: after going from the game screen to the gallery, Back still leads to the
  // new-toy screen, not to the game.
  Change(nullptr, nullptr, galleryView, newItemView);
}

void SqueezerTransitionManager::GalleryViewOnItemButtonClick(Settings::GameItemSettings* item) {
  Change(&AdvertisementController::ShowInterstitial, item, galleryView, gameView);
}

void SqueezerTransitionManager::GameViewOnBackBtnClick() {
  Change(nullptr, nullptr, gameView, newItemView);
}

void SqueezerTransitionManager::GameViewOnGalleryBtnClick() {
  Change(nullptr, nullptr, gameView, galleryView);
}

void SqueezerTransitionManager::OnPreviewItemClickSignal(const PreviewItemClickSignal& signal) {
  // The settings pointer is taken out of the signal here, so the deferred part of the change does
  // not depend on the signal object still existing.
  Change(&AdvertisementController::ShowInterstitial, signal.ItemSettings(), newItemView, gameView);
}

}  // namespace Main::Scripts::UI
