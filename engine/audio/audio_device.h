#pragma once
// The audio output device: voices that play clips through our mixer.
//
// Backends: the SDL device (engine/audio/sdl/sdl_audio_device.h) mixes on SDL's audio thread;
// the null device (engine/audio/null/null_audio_device.h) mixes on the main thread as the game
// clock advances, so tests are deterministic. Every method here is called on the main thread.

#include <cstdint>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace sq {

// Names one playback of a clip; 0 is no voice. Ids are never reused by a device.
using VoiceId = std::uint64_t;

// How a voice sounds; may change while it plays.
struct VoiceParams {
  float volume = 1;   // gain in [0, 1]; values outside are clamped when mixed
  float pan = 0;      // stereo pan: -1 full left, 0 centre, +1 full right; clamped when mixed
  bool mute = false;  // silent, but playback goes on and ends as usual
  bool loop = false;  // starts over at the end instead of ending
};

// Gains applied to a clip's channels on the left and right outputs.
struct StereoGains {
  float left = 0;
  float right = 0;
};

// The pan law, for `pan` in [-1, 1] (clamped). A mono clip is placed with constant power:
// left = cos(θ), right = sin(θ), θ = (pan + 1) · π/4, so the centre gives both sides 0.707 and
// the ends give one side 1 and the other 0. A stereo clip is balanced: each side keeps gain 1
// up to the centre and follows the same constant-power curve (scaled by √2) towards the other
// end, reaching 0 at full pan away from it. Clips with more channels play their first two.
StereoGains PanGains(float pan, int clipChannels);

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // "null", or "sdl:<driver>" for the SDL device.
  virtual std::string_view Name() const = 0;
  // Output frames per second.
  virtual int SampleRate() const = 0;

  // Starts `clip` from its first frame; returns the new voice, or 0 for no clip.
  virtual VoiceId Play(ClipPtr clip, const VoiceParams& params) = 0;
  virtual void SetParams(VoiceId voice, const VoiceParams& params) = 0;
  // Ends the voice now; unknown or finished voices are ignored.
  virtual void Stop(VoiceId voice) = 0;
  virtual void StopAll() = 0;
  // True from Play until Stop or the end of a non-looping clip.
  virtual bool IsPlaying(VoiceId voice) const = 0;

  // Once a frame, at its start, with the real seconds since the previous frame: the null
  // device plays that much audio; the SDL device collects the voices that ended.
  virtual void Update(double realSeconds) = 0;
};

}  // namespace sq
