#pragma once
// CaptureSource: where the microphone recorder gets its sound from.
//
// The recorder uses the World's CaptureSource service when one is set (tests set a
// ScriptedCapture), else the microphone of the World's Audio service (SDL capture). Main thread
// only.

#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/time/clock.h"

namespace sq {

class Microphone;

class CaptureSource {
 public:
  virtual ~CaptureSource() = default;
  // Starts recording, keeping at most `maxSeconds`; false when there is no microphone.
  virtual bool Start(float maxSeconds) = 0;
  // Called every frame while recording, to move captured sound into the recording.
  virtual void Poll() {}
  // Ends the recording and returns it as a clip named `clipName`; nullptr when not recording.
  virtual ClipPtr Stop(const std::string& clipName) = 0;
  virtual bool IsRecording() const = 0;
};

// The engine's SDL microphone.
class MicrophoneCapture final : public CaptureSource {
 public:
  explicit MicrophoneCapture(Microphone& microphone) : microphone_(microphone) {}
  bool Start(float maxSeconds) override;
  void Poll() override;
  ClipPtr Stop(const std::string& clipName) override;
  bool IsRecording() const override;

 private:
  Microphone& microphone_;
};

// A microphone for tests: while recording it "hears" `signal(frame)` (mono, frame counted from
// the start of the recording), one frame per 1/sampleRate of real time on the given clock, up
// to the maximum length. With `available` false it behaves as a machine without a microphone.
class ScriptedCapture final : public CaptureSource {
 public:
  struct Desc {
    int sampleRate = 8000;
    std::function<float(long long frame)> signal = [](long long) { return 0.25f; };
    bool available = true;
  };
  ScriptedCapture(const FrameClock& clock, Desc desc) : clock_(clock), desc_(std::move(desc)) {}

  bool Start(float maxSeconds) override;
  ClipPtr Stop(const std::string& clipName) override;
  bool IsRecording() const override { return recording_; }

 private:
  const FrameClock& clock_;
  Desc desc_;
  bool recording_ = false;
  double startedAt_ = 0;
  float maxSeconds_ = 0;
};

}  // namespace sq
