#pragma once
// Audio clips: immutable sample data shared between the game, the mixer and the audio thread.
//
//   sq::AudioClipResult r = sq::LoadAudioClip("assets/sounds/press.wav");
//   if (!r.Ok()) sq::Log::Error("{0}", r.error);
//
// Samples are 32-bit floats in [-1, 1], interleaved by channel (frame 0 channel 0, frame 0
// channel 1, ...). A clip never changes after it is made, so the audio thread may read it while
// the main thread holds it; share it as a ClipPtr.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sq {

class AudioClip {
 public:
  // Use MakeAudioClip or LoadAudioClip; the constructor trusts its arguments.
  AudioClip(std::string name, std::vector<float> samples, int channels, int sampleRate);

  // File stem for loaded clips, the given name for made ones.
  const std::string& Name() const { return name_; }
  int Channels() const { return channels_; }
  // Frames per second.
  int SampleRate() const { return sampleRate_; }
  // Number of frames (one sample of every channel).
  std::int64_t Frames() const { return frames_; }
  // Length in seconds: Frames() / SampleRate().
  float Length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }
  std::span<const float> Samples() const { return samples_; }
  // Sample of `channel` in `frame`; both in range.
  float Sample(std::int64_t frame, int channel) const {
    return samples_[static_cast<std::size_t>(frame * channels_ + channel)];
  }

 private:
  std::string name_;
  std::vector<float> samples_;
  int channels_;
  int sampleRate_;
  std::int64_t frames_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

struct AudioClipResult {
  ClipPtr clip;
  std::string error;  // empty on success; names the file (or the clip) and the problem
  bool Ok() const { return error.empty() && clip != nullptr; }
};

// A clip from samples in memory (tools synthesise sounds this way). Refused: channels outside
// 1..8, a sample rate outside 1..768000, a sample count that is not a multiple of channels, or
// a sample that is not finite.
AudioClipResult MakeAudioClip(std::string name, std::vector<float> samples, int channels,
                              int sampleRate);

// Reads a WAV, OGG (Vorbis or Opus) or FLAC file through libsndfile, whatever its sample format.
// A missing, unreadable, empty or malformed file gives an error naming the file.
AudioClipResult LoadAudioClip(const std::filesystem::path& path);

enum class WavEncoding { Pcm16, Float32 };
// Whether WriteWav may replace a file already at the path.
enum class WavReplace { Yes, No };

// Writes `clip` as a WAV file. The data goes to a temporary file beside `path` that is moved to
// `path` only once complete and synced, so a failure never leaves a partial file at `path`.
// With WavReplace::No an existing file at `path` is never touched (the write fails instead),
// even when another writer creates it at the same moment. Returns "" on success, else one line
// naming the file and the problem. Samples outside [-1, 1] are clipped for Pcm16.
std::string WriteWav(const std::filesystem::path& path, const AudioClip& clip,
                     WavEncoding encoding = WavEncoding::Pcm16,
                     WavReplace replace = WavReplace::Yes);

}  // namespace sq
