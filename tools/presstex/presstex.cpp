/*
 * Builds the jelly's pressure picture from radial profiles: a central dent minus a narrow lip,
 * both faded out before the border and added to the rest level. The formulas match those of
 * MakeJellyPress in marktex.cpp, so changing one alone makes the two pictures differ.
 */
#include "tools/presstex/presstex.h"

#include <algorithm>
#include <cmath>

namespace sq::tools {
namespace {

double Smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

std::vector<std::uint8_t> MakeJellyPress() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPressSize * kPressSize) * 4);
  for (int y = 0; y < kPressSize; ++y)
    for (int x = 0; x < kPressSize; ++x) {
      // Pixel centres in [-1, 1]; radius 1 touches the middle of each edge.
      const double u = (x + 0.5) / kPressSize * 2.0 - 1.0, v = (y + 0.5) / kPressSize * 2.0 - 1.0;
      const double r = std::hypot(u, v);
      const double dent = 0.45 * (1.0 - Smoothstep(0.0, 0.82, r));
      // At r = 0.86 the dent is already 0, so red drops to 0.43, stored as 110.
      const double lip = 0.07 * std::exp(-std::pow((r - 0.86) / 0.08, 2.0));
      const double fade = 1.0 - Smoothstep(0.9, 0.97, r);
      const double red = 0.5 + (dent - lip) * fade;
      std::uint8_t* p = &rgba[static_cast<std::size_t>((y * kPressSize + x) * 4)];
      // The rest level 0.5 scales to 127.5, which lround takes up to 128.
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(std::clamp(red, 0.0, 1.0) * 255.0));
      p[3] = 255;
    }
  return rgba;
}

}  // namespace sq::tools
