#pragma once
// MicrophoneRecorder: records the microphone and saves each recording as a WAV file in the
// app's persistent data folder, then hands it back as a clip.
//
//   MicrophoneRecorder& rec = MicrophoneRecorder::AddTo(object);   // the shared instance
//   rec.StartRecording(599);
//   ...
//   rec.StopRecording("Microphone_record", [](sq::ClipPtr clip, std::string name) { ... });
//
// Sound comes from the World's CaptureSource (capture_source.h). On a machine without a
// microphone a recording holds silence of the length it was held (real time, at most the
// maximum), and the recorder says so once in the log. Files are written next to nothing else:
// the name must be a plain file name (no folder, no "..") and an existing file is never
// replaced. The completion runs once per StopRecording, on the main thread, before
// StopRecording returns: with the clip loaded back from the file and its name, or with no clip
// and an empty name when nothing was saved (no recording in progress, a refused name, a failed
// write; the last two are logged as errors).

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene.h"
#include "packages/recorder/capture_source.h"

namespace sq {

class MicrophoneRecorder : public Component {
 public:
  using Completion = std::function<void(ClipPtr clip, std::string clipName)>;

  // Frames per second of the silent recordings made without a microphone.
  static constexpr int kSilenceSampleRate = 44100;

  // The shared instance, or nullptr: the first recorder created, or the one added by AddTo.
  static MicrophoneRecorder* Instance();
  // Adds a recorder to `object` and makes it the shared instance.
  static MicrophoneRecorder& AddTo(SceneObject& object);

  // Starts a recording of at most `maxLengthSeconds` (> 0), discarding one in progress.
  void StartRecording(int maxLengthSeconds);
  // Stops, saves the recording as `fileName` + ".wav" in the data folder, loads it back and
  // calls `done`. `target` is accepted for callers that name one; it is not used.
  void StopRecording(const std::string& fileName, const Completion& done,
                     SceneObject* target = nullptr);
  bool IsRecording() const { return recording_; }

  // Whether `fileName` may name a recording: not empty, no folder separators, not "." or
  // "..", no control characters.
  static bool IsPlainFileName(const std::string& fileName);

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  CaptureSource* Source();
  ClipPtr Silence(const std::string& clipName) const;

  std::unique_ptr<CaptureSource> ownSource_;  // the Audio microphone, when no service is set
  CaptureSource* source_ = nullptr;           // the source of the recording in progress
  bool recording_ = false;
  bool silent_ = false;  // recording without a microphone
  bool toldNoMicrophone_ = false;
  double startedAt_ = 0;  // real seconds on the World clock
  int maxLength_ = 0;
};

}  // namespace sq
