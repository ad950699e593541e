#pragma once
// MicrophoneSwitch: records the microphone while on and plays the recording back when it goes
// off.
//
// ToOn stops the playback and starts recording (at most 599 seconds); ToOff stops and saves the
// recording under CheckFileName("Microphone_record") in the app's data folder, and ClipLoaded
// plays it once the recorder has it back. Before its first frame it takes the audio source of
// its own object when none is set, and adds the shared microphone recorder to its own object
// when there is none. Main thread only.

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "gadget/switches/i_switch.h"

namespace sq {
class MicrophoneRecorder;
}

class MicrophoneSwitch : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  // Longest recording, in seconds.
  static constexpr int kMaxRecordSeconds = 599;

  // Plays the recording back.
  sq::Ref<sq::AudioSource> audioSource;

  void ToOn() override;
  void ToOff() override;

  // A recording name not yet taken in the data folder (no folder, no extension): `input`, then
  // `input (1)`, then `input (2)` and so on. Once `input (1).wav` exists, names continue from
  // the lowest free number of 2 or more, whether or not `input.wav` is still there.
  std::string CheckFileName(const std::string& input);
  // The recorder's completion: plays `myClip` on the audio source when `clipName` is given.
  void ClipLoaded(sq::ClipPtr myClip, const std::string& clipName);

 protected:
  void OnStart() override;

 private:
  sq::MicrophoneRecorder& Recorder();
};
