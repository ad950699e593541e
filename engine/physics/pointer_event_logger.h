#pragma once
// PointerEventLogger: writes an information line for every press, release, leave and click
// that the pointer dispatch gives its object ("<object>: pointer press"). For sandboxes and
// scripted sessions.

#include "engine/physics/pointer.h"
#include "engine/scene/scene.h"

namespace sq {

class PointerEventLogger final : public Component,
                                 public PointerPressHandler,
                                 public PointerReleaseHandler,
                                 public PointerLeaveHandler,
                                 public PointerClickHandler {
 public:
  void OnPointerPress(const PointerEvent& event) override;
  void OnPointerRelease(const PointerEvent& event) override;
  void OnPointerLeave(const PointerEvent& event) override;
  void OnPointerClick(const PointerEvent& event) override;
};

}  // namespace sq
