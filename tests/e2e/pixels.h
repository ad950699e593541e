#pragma once
// Pixel measures the end-to-end tests compare frames and screenshots with.

#include <cmath>

#include "engine/render/texture.h"

namespace e2e {

// A square of pixels around (x, y), y from the top.
struct Patch {
  int x, y, half;
};

// Mean brightness (0 to 1) over a patch.
inline double Brightness(const sq::Image& img, Patch p) {
  double sum = 0;
  int n = 0;
  for (int y = p.y - p.half; y <= p.y + p.half; ++y)
    for (int x = p.x - p.half; x <= p.x + p.half; ++x) {
      const sq::Color4 c = img.Pixel(x, y);
      sum += (c.r + c.g + c.b) / 3.0;
      ++n;
    }
  return sum / n;
}

// Mean absolute difference (0 to 1) of two images over a patch.
inline double Difference(const sq::Image& a, const sq::Image& b, Patch p) {
  double sum = 0;
  int n = 0;
  for (int y = p.y - p.half; y <= p.y + p.half; ++y)
    for (int x = p.x - p.half; x <= p.x + p.half; ++x) {
      const sq::Color4 ca = a.Pixel(x, y), cb = b.Pixel(x, y);
      sum += (std::abs(ca.r - cb.r) + std::abs(ca.g - cb.g) + std::abs(ca.b - cb.b)) / 3.0;
      ++n;
    }
  return sum / n;
}

// Pixels in [x0, x1) x [y0, y1) (y from the top) for which `keep` holds.
template <typename F>
int CountPixels(const sq::Image& img, int x0, int y0, int x1, int y1, F keep) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (keep(img.Pixel(x, y))) ++n;
  return n;
}

}  // namespace e2e
