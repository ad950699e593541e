#pragma once
// Smooth vertex normals recomputed from positions, for meshes whose vertices move every frame.
//
// Built once from the triangle list (which must not change afterwards); Compute then runs in
// two parallel passes (face normals, then a sum per vertex over its triangles in a fixed order),
// so the result is the same to the bit whatever the number of worker threads.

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

  std::size_t VertexCount() const { return vertexCount_; }

  // normals[v] = the normalized sum of the (area-weighted) normals of the triangles that use
  // vertex v, the zero vector for a vertex that no triangle uses. Triangles wind clockwise seen
  // from the front (left-handed space). positions and normals hold VertexCount() entries.
  void Compute(std::span<const Vec3> positions, std::span<Vec3> normals);
  // Notes that vertex v moved since the last Compute or UpdateMoved (from any thread; each
  // vertex from one thread at a time). Out of range is ignored.
  void MarkMoved(std::size_t v) {
    if (v < vertexCount_) movedStamp_[v] = stamp_;
  }
  // The same result as Compute after only the marked vertices moved: recomputes the triangles
  // that use them and the normals of every vertex of those triangles. normals must hold what
  // the last Compute or UpdateMoved gave (before the first Compute, this runs Compute).
  void UpdateMoved(std::span<const Vec3> positions, std::span<Vec3> normals);

 private:
  void FaceNormal(const Vec3* positions, std::size_t face);
  void VertexNormal(std::size_t vertex, Vec3* normals) const;

  std::size_t vertexCount_ = 0;
  std::vector<std::uint32_t> triangles_;    // 3 a triangle, all in range
  std::vector<std::uint32_t> firstFace_;    // per vertex, into vertexFaces_, plus one end entry
  std::vector<std::uint32_t> vertexFaces_;  // triangles of each vertex, in triangle order
  std::vector<Vec3> faceNormals_;           // one a triangle, kept for Update
  bool computed_ = false;                   // faceNormals_ hold a Compute's result
  // Per vertex, the round of UpdateMoved in which it moved, and in which one of its triangles
  // did; the current round is stamp_.
  std::vector<std::uint32_t> movedStamp_, redoStamp_;
  std::uint32_t stamp_ = 1;
};

}  // namespace sq
