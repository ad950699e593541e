/*
 * Keeps the list of enabled canvases, works out their size and scale, and combines the canvas
 * groups above an object. A canvas measures itself in pixels from its active camera or else from
 * the UI screen, and ScaleFactor compares that size with the reference resolution. The group
 * queries share one walk from the object up through its parents.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/detail/common.h"
#include "engine/ui/rect_transform.h"

namespace sq {

namespace detail {

std::vector<Canvas*>& LiveCanvases() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

}  // namespace detail

Canvas::Canvas() {
  static std::uint64_t last = 0;
  serial_ = ++last;
}
Canvas::~Canvas() {
  // Takes the canvas off the live list, which holds raw pointers; erasing one that is already gone
  // does nothing.
  OnDisable();
}
void Canvas::OnEnable() {
  auto& live = detail::LiveCanvases();
  if (std::find(live.begin(), live.end(), this) != live.end()) return;
  // Keeps the list in creation order however canvases are toggled: with 1 and 3 live, enabling 2
  // puts it between them.
  const auto at = std::find_if(live.begin(), live.end(),
                               [this](const Canvas* c) { return c->Serial() > serial_; });
  live.insert(at, this);
}
void Canvas::OnDisable() {
  std::erase(detail::LiveCanvases(), this);
}

Camera* Canvas::RenderCamera() const {
  if (renderMode != CanvasRenderMode::ScreenCamera) return nullptr;
  Camera* cam = worldCamera.Get();
  return cam && cam->IsActiveAndEnabled() ? cam : nullptr;
}

Vec2 Canvas::PixelSize() const {
  // At least one pixel each way, so the logarithms in ScaleFactor stay finite for a minimised or
  // empty target.
  if (const Camera* cam = RenderCamera())
    return {static_cast<float>(std::max(1, cam->PixelWidth())),
            static_cast<float>(std::max(1, cam->PixelHeight()))};
  const Vec2 s = detail::UiScreenSize(GetWorld());
  return {std::max(1.0f, s.x), std::max(1.0f, s.y)};
}

float Canvas::ScaleFactor() const {
  constexpr float kMin = 1e-4f;
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return std::max(kMin, scaleFactor);
  const Vec2 px = PixelSize();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
  const float logW = std::log2(px.x / referenceResolution.x);
  const float logH = std::log2(px.y / referenceResolution.y);
  // Expand takes the smaller ratio, so the whole reference area fits. For 1600x1200 pixels over
  // 800x300 the ratios are 2 and 4, and the result is 2.
  if (screenMatchMode == CanvasScreenMatch::Expand) return std::max(kMin, std::exp2(std::min(logW, logH)));
  // Blending logarithms gives a geometric mean: with the same ratios of 2 and 4, a match of 0.5
  // gives 2 to the power 1.5, about 2.83.
  const float blend = logW + (logH - logW) * Clamp01(matchWidthOrHeight);
  return std::max(kMin, std::exp2(blend));
}

namespace {

// Calls fn(group) for the enabled groups that apply to `object`, nearest first; stops after one
// that ignores its parents.
template <typename Fn>
void ForEachGroup(const SceneObject& object, Fn fn) {
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    bool stop = false;
    detail::EachFinal<CanvasGroup>(*o, [&](CanvasGroup& g) {
      // A disabled group neither applies nor stops the walk, even if it ignores its parents.
      if (!g.Enabled()) return;
      fn(g);
      stop = stop || g.ignoreParentGroups;
    });
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
  float a = 1;
  // Nested groups multiply: 0.5 inside 0.5 gives 0.25, and an object under no group keeps 1.
  ForEachGroup(object, [&](const CanvasGroup& g) { a *= Clamp01(g.alpha); });
  return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}

bool CanvasGroup::BlocksRaycasts(const SceneObject& object) {
  bool ok = true;
  // One enabled group that says no is enough, wherever it sits on the walk; with no groups the
  // answer is true.
  ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
  return ok;
}

SceneObject& CreateCanvas(Scene& scene, std::string name) {
  SceneObject& o = scene.CreateObject(std::move(name));
  o.AddComponent<RectTransform>().SetStretch();
  o.AddComponent<Canvas>();
  return o;
}

}  // namespace sq
