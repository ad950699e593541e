#include "tools/sounds/sounds.h"

#include "tools/common/replace_file.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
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

// Scales to the peak (full scale 1) and rounds to 16 bits.
Sound Finish(const std::vector<double>& x, double target = kPeak) {
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  Sound s;
  s.samples.reserve(x.size());
  const double gain = peak > 0.0 ? target / peak : 0.0;
  for (double v : x)
    s.samples.push_back(static_cast<std::int16_t>(std::clamp(std::lround(v * gain * 32767.0), -32767L, 32767L)));
  return s;
}

std::vector<double> Samples(double seconds) {
  return std::vector<double>(static_cast<std::size_t>(seconds * kSoundRate + 0.5));
}

// A soft plucked tone: sine with a little second harmonic, quick attack, exponential decay,
// faded to exactly zero by `length` seconds.
double Pluck(double t, double freq, double length) {
  if (t < 0.0 || t >= length) return 0.0;
  const double ph = 2.0 * kPi * freq * t;
  return (std::sin(ph) + 0.25 * std::sin(2.0 * ph)) * Envelope(t, length, 0.006, 0.4 * length) *
         std::exp(-t / (0.3 * length));
}

// A loop of n samples from a signal of n + fade samples: the first `fade` samples cross-fade
// into the signal's run-on past n, so the last sample leads into the first without a seam.
std::vector<double> Seamless(const std::vector<double>& x, std::size_t n) {
  const std::size_t fade = x.size() - n;
  std::vector<double> y(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  for (std::size_t i = 0; i < fade; ++i) {
    const double k = 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(fade));
    y[i] = x[i] * k + x[n + i] * (1.0 - k);
  }
  return y;
}

// Soft radio static: noise through a band around 2.5 kHz.
class Static {
 public:
  explicit Static(std::uint32_t seed) : noise_(seed) {}
  double Next() { return band_.Process(noise_.Next(), 2500.0, 0.7); }

 private:
  Noise noise_;
  BandPass band_;
};

// A small speaker's band: a gentle high-pass at 250 Hz and a low-pass at 3.2 kHz.
class SmallSpeaker {
 public:
  double Process(double in) {
    const double low = below_.Process(in);
    return top_.Process(in - low);
  }

 private:
  OnePoleLowPass below_{250.0};
  OnePoleLowPass top_{3200.0};
};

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

Sound MakeKeyDownSound() {
  constexpr double kLength = 0.09;
  std::vector<double> x = Samples(kLength);
  Noise noise(0xC11Cu);
  BandPass band;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double ping = std::sin(2.0 * kPi * 2200.0 * t) * std::exp(-t / 0.012);
    const double burst = band.Process(noise.Next(), 4200.0, 1.2) * std::exp(-t / 0.006);
    const double body = std::sin(2.0 * kPi * 420.0 * t) * std::exp(-t / 0.02);
    x[i] = (0.6 * ping + 1.4 * burst + 0.5 * body) * Envelope(t, kLength, 0.0008, 0.04);
  }
  return Finish(x);
}

Sound MakeKeyUpSound() {
  constexpr double kLength = 0.07;
  std::vector<double> x = Samples(kLength);
  Noise noise(0xC1ACu);
  BandPass band;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double ping = std::sin(2.0 * kPi * 1500.0 * t) * std::exp(-t / 0.008);
    const double burst = band.Process(noise.Next(), 2600.0, 1.0) * std::exp(-t / 0.005);
    x[i] = (0.5 * ping + 1.2 * burst) * Envelope(t, kLength, 0.0008, 0.035);
  }
  return Finish(x, kPeak * 0.7079);  // -9 dBFS
}

Sound MakeSlideSound() {
  constexpr double kLength = 0.2;
  std::vector<double> x = Samples(kLength);
  Noise noise(0x511DEu);
  BandPass band, tickBand;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double u = t / kLength;
    const double swish = band.Process(noise.Next(), 900.0 * std::pow(4.0, u), 2.5) *
                         Envelope(t, 0.16, 0.03, 0.08);
    const double tt = t - 0.15;
    const double tick = tt < 0.0 ? 0.0
                                  : tickBand.Process(noise.Next(), 3500.0, 1.5) * std::exp(-tt / 0.006) +
                                        0.4 * std::sin(2.0 * kPi * 1800.0 * tt) * std::exp(-tt / 0.01);
    x[i] = (0.8 * swish + tick) * Envelope(t, kLength, 0.01, 0.04);
  }
  return Finish(x);
}

Sound MakeBeepSound() {
  constexpr double kLength = 0.16;
  std::vector<double> x = Samples(kLength);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double first = t < 0.07 ? std::sin(2.0 * kPi * 880.0 * t) * Envelope(t, 0.07, 0.004, 0.02) : 0.0;
    const double tt = t - 0.07;
    const double second = tt >= 0.0 ? std::sin(2.0 * kPi * 1320.0 * tt) * Envelope(tt, 0.09, 0.004, 0.06) : 0.0;
    x[i] = first + 0.85 * second;
  }
  return Finish(x);
}

Sound MakeHumSound() {
  constexpr double kLength = 2.0, kFade = 0.1;
  std::vector<double> x = Samples(kLength + kFade);
  Static hiss(0x4A11u);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double swell = 0.85 + 0.15 * std::sin(2.0 * kPi * 1.5 * t);
    double hum = 0.0;
    for (int h = 1; h <= 5; ++h) hum += std::sin(2.0 * kPi * 100.0 * h * t + 0.7 * h) / (h * h);
    x[i] = 0.6 * hum * swell + 0.35 * hiss.Next() * (0.8 + 0.2 * std::sin(2.0 * kPi * 7.0 * t));
  }
  return Finish(Seamless(x, Samples(kLength).size()));
}

Sound MakeStationSound(int station) {
  struct Tune {
    double beat;                // seconds a note
    std::array<double, 12> hz;  // the notes of one loop, 0 = rest
  };
  // Three loops of 3 s each (the beat times the twelve notes, twice over for the quick one).
  static constexpr std::array<Tune, 3> kTunes{{
      {0.25, {523.25, 659.25, 783.99, 1046.5, 783.99, 659.25, 523.25, 659.25, 783.99, 659.25, 587.33, 0}},
      {0.25, {220.0, 261.63, 329.63, 261.63, 246.94, 293.66, 392.0, 293.66, 220.0, 261.63, 329.63, 440.0}},
      {0.125, {587.33, 659.25, 783.99, 880.0, 783.99, 659.25, 587.33, 0, 880.0, 1046.5, 880.0, 783.99}},
  }};
  const Tune& tune = kTunes[static_cast<std::size_t>(std::clamp(station, 1, 3) - 1)];
  constexpr double kLength = 3.0, kFade = 0.05;
  std::vector<double> x = Samples(kLength + kFade);
  Static hiss(0x57A7u + static_cast<std::uint32_t>(station));
  SmallSpeaker speaker;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    double music = 0.0;
    // The note sounding now and the one before it (its tail), both wrapped round the loop.
    const auto at = static_cast<int>(t / tune.beat);
    for (int k = at - 1; k <= at; ++k) {
      if (k < 0) continue;
      const double hz = tune.hz[static_cast<std::size_t>(k % static_cast<int>(tune.hz.size()))];
      if (hz > 0.0) music += Pluck(t - k * tune.beat, hz, 2.0 * tune.beat);
    }
    x[i] = speaker.Process(music) + 0.05 * hiss.Next();
  }
  return Finish(Seamless(x, Samples(kLength).size()));
}

Sound MakeMenuMusic() {
  constexpr double kBeat = 0.6, kBar = 4 * kBeat, kLength = 4 * kBar;
  constexpr int kRate = kMusicRate;
  const auto n = static_cast<std::size_t>(kLength * kRate + 0.5);
  std::vector<double> x(n, 0.0);
  auto hz = [](int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
  // Adds voice(t) for t in [0, length) from `start`, wrapping round the end of the loop.
  auto add = [&](double start, double length, auto voice) {
    const auto first = static_cast<std::size_t>(start * kRate + 0.5);
    const auto count = static_cast<std::size_t>(length * kRate);
    for (std::size_t k = 0; k < count; ++k)
      x[(first + k) % n] += voice(static_cast<double>(k) / kRate);
  };
  struct Bar {
    int bass;
    std::array<int, 3> chord;
    std::array<int, 8> tune;  // eighth notes, 0 = rest
  };
  static constexpr std::array<Bar, 4> kBars{{
      {48, {60, 64, 67}, {76, 0, 79, 76, 72, 0, 74, 76}},
      {45, {57, 60, 64}, {72, 0, 76, 72, 69, 0, 71, 72}},
      {41, {57, 60, 65}, {69, 0, 72, 77, 76, 0, 74, 72}},
      {43, {55, 59, 62}, {71, 0, 74, 79, 77, 76, 74, 0}},
  }};
  for (std::size_t b = 0; b < kBars.size(); ++b) {
    const Bar& bar = kBars[b];
    const double at = static_cast<double>(b) * kBar;
    // The pad swells in and out over its bar and a little past it, into the next chord.
    constexpr double kPadLength = kBar + 0.4;
    for (int note : bar.chord)
      for (double detune : {0.998, 1.002})
        add(at, kPadLength, [f = hz(note) * detune](double t) {
          return 0.05 * std::sin(2.0 * kPi * f * t) * Envelope(t, kPadLength, 0.5, 0.9);
        });
    for (double beat : {0.0, 2.0})
      add(at + beat * kBeat, 1.1, [f = hz(bar.bass)](double t) {
        return 0.35 * std::sin(2.0 * kPi * f * t) * Envelope(t, 1.1, 0.01, 0.5) * std::exp(-t / 0.5);
      });
    for (std::size_t k = 0; k < bar.tune.size(); ++k) {
      if (bar.tune[k] == 0) continue;
      add(at + static_cast<double>(k) * kBeat / 2, 1.2, [f = hz(bar.tune[k])](double t) {
        const double ph = 2.0 * kPi * f * t;
        return 0.3 * (std::sin(ph) + 0.2 * std::sin(2.0 * ph) + 0.06 * std::sin(4.0 * ph)) *
               Envelope(t, 1.2, 0.004, 0.5) * std::exp(-t / 0.35);
      });
    }
  }
  Sound s = Finish(x, kPeak / std::sqrt(2.0));
  s.rate = kRate;
  return s;
}

std::vector<NamedSound> MusicSounds() {
  return {{"menu_loop.wav", MakeMenuMusic}};
}

std::vector<NamedSound> SoftToySounds() {
  return {{"press.wav", MakePressSound}, {"release.wav", MakeReleaseSound}};
}

std::vector<NamedSound> GadgetSounds() {
  return {{"key_down.wav", MakeKeyDownSound},
          {"key_up.wav", MakeKeyUpSound},
          {"slide.wav", MakeSlideSound},
          {"beep.wav", MakeBeepSound},
          {"hum.wav", MakeHumSound},
          {"station_1.wav", [] { return MakeStationSound(1); }},
          {"station_2.wav", [] { return MakeStationSound(2); }},
          {"station_3.wav", [] { return MakeStationSound(3); }}};
}

std::string WriteWav(const Sound& sound, const std::filesystem::path& path) {
  return ReplaceFile(path, "WAV file", [&](const std::filesystem::path& temp) {
    SF_INFO info{};
    info.samplerate = sound.rate;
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
