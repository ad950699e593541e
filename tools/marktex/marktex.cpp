/*
 * Computes two textures pixel by pixel from the distance to the centre. Each sums a few radial
 * profiles, fades them out near the rim, then clamps and rounds to bytes. The squeeze mark varies
 * alpha over constant white, while the jelly press varies grey around a rest level of 0.5.
 */
#include "tools/marktex/marktex.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sq::tools {
namespace {

// Eases from 0 at edge0 to 1 at edge1 with zero slope at both ends; the edges must differ.
// Smoothstep(0.86, 1.0, 0.93) has t = 0.5 and returns 0.5.
double Smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

std::vector<std::uint8_t> MakeSqueezeMark() {
  constexpr double kPi = std::numbers::pi;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kMarkSize * kMarkSize) * 4);
  for (int y = 0; y < kMarkSize; ++y)
    for (int x = 0; x < kMarkSize; ++x) {
      // Centred coordinates: the rim of the blot at radius 1 is 4 pixels inside the border.
      const double half = 0.5 * kMarkSize - 4.0;
      const double u = (x + 0.5 - 0.5 * kMarkSize) / half, v = (y + 0.5 - 0.5 * kMarkSize) / half;
      const double angle = std::atan2(v, u);
      // A gently wobbling outline (a few low harmonics with fixed phases).
      const double wobble = 1.0 + 0.025 * std::sin(3.0 * angle + 0.7) +
                            0.018 * std::sin(5.0 * angle + 2.1) + 0.006 * std::sin(7.0 * angle + 4.0);
      // Dividing by the wobble makes every profile below follow the uneven outline.
      const double r = std::hypot(u, v) / wobble;
      const double core = 0.62 * (1.0 - Smoothstep(0.0, 0.95, r));
      // Peaks at r = 0.72, lifting alpha to about 0.31 there, against 0.29 at r = 0.5.
      const double ring = 0.22 * std::exp(-std::pow((r - 0.72) / 0.09, 2.0));
      const double edge = 1.0 - Smoothstep(0.86, 1.0, r);
      // Capping r at 0.5 holds the cosine near 0 from there outwards instead of letting it go
      // negative. Near the middle 0.62 + 0.16 gives 0.78, stored as 199.
      const double centre = 0.16 * std::cos(std::min(r, 0.5) * kPi);  // a fuller middle
      const double alpha = std::clamp((core + ring + std::max(centre, 0.0)) * edge, 0.0, 1.0);
      std::uint8_t* p = &rgba[static_cast<std::size_t>((y * kMarkSize + x) * 4)];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0));
    }
  return rgba;
}

std::vector<std::uint8_t> MakeJellyPress() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPressSize * kPressSize) * 4);
  for (int y = 0; y < kPressSize; ++y)
    for (int x = 0; x < kPressSize; ++x) {
      // Pixel centres in [-1, 1]; radius 1 touches the middle of each edge.
      const double u = (x + 0.5) / kPressSize * 2.0 - 1.0, v = (y + 0.5) / kPressSize * 2.0 - 1.0;
      const double r = std::hypot(u, v);
      const double dent = 0.45 * (1.0 - Smoothstep(0.0, 0.82, r));
      const double lip = 0.07 * std::exp(-std::pow((r - 0.86) / 0.08, 2.0));
      // Reaches 0 at r = 0.97, inside the outermost pixel centres at 63/64, so the whole border
      // holds the rest level.
      const double fade = 1.0 - Smoothstep(0.9, 0.97, r);
      const double red = 0.5 + (dent - lip) * fade;
      std::uint8_t* p = &rgba[static_cast<std::size_t>((y * kPressSize + x) * 4)];
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(red, 0.0, 1.0) * 255.0));
      p[3] = 255;
    }
  return rgba;
}

}  // namespace sq::tools
