#pragma once
// SlideAnimation: a picture show started and stopped by a button. Running, the image shows
// `sprites` in list order, `waitTime` game seconds each, round and round, while `audio` plays;
// stopped, it shows the first picture. With no pictures the image is left as it is.

#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/render/texture.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

class SlideAnimation : public sq::Component {
 public:
  sq::Ref<sq::Button> button;
  sq::Ref<sq::UiImage> image;
  sq::Ref<sq::AudioSource> audio;
  float waitTime = 1.0f;
  std::vector<std::shared_ptr<const sq::Texture>> sprites;

  bool IsActive() const { return isActive; }

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void ButtonOnClick();
  sq::Routine Slides();
  void Show(std::size_t index);

  bool isActive = false;
  sq::RoutineHandle slideRoutine_;
  sq::Ref<sq::Button> subscribed_;
  sq::SubscriptionId subscription_{};
};
