#pragma once
// The wiring of the gadget kit as a graph, checked for cycles when its parts are created.
//
// A control sets its state only after its switches and events have run, so a control that is
// reached again while its own switches run would be entered again without end (a control whose
// group switch enables a second control whose group switch enables the first). Every gadget
// component whose operations call others within the same call (the pressable controls, loops,
// enablable groups and element-group switches) is a `Wired`: it lists the calls its on operation
// (Enable, ToOn) and its off operation (Disable, ToOff) make. When such a component is created
// it looks for a way from one of its own operations back to itself through components created
// before it, so the last part of a cycle to be created finds it; the cycle is logged once as an
// error naming the controls on it. The controls and loops refuse the call that would enter them
// again while their own call runs, so the cycle ends there instead of exhausting the stack.
// Main thread only.

#include <string>
#include <vector>

#include "engine/assets/wired_event.h"
#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

namespace gadget {

// One call made within an operation: the on or the off operation of `target`.
struct WiringCall {
  sq::Component* target = nullptr;
  bool on = false;
};

class Wired {
 public:
  virtual ~Wired() = default;

  // Appends the calls that the on (true) or off (false) operation makes, in order. Called only
  // once the component is created.
  virtual void AppendCalls(bool on, std::vector<WiringCall>& out) const = 0;
  // Operations that share their guard count as one: a loop's Enable and Disable both stop it.
  virtual bool SameGuard() const { return false; }

  bool WiringCreated() const { return wiringCreated_; }
  // Whether a cycle through this component was logged when the wiring was created.
  bool CycleReported() const { return cycleReported_; }

 protected:
  // Call at the end of OnCreate, after the component's lists are final: marks it created and
  // logs the first cycle found through it.
  void CheckWiring(sq::Component& self);
  // Logs a refused re-entry that the check at creation did not report (wiring changed since).
  void ReportRefusedReentry(const sq::Component& self, const char* operation) const;

 private:
  bool wiringCreated_ = false;
  bool cycleReported_ = false;
};

// The calls of every switch in `switches` given ToOn (on) or ToOff.
void AppendSwitchCalls(const std::vector<Main::Scripts::ISwitch::ISwitch*>& switches, bool on,
                       std::vector<WiringCall>& out);
// The calls a raise of `event` makes into gadget operations: Enable, ToOn, Disable, ToOff, and
// SetEnable or ToValue with their fixed argument. Other methods (SetInteractable, ...) call
// nothing back.
void AppendEventCalls(const sq::WiredEvent& event, std::vector<WiringCall>& out);

}  // namespace gadget
