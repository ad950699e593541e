#pragma once
// UiSystem: the World service that lays out, draws and hit-tests the canvases of the current
// scene, and keeps the keyboard focus.
//
//   sq::UiSystem ui(world);   // once, by the app, after the Renderer and PointerDispatcher
//                             // are installed (or call AttachRenderer / AttachDispatcher)
//
// Moments in the frame:
// - Pointer point: grids are laid out (at the first hit test of the frame, which may come first
//   from the dispatcher), then each pointer that went down this frame takes the keyboard focus
//   from an input field it did not land on. Presses, releases, leaves and clicks
//   come from the World's PointerDispatcher, which asks Raycast what is under each pointer.
// - Tweens point (the World's LateUpdate hooks, in registration order): camera canvases are laid
//   out and queued as immediate draws of their cameras.
// - Render: overlay canvases are painted in the renderer's UI pass, after the scene and post
//   effects and before the immediate-mode overlay.
//
// Draw order: canvases by ascending sortingOrder (equal orders in creation order); in a canvas,
// depth first in sibling order, an object's graphics before its children's, so later siblings
// and children are in front. Raycast walks the same order backwards. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/painter.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "math/math.h"

namespace sq {

class Canvas;
class Graphic;
class InputField;
class Material;
class Mesh;
class PointerDispatcher;
class Renderer;

struct UiHit {
  Graphic* graphic = nullptr;
  SceneObject* object = nullptr;  // the graphic's object
  Canvas* canvas = nullptr;
  // 0 for overlay canvases (in front of everything); for camera canvases the world distance
  // along the camera's ray through the point to the canvas plane, to compare with 3D hits.
  float distance = 0;
};

// One graphic as drawn this frame.
struct UiDrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  UiFrame frame;
  float alpha = 1;  // of the canvas groups above
  // raycastTarget, and every group above is interactable and blocks raycasts
  bool catches = true;
  // The scroll viewports above cut it to this screen rectangle (pixels, y up); none: uncut.
  std::optional<UiRect> clip;
};

class UiSystem {
 public:
  // Becomes the World's UiSystem service and adds its frame hooks; paints into the World's
  // Renderer and answers the World's PointerDispatcher when it has them.
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  static UiSystem* Of(World& world);

  // Paints overlay canvases in this renderer's UI pass (replaces an earlier renderer). The
  // renderer may be destroyed first: then detaching leaves it (and any successor) alone.
  void AttachRenderer(Renderer& renderer);
  void DetachRenderer();
  // Becomes the UI raycaster of this dispatcher (the constructor does it for the World's one).
  // The dispatcher may be destroyed first, or given another raycaster: then detaching does nothing.
  void AttachDispatcher(PointerDispatcher& dispatcher);
  void DetachDispatcher();

  // The topmost graphic that catches the pointer at a screen pixel (y up), over all canvases.
  std::optional<UiHit> Raycast(Vec2 screen) const;
  // Every graphic that catches the pointer there, topmost first.
  std::vector<UiHit> RaycastAll(Vec2 screen) const;

  // The graphics of the current scene's canvases in draw order (`overlay`: overlay canvases
  // only; else all).
  std::vector<UiDrawItem> CollectDrawList(bool overlayOnly = false) const;
  // Lays out every GridLayoutGroup of the scene, parents before children (changes the
  // children's RectTransforms, not this system).
  void LayoutGrids() const;
  // Paints the overlay canvases (what the renderer's UI pass runs).
  void PaintOverlay(Painter2D& painter);
  // Queues the camera canvases as immediate draws of their cameras for this frame.
  void SubmitCameraCanvases();

  InputField* FocusedField() const { return focused_.Get(); }

 private:
  friend class InputField;
  void SetFocused(InputField* field);
  // Grids are laid out before the first hit test of a frame (the pointer dispatch may run
  // before this system's pointer hook).
  void LayoutGridsOncePerFrame() const;
  void OnPointerPoint();

  World& world_;
  Renderer* renderer_ = nullptr;
  PointerDispatcher* dispatcher_ = nullptr;
  // Shared with the pass and the raycaster handed out: while the renderer (dispatcher) keeps
  // them, these are alive. Once one is destroyed or its callback replaced, there is nothing
  // of ours to take back, whatever now lives at the same address.
  std::weak_ptr<const int> rendererHolds_;
  std::weak_ptr<const int> dispatcherHolds_;
  std::uint64_t uiPass_ = 0;
  std::uint64_t pointerHook_ = 0;
  std::uint64_t lateHook_ = 0;
  Ref<InputField> focused_;
  mutable std::int64_t laidOutFrame_ = -1;
  struct CameraCanvasDraw;
  std::vector<std::unique_ptr<CameraCanvasDraw>> cameraDraws_;
};

}  // namespace sq
