#pragma once
// Audio in asset files.
//
// - Clips load by path under the assets root (WAV, OGG, FLAC): AssetDatabase::Load<AudioClip>,
//   and a field of type ClipPtr (or a list of them) reads an asset path, null or "" for none.
// - The component type "AudioSource" with the fields clip (an asset path), volume (0..1), pan
//   (-1..1), mute, loop and playOnAwake, and the wired methods Play, Stop, SetMute(bool),
//   SetLoop(bool), SetVolume(float) and SetPan(float).
//
//   {"type": "AudioSource", "fields": {"clip": "sounds/press.wav", "volume": 0.8}}
//
// RegisterAudioTypes registers them; the program's type list calls it once at start-up.

#include <memory>
#include <string>

#include "engine/assets/fields.h"
#include "engine/audio/audio_clip.h"

namespace sq {

class TypeRegistry;

// Registers the audio types in `registry` and sets the default loader of clips.
void RegisterAudioTypes(TypeRegistry& registry);

template <>
struct FieldCodec<ClipPtr> {
  static std::string TypeName() { return "an audio clip path"; }
  static void Read(const nlohmann::json& j, ClipPtr& out, FieldReader& r) {
    const std::string path = detail::ReadPath(j, r);
    out = path.empty() ? nullptr : ClipPtr(r.Asset<AudioClip>(path));
  }
};

}  // namespace sq
