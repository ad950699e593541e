#include "tools/sounds/sounds.h"

#include "tools/common/replace_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>

namespace sq::tools {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPeak = 0.5011872336;  // -6 dBFS

// xorshift32: the same noise on every machine, unlike the standard distributions.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  double Next() {  // uniform in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// A state-variable band-pass filter whose centre may move every sample.
class BandPass {
 public:
  double Process(double in, double centreHz, double q) {
    const double f = 2.0 * std::sin(kPi * std::min(centreHz, 0.2 * kSoundRate) / kSoundRate);
    const double damping = 1.0 / q;
    low_ += f * band_;
    const double high = in - low_ - damping * band_;
    band_ += f * high;
    return band_;
  }

 private:
  double low_ = 0.0, band_ = 0.0;
};

class OnePoleLowPass {
 public:
  explicit OnePoleLowPass(double cutoffHz) : a_(1.0 - std::exp(-2.0 * kPi * cutoffHz / kSoundRate)) {}
  double Process(double in) { return y_ += a_ * (in - y_); }

 private:
  double a_;
  double y_ = 0.0;
};

// Rises from 0 to 1 over `attack` seconds and falls back to exactly 0 over the last `release`
// seconds of `length`, both as raised cosines (no corners, so no clicks).
double Envelope(double t, double length, double attack, double release) {
  double e = 1.0;
  if (t < attack) e *= 0.5 - 0.5 * std::cos(kPi * t / attack);
  if (t > length - release) e *= 0.5 + 0.5 * std::cos(kPi * std::min(1.0, (t - (length - release)) / release));
  return e;
}

// Scales to the peak and rounds to 16 bits.
Sound Finish(const std::vector<double>& x) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  Sound s;
  s.samples.reserve(x.size());
  const double gain = peak > 0.0 ? kPeak / peak : 0.0;
  for (double v : x)
    s.samples.push_back(static_cast<std::int16_t>(std::clamp(std::lround(v * gain * 32767.0), -32767L, 32767L)));
  return s;
}

}  // namespace

Sound MakePressSound() {
  constexpr double kLength = 0.28;
  const auto n = static_cast<std::size_t>(kLength * kSoundRate);
  std::vector<double> x(n);
  Noise noise(0x5EEDu);
  BandPass band;
  OnePoleLowPass soften(2600.0);
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double u = t / kLength;
    // The tone glides down exponentially and carries a little second harmonic for warmth.
    const double freq = 210.0 * std::pow(95.0 / 210.0, u);
    phase += 2.0 * kPi * freq / kSoundRate;
    const double tone = (std::sin(phase) + 0.18 * std::sin(2.0 * phase)) *
                        Envelope(t, kLength, 0.012, 0.06) * std::exp(-t / 0.11);
    // The wet part: noise in a band gliding from 1.5 kHz to 320 Hz, fluttering a little.
    const double centre = 1500.0 * std::pow(320.0 / 1500.0, std::sqrt(u));
    const double flutter = 0.75 + 0.25 * std::sin(2.0 * kPi * 34.0 * t);
    const double wet = band.Process(noise.Next(), centre, 2.2) * flutter *
                       Envelope(t, kLength, 0.008, 0.09) * std::exp(-t / 0.07);
    x[i] = soften.Process(0.75 * tone + 1.6 * wet);
  }
  return Finish(x);
}

Sound MakeReleaseSound() {
  constexpr double kLength = 0.18;
  const auto n = static_cast<std::size_t>(kLength * kSoundRate);
  std::vector<double> x(n);
  Noise noise(0xB100Fu);
  BandPass band;
  OnePoleLowPass soften(5000.0);
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double u = t / kLength;
    // Rising quickly at first, then settling: the bloop of air let back in.
    const double freq = 380.0 + 380.0 * (1.0 - std::exp(-u * 4.0)) / (1.0 - std::exp(-4.0));
    phase += 2.0 * kPi * freq / kSoundRate;
    const double tone = (std::sin(phase) + 0.1 * std::sin(3.0 * phase)) *
                        Envelope(t, kLength, 0.004, 0.05) * std::exp(-t / 0.055);
    const double pop = band.Process(noise.Next(), 2400.0, 1.5) * Envelope(t, 0.03, 0.002, 0.02) *
                       (t < 0.03 ? 1.0 : 0.0);
    x[i] = soften.Process(tone + 0.35 * pop);
  }
  return Finish(x);
}

std::string WriteWav(const Sound& sound, const std::filesystem::path& path) {
  return ReplaceFile(path, "WAV file", [&](const std::filesystem::path& temp) {
    SF_INFO info{};
    info.samplerate = kSoundRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(temp.string().c_str(), SFM_WRITE, &info);
    if (!out) return false;
    sf_command(out, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const auto count = static_cast<sf_count_t>(sound.samples.size());
    const bool written = sf_write_short(out, sound.samples.data(), count) == count;
    return sf_close(out) == 0 && written;
  });
}

}  // namespace sq::tools
