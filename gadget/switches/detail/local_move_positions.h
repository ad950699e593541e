#pragma once
// The fields and the set-up shared by LocalMoveTweenSwitch and LocalMoveTweenInOut: a target
// that moves between the local position it was authored at (off) and that position plus
// `deltaPosition` (on), both taken once, when the component is created.

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "math/math.h"
#include "packages/tween/tween.h"

class LocalMovePositions : public sq::Component {
 public:
  // The object that moves; its own when not set.
  sq::Ref<sq::SceneObject> target;
  // Offset of the on position from the authored one, in the target's parent space.
  sq::Vec3 deltaPosition{};
  float inTime = 0.3f;   // seconds of the move to the on position
  float outTime = 0.3f;  // seconds of the move back
  sq::Vec3 onPosition{};   // computed when created
  sq::Vec3 offPosition{};  // computed when created

 protected:
  LocalMovePositions() = default;
  void OnCreate() override {
    if (!target) target = &Object();
    onPosition = target->GetTransform().LocalPosition() + deltaPosition;
    offPosition = target->GetTransform().LocalPosition();
  }
  // Starts a local move of the target (if it still exists) to `end` over `seconds`, without
  // stopping one still running.
  sq::Tween MoveTo(sq::Vec3 end, float seconds) {
    if (!target) return {};
    return sq::tween::LocalMove(target->GetTransform(), end, seconds);
  }
};
