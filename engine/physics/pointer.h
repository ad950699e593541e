#pragma once
// Pointer dispatch: turns each frame's touches (the mouse's finger included) into press,
// release, leave and click events on UI graphics and 3D colliders.
//
// At FramePhase::Pointer, for every touch of the frame in touch order:
// - Began: the pointer's target is what lies under it: the topmost UI graphic that catches input
//   (asked of the UI raycaster), else the nearest collider on the ray from the main camera
//   through the touch's screen point (default layers, unlimited length). A graphic on a canvas
//   placed in the world (a UI hit with a distance) loses to a collider nearer along the ray. The
//   target object is the hit object or its nearest ancestor that carries an active and enabled
//   pointer handler; its handlers get OnPointerPress. A UI graphic without handlers above it still
//   blocks the 3D colliders behind it. Separately, if the camera ray meets a collider, the
//   ColliderPressHandlers on that collider's own object get OnColliderPress, whether or not the UI
//   caught the pointer.
// - Moved or Stationary: the target under the pointer is looked up again; when it stops being
//   the pressed target, the pressed target's handlers get OnPointerLeave (again after each time
//   the pointer comes back and leaves once more).
// - Ended: OnPointerRelease to the pressed target, then OnPointerClick if the target under the
//   release point is the pressed target.
// - Cancelled: OnPointerRelease with `cancelled` set; no click.
// Handlers are components that also derive from the handler interfaces below; only active and
// enabled ones are called, in component order. A pressed target that is destroyed gets nothing
// more. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/scene/ref.h"
#include "math/ray.h"
#include "math/vec.h"

namespace sq {

class Input;
class SceneObject;
class World;

struct PointerEvent {
  std::int32_t fingerId = 0;
  Vec2 position;                  // the pointer's screen position now, pixels (y from the bottom)
  Vec2 pressPosition;             // where it was pressed
  SceneObject* target = nullptr;  // the object whose handlers are called
  SceneObject* hitObject = nullptr;  // the graphic or collider object under the pointer now
  // The 3D hit under the pointer now when it is a collider (not set over UI or nothing).
  std::optional<RaycastHit> hit;
  bool overUi = false;     // hitObject is a UI graphic
  bool cancelled = false;  // release of a cancelled touch: no click follows
  bool isMouse = false;
};

class PointerPressHandler {
 public:
  virtual ~PointerPressHandler() = default;
  virtual void OnPointerPress(const PointerEvent& event) = 0;
};

class PointerReleaseHandler {
 public:
  virtual ~PointerReleaseHandler() = default;
  virtual void OnPointerRelease(const PointerEvent& event) = 0;
};

class PointerLeaveHandler {
 public:
  virtual ~PointerLeaveHandler() = default;
  virtual void OnPointerLeave(const PointerEvent& event) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEvent& event) = 0;
};

// A pointer was pressed on a collider of this object (not blocked by the UI).
class ColliderPressHandler {
 public:
  virtual ~ColliderPressHandler() = default;
  virtual void OnColliderPress(const PointerEvent& event) = 0;
};

// What the UI has under a screen point.
struct UiPointerTarget {
  SceneObject* object = nullptr;  // the graphic's object
  // 0 for screen-overlay canvases (in front of everything); for canvases placed in the world,
  // the world distance along the camera ray to the canvas.
  float distance = 0;
};

class PointerDispatcher {
 public:
  // The topmost UI graphic under a screen point that catches input in an interactable canvas
  // group, or none. Registered by the UI module.
  using UiRaycaster = std::function<std::optional<UiPointerTarget>(Vec2 screenPosition)>;
  // The world ray through a screen point, or none (no camera).
  using RayProvider = std::function<std::optional<Ray>(Vec2 screenPosition)>;

  PointerDispatcher();
  ~PointerDispatcher();
  PointerDispatcher(const PointerDispatcher&) = delete;
  PointerDispatcher& operator=(const PointerDispatcher&) = delete;

  // Registers Dispatch at FramePhase::Pointer and this object as the World's PointerDispatcher
  // service. Reads the World's Input service each frame (nothing happens without one).
  void Install(World& world);
  void Uninstall();
  // The World's PointerDispatcher service, or null.
  static PointerDispatcher* Of(const World& world);

  void SetUiRaycaster(UiRaycaster raycaster) { uiRaycaster_ = std::move(raycaster); }
  // Replaces the camera ray (the default is the current scene's main camera).
  void SetRayProvider(RayProvider provider) { rayProvider_ = std::move(provider); }
  void SetLayerMask(std::uint32_t mask) { layerMask_ = mask; }

  // One frame's dispatch for `input` into `scene`; Install calls it at the Pointer point.
  void Dispatch(const Input& input, Scene& scene);

  // The target the finger pressed, while it is held (null if none or destroyed).
  SceneObject* PressedTarget(std::int32_t fingerId) const;

 private:
  struct Under {
    SceneObject* hitObject = nullptr;
    SceneObject* target = nullptr;
    std::optional<RaycastHit> hit;  // the collider hit (also when the UI caught the pointer)
    bool overUi = false;
  };
  struct Pointer {
    std::int32_t fingerId = 0;
    Ref<SceneObject> pressed;
    bool over = true;
    Vec2 pressPosition;
    bool threeD = false;  // pressed through a collider, not the UI
  };
  Under Look(Vec2 screenPosition, Scene& scene) const;
  std::optional<Ray> RayThrough(Vec2 screenPosition, Scene& scene) const;
  Pointer* Find(std::int32_t fingerId);

  UiRaycaster uiRaycaster_;
  RayProvider rayProvider_;
  std::uint32_t layerMask_ = kDefaultRaycastLayers;
  std::vector<Pointer> pointers_;
  World* world_ = nullptr;
  std::uint64_t hookId_ = 0;
};

}  // namespace sq
