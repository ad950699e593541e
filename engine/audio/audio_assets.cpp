/*
 * Makes audio usable from asset files: it sets the default loader that turns a file into a clip,
 * and describes the component's fields and callable methods to the type registry. Each field pairs
 * a codec, which parses the JSON, with a small setter that writes into an AudioSourceSettings. The
 * setters bypass the component's own methods, so the range limits are applied again here.
 */
#include "engine/audio/audio_assets.h"

#include "engine/assets/registry.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/detail/clip_io.h"
#include "engine/audio/detail/mixer.h"

namespace sq {

// Reads the fields of AudioSource straight into its settings (before the component is created,
// so no playback needs updating).
struct AudioSourceFields {
  template <typename F>
  using Setter = void (*)(AudioSourceSettings&, F);

  // Builds the type-erased reader for one field. F has to be named at each call because it cannot
  // be deduced from a lambda; the lambda converts to the plain function pointer Setter<F> only as
  // long as it captures nothing.
  template <typename F>
  static std::function<void(const nlohmann::json&, AudioSourceSettings*, FieldReader&)> Reader(
      Setter<F> set) {
    return [set](const nlohmann::json& j, AudioSourceSettings* s, FieldReader& r) {
      F value{};
      FieldCodec<F>::Read(j, value, r);
      // The settings pointer may be null. The value has then still gone through the codec with r,
      // but nothing is stored.
      if (s) set(*s, std::move(value));
    };
  }

  static void Register(TypeRegistry& registry) {
    ComponentType<AudioSource>(registry, "AudioSource")
        .Field<AudioSourceSettings>(
            "clip", FieldCodec<ClipPtr>::TypeName(),
            Reader<ClipPtr>([](AudioSourceSettings& s, ClipPtr c) { s.clip = std::move(c); }),
            &AudioSource::s_)
        .Field<AudioSourceSettings>("volume", "a number from 0 to 1",
                                    Reader<float>([](AudioSourceSettings& s, float v) {
                                      // Same limits as SetVolume: 1.5 becomes 1, -2 becomes 0, and
                                      // NaN becomes 0, which is silence.
                                      s.volume = detail::ClampOr(v, 0, 1, 0);
                                    }),
                                    &AudioSource::s_)
        .Field<AudioSourceSettings>("pan", "a number from -1 to 1",
                                    Reader<float>([](AudioSourceSettings& s, float v) {
                                      // NaN falls back to the centre here, not to one of the ends.
                                      s.pan = detail::ClampOr(v, -1, 1, 0);
                                    }),
                                    &AudioSource::s_)
        .Field<AudioSourceSettings>(
            "mute", "a bool", Reader<bool>([](AudioSourceSettings& s, bool v) { s.mute = v; }),
            &AudioSource::s_)
        .Field<AudioSourceSettings>(
            "loop", "a bool", Reader<bool>([](AudioSourceSettings& s, bool v) { s.loop = v; }),
            &AudioSource::s_)
        .Field<AudioSourceSettings>(
            "playOnAwake", "a bool",
            Reader<bool>([](AudioSourceSettings& s, bool v) { s.playOnAwake = v; }),
            &AudioSource::s_)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("SetMute", &AudioSource::SetMute)
        .Method("SetLoop", &AudioSource::SetLoop)
        .Method("SetVolume", &AudioSource::SetVolume)
        .Method("SetPan", &AudioSource::SetPan);
  }
};

void RegisterAudioTypes(TypeRegistry& registry) {
  AssetDatabase::SetDefaultLoader<AudioClip>([](const AssetLoadRequest& r) {
    std::string problem;
    ClipPtr clip = detail::ReadClipFile(r.file, &problem);
    // On failure the loader reports the reason through the request and still returns, handing back
    // a null pointer.
    if (!clip) r.Fail(problem);
    // Clips have no mutators; the database hands out non-const pointers only.
    return std::const_pointer_cast<AudioClip>(clip);
  });
  AudioSourceFields::Register(registry);
}

}  // namespace sq
