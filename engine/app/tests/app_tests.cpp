#include <gtest/gtest.h>

#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "packages/tween/tween.h"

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
  EXPECT_EQ(world.Service<TweenRunner>(), &app->Tweens());
  EXPECT_EQ(app->GetInput().ScreenWidth(), 320);
  EXPECT_EQ(app->GetRenderer().ScreenHeight(), 480);

  SceneObject& o = world.CurrentScene().CreateObject("o");
  app->Tweens().Move(o.GetTransform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
  for (int i = 0; i < 15; ++i) app->Step(1.0 / 60);
  EXPECT_NEAR(o.GetTransform().Position().x, 0.5f, 1e-4f);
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
