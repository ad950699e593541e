#pragma once
// SoundSwitchCUP: sounds on every change of its driver, on and off alike: ToOn, ToOff and
// ToValue all play its audio source from the start, and it never stops it. The source defaults
// as SoundSwitch's does. Main thread only.

#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

class SoundSwitchCUP : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  sq::Ref<sq::AudioSource> audioSource;

  void ToOn() override {
    TraceSwitch(*this, "ToOn");
    Play();
  }
  void ToOff() override {
    TraceSwitch(*this, "ToOff");
    Play();
  }
  void ToValue(bool value) override {
    TraceSwitch(*this, "ToValue", value);
    Play();
  }

 protected:
  void OnCreate() override;

 private:
  void Play();
};
