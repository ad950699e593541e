/*
 * Ties one audio source to the shown and hidden events of two screens. Construct makes four
 * subscriptions and OnDestroy takes them back.
 */
#include "shell/items/squeezer_music_controller.h"

namespace Main::Scripts {

// The slots are fixed by position: 0 and 1 belong to the new-toy screen, 2 and 3 to the gallery.
// OnDestroy relies on the same order.
void SqueezerMusicController::Construct(UI::NewItemView& newItemView_, UI::GalleryView& galleryView_) {
  newItemView = &newItemView_;
  galleryView = &galleryView_;
  subscriptions[0] = newItemView_.onShown.Subscribe([this] { NewItemViewOnShown(); });
  subscriptions[1] = newItemView_.onHided.Subscribe([this] { NewItemViewOnHided(); });
  subscriptions[2] = galleryView_.onShown.Subscribe([this] { GalleryViewOnShown(); });
  subscriptions[3] = galleryView_.onHided.Subscribe([this] { GalleryViewOnHided(); });
}

void SqueezerMusicController::OnDestroy() {
  // The screens may outlive the player (scene teardown order); leave them no dead handler.
  if (UI::NewItemView* view = newItemView.Get()) {
    view->onShown.Unsubscribe(subscriptions[0]);
    view->onHided.Unsubscribe(subscriptions[1]);
  }
  if (UI::GalleryView* view = galleryView.Get()) {
    view->onShown.Unsubscribe(subscriptions[2]);
    view->onHided.Unsubscribe(subscriptions[3]);
  }
}

// A missing audio source means silence, without an error.
void SqueezerMusicController::StartSound() {
  if (sq::AudioSource* source = audioSource.Get()) source->Play();
}

void SqueezerMusicController::StopSound() {
  if (sq::AudioSource* source = audioSource.Get()) source->Stop();
}

}  // namespace Main::Scripts
