#pragma once
// ScrollRect: a viewport that clips what lies below it to its own rectangle and moves its
// content up and down with a vertical drag.
//
// The viewport is the ScrollRect's own object: every graphic below it is drawn and caught only
// inside its rectangle. The content is a child anchored to the viewport's top edge (anchors and
// pivot at y = 1), whose anchoredPosition.y is the scroll offset: 0 shows its top, and the offset
// goes up to the content's height less the viewport's. A Text on the content object counts with
// the height of its wrapped lines when that is more than the content's rectangle, so a long text
// scrolls without measuring it by hand.
//
// A press on a graphic of the viewport that catches the pointer (its own Image, or one of the
// content's that no control above takes) starts a drag with that finger; while the finger is
// down the content follows it vertically, clamped to the range. The optional indicator (a child
// of the viewport, outside the content) is stretched over the part of the viewport's height that
// matches the part of the content on view and hidden when all of it fits.

#include <cstdint>

#include "engine/physics/pointer.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"

namespace sq {

class ScrollRect final : public Component,
                         public PointerPressHandler,
                         public PointerReleaseHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> indicator;

  // Canvas units the content is moved up from its rest.
  float VerticalOffset() const;
  // Moves the content, clamped to 0 .. MaxOffset().
  void SetVerticalOffset(float offset);
  // The content's height less the viewport's, or 0 when it fits.
  float MaxOffset() const;
  // The content's height: its rectangle's, or its text's wrapped height when that is more.
  float ContentHeight() const;
  bool IsDragging() const { return dragging_; }

  void OnPointerPress(const PointerEvent& event) override;
  void OnPointerRelease(const PointerEvent& event) override;

 protected:
  void OnUpdate() override;
  void OnDisable() override { dragging_ = false; }

 private:
  void PlaceIndicator();

  bool dragging_ = false;
  std::int32_t finger_ = 0;
  float pressY_ = 0;       // screen pixels, y up
  float pressOffset_ = 0;  // the offset when the drag began
};

}  // namespace sq
