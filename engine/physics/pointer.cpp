/*
 * Turns the touches of one frame into calls on handler components. Dispatch walks the touches: a
 * new one goes through Look, which weighs the UI against the nearest collider and climbs to the
 * object with handlers, and the result is stored in pointers_ under its finger id. Later phases
 * compare a fresh Look with that stored target to decide on leave and click, and the entry goes
 * when the touch ends or is cancelled. Install hooks this into the World's frame until Uninstall,
 * which the destructor also calls.
 */
#include "engine/physics/pointer.h"

#include <algorithm>

#include "engine/assets/traced.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/trace/trace.h"

namespace sq {

namespace {

bool Live(const Component& c) {
  return c.IsActiveAndEnabled();
}

// ColliderPressHandler does not count here: an object with only that handler is passed over in the
// climb to an ancestor.
bool HasPointerHandler(const SceneObject& o) {
  for (const auto& c : o.Components()) {
    if (!Live(*c)) continue;
    const Component* p = c.get();
    if (dynamic_cast<const PointerPressHandler*>(p) ||
        dynamic_cast<const PointerReleaseHandler*>(p) ||
        dynamic_cast<const PointerLeaveHandler*>(p) || dynamic_cast<const PointerClickHandler*>(p))
      return true;
  }
  return false;
}

// The hit object or its nearest ancestor with a pointer handler.
SceneObject* HandlerTarget(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->Parent())
    if (HasPointerHandler(*o)) return o;
  return nullptr;
}

// Calls `call` on every live handler of type H on `o`, in component order. Handlers are taken
// first, then each is checked again right before its call, since an earlier one may disable it.
// Calls to the handlers of a 3D target (pressed through a collider, not the UI) go to the trace
// as `kind` ("press", "release", "leave", "click").
template <typename H, typename Call>
void Deliver(SceneObject* o, bool threeD, const char* kind, Call&& call) {
  if (!o || o->IsDestroyed() || !o->ActiveInHierarchy()) return;
  for (H* h : o->GetComponents<H>()) {
    // The handler interfaces do not derive from Component, so the component behind one is reached
    // by a cross cast; a handler that is no component is skipped.
    auto* c = dynamic_cast<Component*>(h);
    if (!c || !Live(*c)) continue;
    // kind is read only for 3D targets, so a caller that passes threeD as false may give null.
    if (auto* t = trace::Current(); t && threeD)
      t->Write("pointer", TracedComponent(*c, {{"kind", kind}}));
    call(*h);
  }
}

}  // namespace

PointerDispatcher::PointerDispatcher() = default;

PointerDispatcher::~PointerDispatcher() {
  Uninstall();
}

void PointerDispatcher::Install(World& world) {
  // Drops an earlier hook first, so installing twice does not dispatch each frame twice.
  Uninstall();
  world_ = &world;
  hookId_ = world.AddFrameHook(FramePhase::Pointer, [this] {
    if (const Input* input = world_->Service<Input>()) Dispatch(*input, world_->CurrentScene());
  });
  world.SetService<PointerDispatcher>(this);
}

PointerDispatcher* PointerDispatcher::Of(const World& world) {
  return world.Service<PointerDispatcher>();
}

void PointerDispatcher::Uninstall() {
  if (!world_) return;
  world_->RemoveFrameHook(hookId_);
  // Another dispatcher may have taken over the service since; its registration is left alone.
  if (world_->Service<PointerDispatcher>() == this) world_->SetService<PointerDispatcher>(nullptr);
  world_ = nullptr;
}

std::optional<Ray> PointerDispatcher::RayThrough(Vec2 screenPosition, Scene& scene) const {
  // A provider's empty result is final: the camera is not tried as a fallback.
  if (rayProvider_) return rayProvider_(screenPosition);
  if (const Camera* camera = Camera::Main(scene)) return camera->ScreenPointToRay(screenPosition);
  return std::nullopt;
}

PointerDispatcher::Under PointerDispatcher::Look(Vec2 screenPosition, Scene& scene) const {
  Under u;
  // The ray is cast even when the UI may win, since Dispatch needs the collider for
  // OnColliderPress and a world canvas is compared with it by distance.
  if (const auto ray = RayThrough(screenPosition, scene))
    u.hit = Physics::Raycast(scene, *ray, std::numeric_limits<float>::infinity(), layerMask_);
  if (uiRaycaster_) {
    const auto ui = uiRaycaster_(screenPosition);
    // A canvas at distance 3 loses to a collider at 2 but wins over one at 3 or beyond. Distance
    // 0, an overlay canvas, wins over any collider.
    if (ui && ui->object && !(ui->distance > 0 && u.hit && u.hit->distance < ui->distance)) {
      u.hitObject = ui->object;
      u.overUi = true;
    }
  }
  if (!u.overUi && u.hit) u.hitObject = &u.hit->Object();
  u.target = HandlerTarget(u.hitObject);
  return u;
}

PointerDispatcher::Pointer* PointerDispatcher::Find(std::int32_t fingerId) {
  for (Pointer& p : pointers_)
    if (p.fingerId == fingerId) return &p;
  return nullptr;
}

SceneObject* PointerDispatcher::PressedTarget(std::int32_t fingerId) const {
  for (const Pointer& p : pointers_)
    if (p.fingerId == fingerId) return p.pressed.Get();
  return nullptr;
}

void PointerDispatcher::Dispatch(const Input& input, Scene& scene) {
  // Pointers whose touch is gone without an end (the input was reset) are dropped.
  std::erase_if(pointers_, [&](const Pointer& p) { return !input.FindTouch(p.fingerId); });

  for (const Touch& touch : input.Touches()) {
    PointerEvent ev;
    ev.fingerId = touch.fingerId;
    ev.position = touch.position;
    ev.pressPosition = touch.position;
    ev.isMouse = touch.isMouse;
    auto fill = [&](const Under& u, SceneObject* target) {
      ev.target = target;
      ev.hitObject = u.hitObject;
      ev.overUi = u.overUi;
      ev.hit = u.overUi ? std::nullopt : u.hit;
    };

    if (touch.phase == TouchPhase::Began) {
      const Under u = Look(touch.position, scene);
      Pointer* p = Find(touch.fingerId);
      // A finger that begins again while still stored reuses its entry, so a finger id has at most
      // one.
      if (!p) p = &pointers_.emplace_back();
      *p = Pointer{.fingerId = touch.fingerId,
                   .pressed = u.target,
                   .over = true,
                   .pressPosition = touch.position,
                   .threeD = !u.overUi};
      fill(u, u.target);
      Deliver<PointerPressHandler>(u.target, p->threeD, "press",
                                   [&](PointerPressHandler& h) { h.OnPointerPress(ev); });
      // Uses u.hit rather than ev.hit, which fill clears over UI. The event goes to the collider's
      // own object with no climb to an ancestor, and is not traced.
      if (u.hit) {
        PointerEvent press = ev;
        press.target = &u.hit->Object();
        press.hitObject = press.target;
        press.hit = u.hit;
        press.overUi = false;
        Deliver<ColliderPressHandler>(press.target, false, nullptr,
                                      [&](ColliderPressHandler& h) { h.OnColliderPress(press); });
      }
      continue;
    }

    Pointer* p = Find(touch.fingerId);
    if (!p) continue;  // pressed before the dispatcher saw it
    ev.pressPosition = p->pressPosition;
    SceneObject* pressed = p->pressed.Get();
    if (!pressed) {
      // Nothing pressed, or the target is gone: nothing to tell.
      if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)
        std::erase_if(pointers_, [&](const Pointer& q) { return q.fingerId == touch.fingerId; });
      continue;
    }

    switch (touch.phase) {
      case TouchPhase::Moved:
      case TouchPhase::Stationary: {
        const Under u = Look(touch.position, scene);
        // Targets are compared, not hit objects: sliding between two children of one handler
        // object is no leave.
        const bool over = u.target == pressed;
        if (p->over && !over) {
          fill(u, pressed);
          Deliver<PointerLeaveHandler>(pressed, p->threeD, "leave",
                                       [&](PointerLeaveHandler& h) { h.OnPointerLeave(ev); });
        }
        // Remembering the state makes leave fire once per exit instead of on every frame spent
        // outside.
        p->over = over;
        break;
      }
      case TouchPhase::Ended: {
        const Under u = Look(touch.position, scene);
        fill(u, pressed);
        Deliver<PointerReleaseHandler>(pressed, p->threeD, "release",
                                       [&](PointerReleaseHandler& h) { h.OnPointerRelease(ev); });
        // Uses the lookup made before the release handlers ran, so objects they move do not change
        // whether a click follows.
        if (u.target == pressed)
          Deliver<PointerClickHandler>(pressed, p->threeD, "click",
                                       [&](PointerClickHandler& h) { h.OnPointerClick(ev); });
        break;
      }
      case TouchPhase::Cancelled: {
        // No lookup here: hitObject, hit and overUi keep their empty defaults.
        ev.target = pressed;
        ev.cancelled = true;
        Deliver<PointerReleaseHandler>(pressed, p->threeD, "release",
                                       [&](PointerReleaseHandler& h) { h.OnPointerRelease(ev); });
        break;
      }
      case TouchPhase::Began:
        break;
    }
    if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Cancelled)
      std::erase_if(pointers_, [&](const Pointer& q) { return q.fingerId == touch.fingerId; });
  }
}

}  // namespace sq
