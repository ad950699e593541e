/*
 * Records by pulling SDL's capture queue instead of through a callback. Start opens the device and
 * works out the sample cap, Poll appends queued samples up to that cap, and Stop polls once more
 * before it builds the clip. A non-zero device_ is the recording flag, and sdlInit_ pairs a
 * successful subsystem init with one quit.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/microphone.h"
#include "engine/log/log.h"

namespace sq {

Microphone::~Microphone() {
  Close();
}

void Microphone::Close() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdlInit_ = false;
}

bool Microphone::Start(float maxSeconds, const MicrophoneDesc& desc) {
  Close();
  samples_.clear();
  // The negated comparison also refuses a NaN length.
  if (!(maxSeconds > 0) || desc.sampleRate < 1 || desc.channels < 1 || desc.channels > 8) {
    Log::Error("Microphone: cannot record {0} s at {1} Hz with {2} channels", maxSeconds,
               desc.sampleRate, desc.channels);
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Error("Microphone: SDL audio is not available ({0})", SDL_GetError());
    return false;
  }
  sdlInit_ = true;

  SDL_AudioSpec want{};
  want.freq = desc.sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = static_cast<Uint8>(desc.channels);
  want.samples = static_cast<Uint16>(std::clamp(desc.bufferFrames, 64, 8192));
  want.callback = nullptr;  // captured audio is queued by SDL and read in Poll
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts whatever the hardware delivers to this format.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (device_ == 0) {
    Log::Error("Microphone: no recording device could be opened ({0})", SDL_GetError());
    // Gives back the audio subsystem; SDL's error text is read first, before the shutdown can
    // change it.
    Close();
    return false;
  }
  channels_ = desc.channels;
  sampleRate_ = desc.sampleRate;
  // For 0.4 s at 16000 Hz this gives 6400 frames. The 1e9 limit keeps the cast to an integer
  // defined even for an infinite length.
  const double maxFrames = std::min(std::floor(double{maxSeconds} * sampleRate_), 1e9);
  maxSamples_ = static_cast<std::size_t>(maxFrames) * static_cast<std::size_t>(channels_);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Microphone::Poll() {
  if (device_ == 0) return;
  float chunk[4096];
  for (;;) {
    const Uint32 got = SDL_DequeueAudio(device_, chunk, sizeof chunk);
    if (got == 0) break;
    const std::size_t n = got / sizeof(float);
    const std::size_t room = maxSamples_ - std::min(maxSamples_, samples_.size());
    samples_.insert(samples_.end(), chunk, chunk + std::min(n, room));
    if (samples_.size() >= maxSamples_) {
      // Full: keep what we have and let the device rest until Stop.
      SDL_PauseAudioDevice(device_, 1);
      SDL_ClearQueuedAudio(device_);
      break;
    }
  }
}

ClipPtr Microphone::Stop(std::string clipName) {
  if (device_ == 0) return nullptr;
  // Must come before Close, because closing the device drops whatever is still queued.
  Poll();
  Close();
  // Whole frames only (SDL hands over whole frames, this is a guard).
  samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
  for (float& s : samples_)
    if (!std::isfinite(s)) s = 0;
  auto clip = std::make_shared<const AudioClip>(std::move(clipName), std::move(samples_), channels_,
                                                sampleRate_);
  // Puts the moved-from vector back to a known empty state, so RecordedSeconds reads 0 afterwards.
  samples_ = {};
  return clip;
}

double Microphone::RecordedSeconds() const {
  return static_cast<double>(samples_.size()) / channels_ / sampleRate_;
}

}  // namespace sq
