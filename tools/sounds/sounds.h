#pragma once
// The toy's press and release sounds, synthesised from fixed seeds.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sq::tools {

inline constexpr int kSoundRate = 44100;  // samples a second, mono

struct Sound {
  std::vector<std::int16_t> samples;  // mono, kSoundRate a second
  double Seconds() const { return static_cast<double>(samples.size()) / kSoundRate; }
};

// A soft, low squish of 0.28 s: band-passed noise whose band glides down, over a tone gliding
// from about 210 Hz to 95 Hz; 12 ms attack, smooth fade to silence. Peak -6 dBFS.
Sound MakePressSound();
// A lighter, higher bloop of 0.18 s: a tone gliding up from about 380 Hz to 760 Hz with a faint
// airy pop at its start; 4 ms attack, smooth fade to silence. Peak -6 dBFS.
Sound MakeReleaseSound();

// Writes a 16-bit PCM WAV file through a temporary file, so a failure never leaves a partial
// file. Returns "" or one line naming the file and the problem.
std::string WriteWav(const Sound& sound, const std::filesystem::path& path);

}  // namespace sq::tools
