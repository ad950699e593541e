/*
 * Paces a loop by remembering when the next frame is due and sleeping until then at each frame's
 * end.
 */
#include "engine/app/frame_pacer.h"

#include <SDL.h>

#include <thread>

namespace sq {

FramePacer::FramePacer(Clock::duration period, Sleeper sleeper)
    : period_(period), sleeper_(std::move(sleeper)) {}

FramePacer::Sleeper FramePacer::DefaultSleeper() {
  return [](Clock::time_point until) { std::this_thread::sleep_until(until); };
}

void FramePacer::EndFrame(Clock::time_point now) {
  if (period_ <= Clock::duration::zero()) return;
  if (!started_ || now >= due_) {
    // The first frame, or one that took its whole period or more: no wait.
    started_ = true;
    due_ = now + period_;
    return;
  }
  sleeper_(due_);
  // Counts from the due time, not from the wake-up, so oversleeping does not add up: with a 10 ms
  // period, due 20 becomes 30 even after waking at 21.
  due_ += period_;
}

std::chrono::steady_clock::duration DisplayFramePeriod() {
  int hz = 60;
  SDL_DisplayMode mode{};
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0 &&
      mode.refresh_rate > 0)
    hz = mode.refresh_rate;
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / hz));
}

}  // namespace sq
