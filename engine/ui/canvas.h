#pragma once
// Canvas and CanvasGroup.
//
// A Canvas on an object makes that object the root of a UI tree: its rectangle is the whole
// screen (or the whole target of its camera) in canvas units, and every active object below it
// with a Graphic is drawn, children after (in front of) their parent and later siblings in front
// of earlier ones. Canvases are drawn in ascending sortingOrder, equal orders in creation order;
// a canvas below another canvas is part of the upper one's tree (its own settings are unused).
//
// Scaling. With ScaleMode::ConstantPixelSize one canvas unit is `scaleFactor` pixels. With
// ScaleMode::ScaleWithScreenSize a layout designed for `referenceResolution` fits the screen:
// the scale is interpolated (logarithmically) between width / reference width (match 0) and
// height / reference height (match 1), so a 1080 x 1920 design on a 540 x 960 window is drawn
// at scale 0.5 whatever the match. CanvasScreenMatch::Expand takes the smaller of the two
// instead, so the whole reference area stays on the screen at any window shape (a portrait
// design in a landscape window is scaled by the height).
//
// Render modes. ScreenOverlay canvases are painted over the finished frame, after the scene and
// its post effects. ScreenCamera canvases with a camera are drawn by that camera as a plane
// `planeDistance` world units in front of it that fills its view: scene objects nearer than the
// plane are in front of the canvas (a background canvas). Without a camera a ScreenCamera canvas
// (or with one that is inactive or disabled) is drawn like an overlay.

#include <cstdint>

#include "engine/scene/alpha_target.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

class Camera;

enum class CanvasRenderMode { ScreenOverlay, ScreenCamera };
enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class CanvasScreenMatch { MatchWidthOrHeight, Expand };

class Canvas final : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenOverlay;
  // The camera of a ScreenCamera canvas.
  Ref<Camera> worldCamera;
  // World units in front of the camera (ScreenCamera).
  float planeDistance = 100.0f;
  // Drawing order among canvases: higher in front; also decides which canvas catches a pointer.
  int sortingOrder = 0;

  CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
  // Pixels per canvas unit (ConstantPixelSize).
  float scaleFactor = 1.0f;
  // The design size in canvas units (ScaleWithScreenSize).
  Vec2 referenceResolution{1080, 1920};
  // 0 scales by the width, 1 by the height, between: a logarithmic blend (ScaleWithScreenSize).
  float matchWidthOrHeight = 0.0f;
  // How the width and height ratios combine (ScaleWithScreenSize).
  CanvasScreenMatch screenMatchMode = CanvasScreenMatch::MatchWidthOrHeight;

  // The camera this canvas is drawn by (active and enabled), or nullptr when it is drawn as an
  // overlay.
  Camera* RenderCamera() const;
  // Size in pixels of what the canvas covers: the camera's target, else the screen.
  Vec2 PixelSize() const;
  // Pixels per canvas unit, for the current screen size (always > 0).
  float ScaleFactor() const;
  // The canvas rectangle's size in canvas units.
  Vec2 Size() const { return PixelSize() / ScaleFactor(); }

  Canvas();
  ~Canvas() override;
  // Order of construction among canvases (ties of sortingOrder are drawn in this order).
  std::uint64_t Serial() const { return serial_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::uint64_t serial_;
};

// Opacity and input settings for an object and everything below it.
//
// Alpha multiplies down the tree (a graphic's drawn alpha is its colour's alpha times the alphas
// of every group above it, up to and including one with ignoreParentGroups). Below a group that
// is not interactable, controls ignore pointers and keyboard and show their disabled tint, and
// graphics stop catching the pointer, as they do below a group with blocksRaycasts off: the
// pointer passes through the subtree to whatever is under it (other UI or 3D colliders). A
// disabled group has no effect.
class CanvasGroup final : public Component, public AlphaTarget {
 public:
  float alpha = 1.0f;  // 0 to 1
  bool interactable = true;
  bool blocksRaycasts = true;
  // Groups further up do not apply to this subtree.
  bool ignoreParentGroups = false;

  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override { alpha = Clamp01(a); }

  // The combined state of the groups on `object` and above it.
  static float EffectiveAlpha(const SceneObject& object);
  static bool AllowsInteraction(const SceneObject& object);
  static bool BlocksRaycasts(const SceneObject& object);
};

// A full-screen overlay canvas object at the top level of `scene`, with a RectTransform that
// fills the screen. Handy for tests and tools.
SceneObject& CreateCanvas(Scene& scene, std::string name = "Canvas");

}  // namespace sq
