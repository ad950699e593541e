/*
 * Works out where a UI object lands on the screen, in two passes over its parent chain. FrameOf
 * climbs to the topmost canvas, takes that canvas's rectangle (or a screen-sized root when there
 * is none) as the first frame, then applies UiFrame::Child once per object on the way back down.
 * Nothing is cached here, so each query repeats the walk and sees the fields as they are at that
 * moment.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/detail/common.h"

namespace sq {

namespace detail {

// The renderer's size is taken as it is, the input's only when both sides are positive; 1280 x 720
// applies when neither can be used.
Vec2 UiScreenSize(const World& world) {
  if (const Renderer* r = world.Service<Renderer>())
    return {static_cast<float>(r->ScreenWidth()), static_cast<float>(r->ScreenHeight())};
  if (const Input* in = world.Service<Input>();
      in && in->ScreenWidth() > 0 && in->ScreenHeight() > 0)
    return in->ScreenSize();
  return {1280, 720};
}

}  // namespace detail

std::ostream& operator<<(std::ostream& os, const UiRect& r) {
  return os << "UiRect(" << r.min << " .. " << r.max << ")";
}

UiRect UiFrame::ScreenRect() const {
  const Vec2 a = ToScreen(local.min), b = ToScreen(local.max);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

UiFrame UiFrame::Child(const RectTransform* rect, Vec2 s) const {
  Vec2 anchorMin{0, 0}, anchorMax{1, 1}, pivot{0.5f, 0.5f}, sizeDelta{}, position{};
  if (rect) {
    anchorMin = rect->anchorMin;
    anchorMax = rect->anchorMax;
    pivot = rect->pivot;
    sizeDelta = rect->sizeDelta;
    position = rect->anchoredPosition;
  }
  const Vec2 ps = local.Size();
  const Vec2 boxMin{local.min.x + anchorMin.x * ps.x, local.min.y + anchorMin.y * ps.y};
  const Vec2 boxMax{local.min.x + anchorMax.x * ps.x, local.min.y + anchorMax.y * ps.y};
  const Vec2 box = boxMax - boxMin;
  const Vec2 size = box + sizeDelta;
  const Vec2 pivotAt{boxMin.x + box.x * pivot.x + position.x,
                     boxMin.y + box.y * pivot.y + position.y};
  UiFrame f;
  // A 1080 x 1920 parent at scale 0.5 with anchors and pivot (0.5, 0), size 400 x 120 and position
  // (0, 100) gives pivotAt (540, 100), local (-200, 0) .. (200, 120) and origin (270, 50).
  f.local.min = {-pivot.x * size.x, -pivot.y * size.y};
  f.local.max = f.local.min + size;
  // Mapped with the parent's scale only; the child's own scale enters below, which keeps its pivot
  // fixed.
  f.origin = ToScreen(pivotAt);
  f.scale = {scale.x * s.x, scale.y * s.y};
  return f;
}

void RectTransform::SetAnchored(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt) {
  anchorMin = anchorMax = anchor;
  anchoredPosition = position;
  sizeDelta = size;
  pivot = pivotAt;
}

void RectTransform::SetStretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {};
  sizeDelta = {-2 * inset, -2 * inset};
}

Canvas* RootCanvasOf(const SceneObject& object) {
  Canvas* top = nullptr;
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (Canvas* c = detail::FindFinal<Canvas>(*o)) top = c;
  return top;
}

Canvas* RectTransform::RootCanvas() const {
  return RootCanvasOf(Object());
}

UiFrame RectTransform::Frame() const {
  return FrameOf(Object());
}

UiFrame FrameOf(const SceneObject& object) {
  std::vector<const SceneObject*> chain;  // object first, root last
  std::size_t canvasAt = 0;
  const Canvas* canvas = nullptr;
  for (const SceneObject* o = &object; o; o = o->Parent()) {
    chain.push_back(o);
    if (const Canvas* c = detail::FindFinal<Canvas>(*o)) {
      canvas = c;
      canvasAt = chain.size() - 1;
    }
  }
  UiFrame f;
  std::size_t start;  // index into chain of the first object laid out as a child
  if (canvas) {
    const float s = canvas->ScaleFactor();
    f.local = {{0, 0}, canvas->PixelSize() / s};
    f.scale = {s, s};
    // The topmost canvas itself: its own RectTransform and Transform scale are not applied.
    if (canvasAt == 0) return f;
    start = canvasAt - 1;
  } else {
    f.local = {{0, 0}, detail::UiScreenSize(object.GetWorld())};
    start = chain.size() - 1;
  }
  // The test reads i before decrementing it, so index 0, the object itself, is laid out last and
  // the unsigned counter never indexes past the end.
  for (std::size_t i = start + 1; i-- > 0;) {
    const SceneObject* o = chain[i];
    const Vec3 s = o->GetTransform().LocalScale();
    f = f.Child(detail::FindFinal<RectTransform>(*o), {s.x, s.y});
  }
  return f;
}

}  // namespace sq
