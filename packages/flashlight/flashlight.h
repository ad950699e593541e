#pragma once
// Flashlight: the device's camera torch, switched on and off at once.
//
// The game reaches it as a World service (World::Service<sq::Flashlight>()): the desktop build
// installs a ScreenTorch (screen_torch.h) that shows the torch as a glow on the screen; tests
// install a RecordingFlashlight. Main thread only.

#include <vector>

#include "engine/time/clock.h"

namespace sq {

class Flashlight {
 public:
  virtual ~Flashlight() = default;
  virtual void On() = 0;
  virtual void Off() = 0;
  virtual bool IsOn() const = 0;
};

// Remembers every call with the game time it came at (0 without a clock).
class RecordingFlashlight final : public Flashlight {
 public:
  struct Call {
    bool on;
    double time;  // scaled game seconds
    bool operator==(const Call&) const = default;
  };

  explicit RecordingFlashlight(const FrameClock* clock = nullptr) : clock_(clock) {}

  void On() override { Add(true); }
  void Off() override { Add(false); }
  bool IsOn() const override { return on_; }

  const std::vector<Call>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 private:
  void Add(bool on) {
    on_ = on;
    calls_.push_back({on, clock_ ? clock_->Time() : 0.0});
  }

  const FrameClock* clock_;
  std::vector<Call> calls_;
  bool on_ = false;
};

}  // namespace sq
