/*
 * Tests the easing curves on their own, then tweens moved by stepping a World, and last a runner
 * advanced by hand. The World tests cover what depends on frames, time scale and the lifetime of
 * objects; the manual ones use a plain float and a trace of completions to pin down timing and
 * order. Most use linear easing, so that expected values can be worked out from elapsed time over
 * duration.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "packages/tween/ease.h"
#include "packages/tween/tween.h"

namespace sq {
namespace {

// ---- Easing curves ---------------------------------------------------------------------------

struct EaseCase {
  Ease ease;
  // Tells the curves apart where their ends cannot, as each of them runs from 0 to 1.
  float half;  // value at t = 0.5
  bool monotonic;
};

class EaseCurve : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseCurve, RunsFromZeroToOneThroughItsMidpoint) {
  const EaseCase c = GetParam();
  EXPECT_EQ(Evaluate(c.ease, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(Evaluate(c.ease, 1.0f), 1.0f);
  EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-4f);
  EXPECT_EQ(Evaluate(c.ease, -1.0f), 0.0f);  // clamped outside [0, 1]
  EXPECT_FLOAT_EQ(Evaluate(c.ease, 2.0f), 1.0f);
  if (c.monotonic) {
    float last = 0;
    for (int i = 1; i <= 100; ++i) {
      const float v = Evaluate(c.ease, i / 100.0f);
      EXPECT_GE(v, last);
      last = v;
    }
  }
}

// The midpoints follow from the formulas: InSine gives 1 - cos(45°), about 0.29289. OutBack is
// marked as not monotonic because it climbs past 1 and then comes back.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseCurve,
    ::testing::Values(EaseCase{Ease::Linear, 0.5f, true}, EaseCase{Ease::InQuad, 0.25f, true},
                      EaseCase{Ease::OutQuad, 0.75f, true}, EaseCase{Ease::InOutQuad, 0.5f, true},
                      EaseCase{Ease::InCubic, 0.125f, true}, EaseCase{Ease::OutCubic, 0.875f, true},
                      EaseCase{Ease::InOutCubic, 0.5f, true},
                      EaseCase{Ease::InSine, 0.29289f, true},
                      EaseCase{Ease::OutSine, 0.70711f, true},
                      EaseCase{Ease::InOutSine, 0.5f, true},
                      EaseCase{Ease::OutBack, 1.08770f, false}));

TEST(Ease, TheDefaultIsAnEaseOut) {
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// ---- Tweens in a world ---------------------------------------------------------------------

// Has an alpha, like a canvas group.
class Fader : public Component, public AlphaTarget {
 public:
  float GetAlpha() const override { return alpha; }
  void SetAlpha(float a) override {
    alpha = a;
    ++writes;
  }
  float alpha = 1;
  int writes = 0;
};

// The members are built in the order they are declared, and the scene, the runner and the key all
// need the world, so it must stay first.
struct TweenWorld : ::testing::Test {
  World world;
  Scene& scene = world.CurrentScene();
  TweenRunner runner{world};
  SceneObject& key = scene.CreateObject("Key");
  ScopedLogCapture log;

  void Frame(double seconds = 0.1) { world.Step(seconds); }
  Vec3 Local() const { return key.GetTransform().LocalPosition(); }
};

TEST_F(TweenWorld, LocalMoveReachesItsEndExactlyAfterItsDurationAndCompletesOnce) {
  key.GetTransform().SetLocalPosition({0, 0.5f, 0});
  int completions = 0;
  tween::LocalMove(key.GetTransform(), {0, 0.4f, 0}, 0.3f).OnComplete([&] { ++completions; });
  Frame();
  // The default ease-out has covered 5/9 of the way after a third of the time.
  EXPECT_NEAR(Local().y, 0.5f - 0.1f * 5.0f / 9.0f, 1e-6f);
  Frame();
  EXPECT_EQ(completions, 0);
  Frame();
  // Bit equality can be demanded because the last step writes the end value itself; start plus
  // difference times share could be off by rounding.
  EXPECT_TRUE(Local().BitEquals({0, 0.4f, 0}));
  EXPECT_EQ(completions, 1);
  Frame();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(runner.ActiveCount(), 0u);
}

TEST_F(TweenWorld, WorldMoveAndScaleFollowTheParent) {
  SceneObject& parent = scene.CreateObject("Parent");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  key.SetParent(&parent, false);
  tween::Move(key.GetTransform(), {12, 4, 0}, 0.2f).SetEase(Ease::Linear);
  tween::Scale(key.GetTransform(), 0.0f, 0.2f).SetEase(Ease::Linear);
  Frame();
  // The key starts at its parent's place, (10, 0, 0), so half way to (12, 4, 0) is (11, 2, 0).
  EXPECT_EQ(key.GetTransform().Position(), (Vec3{11, 2, 0}));
  EXPECT_EQ(key.GetTransform().LocalScale(), (Vec3{0.5f, 0.5f, 0.5f}));
  Frame();
  EXPECT_EQ(key.GetTransform().Position(), (Vec3{12, 4, 0}));
  // The local position undoes the parent's offset of 10 and scale of 2: (12 - 10) / 2 = 1 and 4 /
  // 2 = 2.
  EXPECT_EQ(key.GetTransform().LocalPosition(), (Vec3{1, 2, 0}));
  EXPECT_EQ(key.GetTransform().LocalScale(), Vec3::Zero());
}

TEST_F(TweenWorld, ZeroDurationJumpsAtTheFirstAdvance) {
  int completions = 0;
  tween::Move(key.GetTransform(), {1, 2, 3}, 0.0f).OnComplete([&] { ++completions; });
  Frame();
  EXPECT_EQ(key.GetTransform().Position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenWorld, ScaledTweensHoldAtTimeScaleZeroAndUnscaledOnesRunOn) {
  Fader& curtain = key.AddComponent<Fader>();
  curtain.alpha = 0;
  world.Time().SetTimeScale(0);
  tween::LocalMove(key.GetTransform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
  tween::Fade(curtain, 1.0f, 0.5f).SetEase(Ease::Linear).SetUnscaled();
  Frame();
  Frame();
  EXPECT_EQ(Local(), Vec3::Zero());
  // Two frames of 0.1 s out of 0.5 s give 0.4, although the time scale is 0.
  EXPECT_NEAR(curtain.alpha, 0.4f, 1e-6f);
  world.Time().SetTimeScale(1);
  Frame();
  // Only the last frame counts for the scaled tween: 0.1 / 0.5 = 0.2. The frames held at scale 0
  // are not caught up.
  EXPECT_NEAR(Local().x, 0.2f, 1e-6f);
}

TEST_F(TweenWorld, ATweenDiesWithItsTargetWithoutCompleting) {
  Fader& fader = key.AddComponent<Fader>();
  bool completed = false;
  tween::Fade(fader, 0.0f, 1.0f).OnComplete([&] { completed = true; });
  Vec3 lastWritten;
  int writesAfterDeath = 0;
  bool dead = false;
  // This tween knows only two lambdas and has no target of its own, so LinkTo is what ties its
  // life to the key.
  runner
      .To([&] { return lastWritten; },
          [&](Vec3 v) {
            lastWritten = v;
            writesAfterDeath += dead ? 1 : 0;
          },
          {1, 1, 1}, 1.0f)
      .LinkTo(key);
  Frame();
  scene.Destroy(key);
  Frame();  // still advanced this frame: the object lives until the frame ends
  // Set only after the frame of the destruction, since writes during that frame are still allowed.
  dead = true;
  // Twenty frames are 2 s, twice the duration, so a tween that survived would have written and
  // completed by now.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(completed);
  EXPECT_EQ(writesAfterDeath, 0);
  EXPECT_EQ(runner.ActiveCount(), 0u);
}

TEST_F(TweenWorld, TweensStartedInOnUpdateAdvanceInThatFrame) {
  class Starter : public Component {
   protected:
    void OnUpdate() override {
      // The flag keeps later frames from starting further tweens. The expected 0.25 holds only if
      // the runner advances after OnUpdate has run, within the same step.
      if (!started_) tween::LocalMove(GetTransform(), {1, 0, 0}, 1.0f).SetEase(Ease::Linear);
      started_ = true;
    }

   private:
    bool started_ = false;
  };
  key.AddComponent<Starter>();
  Frame(0.25);
  EXPECT_NEAR(Local().x, 0.25f, 1e-6f);
}

TEST_F(TweenWorld, ALaterTweenOnTheSameTargetDoesNotStopTheFirst) {
  Tween first = tween::LocalMove(key.GetTransform(), {1, 0, 0}, 0.2f).SetEase(Ease::Linear);
  Frame();
  tween::LocalMove(key.GetTransform(), {0, 1, 0}, 0.4f).SetEase(Ease::Linear);
  Frame();  // the first sets (1, 0, 0) and ends; the second, applied later, wins this frame
  EXPECT_TRUE(first.IsComplete());
  // The second tween reads its start at its first advance, after the first has written x = 1, and
  // not when it was made at x = 0.5. A quarter of its way then takes x to 0.75.
  EXPECT_NEAR(Local().x, 1.0f - 0.25f, 1e-5f);
  EXPECT_NEAR(Local().y, 0.25f, 1e-5f);
}

TEST_F(TweenWorld, WithoutARunnerTheTweenIsRefusedWithAnError) {
  World bare;
  SceneObject& o = bare.CurrentScene().CreateObject("o");
  // Chaining OnComplete onto the refused tween must work as well, and the single log line expected
  // below shows that it adds no second error.
  Tween t = tween::LocalMove(o.GetTransform(), {1, 0, 0}, 1.0f).OnComplete([] {});
  EXPECT_FALSE(t);
  EXPECT_FALSE(t.IsActive());
  bare.Step(1);
  EXPECT_EQ(o.GetTransform().LocalPosition(), Vec3::Zero());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
}

// ---- Runner driven by hand -----------------------------------------------------------------

struct ManualRunner : ::testing::Test {
  TweenRunner runner;
  float value = 0;
  std::vector<std::string> trace;

  // Tweens the fixture's `value` linearly and records `name` on completion, so `trace` shows which
  // tweens ended and in what order.
  Tween Value(float end, float duration, const char* name) {
    return runner.To([this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear)
        .OnComplete([this, name] { trace.push_back(name); });
  }
  // The runner takes scaled and unscaled seconds separately; passing the same number makes both
  // clocks agree.
  void Advance(float s) { runner.Advance(s, s); }
};

TEST_F(ManualRunner, ASequencePlaysItsStepsOneAfterAnotherFromWhereThePreviousEnded) {
  Sequence s = runner.NewSequence();
  // "out" must read its start when its turn comes. Read here, while `value` is 0, it would run
  // from 0 to 0 and the check at 0.45 s would fail.
  s.Append(Value(1, 0.3f, "in")).Append(Value(0, 0.3f, "out"));
  s.OnComplete([&] { trace.push_back("sequence"); });
  value = 0;
  Advance(0.15f);
  EXPECT_NEAR(value, 0.5f, 1e-6f);
  Advance(0.3f);  // 0.45 s: "in" ended at 1, "out" is half way back
  EXPECT_NEAR(value, 0.5f, 1e-5f);
  EXPECT_EQ(trace, (std::vector<std::string>{"in"}));
  Advance(0.15f);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(trace, (std::vector<std::string>{"in", "out", "sequence"}));
  EXPECT_EQ(runner.ActiveCount(), 0u);
}

TEST_F(ManualRunner, SequenceTimelinePlacesJoinsInsertsIntervalsAndCallbacks) {
  Sequence s = runner.NewSequence();
  // The timeline is: "a" from 0 to 1 s, "joined" from 0 to 0.5 s beside it, a gap up to 2 s, then
  // the callback. "inserted" is placed at 0.25 s although it is added last, and with no duration
  // it ends at once.
  s.Append(Value(1, 1.0f, "a"))
      .Join(Value(1, 0.5f, "joined"))
      .AppendInterval(1.0f)
      .AppendCallback([&] { trace.push_back("callback"); })
      .Insert(0.25f, Value(1, 0.0f, "inserted"));
  s.OnComplete([&] { trace.push_back("end"); });
  const std::vector<std::pair<float, std::vector<std::string>>> expected = {
      {0.3f, {"inserted"}},
      {0.6f, {"inserted", "joined"}},
      {1.2f, {"inserted", "joined", "a"}},
      {2.1f, {"inserted", "joined", "a", "callback", "end"}},
  };
  float now = 0;
  for (const auto& [at, names] : expected) {
    // The table holds absolute times while Advance takes steps, so the difference is passed. The
    // last step, to 2.1 s, passes both the callback and the end of the sequence at 2 s.
    Advance(at - now);
    now = at;
    EXPECT_EQ(trace, names) << "at " << at;
  }
}

TEST_F(ManualRunner, ADelayedTweenReadsItsStartWhenTheDelayEnds) {
  Value(10, 1.0f, "t").SetDelay(0.5f);
  Advance(0.25f);
  EXPECT_EQ(value, 0.0f);
  value = 5;      // moved while the tween waits
  Advance(0.5f);  // 0.25 s into the tween
  // From 5, a quarter of the way to 10 is 6.25; a start read at creation would have given 2.5.
  EXPECT_NEAR(value, 5 + 5 * 0.25f, 1e-5f);
}

TEST_F(ManualRunner, KillStopsSilentlyAndCompleteJumpsToTheEnd) {
  Tween killed = Value(1, 1.0f, "killed");
  Advance(0.5f);
  killed.Kill();
  Advance(1.0f);
  // The killed tween leaves the value where it stood, at half way, rather than restoring its start
  // or jumping to its end.
  EXPECT_NEAR(value, 0.5f, 1e-6f);
  Tween completed = Value(4, 1.0f, "completed");
  // No Advance is needed: the end value and the completion both arrive within this call.
  completed.Complete();
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(trace, (std::vector<std::string>{"completed"}));
  EXPECT_FALSE(completed.IsActive());
}

TEST_F(ManualRunner, TweensMadeInACompletionStartWithTheNextAdvance) {
  Value(1, 0.1f, "first").OnComplete([&] { Value(3, 1.0f, "second"); });
  Advance(0.1f);
  EXPECT_EQ(value, 1.0f);  // the second did not move yet
  Advance(0.5f);
  // The second tween starts from the 1 that the first left, so half of its second brings it to 1 +
  // 2 * 0.5 = 2.
  EXPECT_NEAR(value, 2.0f, 1e-5f);
}

TEST_F(ManualRunner, AnAlphaTargetFadesThroughTheRunnerEvenWhenNoComponent) {
  struct Plain final : AlphaTarget {
    float GetAlpha() const override { return a; }
    void SetAlpha(float v) override { a = v; }
    float a = 1;
  } image;
  runner.Fade(image, 0.0f, 1.0f).SetEase(Ease::Linear);
  Advance(0.75f);
  EXPECT_NEAR(image.a, 0.25f, 1e-6f);
}

}  // namespace
}  // namespace sq
