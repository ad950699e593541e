/*
 * Moves a control between off and on, running its switches first and its event second. The state
 * bit changes last, so callbacks still see the old state, and running_ marks the time in between.
 */
#include "gadget/controls/physics_element.h"

namespace Main::Scripts::PhisycsUI {

void PhysicsElement::OnCreate() {
  switches = Main::Scripts::ISwitch::GatherSwitches(Object());
  CheckWiring(*this);
}

void PhysicsElement::Enable() {
  TraceEnablable(*this, "Enable", true);
  if (isEnabled_) return;
  // A nested Enable gets here because isEnabled_ is still false; a nested Disable has already
  // returned silently at its own state check.
  if (running_) return ReportRefusedReentry(*this, "Enable");
  running_ = true;
  for (auto* s : switches) s->ToOn();
  onEnable.Raise();
  running_ = false;
  isEnabled_ = true;
}

void PhysicsElement::Disable() {
  TraceEnablable(*this, "Disable", false);
  if (!isEnabled_) return;
  if (running_) return ReportRefusedReentry(*this, "Disable");
  running_ = true;
  for (auto* s : switches) s->ToOff();
  onDisable.Raise();
  running_ = false;
  isEnabled_ = false;
}

bool PhysicsElement::WouldChange(bool value) const {
  // False during a transition too, as either call would then have no effect.
  return !running_ && isEnabled_ != value;
}

void PhysicsElement::AppendCalls(bool on, std::vector<gadget::WiringCall>& out) const {
  gadget::AppendSwitchCalls(switches, on, out);
  gadget::AppendEventCalls(on ? onEnable : onDisable, out);
}

}  // namespace Main::Scripts::PhisycsUI
