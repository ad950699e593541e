// The on-screen torch shows its glow exactly while it is on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/render/null/null_device.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"
#include "packages/flashlight/flashlight.h"
#include "packages/flashlight/screen_torch.h"

namespace {

// Finds the glow by the texture name that ScreenTorch gives it; draws without a main texture are
// passed over.
bool FrameShowsGlow(const sq::NullDevice& device, int frame) {
  for (const sq::RecordedDraw& d : device.DrawsOfFrame(frame)) {
    const auto tex = d.material.MainTexture();
    if (tex && tex->Name() == "Torch glow") return true;
  }
  return false;
}

TEST(ScreenTorch, TheGlowIsDrawnInTheFramesWhileItIsOn) {
  sq::World world;
  sq::NullDevice device;
  sq::Renderer renderer(world, device);
  auto torch = std::make_unique<sq::ScreenTorch>(&renderer);
  EXPECT_EQ(world.Service<sq::Flashlight>(), torch.get());
  // Covers staying on as well as switching: the third step repeats the second, so its picture may
  // be left as it was.
  const bool states[] = {false, true, true, false, true};
  for (int f = 0; f < 5; ++f) {
    if (states[f])
      torch->On();
    else
      torch->Off();
    EXPECT_EQ(torch->IsOn(), states[f]);
    world.Step(0.1);
    // The frame on show: an unchanged frame is not drawn again, the last drawn one stands.
    EXPECT_EQ(FrameShowsGlow(device, device.Frame() - 1), states[f]) << "step " << f;
  }
  // Goes while the renderer is still alive, because the destructor removes its pass from it.
  torch.reset();
  EXPECT_EQ(world.Service<sq::Flashlight>(), nullptr);
  world.Step(0.1);  // its pass is gone with it
}

TEST(ScreenTorch, PaintsOverTheWholeScreenWhenOnAndNothingWhenOff) {
  // With no renderer there is no pass, so the test calls Paint itself on painters of a known size.
  sq::ScreenTorch torch(nullptr);
  sq::Painter2D off(400, 800);
  torch.Paint(off);
  EXPECT_TRUE(off.Empty());

  torch.On();
  sq::Painter2D on(400, 800);
  torch.Paint(on);
  ASSERT_FALSE(on.Empty());
  // Start values far outside the screen, so the first vertex replaces them all.
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (const sq::PainterVertex& v : on.Vertices()) {
    minX = std::min(minX, v.position.x);
    minY = std::min(minY, v.position.y);
    maxX = std::max(maxX, v.position.x);
    maxY = std::max(maxY, v.position.y);
  }
  // Here the glow spans x from -120 to 520 but y only from -320 to 320, so it takes the
  // full-screen wash to reach 800.
  EXPECT_LE(minX, 0.0f);
  EXPECT_LE(minY, 0.0f);
  EXPECT_GE(maxX, 400.0f);
  EXPECT_GE(maxY, 800.0f);
}

}  // namespace
