// The classic jelly end to end: the shipped session classic_press.json runs on the headless app,
// and its screenshots show the dent under the finger and the jelly back at rest after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "effects/classic/squeezer.h"
#include "engine/app/app.h"
#include "engine/app/session.h"
#include "engine/app/session_runner.h"
#include "engine/assets/scenes.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "softbody/decal_drawer.h"
#include "softbody/toy_switcher.h"

namespace {

namespace fs = std::filesystem;

// Mean absolute colour difference of two frames over a square of pixels around (x, y), y from
// the top.
double Difference(const sq::Image& a, const sq::Image& b, int cx, int cy, int half) {
  double sum = 0;
  int n = 0;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x) {
      const sq::Color4 ca = a.Pixel(x, y), cb = b.Pixel(x, y);
      sum += (std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b)) / 3.0;
      ++n;
    }
  return sum / n;
}

TEST(ClassicPress, TheJellyDentsWherePressedAndSpringsBack) {
  sq::ScopedLogCapture log;
  const fs::path source = SQUISH_SOURCE_DIR;
  const sq::SessionParse script = sq::LoadSessionScript(source / "assets/sessions/classic_press.json");
  ASSERT_TRUE(script) << script.error;
  std::string error;
  auto app = sq::App::Create({.title = "Squish e2e",
                              .width = script->width,
                              .height = script->height,
                              .headless = true,
                              .nullAudio = true,
                              .memoryStorage = true,
                              .assetsRoot = source / "assets"},
                             &error);
  if (!app) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
  ASSERT_NE(app->Scenes().LoadScene(0), nullptr);

  const fs::path dir = fs::temp_directory_path() / ("squish_classic_press_" + std::to_string(::getpid()));
  // The session in two runs: up to the held screenshot, then the release and the wait.
  const auto& steps = script->steps;
  const auto heldStep = std::find_if(steps.begin(), steps.end(), [](const auto& step) {
    const auto* shot = std::get_if<sq::SessionScript::Screenshot>(&step);
    return shot && shot->file == "held.png";
  });
  ASSERT_NE(heldStep, steps.end());
  sq::SessionScript pressing = *script.script, releasing = *script.script;
  pressing.steps.assign(steps.begin(), heldStep + 1);
  releasing.steps.assign(heldStep + 1, steps.end());
  const sq::SessionResult first = sq::RunSessionSteps(*app, pressing, dir);
  ASSERT_TRUE(first.ok) << first.error;

  // The same held frame without the mark: game time stopped, the drawer switched off.
  auto* toy = app->GetWorld().CurrentScene().FindComponent<Squeezer::Squeezer>();
  ASSERT_NE(toy, nullptr);
  app->GetWorld().Time().SetTimeScale(0);
  toy->decalDrawer->SetEnabled(false);
  app->Step(script->dt);
  const sq::Image dentOnly = app->GetRenderer().ReadFrame();
  toy->decalDrawer->SetEnabled(true);
  app->GetWorld().Time().SetTimeScale(1);

  const sq::SessionResult result = sq::RunSessionSteps(*app, releasing, dir);
  ASSERT_TRUE(result.ok) << result.error;

  // The session stepped to the jelly, a Squeezer toy.
  auto* switcher = app->GetWorld().CurrentScene().FindComponent<ToySwitcher>();
  ASSERT_NE(switcher, nullptr);
  ASSERT_NE(switcher->Current(), nullptr);
  EXPECT_EQ(switcher->Current()->Name(), "Jelly");
  EXPECT_NE(switcher->Current()->GetComponent<Squeezer::Squeezer>(), nullptr);

  const sq::Image rest = sq::Image::LoadPng(dir / "rest.png");
  const sq::Image held = sq::Image::LoadPng(dir / "held.png");
  const sq::Image back = sq::Image::LoadPng(dir / "back_at_rest.png");
  ASSERT_FALSE(rest.Empty());
  ASSERT_FALSE(held.Empty());
  ASSERT_FALSE(back.Empty());
  const sq::Color4 jelly = rest.Pixel(300, 440);
  EXPECT_GT(jelly.r, jelly.g + 0.3f) << "the red jelly under the finger";

  // The finger at (300, 440): the crater and its mark change the picture there, not on the
  // far side of the jelly.
  EXPECT_GT(Difference(rest, dentOnly, 300, 440, 20), 0.03) << "a dent under the finger";
  EXPECT_GT(Difference(dentOnly, held, 300, 440, 20), 0.01) << "and a mark on it";
  EXPECT_LT(Difference(rest, held, 150, 300, 8), 0.005) << "the far side is untouched";
  // Released: it springs back to its rest shape and the mark is gone.
  EXPECT_LT(Difference(rest, back, 300, 440, 20), 0.004) << "back at rest";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
