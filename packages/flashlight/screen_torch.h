#pragma once
// ScreenTorch: the desktop's stand-in for the camera torch. While it is on, a bright glow is
// painted at the top of the screen (where a phone keeps its torch) with a faint wash over the
// whole picture, so a player sees the torch blink.
//
//   auto torch = std::make_shared<sq::ScreenTorch>(&renderer);
//
// Given a renderer, it becomes the Flashlight service of the renderer's World (until it is
// destroyed) and paints in its own UI pass, after the scene and its post effects. Destroy it
// before the Renderer. Main thread only.

#include <cstdint>
#include <memory>

#include "engine/render/painter.h"
#include "engine/render/texture.h"
#include "packages/flashlight/flashlight.h"

namespace sq {

class Renderer;

class ScreenTorch final : public Flashlight {
 public:
  // Without a renderer nothing is drawn and no service is set; Paint still paints.
  explicit ScreenTorch(Renderer* renderer);
  ~ScreenTorch() override;
  ScreenTorch(const ScreenTorch&) = delete;
  ScreenTorch& operator=(const ScreenTorch&) = delete;

  void On() override { on_ = true; }
  void Off() override { on_ = false; }
  bool IsOn() const override { return on_; }

  // Paints the glow when on, nothing when off (the renderer's UI pass calls it every frame).
  void Paint(Painter2D& painter) const;

 private:
  Renderer* renderer_;
  std::uint64_t pass_ = 0;
  std::shared_ptr<Texture> glow_;
  bool on_ = false;
};

}  // namespace sq
