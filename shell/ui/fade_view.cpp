#include "shell/ui/fade_view.h"

#include <utility>

#include "engine/log/log.h"
#include "engine/trace/trace.h"
#include "packages/tween/tween.h"

namespace Main::Scripts::UI {

namespace {

void TraceFade(bool toFaded, const char* state) {
  if (auto* t = sq::trace::Current())
    t->Write("fade", {{"op", toFaded ? "Fade" : "Unfade"}, {"state", state}});
}

}  // namespace

void FadeView::OnCreate() {
  if (auto* t = sq::trace::Current())
    t->Write("config", {{"what", "FadeView"},
                        {"values",
                         {{"fadeTime", sq::trace::Decimal(fadeTime)},
                          {"unfadeTime", sq::trace::Decimal(unfadeTime)},
                          {"minAlpha", sq::trace::Decimal(minAlpha)},
                          {"maxAlpha", sq::trace::Decimal(maxAlpha)}}}});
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
    TraceFade(toFaded, "skip");
    if (onCompleted) onCompleted();
    return;
  }
  isFaded = toFaded;
  TraceFade(toFaded, "start");
  sq::TweenRunner* tweens = image ? sq::TweenRunner::Of(GetWorld()) : nullptr;
  if (!tweens) {
    // Without an image or a tween runner there is nothing to animate: the change is immediate.
    if (!image) sq::Log::Error("{0}: the curtain has no image", Object().Name());
    SetImageAlpha(alpha);
    TraceFade(toFaded, "done");
    if (onCompleted) onCompleted();
    return;
  }
  image->raycastTarget = true;
  ++animating;
  const sq::Ref<FadeView> self = this;
  tweens->Fade(*image, alpha, duration)
      .OnComplete([self, toFaded, onCompleted = std::move(onCompleted)] {
        TraceFade(toFaded, "done");
        if (onCompleted) onCompleted();
        // A darkening cut short by a clearing ends first: the curtain blocks until the last ends.
        FadeView* view = self.Get();
        if (view && --view->animating == 0 && view->image) view->image->raycastTarget = false;
      });
}

}  // namespace Main::Scripts::UI
