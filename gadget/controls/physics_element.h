#pragma once
// PhysicsElement: a pressable 3D control on an object with a collider. It owns one bit of state,
// enabled or not. Entering the enabled state puts every switch on its own object on and raises
// `onEnable`; leaving it puts them off and raises `onDisable`. Its kinds (physics_controls.h)
// differ only in how pointer events from the engine's dispatch move it between the two states.
//
// Every control starts disabled; creating one calls nothing. Enable, Disable and SetEnable
// ignore `isInteractable` (group switches and wired events call them); only pointer input is
// gated by it. A control reached again while its own Enable or Disable runs refuses that call
// (wiring.h). Main thread only.

#include <vector>

#include "engine/assets/wired_event.h"
#include "engine/scene/scene.h"
#include "gadget/controls/wiring.h"
#include "gadget/switches/i_enablable.h"
#include "gadget/switches/i_switch.h"

struct GadgetControlTypes;

namespace Main::Scripts::PhisycsUI {

class PhysicsElement : public sq::Component,
                       public Main::Scripts::IEnablable::IEnablable,
                       public gadget::Wired {
 public:
  bool IsEnabled() const { return isEnabled_; }
  bool IsInteractable() const { return isInteractable; }

  // Does nothing when already enabled; else every switch gets ToOn() in list order, then
  // onEnable is raised, and only then IsEnabled becomes true.
  void Enable() override;
  // The same towards off: ToOff() on every switch, onDisable, then IsEnabled false.
  void Disable() override;
  bool WouldChange(bool value) const override;
  // Changes only whether pointer input is obeyed; the state, switches and events are untouched.
  void SetInteractable(bool newInteractable) { isInteractable = newInteractable; }

  const std::vector<Main::Scripts::ISwitch::ISwitch*>& Switches() const { return switches; }
  void AppendCalls(bool on, std::vector<gadget::WiringCall>& out) const override;

 protected:
  PhysicsElement() = default;  // abstract: one of the kinds is placed
  // Gathers the switches of its own object (fixed from then on) and checks the wiring.
  void OnCreate() override;

  bool isInteractable = true;
  sq::WiredEvent onEnable;
  sq::WiredEvent onDisable;

 private:
  friend struct ::GadgetControlTypes;
  bool isEnabled_ = false;
  std::vector<Main::Scripts::ISwitch::ISwitch*> switches;
  bool running_ = false;  // inside its own Enable or Disable
};

}  // namespace Main::Scripts::PhisycsUI
