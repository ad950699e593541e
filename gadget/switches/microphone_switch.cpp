/*
 * Passes a recording from the shared recorder to the audio source. ToOn silences the source and
 * starts recording; ToOff stops it under a free file name, and the recorder's callback leads to
 * ClipLoaded, which plays the clip.
 */
#include "gadget/switches/microphone_switch.h"

#include <filesystem>

#include "engine/app/app_services.h"
#include "packages/recorder/microphone_recorder.h"

void MicrophoneSwitch::OnStart() {
  if (!audioSource) audioSource = GetComponent<sq::AudioSource>();
  // Called for its side effect: the recorder exists before the first ToOn needs it.
  Recorder();
}

sq::MicrophoneRecorder& MicrophoneSwitch::Recorder() {
  if (sq::MicrophoneRecorder* shared = sq::MicrophoneRecorder::Instance()) return *shared;
  return sq::MicrophoneRecorder::AddTo(Object());
}

void MicrophoneSwitch::ToOn() {
  TraceSwitch(*this, "ToOn");
  if (audioSource) audioSource->Stop();
  Recorder().StartRecording(kMaxRecordSeconds);
}

void MicrophoneSwitch::ToOff() {
  TraceSwitch(*this, "ToOff");
  // The callback may run after this switch is destroyed, so it holds a reference it can test
  // instead of a bare `this`.
  const sq::Ref<MicrophoneSwitch> self(this);
  Recorder().StopRecording(CheckFileName("Microphone_record"),
                           [self](sq::ClipPtr clip, std::string name) {
                             if (self) self->ClipLoaded(std::move(clip), name);
                           });
}

std::string MicrophoneSwitch::CheckFileName(const std::string& input) {
  auto* services = GetWorld().Service<sq::AppServices>();
  if (!services) return input;
  const std::filesystem::path& dir = services->PersistentDataPath();
  const auto taken = [&dir](const std::string& name) {
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing, so a name that cannot
    // be checked counts as free.
    return std::filesystem::exists(dir / (name + ".wav"), ec);
  };
  const auto numbered = [&input](int n) { return input + " (" + std::to_string(n) + ")"; };
  // With no files this gives `input`; with only `input.wav`, `input (1)`; with `input (1).wav`
  // present the count goes on from 2.
  if (!taken(numbered(1))) return taken(input) ? numbered(1) : input;
  int n = 2;
  while (taken(numbered(n))) ++n;
  return numbered(n);
}

void MicrophoneSwitch::ClipLoaded(sq::ClipPtr myClip, const std::string& clipName) {
  if (clipName.empty() || !audioSource) return;
  audioSource->SetClip(std::move(myClip));
  audioSource->Play();
}
