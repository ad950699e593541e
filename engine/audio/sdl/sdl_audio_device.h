#pragma once
// The SDL audio device: our mixer runs in SDL's audio callback on SDL's audio thread.
//
// Main-thread calls queue commands that the callback picks up at its next buffer; the callback
// only ever try-locks the hand-over, so the main thread never stalls it. Voices that end are
// reported back and read by Update.

#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

namespace sq {

struct SdlAudioDesc {
  int sampleRate = 48000;  // asked; the device may run at another rate (clips are resampled)
  int bufferFrames = 1024;
};

class SdlAudioDevice final : public AudioDevice {
 public:
  // Opens SDL's default output device (SDL_AUDIODRIVER picks the driver); nullptr on failure,
  // with the reason in `error`.
  static std::unique_ptr<SdlAudioDevice> Open(const SdlAudioDesc& desc, std::string* error);
  ~SdlAudioDevice() override;

  std::string_view Name() const override;
  int SampleRate() const override;
  VoiceId Play(ClipPtr clip, const VoiceParams& params) override;
  void SetParams(VoiceId voice, const VoiceParams& params) override;
  void Stop(VoiceId voice) override;
  void StopAll() override;
  bool IsPlaying(VoiceId voice) const override;
  void Update(double realSeconds) override;

  struct Impl;

 private:
  explicit SdlAudioDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sq
