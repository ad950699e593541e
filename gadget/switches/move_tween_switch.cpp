/*
 * Moves the object between two world positions fixed at creation, so repeated ToOn calls aim at
 * the same point and `deltaPosition` never adds up.
 */
#include "gadget/switches/move_tween_switch.h"

#include "packages/tween/tween.h"

void MoveTweenSwitch::OnCreate() {
  onPosition = GetTransform().Position() + deltaPosition;
  offPosition = GetTransform().Position();
}

void MoveTweenSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  sq::tween::Move(GetTransform(), onPosition, inTime);
}

void MoveTweenSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  sq::tween::Move(GetTransform(), offPosition, outTime);
}
