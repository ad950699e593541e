/*
 * Turns the touches of a frame into press, drag and release calls on the one deformer the router
 * is set to. OnUpdate passes them on one by one, and the phase picks the handler. The began and
 * moved handlers ask GetHit what lies under the finger and compare it with their own toy; the end
 * handler needs no ray. Since pressing fingers are not remembered here, the deformer also gets
 * moves and stops for fingers that never pressed it.
 */
#include "softbody/touch_controller.h"

#include "engine/assets/registry.h"
#include "engine/log/log.h"
#include "engine/ui/ui_system.h"
#include "softbody/detail/types.h"
#include "softbody/squeezer_opt.h"

std::optional<sq::RaycastHit> HitUnderScreenPoint(const sq::Scene& scene, const sq::Camera* camera,
                                                  sq::Vec2 screenPosition) {
  if (!camera) return std::nullopt;
  const sq::Ray ray = camera->ScreenPointToRay(sq::Vec3{screenPosition.x, screenPosition.y, 0.0f});
  return sq::Physics::Raycast(scene, ray);
}

std::pair<Squeezer::SqueezerOpt*, sq::RaycastHit> TouchController::GetHit(
    sq::Vec2 screenPosition) const {
  const std::optional<sq::RaycastHit> hit = HitUnderScreenPoint(GetScene(), RayCamera(), screenPosition);
  if (!hit) return {nullptr, sq::RaycastHit{}};
  // A panel or button in front of the toy takes the touch: overlay canvases are in front of
  // everything, camera canvases in front of what lies beyond their plane.
  if (const sq::UiSystem* ui = sq::UiSystem::Of(GetWorld())) {
    const std::optional<sq::UiHit> over = ui->Raycast(screenPosition);
    // At equal distance the graphic wins.
    if (over && over->distance <= hit->distance) return {nullptr, sq::RaycastHit{}};
  }
  // The collider may sit on a child of the toy, so the search goes up through the parents; a wall
  // gives a null toy with a real hit.
  auto* toy = hit->Object().GetComponentInParent<Squeezer::SqueezerOpt>();
  return {toy, *hit};
}

const sq::Camera* TouchController::RayCamera() const {
  // Looked up for every touch, so a camera that goes away is replaced by the main one at the next
  // lookup.
  if (const sq::Camera* named = camera.Get()) return named;
  return sq::Camera::Main(GetScene());
}

void TouchController::OnStart() {
  if (!squeezer)
    sq::Log::Warning("{0}: the touch router has no squeezer; touches reach no toy",
                     Object().Name());
  mouseTouch = sq::Touch{};
  mouseTouch.fingerId = sq::kMouseFingerId;
}

void TouchController::OnUpdate() {
  const sq::Input* input = sq::Input::Of(GetWorld());
  if (!input) return;
  for (int i = 0; i < input->TouchCount(); ++i) {
    const sq::Touch& touch = input->GetTouch(i);
    if (touch.isMouse) {
      // Skipped before the copy below, so mouseTouch keeps the last touch that was routed.
      if (!routeMouse) continue;
      mouseTouch = touch;
    }
    UpdateTouch(touch);
  }
}

void TouchController::UpdateTouch(const sq::Touch& touch) {
  switch (touch.phase) {
    case sq::TouchPhase::Began:
      TouchBegan(touch);
      break;
    case sq::TouchPhase::Moved:
      TouchHold(touch);
      break;
    case sq::TouchPhase::Ended:
    case sq::TouchPhase::Cancelled:
      TouchEnded(touch);
      break;
    case sq::TouchPhase::Stationary:
      break;
  }
}

void TouchController::TouchBegan(const sq::Touch& touch) {
  const auto [toy, hit] = GetHit(touch.position);
  Squeezer::SqueezerOpt* own = squeezer.Get();
  // The null check is needed in its own right: without a squeezer, a touch on a bare wall would
  // compare null with null and pass.
  if (!own || toy != own) return;
  own->StartTouch(touch.fingerId, hit.point, hit.normal);
}

void TouchController::TouchHold(const sq::Touch& touch) {
  const auto [toy, hit] = GetHit(touch.position);
  Squeezer::SqueezerOpt* own = squeezer.Get();
  if (!own) return;
  if (toy != own) {
    TouchEnded(touch);
    return;
  }
  own->UpdateTouch(touch.fingerId, hit.point);
}

void TouchController::TouchEnded(const sq::Touch& touch) {
  if (Squeezer::SqueezerOpt* own = squeezer.Get()) own->StopTouch(touch.fingerId);
}

// A friend of TouchController, which is how it can name the private fields.
struct TouchControllerFields {
  static void Register(sq::TypeRegistry& registry) {
    sq::ComponentType<TouchController>(registry, "TouchController")
        .Field("camera", &TouchController::camera)
        .Field("squeezer", &TouchController::squeezer)
        .Field("routeMouse", &TouchController::routeMouse);
  }
};

void RegisterTouchControllerTypes(sq::TypeRegistry& registry) {
  TouchControllerFields::Register(registry);
}
