/*
 * Passes microphone calls straight to the engine's device, and fakes a recording for tests without
 * capturing anything while it runs. The fake keeps only its start time and limit, and Stop
 * generates all the samples at once from the clock time that has passed.
 */
#include "packages/recorder/capture_source.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/microphone.h"

namespace sq {

bool MicrophoneCapture::Start(float maxSeconds) { return microphone_.Start(maxSeconds); }

void MicrophoneCapture::Poll() { microphone_.Poll(); }

ClipPtr MicrophoneCapture::Stop(const std::string& clipName) { return microphone_.Stop(clipName); }

bool MicrophoneCapture::IsRecording() const { return microphone_.IsRecording(); }

bool ScriptedCapture::Start(float maxSeconds) {
  recording_ = desc_.available && maxSeconds > 0;
  startedAt_ = clock_.UnscaledTime();
  maxSeconds_ = maxSeconds;
  return recording_;
}

ClipPtr ScriptedCapture::Stop(const std::string& clipName) {
  if (!recording_) return nullptr;
  recording_ = false;
  // The held time is capped at the maximum: 2.5 s at 8000 Hz gives 20000 frames, but only 8000
  // when the maximum is 1 s.
  const double held = std::min(clock_.UnscaledTime() - startedAt_, double{maxSeconds_});
  const auto frames = static_cast<long long>(std::llround(held * desc_.sampleRate));
  std::vector<float> samples(static_cast<std::size_t>(frames));
  for (long long f = 0; f < frames; ++f) samples[static_cast<std::size_t>(f)] = desc_.signal(f);
  return std::make_shared<const AudioClip>(clipName, std::move(samples), 1, desc_.sampleRate);
}

}  // namespace sq
