#pragma once
// Switches that operate a designer-chosen list of pressable controls anywhere in the toy, in
// list order; the lists never change at run time. A chain of them (A's group switch enables B,
// whose group switch enables C) must be free of cycles (wiring.h). Main thread only.
//
// - MultiplePhysicsElementsSwitch: ToOn() enables each control if `switchEnable`, ToOff()
//   disables each if `switchDisable`, bypassing their interactable gate.
// - PhysicsElementInteractableSwitch: ToOn() unlocks each control for pointer input if
//   `switchEnable`, ToOff() locks each if `switchDisable`; their state is kept.
// - EnableInteractableDisableElementSwitch: ToOn() unlocks each control; ToOff() locks and then
//   disables each in turn, so that no locked control stays on.

#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/controls/physics_element.h"
#include "gadget/controls/wiring.h"
#include "gadget/switches/i_switch.h"

struct GadgetControlTypes;

// The common part: a component switch with a list of controls, checked in the wiring graph.
class PhysicsElementsSwitchBase : public sq::Component,
                                  public Main::Scripts::ISwitch::ISwitch,
                                  public gadget::Wired {
 protected:
  void OnCreate() override { CheckWiring(*this); }
  // Calls `fn` on each listed control that is still there, in list order.
  template <typename Fn>
  void ForEach(Fn fn) const {
    for (const auto& e : physicsElements)
      if (Main::Scripts::PhisycsUI::PhysicsElement* element = e.Get()) fn(*element);
  }
  // `on`: every listed control's on or off operation.
  void AppendElementCalls(bool on, std::vector<gadget::WiringCall>& out) const;

  std::vector<sq::Ref<Main::Scripts::PhisycsUI::PhysicsElement>> physicsElements;

 private:
  friend struct ::GadgetControlTypes;
};

class MultiplePhysicsElementsSwitch final : public PhysicsElementsSwitchBase {
 public:
  void ToOn() override;
  void ToOff() override;
  void AppendCalls(bool on, std::vector<gadget::WiringCall>& out) const override;

 private:
  friend struct ::GadgetControlTypes;
  bool switchEnable = true;
  bool switchDisable = true;
};

class PhysicsElementInteractableSwitch final : public PhysicsElementsSwitchBase {
 public:
  void ToOn() override;
  void ToOff() override;
  // Locking and unlocking call nothing further.
  void AppendCalls(bool, std::vector<gadget::WiringCall>&) const override {}

 private:
  friend struct ::GadgetControlTypes;
  bool switchEnable = true;
  bool switchDisable = true;
};

class EnableInteractableDisableElementSwitch final : public PhysicsElementsSwitchBase {
 public:
  void ToOn() override;
  void ToOff() override;
  void AppendCalls(bool on, std::vector<gadget::WiringCall>& out) const override;
};
