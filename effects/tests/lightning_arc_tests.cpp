// LightningArc: the points from the end to the start one spacing apart, the jitter, the decay
// and the keys that start and undo it.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/lightning_arc.h"
#include "engine/input/input.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/scene.h"

namespace {

// Checks the arc's points in a world that is stepped by hand. Ends places the two end objects and
// gives them to the arc, but the points follow only in the next Frame, so tests call the two in
// that order. The spacing table skips this and passes its points straight to SetStartEndPoints.
// The checks compare the straight points, the jittered ones and what the line renderer holds.
class Arc : public ::testing::Test {
 protected:
  void SetUp() override {
    input_.Install(world_);
    sq::Scene& scene = world_.CurrentScene();
    start_ = &scene.CreateObject("Start");
    end_ = &scene.CreateObject("End");
    sq::SceneObject& o = scene.CreateObject("Arc");
    // Placed away from the origin so that a later test can see the arc move its object there.
    o.GetTransform().SetPosition({3, 3, 3});
    line_ = &o.AddComponent<sq::LineRenderer>();
    arc_ = &o.AddComponent<LightningArc>();
    arc_->m_LineRenderer = line_;
  }
  void Ends(sq::Vec3 start, sq::Vec3 end) {
    start_->GetTransform().SetPosition(start);
    end_->GetTransform().SetPosition(end);
    arc_->m_StartPoint = start_;
    arc_->m_EndPoint = end_;
  }
  void Frame(double dt = 1.0 / 60.0) { world_.Step(dt); }
  void Press(sq::Key key, double dt = 1.0 / 60.0) {
    // The key goes in before the step, so the arc reacts to it within that same frame.
    input_.KeyPress(key);
    Frame(dt);
  }

  sq::World world_;
  sq::Input input_;
  sq::SceneObject* start_ = nullptr;
  sq::SceneObject* end_ = nullptr;
  sq::LineRenderer* line_ = nullptr;
  LightningArc* arc_ = nullptr;
};

TEST_F(Arc, PointsRunFromTheEndOneSpacingApartAndTheLastGapTakesTheRest) {
  struct Case {
    float distance, spacing;
    int points;
    float lastGap;  // between the last two points; 0: fewer than two points
  } const cases[] = {
      {10, 1, 10, 2},      // the ninth step is replaced by the start point
      {10.5f, 1, 10, 2.5f},
      {2.5f, 1, 2, 2.5f},  // a straight segment from end to start
      {1.5f, 1, 1, 0},     // the start point replaces the end
      {0.5f, 1, 0, 0},     // ends closer than a spacing: no arc
      {1, 0.005f, 100, 0.02f},  // the spacing is raised to 0.01
  };
  // The point count is the number of whole spacings that fit. For 10.5 apart at spacing 1 that is
  // 10: the end, eight steps of 1, then the start in place of the ninth step, which leaves a last
  // gap of 10.5 - 8 = 2.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " apart, spacing " << c.spacing);
    arc_->m_DistancePerSegment = c.spacing;
    arc_->SetStartEndPoints({0, 1, 0}, {c.distance, 1, 0});
    const auto& p = arc_->LinePositions();
    ASSERT_EQ(arc_->NumSegments(), c.points);
    ASSERT_EQ(static_cast<int>(p.size()), c.points);
    EXPECT_EQ(line_->PositionCount(), c.points);
    // The lower limit is written back into the field itself: 0.005 becomes 0.01, which gives 100
    // points over a distance of 1.
    EXPECT_GE(arc_->m_DistancePerSegment, LightningArc::kMinDistancePerSegment);
    EXPECT_FLOAT_EQ(arc_->NoiseDistance(), arc_->m_DistancePerSegment * 0.5f);
    // front() and back() must not be called on an empty list.
    if (c.points == 0) continue;
    EXPECT_EQ(p.back(), (sq::Vec3{0, 1, 0})) << "the start point last";
    if (c.points == 1) continue;
    EXPECT_EQ(p.front(), (sq::Vec3{c.distance, 1, 0})) << "the end point first";
    // Stops before the last gap, which takes up the remainder and is checked on its own below.
    for (int k = 1; k + 1 < c.points; ++k)
      EXPECT_NEAR(sq::Distance(p[k - 1], p[k]), arc_->m_DistancePerSegment, 1e-4f) << k;
    EXPECT_NEAR(sq::Distance(p[p.size() - 2], p.back()), c.lastGap, 1e-4f);
    EXPECT_EQ(line_->Positions(), p);
  }
}

TEST_F(Arc, InnerPointsJitterExactlyHalfASpacingOffTheLineAndTheEndsStay) {
  Ends({0, 0, 0}, {0, 0, 8});
  Frame();
  EXPECT_EQ(world_.CurrentScene().Find("Arc")->GetTransform().Position(), (sq::Vec3{0, 0, 0}))
      << "the arc's object goes to the origin";
  // The jitter is random, so the distance is checked over several rounds: the direction may change
  // but the length may not.
  for (int round = 0; round < 3; ++round) {
    arc_->RandomizeLine();
    const auto& straight = arc_->LinePositions();
    const auto& noisy = arc_->NoiseLinePositions();
    ASSERT_EQ(noisy.size(), 8u);
    EXPECT_EQ(noisy.front(), straight.front());
    EXPECT_EQ(noisy.back(), straight.back());
    for (std::size_t k = 1; k + 1 < noisy.size(); ++k)
      EXPECT_NEAR(sq::Distance(noisy[k], straight[k]), 0.5f, 1e-5f) << k;
    EXPECT_EQ(line_->Positions(), noisy);
  }
  // Two points never jitter.
  Ends({0, 0, 0}, {0, 0, 2});
  Frame();
  arc_->RandomizeLine();
  EXPECT_EQ(arc_->NoiseLinePositions(), arc_->LinePositions());
}

TEST_F(Arc, FollowsItsEndsEveryFrameAndTakesANewSpacingAtTheNextRebuild) {
  Ends({0, 0, 0}, {0, 0, 10});
  Frame();
  ASSERT_EQ(line_->PositionCount(), 10);
  end_->GetTransform().SetPosition({0, 0, 20});
  // Both the distance and the spacing double, so the count stays at 20 / 2 = 10. With the old
  // spacing the line would have 20 points.
  arc_->m_DistancePerSegment = 2;
  Frame();
  EXPECT_EQ(line_->PositionCount(), 10);
  EXPECT_EQ(arc_->LinePositions().front(), (sq::Vec3{0, 0, 20}));
  EXPECT_TRUE(arc_->IsInvoking("RandomizeLine"));
}

TEST_F(Arc, SpaceDecaysOnePointPerThirtiethOfASecondUntilEmptyAndRBringsItBack) {
  Ends({0, 0, 0}, {0, 0, 10});
  Frame();
  constexpr double kStep = 1.0 / 30.0;  // at speed 30 and spacing 1: one point a frame
  Press(sq::Key::Space, kStep);
  EXPECT_TRUE(arc_->IsDecaying());
  // The frame that sees the key already removes the first point, taking 10 down to 9.
  EXPECT_EQ(line_->PositionCount(), 9);
  for (int left = 8; left >= 0; --left) {
    Frame(kStep);
    ASSERT_EQ(line_->PositionCount(), left);
  }
  // The stored points can still be read although the count is 0. The end point comes first in the
  // list, so the points were dropped from the start's side.
  EXPECT_EQ(line_->Positions().front(), (sq::Vec3{0, 0, 10})) << "it shrank towards the end";
  EXPECT_FALSE(arc_->IsInvoking("Decay"));
  EXPECT_FALSE(arc_->IsInvoking("RandomizeLine")) << "the end of the decay stops the jitter";
  // Both ends are still set, yet a further frame must not rebuild a decayed arc; only R does that.
  Frame();
  EXPECT_EQ(line_->PositionCount(), 0) << "decayed stays empty";
  Press(sq::Key::R);
  EXPECT_FALSE(arc_->IsDecaying());
  EXPECT_EQ(line_->PositionCount(), 10);
  EXPECT_TRUE(arc_->IsInvoking("RandomizeLine"));
}

TEST_F(Arc, RWinsOverSpaceInTheSameFrame) {
  Ends({0, 0, 0}, {0, 0, 10});
  Frame();
  // Space goes in first, so the result does not come from R being the earlier key.
  input_.KeyPress(sq::Key::Space);
  input_.KeyPress(sq::Key::R);
  Frame();
  EXPECT_FALSE(arc_->IsDecaying());
  EXPECT_FALSE(arc_->IsInvoking("Decay"));
  Frame();
  // A full line after one more frame shows that the decay was cancelled and not merely put off.
  EXPECT_EQ(line_->PositionCount(), 10);
}

}  // namespace
