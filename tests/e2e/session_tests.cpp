// The shipped scripted sessions, each run headless through the app's own session runner and
// checked for what it shows: the toy's state at its screenshots, the log and the pixels written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/classic/squeezer.h"
#include "effects/menu_controller.h"
#include "engine/app/app.h"
#include "engine/app/session.h"
#include "engine/app/session_runner.h"
#include "engine/assets/scenes.h"
#include "engine/audio/audio.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/log/log.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "packages/di/scene_containers.h"
#include "softbody/decal_drawer.h"
#include "softbody/squeezer_opt.h"
#include "softbody/toy_switcher.h"
#include "tests/e2e/headless_app.h"
#include "tests/e2e/pixels.h"
#include "tests/e2e/session_steps.h"

namespace {

namespace fs = std::filesystem;

using e2e::Brightness;
using e2e::CountPixels;
using e2e::Difference;

// An angle in degrees as the nearest one in [-180, 180).
float Signed(float degrees) {
  // std::remainder takes away the nearest whole multiple of 360, so differences across the wrap
  // stay small: 350 gives -10 and 190 gives -170, while an exact 180 stays 180.
  return std::remainder(degrees, 360.0f);
}

// Fixture that plays one session in slices. Start loads the script and the app, RunThrough and
// RunSteps move next_ forward through the script, and between slices a test reads live state from
// the app, the captured log or the screenshots in dir_. The slices share one app, so state such as
// touches, sounds and log lines carries over from one to the next.
class Session : public ::testing::Test {
 protected:
  // Loads the shipped session `name` and its scene in a headless app.
  void Start(const std::string& name) {
    const sq::SessionParse parsed = sq::LoadSessionScript(fs::path(SQUISH_SOURCE_DIR) / "assets" /
                                                          "sessions" / (name + ".json"));
    // A failed ASSERT only returns from the function it stands in, which must return void. Callers
    // therefore wrap this helper in ASSERT_NO_FATAL_FAILURE; without it a test would run on with
    // no app after a bad script.
    ASSERT_TRUE(parsed) << parsed.error;
    script_ = *parsed.script;
    std::string error;
    app_ = e2e::HeadlessApp("Squish session " + name, script_.width, script_.height, &error);
    if (!app_) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
    dir_ = fs::path(SQUISH_SESSIONS_OUT) / name;
    // Clears the screenshots of an earlier run, so Shot cannot pick up an old picture that this
    // run failed to write.
    fs::remove_all(dir_);
    runner_ = std::make_unique<sq::SessionRunner>(*app_, dir_);
    // Scenes are wired by their installers, as `squish run` does.
    app_->SetSceneInstallation(std::make_unique<sq::di::SceneContainers>(app_->GetWorld()));
    // Must follow SetSceneInstallation, because the installers wire the scene as it loads.
    ASSERT_TRUE(sq::LoadSessionScene(*app_, script_)) << script_.scene;
  }

  // Start, then the session's first step (its first frames show the toy), and the toy shown.
  void StartOnTheToy(const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(Start(name));
    // Leaves next_ at 1, so a later RunThrough searches from the second step on.
    ASSERT_TRUE(RunSteps(1));
    auto* switcher = app_->GetWorld().CurrentScene().FindComponent<ToySwitcher>();
    ASSERT_TRUE(switcher && switcher->Current());
    // A borrowed pointer: the component belongs to the scene, so it is good only while app_ and
    // that toy live. A toy with the classic deformer has no SqueezerOpt and fails the next check;
    // such a session uses Start and finds its own component.
    toy_ = switcher->Current()->GetComponent<Squeezer::SqueezerOpt>();
    ASSERT_NE(toy_, nullptr);
  }

  // Runs the next `count` steps.
  bool RunSteps(std::size_t count) {
    // Runs steps [next_, next_ + count). The position moves on even when the run fails, so callers
    // stop on false by wrapping the call in ASSERT_TRUE.
    const sq::SessionResult& r = runner_->Run(script_, next_, count);
    next_ += count;
    if (!r.ok) ADD_FAILURE() << r.error;
    return r.ok;
  }
  // Runs the next steps up to and including the screenshot `file` (to the end when empty).
  bool RunThrough(const std::string& file = "") {
    // The search only looks forward from next_. With next_ at 1 and the screenshot at index 4 the
    // count is 4: steps 1 to 4 run and next_ becomes 5. An empty name gives all the steps left,
    // which may be 0, and never fails.
    const std::optional<std::size_t> count = e2e::StepsThrough(script_, next_, file);
    if (!count) {
      ADD_FAILURE() << "no screenshot " << file << " after step " << next_;
      return false;
    }
    return RunSteps(*count);
  }

  // Reads from disk, so the step that writes the file must have run already. Tests check Empty()
  // before they compare pictures.
  sq::Image Shot(const std::string& file) const { return sq::Image::LoadPng(dir_ / file); }

  // How far the deformed mesh is from the toy's own mesh at its farthest vertex.
  static float Dent(const Squeezer::SqueezerOpt& toy) {
    // Vertices are paired by index, so both meshes must keep the same vertex order. The result is
    // a distance in the mesh's own space, and 0 when either mesh has no vertices.
    const std::vector<sq::Vec3>& now = toy.Mesh()->Vertices();
    const std::vector<sq::Vec3>& rest = toy.SharedMesh()->Vertices();
    float most = 0;
    for (std::size_t i = 0; i < now.size() && i < rest.size(); ++i)
      most = std::max(most, (now[i] - rest[i]).Magnitude());
    return most;
  }
  // Counts the sounds of the whole session so far, not of the last slice. The cast is unchecked
  // and relies on the headless app running on the null audio device.
  std::size_t SoundsPlayed() {
    return static_cast<sq::NullAudioDevice&>(app_->GetAudio().Device()).Played().size();
  }
  // Returns the messages of exactly this level, in the order captured; higher levels are not
  // included.
  std::vector<std::string> Lines(sq::LogLevel level) const {
    std::vector<std::string> out;
    for (const sq::LogLine& l : log_.Lines())
      if (l.level == level) out.push_back(l.message);
    return out;
  }

  // Declared first, so it captures before Start creates the app and is destroyed after it. runner_
  // likewise comes after app_, so it goes while the app it was built on still exists.
  sq::ScopedLogCapture log_;
  sq::SessionScript script_;
  std::unique_ptr<sq::App> app_;
  std::unique_ptr<sq::SessionRunner> runner_;
  Squeezer::SqueezerOpt* toy_ = nullptr;
  fs::path dir_;
  // Index of the next step to run; only RunSteps changes it.
  std::size_t next_ = 0;
};

TEST_F(Session, PressAndHoldDentsAndMarksTheToyThenItComesBackToRest) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheToy("press_and_hold"));
  Squeezer::SqueezerOpt* toy = toy_;
  ASSERT_TRUE(RunThrough("held.png"));
  // Taken now because Dent reads the live mesh, which the remaining steps let spring back.
  const float held = Dent(*toy);
  EXPECT_GT(held, 0.05f);
  ASSERT_NE(toy->DecalSlot(0), nullptr) << "the mark shows";
  EXPECT_FALSE(toy->DecalSlot(0)->needToHide);
  ASSERT_TRUE(RunThrough());
  // Relative to the measured press: a held dent of 0.2 must shrink below 0.02.
  EXPECT_LT(Dent(*toy), held * 0.1f);
  const sq::Image rest = Shot("rest.png"), dented = Shot("held.png"),
                  back = Shot("back_at_rest.png");
  ASSERT_FALSE(rest.Empty() || dented.Empty() || back.Empty());
  EXPECT_GT(Difference(rest, dented, {300, 370, 14}), 0.03) << "dent and mark under the finger";
  EXPECT_LT(Difference(rest, back, {300, 370, 14}), 0.01) << "back at rest";
}

TEST_F(Session, DragAcrossDragsTheSurfaceWithoutTurningTheHeldToy) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheToy("drag_across"));
  Squeezer::SqueezerOpt* toy = toy_;
  // A copy from before the drag, compared exactly below: even a slight turn fails.
  const sq::Quat rest = toy->GetTransform().LocalRotation();
  ASSERT_TRUE(RunThrough("dragged.png"));
  EXPECT_EQ(toy->GetTouchCount(), 2);
  EXPECT_EQ(toy->GetTransform().LocalRotation(), rest) << "two fingers never turn the toy";
  EXPECT_GT(toy->GetTouchFromJob(0).currentInitDistanceMagnitude, 0.1f);
  ASSERT_TRUE(RunThrough());
  EXPECT_EQ(toy->GetTouchCount(), 0);
}

TEST_F(Session, FourFingersPressAndAFifthOnlyWarns) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheToy("four_fingers"));
  Squeezer::SqueezerOpt* toy = toy_;
  ASSERT_TRUE(RunThrough("four_held.png"));
  EXPECT_EQ(toy->GetTouchCount(), 4);
  EXPECT_EQ(SoundsPlayed(), 4u);
  EXPECT_TRUE(Lines(sq::LogLevel::Warning).empty());
  ASSERT_TRUE(RunThrough());
  // Compares the full list, so any other warning in the session fails too. The fifth finger gives
  // one warning when it goes down and one when it lifts.
  EXPECT_EQ(Lines(sq::LogLevel::Warning),
            (std::vector<std::string>{"Can't add touch with id more than 4",
                                      "Can't stop touch with id more than 4"}));
  EXPECT_EQ(toy->GetTouchCount(), 0);
  // The count includes the four presses above, so 8 leaves no room for a sound from the fifth
  // finger.
  EXPECT_EQ(SoundsPlayed(), 8u) << "four presses and four releases";
}

TEST_F(Session, ALoneFingerTurnsTheToyWithinItsLimitsAndItKeepsTheTurn) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheToy("lone_finger_turn"));
  Squeezer::SqueezerOpt* toy = toy_;
  const sq::Vec3 limit = toy->Fields().rotationAngleLimit;
  const sq::Vec3 start = toy->GetTransform().LocalEulerAngles();
  // Reads the angles anew at each call, since every slice may turn the toy.
  auto turn = [&] { return toy->GetTransform().LocalEulerAngles(); };
  ASSERT_TRUE(RunThrough("right_limit.png"));
  // Signed handles angles that wrap: from 10 to 340 the raw difference is 330, but the turn is
  // -30. The absolute value lets the same check serve both limits.
  EXPECT_NEAR(std::abs(Signed(turn().y - start.y)), limit.y, 1.0f) << "at the limit about y";
  ASSERT_TRUE(RunThrough("left_limit.png"));
  EXPECT_NEAR(std::abs(Signed(turn().y - start.y)), limit.y, 1.0f) << "at the other limit";
  ASSERT_TRUE(RunThrough("tilted.png"));
  const sq::Vec3 tilted = turn();
  EXPECT_GT(std::abs(Signed(tilted.x - start.x)), 5.0f) << "turned about x";
  ASSERT_TRUE(RunThrough());
  const sq::Vec3 end = turn();
  EXPECT_EQ(end, tilted) << "the toy keeps its turn";
  // The final angles are measured from zero, not from the starting pose, with half a degree of
  // tolerance.
  EXPECT_LE(std::abs(Signed(end.x)), limit.x + 0.5f);
  EXPECT_LE(std::abs(Signed(end.y)), limit.y + 0.5f);
  EXPECT_LE(std::abs(Signed(end.z)), limit.z + 0.5f);
}

TEST_F(Session, SlidingOffReleasesAndSlidingBackDoesNotPressAgain) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheToy("slide_off"));
  Squeezer::SqueezerOpt* toy = toy_;
  ASSERT_TRUE(RunThrough("pressed.png"));
  ASSERT_TRUE(toy->GetTouchFromJob(0).isActive);
  ASSERT_TRUE(RunThrough("slid_off.png"));
  EXPECT_FALSE(toy->GetTouchFromJob(0).isActive) << "released on the move off";
  EXPECT_EQ(SoundsPlayed(), 2u) << "press and release";
  ASSERT_TRUE(RunThrough("slid_back.png"));
  EXPECT_FALSE(toy->GetTouchFromJob(0).isActive) << "no new press";
  ASSERT_TRUE(RunThrough());
  // Still 2 at the end, so lifting a finger that was already released plays no second release
  // sound.
  EXPECT_EQ(SoundsPlayed(), 2u);
}

TEST_F(Session, TheTuningPanelChangesThePressRadiusAndResetsIt) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheToy("panel_press_radius"));
  Squeezer::SqueezerOpt* toy = toy_;
  ASSERT_TRUE(RunThrough("radius_default.png"));
  // The job holds the radius squared: 0.15 gives 0.0225, and the typed 0.3 gives 0.09. The value
  // is kept so that the reset can be compared with it exactly.
  const float radiusSqr = toy->Core().Job().radiusSqr;
  EXPECT_NEAR(radiusSqr, 0.15f * 0.15f, 1e-6f);
  ASSERT_TRUE(RunThrough("radius_wide.png"));
  EXPECT_NEAR(toy->Core().Job().radiusSqr, 0.3f * 0.3f, 1e-6f) << "0.3 typed";
  ASSERT_TRUE(RunThrough("panel_reset.png"));
  ASSERT_TRUE(RunThrough());
  EXPECT_EQ(toy->Core().Job().radiusSqr, radiusSqr) << "reset";
  const sq::Image open = Shot("panel_open.png"), closed = Shot("panel_closed.png");
  ASSERT_FALSE(open.Empty() || closed.Empty());
  EXPECT_GT(Difference(open, closed, {443, 676, 10}), 0.05) << "the panel closed";
}

TEST_F(Session, TheSandboxBoxLogsItsPointerEvents) {
  ASSERT_NO_FATAL_FAILURE(Start("sandbox"));
  ASSERT_TRUE(RunThrough("after.png"));
  // Marks how much was logged up to this point; only later lines are examined.
  const std::size_t before = Lines(sq::LogLevel::Info).size();
  ASSERT_TRUE(RunThrough());
  std::vector<std::string> box = Lines(sq::LogLevel::Info);
  box.erase(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(before));
  // rfind with position 0 can match only at the start of the line, so this drops each line without
  // the "Box: " prefix. The order of the remaining lines is checked as well.
  std::erase_if(box, [](const std::string& l) { return l.rfind("Box: ", 0) != 0; });
  EXPECT_EQ(box, (std::vector<std::string>{"Box: pointer press", "Box: pointer release",
                                           "Box: pointer click"}));
}

// Bright pixels of the arc's spark end against the dark sky of the effects scene.
TEST_F(Session, TheLightButtonMakesTheToyGlowOnADarkBackdropAndBack) {
  ASSERT_NO_FATAL_FAILURE(Start("light_button"));
  ASSERT_TRUE(RunThrough());
  const sq::Image off = Shot("light_off.png"), on = Shot("light_on.png"), again = Shot("light_off_again.png");
  ASSERT_FALSE(off.Empty() || on.Empty() || again.Empty());
  // Fixed places in the session's picture: they hold only for the window size and layout its
  // script uses. The halo lies left of the toy, on what is plain backdrop when nothing glows.
  const e2e::Patch backdrop{270, 700, 20}, toy{270, 380, 20}, halo{118, 300, 3}, button{52, 905, 6};
  EXPECT_GT(Brightness(off, backdrop), 0.7) << "a light backdrop";
  EXPECT_LT(Brightness(on, backdrop), 0.15) << "dark with the light on";
  // Compared with the same patch while the light is off, since the toy's own colour already has
  // some brightness.
  EXPECT_GT(Brightness(on, toy), Brightness(off, toy) + 0.05) << "the strawberry glows";
  const sq::Color4 glow = on.Pixel(halo.x, halo.y);
  EXPECT_GT(glow.r, on.Pixel(backdrop.x, backdrop.y).r + 0.06f)
      << "its bloom spills red onto the dark backdrop beside it";
  EXPECT_GT(Difference(off, on, button), 0.1) << "the button shows the lit bulb";
  EXPECT_LT(Difference(off, again, {270, 480, 260}), 0.01) << "all back as before";
}

// A channel sum above 1.5 means a mean above one half: white counts with 3.0, while a dark sky
// pixel of 0.1 per channel reaches only 0.3.
int ArcPixels(const sq::Image& img) {
  return CountPixels(img, 395, 140, 470, 205, [](sq::Color4 c) { return c.r + c.g + c.b > 1.5f; });
}
// Near-white pixels of the frame-rate text in the top band, right of the Previous button.
int OverlayPixels(const sq::Image& img) {
  return CountPixels(img, 95, 0, 170, 19,
                     [](sq::Color4 c) { return c.r > 0.97f && c.g > 0.97f && c.b > 0.97f; });
}
// Pale blue-white ring pixels in a square around (x, y).
int RingPixels(const sq::Image& img, int x, int y) {
  // Plain white passes these limits too, so a count means a ring only where the same square is
  // nearly empty without one; the test checks that after the release.
  return CountPixels(img, x - 30, y - 30, x + 30, y + 30,
                     [](sq::Color4 c) { return c.b > 0.85f && c.g > 0.8f && c.r > 0.75f; });
}

TEST_F(Session, TheArcIsDrawnDecaysToNothingAndComesBack) {
  ASSERT_NO_FATAL_FAILURE(Start("lightning_arc"));
  ASSERT_TRUE(RunThrough());
  const sq::Image arc = Shot("arc.png"), decaying = Shot("decaying.png"), gone = Shot("gone.png"),
                  again = Shot("again.png");
  ASSERT_FALSE(arc.Empty() || decaying.Empty() || gone.Empty() || again.Empty());
  EXPECT_GT(ArcPixels(arc), 40);
  EXPECT_LT(ArcPixels(decaying), ArcPixels(arc)) << "shorter while it decays";
  // Exactly zero, so the box must hold nothing else bright; that makes the counts above belong to
  // the arc.
  EXPECT_EQ(ArcPixels(gone), 0);
  EXPECT_GT(ArcPixels(again), 40) << "back after R";
}

TEST_F(Session, F3ShowsAndHidesTheFrameRate) {
  ASSERT_NO_FATAL_FAILURE(Start("fps_overlay"));
  ASSERT_TRUE(RunThrough());
  const sq::Image hidden = Shot("hidden.png"), shown = Shot("shown.png"),
                  again = Shot("hidden_again.png");
  ASSERT_FALSE(hidden.Empty() || shown.Empty() || again.Empty());
  EXPECT_EQ(OverlayPixels(hidden), 0);
  EXPECT_GT(OverlayPixels(shown), 15);
  EXPECT_EQ(OverlayPixels(again), 0);
}

TEST_F(Session, PressMarkersRingEachFingerWhileItPresses) {
  ASSERT_NO_FATAL_FAILURE(Start("press_markers"));
  ASSERT_TRUE(RunThrough());
  const sq::Image held = Shot("markers.png"), released = Shot("released.png");
  ASSERT_FALSE(held.Empty() || released.Empty());
  // These are the finger positions of the session script; moving a finger there means changing
  // them here.
  for (auto [x, y] : {std::pair{220, 360}, std::pair{330, 420}}) {
    EXPECT_GT(RingPixels(held, x, y), 20) << "a ring under the finger at " << x << ", " << y;
    EXPECT_LT(RingPixels(released, x, y), 5) << "gone after the release at " << x << ", " << y;
  }
}

TEST_F(Session, TheTileTrackScrollsAndASwipePagesThePanel) {
  ASSERT_NO_FATAL_FAILURE(Start("tile_track"));
  ASSERT_TRUE(RunThrough("later.png"));
  auto* menu = app_->GetWorld().CurrentScene().FindComponent<MenuController>();
  ASSERT_NE(menu, nullptr);
  // Copied before the swipe runs, because the menu's target changes in place.
  const float before = menu->Target().x;
  ASSERT_TRUE(RunThrough());
  EXPECT_LT(menu->Target().x, before) << "a swipe to the left";
  const sq::Image start = Shot("start.png"), later = Shot("later.png"), paged = Shot("page2.png");
  ASSERT_FALSE(start.Empty() || later.Empty() || paged.Empty());
  EXPECT_GT(Difference(start, later, {270, 700, 60}), 0.05) << "the tiles moved on";
  EXPECT_GT(Difference(later, paged, {405, 845, 20}), 0.1) << "the first page's card slid away";
  EXPECT_GT(Difference(later, paged, {135, 845, 20}), 0.1) << "the second page's card slid in";
}

TEST_F(Session, TheClassicJellyDentsWherePressedAndSpringsBack) {
  ASSERT_NO_FATAL_FAILURE(Start("classic_press"));
  ASSERT_TRUE(RunThrough("held.png"));
  // The session stepped to the jelly, a classic-deformer toy.
  auto* switcher = app_->GetWorld().CurrentScene().FindComponent<ToySwitcher>();
  ASSERT_TRUE(switcher && switcher->Current());
  EXPECT_EQ(switcher->Current()->Name(), "Jelly");
  // This is the classic Squeezer, not the SqueezerOpt that StartOnTheToy expects, which is why the
  // test begins with plain Start.
  auto* toy = switcher->Current()->GetComponent<Squeezer::Squeezer>();
  ASSERT_NE(toy, nullptr);
  // The same held frame without the mark: game time stopped, the drawer switched off.
  app_->GetWorld().Time().SetTimeScale(0);
  toy->decalDrawer->SetEnabled(false);
  // Steps the app directly, past the runner, so next_ stays put and the session later resumes
  // where it stopped. With the time scale at 0 the extra frame redraws the same dent, now without
  // its mark.
  app_->Step(script_.dt);
  const sq::Image dentOnly = app_->GetRenderer().ReadFrame();
  // Both switches must be put back before the session goes on, or the rest would play with time
  // stopped and no mark.
  toy->decalDrawer->SetEnabled(true);
  app_->GetWorld().Time().SetTimeScale(1);
  ASSERT_TRUE(RunThrough());

  const sq::Image rest = Shot("rest.png"), held = Shot("held.png"), back = Shot("back_at_rest.png");
  ASSERT_FALSE(rest.Empty() || held.Empty() || back.Empty());
  // Makes sure the compared spot lies on the jelly, so that the differences below are about the
  // toy and not the background.
  const sq::Color4 jelly = rest.Pixel(300, 440);
  EXPECT_GT(jelly.r, jelly.g + 0.3f) << "the red jelly under the finger";
  // The finger at (300, 440): the crater and its mark change the picture there, not on the far
  // side of the jelly.
  EXPECT_GT(Difference(rest, dentOnly, {300, 440, 20}), 0.03) << "a dent under the finger";
  // Both pictures show the same dent, so what differs between them is the mark alone.
  EXPECT_GT(Difference(dentOnly, held, {300, 440, 20}), 0.01) << "and a mark on it";
  EXPECT_LT(Difference(rest, held, {150, 300, 8}), 0.005) << "the far side is untouched";
  EXPECT_LT(Difference(rest, back, {300, 440, 20}), 0.004) << "back at rest, the mark gone";
}

}  // namespace
