#pragma once
// AudioSource: a component that plays one clip through the World's Audio service.
//
// Its fields are plain values set before or after creation; a template builds a fresh source
// and sets them, so every copy of a template plays on its own. Playback starts from the first
// frame of the clip on every Play(). Disabling the component, deactivating its object or
// destroying it stops playback. Without an Audio service on the World nothing plays (one
// warning is logged, the first time in the program) and IsPlaying() is false.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/scene/scene.h"

namespace sq {

// Every serialised field of an AudioSource, with its default.
struct AudioSourceSettings {
  ClipPtr clip = nullptr;
  float volume = 1;          // [0, 1]
  float pan = 0;             // stereo pan in [-1, 1]: -1 full left, +1 full right
  bool mute = false;         // silent while true; playback goes on
  bool loop = false;         // starts over at the end of the clip
  bool playOnAwake = false;  // plays whenever the component becomes active and enabled
};

class AudioSource final : public Component {
 public:
  AudioSource() = default;
  explicit AudioSource(AudioSourceSettings settings);

  // The clip. Changing it neither starts, stops nor restarts playback: a playback in progress
  // finishes its old clip, and the next Play starts the new one.
  const ClipPtr& Clip() const { return s_.clip; }
  void SetClip(ClipPtr clip);
  // Length of the clip in seconds, 0 without one.
  float ClipLength() const { return s_.clip ? s_.clip->Length() : 0.0f; }

  float Volume() const { return s_.volume; }
  void SetVolume(float volume);  // clamped to [0, 1]
  float Pan() const { return s_.pan; }
  void SetPan(float pan);  // clamped to [-1, 1]
  bool IsMuted() const { return s_.mute; }
  void SetMute(bool mute);
  bool IsLooping() const { return s_.loop; }
  void SetLoop(bool loop);
  bool PlayOnAwake() const { return s_.playOnAwake; }
  void SetPlayOnAwake(bool play) { s_.playOnAwake = play; }

  const AudioSourceSettings& Settings() const { return s_; }
  // Sets every field at once (clamped as by the setters).
  void ApplySettings(const AudioSourceSettings& settings);

  // Plays the clip from its start, cutting short a playback in progress. Does nothing without
  // a clip, or while the component is not active and enabled.
  void Play();
  void Stop();
  // True from Play until Stop, the end of a non-looping clip, or the component's disabling.
  bool IsPlaying() const;
  // The voice of the current playback on the device, 0 when none.
  VoiceId Voice() const { return voice_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend struct AudioSourceFields;  // reads asset files into s_
  AudioDevice* Device() const;
  void PushParams();

  AudioSourceSettings s_;
  VoiceId voice_ = 0;
  AudioDevice* voiceDevice_ = nullptr;  // the device that runs voice_
};

}  // namespace sq
