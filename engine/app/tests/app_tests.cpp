#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "engine/app/app.h"
#include "engine/app/session_runner.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/storage/sqlite_stored_settings.h"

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

namespace sq {
namespace {

using Trace = std::vector<std::string>;

// Writes every lifecycle call it hears; as a component and as a service.
class LifecycleProbe : public Component {
 public:
  explicit LifecycleProbe(Trace& trace) : trace_(trace) {}
  void OnPause() override { trace_.push_back("component:pause"); }
  void OnResume() override { trace_.push_back("component:resume"); }
  void OnQuit() override { trace_.push_back("component:quit"); }

 protected:
  Trace& trace_;
};

class ServiceProbe final : public AppListener {
 public:
  explicit ServiceProbe(Trace& trace) : trace_(trace) {}
  void OnPause() override { trace_.push_back("service:pause"); }
  void OnResume() override { trace_.push_back("service:resume"); }
  void OnQuit() override { trace_.push_back("service:quit"); }

 private:
  Trace& trace_;
};

SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// Background and foreground, minimise and restore; a repeated state is no change; the run's
// end is heard once, after the frame, and a listener that left hears nothing more.
TEST(AppLifecycle, PlatformEventsPauseAndResumeComponentsThenServicesAndRunEndsWithQuit) {
  auto app = App::Create({.nullRender = true, .nullAudio = true, .memoryStorage = true});
  ASSERT_TRUE(app);
  Trace trace;
  ServiceProbe service(trace), gone(trace);
  World& world = app->GetWorld();
  world.CurrentScene().CreateObject("probe").AddComponent<LifecycleProbe>(trace);
  world.AddAppListener(service);
  world.AddAppListener(gone);
  world.RemoveAppListener(gone);

  const SDL_Event events[] = {AppEvent(SDL_APP_WILLENTERBACKGROUND),
                              AppEvent(SDL_APP_WILLENTERBACKGROUND),
                              AppEvent(SDL_APP_DIDENTERFOREGROUND),
                              WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                              WindowEvent(SDL_WINDOWEVENT_RESTORED),
                              WindowEvent(SDL_WINDOWEVENT_RESTORED)};
  for (const SDL_Event& e : events) app->HandlePlatformEvent(e);
  EXPECT_EQ(trace, (Trace{"component:pause", "service:pause", "component:resume",
                          "service:resume", "component:pause", "service:pause",
                          "component:resume", "service:resume"}));
  trace.clear();
  app->Services().Quit();
  EXPECT_EQ(app->Run(), 0);
  world.RemoveAppListener(service);
  app.reset();  // quits only once
  EXPECT_EQ(trace, (Trace{"component:quit", "service:quit"}));
}

// SIGTERM raised in the middle of a frame: the frame completes, quit hooks run, Run returns 0
// and what was stored before is in the file afterwards.
TEST(AppLifecycle, ATerminateSignalDuringAFrameEndsTheRunCleanly) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("squish-app-signal-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  Trace trace;
  class Terminator final : public LifecycleProbe {
   public:
    using LifecycleProbe::LifecycleProbe;
    void OnUpdate() override {
      if (++frames == 3) {
        GetWorld().Service<StoredSettings>()->SetInt("coins", 42);
        std::raise(SIGTERM);
        trace_.push_back("raised");
      }
    }
    int frames = 0;
  };
  class Counter final : public Component {
   public:
    void OnUpdate() override { ++frames; }
    int frames = 0;
  };
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    auto app = App::Create(
        {.nullRender = true, .nullAudio = true, .memoryStorage = false, .dataDir = dir});
    ASSERT_TRUE(app);
    Scene& scene = app->GetWorld().CurrentScene();
    auto& terminator = scene.CreateObject("t").AddComponent<Terminator>(trace);
    auto& after = scene.CreateObject("after").AddComponent<Counter>();
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(terminator.frames, 3);
    EXPECT_EQ(after.frames, 3);  // the frame in progress completed
    EXPECT_EQ(trace, (Trace{"raised", "component:quit"}));
    EXPECT_TRUE(app->QuitRequested());
  }
  auto reopened = SqliteStoredSettings::Open(StoredSettingsFile(dir));
  EXPECT_EQ(reopened->GetInt("coins"), 42);
  // The handler from before is back once Run has returned.
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, before.sa_handler);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sq
