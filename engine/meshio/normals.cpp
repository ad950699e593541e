#include "engine/meshio/normals.h"

#include <algorithm>
#include <atomic>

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
  movedStamp_.assign(vertexCount, 0);
  redoStamp_.assign(vertexCount, 0);
  std::vector<std::uint32_t> cursor(firstFace_.begin(), firstFace_.end() - 1);
  for (std::size_t f = 0; f < faces; ++f)
    for (int k = 0; k < 3; ++k)
      vertexFaces_[cursor[triangles_[3 * f + static_cast<std::size_t>(k)]]++] =
          static_cast<std::uint32_t>(f);
}

void NormalCalculator::FaceNormal(const Vec3* p, std::size_t face) {
  const std::uint32_t* t = triangles_.data() + 3 * face;
  const Vec3 a = p[t[0]];
  faceNormals_[face] = Cross(p[t[1]] - a, p[t[2]] - a);
}

void NormalCalculator::VertexNormal(std::size_t v, Vec3* out) const {
  Vec3 sum;
  for (std::uint32_t k = firstFace_[v]; k < firstFace_[v + 1]; ++k)
    sum += faceNormals_[vertexFaces_[k]];
  // The sum of cross products scales with the square of the mesh size: any length above
  // zero has a direction (Vec3::Normalized would drop short ones on small meshes).
  const float length = sum.Magnitude();
  out[v] = length > 0.0f ? sum / length : Vec3{};
}

void NormalCalculator::Compute(std::span<const Vec3> positions, std::span<Vec3> normals) {
  if (positions.size() < vertexCount_ || normals.size() < vertexCount_) return;
  const Vec3* p = positions.data();
  ParallelFor(static_cast<int>(faceNormals_.size()), 1024,
              [=, this](int f) { FaceNormal(p, static_cast<std::size_t>(f)); });
  Vec3* out = normals.data();
  ParallelFor(static_cast<int>(vertexCount_), 1024,
              [=, this](int v) { VertexNormal(static_cast<std::size_t>(v), out); });
  computed_ = true;
}

void NormalCalculator::UpdateMoved(std::span<const Vec3> positions, std::span<Vec3> normals) {
  if (positions.size() < vertexCount_ || normals.size() < vertexCount_) return;
  const std::uint32_t round = stamp_;
  // The next round; after the last one the stamps start again from zero.
  const auto next = [this] {
    if (++stamp_ != 0) return;
    std::fill(movedStamp_.begin(), movedStamp_.end(), 0);
    std::fill(redoStamp_.begin(), redoStamp_.end(), 0);
    stamp_ = 1;
  };
  if (!computed_) {
    Compute(positions, normals);
    next();
    return;
  }
  const Vec3* p = positions.data();
  const std::uint32_t* moved = movedStamp_.data();
  std::uint32_t* redo = redoStamp_.data();
  ParallelFor(static_cast<int>(faceNormals_.size()), 1024, [=, this](int f) {
    const std::uint32_t* t = triangles_.data() + 3 * static_cast<std::size_t>(f);
    if (moved[t[0]] != round && moved[t[1]] != round && moved[t[2]] != round) return;
    FaceNormal(p, static_cast<std::size_t>(f));
    // Triangles of other batches may share the vertex: the same word from several threads.
    for (int c = 0; c < 3; ++c)
      std::atomic_ref<std::uint32_t>(redo[t[c]]).store(round, std::memory_order_relaxed);
  });
  Vec3* out = normals.data();
  ParallelFor(static_cast<int>(vertexCount_), 1024, [=, this](int v) {
    if (redo[v] == round) VertexNormal(static_cast<std::size_t>(v), out);
  });
  next();
}

}  // namespace sq
