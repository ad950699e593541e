/*
 * Applies each command to the mixer at once on the calling thread, so there is no queue and no
 * lock. Update turns elapsed time into whole frames and renders them into a scratch buffer that
 * serves just to measure levels. IsPlaying, Voices and Voice ask the mixer directly, so a voice
 * that ends inside Update is gone when Update returns.
 */
#include "engine/audio/null/null_audio_device.h"

#include <cmath>

#include "engine/audio/detail/mixer.h"

namespace sq {

NullAudioDevice::NullAudioDevice(int sampleRate)
    : sampleRate_(sampleRate > 0 ? sampleRate : 48000),
      mixer_(std::make_unique<detail::Mixer>(sampleRate_)) {}

NullAudioDevice::~NullAudioDevice() = default;

VoiceId NullAudioDevice::Play(ClipPtr clip, const VoiceParams& params) {
  if (!clip) return 0;
  const VoiceId id = ++lastId_;
  // Recorded before the mixer answers, so a clip it does not take up still leaves a record
  // although Play returns 0.
  played_.push_back(PlayRecord{id, clip, params, Seconds()});
  std::vector<ClipPtr> retired;
  mixer_->Apply({detail::MixCommand::Kind::Play, id, std::move(clip), params}, retired);
  return mixer_->Find(id) ? id : 0;
}

void NullAudioDevice::SetParams(VoiceId voice, const VoiceParams& params) {
  std::vector<ClipPtr> retired;
  mixer_->Apply({detail::MixCommand::Kind::Params, voice, nullptr, params}, retired);
}

void NullAudioDevice::Stop(VoiceId voice) {
  std::vector<ClipPtr> retired;
  mixer_->Apply({detail::MixCommand::Kind::Stop, voice, nullptr, {}}, retired);
}

void NullAudioDevice::StopAll() {
  std::vector<ClipPtr> retired;
  mixer_->Apply({detail::MixCommand::Kind::StopAll, 0, nullptr, {}}, retired);
}

bool NullAudioDevice::IsPlaying(VoiceId voice) const {
  return voice != 0 && mixer_->Find(voice) != nullptr;
}

double NullAudioDevice::Seconds() const {
  return static_cast<double>(totalFrames_) / sampleRate_;
}

void NullAudioDevice::Update(double realSeconds) {
  // Written as a negated comparison so that NaN is caught as well as zero and negative steps.
  if (!(realSeconds > 0) || !std::isfinite(realSeconds)) {
    lastLevels_ = {};
    return;
  }
  totalSeconds_ += realSeconds;
  // Rounds the running total, not the step, so fractions carry over: steps of 0.48 frames reach
  // totals of 0, 1, 1, 2, where rounding each step alone would stay at 0.
  const auto target = std::llround(totalSeconds_ * sampleRate_);
  std::int64_t remaining = target - totalFrames_;
  totalFrames_ = target;

  constexpr int kChunk = 4096;
  scratch_.resize(std::size_t{2} * kChunk);
  std::vector<VoiceId> ended;
  std::vector<ClipPtr> retired;
  double sumL = 0, sumR = 0;
  const std::int64_t count = remaining;
  while (remaining > 0) {
    const int n = static_cast<int>(std::min<std::int64_t>(remaining, kChunk));
    mixer_->Render(scratch_.data(), n, ended, retired);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      sumL += static_cast<double>(scratch_[2 * i]) * scratch_[2 * i];
      sumR += static_cast<double>(scratch_[2 * i + 1]) * scratch_[2 * i + 1];
    }
    remaining -= n;
    // totalFrames_ already holds the target, so leaving early loses no device time, and count
    // still averages over the silent frames.
    if (mixer_->Voices().empty()) break;  // the rest is silence
  }
  lastLevels_ = count > 0 ? Levels{std::sqrt(sumL / static_cast<double>(count)),
                                   std::sqrt(sumR / static_cast<double>(count))}
                          : Levels{};
}

std::vector<NullAudioDevice::VoiceInfo> NullAudioDevice::Voices() const {
  std::vector<VoiceInfo> out;
  for (const auto& v : mixer_->Voices())
    out.push_back({v.id, v.clip, v.params, v.position / v.clip->SampleRate()});
  return out;
}

std::optional<NullAudioDevice::VoiceInfo> NullAudioDevice::Voice(VoiceId voice) const {
  const detail::Mixer::Voice* v = mixer_->Find(voice);
  if (!v) return std::nullopt;
  return VoiceInfo{v->id, v->clip, v->params, v->position / v->clip->SampleRate()};
}

}  // namespace sq
