#pragma once
// Pixel measures the end-to-end tests compare frames and screenshots with.

#include <algorithm>
#include <cmath>

#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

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

// The share (0 to 1) of the pixels of a UI rectangle (screen pixels, y up, as RectTransform
// gives it) for which `keep` holds in a screenshot of that screen.
template <typename F>
double ShareIn(const sq::Image& img, const sq::UiRect& r, F keep) {
  const int x0 = std::max(0, static_cast<int>(r.min.x));
  const int x1 = std::min(img.width, static_cast<int>(r.max.x));
  const int y0 = std::max(0, img.height - static_cast<int>(r.max.y));
  const int y1 = std::min(img.height, img.height - static_cast<int>(r.min.y));
  if (x1 <= x0 || y1 <= y0) return 0;
  return static_cast<double>(CountPixels(img, x0, y0, x1, y1, keep)) / ((x1 - x0) * (y1 - y0));
}

}  // namespace e2e
