#pragma once
// SwitchUIToggle: drives the switches of its own object from a screen toggle. Each change of the
// toggle's value calls ToValue(value) on every switch in list order; the value the toggle has
// when this is created is not pushed. Main thread only.

#include <vector>

#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/controls.h"
#include "gadget/switches/i_switch.h"

struct GadgetControlTypes;

class SwitchUIToggle final : public sq::Component {
 public:
  const std::vector<Main::Scripts::ISwitch::ISwitch*>& Switches() const { return switches; }

 protected:
  // Gathers the switches of its own object, then listens to the toggle's changes.
  void OnCreate() override;
  void OnDestroy() override;

 private:
  friend struct ::GadgetControlTypes;
  void ToggleOnValueChanged(bool value);

  sq::Ref<sq::Toggle> toggle;
  std::vector<Main::Scripts::ISwitch::ISwitch*> switches;
  sq::SubscriptionId subscription_ = 0;
};
