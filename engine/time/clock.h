#pragma once
// The frame clock: scaled and unscaled frame time, time scale, running totals.
//
// Tick() is called once at the very start of a frame with the real seconds since the previous
// frame; everything in that frame reads the same values. Headless runs and tests tick with a
// fixed dt, which makes them a manual clock.

#include <cstdint>

namespace sq {

class FrameClock {
 public:
  // Starts a new frame that lasted `realSeconds` (>= 0).
  void Tick(double realSeconds) {
    unscaledDeltaTime_ = static_cast<float>(realSeconds);
    deltaTime_ = static_cast<float>(realSeconds * timeScale_);
    unscaledTime_ += realSeconds;
    frameStartTime_ = time_;
    time_ += realSeconds * timeScale_;
    ++frameCount_;
  }

  // Scaled seconds since the previous frame.
  float DeltaTime() const { return deltaTime_; }
  // Real seconds since the previous frame.
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  // Scaled seconds since start.
  double Time() const { return time_; }
  // Scaled seconds since start when this frame began: Time() before its tick.
  double FrameStartTime() const { return frameStartTime_; }
  // Real seconds since start.
  double UnscaledTime() const { return unscaledTime_; }
  // Frames ticked so far; the first frame is 1.
  std::int64_t FrameCount() const { return frameCount_; }

  // Factor from real to game time; 0 pauses game time. Takes effect at the next Tick.
  float TimeScale() const { return static_cast<float>(timeScale_); }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

 private:
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  double time_ = 0;
  double frameStartTime_ = 0;
  double unscaledTime_ = 0;
  double timeScale_ = 1;
  std::int64_t frameCount_ = 0;
};

}  // namespace sq
