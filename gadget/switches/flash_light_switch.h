#pragma once
// FlashLightSwitch: makes the device flashlight blink while it is on.
//
// Blinking, in scaled game time, without end: light on, wait `frequency` seconds, light off,
// wait `frequency` seconds. It starts with the light on, at the moment of ToOn. ToOff stops the
// blinking and turns the light off, even when it was not blinking. The flashlight is the World's
// sq::Flashlight service; without one nothing lights (one warning). Before its first frame it
// asks for the camera permission when it is not granted, and does not wait for the answer.
// Main thread only.

#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

namespace sq {
class Flashlight;
}

class FlashLightSwitch : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  // Seconds of each light-on phase and of each light-off phase (a half period, not a rate).
  float frequency = 0;

  // Stops any blinking and starts it again from a light-on phase.
  void ToOn() override;
  // Stops blinking and turns the light off.
  void ToOff() override;
  // Sets `frequency`; a running blink keeps its phase in progress and uses the new value from
  // its next wait on.
  void SetFrequency(float value) { frequency = value; }
  // Restarts the rhythm from a light-on phase.
  void RestartFlashLight() { ToOn(); }

 protected:
  void OnStart() override;

 private:
  sq::Routine Blink();
  void StopBlinking();
  sq::Flashlight* Light();

  sq::RoutineHandle blinkingRoutine_;
  bool toldNoFlashlight_ = false;
};
