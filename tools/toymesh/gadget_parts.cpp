// The gadget toys' parts: rounded boxes and rounded solids of revolution.

#include "tools/toymesh/mesh_builder.h"
#include "tools/toymesh/toymesh.h"

namespace sq::tools {
namespace {

using namespace mesh;

// --- rounded boxes ------------------------------------------------------------------------------

// A box with rounded edges and corners: each face is a grid on the flat box, pushed out onto the
// rounded box (the nearest point of the inner box plus the corner radius towards the grid
// point). Grid lines are shared by the faces that meet at an edge, from one table of coordinates
// an axis, so the border points of neighbouring faces are bitwise equal. The lines crowd into the
// corner band so the rounding stays smooth.
struct BoxPart {
  const char* name;
  DVec3 half;
  double corner;
  bool grille;  // the radio's speaker grille on the -z face
  double cellsPerUnit = 28.0;  // grid lines across the flat part of a face, per unit of length
  bool ribbon = false;  // a gift's wrapping: red, with a gold band round x = 0 and z = 0
};

constexpr Color4 kWrapping{0.86f, 0.17f, 0.3f, 1.0f};
constexpr Color4 kRibbon{1.0f, 0.8f, 0.32f, 1.0f};

// The wrapping's colour at a point of a gift part: the ribbon's bands cross on the top and run
// down every side, with a soft edge a few grid cells wide.
Color4 GiftColor(DVec3 p) {
  constexpr double kBand = 0.075, kEdge = 0.02;
  const double band = 1.0 - Smoothstep(kBand - kEdge, kBand + kEdge, std::min(std::abs(p.x), std::abs(p.z)));
  return Mix(kWrapping, kRibbon, band);
}

constexpr int kCornerCells = 5;

std::vector<double> AxisLines(double half, double corner, double cellsPerUnit) {
  const int flat = std::max(2, static_cast<int>(std::ceil(2.0 * (half - corner) * cellsPerUnit)));
  std::vector<double> lines;
  for (int k = 0; k < kCornerCells; ++k) lines.push_back(-half + corner * k / kCornerCells);
  for (int k = 0; k < flat; ++k) lines.push_back(-(half - corner) + 2.0 * (half - corner) * k / flat);
  for (int k = 0; k < kCornerCells; ++k) lines.push_back((half - corner) + corner * k / kCornerCells);
  lines.push_back(half);  // exactly the face's own coordinate, so the faces meet bitwise
  return lines;
}

// The radio's speaker grille: eight horizontal slots on the left half of the front face; 0 away
// from every slot, up to 1 along a slot's middle, easing out at the slot's ends.
double GrilleDepth(double x, double y) {
  constexpr double kCentreX = -0.39, kHalfWidth = 0.31, kFirst = -0.315, kPitch = 0.09, kSlot = 0.03;
  constexpr int kSlots = 8;
  const double across = std::abs(x - kCentreX);
  if (across >= kHalfWidth) return 0.0;
  const double k = std::clamp(std::round((y - kFirst) / kPitch), 0.0, kSlots - 1.0);
  return Bump(std::abs(y - (kFirst + k * kPitch)), kSlot) * (1.0 - Smoothstep(kHalfWidth - 0.05, kHalfWidth, across));
}

ToyMesh MakeBox(const BoxPart& part) {
  const DVec3 half = part.half;
  const std::array<std::vector<double>, 3> lines{AxisLines(half.x, part.corner, part.cellsPerUnit),
                                                 AxisLines(half.y, part.corner, part.cellsPerUnit),
                                                 AxisLines(half.z, part.corner, part.cellsPerUnit)};
  auto component = [](DVec3& v, int axis) -> double& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  Builder builder;
  for (int axis = 0; axis < 3; ++axis)
    for (int side = -1; side <= 1; side += 2) {
      const int ua = (axis + 1) % 3, va = (axis + 2) % 3;
      const auto& ul = lines[static_cast<std::size_t>(ua)];
      const auto& vl = lines[static_cast<std::size_t>(va)];
      const int nu = static_cast<int>(ul.size()) - 1, nv = static_cast<int>(vl.size()) - 1;
      builder.Grid(0, nv, 0, nu, [&](int i, int j) {
        DVec3 q;
        DVec3 h = half;
        component(q, axis) = side * component(h, axis);
        component(q, ua) = ul[static_cast<std::size_t>(j)];
        component(q, va) = vl[static_cast<std::size_t>(i)];
        const DVec3 inner{half.x - part.corner, half.y - part.corner, half.z - part.corner};
        const DVec3 core{std::clamp(q.x, -inner.x, inner.x), std::clamp(q.y, -inner.y, inner.y),
                         std::clamp(q.z, -inner.z, inner.z)};
        DVec3 p = core + (q - core).Normalized() * part.corner;
        Color4 color = part.ribbon ? GiftColor(p) : Color4{1.0f, 1.0f, 1.0f, 1.0f};
        if (part.grille && axis == 2 && side < 0) {
          const double hole = GrilleDepth(q.x, q.y);
          p.z += 0.016 * hole;
          color = Mix(color, Color4{0.2f, 0.2f, 0.22f, 1.0f}, Smoothstep(0.0, 0.4, hole));
        }
        return Vertex(p, static_cast<double>(j) / nu, static_cast<double>(i) / nv, color);
      });
    }
  ToyMesh mesh = builder.Finish(part.name);
  mesh.what = "a gadget part";
  return mesh;
}

// --- solids of revolution -----------------------------------------------------------------------

// A rounded puck about y: a superellipse profile from the top pole (y = +top) to the bottom pole
// (y = -bottom), radius `radius` at the waist; a larger exponent gives flatter faces and a
// tighter edge. Optional flutes around the side and a raised hub on both faces.
struct RoundPart {
  const char* name;
  double radius, top, bottom;
  double topExponent, bottomExponent;
  int flutes = 0;
  double fluteDepth = 0.0;
  double hub = 0.0;  // height of the hub (radius 0.32 of the part's) on both faces
  int rows = 40, columns = 64;  // rings pole to pole, and points around a full ring
  Color4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

ToyVertex RoundVertex(const RoundPart& part, int i, int j, int n) {
  const bool pole = i == 0 || i == part.rows;
  const int jw = pole ? 0 : j % n;
  const double theta = kPi * i / part.rows, phi = 2.0 * kPi * jw / n;
  const double s = std::sin(theta), c = std::cos(theta);
  const bool upper = c >= 0.0;
  const double e = upper ? part.topExponent : part.bottomExponent;
  const double side = std::pow(std::abs(s), 2.0 / e);
  double y = upper ? part.top * std::pow(std::abs(c), 2.0 / e) : -part.bottom * std::pow(std::abs(c), 2.0 / e);
  double r = pole ? 0.0 : part.radius * side;
  if (part.flutes > 0) r *= 1.0 + part.fluteDepth * std::pow(s, 8.0) * std::cos(part.flutes * phi);
  if (part.hub > 0.0) y += (upper ? 1.0 : -1.0) * part.hub * (1.0 - Smoothstep(0.26, 0.34, r / part.radius));
  const DVec3 p{r * std::sin(phi), y, r * std::cos(phi)};
  return Vertex(p, static_cast<double>(j) / n, 1.0 - static_cast<double>(i) / part.rows, part.color);
}

ToyMesh MakeRound(const RoundPart& part) {
  Builder builder;
  builder.Rings(part.rows, part.columns, 8, [&](int i, int j, int n) { return RoundVertex(part, i, j, n); });
  ToyMesh mesh = builder.Finish(part.name);
  mesh.what = "a gadget part";
  return mesh;
}

}  // namespace

std::vector<ToyMesh> MakeGadgetParts() {
  const BoxPart boxes[] = {
      {"radio_case", {0.8, 0.5, 0.26}, 0.13, true, 44.0},
      {"tall_case", {0.45, 0.7, 0.25}, 0.14, false},
      {"plate", {0.9, 0.55, 0.12}, 0.1, false},
      {"key", {0.24, 0.24, 0.1}, 0.07, false},
      {"bar", {0.5, 0.06, 0.04}, 0.035, false},
  };
  const RoundPart rounds[] = {
      {.name = "cap", .radius = 0.5, .top = 0.16, .bottom = 0.16, .topExponent = 4, .bottomExponent = 10},
      {.name = "knob", .radius = 0.5, .top = 0.22, .bottom = 0.22, .topExponent = 5, .bottomExponent = 8,
       .flutes = 24, .fluteDepth = 0.035, .columns = 144},
      {.name = "lamp", .radius = 0.5, .top = 0.45, .bottom = 0.12, .topExponent = 2.2, .bottomExponent = 8},
      {.name = "reel", .radius = 0.5, .top = 0.04, .bottom = 0.04, .topExponent = 6, .bottomExponent = 6,
       .hub = 0.05},
  };
  std::vector<ToyMesh> parts;
  for (const BoxPart& b : boxes) parts.push_back(MakeBox(b));
  for (const RoundPart& r : rounds) parts.push_back(MakeRound(r));
  return parts;
}

std::vector<ToyMesh> MakeGiftParts() {
  BoxPart box{"gift_box", {0.5, 0.4, 0.5}, 0.05, false, 16.0};
  box.ribbon = true;
  BoxPart lid{"gift_lid", {0.54, 0.09, 0.54}, 0.045, false, 16.0};
  lid.ribbon = true;
  const RoundPart bow{.name = "gift_bow", .radius = 0.5, .top = 0.26, .bottom = 0.12, .topExponent = 2.0,
                      .bottomExponent = 4.0, .flutes = 6, .fluteDepth = 0.3, .columns = 72, .color = kRibbon};
  std::vector<ToyMesh> parts{MakeBox(box), MakeBox(lid), MakeRound(bow)};
  for (ToyMesh& part : parts) part.what = "a gift box part";
  return parts;
}

}  // namespace sq::tools
