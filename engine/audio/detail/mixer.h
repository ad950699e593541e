#pragma once
// The mixer shared by the audio devices: voices that read clips at their own rate into a stereo
// float output. Single-threaded: the SDL device runs it on the audio thread, the null device
// on the main thread. Nothing here allocates once the voice list has its capacity, except when
// more voices play at once than ever before.

#include <vector>

#include "engine/audio/audio_device.h"

namespace sq::detail {

struct MixCommand {
  enum class Kind { Play, Params, Stop, StopAll };
  Kind kind = Kind::Play;
  VoiceId id = 0;
  ClipPtr clip;  // Play only
  VoiceParams params;
};

class Mixer {
 public:
  explicit Mixer(int outputRate);

  // Applies one command. A stopped voice's clip is moved into `retired`, so that the owner can
  // release it off the audio thread.
  void Apply(MixCommand&& command, std::vector<ClipPtr>& retired);

  // Overwrites `out` with `frames` stereo frames (left, right interleaved), clipped to [-1, 1].
  // Voices that reach the end of a non-looping clip are removed: their ids are appended to
  // `ended`, their clips moved into `retired`.
  void Render(float* out, int frames, std::vector<VoiceId>& ended, std::vector<ClipPtr>& retired);

  struct Voice {
    VoiceId id = 0;
    ClipPtr clip;
    VoiceParams params;
    double position = 0;  // in clip frames, fractional
  };
  const std::vector<Voice>& Voices() const { return voices_; }
  const Voice* Find(VoiceId id) const;
  int OutputRate() const { return outputRate_; }

 private:
  // Mixes one voice into out; returns false when it ended.
  bool MixVoice(Voice& v, float* out, int frames);

  int outputRate_;
  std::vector<Voice> voices_;
};

// Clamps to [lo, hi]; NaN becomes `fallback`.
float ClampOr(float value, float lo, float hi, float fallback);

}  // namespace sq::detail
