/*
 * Checks routines and timed calls against a hand-driven clock, so each expected frame number can
 * be worked out on paper. Bodies append to a shared log, and the tests compare that log after each
 * simulated frame. The cases cover the kinds of wait, a time scale of zero, stopping from outside
 * and inside, and repeating calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time/routine.h"

namespace sq {
namespace {

struct Fixture : ::testing::Test {
  FrameClock clock;
  RoutineRunner runner{clock};
  std::vector<std::string> log;
  int owner = 0;

  // One frame of `dt` seconds, with the routines point after the updates.
  void Frame(double dt) {
    // The tick must come first: a routine is not due until the frame count has passed the frame in
    // which its wait began.
    clock.Tick(dt);
    runner.ResumeDue();
  }
};

Routine Steps(std::vector<std::string>& log, FrameClock& clock) {
  log.push_back("first@" + std::to_string(clock.FrameCount()));
  co_await NextFrame{};
  log.push_back("next@" + std::to_string(clock.FrameCount()));
  co_await WaitSeconds{0.5f};
  log.push_back("scaled@" + std::to_string(clock.FrameCount()));
  co_await WaitRealSeconds{0.25f};
  log.push_back("real@" + std::to_string(clock.FrameCount()));
}

TEST_F(Fixture, FirstStepRunsAtOnceThenWaitsAgainstTheClock) {
  clock.Tick(0.1);  // frame 1, the routine starts during its updates
  const RoutineHandle h = runner.Start(&owner, Steps(log, clock));
  EXPECT_EQ(log, (std::vector<std::string>{"first@1"}));
  runner.ResumeDue();  // same frame: a wait always lasts into the next frame
  EXPECT_EQ(log.size(), 1u);
  Frame(0.1);  // frame 2
  Frame(0.2);  // 3: 0.2 s of the 0.5
  Frame(0.2);  // 4: 0.4 s
  EXPECT_EQ(log.back(), "next@2");
  // The wait began in frame 2 at time 0.2, so it is due at 0.7; frames 3, 4 and 5 end at 0.4, 0.6
  // and 0.7.
  Frame(0.1);  // 5: 0.5 s reached
  EXPECT_EQ(log.back(), "scaled@5");
  clock.SetTimeScale(0);  // real seconds still pass
  // Unscaled time goes from 0.7 to 0.95, exactly the 0.25 s asked for, while scaled time stands
  // still.
  Frame(0.25);
  EXPECT_EQ(log.back(), "real@6");
  EXPECT_FALSE(runner.IsRunning(h));
  EXPECT_EQ(runner.RunningCount(), 0u);
}

TEST_F(Fixture, ScaledWaitNeverEndsAtTimeScaleZero) {
  clock.SetTimeScale(0);
  auto r = [](std::vector<std::string>& out) -> Routine {
    co_await WaitSeconds{0.1f};
    out.push_back("done");
  };
  runner.Start(&owner, r(log));
  for (int i = 0; i < 100; ++i) Frame(1.0);
  EXPECT_TRUE(log.empty());
  clock.SetTimeScale(1);
  // 0.1f is slightly more than the double 0.1, so this single frame ends the wait only thanks to
  // the tolerance in Due.
  Frame(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"done"}));
}

TEST_F(Fixture, StopByHandleAndByOwnerIncludingFromInside) {
  auto loop = [](std::vector<std::string>& out, std::string name) -> Routine {
    for (;;) {
      out.push_back(name);
      co_await NextFrame{};
    }
  };
  int other = 0;
  const RoutineHandle a = runner.Start(&owner, loop(log, "a"));
  runner.Start(&owner, loop(log, "b"));
  runner.Start(&other, loop(log, "c"));
  RoutineHandle self;
  // The captures live in the lambda object, not in the coroutine frame, so the lambda is kept in a
  // named variable that outlasts the routine.
  auto selfStop = [&]() -> Routine {
    log.push_back("s");
    co_await NextFrame{};
    runner.Stop(self);
    log.push_back("s-after-stop");  // runs to the next suspension, then ends
    co_await NextFrame{};
    log.push_back("never");
  };
  self = runner.Start(&other, selfStop());
  // Drops the output of the four first steps, which ran inside Start.
  log.clear();
  runner.Stop(a);
  Frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "c", "s-after-stop"}));
  runner.StopAll(&owner);
  log.clear();
  Frame(0.016);
  EXPECT_EQ(log, (std::vector<std::string>{"c"}));
  // Only "c" is left: "a" was stopped by handle, "b" through its owner, and the last routine
  // stopped itself.
  EXPECT_EQ(runner.RunningCount(), 1u);
}

TEST_F(Fixture, WaitUntilChecksOncePerFrame) {
  bool open = false;
  auto r = [&]() -> Routine {
    co_await WaitUntil{[&] { return open; }};
    log.push_back("open@" + std::to_string(clock.FrameCount()));
  };
  runner.Start(&owner, r());
  // The condition is checked in frame 1 and is still false, so the routine stays suspended.
  Frame(0.1);
  open = true;
  Frame(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"open@2"}));
}

TEST_F(Fixture, RepeatingTimedCallsByNameCancelledAllAtOnce) {
  int ticks = 0, once = 0;
  runner.Invoke(&owner, "Tick", [&] { ++ticks; }, 0.5f, 0.25f);
  runner.Invoke(&owner, "Once", [&] { ++once; }, 0.1f);
  EXPECT_TRUE(runner.IsInvoking(&owner, "Tick"));
  Frame(0.4);  // t=0.4: Once fires
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(runner.IsInvoking(&owner, "Once"));
  Frame(0.1);  // 0.5
  Frame(0.5);  // 1.0: 0.75 and 1.0 both due
  EXPECT_EQ(ticks, 3);
  runner.CancelInvoke(&owner);
  // Would reach 2.0 and fire four more times, at 1.25, 1.5, 1.75 and 2.0, had the cancel not
  // worked.
  Frame(1.0);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(runner.IsInvoking(&owner, "Tick"));
}

}  // namespace
}  // namespace sq
