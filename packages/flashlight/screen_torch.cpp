/*
 * Draws the torch as a soft round glow over a faint wash of the screen. The constructor builds the
 * glow texture, adds a UI pass that calls Paint and sets itself as the World's Flashlight; the
 * destructor undoes both. The pass holds a raw this, so it must be removed before the object goes.
 */
#include "packages/flashlight/screen_torch.h"

#include <algorithm>
#include <cmath>

#include "engine/render/renderer.h"

namespace sq {

namespace {

constexpr int kGlowSize = 64;

// White with an alpha that falls from 1 at the centre to 0 at the rim, smoothly.
Image GlowImage() {
  Image image{kGlowSize, kGlowSize, std::vector<std::uint8_t>(kGlowSize * kGlowSize * 4, 255)};
  const float c = (kGlowSize - 1) * 0.5f;
  for (int y = 0; y < kGlowSize; ++y) {
    for (int x = 0; x < kGlowSize; ++x) {
      // Distance from the centre, in radii. Halfway out t is 0.5 and alpha is 64; at the corners d
      // is about 1.41, which the clamp below turns into 0.
      const float d = std::hypot(x - c, y - c) / c;
      const float t = std::clamp(1.0f - d, 0.0f, 1.0f);
      image.rgba[static_cast<std::size_t>((y * kGlowSize + x) * 4 + 3)] =
          static_cast<std::uint8_t>(std::lround(255.0f * t * t));
    }
  }
  return image;
}

}  // namespace

ScreenTorch::ScreenTorch(Renderer* renderer)
    : renderer_(renderer), glow_(std::make_shared<Texture>(GlowImage(), "Torch glow")) {
  if (!renderer_) return;
  pass_ = renderer_->AddUiPass([this](Painter2D& p) { Paint(p); });
  renderer_->GetWorld().SetService<Flashlight>(this);
}

ScreenTorch::~ScreenTorch() {
  if (!renderer_) return;
  renderer_->RemoveUiPass(pass_);
  World& world = renderer_->GetWorld();
  // Another Flashlight may have been set since, and that one must stay.
  if (world.Service<Flashlight>() == this) world.SetService<Flashlight>(nullptr);
}

void ScreenTorch::Paint(Painter2D& painter) const {
  if (!on_) return;
  const auto w = static_cast<float>(painter.Width());
  const auto h = static_cast<float>(painter.Height());
  painter.DrawRect({0, 0, w, h}, Color4{1.0f, 0.97f, 0.85f, 0.18f});
  // On a 400 x 800 screen this is 640, so the image starts at (-120, -320): its centre sits on the
  // middle of the top edge and only its lower half shows.
  const float size = std::max(w, h) * 0.8f;
  painter.DrawImage({(w - size) * 0.5f, -size * 0.5f, size, size}, glow_,
                    Color4{1.0f, 0.98f, 0.9f, 0.95f});
}

}  // namespace sq
