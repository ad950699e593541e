#pragma once
// Smooth vertex normals recomputed from positions, for meshes whose vertices move every frame.
//
// Built once from the triangle list (which must not change afterwards); Compute then runs in
// two parallel passes (weighted face normals per triangle corner, then a sum per group of copies
// over its corners in a fixed order), so the result is the same to the bit whatever the number of
// worker threads, and whether it was computed whole or updated where the mesh moved.
//
// Each triangle adds its unit normal weighted by its angle at the vertex, so a vertex's normal
// does not lean towards the side where the triangulation happens to put more triangles (with
// area weights, a grid of quads split along one diagonal shades in diagonal streaks). Vertices
// that were built at the same position (the copies a UV seam makes) share the triangles of all
// copies, and so one normal: the surface shows no seam where its texture has one.

#include <cstdint>
#include <span>
#include <vector>

#include "math/vec.h"

namespace sq {

class NormalCalculator {
 public:
  NormalCalculator() = default;
  // Triangle indices outside [0, vertexCount) and trailing indices that make no whole triangle
  // are ignored.
  NormalCalculator(std::span<const std::uint32_t> indices, std::size_t vertexCount);
  // The same, with the vertices at exactly equal `positions` (vertexCount entries) sharing one
  // normal.
  NormalCalculator(std::span<const std::uint32_t> indices, std::span<const Vec3> positions);

  std::size_t VertexCount() const { return vertexCount_; }

  // normals[v] = the normalized sum of the angle-weighted unit normals of the triangles that use
  // vertex v (or a copy of it), the zero vector for a vertex that no triangle uses. Triangles wind
  // clockwise seen from the front (left-handed space). positions and normals hold VertexCount()
  // entries.
  void Compute(std::span<const Vec3> positions, std::span<Vec3> normals);

  // Incremental use, for meshes of which only a part moves: `moved` lists the vertices whose
  // position changed since the last Compute or Update (in any order, repeats allowed). Only the
  // triangles that use one of them and the normals of those triangles' vertices (with all
  // copies of each) are recomputed; blocks of triangles with no listed vertex are passed over
  // whole. The normals it leaves are those Compute gives for the same positions, to the bit. An
  // Update with nothing computed before computes everything.
  void Update(std::span<const Vec3> positions, std::span<Vec3> normals,
              std::span<const std::uint32_t> moved);

 private:
  NormalCalculator(std::span<const std::uint32_t> indices, std::size_t vertexCount,
                   std::vector<std::uint32_t> group);

  std::size_t vertexCount_ = 0;
  std::vector<std::uint32_t> triangles_;     // 3 a triangle, all in range
  std::vector<std::uint32_t> group_;         // per vertex, the first vertex at its position
  std::vector<std::uint32_t> firstCorner_;   // per group, into groupCorners_, plus one end entry
  std::vector<std::uint32_t> groupCorners_;  // triangle corners of each group, in order
  std::vector<std::uint32_t> firstMember_;   // per group, into groupMembers_, plus one end entry
  std::vector<std::uint32_t> groupMembers_;  // the vertices of each group, in order
  std::vector<Vec3> cornerNormals_;          // three a triangle, as last computed
  bool computed_ = false;                    // cornerNormals_ hold the last positions'
  // Incremental updates: the vertices listed as moved, one bit each (set only during Update),
  // and the vertices whose group's normal is due, a bit each per worker thread (cleared once
  // summed; a copy's bit brings its group's first vertex's).
  std::vector<std::uint64_t> movedBits_;
  std::vector<std::uint64_t> dueBits_;   // worker k's bits from k x movedBits_.size() on
  std::vector<std::uint64_t> copyBits_;  // the vertices that are not the first of their group
  // Per block of kBlock triangles, the first and last word of movedBits_ its vertices fall in.
  static constexpr int kBlock = 64;
  static constexpr std::uint32_t kMaxBlockWords = 8;  // wider blocks are always scanned
  std::vector<std::uint32_t> blockWords_;
};

}  // namespace sq
