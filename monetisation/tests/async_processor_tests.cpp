/*
 * Checks when a processor runs delayed actions and what becomes of them, by stepping a sq::World
 * by hand in frames of kFrame seconds. The table test builds a fresh world for each case and
 * compares the frame its action ran in, while the other two tests use the fixture's world and
 * component. Results come from captured locals and from the count of running routines, so a
 * routine that never ends is noticed even if its action did nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/scene/ref.h"
#include "monetisation/async_processor.h"

namespace {

// Frames of 1/8 s; frame numbers count from 1, the first frame after DoWithDelay.
constexpr double kFrame = 0.125;

class AsyncProcessorTest : public ::testing::Test {
 protected:
  // Declaration order matters: object is made in world's scene and processor is added to object,
  // each by its initialiser.
  sq::World world;
  sq::SceneObject& object = world.CurrentScene().CreateObject("AsyncProcessor");
  AsyncProcessor& processor = object.AddComponent<AsyncProcessor>();
};

TEST_F(AsyncProcessorTest, RunsAtOnceOrOnTheFirstFrameTheDelayHasPassedInGameTime) {
  struct Case {
    const char* what;
    float delay;
    int heldFrames;  // frames at time scale 0 before time runs
    int ranAt;       // 0: inside the call
  };
  const Case cases[] = {
      {"no delay", 0, 0, 0},
      {"a negative delay", -1, 0, 0},
      {"half a second", 0.5f, 0, 4},
      {"between frames: the next frame after", 0.3f, 0, 3},
      {"time scale 0 holds it", 0.5f, 10, 14},
      {"time scale 0 and no delay", 0, 10, 0},
  };
  for (const Case& c : cases) {
    sq::World w;
    auto& p = w.CurrentScene().CreateObject("AsyncProcessor").AddComponent<AsyncProcessor>();
    // The action copies frame into ranAt when it runs, so 0 means inside DoWithDelay and -1 means
    // not yet.
    int frame = 0, ranAt = -1;
    if (c.heldFrames > 0) w.Time().SetTimeScale(0);
    p.DoWithDelay([&] { ranAt = frame; }, c.delay);
    // Half a second is 4 frames of 0.125 s. For 0.3 s, two frames give only 0.25 s, so the action
    // waits for the third.
    for (frame = 1; frame <= 30 && ranAt < 0; ++frame) {
      // Time runs again just before frame heldFrames + 1 is stepped, so 10 held frames and a
      // 4-frame delay give frame 14.
      if (frame == c.heldFrames + 1) w.Time().SetTimeScale(1);
      w.Step(kFrame);
    }
    EXPECT_EQ(ranAt, c.ranAt) << c.what;
  }
}

TEST_F(AsyncProcessorTest, PendingActionsRunInTheOrderTheirDelaysEnd) {
  std::vector<std::string> ran;
  processor.DoWithDelay([&] { ran.push_back("late"); }, 0.5f);
  processor.DoWithDelay([&] { ran.push_back("early"); }, 0.25f);
  processor.DoWithDelay({}, 0.25f);
  processor.DoWithDelay([&] { ran.push_back("now"); }, 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
  for (int i = 0; i < 4; ++i) world.Step(kFrame);
  EXPECT_EQ(ran, (std::vector<std::string>{"now", "early", "late"}));
  EXPECT_EQ(world.Routines().RunningCount(), 0u) << "an empty action's routine ends too";
}

TEST_F(AsyncProcessorTest, DestroyingItsObjectDropsPendingActionsAndHostedRoutines) {
  int actions = 0, routineSteps = 0;
  processor.DoWithDelay([&] { ++actions; }, 0.5f);
  // A plain service's routine, hosted on the processor.
  processor.StartRoutine([](int& steps) -> sq::Routine {
    // The counter is a parameter, not a capture: the lambda object is a temporary, and a captured
    // reference would be gone once the routine resumes.
    for (;;) {
      ++steps;
      co_await sq::NextFrame{};
    }
  }(routineSteps));
  EXPECT_EQ(routineSteps, 1) << "a hosted routine's first step runs at once";
  world.Step(kFrame);
  EXPECT_EQ(routineSteps, 2);
  EXPECT_EQ(world.Routines().RunningCount(), 2u);
  world.CurrentScene().Destroy(object);
  // With the frame above this makes 5 frames, or 0.625 s, so the 0.5 s action would have run had
  // it survived.
  for (int i = 0; i < 4; ++i) world.Step(kFrame);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(routineSteps, 3) << "its last step ran in the frame of the destroy, before it";
  EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

}  // namespace
