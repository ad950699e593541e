// The play scene end to end: the strawberry pressed by a finger through the app's own input,
// seen in the rendered pixels and heard on the null audio device.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "softbody/decal_drawer.h"
#include "softbody/squeezer_opt.h"
#include "softbody/toy_switcher.h"
#include "tests/e2e/headless_app.h"
#include "tests/e2e/pixels.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr double kDt = 1.0 / 60.0;

using e2e::Brightness;
using e2e::Difference;
using e2e::Patch;

class PlayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    app_ = e2e::HeadlessApp("Squish e2e", kWidth, kHeight, &error);
    if (!app_) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
    ASSERT_NE(app_->Scenes().LoadScene(0), nullptr) << "build index 0 is the play scene";
    Frames(3);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_->Step(kDt);
  }
  sq::Image Frame() { return app_->GetRenderer().ReadFrame(); }
  sq::NullAudioDevice& Device() {
    return static_cast<sq::NullAudioDevice&>(app_->GetAudio().Device());
  }
  Squeezer::SqueezerOpt* Toy() {
    auto* switcher = app_->GetWorld().CurrentScene().FindComponent<ToySwitcher>();
    if (!switcher || !switcher->Current()) return nullptr;
    return switcher->Current()->GetComponent<Squeezer::SqueezerOpt>();
  }

  sq::ScopedLogCapture log_;
  std::unique_ptr<sq::App> app_;
};

TEST_F(PlayScene, PressingTheStrawberryDentsItLeavesAMarkAndPlaysAPannedPressSound) {
  Squeezer::SqueezerOpt* toy = Toy();
  ASSERT_NE(toy, nullptr);
  EXPECT_EQ(toy->Object().Name(), "Strawberry");
  // The shown toy comes from the strawberry's game template, under its resource path.
  EXPECT_TRUE(app_->Assets().Load<sq::Template>("Squeezer Items/1_Red_Strawberry_Squeezed"));

  // A finger right of the strawberry's centre (pixels from the top-left, as on a phone).
  const int fx = 300, fy = 370;
  const Patch underFinger{fx, fy, 14};
  const Patch farAway{270, 530, 6};  // the strawberry's tip
  const sq::Image rest = Frame();
  ASSERT_FALSE(rest.Empty());
  const sq::Color4 restColour = rest.Pixel(fx, fy);
  EXPECT_GT(restColour.r, restColour.g + 0.2f) << "a red strawberry under the finger";

  Device().ClearPlayed();
  app_->GetInput().TouchDown(0, {float(fx), float(kHeight - fy)});
  Frames(60);  // one second: the dent at its depth, the mark at full opacity
  ASSERT_TRUE(toy->GetTouchFromJob(0).isActive);
  const sq::Image held = Frame();

  // The press sound, panned by where the finger came down: (x / width - 0.5) x stereo power 1.
  ASSERT_FALSE(Device().Played().empty());
  const sq::NullAudioDevice::PlayRecord& press = Device().Played().front();
  const auto pressClip = app_->Assets().Load<sq::AudioClip>("sounds/press.wav");
  ASSERT_TRUE(pressClip);
  EXPECT_EQ(press.clip, pressClip.asset);
  EXPECT_NEAR(press.params.pan, float(fx) / float(kWidth) - 0.5f, 1e-4f);
  EXPECT_EQ(Device().Played().size(), 1u) << "one press, one sound";

  // The same frame without the mark: game time stopped, so the mesh stays as it is, and the
  // drawer switched off.
  app_->GetWorld().Time().SetTimeScale(0);
  Frames(1);
  const sq::Image withMark = Frame();
  toy->Object().GetComponent<DecalDrawer>()->SetEnabled(false);
  Frames(1);
  const sq::Image withoutMark = Frame();

  // The surface under the finger is dented: its shading changed there, not far away.
  EXPECT_GT(Difference(rest, withoutMark, underFinger), 0.03) << "shading under the finger";
  EXPECT_LT(Difference(rest, withoutMark, farAway), 0.01) << "the tip is untouched";
  EXPECT_LT(Difference(held, withMark, underFinger), 0.01) << "a stopped clock keeps the frame";
  // The mark darkens the toy where the finger came down.
  EXPECT_LT(Brightness(withMark, {fx, fy, 6}), Brightness(withoutMark, {fx, fy, 6}) - 0.03)
      << "a mark under the finger";
  EXPECT_LT(Difference(withMark, withoutMark, farAway), 0.002) << "and only there";

  // Lifted: the release sound, panned the same way.
  app_->GetWorld().Time().SetTimeScale(1);
  app_->GetInput().TouchUp(0, {float(fx), float(kHeight - fy)});
  Frames(2);
  ASSERT_EQ(Device().Played().size(), 2u);
  const auto releaseClip = app_->Assets().Load<sq::AudioClip>("sounds/release.wav");
  EXPECT_EQ(Device().Played()[1].clip, releaseClip.asset);
}

}  // namespace
