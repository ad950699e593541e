#include "engine/meshio/normals.h"

#include "engine/jobs/jobs.h"

namespace sq {

NormalCalculator::NormalCalculator(std::span<const std::uint32_t> indices, std::size_t vertexCount)
    : vertexCount_(vertexCount) {
  const std::size_t whole = indices.size() / 3 * 3;
  triangles_.reserve(whole);
  for (std::size_t i = 0; i < whole; i += 3) {
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
      continue;
    triangles_.insert(triangles_.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  const std::size_t faces = triangles_.size() / 3;
  firstFace_.assign(vertexCount + 1, 0);
  for (std::uint32_t v : triangles_) ++firstFace_[v + 1];
  for (std::size_t v = 0; v < vertexCount; ++v) firstFace_[v + 1] += firstFace_[v];
  vertexFaces_.resize(triangles_.size());
  faceNormals_.resize(faces);
  std::vector<std::uint32_t> cursor(firstFace_.begin(), firstFace_.end() - 1);
  for (std::size_t f = 0; f < faces; ++f)
    for (int k = 0; k < 3; ++k)
      vertexFaces_[cursor[triangles_[3 * f + static_cast<std::size_t>(k)]]++] =
          static_cast<std::uint32_t>(f);
}

void NormalCalculator::Compute(std::span<const Vec3> positions, std::span<Vec3> normals) {
  if (positions.size() < vertexCount_ || normals.size() < vertexCount_) return;
  const std::uint32_t* tri = triangles_.data();
  const Vec3* p = positions.data();
  Vec3* faceNormals = faceNormals_.data();
  ParallelFor(static_cast<int>(faceNormals_.size()), 1024, [=](int f) {
    const std::uint32_t* t = tri + 3 * static_cast<std::size_t>(f);
    const Vec3 a = p[t[0]];
    faceNormals[f] = Cross(p[t[1]] - a, p[t[2]] - a);
  });
  const std::uint32_t* first = firstFace_.data();
  const std::uint32_t* faces = vertexFaces_.data();
  Vec3* out = normals.data();
  ParallelFor(static_cast<int>(vertexCount_), 1024, [=](int v) {
    Vec3 sum;
    for (std::uint32_t k = first[v]; k < first[v + 1]; ++k) sum += faceNormals[faces[k]];
    // The sum of cross products scales with the square of the mesh size: any length above
    // zero has a direction (Vec3::Normalized would drop short ones on small meshes).
    const float length = sum.Magnitude();
    out[v] = length > 0.0f ? sum / length : Vec3{};
  });
}

}  // namespace sq
