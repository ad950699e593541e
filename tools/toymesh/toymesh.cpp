#include "tools/toymesh/toymesh.h"

#include "tools/common/replace_file.h"
#include "tools/toymesh/mesh_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <system_error>
#include <tuple>

namespace sq::tools {
namespace {

using namespace mesh;

// --- strawberry -------------------------------------------------------------------------------

// The strawberry is a surface of revolution around y (a profile from the top of the stem down
// to the tip) with raised sepals and its colours in a texture, the seeds' dimples shaded into it. Rows follow the profile at
// even arc length, so the thin stem and the broad shoulders get evenly spaced rings.
class StrawberryShape {
 public:
  static constexpr int kColumns = 160;  // around, away from the poles
  static constexpr int kRows = 60;     // pole to pole

  StrawberryShape() {
    BuildProfile();
    PlaceSeeds();
  }

  // Vertex j (0..n) of ring i drawn with n columns; white, the colours are in the texture.
  ToyVertex At(int i, int j, int n) const {
    const bool pole = i == 0 || i == kRows;
    const int jw = pole ? 0 : j % n;
    const double s = length_ * i / kRows;
    return Vertex(PointAt(s, 2.0 * kPi * jw / n, i == 0 ? 1 : (i == kRows ? -1 : 0)).position,
                  static_cast<double>(j) / n, 1.0 - s / length_, Color4::White());
  }

  // The colour at (u, v) of the texture the UVs map: u once round, v from the tip (0) to the top.
  Color4 ColorAt(double u, double v) const { return PointAt(length_ * (1.0 - v), 2.0 * kPi * u, 0).color; }

 private:
  struct Point {
    DVec3 position;
    Color4 color;
  };

  // The surface at arc length s from the top of the stem and angle phi; pole is 1 at the top of
  // the stem, -1 at the tip, 0 elsewhere.
  Point PointAt(double s, double phi, int pole) const {
    const Sample q = pole > 0 ? profile_.front() : (pole < 0 ? profile_.back() : SampleAt(s));
    const DVec3 base{q.r * std::cos(phi), q.y, q.r * std::sin(phi)};
    const DVec3 normal{q.nr * std::cos(phi), q.ny, q.nr * std::sin(phi)};

    const double leaf = pole != 0 ? 0.0 : LeafMask(s, phi);
    // The nearest seed's dimple, and how steeply it falls towards the tip (per unit of arc length
    // along the profile) as the dimple's shading needs it.
    double seed = 0.0, dimple = 0.0, dimpleSlope = 0.0;
    const DVec3 towardsTip{q.ny * std::cos(phi), -q.nr, q.ny * std::sin(phi)};
    for (const DVec3& c : seeds_) {
      const double d = (base - c).Length();
      if (d > 3.0 * kDimpleRadius) continue;
      const double g = std::exp(-(d * d) / (kDimpleRadius * kDimpleRadius));
      if (g > dimple) {
        dimple = g;
        dimpleSlope = -2.0 * g * (base - c).Dot(towardsTip) / (kDimpleRadius * kDimpleRadius);
      }
      seed = std::max(seed, std::exp(-(d * d) / (kSeedRadius * kSeedRadius)));
    }
    dimple *= 1.0 - leaf;
    dimpleSlope *= 1.0 - leaf;
    seed *= 1.0 - leaf;
    // The dimples are too small for the mesh's grid (they would sample into lumps): they are shaded
    // into the colours instead, as if lit from above, the wall below the stem in shadow and the
    // wall below that catching the light (more softly: the toy's own light adds its sheen there).
    // The slope of a dimple kDimpleDepth deep is the tilt of its walls.
    const double tilt = std::clamp(-kDimpleDepth * dimpleSlope, -1.0, 1.0);
    const double lit = 1.0 + kDimpleShade * (tilt < 0.0 ? tilt : 0.5 * tilt);
    const double offset = kLeafThickness * leaf;

    const Color4 red{0.86f, 0.09f, 0.11f, 1.0f};
    const Color4 deepRed{0.62f, 0.04f, 0.07f, 1.0f};
    const Color4 seedYellow{0.98f, 0.85f, 0.36f, 1.0f};
    const Color4 leafGreen{0.25f, 0.64f, 0.19f, 1.0f};
    const Color4 darkGreen{0.15f, 0.42f, 0.12f, 1.0f};
    const Color4 stemGreen{0.36f, 0.52f, 0.18f, 1.0f};
    Color4 color;
    if (s < stemEnd_) {
      color = stemGreen;
    } else {
      // A little deeper towards the tip and in the dimples, then seeds, then the sepals.
      const double t = (s - stemEnd_) / (length_ - stemEnd_);
      color = Mix(red, deepRed, 0.25 * Smoothstep(0.5, 1.0, t) + 0.45 * dimple);
      color = Scaled(color, lit);
      color = Mix(color, seedYellow, Smoothstep(0.35, 0.8, seed));
      const Color4 leafColor = Mix(darkGreen, leafGreen, Smoothstep(0.0, 0.12, s - stemEnd_));
      color = Mix(color, leafColor, Smoothstep(0.2, 0.6, leaf));
    }
    return {base + normal * offset, color};
  }

  struct Sample {
    double r, y;    // radius from the y axis and height
    double nr, ny;  // outward profile normal
    double s;       // arc length from the top of the stem
  };

  static constexpr double kWidth = 0.45;       // radius scale of the body
  static constexpr double kTaper = 0.30;       // wider shoulders, narrower tip
  static constexpr double kTop = 0.28;         // half height above the widest ring
  static constexpr double kBottom = 0.80;      // depth of the tip below it
  static constexpr double kTopDip = 0.035;     // the hollow the stem grows from
  static constexpr double kStemRadius = 0.032;
  static constexpr double kStemHeight = 0.13;
  static constexpr double kDimpleRadius = 0.024;
  static constexpr double kDimpleDepth = 0.011;
  static constexpr double kDimpleShade = 1.2;  // brightness change for each unit of wall tilt
  static constexpr double kSeedRadius = 0.013;
  static constexpr double kLeafThickness = 0.014;
  static constexpr int kSepals = 7;
  static constexpr int kSeeds = 240;

  static std::pair<double, double> Body(double theta) {
    const double c = std::cos(theta);
    const double r = kWidth * std::sin(theta) * (1.0 + kTaper * c);
    const double y = c * (c >= 0 ? kTop : kBottom) - kTopDip * std::exp(-(r * r) / (0.12 * 0.12));
    return {r, y};
  }

  void BuildProfile() {
    std::vector<std::pair<double, double>> pts;
    // Where the body reaches the stem's radius.
    double lo = 0.0, hi = 0.5;
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (lo + hi);
      (Body(mid).first < kStemRadius ? lo : hi) = mid;
    }
    const double thetaJoin = hi;
    const double yJoin = Body(thetaJoin).second;
    const double yTop = yJoin + kStemHeight;
    const double corner = 0.02;  // round enough to span a few rings
    constexpr int kDense = 400;
    for (int k = 0; k < kDense; ++k)  // flat top of the stem
      pts.emplace_back((kStemRadius - corner) * k / kDense, yTop);
    for (int k = 0; k < kDense; ++k) {  // its rounded rim
      const double a = 0.5 * kPi * k / kDense;
      pts.emplace_back(kStemRadius - corner + corner * std::sin(a),
                       yTop - corner + corner * std::cos(a));
    }
    for (int k = 0; k < kDense; ++k)  // its side
      pts.emplace_back(kStemRadius, Mix(yTop - corner, yJoin, static_cast<double>(k) / kDense));
    stemEndIndex_ = pts.size();
    for (int k = 0; k <= 8 * kDense; ++k) {  // the body, down to the tip
      const double theta = Mix(thetaJoin, kPi, static_cast<double>(k) / (8 * kDense));
      pts.push_back(Body(theta));
    }
    pts.front().first = 0.0;
    pts.back().first = 0.0;

    profile_.resize(pts.size());
    double s = 0.0;
    for (std::size_t k = 0; k < pts.size(); ++k) {
      if (k > 0) s += std::hypot(pts[k].first - pts[k - 1].first, pts[k].second - pts[k - 1].second);
      profile_[k] = {pts[k].first, pts[k].second, 0.0, 0.0, s};
    }
    length_ = s;
    stemEnd_ = profile_[stemEndIndex_].s;
    // Normals from a centred difference over a short window; at the poles straight up and down.
    for (std::size_t k = 0; k < profile_.size(); ++k) {
      const std::size_t a = k >= 6 ? k - 6 : 0, b = std::min(profile_.size() - 1, k + 6);
      const double tr = profile_[b].r - profile_[a].r, ty = profile_[b].y - profile_[a].y;
      const double l = std::hypot(tr, ty);
      profile_[k].nr = -ty / l;
      profile_[k].ny = tr / l;
    }
    profile_.front().nr = 0.0;
    profile_.front().ny = 1.0;
    profile_.back().nr = 0.0;
    profile_.back().ny = -1.0;
  }

  Sample SampleAt(double s) const {
    auto it = std::lower_bound(profile_.begin(), profile_.end(), s,
                               [](const Sample& q, double v) { return q.s < v; });
    if (it == profile_.begin()) return profile_.front();
    if (it == profile_.end()) return profile_.back();
    const Sample& b = *it;
    const Sample& a = *(it - 1);
    const double t = b.s > a.s ? (s - a.s) / (b.s - a.s) : 0.0;
    const double nr = Mix(a.nr, b.nr, t), ny = Mix(a.ny, b.ny, t);
    const double l = std::hypot(nr, ny);
    return {Mix(a.r, b.r, t), Mix(a.y, b.y, t), nr / l, ny / l, s};
  }

  // 1 on a sepal (or the ring they grow from around the stem), 0 on the fruit.
  double LeafMask(double s, double phi) const {
    if (s < stemEnd_) return 0.0;
    const double along = s - stemEnd_;
    const double r = SampleAt(s).r;
    double mask = Smoothstep(0.05, 0.035, along);
    for (int k = 0; k < kSepals; ++k) {
      const double centre = 2.0 * kPi * (k + 0.15 * Hash01(static_cast<std::uint32_t>(k))) / kSepals;
      const double length = 0.28 + 0.09 * Hash01(static_cast<std::uint32_t>(k + 100));
      double delta = std::remainder(phi - centre, 2.0 * kPi);
      const double u = along / length;
      if (u >= 1.0) continue;
      // A pointed leaf, widest a third of the way out.
      const double halfWidth = 0.095 * 2.6 * std::pow(u, 0.55) * (1.0 - u);
      const double lateral = std::abs(delta) * r;
      // The soft edge is wider than the leaf near its point: it fades out before the point.
      mask = std::max(mask, Smoothstep(halfWidth + 0.008, halfWidth - 0.008, lateral) * Smoothstep(1.0, 0.9, u));
    }
    return mask;
  }

  // Seeds evenly spread by area over the fruit below the sepals (a golden-angle spiral), then
  // those a sepal would cover are left out.
  void PlaceSeeds() {
    const double s0 = stemEnd_ + 0.05, s1 = length_ - 0.025;
    std::vector<double> area;  // cumulative ∫ r ds over [s0, s1] in 1000 steps
    constexpr int kSteps = 1000;
    area.push_back(0.0);
    for (int k = 1; k <= kSteps; ++k) {
      const double sa = Mix(s0, s1, static_cast<double>(k - 1) / kSteps);
      const double sb = Mix(s0, s1, static_cast<double>(k) / kSteps);
      area.push_back(area.back() + 0.5 * (SampleAt(sa).r + SampleAt(sb).r) * (sb - sa));
    }
    const double golden = kPi * (3.0 - std::sqrt(5.0));
    for (int n = 0; n < kSeeds; ++n) {
      const double target = area.back() * (n + 0.5) / kSeeds;
      const auto k = static_cast<std::size_t>(
          std::lower_bound(area.begin(), area.end(), target) - area.begin());
      const double s = Mix(s0, s1, static_cast<double>(std::max<std::size_t>(k, 1)) / kSteps);
      const double phi = std::remainder(golden * n, 2.0 * kPi);
      if (LeafMask(s, phi) > 0.0) continue;
      const Sample q = SampleAt(s);
      seeds_.push_back({q.r * std::cos(phi), q.y, q.r * std::sin(phi)});
    }
  }

  std::vector<Sample> profile_;
  std::size_t stemEndIndex_ = 0;
  double length_ = 0.0;
  double stemEnd_ = 0.0;
  std::vector<DVec3> seeds_;
};

// --- ball ---------------------------------------------------------------------------------------

// A UV sphere in six coloured gores with white caps; each panel is its own patch, so a border
// has one vertex a side (sharp colour) at one position, sunk a little like a stitched seam.
constexpr int kBallRows = 44, kBallColumns = 60, kBallGores = 6, kBallCap = 4;

DVec3 BallPoint(int i, int j) {
  const bool pole = i == 0 || i == kBallRows;
  const int jw = pole ? 0 : j % kBallColumns;
  const double theta = kPi * i / kBallRows, phi = 2.0 * kPi * jw / kBallColumns;
  const DVec3 dir{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
  const int perGore = kBallColumns / kBallGores;
  const int toGore = std::min(jw % perGore, perGore - jw % perGore);
  const int toCap = std::min(std::abs(i - kBallCap), std::abs(i - (kBallRows - kBallCap)));
  const double goreSeam = i > kBallCap && i < kBallRows - kBallCap ? (toGore == 0 ? 1.0 : 0.0) : 0.0;
  const double capSeam = toCap == 0 ? 1.0 : 0.0;
  const double r = 0.5 * (1.0 - 0.010 * std::max(goreSeam, capSeam));
  return dir * r;
}

// --- bun ----------------------------------------------------------------------------------------

// A squashed sphere with a flatter bottom and two ears blended in with a smooth maximum, all as
// one radius a direction. The poles lie on the x axis, so the face (on -z) and the ears sit on
// even rings.
constexpr int kBunRows = 54, kBunColumns = 96;
constexpr double kEarTilt = 0.66;       // radians from straight up
constexpr double kEarDistance = 0.36;   // from the centre to the ear sphere's centre
constexpr double kEarRadius = 0.18;
constexpr double kEarBlend = 0.085;

struct BunRadius {
  double r;     // distance from the centre
  double ear;   // 0 on the body, 1 on an ear
  DVec3 onEar;  // direction from the nearer ear's centre, for the inner-ear colour
};

BunRadius BunAt(DVec3 d) {
  const double a = 0.5, top = 0.37, bottom = 0.29;
  const double b = d.y >= 0 ? top : bottom;
  const double body =
      1.0 / std::sqrt((d.x * d.x + d.z * d.z) / (a * a) + (d.y * d.y) / (b * b));
  BunRadius out{body, 0.0, {}};
  for (int side = -1; side <= 1; side += 2) {
    const DVec3 c = DVec3{side * std::sin(kEarTilt), std::cos(kEarTilt), 0.0} * kEarDistance;
    const double dc = d.Dot(c);
    const double disc = dc * dc - c.Dot(c) + kEarRadius * kEarRadius;
    if (disc <= 0.0) continue;
    const double ear = dc + std::sqrt(disc);  // far side of the ear sphere along d
    const double h = std::clamp(0.5 + 0.5 * (ear - out.r) / kEarBlend, 0.0, 1.0);
    const double r = Mix(out.r, ear, h) + kEarBlend * h * (1.0 - h);
    if (h > 0.0) {
      out.ear = std::max(out.ear, h);
      out.onEar = ((d * r) - c).Normalized();
    }
    out.r = r;
  }
  return out;
}

// The bun's colour in direction d from its centre: golden on top, cream below, pink inner ears,
// and on the face (-z) two eyes and rosy cheeks.
Color4 BunColor(DVec3 d) {
  const BunRadius br = BunAt(d);
  const Color4 golden{0.91f, 0.70f, 0.42f, 1.0f};
  const Color4 cream{0.99f, 0.91f, 0.76f, 1.0f};
  const Color4 pale{0.97f, 0.93f, 0.86f, 1.0f};
  const Color4 pink{0.98f, 0.62f, 0.66f, 1.0f};
  const Color4 eye{0.20f, 0.12f, 0.10f, 1.0f};
  Color4 color = d.y > 0 ? Mix(cream, golden, Smoothstep(0.35, 0.95, d.y))
                         : Mix(cream, pale, Smoothstep(0.0, -0.6, d.y));
  // Inner ears: the front face of each ear.
  color = Mix(color, pink, 0.85 * Smoothstep(0.6, 0.95, br.ear) * Smoothstep(-0.35, -0.7, br.onEar.z));
  auto angleTo = [&](DVec3 target) { return std::acos(std::clamp(d.Dot(target.Normalized()), -1.0, 1.0)); };
  for (int side = -1; side <= 1; side += 2) {
    color = Mix(color, pink, 0.55 * Smoothstep(0.12, 0.05, angleTo({side * 0.42, -0.12, -1.0})));
    color = Mix(color, eye, Smoothstep(0.085, 0.06, angleTo({side * 0.2, 0.04, -1.0})));
  }
  return color;
}

// The direction from the bun's centre at ring i (of kBunRows) and angle phi: the poles lie on x.
DVec3 BunDirection(double i, double phi) {
  const double theta = kPi * i / kBunRows;
  return {std::cos(theta), std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi)};
}

// White: the colours are in the bun's texture, which the UVs map by ring and angle.
ToyVertex BunVertex(int i, int j, int n) {
  const bool pole = i == 0 || i == kBunRows;
  const int jw = pole ? 0 : j % n;
  const DVec3 d = BunDirection(i, 2.0 * kPi * jw / n);
  return Vertex(d * BunAt(d).r, static_cast<double>(j) / n, 1.0 - static_cast<double>(i) / kBunRows,
                Color4::White());
}

// --- soft cube ----------------------------------------------------------------------------------

// A cube's faces as grids, each point pushed onto a box with rounded edges and corners (the
// point of the inner box nearest to it, plus the corner radius towards it). The pips of a die
// are shallow dimples in a lighter colour.
constexpr int kCubeCells = 28;
constexpr double kCubeHalf = 0.5, kCubeCorner = 0.16, kPipRadius = 0.22, kPipDepth = 0.014;

struct CubeFace {
  DVec3 normal, u, v;
  int pips;
};

// Opposite faces add up to seven; five faces -z, towards the first camera.
constexpr std::array<CubeFace, 6> kCubeFaces{{
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 3},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 4},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}, 1},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}, 6},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 2},
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 5},
}};

std::vector<std::pair<double, double>> PipSpots(int pips) {
  constexpr double k = 0.5;
  switch (pips) {
    case 1: return {{0, 0}};
    case 2: return {{-k, -k}, {k, k}};
    case 3: return {{-k, -k}, {0, 0}, {k, k}};
    case 4: return {{-k, -k}, {k, -k}, {-k, k}, {k, k}};
    case 5: return {{-k, -k}, {k, -k}, {0, 0}, {-k, k}, {k, k}};
    default: return {{-k, -k}, {k, -k}, {-k, 0}, {k, 0}, {-k, k}, {k, k}};
  }
}

// Face f's point at grid coordinates (a, b), each from -1 to 1 across the face, and how much of a
// pip is there (1 at a pip's centre, 0 off the pips).
struct CubePoint {
  DVec3 position;
  double pip;
};
CubePoint CubeAt(const CubeFace& face, double a, double b) {
  const DVec3 q = (face.normal + face.u * a + face.v * b) * kCubeHalf;
  const double inner = kCubeHalf - kCubeCorner;
  const DVec3 core{std::clamp(q.x, -inner, inner), std::clamp(q.y, -inner, inner),
                   std::clamp(q.z, -inner, inner)};
  const DVec3 rounded = core + (q - core).Normalized() * kCubeCorner;
  double pip = 0.0;
  for (const auto& [pu, pv] : PipSpots(face.pips))
    pip = std::max(pip, Bump(std::hypot(a - pu, b - pv), kPipRadius));
  return {rounded - face.normal * (kPipDepth * pip), pip};
}

Color4 CubeColor(double pip) {
  const Color4 body{0.52f, 0.74f, 0.96f, 1.0f};
  const Color4 pipColor{0.99f, 0.98f, 0.95f, 1.0f};
  return Mix(body, pipColor, Smoothstep(0.05, 0.35, pip));
}

// Face f's tile in the cube's texture: three faces a row, two rows.
DVec3 CubeTile(std::size_t f) { return {static_cast<double>(f % 3), static_cast<double>(f / 3), 0.0}; }

// White: the colours are in the cube's texture, one tile a face.
ToyVertex CubeVertex(std::size_t f, int i, int j) {
  const CubeFace& face = kCubeFaces[f];
  const CubePoint point = CubeAt(face, static_cast<double>(2 * j - kCubeCells) / kCubeCells,
                                 static_cast<double>(2 * i - kCubeCells) / kCubeCells);
  const DVec3 tile = CubeTile(f);
  return Vertex(point.position, (tile.x + static_cast<double>(j) / kCubeCells) / 3.0,
                (tile.y + static_cast<double>(i) / kCubeCells) / 2.0, Color4::White());
}

// --- jelly --------------------------------------------------------------------------------------

// A moulded jelly: a surface of revolution around y with a rounded-box profile (a superellipse,
// flat on top and at the base), narrowing towards the top, with eight soft flutes around its
// sides. The poles are the centres of the top and the base; the UV seam runs down the back (+z).
constexpr int kJellyRows = 80, kJellyColumns = 128, kJellyFlutes = 8;

ToyVertex JellyVertex(int i, int j, int n) {
  const bool pole = i == 0 || i == kJellyRows;
  const int jw = pole ? 0 : j % n;
  const double theta = kPi * i / kJellyRows, phi = 2.0 * kPi * jw / n;
  const double s = std::sin(theta), c = std::cos(theta);
  constexpr double kRoundness = 2.0 / 3.2;  // 2 / superellipse exponent
  const double y = 0.4 * (c < 0 ? -1.0 : 1.0) * std::pow(std::abs(c), kRoundness);
  const double side = std::pow(std::abs(s), kRoundness);
  const double taper = 1.0 - 0.2 * (y / 0.4 + 1.0) * 0.5;  // 1 at the base, 0.8 on top
  const double flute = std::pow(s, 6.0) * std::cos(kJellyFlutes * phi);
  const double r = pole ? 0.0 : 0.5 * side * taper * (1.0 + 0.045 * flute);
  const DVec3 p{r * std::sin(phi), y, r * std::cos(phi)};

  const Color4 base{0.78f, 0.08f, 0.22f, 1.0f};
  const Color4 top{0.98f, 0.36f, 0.45f, 1.0f};
  const Color4 ridge{1.0f, 0.58f, 0.62f, 1.0f};
  Color4 color = Mix(base, top, Smoothstep(-0.35, 0.4, y));
  color = Mix(color, ridge, 0.35 * std::max(flute, 0.0) * Smoothstep(-0.3, 0.2, y));
  return Vertex(p, static_cast<double>(j) / n, 1.0 - static_cast<double>(i) / kJellyRows, color);
}

void AppendLine(std::string& out, const char* format, double a, double b, double c, double d = 0,
                double e = 0, double f = 0) {
  char line[160];
  const int n = std::snprintf(line, sizeof line, format, a, b, c, d, e, f);
  out.append(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
}

}  // namespace

ToyMesh MakeStrawberry() {
  const StrawberryShape shape;
  Builder builder(Diagonals::Alternating);
  builder.Rings(StrawberryShape::kRows, StrawberryShape::kColumns, 12,
                [&](int i, int j, int n) { return shape.At(i, j, n); });
  return builder.Finish("strawberry");
}

ToyMesh MakeBall() {
  const std::array<Color4, kBallGores> gores{{{0.93f, 0.22f, 0.24f, 1.0f},
                                              {0.98f, 0.58f, 0.16f, 1.0f},
                                              {0.98f, 0.86f, 0.22f, 1.0f},
                                              {0.30f, 0.74f, 0.36f, 1.0f},
                                              {0.22f, 0.52f, 0.92f, 1.0f},
                                              {0.58f, 0.36f, 0.84f, 1.0f}}};
  const Color4 white{0.97f, 0.97f, 0.95f, 1.0f};
  Builder builder(Diagonals::Alternating);
  auto panel = [&](Color4 color) {
    return [color](int i, int j) {
      return Vertex(BallPoint(i, j), static_cast<double>(j) / kBallColumns,
                    1.0 - static_cast<double>(i) / kBallRows, color);
    };
  };
  builder.Grid(0, kBallCap, 0, kBallColumns, panel(white));
  const int perGore = kBallColumns / kBallGores;
  for (int g = 0; g < kBallGores; ++g)
    builder.Grid(kBallCap, kBallRows - kBallCap, g * perGore, (g + 1) * perGore,
                 panel(gores[static_cast<std::size_t>(g)]));
  builder.Grid(kBallRows - kBallCap, kBallRows, 0, kBallColumns, panel(white));
  return builder.Finish("ball");
}

ToyMesh MakeBun() {
  Builder builder(Diagonals::Alternating);
  builder.Rings(kBunRows, kBunColumns, 10, BunVertex);
  return builder.Finish("bun");
}

ToyMesh MakeSoftCube() {
  Builder builder(Diagonals::Alternating);
  for (std::size_t f = 0; f < kCubeFaces.size(); ++f)
    builder.Grid(0, kCubeCells, 0, kCubeCells, [&](int i, int j) { return CubeVertex(f, i, j); });
  return builder.Finish("softcube");
}

ToyMesh MakeJelly() {
  Builder builder;
  builder.Rings(kJellyRows, kJellyColumns, 8, JellyVertex);
  return builder.Finish("jelly");
}

// An RGBA picture, rows from the top, of colour(u, v) at the texel centres (v = 1 at the top).
template <class ColorAt>
std::vector<std::uint8_t> Picture(int width, int height, ColorAt&& colorAt) {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color4 c = colorAt((x + 0.5) / width, 1.0 - (y + 0.5) / height);
      rgba.insert(rgba.end(), {byte(c.r), byte(c.g), byte(c.b), 255});
    }
  return rgba;
}

std::vector<std::uint8_t> MakeStrawberryTexture() {
  const StrawberryShape shape;
  return Picture(kStrawberryTextureWidth, kStrawberryTextureHeight,
                 [&](double u, double v) { return shape.ColorAt(u, v); });
}

std::vector<std::uint8_t> MakeBunTexture() {
  // v runs from the last pole (0) to the first (1), u once round.
  return Picture(kBunTextureWidth, kBunTextureHeight, [](double u, double v) {
    return BunColor(BunDirection(kBunRows * (1.0 - v), 2.0 * kPi * u));
  });
}

std::vector<std::uint8_t> MakeSoftCubeTexture() {
  return Picture(kSoftCubeTextureWidth, kSoftCubeTextureHeight, [](double u, double v) {
    const auto column = std::min(static_cast<std::size_t>(u * 3.0), std::size_t{2});
    const auto row = std::min(static_cast<std::size_t>(v * 2.0), std::size_t{1});
    const double a = 2.0 * (u * 3.0 - static_cast<double>(column)) - 1.0;
    const double b = 2.0 * (v * 2.0 - static_cast<double>(row)) - 1.0;
    return CubeColor(CubeAt(kCubeFaces[row * 3 + column], a, b).pip);
  });
}

std::vector<ToyMesh> MakeAllToys() {
  std::vector<ToyMesh> toys;
  toys.push_back(MakeStrawberry());
  toys.push_back(MakeBall());
  toys.push_back(MakeBun());
  toys.push_back(MakeSoftCube());
  toys.push_back(MakeJelly());
  return toys;
}

std::string ObjText(const ToyMesh& mesh) {
  std::string out;
  out.reserve(mesh.vertices.size() * 120 + mesh.indices.size() * 12);
  out += "# " + mesh.name + ": " + mesh.what + " made by tools/toymesh (do not edit; rerun the tool)\n";
  out += "# " + std::to_string(mesh.vertices.size()) + " vertices, " +
         std::to_string(mesh.TriangleCount()) +
         " triangles; right-handed, y up, counter-clockwise seen from outside\n";
  out += "o " + mesh.name + "\n";
  for (const ToyVertex& v : mesh.vertices)
    AppendLine(out, "v %.6f %.6f %.6f %.4f %.4f %.4f\n", v.position.x, v.position.y, v.position.z,
               v.color.r, v.color.g, v.color.b);
  for (const ToyVertex& v : mesh.vertices) AppendLine(out, "vt %.6f %.6f\n", v.uv.x, v.uv.y, 0);
  for (const ToyVertex& v : mesh.vertices)
    AppendLine(out, "vn %.5f %.5f %.5f\n", v.normal.x, v.normal.y, v.normal.z);
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    char line[96];
    const unsigned a = mesh.indices[t] + 1, b = mesh.indices[t + 1] + 1, c = mesh.indices[t + 2] + 1;
    const int n = std::snprintf(line, sizeof line, "f %u/%u/%u %u/%u/%u %u/%u/%u\n", a, a, a, b, b,
                                b, c, c, c);
    out.append(line, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof line) - 1)));
  }
  return out;
}

std::string WriteObj(const ToyMesh& mesh, const std::filesystem::path& path) {
  return ReplaceFile(path, "OBJ file", [&](const std::filesystem::path& temp) {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const std::string text = ObjText(mesh);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return static_cast<bool>(out);
  });
}

}  // namespace sq::tools
