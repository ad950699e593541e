/*
 * Keeps a source's settings and at most one voice on the World's audio device. Setters store the
 * clamped value first and then push the whole parameter set to the voice, if one is current. The
 * device is looked up again at each use and compared with the one that started the voice, because
 * a voice id means something only on its own device.
 */
#include "engine/audio/audio_source.h"

#include <atomic>

#include "engine/audio/audio.h"
#include "engine/audio/detail/mixer.h"
#include "engine/log/log.h"

namespace sq {

namespace {

AudioSourceSettings Clamped(AudioSourceSettings s) {
  s.volume = detail::ClampOr(s.volume, 0, 1, 0);
  s.pan = detail::ClampOr(s.pan, -1, 1, 0);
  return s;
}

}  // namespace

AudioSource::AudioSource(AudioSourceSettings settings) : s_(Clamped(std::move(settings))) {}

// Null when the World has no Audio service, so each caller checks the result.
AudioDevice* AudioSource::Device() const {
  Audio* audio = GetWorld().Service<Audio>();
  return audio ? &audio->Device() : nullptr;
}

void AudioSource::SetClip(ClipPtr clip) {
  s_.clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
  s_.volume = detail::ClampOr(volume, 0, 1, 0);
  PushParams();
}

void AudioSource::SetPan(float pan) {
  s_.pan = detail::ClampOr(pan, -1, 1, 0);
  PushParams();
}

void AudioSource::SetMute(bool mute) {
  s_.mute = mute;
  PushParams();
}

void AudioSource::SetLoop(bool loop) {
  s_.loop = loop;
  PushParams();
}

void AudioSource::ApplySettings(const AudioSourceSettings& settings) {
  s_ = Clamped(settings);
  PushParams();
}

// Does nothing while no voice is held; the stored settings then take effect at the next Play.
void AudioSource::PushParams() {
  if (voice_ == 0) return;
  AudioDevice* device = Device();
  if (device && device == voiceDevice_)
    device->SetParams(voice_, {s_.volume, s_.pan, s_.mute, s_.loop});
}

void AudioSource::Play() {
  // Runs before the checks below, so a Play without a clip still ends the current playback.
  Stop();
  if (!s_.clip || !IsActiveAndEnabled()) return;
  AudioDevice* device = Device();
  if (!device) {
    // Headless tools run without audio; say so once, not on every sound.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
      Log::Warning("AudioSource on '{0}': the World has no Audio service, nothing plays",
                   Object().Name());
    return;
  }
  voice_ = device->Play(s_.clip, {s_.volume, s_.pan, s_.mute, s_.loop});
  voiceDevice_ = voice_ ? device : nullptr;
}

void AudioSource::Stop() {
  if (voice_ == 0) return;
  AudioDevice* device = Device();
  // voiceDevice_ is only compared, never dereferenced. If the World's device has changed, the
  // voice is simply forgotten.
  if (device && device == voiceDevice_) device->Stop(voice_);
  voice_ = 0;
  voiceDevice_ = nullptr;
}

bool AudioSource::IsPlaying() const {
  // voice_ stays set after a clip runs out by itself, so a non-zero id is not enough and the
  // device has to be asked.
  if (voice_ == 0) return false;
  AudioDevice* device = Device();
  return device && device == voiceDevice_ && device->IsPlaying(voice_);
}

void AudioSource::OnEnable() {
  if (s_.playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

}  // namespace sq
