#pragma once
// IEnablable: something enabled or disabled as a whole (a pressable control, a timed loop, or a
// group of them). Main thread only.

#include "engine/assets/traced.h"
#include "engine/trace/trace.h"

namespace Main::Scripts::IEnablable {

class IEnablable {
 public:
  virtual ~IEnablable() = default;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  // Enable for true, Disable for false.
  virtual void SetEnable(bool value);
  // Whether Enable (true) or Disable (false), called now, would change the state: what the
  // session trace reports as `changed`. Something without a state of its own (a group) says no.
  virtual bool WouldChange(bool value) const {
    (void)value;
    return false;
  }
};

// The session trace's line for an operation called on `self` (a component): its object and
// type, `op`, the `value` asked for and whether the call changes the state. Written first thing
// in the operation; one branch while no trace is written.
inline void TraceEnablable(const IEnablable& self, const char* op, bool value) {
  sq::trace::Sink* t = sq::trace::Current();
  if (!t) return;
  const sq::trace::Fields more = {
      {"op", op}, {"value", value}, {"changed", self.WouldChange(value)}};
  const auto* c = dynamic_cast<const sq::Component*>(&self);
  t->Write("enablable", c ? sq::TracedComponent(*c, more) : more);
}

inline void IEnablable::SetEnable(bool value) {
  TraceEnablable(*this, "SetEnable", value);
  if (value)
    Enable();
  else
    Disable();
}

}  // namespace Main::Scripts::IEnablable
