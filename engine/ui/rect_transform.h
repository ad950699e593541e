#pragma once
// RectTransform: the rectangle of a UI object, laid out inside its parent's rectangle.
//
// UI space. Layout is done in canvas units with y up, like screen points of the input and the
// cameras: a canvas's own rectangle runs from (0, 0) at its lower-left corner to its size in
// canvas units, and one canvas unit is Canvas::ScaleFactor() screen pixels. A child's rectangle
// is placed by its anchors inside the parent's rectangle:
//   anchor box   = parent.min + anchorMin * parent.size  ..  parent.min + anchorMax * parent.size
//   size         = anchor box size + sizeDelta
//   pivot point  = anchor box min + anchor box size * pivot + anchoredPosition
// so with equal anchors (a point) sizeDelta is the size and anchoredPosition the offset of the
// pivot from the anchor point; with stretched anchors sizeDelta is how much bigger the rectangle
// is than the anchor box. The object's Transform local scale (x, y) scales its rectangle and
// everything under it about the pivot; the Transform's position and rotation play no part in UI
// layout. A UI object without a RectTransform fills its parent's rectangle.

#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

class Canvas;

// An axis-aligned rectangle by its lower-left (min) and upper-right (max) corners, y up.
struct UiRect {
  Vec2 min;
  Vec2 max;

  float Width() const { return max.x - min.x; }
  float Height() const { return max.y - min.y; }
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Half-open on the max sides so adjoining rectangles never both contain a point.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
  bool operator==(const UiRect&) const = default;
};

std::ostream& operator<<(std::ostream& os, const UiRect& r);

// Where a UI object sits on the screen: its rectangle in its own units around its pivot, and
// the mapping of those units to screen pixels (y up): pixel = origin + scale * local.
struct UiFrame {
  UiRect local;      // own units, the pivot at (0, 0)
  Vec2 origin;       // screen pixel of the pivot
  Vec2 scale{1, 1};  // screen pixels per own unit (canvas scale times the Transform scales)

  // The rectangle in screen pixels, y up (min below and left of max even when mirrored).
  UiRect ScreenRect() const;
  Vec2 ToScreen(Vec2 local) const {
    return {origin.x + scale.x * local.x, origin.y + scale.y * local.y};
  }
  // The frame of a child laid out by `rect` (nullptr: fills this one) with Transform scale `s`.
  UiFrame Child(const class RectTransform* rect, Vec2 s) const;
};

class RectTransform final : public Component {
 public:
  // Fractions of the parent's rectangle, (0, 0) its lower-left and (1, 1) its upper-right corner.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  // The point of the rectangle that is placed and that scaling keeps fixed, as fractions of it.
  Vec2 pivot{0.5f, 0.5f};
  // Canvas units (before any Transform scale).
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{};

  // Anchors at one point; the rectangle is `size` big with its pivot `position` from that point.
  void SetAnchored(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotAt = {0.5f, 0.5f});
  // Anchors at the parent's corners: fills the parent, inset by `inset` on every side.
  void SetStretch(float inset = 0);

  // The rectangle in own units around the pivot (as laid out in the current parent).
  UiRect Rect() const { return Frame().local; }
  // The rectangle's size in own units.
  Vec2 Size() const { return Rect().Size(); }
  // The rectangle in screen pixels (y up), with every scale on the way applied.
  UiRect ScreenRect() const { return Frame().ScreenRect(); }
  // The full placement, computed from the root canvas down (the screen size as the Input or the
  // Renderer of the World report it). Outside any canvas the parent chain is laid out in a
  // 1 x 1-scaled screen-sized root.
  UiFrame Frame() const;
  // The canvas this object is drawn in (the topmost on the way up), or nullptr.
  Canvas* RootCanvas() const;
};

// The topmost canvas on `object` or above it, or nullptr.
Canvas* RootCanvasOf(const SceneObject& object);

// The frame of any object under a canvas (objects without a RectTransform fill their parent).
UiFrame FrameOf(const SceneObject& object);

}  // namespace sq
