#pragma once
// SwitchUIButton: drives the switches of its own object from a screen button. Each click puts
// every switch on when `enableOnClick`, and then every switch off when `disableOnClick` (with
// both set, all ToOn() calls come before the first ToOff()). It keeps no state; it never toggles.
// Main thread only.

#include <vector>

#include "engine/event/event.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "engine/ui/controls.h"
#include "gadget/switches/i_switch.h"

struct GadgetControlTypes;

class SwitchUIButton final : public sq::Component {
 public:
  const std::vector<Main::Scripts::ISwitch::ISwitch*>& Switches() const { return switches; }

 protected:
  // Gathers the switches of its own object, then listens to the button's clicks.
  void OnCreate() override;
  void OnDestroy() override;

 private:
  friend struct ::GadgetControlTypes;
  void ButtonOnClick();

  sq::Ref<sq::Button> buttton;
  bool enableOnClick = false;
  bool disableOnClick = false;
  std::vector<Main::Scripts::ISwitch::ISwitch*> switches;
  sq::SubscriptionId subscription_ = 0;
};
