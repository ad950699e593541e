#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/graphic.h"

namespace sq {

float ScrollRect::ContentHeight() const {
  if (!content) return 0;
  float height = content->Rect().Height();
  if (const auto* text = content->Object().GetComponent<Text>())
    height = std::max(height, text->Measure(text->wrap ? content->Rect().Width() : 0).y);
  return height;
}

float ScrollRect::MaxOffset() const {
  return std::max(0.0f, ContentHeight() - FrameOf(Object()).local.Height());
}

float ScrollRect::VerticalOffset() const {
  return content ? content->anchoredPosition.y : 0;
}

void ScrollRect::SetVerticalOffset(float offset) {
  if (!content) return;
  content->anchoredPosition.y = std::clamp(offset, 0.0f, MaxOffset());
  PlaceIndicator();
}

void ScrollRect::OnPointerPress(const PointerEvent& event) {
  if (dragging_ || !content) return;
  dragging_ = true;
  finger_ = event.fingerId;
  pressY_ = event.position.y;
  pressOffset_ = VerticalOffset();
}

void ScrollRect::OnPointerRelease(const PointerEvent& event) {
  if (event.fingerId == finger_) dragging_ = false;
}

void ScrollRect::OnUpdate() {
  if (dragging_) {
    const Input* input = GetWorld().Service<Input>();
    const std::optional<Touch> touch = input ? input->FindTouch(finger_) : std::nullopt;
    const float scale = FrameOf(Object()).scale.y;
    if (!touch) {
      dragging_ = false;
    } else if (std::fabs(scale) > 1e-6f) {
      // Screen y grows upwards, as the content's offset does: the text follows the finger.
      SetVerticalOffset(pressOffset_ + (touch->position.y - pressY_) / scale);
      return;
    }
  }
  // Keeps the offset in range when the viewport or the content changed size, and the indicator.
  SetVerticalOffset(VerticalOffset());
}

void ScrollRect::PlaceIndicator() {
  if (!indicator) return;
  const float height = ContentHeight();
  const float view = FrameOf(Object()).local.Height();
  const bool fits = height <= view || view <= 0;
  indicator->Object().SetActive(!fits);
  if (fits) return;
  // The part of the content on view, as fractions of its height from the top.
  const float top = VerticalOffset() / height;
  const float bottom = (VerticalOffset() + view) / height;
  indicator->anchorMin.y = 1 - bottom;
  indicator->anchorMax.y = 1 - top;
}

}  // namespace sq
