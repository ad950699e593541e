/*
 * Runs one recording at a time, from a capture source through a WAV file and back to a clip.
 * StartRecording picks the source and notes the start time, OnUpdate polls the source, and
 * StopRecording takes its clip or builds silence measured from that same start time. The clip is
 * then written and loaded back, and a failure on the way ends in a completion without a clip.
 */
#include "packages/recorder/microphone_recorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/app/app_services.h"
#include "engine/audio/audio.h"
#include "engine/log/log.h"

namespace sq {

namespace {

Ref<MicrophoneRecorder>& Shared() {
  static Ref<MicrophoneRecorder> shared;
  return shared;
}

}  // namespace

MicrophoneRecorder* MicrophoneRecorder::Instance() { return Shared().Get(); }

MicrophoneRecorder& MicrophoneRecorder::AddTo(SceneObject& object) {
  auto& recorder = object.AddComponent<MicrophoneRecorder>();
  // Replaces whatever instance was shared before, whereas OnCreate only fills an empty slot.
  Shared() = &recorder;
  return recorder;
}

void MicrophoneRecorder::OnCreate() {
  if (!Instance()) Shared() = this;
}

bool MicrophoneRecorder::IsPlainFileName(const std::string& fileName) {
  if (fileName.empty() || fileName == "." || fileName == "..") return false;
  return std::none_of(fileName.begin(), fileName.end(), [](char c) {
    // Without the cast, bytes of 0x80 and above would be negative where char is signed, and
    // accented names would be refused as control characters.
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
}

CaptureSource* MicrophoneRecorder::Source() {
  World& world = GetWorld();
  // The service is looked up for each recording, so one set later takes precedence over a
  // microphone source already made here.
  if (auto* service = world.Service<CaptureSource>()) return service;
  if (!ownSource_) {
    if (Audio* audio = world.Service<Audio>()) ownSource_ = std::make_unique<MicrophoneCapture>(audio->Microphone());
  }
  return ownSource_.get();
}

void MicrophoneRecorder::StartRecording(int maxLengthSeconds) {
  // The returned clip is dropped. This comes before the length check, so a call with a length of 0
  // still ends the recording in progress.
  if (recording_ && source_ && source_->IsRecording()) source_->Stop("discarded");
  recording_ = false;
  if (maxLengthSeconds <= 0) {
    Log::Error("MicrophoneRecorder: cannot record at most {0} seconds", maxLengthSeconds);
    return;
  }
  source_ = Source();
  bool started = false;
  if (source_) {
    ScopedLogMute mute;  // the one line below says it for every way of failing
    started = source_->Start(static_cast<float>(maxLengthSeconds));
  }
  silent_ = !started;
  if (silent_ && !toldNoMicrophone_) {
    Log::Warning("MicrophoneRecorder: no microphone could be opened; recordings hold silence");
    toldNoMicrophone_ = true;
  }
  recording_ = true;
  startedAt_ = GetWorld().Time().UnscaledTime();
  maxLength_ = maxLengthSeconds;
}

void MicrophoneRecorder::OnUpdate() {
  if (recording_ && !silent_ && source_) source_->Poll();
}

ClipPtr MicrophoneRecorder::Silence(const std::string& clipName) const {
  const double held =
      std::clamp(GetWorld().Time().UnscaledTime() - startedAt_, 0.0, static_cast<double>(maxLength_));
  const auto frames = static_cast<std::size_t>(std::llround(held * kSilenceSampleRate));
  return std::make_shared<const AudioClip>(clipName, std::vector<float>(frames, 0.0f), 1,
                                           kSilenceSampleRate);
}

void MicrophoneRecorder::StopRecording(const std::string& fileName, const Completion& done,
                                       SceneObject*) {
  const auto nothing = [&done] {
    if (done) done(nullptr, "");
  };
  if (!recording_) return nothing();
  recording_ = false;
  // The source is stopped before the name is checked, so a refused name still ends the capture.
  ClipPtr clip = silent_ || !source_ ? nullptr : source_->Stop(fileName);
  if (!clip) clip = Silence(fileName);

  if (!IsPlainFileName(fileName)) {
    Log::Error("MicrophoneRecorder: '{0}' is not a plain file name; the recording is dropped",
               fileName);
    return nothing();
  }
  auto* services = GetWorld().Service<AppServices>();
  if (!services) {
    Log::Error("MicrophoneRecorder: no data folder; the recording '{0}' is dropped", fileName);
    return nothing();
  }
  const std::filesystem::path path = services->PersistentDataPath() / (fileName + ".wav");
  if (const std::string error = WriteWav(path, *clip, WavEncoding::Pcm16, WavReplace::No);
      !error.empty()) {
    Log::Error("MicrophoneRecorder: {0}", error);
    return nothing();
  }
  // The caller gets the 16-bit samples that the file holds, not the floats that were captured.
  AudioClipResult loaded = LoadAudioClip(path);
  if (!loaded.Ok()) {
    Log::Error("MicrophoneRecorder: {0}", loaded.error);
    return nothing();
  }
  if (done) done(loaded.clip, fileName);
}

}  // namespace sq
