#pragma once
// TriangleBvh: a bounding-volume hierarchy over the triangles of a mesh, for nearest-hit ray
// casts. Built once from positions and a triangle list; Refit takes moved positions of the same
// mesh and updates the bounds without rebuilding the tree.
//
// Triangles are two-sided. Ray parameters are in units of the given direction, which need not
// be unit length: a hit at t is the point origin + t * direction.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "math/vec.h"

namespace sq {

struct Aabb {
  Vec3 min{1e30f, 1e30f, 1e30f};
  Vec3 max{-1e30f, -1e30f, -1e30f};

  bool Empty() const { return min.x > max.x; }
  void Grow(Vec3 p);
  void Grow(const Aabb& b);
  Vec3 Center() const { return (min + max) * 0.5f; }
  float HalfArea() const;
  // Entry parameter of the ray into the box if it meets it within [0, maxT]. invDir holds
  // 1 / direction per axis (infinite for zero components).
  std::optional<float> Intersect(Vec3 origin, Vec3 invDir, float maxT) const;
};

// Moller-Trumbore, two-sided: t in [0, maxT] where the ray meets triangle (a, b, c), with the
// barycentric weights u of b and v of c. Degenerate triangles and rays in their plane miss.
struct TriangleHit {
  float t = 0;
  float u = 0, v = 0;
  std::uint32_t triangle = 0;  // index into the mesh's triangle list
};
std::optional<TriangleHit> IntersectRayTriangle(Vec3 origin, Vec3 direction, Vec3 a, Vec3 b, Vec3 c,
                                                float maxT);

class TriangleBvh {
 public:
  // `indices` holds three vertex indices a triangle; a trailing partial triangle is ignored,
  // and triangles naming a vertex past the end of `positions` are left out (Build then returns
  // false). The triangle numbers of hits are those of `indices` either way.
  bool Build(std::span<const Vec3> positions, std::span<const std::uint32_t> indices);
  // Takes moved positions for the same vertex count and triangle list; returns false (and
  // changes nothing) when the count differs.
  bool Refit(std::span<const Vec3> positions);

  // The nearest triangle the ray meets with t in [0, maxT]; on equal t the lower triangle number.
  std::optional<TriangleHit> Raycast(Vec3 origin, Vec3 direction, float maxT) const;

  std::size_t TriangleCount() const { return triangles_.size(); }
  std::size_t NodeCount() const { return nodes_.size(); }
  const Aabb& Bounds() const;
  // The triangle's corners by its number in the original list; false for an unknown number.
  bool Triangle(std::uint32_t triangle, Vec3& a, Vec3& b, Vec3& c) const;

 private:
  struct Node {
    Aabb box;
    std::uint32_t first = 0;  // leaf: first entry of triangles_; inner: the left child's index
    std::uint32_t count = 0;  // leaf: number of triangles; inner: 0 (right child = first + 1)
  };
  struct Tri {
    std::uint32_t a, b, c;
    std::uint32_t number;  // in the original list
  };
  void Subdivide(std::uint32_t node, std::vector<Vec3>& centroids, int depth);
  Aabb TriBox(const Tri& t) const;

  std::vector<Vec3> positions_;
  std::vector<Tri> triangles_;           // in leaf order
  std::vector<std::uint32_t> byNumber_;  // triangle number -> index in triangles_ (or ~0)
  std::vector<Node> nodes_;
};

}  // namespace sq
