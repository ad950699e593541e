#pragma once
// FramePacer: keeps a real-time loop at or below a frame rate. Where the display paces the
// frames (vsync) the frames take their period anyway and the pacer never waits; where it does
// not (no vsync, a virtual display), the pacer sleeps out the rest of each period instead of
// letting the loop spin. Main thread only.

#include <chrono>
#include <functional>

namespace sq {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Sleeper = std::function<void(Clock::time_point until)>;

  // period: the shortest time from one frame's start to the next one's (0: no cap).
  explicit FramePacer(Clock::duration period, Sleeper sleeper = DefaultSleeper());

  // Called when a frame has ended, with the time now: waits (through the sleeper) until the
  // next frame is due. A frame that ran late starts the schedule afresh, so a stall is not made
  // up by frames that follow it without a pause.
  void EndFrame(Clock::time_point now);

  Clock::duration Period() const { return period_; }
  static Sleeper DefaultSleeper();

 private:
  Clock::duration period_;
  Sleeper sleeper_;
  bool started_ = false;
  Clock::time_point due_{};
};

// The period of the display's refresh (SDL's desktop mode of the first display), 60 Hz where
// SDL does not know it.
std::chrono::steady_clock::duration DisplayFramePeriod();

}  // namespace sq
