#pragma once
// Microphone capture through SDL's default recording device.
//
// Start opens the device and records until Stop, keeping at most the given number of seconds
// (later input is dropped and the device paused). Poll moves the captured samples off SDL's
// queue; call it every frame while recording (the Audio service does). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace sq {

struct MicrophoneDesc {
  int sampleRate = 44100;  // frames per second of the recording
  int channels = 1;
  int bufferFrames = 1024;
};

class Microphone {
 public:
  Microphone() = default;
  ~Microphone();
  Microphone(const Microphone&) = delete;
  Microphone& operator=(const Microphone&) = delete;

  // Opens the capture device and starts recording, keeping at most `maxSeconds` (> 0).
  // A recording in progress is discarded first. Returns false, with one logged error, when no
  // capture device can be opened.
  bool Start(float maxSeconds, const MicrophoneDesc& desc = {});
  // Moves captured samples into the recording.
  void Poll();
  // Stops and returns the recording as a clip named `clipName`; nullptr when not recording.
  ClipPtr Stop(std::string clipName = "Microphone");
  bool IsRecording() const { return device_ != 0; }
  // Seconds recorded so far (as of the last Poll).
  double RecordedSeconds() const;

 private:
  void Close();

  std::uint32_t device_ = 0;  // SDL_AudioDeviceID, 0 when not recording
  bool sdlInit_ = false;
  int channels_ = 1;
  int sampleRate_ = 44100;
  std::size_t maxSamples_ = 0;
  std::vector<float> samples_;
};

}  // namespace sq
