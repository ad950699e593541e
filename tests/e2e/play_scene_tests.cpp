// The play scene end to end: the strawberry pressed by a finger through the app's own input,
// seen in the rendered pixels and heard on the null audio device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "softbody/settings_ui.h"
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
    ASSERT_NE(app_->Scenes().LoadScene("scenes/play.json"), nullptr);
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


// ---- Layout at any window shape -------------------------------------------------------------

struct WindowShape {
  const char* name;
  int width, height;
};

// The play scene with the null render device (no GL needed) in a window of the given shape.
class PlaySceneLayout : public ::testing::TestWithParam<WindowShape> {
 protected:
  void SetUp() override {
    std::string error;
    app_ = sq::App::Create({.title = "Squish layout",
                            .width = GetParam().width,
                            .height = GetParam().height,
                            .nullRender = true,
                            .nullAudio = true,
                            .memoryStorage = true,
                            .assetsRoot = std::filesystem::path(SQUISH_SOURCE_DIR) / "assets"},
                           &error);
    ASSERT_NE(app_, nullptr) << error;
    ASSERT_NE(app_->Scenes().LoadScene("scenes/play.json"), nullptr);
    Frames(3);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) app_->Step(kDt);
  }
  sq::Scene& Scene() { return app_->GetWorld().CurrentScene(); }
  sq::UiRect RectOf(const char* name) {
    const sq::SceneObject* object = Scene().Find(name);
    EXPECT_NE(object, nullptr) << name;
    return object ? object->GetComponent<sq::RectTransform>()->ScreenRect() : sq::UiRect{};
  }
  // The shown toy's drawn vertices as the main camera puts them on the screen.
  sq::UiRect ToyOnScreen() {
    const sq::Camera* camera = sq::Camera::Main(Scene());
    const ToySwitcher* switcher = Scene().FindComponent<ToySwitcher>();
    sq::UiRect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    if (!camera || !switcher || !switcher->Current()) return r;
    for (sq::MeshFilter* filter : switcher->Current()->GetComponentsInChildren<sq::MeshFilter>()) {
      const sq::Mat4 toWorld = filter->GetTransform().LocalToWorldMatrix();
      for (const sq::Vec3& v : filter->DrawnMesh()->Vertices()) {
        const sq::Vec3 s = camera->WorldToScreenPoint(toWorld.MultiplyPoint(v));
        r.min = {std::min(r.min.x, s.x), std::min(r.min.y, s.y)};
        r.max = {std::max(r.max.x, s.x), std::max(r.max.y, s.y)};
      }
    }
    return r;
  }
  static bool Overlap(const sq::UiRect& a, const sq::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }

  std::unique_ptr<sq::App> app_;
};

TEST_P(PlaySceneLayout, TheToyStaysOnScreenClearOfTheArrowsAndTheOpenPanel) {
  const float w = float(GetParam().width), h = float(GetParam().height);
  const sq::UiRect screen{{0, 0}, {w, h}};
  auto onScreen = [&](const sq::UiRect& r) {
    return r.min.x >= screen.min.x && r.min.y >= screen.min.y && r.max.x <= screen.max.x &&
           r.max.y <= screen.max.y;
  };
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "panel open" : "panel closed");
    auto* toggle = Scene().FindComponent<SettingsPanelToggle>();
    ASSERT_NE(toggle, nullptr);
    open ? toggle->Open() : toggle->Close();
    Frames(2);
    const sq::UiRect toy = ToyOnScreen();
    EXPECT_TRUE(onScreen(toy)) << toy;
    for (const char* arrow : {"Previous", "Next"}) {
      EXPECT_TRUE(onScreen(RectOf(arrow))) << arrow;
      EXPECT_FALSE(Overlap(toy, RectOf(arrow))) << arrow << " " << RectOf(arrow) << " toy " << toy;
    }
    if (!open) continue;
    const sq::UiRect panel = RectOf("Panel");
    EXPECT_FALSE(Overlap(toy, panel)) << "panel " << panel << " toy " << toy;
    for (const char* arrow : {"Previous", "Next"}) EXPECT_FALSE(Overlap(panel, RectOf(arrow))) << arrow;
    EXPECT_LT(panel.Width() * panel.Height(), 0.5f * w * h) << "the panel leaves most of the window";

    // A touch on the panel's background (between its fields and its buttons) presses nothing.
    const sq::Vec2 background{panel.Center().x, panel.min.y + panel.Height() * 0.2f};
    const auto hit = sq::UiSystem::Of(app_->GetWorld())->Raycast(background);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->Name(), "Panel") << "the background itself";
    app_->GetInput().TouchDown(0, background);
    Frames(2);
    for (auto* toy3d : Scene().FindComponents<Squeezer::SqueezerOpt>())
      EXPECT_EQ(toy3d->GetTouchCount(), 0);
    app_->GetInput().TouchUp(0, background);
    Frames(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlaySceneLayout,
                         ::testing::Values(WindowShape{"phone_portrait", 540, 960},
                                           WindowShape{"desktop_1200x1000", 1200, 1000},
                                           WindowShape{"wide_1920x1080", 1920, 1080},
                                           WindowShape{"square", 800, 800},
                                           WindowShape{"very_wide", 2000, 500},
                                           WindowShape{"very_tall", 400, 1600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(PlaySceneIdle, ALeftAloneToyDrawsNothing) {
  std::string error;
  auto app = sq::App::Create({.title = "Squish idle",
                              .width = 540,
                              .height = 960,
                              .nullRender = true,
                              .nullAudio = true,
                              .memoryStorage = true,
                              .assetsRoot = std::filesystem::path(SQUISH_SOURCE_DIR) / "assets"},
                             &error);
  ASSERT_NE(app, nullptr) << error;
  ASSERT_NE(app->Scenes().LoadScene("scenes/play.json"), nullptr);
  // Left alone from the start, and again once a press has sprung back.
  auto idle = [&](const char* when) {
    for (int i = 0; i < 5; ++i) {
      app->Step(kDt);
      EXPECT_TRUE(app->GetRenderer().Stats().unchanged) << when << ", frame " << i;
    }
  };
  for (int i = 0; i < 30; ++i) app->Step(kDt);
  idle("at rest");
  const sq::Vec2 onToy{300, 960 - 370};
  app->GetInput().TouchDown(0, onToy);
  app->Step(kDt);
  EXPECT_FALSE(app->GetRenderer().Stats().unchanged) << "a press changes the frame";
  for (int i = 0; i < 30; ++i) app->Step(kDt);
  app->GetInput().TouchUp(0, onToy);
  for (int i = 0; i < 300; ++i) app->Step(kDt);
  idle("after a press");
}

}  // namespace
