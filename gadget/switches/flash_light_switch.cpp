/*
 * Drives the flashlight from one endless routine, which ToOn restarts and ToOff ends. Both go
 * through StopBlinking, so at most one routine is held and each change begins with the light off.
 */
#include "gadget/switches/flash_light_switch.h"

#include "engine/log/log.h"
#include "gadget/switches/camera_permission_script.h"
#include "packages/flashlight/flashlight.h"

void FlashLightSwitch::OnStart() { RequestCameraPermissionIfNeeded(GetWorld()); }

sq::Flashlight* FlashLightSwitch::Light() {
  sq::Flashlight* light = GetWorld().Service<sq::Flashlight>();
  if (!light && !toldNoFlashlight_) {
    sq::Log::Warning("FlashLightSwitch on '{0}': no flashlight on this device", Object().Name());
    // Light runs on every blink phase, so this flag keeps the warning to one per switch.
    toldNoFlashlight_ = true;
  }
  return light;
}

void FlashLightSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  StopBlinking();
  blinkingRoutine_ = StartRoutine(Blink());
}

void FlashLightSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  StopBlinking();
}

void FlashLightSwitch::StopBlinking() {
  if (blinkingRoutine_) StopRoutine(blinkingRoutine_);
  blinkingRoutine_ = {};
  if (sq::Flashlight* light = Light()) light->Off();
}

sq::Routine FlashLightSwitch::Blink() {
  for (;;) {
    if (sq::Flashlight* light = Light()) light->On();
    // The field is read anew at each wait; a value of 0.5 gives half a second on, half a second
    // off.
    co_await sq::WaitSeconds{frequency};
    if (sq::Flashlight* light = Light()) light->Off();
    co_await sq::WaitSeconds{frequency};
  }
}
