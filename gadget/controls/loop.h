#pragma once
// Loop: makes the switches of its own object blink. Enable() starts it from the beginning (a
// running loop is stopped first): wait `delay`, then on phases of `enableTime` and off phases of
// `disableTime` seconds of scaled game time, until Disable(). Each on phase puts every switch on
// and raises OnEnable; each off phase puts them off and raises OnDisable. Stopping a running
// loop, in whatever phase, puts every switch off and raises OnDisable. The loop starts idle;
// nothing starts it by itself. Main thread only.

#include <vector>

#include "engine/assets/wired_event.h"
#include "engine/scene/scene.h"
#include "gadget/controls/wiring.h"
#include "gadget/switches/i_enablable.h"
#include "gadget/switches/i_switch.h"

struct GadgetControlTypes;

class Loop final : public sq::Component,
                   public Main::Scripts::IEnablable::IEnablable,
                   public gadget::Wired {
 public:
  void Enable() override;
  void Disable() override;
  // Enable starts a loop that is not running (one that is, restarts), Disable stops one.
  bool WouldChange(bool value) const override;
  // A routine is running (it also ends when the object is deactivated).
  bool Running() const;

  void AppendCalls(bool on, std::vector<gadget::WiringCall>& out) const override;
  bool SameGuard() const override { return true; }

 protected:
  void OnCreate() override;

 private:
  friend struct ::GadgetControlTypes;
  // Switches off and raises OnDisable when running, then ends the routine.
  void Stop();
  sq::Routine Run();

  float delay = 0.0f;
  float enableTime = 1.0f;
  float disableTime = 1.0f;
  sq::WiredEvent OnEnable;
  sq::WiredEvent OnDisable;
  sq::RoutineHandle routine_;
  std::vector<Main::Scripts::ISwitch::ISwitch*> switches;
  bool stopping_ = false;  // inside Stop
};
