/*
 * Passes an on or off command to each control in a switch's list, and separately reports to the
 * wiring graph which controls that command would enable or disable. The two sides must agree: a
 * change to what ToOn or ToOff calls needs the same change in AppendCalls.
 */
#include "gadget/controls/element_switches.h"

using Main::Scripts::PhisycsUI::PhysicsElement;

void PhysicsElementsSwitchBase::AppendElementCalls(bool on,
                                                   std::vector<gadget::WiringCall>& out) const {
  // Only records the call; no control changes state here.
  ForEach([&](PhysicsElement& e) { out.push_back({&e, on}); });
}

void MultiplePhysicsElementsSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  if (switchEnable) ForEach([](PhysicsElement& e) { e.Enable(); });
}

void MultiplePhysicsElementsSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  if (switchDisable) ForEach([](PhysicsElement& e) { e.Disable(); });
}

void MultiplePhysicsElementsSwitch::AppendCalls(bool on,
                                                std::vector<gadget::WiringCall>& out) const {
  // Tests the same flags as ToOn and ToOff, so a direction that is turned off adds no edge to the
  // graph.
  if (on ? switchEnable : switchDisable) AppendElementCalls(on, out);
}

void PhysicsElementInteractableSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  if (switchEnable) ForEach([](PhysicsElement& e) { e.SetInteractable(true); });
}

void PhysicsElementInteractableSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  if (switchDisable) ForEach([](PhysicsElement& e) { e.SetInteractable(false); });
}

void EnableInteractableDisableElementSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  ForEach([](PhysicsElement& e) { e.SetInteractable(true); });
}

void EnableInteractableDisableElementSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  ForEach([](PhysicsElement& e) {
    // Locking comes first because Disable runs switches and events within the call, and those then
    // find this control already locked. Controls later in the list are still untouched at that
    // moment.
    e.SetInteractable(false);
    e.Disable();
  });
}

void EnableInteractableDisableElementSwitch::AppendCalls(
    bool on, std::vector<gadget::WiringCall>& out) const {
  // ToOn only unlocks, so just the off direction has calls to report.
  if (!on) AppendElementCalls(false, out);
}
