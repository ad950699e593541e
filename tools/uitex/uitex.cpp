/*
 * Draws RGBA pictures pixel by pixel from signed distances and returns them as byte vectors, rows
 * from the top. Points are measured from the picture's centre at pixel centres, and Cover turns a
 * distance into an anti-aliased alpha. The two light icons stack coloured layers with Over, while
 * the screens' pictures go through Shape, which keeps the colour white and writes the distance
 * into alpha alone. Distances combine as sets: min joins shapes, max intersects them and a negated
 * distance cuts a hole. UiPictures pairs each maker with a file name and the size its vector must
 * have.
 */
#include "tools/uitex/uitex.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace sq::tools {
namespace {

struct Rgba {
  float r, g, b, a;
};

// Coverage of a shape with signed distance `d` (pixels, negative inside) over one pixel.
float Cover(float d) {
  // A distance of -0.5 or less gives 1, the edge itself 0.5, and 0.5 or more gives 0, so an edge
  // fades across one pixel.
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// `top` over `under`, straight alpha.
Rgba Over(Rgba top, Rgba under) {
  // What the top layer leaves uncovered is filled by the lower one: 0.5 over an opaque pixel gives
  // 0.5 + 1 * 0.5 = 1.
  const float a = top.a + under.a * (1 - top.a);
  // Two fully transparent layers would otherwise divide by zero in mix and turn the colour into
  // NaN.
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

std::uint8_t Byte(float v) {
  // The clamp comes before the scaling so that the cast can't wrap; 0.5 becomes 127.5 and rounds
  // to 128.
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// The badge and the bulb: a glass circle above a threaded base.
std::vector<std::uint8_t> MakeIcon(Rgba badge, Rgba glass, Rgba base, float halo) {
  // Layers go on from back to front: badge, halo, glass, base. Reordering them changes which one
  // hides the other.
  const int n = kLightIconSize;
  const float c = n * 0.5f;
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float fx = static_cast<float>(x) + 0.5f - c, fy = static_cast<float>(y) + 0.5f - c;
      Rgba p{0, 0, 0, 0};
      // The badge's radius is 64 - 2 = 62, which leaves a transparent margin so that the soft edge
      // isn't cut by the picture's border.
      const float badgeD = std::hypot(fx, fy) - (c - 2);
      p = Over({badge.r, badge.g, badge.b, badge.a * Cover(badgeD)}, p);
      // Halo around the glass, inside the badge.
      const float glassD = std::hypot(fx, fy + 10) - 30;
      if (halo > 0 && badgeD < 0) {
        // Full strength under the glass, then falling by a factor e every 12 pixels: 12 pixels
        // out, a halo of 1 has alpha 0.6 * 0.37, about 0.22.
        const float h = halo * std::exp(-std::max(0.0f, glassD) / 12.0f) * Cover(badgeD);
        p = Over({glass.r, glass.g, glass.b, h * 0.6f}, p);
      }
      p = Over({glass.r, glass.g, glass.b, glass.a * Cover(glassD)}, p);
      // The base: a rounded box under the glass, with two dark thread lines.
      const float bx = std::abs(fx) - 14, by = std::abs(fy - 30) - 11;
      const float baseD =
          std::hypot(std::max(bx, 0.0f), std::max(by, 0.0f)) + std::min(std::max(bx, by), 0.0f) - 3;
      // Pixel centres lie at halves, so each line is two rows thick: 26.5 and 27.5 for the first.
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
  // A halo of 0 skips the halo layer altogether.
  return MakeIcon({1, 1, 1, 0.85f}, {0.80f, 0.78f, 0.84f, 1}, {0.55f, 0.52f, 0.58f, 1}, 0.0f);
}

std::vector<std::uint8_t> MakeBackdrop() {
  const int n = kBackdropSize;
  const Rgba top{0.86f, 0.78f, 0.89f, 1}, bottom{0.92f, 0.79f, 0.82f, 1};
  std::vector<std::uint8_t> px(static_cast<std::size_t>(n * n * 4));
  for (int y = 0; y < n; ++y) {
    // Taken at the row's centre, so t runs from 0.5 / 64 to 63.5 / 64 and the end rows come just
    // short of the pure end colours.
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

namespace {

// Signed distances in pixels, negative inside, in a frame centred on the picture, y down.
float Box(float x, float y, float halfW, float halfH, float radius) {
  // The box is shrunk by the radius and the distance then grown by it, which rounds the corners;
  // the radius must fit within both half sizes. For 190 × 62 with radius 52, the point (190, 0)
  // gives bx = 52, by = -10 and a distance of 52 - 52 = 0.
  const float bx = std::abs(x) - (halfW - radius), by = std::abs(y) - (halfH - radius);
  return std::hypot(std::max(bx, 0.0f), std::max(by, 0.0f)) + std::min(std::max(bx, by), 0.0f) -
         radius;
}
float Circle(float x, float y, float cx, float cy, float r) {
  return std::hypot(x - cx, y - cy) - r;
}
// A stroke of half-width `r` from (ax, ay) to (bx, by), round ends.
float Capsule(float x, float y, float ax, float ay, float bx, float by, float r) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  // The nearest point's position along the stroke; the clamp makes the ends round. The two ends
  // must differ, or this divides by zero.
  const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(px - dx * t, py - dy * t) - r;
}
// A ring of radius `r` and half-width `w` around the centre, open over the `gapHalf` degrees on
// either side of the angle `gapAt` (degrees clockwise from the top), with round ends.
float Arc(float x, float y, float r, float w, float gapAt, float gapHalf) {
  // Swapping the arguments and negating y puts 0 at the top and 90 at the right.
  const float a = std::atan2(x, -y) * 180.0f / std::numbers::pi_v<float>;
  // The remainder brings the difference into -180..180, so the gap may straddle the seam: -170
  // against 50 is 140 degrees apart, not 220.
  if (std::abs(std::remainder(a - gapAt, 360.0f)) > gapHalf)
    return std::abs(std::hypot(x, y) - r) - w;
  // Inside the gap the nearest part of the ring is one of its two end caps.
  auto end = [&](float deg) {
    const float rad = deg * std::numbers::pi_v<float> / 180.0f;
    return Circle(x, y, r * std::sin(rad), -r * std::cos(rad), w);
  };
  return std::min(end(gapAt - gapHalf), end(gapAt + gapHalf));
}
// A closed polygon (points in order).
float Polygon(float x, float y, const std::vector<std::array<float, 2>>& pts) {
  // The distance to the nearest edge, made negative when a ray from the point crosses the outline
  // an odd number of times. With no points the result stays huge, which counts as outside.
  float d = 1e9f;
  bool inside = false;
  // j trails i and starts at the last point, so the closing edge is included.
  for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    const auto& a = pts[i];
    const auto& b = pts[j];
    d = std::min(d, Capsule(x, y, a[0], a[1], b[0], b[1], 0));
    // An edge counts when exactly one end lies below y. This counts a shared corner consistently
    // and rules out horizontal edges, whose division would be by zero.
    if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0])
      inside = !inside;
  }
  return inside ? -d : d;
}
// Ten points 36 degrees apart, outer and inner in turn, from the top. With 54, 24 and 4 the star
// spans about -50 to 48, so dy centres it vertically.
std::vector<std::array<float, 2>> StarPoints(float outer, float inner, float dy) {
  std::vector<std::array<float, 2>> pts;
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 5;
    pts.push_back({r * std::sin(a), -r * std::cos(a) + dy});
  }
  return pts;
}

// White with the shape's coverage as alpha.
std::vector<std::uint8_t> Shape(int w, int h, const std::function<float(float, float)>& sdf) {
  // The 255 fill stays in the colour bytes even where alpha is 0, so filtering at an edge doesn't
  // pull in a dark fringe.
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4), 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[static_cast<std::size_t>((y * w + x) * 4 + 3)] =
          Byte(Cover(sdf(static_cast<float>(x) + 0.5f - static_cast<float>(w) * 0.5f,
                         static_cast<float>(y) + 0.5f - static_cast<float>(h) * 0.5f)));
  return px;
}
std::vector<std::uint8_t> Icon(const std::function<float(float, float)>& sdf) {
  return Shape(kUiSize, kUiSize, sdf);
}

std::vector<std::uint8_t> MakeButton() {
  // The outline is 380 × 124 in a 384 × 128 picture, a margin of 2 pixels on each side.
  return Shape(kButtonWidth, kUiSize, [](float x, float y) { return Box(x, y, 190, 62, 52); });
}
std::vector<std::uint8_t> MakeCard() {
  return Icon([](float x, float y) { return Box(x, y, 62, 62, 22); });
}
std::vector<std::uint8_t> MakeRound() {
  return Icon([](float x, float y) { return Circle(x, y, 0, 0, 62); });
}
std::vector<std::uint8_t> MakeBack() {
  return Icon([](float x, float y) {
    // The shaft and both head strokes start at (-26, 0), so their round ends merge into one tip.
    return std::min({Capsule(x, y, -26, 0, 30, 0, 7), Capsule(x, y, -26, 0, -2, -26, 7),
                     Capsule(x, y, -26, 0, -2, 26, 7)});
  });
}
std::vector<std::uint8_t> MakeGallery() {
  // Taking absolute values folds the four quadrants into one, so a single box draws four tiles,
  // each from 4 to 34 pixels off the axes.
  return Icon([](float x, float y) { return Box(std::abs(x) - 19, std::abs(y) - 19, 15, 15, 5); });
}
std::vector<std::uint8_t> MakeRestart() {
  return Icon([](float x, float y) {
    // The ring is open from 20 to 80 degrees. Its end at 20 lies near (10, -28), inside the
    // arrowhead's triangle.
    const float ring = Arc(x, y, 30, 7, 50, 30);
    // The arrowhead at the ring's open end (20 degrees), pointing along the ring.
    const float head = Polygon(x, y, {{{4, -48}, {24, -28}, {-4, -16}}});
    return std::min(ring, head);
  });
}
std::vector<std::uint8_t> MakeStar() {
  // Adding 1.5 to the distance moves the outline inward by that much.
  return Icon([](float x, float y) { return Polygon(x, y, StarPoints(54, 24, 4)) + 1.5f; });
}
std::vector<std::uint8_t> MakeMore() {
  return Icon([](float x, float y) {
    // Snaps the point to the nearest of nine centres, so one circle test draws nine dots: x = 20
    // gives 0.71, rounds to 1 and measures from 28.
    const float gx = std::round(std::clamp(x / 28, -1.0f, 1.0f)) * 28;
    const float gy = std::round(std::clamp(y / 28, -1.0f, 1.0f)) * 28;
    return Circle(x, y, gx, gy, 10);
  });
}
std::vector<std::uint8_t> MakePrivacy() {
  return Icon([](float x, float y) {
    const float shield =
        Polygon(x, y, {{{0, -46}, {38, -32}, {34, 8}, {0, 46}, {-34, 8}, {-38, -32}}});
    const float tick =
        std::min(Capsule(x, y, -15, 0, -4, 12, 6), Capsule(x, y, -4, 12, 17, -12, 6));
    return std::max(shield - 2, -tick);  // the tick cut out of the shield
  });
}
std::vector<std::uint8_t> MakeExit() {
  return Icon([](float x, float y) {
    // The ring's gap at the top leaves room for the upright stroke.
    return std::min(Arc(x, y, 34, 7, 0, 38), Capsule(x, y, 0, -46, 0, -10, 7));
  });
}
std::vector<std::uint8_t> MakeLock() {
  return Icon([](float x, float y) {
    // The body spans y from -12 to 44. The shackle is a half ring above -12 and two straight legs
    // below, and both formulas agree at -12. The legs are cut at y = 2, hidden in the body, and
    // the keyhole is taken out last.
    const float body = Box(x, y - 16, 36, 28, 8);
    const float shackle =
        y < -12 ? std::abs(std::hypot(x, y + 12) - 22) - 7 : std::abs(std::abs(x) - 22) - 7;
    const float keyhole = std::min(Circle(x, y, 0, 10, 7), Capsule(x, y, 0, 10, 0, 26, 3.5f));
    return std::max(std::min(body, std::max(shackle, y - 2)), -keyhole);
  });
}
std::vector<std::uint8_t> MakePanel() {
  return Shape(kButtonWidth, kPanelHeight, [](float x, float y) {
    // The half height follows kPanelHeight, less the same 2 pixel margin: 512 / 2 - 2 = 254.
    return Box(x, y, 190, static_cast<float>(kPanelHeight) * 0.5f - 2, 44);
  });
}
std::vector<std::uint8_t> MakeClose() {
  return Icon([](float x, float y) {
    return std::min(Capsule(x, y, -28, -28, 28, 28, 8), Capsule(x, y, -28, 28, 28, -28, 8));
  });
}
std::vector<std::uint8_t> MakeTick() {
  return Icon([](float x, float y) {
    return std::min(Capsule(x, y, -34, 2, -10, 26, 10), Capsule(x, y, -10, 26, 36, -24, 10));
  });
}
std::vector<std::uint8_t> MakeDot() {
  return Icon([](float x, float y) { return Circle(x, y, 0, 0, 56); });
}

}  // namespace

const std::vector<UiPicture>& UiPictures() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. An entry's width and height must equal those its maker passes to Shape, since the
  // writer takes the size from here.
  static const std::vector<UiPicture> pictures = {
      {"ui_button.png", kButtonWidth, kUiSize, &MakeButton},
      {"ui_card.png", kUiSize, kUiSize, &MakeCard},
      {"ui_round.png", kUiSize, kUiSize, &MakeRound},
      {"icon_back.png", kUiSize, kUiSize, &MakeBack},
      {"icon_gallery.png", kUiSize, kUiSize, &MakeGallery},
      {"icon_restart.png", kUiSize, kUiSize, &MakeRestart},
      {"icon_star.png", kUiSize, kUiSize, &MakeStar},
      {"icon_more.png", kUiSize, kUiSize, &MakeMore},
      {"icon_privacy.png", kUiSize, kUiSize, &MakePrivacy},
      {"icon_exit.png", kUiSize, kUiSize, &MakeExit},
      {"icon_lock.png", kUiSize, kUiSize, &MakeLock},
      {"ui_dot.png", kUiSize, kUiSize, &MakeDot},
      {"ui_panel.png", kButtonWidth, kPanelHeight, &MakePanel},
      {"icon_close.png", kUiSize, kUiSize, &MakeClose},
      {"icon_tick.png", kUiSize, kUiSize, &MakeTick},
  };
  return pictures;
}

}  // namespace sq::tools
