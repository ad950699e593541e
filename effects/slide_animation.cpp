/*
 * Toggles a looping coroutine and a sound from one button, with isActive deciding which way a
 * click goes. The loop has no end of its own; a second click stops it through slideRoutine_.
 */
#include "effects/slide_animation.h"

void SlideAnimation::OnStart() {
  if (sq::Button* b = button.Get()) {
    subscription_ = b->onClick.AddListener([this] { ButtonOnClick(); });
    subscribed_ = b;
  }
}

void SlideAnimation::OnDestroy() {
  if (sq::Button* b = subscribed_.Get()) b->onClick.RemoveListener(subscription_);
}

void SlideAnimation::ButtonOnClick() {
  const bool wasActive = isActive;
  isActive = !isActive;
  if (wasActive) {
    if (sq::AudioSource* a = audio.Get()) a->Stop();
    StopRoutine(slideRoutine_);
    slideRoutine_ = {};
    Show(0);
  } else {
    if (sq::AudioSource* a = audio.Get()) a->Play();
    slideRoutine_ = StartRoutine(Slides());
  }
}

void SlideAnimation::Show(std::size_t index) {
  sq::UiImage* i = image.Get();
  if (i && index < sprites.size()) i->SetSprite(sprites[index]);
}

sq::Routine SlideAnimation::Slides() {
  std::size_t index = 0;
  for (;;) {
    // Checked on each pass, so the index also stays in range if the list shrank during the wait.
    if (index >= sprites.size()) index = 0;
    Show(index);
    co_await sq::WaitSeconds{waitTime};
    ++index;
  }
}
