/*
 * Mixes playing clips into one stereo block, resampling each from its own rate by linear
 * interpolation. Commands change the voice list between renders, and a render adds every voice
 * into a cleared buffer, drops those that ended and clamps the sum last. Clips of removed voices
 * are handed to the caller, never released here.
 */
#include "engine/audio/detail/mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sq {

// A stereo clip at pan 0.5 has θ ≈ 1.178: left is 0.383 · √2 ≈ 0.541, and right would be 1.307 but
// is capped at 1.
StereoGains PanGains(float pan, int clipChannels) {
  pan = detail::ClampOr(pan, -1, 1, 0);
  const double theta = (pan + 1.0) * std::numbers::pi / 4.0;
  // The far side is set to exact zero at the ends, where cos(π/2) in floating point leaves a tiny
  // remainder.
  double left = pan >= 1 ? 0.0 : std::cos(theta);
  double right = pan <= -1 ? 0.0 : std::sin(theta);
  if (clipChannels >= 2) {
    left = std::min(1.0, left * std::numbers::sqrt2);
    right = std::min(1.0, right * std::numbers::sqrt2);
  }
  return {static_cast<float>(left), static_cast<float>(right)};
}

namespace detail {

float ClampOr(float value, float lo, float hi, float fallback) {
  // std::clamp would let NaN through, since its comparisons are all false.
  if (std::isnan(value)) return fallback;
  return std::clamp(value, lo, hi);
}

Mixer::Mixer(int outputRate) : outputRate_(outputRate) {
  voices_.reserve(128);
}

const Mixer::Voice* Mixer::Find(VoiceId id) const {
  for (const Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

void Mixer::Apply(MixCommand&& c, std::vector<ClipPtr>& retired) {
  switch (c.kind) {
    case MixCommand::Kind::Play:
      // Clips without frames get no voice, so the fmod calls in MixVoice never divide by zero.
      if (c.clip && c.clip->Frames() > 0)
        voices_.push_back(Voice{c.id, std::move(c.clip), c.params, 0.0});
      break;
    case MixCommand::Kind::Params:
      for (Voice& v : voices_)
        if (v.id == c.id) v.params = c.params;
      break;
    case MixCommand::Kind::Stop:
      for (std::size_t i = 0; i < voices_.size(); ++i) {
        if (voices_[i].id != c.id) continue;
        // Moved out before the erase, which could otherwise drop the last reference and free the
        // samples on this thread.
        retired.push_back(std::move(voices_[i].clip));
        voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
      break;
    case MixCommand::Kind::StopAll:
      for (Voice& v : voices_) retired.push_back(std::move(v.clip));
      voices_.clear();
      break;
  }
}

bool Mixer::MixVoice(Voice& v, float* out, int frames) {
  const AudioClip& clip = *v.clip;
  const std::int64_t length = clip.Frames();
  const double lengthD = static_cast<double>(length);
  // Clip frames advanced per output frame: a 44100 Hz clip on a 48000 Hz output moves 0.91875 each
  // time.
  const double step = static_cast<double>(clip.SampleRate()) / outputRate_;
  const bool loop = v.params.loop;

  const float volume = ClampOr(v.params.volume, 0, 1, 0);
  const StereoGains pan = PanGains(v.params.pan, clip.Channels());
  const float gl = v.params.mute ? 0.0f : pan.left * volume;
  const float gr = v.params.mute ? 0.0f : pan.right * volume;

  if (gl == 0 && gr == 0) {
    // Silent: only the position moves.
    const double end = v.position + step * frames;
    if (end < lengthD) {
      v.position = end;
      return true;
    }
    if (!loop) return false;
    // With 100 clip frames, position 90 and step 1, a block of 256 ends at 346 and wraps to 46.
    v.position = std::fmod(end, lengthD);
    return true;
  }

  const int channels = clip.Channels();
  const int rightChannel = channels >= 2 ? 1 : 0;
  const std::span<const float> s = clip.Samples();
  double p = v.position;
  for (std::size_t i = 0, n = static_cast<std::size_t>(frames); i < n; ++i) {
    // Checked before each read, because the end can fall inside a block. fmod also copes with a
    // step longer than the whole clip.
    if (p >= lengthD) {
      if (!loop) {
        v.position = p;
        return false;
      }
      p = std::fmod(p, lengthD);
    }
    const auto f0 = static_cast<std::int64_t>(p);
    const float t = static_cast<float>(p - static_cast<double>(f0));
    std::int64_t f1 = f0 + 1;
    // The last frame has no successor: a loop blends towards frame 0 to join smoothly, while a
    // single playback holds the last value.
    if (f1 >= length) f1 = loop ? 0 : f0;
    const std::size_t a = static_cast<std::size_t>(f0 * channels);
    const std::size_t b = static_cast<std::size_t>(f1 * channels);
    const float l = s[a] + (s[b] - s[a]) * t;
    const float r = s[a + rightChannel] + (s[b + rightChannel] - s[a + rightChannel]) * t;
    out[2 * i] += l * gl;
    out[2 * i + 1] += r * gr;
    p += step;
  }
  v.position = p;
  // A voice that finishes exactly with the block is reported now, not one block later; a looping
  // one keeps its position below the length.
  if (p >= lengthD) {
    if (!loop) return false;
    v.position = std::fmod(p, lengthD);
  }
  return true;
}

void Mixer::Render(float* out, int frames, std::vector<VoiceId>& ended,
                   std::vector<ClipPtr>& retired) {
  std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames), 0.0f);
  // The index stays put after a removal, since the erase moves the next voice into slot i.
  for (std::size_t i = 0; i < voices_.size();) {
    if (MixVoice(voices_[i], out, frames)) {
      ++i;
      continue;
    }
    ended.push_back(voices_[i].id);
    retired.push_back(std::move(voices_[i].clip));
    // Voices stay in the order they started (the null device lists them so).
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Clamped only after all voices are summed: 0.8 and 0.7 together give 1.5, which becomes 1.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace detail
}  // namespace sq
