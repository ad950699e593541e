#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/app/session_runner.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"

namespace sq {
namespace {

// A headless app without GL steps at a fixed dt, and every platform service is in place.
TEST(App, NullPlatformStepsAtFixedDt) {
  std::string error;
  auto app = App::Create({.width = 320, .height = 480, .nullRender = true, .nullAudio = true,
                          .memoryStorage = true},
                         &error);
  ASSERT_TRUE(app) << error;
  World& world = app->GetWorld();
  EXPECT_EQ(world.Service<Renderer>(), &app->GetRenderer());
  EXPECT_EQ(world.Service<Input>(), &app->GetInput());
  EXPECT_EQ(world.Service<Audio>(), &app->GetAudio());
  EXPECT_EQ(app->GetInput().ScreenWidth(), 320);
  EXPECT_EQ(app->GetRenderer().ScreenHeight(), 480);

  for (int i = 0; i < 15; ++i) app->Step(1.0 / 60);
  EXPECT_NEAR(world.Time().Time(), 0.25, 1e-9);
  EXPECT_EQ(world.Time().FrameCount(), 15);

  app->GetInput().TouchDown(0, {10, 20});
  app->Step(1.0 / 60);
  ASSERT_EQ(app->GetInput().TouchCount(), 1);
  app->Services().Quit();
  EXPECT_TRUE(app->QuitRequested());
  EXPECT_EQ(app->Run(), 0);  // returns at once
}

}  // namespace
}  // namespace sq

namespace sq {
namespace {

// A scripted drag reaches the input as the game sees it: y flipped to count from the bottom,
// one move a frame, then the lift.
TEST(SessionRunner, FeedsTouchesThroughInputAndWritesScreenshots) {
  auto app = App::Create({.width = 200, .height = 100, .nullRender = true, .nullAudio = true,
                          .memoryStorage = true});
  ASSERT_TRUE(app);
  std::vector<std::string> seen;
  class Probe : public Component {
   public:
    explicit Probe(std::vector<std::string>& out) : out_(out) {}
    void OnUpdate() override {
      const Input& input = *GetWorld().Service<Input>();
      for (int i = 0; i < input.TouchCount(); ++i) {
        const auto& t = input.GetTouch(i);
        out_.push_back(std::to_string(static_cast<int>(t.phase)) + "@" +
                       std::to_string(static_cast<int>(t.position.x)) + "," +
                       std::to_string(static_cast<int>(t.position.y)));
      }
    }

   private:
    std::vector<std::string>& out_;
  };
  app->GetWorld().CurrentScene().CreateObject("probe").AddComponent<Probe>(seen);
  const auto script = ParseSessionScript(
      R"({"scene": "x", "steps": [{"drag": [[10, 10], [30, 10]], "frames": 2}, {"frames": 1},
                                   {"screenshot": "shot.png"}]})",
      "s.json");
  ASSERT_TRUE(script) << script.error;
  const SessionResult r = RunSessionSteps(*app, *script.script, "/tmp/squish-session-test");
  EXPECT_EQ(r.frames, 5);
  // Began, Moved, Moved, Ended: y = 100 - 10.
  EXPECT_EQ(seen, (std::vector<std::string>{"0@10,90", "1@20,90", "1@30,90", "3@30,90"}));
  // The null device has no pixels, so the screenshot step fails and says so.
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("step 2: could not write"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace sq
