/*
 * Builds the whole shake in OnStart as one tween sequence whose final callback is Open, so nothing
 * here runs per frame. OnStart calls Open directly when there is no tween runner or no box, which
 * means onOpened is raised on that path too. Open starts the lid and box tweens side by side and
 * returns without waiting for them. ScaleIn is independent of the box and splits its work between
 * OnCreate and OnStart.
 */
#include "shell/items/gift_box_animation.h"

#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "packages/tween/tween.h"

namespace Main::Scripts {

void GiftBoxAnimation::OnStart() {
  sq::TweenRunner* tweens = sq::TweenRunner::Of(GetWorld());
  sq::SceneObject* shaken = box.Get();
  if (!tweens || !shaken) {
    if (!shaken) sq::Log::Error("GiftBoxAnimation on {0} has no box", Object().Name());
    Open();  // no presentation: the toy still appears
    return;
  }
  sq::Transform& t = shaken->GetTransform();
  const sq::Vec3 rest = t.LocalEulerAngles();
  // The swings share tilt, through which one hands its end angle to the next. The angle is added
  // to the rest rotation, so a swing to 0 puts the box back exactly as it was placed.
  auto swing = [this, tweens, &t, rest](float to) {
    return tweens
        ->To([this] { return tilt; },
             [this, &t, rest](float a) {
               tilt = a;
               t.SetLocalEulerAngles({rest.x, rest.y, rest.z + a});
             },
             to, shakeTime)
        .SetEase(sq::Ease::InOutSine)
        .LinkTo(*this);
  };
  sq::Sequence s = tweens->NewSequence();
  s.LinkTo(*this);
  s.AppendInterval(startDelay);
  // With the defaults a burst swings to 9, -9, 9 and then 0 degrees, four tweens of 0.08 s. The
  // lid therefore opens after 0.35 + 0.32 + 0.25 + 0.32 = 1.24 s.
  for (int burst = 0; burst < 2; ++burst) {
    for (int k = 0; k < shakes; ++k) s.Append(swing(k % 2 == 0 ? shakeAngle : -shakeAngle));
    s.Append(swing(0.0f));
    if (burst == 0) s.AppendInterval(burstPause);
  }
  s.AppendCallback([this] { Open(); });
}

void GiftBoxAnimation::Open() {
  if (opened) return;
  opened = true;
  if (sq::SceneObject* flying = lid.Get()) {
    sq::Transform& lt = flying->GetTransform();
    sq::tween::LocalMove(lt, lt.LocalPosition() + lidFlight, openTime).SetEase(sq::Ease::OutCubic);
    sq::tween::Scale(lt, 0.0f, openTime).SetEase(sq::Ease::InQuad);
    if (sq::TweenRunner* tweens = sq::TweenRunner::Of(GetWorld())) {
      const sq::Vec3 rest = lt.LocalEulerAngles();
      // The angle has no member to live in, so the two lambdas own it jointly and it lasts as long
      // as the tween does.
      auto spin = std::make_shared<float>(0.0f);
      tweens->To([spin] { return *spin; },
                 [spin, &lt, rest](float a) {
                   *spin = a;
                   lt.SetLocalEulerAngles({rest.x + a, rest.y, rest.z - a});
                 },
                 lidSpin, openTime)
          .LinkTo(*flying);
    }
  }
  onOpened.Raise();
  // The box starts down at half the lid's flight, 0.225 s by default, and is gone 0.725 s after
  // opening. Both tweens share delay and length so it shrinks as it sinks.
  if (sq::SceneObject* shaken = box.Get()) {
    sq::Transform& bt = shaken->GetTransform();
    sq::tween::LocalMove(bt, bt.LocalPosition() - sq::Vec3{0, sinkDepth, 0}, sinkTime)
        .SetEase(sq::Ease::InCubic)
        .SetDelay(0.5f * openTime);
    sq::tween::Scale(bt, 0.0f, sinkTime).SetEase(sq::Ease::InCubic).SetDelay(0.5f * openTime);
  }
}

// The scale must be saved before it is zeroed, or OnStart would grow the object to nothing.
void ScaleIn::OnCreate() {
  fullScale = GetTransform().LocalScale();
  GetTransform().SetLocalScale({0, 0, 0});
}

// OutBack overshoots the full scale a little before settling on it.
void ScaleIn::OnStart() {
  sq::tween::Scale(GetTransform(), fullScale, duration).SetEase(sq::Ease::OutBack).SetDelay(delay);
}

void RegisterGiftBoxTypes(sq::TypeRegistry& registry) {
  sq::ComponentType<GiftBoxAnimation>(registry, "GiftBoxAnimation")
      .Field("box", &GiftBoxAnimation::box)
      .Field("lid", &GiftBoxAnimation::lid)
      .Field("startDelay", &GiftBoxAnimation::startDelay)
      .Field("shakes", &GiftBoxAnimation::shakes)
      .Field("shakeAngle", &GiftBoxAnimation::shakeAngle)
      .Field("shakeTime", &GiftBoxAnimation::shakeTime)
      .Field("burstPause", &GiftBoxAnimation::burstPause)
      .Field("openTime", &GiftBoxAnimation::openTime)
      .Field("lidFlight", &GiftBoxAnimation::lidFlight)
      .Field("lidSpin", &GiftBoxAnimation::lidSpin)
      .Field("sinkTime", &GiftBoxAnimation::sinkTime)
      .Field("sinkDepth", &GiftBoxAnimation::sinkDepth)
      .Field("onOpened", &GiftBoxAnimation::onOpened);
  sq::ComponentType<ScaleIn>(registry, "ScaleIn")
      .Field("duration", &ScaleIn::duration)
      .Field("delay", &ScaleIn::delay);
}

}  // namespace Main::Scripts
