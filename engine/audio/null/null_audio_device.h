#pragma once
// The null audio device: no sound card; it mixes on the main thread as the game clock advances,
// so playback, its end and the mixed levels are deterministic. Tests and headless runs use it,
// and the game falls back to it when no real device can be opened.
//
// Each Update(seconds) plays exactly the frames between the previous total and the new total
// time (rounded to whole frames), so a clip of length L stops playing in the first frame whose
// accumulated time reaches L.

#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_device.h"

namespace sq {

namespace detail {
class Mixer;
}

class NullAudioDevice final : public AudioDevice {
 public:
  explicit NullAudioDevice(int sampleRate = 48000);
  ~NullAudioDevice() override;

  std::string_view Name() const override { return "null"; }
  int SampleRate() const override { return sampleRate_; }
  VoiceId Play(ClipPtr clip, const VoiceParams& params) override;
  void SetParams(VoiceId voice, const VoiceParams& params) override;
  void Stop(VoiceId voice) override;
  void StopAll() override;
  bool IsPlaying(VoiceId voice) const override;
  void Update(double realSeconds) override;

  // A voice that is playing now.
  struct VoiceInfo {
    VoiceId id = 0;
    ClipPtr clip;
    VoiceParams params;
    double seconds = 0;  // position in the clip
  };
  std::vector<VoiceInfo> Voices() const;
  std::optional<VoiceInfo> Voice(VoiceId voice) const;

  // Every Play call, in order, with the parameters it started with.
  struct PlayRecord {
    VoiceId id = 0;
    ClipPtr clip;
    VoiceParams params;
    double atSeconds = 0;  // device time of the call
  };
  const std::vector<PlayRecord>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  // Root mean square of each output channel over the frames of the last Update (0 when it
  // played no frames).
  struct Levels {
    double left = 0;
    double right = 0;
  };
  Levels LastLevels() const { return lastLevels_; }
  // Total seconds played so far.
  double Seconds() const;

 private:
  int sampleRate_;
  std::unique_ptr<detail::Mixer> mixer_;
  std::vector<PlayRecord> played_;
  std::vector<float> scratch_;
  Levels lastLevels_;
  double totalSeconds_ = 0;
  std::int64_t totalFrames_ = 0;
  VoiceId lastId_ = 0;
};

}  // namespace sq
