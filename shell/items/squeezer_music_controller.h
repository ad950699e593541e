#pragma once
// SqueezerMusicController: the soft-toy variant's menu music, on the root of the music player
// template. It plays its audio source's clip from the start whenever the new-toy screen or the
// gallery is shown and stops it whenever either is hidden, so moving between the two restarts
// the music and the home and game screens are silent. Main thread only.

#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "packages/di/container.h"
#include "shell/ui/gallery_view.h"
#include "shell/ui/new_item_view.h"

namespace Main::Scripts {

class SqueezerMusicController final : public sq::Component,
                                      public sq::di::Injectable<SqueezerMusicController> {
 public:
  // The source on the template that plays the music clip.
  sq::Ref<sq::AudioSource> audioSource;

  void Construct(UI::NewItemView& newItemView, UI::GalleryView& galleryView);
  void OnDestroy() override;

 private:
  void NewItemViewOnShown() { StartSound(); }
  void NewItemViewOnHided() { StopSound(); }
  void GalleryViewOnShown() { StartSound(); }
  void GalleryViewOnHided() { StopSound(); }
  void StartSound();
  void StopSound();

  sq::Ref<UI::NewItemView> newItemView;
  sq::Ref<UI::GalleryView> galleryView;
  sq::SubscriptionId subscriptions[4] = {};
};

}  // namespace Main::Scripts
