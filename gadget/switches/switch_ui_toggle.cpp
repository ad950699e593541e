/*
 * Passes the changes of a screen toggle on to the switches of its own object, through a list
 * gathered once at creation and a subscription that lasts until destruction.
 */
#include "gadget/switches/switch_ui_toggle.h"

void SwitchUIToggle::OnCreate() {
  switches = Main::Scripts::ISwitch::GatherSwitches(Object());
  if (sq::Toggle* t = toggle.Get())
    subscription_ = t->onValueChanged.AddListener([this](bool v) { ToggleOnValueChanged(v); });
}

void SwitchUIToggle::OnDestroy() {
  // The listener captures this, so it must not outlive the component.
  if (sq::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(subscription_);
}

void SwitchUIToggle::ToggleOnValueChanged(bool value) {
  for (auto* s : switches) s->ToValue(value);
}
