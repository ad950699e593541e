#pragma once
// FadeView: the full-screen curtain around every screen change. Fade darkens it to maxAlpha over
// fadeTime seconds, Unfade clears it to minAlpha over unfadeTime seconds, each then running its
// callback; asked for the state it is already in (or moving to), it runs the callback at once
// without animating. IsFaded changes when an animation starts. The curtain's image catches the
// pointer only while it animates, so nothing behind it can be pressed mid-change, and a still
// curtain, dark or clear, lets input through. The tweens run on the World's tween runner in
// scaled time. Main thread only.

#include <functional>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/graphic.h"

namespace Main::Scripts::UI {

class FadeView final : public sq::Component {
 public:
  sq::Ref<sq::UiImage> image;
  float fadeTime = 0.0f;
  float unfadeTime = 0.5f;
  float minAlpha = 0.0f;
  float maxAlpha = 1.0f;

  // The curtain is dark or darkening.
  bool IsFaded() const { return isFaded; }

  void Fade(std::function<void()> onCompleted);
  void Unfade(std::function<void()> onCompleted);
  // Sets the image's alpha, keeping its red, green and blue.
  void SetImageAlpha(float value);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Animate(bool toFaded, float alpha, float duration, std::function<void()> onCompleted);

  bool isFaded = false;
  int animating = 0;  // tweens started and not yet completed
};

}  // namespace Main::Scripts::UI
