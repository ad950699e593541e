/*
 * Gathers the enablables below its object once, then forwards each Enable or Disable to those
 * still there, and reports the same calls to the wiring check.
 */
#include "gadget/switches/i_enablable_all_children.h"

using Main::Scripts::IEnablable::IEnablable;

void IEnablableAllChildren::OnCreate() {
  // Leaving itself out matters: otherwise Enable would call itself without end.
  for (IEnablable* e : Object().GetComponentsInChildren<IEnablable>())
    if (e != this) enablables.push_back({dynamic_cast<sq::Component*>(e), e});
  // Comes after the list is filled, because the search reads it through AppendCalls.
  CheckWiring(*this);
}

std::vector<IEnablable*> IEnablableAllChildren::Enablables() const {
  std::vector<IEnablable*> out;
  // The raw `enablable` pointer does not show that its object is gone, so the reference beside it
  // is tested first.
  for (const Gathered& g : enablables)
    if (g.component) out.push_back(g.enablable);
  return out;
}

void IEnablableAllChildren::Enable() {
  TraceEnablable(*this, "Enable", true);
  for (IEnablable* e : Enablables()) e->Enable();
}

void IEnablableAllChildren::Disable() {
  TraceEnablable(*this, "Disable", false);
  for (IEnablable* e : Enablables()) e->Disable();
}

void IEnablableAllChildren::AppendCalls(bool on, std::vector<gadget::WiringCall>& out) const {
  for (const Gathered& g : enablables)
    if (sq::Component* c = g.component.Get()) out.push_back({c, on});
}
