#pragma once
// SoundSwitch: plays its audio source when on and stops it when off. Without a source set, it
// takes the one on its own object when created; with none at all each call does nothing.
// Main thread only.

#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

class SoundSwitch : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  sq::Ref<sq::AudioSource> audioSource;

  void ToOn() override;
  void ToOff() override;

 protected:
  void OnCreate() override;
};
