// The effects end to end: the lightning arc drawn and decaying to nothing, the frame-rate overlay
// shown with F3, and the template loader, in the rendered pixels of the shipped scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/lightning_arc.h"
#include "effects/test.h"
#include "engine/app/app.h"
#include "engine/assets/scenes.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "softbody/squeezer_opt.h"
#include "tests/e2e/headless_app.h"
#include "tests/e2e/pixels.h"

namespace {

// Each test gets a fresh app from SetUp, loads or builds a scene, advances it in fixed steps of
// 1/60 second and then judges the result. Two tests count bright pixels in rectangles of the frame
// read back from the renderer, and the third looks at the spawned object and the captured log.
// Nothing moves between calls to Frames or Press, so the frame counts in the tests are exact spans
// of game time.
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr double kDt = 1.0 / 60.0;

using e2e::CountPixels;

class EffectsScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    app_ = e2e::HeadlessApp("Squish e2e", kWidth, kHeight, &error);
    // A skip in SetUp keeps the test body from running, so the tests use app_ without a null
    // check.
    if (!app_) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_->Step(kDt);
  }
  // Steps one frame after the key goes down so that the scene reacts to it; that frame counts
  // towards any wait that follows.
  void Press(sq::Key key) {
    app_->GetInput().KeyPress(key);
    Frames(1);
  }
  sq::Image Frame() { return app_->GetRenderer().ReadFrame(); }

  // Declared before app_, so the capture is already open when SetUp creates the app and is closed
  // only after the app is gone.
  sq::ScopedLogCapture log_;
  std::unique_ptr<sq::App> app_;
};

TEST_F(EffectsScenes, TheArcIsDrawnDecaysToNothingOnSpaceAndComesBackOnR) {
  ASSERT_NE(app_->Scenes().LoadScene("scenes/effects.json"), nullptr);
  Frames(10);
  // The spark's end of the arc against the dark sky, right of the track.
  auto arcPixels = [&] {
    return CountPixels(Frame(), 395, 140, 470, 205,
                       [](sq::Color4 c) { return c.r + c.g + c.b > 1.5f; });
  };
  const int drawn = arcPixels();
  EXPECT_GT(drawn, 40) << "a bright arc over the sky";
  Press(sq::Key::Space);
  // With the frame inside Press this is five frames, about 0.08 seconds into the decay.
  Frames(4);
  EXPECT_GT(arcPixels(), 0) << "the end point's part goes last";
  Frames(90);
  EXPECT_EQ(arcPixels(), 0) << "decayed to nothing";
  const auto* arc = app_->GetWorld().CurrentScene().FindComponent<LightningArc>();
  ASSERT_NE(arc, nullptr);
  // An empty picture alone would not show that the repeated call behind the arc has stopped too.
  EXPECT_FALSE(arc->IsInvoking("RandomizeLine"));
  Press(sq::Key::R);
  Frames(2);
  EXPECT_GT(arcPixels(), 40) << "back after R";
}

TEST_F(EffectsScenes, F3ShowsTheFrameRateInTheTopBand) {
  ASSERT_NE(app_->Scenes().LoadScene("scenes/play.json"), nullptr);
  Frames(5);
  // Right of the Previous button, inside the 19-pixel band of a 960-pixel-high screen.
  auto white = [&] {
    return CountPixels(Frame(), 95, 0, 170, 19,
                       [](sq::Color4 c) { return c.r > 0.97f && c.g > 0.97f && c.b > 0.97f; });
  };
  // The zero also proves that the scene itself has nothing near white here, so later counts come
  // from the overlay.
  EXPECT_EQ(white(), 0) << "hidden at first";
  Press(sq::Key::F3);
  Frames(2);
  EXPECT_GT(white(), 15) << "white text in the band";
  EXPECT_EQ(CountPixels(Frame(), 95, 24, 170, 40,
                        [](sq::Color4 c) { return c.r > 0.97f && c.g > 0.97f && c.b > 0.97f; }),
            0)
      << "and nothing below it";
  Press(sq::Key::F3);
  EXPECT_EQ(white(), 0) << "F3 again hides it";
}

TEST_F(EffectsScenes, TestShowsTheStrawberryFromItsResourcePath) {
  sq::Scene& scene = app_->GetWorld().ReplaceScene("Loader");
  // The leading :: is needed: inside a fixture derived from ::testing::Test, plain Test names the
  // gtest class.
  auto& loader = scene.CreateObject("Loader").AddComponent<::Test>();
  Frames(1);
  ASSERT_NE(loader.Instance(), nullptr) << "loaded \"" << loader.path << "\"";
  EXPECT_EQ(loader.Instance()->Name(), "Strawberry");
  EXPECT_NE(loader.Instance()->GetComponent<Squeezer::SqueezerOpt>(), nullptr);

  auto& missing = scene.CreateObject("Missing").AddComponent<::Test>();
  // Set before the next frame, because the loader above had its toy from the default path after a
  // single frame.
  missing.path = "Squeezer Items/No Such Toy";
  Frames(1);
  EXPECT_EQ(missing.Instance(), nullptr);
  bool logged = false;
  for (const sq::LogLine& line : log_.Lines())
    logged = logged || (line.level == sq::LogLevel::Error &&
                        line.message.find("No Such Toy") != std::string::npos);
  EXPECT_TRUE(logged) << "the failed load is logged with its path";
}

}  // namespace
