/*
 * Connects a screen button to the switches of its own object: creation gathers them and
 * subscribes, a click walks the stored list, and destruction unsubscribes. The list is taken once,
 * so a switch added later is not driven.
 */
#include "gadget/switches/switch_ui_button.h"

void SwitchUIButton::OnCreate() {
  switches = Main::Scripts::ISwitch::GatherSwitches(Object());
  if (sq::Button* b = buttton.Get())
    subscription_ = b->onClick.AddListener([this] { ButtonOnClick(); });
}

void SwitchUIButton::OnDestroy() {
  // The listener captures this, so it must not outlive the component.
  if (sq::Button* b = buttton.Get()) b->onClick.RemoveListener(subscription_);
}

void SwitchUIButton::ButtonOnClick() {
  if (enableOnClick)
    for (auto* s : switches) s->ToOn();
  if (disableOnClick)
    for (auto* s : switches) s->ToOff();
}
