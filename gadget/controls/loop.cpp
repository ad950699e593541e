/*
 * Runs the blinking as a coroutine that alternates on and off phases, and ends it through Stop,
 * which both Enable and Disable go through. The stopping_ flag guards the callbacks that Stop
 * makes, since these may lead back to this loop.
 */
#include "gadget/controls/loop.h"

void Loop::OnCreate() {
  switches = Main::Scripts::ISwitch::GatherSwitches(Object());
  CheckWiring(*this);
}

void Loop::Enable() {
  TraceEnablable(*this, "Enable", true);
  // Without this, a switch or event run by Stop could call back and enter Stop again without end,
  // as the routine still counts as running then.
  if (stopping_) return ReportRefusedReentry(*this, "Enable");
  Stop();
  routine_ = StartRoutine(Run());
}

void Loop::Disable() {
  TraceEnablable(*this, "Disable", false);
  if (stopping_) return ReportRefusedReentry(*this, "Disable");
  Stop();
}

bool Loop::WouldChange(bool value) const {
  return !stopping_ && Running() != value;
}

bool Loop::Running() const {
  return routine_ && GetWorld().Routines().IsRunning(routine_);
}

void Loop::Stop() {
  if (!Running()) return;
  stopping_ = true;
  for (auto* s : switches) s->ToOff();
  OnDisable.Raise();
  stopping_ = false;
  // Ended only after the callbacks, so Running() stays true while they run.
  StopRoutine(routine_);
  routine_ = {};
}

sq::Routine Loop::Run() {
  // With delay 0.5, enableTime 1 and disableTime 2, the switches go on at about 0.5 s, off at 1.5
  // s and on again at 3.5 s.
  co_await sq::WaitSeconds{delay};
  for (;;) {
    for (auto* s : switches) s->ToOn();
    OnEnable.Raise();
    co_await sq::WaitSeconds{enableTime};
    for (auto* s : switches) s->ToOff();
    OnDisable.Raise();
    co_await sq::WaitSeconds{disableTime};
  }
}

void Loop::AppendCalls(bool, std::vector<gadget::WiringCall>& out) const {
  // Enable and Disable both stop a running loop within the call; the phases run later, from the
  // frame's routines.
  gadget::AppendSwitchCalls(switches, false, out);
  gadget::AppendEventCalls(OnDisable, out);
}
