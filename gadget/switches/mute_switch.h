#pragma once
// MuteSwitch: on means muted. ToOn mutes every listed source, ToOff unmutes them; playback goes
// on either way. Main thread only.

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

class MuteSwitch : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  std::vector<sq::Ref<sq::AudioSource>> audioSources;

  void ToOn() override {
    TraceSwitch(*this, "ToOn");
    SetMute(true);
  }
  void ToOff() override {
    TraceSwitch(*this, "ToOff");
    SetMute(false);
  }

 private:
  void SetMute(bool mute);
};
