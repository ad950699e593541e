#include "tools/uitex/uitex.h"

#include <algorithm>
#include <cmath>

namespace sq::tools {
namespace {

struct Rgba {
  float r, g, b, a;
};

// Coverage of a shape with signed distance `d` (pixels, negative inside) over one pixel.
float Cover(float d) {
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// `top` over `under`, straight alpha.
Rgba Over(Rgba top, Rgba under) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// The badge and the bulb: a glass circle above a threaded base.
std::vector<std::uint8_t> MakeIcon(Rgba badge, Rgba glass, Rgba base, float halo) {
  const int n = kLightIconSize;
  const float c = n * 0.5f;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float fx = static_cast<float>(x) + 0.5f - c, fy = static_cast<float>(y) + 0.5f - c;
      Rgba p{0, 0, 0, 0};
      const float badgeD = std::hypot(fx, fy) - (c - 2);
      p = Over({badge.r, badge.g, badge.b, badge.a * Cover(badgeD)}, p);
      // Halo around the glass, inside the badge.
      const float glassD = std::hypot(fx, fy + 10) - 30;
      if (halo > 0 && badgeD < 0) {
        const float h = halo * std::exp(-std::max(0.0f, glassD) / 12.0f) * Cover(badgeD);
        p = Over({glass.r, glass.g, glass.b, h * 0.6f}, p);
      }
      p = Over({glass.r, glass.g, glass.b, glass.a * Cover(glassD)}, p);
      // The base: a rounded box under the glass, with two dark thread lines.
      const float bx = std::abs(fx) - 14, by = std::abs(fy - 30) - 11;
      const float baseD =
          std::hypot(std::max(bx, 0.0f), std::max(by, 0.0f)) + std::min(std::max(bx, by), 0.0f) - 3;
      const bool thread = std::abs(fy - 27) < 1.5f || std::abs(fy - 35) < 1.5f;
      const float shade = thread ? 0.7f : 1.0f;
      p = Over({base.r * shade, base.g * shade, base.b * shade, base.a * Cover(baseD)}, p);
      std::uint8_t* o = &px[static_cast<std::size_t>((y * n + x) * 4)];
      o[0] = Byte(p.r);
      o[1] = Byte(p.g);
      o[2] = Byte(p.b);
      o[3] = Byte(p.a);
    }
  }
  return px;
}

}  // namespace

std::vector<std::uint8_t> MakeLightOn() {
  return MakeIcon({0.14f, 0.12f, 0.30f, 0.92f}, {1.0f, 0.86f, 0.35f, 1}, {0.78f, 0.74f, 0.70f, 1},
                  1.0f);
}

std::vector<std::uint8_t> MakeLightOff() {
  return MakeIcon({1, 1, 1, 0.85f}, {0.80f, 0.78f, 0.84f, 1}, {0.55f, 0.52f, 0.58f, 1}, 0.0f);
}

std::vector<std::uint8_t> MakeBackdrop() {
  const int n = kBackdropSize;
  const Rgba top{0.86f, 0.78f, 0.89f, 1}, bottom{0.92f, 0.79f, 0.82f, 1};
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
  for (int y = 0; y < n; ++y) {
    const float t = (static_cast<float>(y) + 0.5f) / static_cast<float>(n);
    for (int x = 0; x < n; ++x) {
      std::uint8_t* o = &px[static_cast<std::size_t>((y * n + x) * 4)];
      o[0] = Byte(top.r + (bottom.r - top.r) * t);
      o[1] = Byte(top.g + (bottom.g - top.g) * t);
      o[2] = Byte(top.b + (bottom.b - top.b) * t);
      o[3] = 255;
    }
  }
  return px;
}

}  // namespace sq::tools
