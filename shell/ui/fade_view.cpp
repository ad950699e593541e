#include "shell/ui/fade_view.h"

#include <utility>

#include "engine/log/log.h"
#include "packages/tween/tween.h"

namespace Main::Scripts::UI {

void FadeView::OnCreate() {
  if (image) image->raycastTarget = false;
}

void FadeView::OnStart() {
  SetImageAlpha(minAlpha);
  // An image set after creation is made to let the pointer through too, unless already animating.
  if (image && animating == 0) image->raycastTarget = false;
}

void FadeView::SetImageAlpha(float value) {
  if (image) image->SetAlpha(value);
}

void FadeView::Fade(std::function<void()> onCompleted) {
  Animate(true, maxAlpha, fadeTime, std::move(onCompleted));
}

void FadeView::Unfade(std::function<void()> onCompleted) {
  Animate(false, minAlpha, unfadeTime, std::move(onCompleted));
}

void FadeView::Animate(bool toFaded, float alpha, float duration,
                       std::function<void()> onCompleted) {
  if (isFaded == toFaded) {
    if (onCompleted) onCompleted();
    return;
  }
  isFaded = toFaded;
  sq::TweenRunner* tweens = image ? sq::TweenRunner::Of(GetWorld()) : nullptr;
  if (!tweens) {
    // Without an image or a tween runner there is nothing to animate: the change is immediate.
    if (!image) sq::Log::Error("{0}: the curtain has no image", Object().Name());
    SetImageAlpha(alpha);
    if (onCompleted) onCompleted();
    return;
  }
  image->raycastTarget = true;
  ++animating;
  const sq::Ref<FadeView> self = this;
  tweens->Fade(*image, alpha, duration).OnComplete([self, onCompleted = std::move(onCompleted)] {
    if (onCompleted) onCompleted();
    // A darkening cut short by a clearing ends first: the curtain blocks until the last ends.
    FadeView* view = self.Get();
    if (view && --view->animating == 0 && view->image) view->image->raycastTarget = false;
  });
}

}  // namespace Main::Scripts::UI
