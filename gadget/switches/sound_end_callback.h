#pragma once
// SoundEndCallback: raises OnAudioStop once, in the first frame in which the audio source of its
// own object, playing in the previous frame, no longer plays (whatever stopped it). A sound
// started and stopped within one frame raises nothing. Checked in OnUpdate. Main thread only.

#include "engine/assets/wired_event.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"

class SoundEndCallback : public sq::Component {
 public:
  sq::WiredEvent OnAudioStop;

 protected:
  void OnCreate() override { audioSource = GetComponent<sq::AudioSource>(); }
  void OnUpdate() override;

 private:
  sq::Ref<sq::AudioSource> audioSource;  // always the one on its own object
  bool wasPlayed = false;
};
