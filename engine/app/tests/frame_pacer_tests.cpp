// The frame cap of the real-time loop.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/app/frame_pacer.h"

namespace sq {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

struct PaceCase {
  const char* name;
  Clock::duration period;
  std::vector<Clock::duration> frames;  // how long each frame's work takes
  std::vector<Clock::duration> waits;   // until when the pacer sleeps, from the start
};

class Pacing : public ::testing::TestWithParam<PaceCase> {};

TEST_P(Pacing, SleepsOutTheRestOfEachPeriod) {
  const PaceCase& c = GetParam();
  const Clock::time_point start{};
  std::vector<Clock::duration> waits;
  Clock::time_point now = start;
  FramePacer pacer(c.period, [&](Clock::time_point until) {
    waits.push_back(until - start);
    now = until;
  });
  for (Clock::duration work : c.frames) {
    now += work;
    pacer.EndFrame(now);
  }
  EXPECT_EQ(waits, c.waits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pacing,
    ::testing::Values(
        // Frames that take 1 ms (nothing paces the swaps): each waits for its period.
        PaceCase{"fast_frames", 10ms, {1ms, 1ms, 1ms, 1ms}, {11ms, 21ms, 31ms}},
        // Frames that take their period (vsync): no wait.
        PaceCase{"paced_by_the_display", 10ms, {10ms, 10ms, 10ms}, {}},
        // A late frame starts the schedule afresh rather than racing to catch up.
        PaceCase{"after_a_stall", 10ms, {1ms, 1ms, 40ms, 1ms}, {11ms, 61ms}},
        PaceCase{"no_cap", Clock::duration::zero(), {1ms, 1ms, 1ms}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sq
