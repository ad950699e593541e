#include "engine/audio/sdl/sdl_audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "engine/audio/detail/mixer.h"

namespace sq {

namespace {

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA's library prints its own errors to standard error (nine lines when there is no sound
// card), before SDL reports the failure that the game logs in its own words. SDL loads ALSA at
// run time; the same library is loaded here first to turn that printing off. Without ALSA
// there is nothing to quiet, and a web page plays through the browser's Web Audio.
void QuietAlsaErrors() {
#if !defined(__EMSCRIPTEN__)
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (!set) return false;
    set(&IgnoreAlsaError);
    return true;  // the library stays loaded for SDL
  }();
  (void)done;
#endif
}

}  // namespace

struct SdlAudioDevice::Impl {
  explicit Impl(int rate) : rate(rate), mixer(rate) {
    // Capacities circulate between these vectors through the swaps below, so the callback
    // rarely allocates.
    for (auto* v : {&inbox, &work}) v->reserve(256);
    for (auto* v : {&endedOut, &endedLocal, &endedTaken}) v->reserve(256);
    for (auto* v : {&retiredOut, &retiredLocal, &retiredTaken}) v->reserve(256);
  }

  SDL_AudioDeviceID device = 0;
  int rate;
  std::string name;

  // Hand-over between the main thread and the audio callback, guarded by `mutex`. The main
  // thread locks it for a push or a swap; the callback only try-locks it.
  std::mutex mutex;
  std::vector<detail::MixCommand> inbox;
  std::vector<VoiceId> endedOut;
  std::vector<ClipPtr> retiredOut;

  // Audio thread only.
  detail::Mixer mixer;
  std::vector<detail::MixCommand> work;
  std::vector<VoiceId> endedLocal;
  std::vector<ClipPtr> retiredLocal;

  // Main thread only.
  std::unordered_set<VoiceId> playing;
  VoiceId lastId = 0;
  std::vector<VoiceId> endedTaken;
  std::vector<ClipPtr> retiredTaken;

  void Send(detail::MixCommand command) {
    std::lock_guard lock(mutex);
    inbox.push_back(std::move(command));
  }

  static void Callback(void* user, Uint8* stream, int bytes) {
    static_cast<Impl*>(user)->Mix(reinterpret_cast<float*>(stream),
                                  bytes / static_cast<int>(2 * sizeof(float)));
  }

  void Mix(float* out, int frames) {
    {
      std::unique_lock lock(mutex, std::try_to_lock);
      if (lock.owns_lock()) {
        work.swap(inbox);
        endedOut.insert(endedOut.end(), endedLocal.begin(), endedLocal.end());
        endedLocal.clear();
        for (ClipPtr& c : retiredLocal) retiredOut.push_back(std::move(c));
        retiredLocal.clear();
      }
    }
    // Commands that missed the lock wait for the next buffer.
    for (detail::MixCommand& c : work) mixer.Apply(std::move(c), retiredLocal);
    work.clear();
    mixer.Render(out, frames, endedLocal, retiredLocal);
  }
};

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(const SdlAudioDesc& desc, std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<SdlAudioDevice> {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  QuietAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("SDL audio is not available");

  auto impl = std::make_unique<Impl>(desc.sampleRate > 0 ? desc.sampleRate : 48000);
  SDL_AudioSpec want{};
  want.freq = impl->rate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(std::clamp(desc.bufferFrames, 64, 8192));
  want.callback = &Impl::Callback;
  want.userdata = impl.get();
  SDL_AudioSpec have{};
  // Float stereo always (SDL converts); the rate and buffer size may differ from the request.
  impl->device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (impl->device == 0) {
    auto r = fail("cannot open the audio output device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return r;
  }
  // The callback has not run yet (the device starts paused), so the mixer may be rebuilt here.
  if (have.freq != impl->rate) {
    impl->rate = have.freq;
    impl->mixer = detail::Mixer(have.freq);
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  impl->name = std::string("sdl:") + (driver ? driver : "unknown");
  SDL_PauseAudioDevice(impl->device, 0);
  return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(std::move(impl)));
}

SdlAudioDevice::SdlAudioDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioDevice::~SdlAudioDevice() {
  // Closing waits for a running callback to return; nothing touches the Impl afterwards.
  SDL_CloseAudioDevice(impl_->device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string_view SdlAudioDevice::Name() const {
  return impl_->name;
}
int SdlAudioDevice::SampleRate() const {
  return impl_->rate;
}

VoiceId SdlAudioDevice::Play(ClipPtr clip, const VoiceParams& params) {
  if (!clip || clip->Frames() == 0) return 0;
  const VoiceId id = ++impl_->lastId;
  impl_->playing.insert(id);
  impl_->Send({detail::MixCommand::Kind::Play, id, std::move(clip), params});
  return id;
}

void SdlAudioDevice::SetParams(VoiceId voice, const VoiceParams& params) {
  if (!impl_->playing.contains(voice)) return;
  impl_->Send({detail::MixCommand::Kind::Params, voice, nullptr, params});
}

void SdlAudioDevice::Stop(VoiceId voice) {
  if (impl_->playing.erase(voice) == 0) return;
  impl_->Send({detail::MixCommand::Kind::Stop, voice, nullptr, {}});
}

void SdlAudioDevice::StopAll() {
  impl_->playing.clear();
  impl_->Send({detail::MixCommand::Kind::StopAll, 0, nullptr, {}});
}

bool SdlAudioDevice::IsPlaying(VoiceId voice) const {
  return impl_->playing.contains(voice);
}

void SdlAudioDevice::Update(double /*realSeconds*/) {
  Impl& m = *impl_;
  {
    std::lock_guard lock(m.mutex);
    m.endedTaken.swap(m.endedOut);
    m.retiredTaken.swap(m.retiredOut);
  }
  for (VoiceId id : m.endedTaken) m.playing.erase(id);
  m.endedTaken.clear();
  m.retiredTaken.clear();  // clips released here, on the main thread
}

}  // namespace sq
