/*
 * Runs session scripts against a small headless scene and checks conditions, taps, waiting and
 * failure messages. The fixture builds an App without rendering or sound, a runner over it and a
 * log capture, and each test parses its steps from JSON before handing them to the runner. Pointer
 * events and a delayed message show up as log lines, so the capture serves both as evidence of
 * what was tapped and as input to the log condition. Expected frame counts show which steps cost
 * time and where a run stopped.
 */
#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/app/session.h"
#include "engine/app/session_runner.h"
#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer_event_logger.h"
#include "engine/render/camera.h"
#include "engine/storage/stored_settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace sq {
namespace {

// Logs "late" in its tenth frame.
class LateLogger final : public Component {
 protected:
  void OnUpdate() override {
    // The equality makes this fire once: frames one to nine log nothing, and later frames do not
    // repeat it.
    if (++frames_ == 10) Log::Info("late");
  }

 private:
  int frames_ = 0;
};

// A headless app with a small scene: a camera looking at a box that logs its pointer events, a
// UI button that does too, a faded panel, an inactive object and a stored setting.
class SessionSteps : public ::testing::Test {
 protected:
  // Builds the scene in code, so the scene name in the parsed scripts is never used to load
  // anything here. Setting coins to 3 and logging "ready" last gives the stored and log conditions
  // something to match before a frame has run.
  SessionSteps() {
    app_ = App::Create({.width = 300, .height = 400, .nullRender = true, .nullAudio = true,
                        .memoryStorage = true});
    runner_ = std::make_unique<SessionRunner>(*app_, "/tmp/squish-session-steps");
    Scene& scene = app_->GetWorld().CurrentScene();
    SceneObject& camera = scene.CreateObject("Camera");
    camera.GetTransform().SetLocalPosition({0, 0, -3});
    camera.AddComponent<Camera>().SetMain(true);
    // Off centre, so that a tap at the middle of the screen would miss it.
    SceneObject& box = scene.CreateObject("Box");
    box.GetTransform().SetLocalPosition({0.6f, -0.5f, 0});
    box.GetTransform().SetLocalScale({0.4f, 0.4f, 0.4f});
    box.AddComponent<BoxCollider>();
    box.AddComponent<PointerEventLogger>();
    SceneObject& ui = CreateCanvas(scene, "UI");
    SceneObject& play = scene.CreateObject("Play", &ui);
    // The anchor is the top left corner, and the offset goes 60 right and 40 down. TapPoint counts
    // y from the top, so it is expected to give (60, 40) for this button.
    play.AddComponent<RectTransform>().SetAnchored({0, 1}, {60, -40}, {80, 40});
    play.AddComponent<UiImage>();
    play.AddComponent<Button>();
    play.AddComponent<PointerEventLogger>();
    SceneObject& faded = scene.CreateObject("Faded", &ui);
    faded.AddComponent<RectTransform>();
    auto& group = faded.AddComponent<CanvasGroup>();
    // The zero alpha sits on the parent, so Label must count as hidden although its own image is
    // left untouched.
    group.alpha = 0;
    group.blocksRaycasts = false;
    scene.CreateObject("Label", &faded).AddComponent<UiImage>();
    UiImage& clear = scene.CreateObject("Clear", &ui).AddComponent<UiImage>();
    clear.color.a = 0;
    clear.raycastTarget = false;
    scene.CreateObject("Off").SetActive(false);
    scene.CreateObject("Late").AddComponent<LateLogger>();
    app_->Settings().SetInt("coins", 3);
    Log::Info("ready");
  }

  // A gtest ASSERT cannot be used in a function that returns a value, so a parse error is recorded
  // with EXPECT and an empty script returned. A caller that indexes the steps has to check their
  // number first.
  SessionScript Parse(const std::string& steps) {
    const SessionParse p = ParseSessionScript(R"({"scene": "x", "steps": )" + steps + "}", "s.json");
    EXPECT_TRUE(p) << p.error;
    return p ? *p.script : SessionScript{};
  }

  // Members are destroyed in reverse order: the runner, which was given the app by reference, goes
  // first, then the app, then the capture. The capture is also the first to exist, so it hears the
  // "ready" line from the constructor.
  ScopedLogCapture log_;
  std::unique_ptr<App> app_;
  std::unique_ptr<SessionRunner> runner_;
};

TEST_F(SessionSteps, ConditionsAgainstTheScene) {
  struct Case {
    const char* condition;
    bool holds;
    const char* why;  // what the runner says when it does not hold
  };
  // The count of 3 for "Image" comes from Play, Label and Clear. Two of those are not shown, so
  // count looks at active objects and not at visibility, unlike shown and hidden.
  const Case cases[] = {
      {R"({"shown": "Box"})", true, ""},
      {R"({"shown": "BoxCollider"})", true, ""},
      {R"({"shown": "Collider"})", true, ""},  // a base type matches
      {R"({"shown": "Button"})", true, ""},
      {R"({"shown": "Off"})", false, R"("Off" is not shown)"},
      {R"({"shown": "Nothing"})", false, R"("Nothing" is not shown)"},
      {R"({"shown": "Label"})", false, R"("Label" is not shown)"},  // under a zero-alpha group
      {R"({"shown": "Clear"})", false, R"("Clear" is not shown)"},  // a transparent image
      {R"({"hidden": "Faded"})", true, ""},
      {R"({"hidden": "Off"})", true, ""},
      {R"({"hidden": "Play"})", false, R"("Play" is shown)"},
      {R"({"count": {"Image": 1}})", false, R"(3 active "Image", expected 1)"},
      {R"({"count": {"Image": 3}})", true, ""},
      {R"({"count": {"Off": 0}})", true, ""},  // inactive objects do not count
      {R"({"stored": {"coins": 3}})", true, ""},
      {R"({"stored": {"coins": 4}})", false, R"(stored "coins" is 3, expected 4)"},
      {R"({"stored": {"gems": null}})", true, ""},
      {R"({"stored": {"coins": null}})", false, R"(stored "coins" is 3, expected absent)"},
      {R"({"stored": {"gems": 0}})", false, R"(stored "gems" is absent, expected 0)"},
      {R"({"log": "read"})", true, ""},
      {R"({"log": "late"})", false, R"(no log line contains "late")"},
      {R"({"any": [{"shown": "Off"}, {"stored": {"coins": 3}}]})", true, ""},
      {R"({"any": [{"shown": "Off"}, {"log": "x"}]})", false,
       R"(none holds: "Off" is not shown; no log line contains "x")"},
      {R"({"all": [{"shown": "Box"}, {"hidden": "Box"}]})", false, R"("Box" is shown)"},
      {R"({"all": [{"shown": "Box"}, {"count": {"Camera": 1}}]})", true, ""},
  };
  for (const Case& c : cases) {
    const SessionScript script = Parse(std::string(R"([{"expect": )") + c.condition + "}]");
    ASSERT_EQ(script.steps.size(), 1u) << c.condition;
    std::string why;
    // Holds is called without stepping the app, so LateLogger has not run and "late" is still
    // missing from the log. For a condition that holds, the reason must stay empty.
    EXPECT_EQ(runner_->Holds(std::get<SessionScript::Expect>(script.steps[0]).condition, &why),
              c.holds)
        << c.condition;
    EXPECT_EQ(why, c.why) << c.condition;
  }
}

TEST_F(SessionSteps, TapsReachUiControlsAndCollidersByNameOrType) {
  struct Case {
    const char* name;
    const char* object;  // the one that hears the tap
  };
  const Case cases[] = {
      {"Box", "Box"}, {"BoxCollider", "Box"}, {"Play", "Play"}, {"Button", "Play"}};
  for (const Case& c : cases) {
    // Drops "ready" and the lines of the previous case, so the comparison below can demand exactly
    // three lines.
    log_.Sink().Clear();
    const SessionScript script = Parse(std::string(R"([{"tap": ")") + c.name + R"("}])");
    const SessionResult r = RunSessionSteps(*app_, script, "/tmp/squish-session-steps");
    EXPECT_TRUE(r.ok) << r.error;
    // A tap costs two frames, and the count is 2 in every case because each call to
    // RunSessionSteps reports its own run.
    EXPECT_EQ(r.frames, 2);
    std::vector<std::string> lines;
    for (const LogLine& l : log_.Lines()) lines.push_back(l.message);
    const std::string o = c.object;
    EXPECT_EQ(lines, (std::vector<std::string>{o + ": pointer press", o + ": pointer release",
                                               o + ": pointer click"}))
        << c.name;
  }
}

// Where a tap would land, from the top-left edge as touches are given; nothing for what is not
// shown.
TEST_F(SessionSteps, TapPointIsWhereATapOnTheNameLandsOnlyWhereItIsShown) {
  const std::optional<Vec2> play = TapPoint(*app_, "Play");
  ASSERT_TRUE(play);
  EXPECT_NEAR(play->x, 60, 0.5f);
  EXPECT_NEAR(play->y, 40, 0.5f) << "a button near the top edge";
  const std::optional<Vec2> box = TapPoint(*app_, "BoxCollider");
  ASSERT_TRUE(box);
  // The screen is 300 by 400, so its middle is (150, 200). The box lies at x 0.6 and y -0.5 in the
  // world, to the right and down, and since touches count y from the top, down means a value above
  // 200.
  EXPECT_GT(box->x, 150) << "right of the middle";
  EXPECT_GT(box->y, 200) << "below the middle";
  for (const char* none : {"Faded", "Off", "Nothing"}) {
    EXPECT_FALSE(TapPoint(*app_, none)) << none;
    EXPECT_FALSE(IsShown(*app_, none)) << none;
  }
  EXPECT_TRUE(IsShown(*app_, "Late")) << "shown, with nothing to tap";
  // Late has neither a collider nor a UI element, so being active is enough for it to be shown but
  // gives a tap no place to land.
  EXPECT_FALSE(TapPoint(*app_, "Late"));
}

TEST_F(SessionSteps, ATapOnNothingFailsUnlessOptional) {
  const SessionScript script =
      Parse(R"([{"tap": "Off", "optional": true}, {"tap": "Nothing", "optional": true},
                {"frames": 1}, {"tap": "Faded"}, {"frames": 1}])");
  const SessionResult& r = runner_->Run(script);
  EXPECT_FALSE(r.ok);
  // Steps are counted from zero: the two optional taps are 0 and 1, the single frame is 2 and the
  // failing tap is 3. The frame after it is not run.
  EXPECT_EQ(r.error, R"(step 3: tap "Faded": nothing of that name or type is shown to tap)");
  EXPECT_EQ(r.frames, 1) << "the optional taps did nothing and the run stopped at the failure";
}

TEST_F(SessionSteps, ATapNeedsAMainCameraOnScreen) {
  Scene& scene = app_->GetWorld().CurrentScene();
  // The camera stands at z -3 and sees the box at z 0, so z -5 puts the box behind it.
  scene.Find("Box")->GetTransform().SetLocalPosition({0, 0, -5});
  SessionResult r = RunSessionSteps(*app_, Parse(R"([{"tap": "Box"}])"), {});
  EXPECT_EQ(r.error, R"(step 0: tap "Box": "Box" is behind the main camera)");
  scene.Find("Box")->GetTransform().SetLocalPosition({40, 0, 0});
  r = RunSessionSteps(*app_, Parse(R"([{"tap": "Box", "optional": true}])"), {});
  // Optional excuses a target that is not shown. This box is shown but lies outside the view, so
  // the step fails all the same.
  EXPECT_EQ(r.error, R"(step 0: tap "Box": "Box" is off the screen)") << "a tap that would miss";
  // This case comes last because the two before it need the camera to be active.
  scene.Find("Camera")->SetActive(false);
  r = RunSessionSteps(*app_, Parse(R"([{"tap": "Box"}])"), {});
  EXPECT_EQ(r.error, R"(step 0: tap "Box": there is no main camera to see "Box")");
}

TEST_F(SessionSteps, UntilRunsFramesUntilTheConditionHoldsOrTheTimeoutPasses) {
  // dt 1/60: "late" is logged in the tenth frame; a condition that holds runs no frame.
  const SessionResult& r = runner_->Run(Parse(
      R"([{"until": {"shown": "Box"}, "timeout": 1}, {"until": {"log": "late"}, "timeout": 1},
          {"until": {"shown": "Off"}, "timeout": 0.5}, {"frames": 1}])"));
  EXPECT_FALSE(r.ok);
  // The first wait holds at once and costs nothing, the second ends with the tenth frame, and the
  // third uses up 0.5 s at 60 frames a second, which is 30. The last step is not reached.
  EXPECT_EQ(r.frames, 10 + 30);
  EXPECT_EQ(r.error, R"(step 2: until: still after 30 frames (0.5 s): "Off" is not shown)");
}

TEST_F(SessionSteps, ExpectFailsAtOnceNamingTheStep) {
  const SessionResult& r = runner_->Run(
      Parse(R"([{"expect": {"log": "ready"}}, {"frames": 2},
                {"expect": {"stored": {"coins": 5}}}, {"frames": 2}])"));
  EXPECT_FALSE(r.ok);
  // Only the two frames between the expectations count: an expect runs no frame, and the frames
  // after the failed one are skipped.
  EXPECT_EQ(r.frames, 2);
  EXPECT_EQ(r.error, R"(step 2: expect: stored "coins" is 3, expected 5)");
}

}  // namespace
}  // namespace sq
