/*
 * Turns touches into presses on one toy. OnUpdate passes each touch to Route, which casts a ray
 * under the finger, and presses_ remembers which decal belongs to which finger. A press begins
 * only with a Began touch on the toy; when the finger lifts or slides off, Release takes its decal
 * back.
 */
#include "effects/classic/classic_touch.h"

#include <algorithm>

#include "engine/log/log.h"
#include "softbody/squeezer_opt.h"
#include "softbody/touch_controller.h"

void ClassicTouchController::OnStart() {
  if (!squeezer)
    sq::Log::Warning("{0}: the touch router has no squeezer; touches reach no toy",
                     Object().Name());
}

void ClassicTouchController::OnDisable() {
  presses_.clear();
}

sq::Vec3 ClassicTouchController::PressDirection() const {
  const sq::Camera* cam = camera ? camera.Get() : sq::Camera::Main(GetScene());
  return cam ? cam->GetTransform().Forward() : sq::Vec3::Forward();
}

void ClassicTouchController::OnUpdate() {
  const sq::Input* input = sq::Input::Of(GetWorld());
  if (!input || !squeezer) return;
  for (const sq::Touch& touch : input->Touches())
    if (routeMouse || !touch.isMouse) Route(touch);
}

void ClassicTouchController::Route(const sq::Touch& touch) {
  Squeezer::Squeezer& toy = *squeezer;
  if (touch.phase == sq::TouchPhase::Ended || touch.phase == sq::TouchPhase::Cancelled) {
    Release(touch.fingerId);
    return;
  }
  const auto pressing = std::find_if(presses_.begin(), presses_.end(),
                                     [&](const Press& p) { return p.fingerId == touch.fingerId; });
  // A finger that went down elsewhere and slid onto the toy is ignored, before the cost of a ray
  // cast.
  if (touch.phase != sq::TouchPhase::Began && pressing == presses_.end()) return;
  const std::optional<sq::RaycastHit> hit = HitUnderScreenPoint(GetScene(), sq::Camera::Main(GetScene()), touch.position);
  // The collider hit may sit on a child object, so the toy is searched for up the hierarchy.
  const bool overToy =
      hit && hit->Object().GetComponentInParent<Squeezer::Squeezer>() == &toy;
  if (!overToy) {
    Release(touch.fingerId);
    return;
  }
  if (touch.phase == sq::TouchPhase::Began) {
    Release(touch.fingerId);  // a finger id reused without its end
    auto decal = std::make_shared<const Squeezer::Squeezer::Decal>(
        Squeezer::Squeezer::Decal{hit->point, hit->normal});
    // The toy and presses_ share one decal pointer, so Release can later name exactly this decal.
    toy.AddDecal(decal);
    toy.AddSoundAtScreenPosition(touch.position);
    presses_.push_back({touch.fingerId, std::move(decal)});
  }
  // Runs for a new press and for each later update of it, so pressure follows the finger while the
  // decal stays where it began.
  toy.AddPressure(hit->point, PressDirection());
}

void ClassicTouchController::Release(std::int32_t fingerId) {
  const auto it = std::find_if(presses_.begin(), presses_.end(),
                               [&](const Press& p) { return p.fingerId == fingerId; });
  if (it == presses_.end()) return;
  if (Squeezer::Squeezer* toy = squeezer.Get()) toy->RemoveDecal(it->decal);
  presses_.erase(it);
}
