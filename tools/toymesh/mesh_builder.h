#pragma once
// What the mesh generators share: double-precision vectors, smooth steps and bumps, exact
// position keys, and the Builder that joins grid patches and rings of revolution into one closed
// mesh with smooth normals. Internal to the toy and gadget mesh generators.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "tools/toymesh/toymesh.h"

namespace sq::tools::mesh {

inline constexpr double kPi = std::numbers::pi;

inline double Smoothstep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

inline double Mix(double a, double b, double t) { return a + (b - a) * t; }

inline Color4 Mix(Color4 a, Color4 b, double t) {
  const auto k = static_cast<float>(std::clamp(t, 0.0, 1.0));
  return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k, 1.0f};
}

// The colour's brightness times k (the alpha kept); a picture clamps the channels when it stores them.
inline Color4 Scaled(Color4 c, double k) {
  const auto f = static_cast<float>(k);
  return {c.r * f, c.g * f, c.b * f, c.a};
}

// A bump with compact support: 1 at d = 0, falling smoothly to exactly 0 at d = radius. Exact
// zeros matter where two patches compute the same border point from different coordinates.
inline double Bump(double d, double radius) {
  return d >= radius ? 0.0 : 0.5 * (1.0 + std::cos(kPi * d / radius));
}

// A deterministic hash of an integer to [0, 1), for per-leaf variation.
inline double Hash01(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<double>(x) / 4294967296.0;
}

struct DVec3 {
  double x = 0, y = 0, z = 0;
  DVec3 operator+(DVec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  DVec3 operator-(DVec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  DVec3 operator*(double s) const { return {x * s, y * s, z * s}; }
  double Dot(DVec3 o) const { return x * o.x + y * o.y + z * o.z; }
  double Length() const { return std::sqrt(Dot(*this)); }
  DVec3 Normalized() const {
    const double l = Length();
    return l > 0 ? *this * (1.0 / l) : DVec3{};
  }
  Vec3 ToFloat() const {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
};

inline DVec3 Cross(DVec3 a, DVec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline DVec3 ToDouble(Vec3 v) { return {v.x, v.y, v.z}; }

// Bitwise key of a position, with -0 folded onto +0 so that both weld.
using PosKey = std::array<std::uint32_t, 3>;
inline float NoNegativeZero(float f) { return f == 0.0f ? 0.0f : f; }
inline PosKey KeyOf(Vec3 p) {
  PosKey k{};
  const float c[3] = {NoNegativeZero(p.x), NoNegativeZero(p.y), NoNegativeZero(p.z)};
  std::memcpy(k.data(), c, sizeof c);
  return k;
}

// How each grid cell is split into two triangles.
enum class Diagonals {
  // Every cell from its first corner (smallest row and column) to the opposite one.
  OneWay,
  // Flipped on every other row, so that every vertex away from a patch's border has six links
  // and counted in links, a step along either diagonal costs the same: one and a half links on
  // average, close to the one link a step along a row or a column costs for its shorter length.
  Alternating,
};

// Collects grid patches into one mesh.
class Builder {
 public:
  explicit Builder(Diagonals diagonals = Diagonals::OneWay) : diagonals_(diagonals) {}

  // Adds the patch of rows i0..i1 and columns j0..j1 (inclusive). at(i, j) gives the vertex
  // (position, UV, colour; the normal is computed later). Each grid cell becomes two triangles (split as the Diagonals say);
  // a triangle with two corners at the same position (at a pole) is dropped. The patch is wound
  // so that its triangles face away from the origin, which lies inside every toy.
  template <class At>
  void Grid(int i0, int i1, int j0, int j1, At&& at) {
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    const int cols = j1 - j0 + 1;
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j) vertices_.push_back(at(i, j));
    auto id = [&](int i, int j) {
      return first + static_cast<std::uint32_t>((i - i0) * cols + (j - j0));
    };
    Patch patch(*this);
    for (int i = i0; i < i1; ++i)
      for (int j = j0; j < j1; ++j) {
        patch.Cell(id(i, j), id(i, j + 1), id(i + 1, j + 1), id(i + 1, j), Flipped(i));
      }
  }

  // Adds a closed band of rings 0..rows around an axis, such as a surface of revolution from
  // pole to pole. at(i, j, n) gives vertex j (0..n) of ring i drawn with n columns; j = n is the
  // UV seam and must repeat the position of j = 0. A ring keeps fullColumns unless its points
  // would crowd closer than 0.3 times the distance between rings; then it halves its columns (down to
  // minColumns), never by more than half from one ring to the next. Rings near a pole so keep
  // triangles of a sensible size instead of thin slivers around the pole.
  template <class At>
  void Rings(int rows, int fullColumns, int minColumns, At&& at) {
    const auto count = static_cast<std::size_t>(rows + 1);
    std::vector<double> circumference(count), gap(count);
    std::vector<std::vector<DVec3>> full(count);
    for (std::size_t i = 0; i < count; ++i)
      for (int j = 0; j < fullColumns; ++j)
        full[i].push_back(ToDouble(at(static_cast<int>(i), j, fullColumns).position));
    for (std::size_t i = 0; i < count; ++i) {
      double around = 0.0, across = 0.0;
      int sides = 0;
      for (std::size_t j = 0; j < full[i].size(); ++j) {
        around += (full[i][(j + 1) % full[i].size()] - full[i][j]).Length();
        if (i > 0) across += (full[i][j] - full[i - 1][j]).Length();
        if (i + 1 < count) across += (full[i][j] - full[i + 1][j]).Length();
      }
      sides = (i > 0 ? 1 : 0) + (i + 1 < count ? 1 : 0);
      circumference[i] = around;
      gap[i] = across / (sides * static_cast<double>(fullColumns));
    }
    std::vector<int> columns(count, fullColumns);
    for (std::size_t i = 0; i < count; ++i)
      while (columns[i] % 2 == 0 && columns[i] / 2 >= minColumns &&
             circumference[i] / columns[i] < 0.3 * gap[i])
        columns[i] /= 2;
    for (bool changed = true; changed;) {
      changed = false;
      for (std::size_t i = 0; i < count; ++i) {
        int need = columns[i];
        if (i > 0) need = std::max(need, columns[i - 1] / 2);
        if (i + 1 < count) need = std::max(need, columns[i + 1] / 2);
        if (need != columns[i]) columns[i] = need, changed = true;
      }
    }
    std::vector<std::uint32_t> start(count);
    for (std::size_t i = 0; i < count; ++i) {
      start[i] = static_cast<std::uint32_t>(vertices_.size());
      for (int j = 0; j <= columns[i]; ++j) vertices_.push_back(at(static_cast<int>(i), j, columns[i]));
    }
    // Triangles keep the grid's orientation: (upper j, upper j + 1, lower) and
    // (upper, lower j + 1, lower j), with "upper" the ring of smaller index.
    Patch patch(*this);
    for (std::size_t i = 0; i + 1 < count; ++i) {
      const int nu = columns[i], nl = columns[i + 1];
      auto u = [&](int j) { return start[i] + static_cast<std::uint32_t>(j); };
      auto l = [&](int j) { return start[i + 1] + static_cast<std::uint32_t>(j); };
      if (nu == nl) {
        for (int j = 0; j < nu; ++j)
          patch.Cell(u(j), u(j + 1), l(j + 1), l(j), Flipped(static_cast<int>(i)));
      } else if (nl == 2 * nu) {
        for (int k = 0; k < nu; ++k) {
          patch.Triangle(u(k), l(2 * k + 1), l(2 * k));
          patch.Triangle(u(k), u(k + 1), l(2 * k + 1));
          patch.Triangle(u(k + 1), l(2 * k + 2), l(2 * k + 1));
        }
      } else {
        for (int k = 0; k < nl; ++k) {
          patch.Triangle(u(2 * k), u(2 * k + 1), l(k));
          patch.Triangle(u(2 * k + 1), l(k + 1), l(k));
          patch.Triangle(u(2 * k + 1), u(2 * k + 2), l(k + 1));
        }
      }
    }
  }

  // Drops unused vertices, centres the bounding box on the origin, scales its largest side to 1
  // and computes the smooth normals.
  ToyMesh Finish(std::string name) {
    ToyMesh mesh;
    mesh.name = std::move(name);
    std::vector<std::uint32_t> remap(vertices_.size(), UINT32_MAX);
    for (std::uint32_t& index : indices_) {
      if (remap[index] == UINT32_MAX) {
        remap[index] = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back(vertices_[index]);
      }
      index = remap[index];
    }
    mesh.indices = std::move(indices_);

    Vec3 lo = mesh.vertices.front().position, hi = lo;
    for (const ToyVertex& v : mesh.vertices)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], v.position[a]);
        hi[a] = std::max(hi[a], v.position[a]);
      }
    const Vec3 centre = (lo + hi) * 0.5f;
    const float scale = 1.0f / std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    for (ToyVertex& v : mesh.vertices) {
      const Vec3 p = (v.position - centre) * scale;
      v.position = {NoNegativeZero(p.x), NoNegativeZero(p.y), NoNegativeZero(p.z)};
    }

    std::map<PosKey, std::size_t> welded;
    std::vector<std::size_t> group(mesh.vertices.size());
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
      group[v] = welded.emplace(KeyOf(mesh.vertices[v].position), welded.size()).first->second;
    std::vector<DVec3> sums(welded.size());
    for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
      const DVec3 a = ToDouble(mesh.vertices[mesh.indices[t]].position);
      const DVec3 b = ToDouble(mesh.vertices[mesh.indices[t + 1]].position);
      const DVec3 c = ToDouble(mesh.vertices[mesh.indices[t + 2]].position);
      const DVec3 n = Cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) {
        DVec3& s = sums[group[mesh.indices[t + static_cast<std::size_t>(k)]]];
        s = s + n;
      }
    }
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v)
      mesh.vertices[v].normal = sums[group[v]].Normalized().ToFloat();
    return mesh;
  }

 private:
  // The triangles of one patch; on destruction the patch is wound to face away from the origin.
  class Patch {
   public:
    explicit Patch(Builder& b) : b_(b), first_(b.indices_.size()) {}
    Patch(const Patch&) = delete;
    Patch& operator=(const Patch&) = delete;
    ~Patch() {
      if (outward_ < 0.0)
        for (std::size_t t = first_; t < b_.indices_.size(); t += 3)
          std::swap(b_.indices_[t + 1], b_.indices_[t + 2]);
    }
    // The cell a, b, c, d (in order round it) as two triangles split along a-c, or b-d if flipped.
    void Cell(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, bool flipped) {
      if (flipped) {
        Triangle(a, b, d);
        Triangle(b, c, d);
      } else {
        Triangle(a, b, c);
        Triangle(a, c, d);
      }
    }
    // Drops a triangle with two corners at the same position (at a pole).
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
      const Vec3 pa = b_.vertices_[a].position, pb = b_.vertices_[b].position,
                 pc = b_.vertices_[c].position;
      if (KeyOf(pa) == KeyOf(pb) || KeyOf(pb) == KeyOf(pc) || KeyOf(pa) == KeyOf(pc)) return;
      const DVec3 da = ToDouble(pa), db = ToDouble(pb), dc = ToDouble(pc);
      outward_ += ((da + db + dc) * (1.0 / 3.0)).Dot(Cross(db - da, dc - da));
      b_.indices_.insert(b_.indices_.end(), {a, b, c});
    }

   private:
    Builder& b_;
    std::size_t first_;
    double outward_ = 0.0;
  };

  // Whether the cells of row i are split along their other diagonal.
  bool Flipped(int i) const { return diagonals_ == Diagonals::Alternating && i % 2 != 0; }

  Diagonals diagonals_;
  std::vector<ToyVertex> vertices_;
  std::vector<std::uint32_t> indices_;
};

inline ToyVertex Vertex(DVec3 p, double u, double v, Color4 c) {
  return {p.ToFloat(), {}, {static_cast<float>(u), static_cast<float>(v)}, c};
}

}  // namespace sq::tools::mesh
