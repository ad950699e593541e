/*
 * Cuts out of a deforming mesh the triangles one mark can touch, in two stages. The constructor
 * takes the rest mesh into the mark's frame, keeps the triangles that meet a box widened by the
 * slack and renumbers their vertices. Gather then tests only those candidates against the current
 * positions and normals and refills the patch mesh. IsFor and Covers tell whether a built patch
 * still serves.
 */
#include "softbody/detail/mark_patch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Squeezer::detail {
namespace {

sq::Vec3 Row(const sq::Mat4& m, int r) {
  return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// Half extents of the box the mark can cover with vertices up to `slack` from rest, widened a
// little for the rounding of the shader's own arithmetic.
sq::Vec3 HalfExtents(const sq::Mat4& frame, MarkReach reach, float slack) {
  const float size = std::max(reach.size, 1e-5f);
  const float across = 0.5f * size;
  // An infinite extent lets every finite coordinate pass along the normal, which is how an
  // unbounded depth is expressed.
  const float along =
      reach.depth > 0.0f ? reach.depth * size : std::numeric_limits<float>::infinity();
  const float pad = 1e-3f * size + 1e-5f;
  // Moving a vertex by slack changes its coordinate on a row by at most the row's length times
  // slack. With size 1, row length 2 and slack 0.1, the extent across is 0.5 + 0.2 plus a pad of
  // 0.00101.
  return {across + Row(frame, 0).Magnitude() * slack + pad,
          across + Row(frame, 1).Magnitude() * slack + pad,
          along + Row(frame, 2).Magnitude() * slack + pad};
}

bool SameFrame(const sq::Mat4& a, const sq::Mat4& b) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (a.m[r][c] != b.m[r][c]) return false;
  return true;
}

// Whether the box around the corners a, b, c (mark frame) meets the box of half extents h.
bool Meets(sq::Vec3 a, sq::Vec3 b, sq::Vec3 c, sq::Vec3 h) {
  // Ranges are compared, not corners, so a large triangle spanning the box still passes. With half
  // 0.5, corners at 0.7, 0.9 and 1.2 fail, while -2, 3 and 3 pass.
  auto axis = [](float x, float y, float z, float half) {
    return std::min({x, y, z}) <= half && std::max({x, y, z}) >= -half;
  };
  return axis(a.x, b.x, c.x, h.x) && axis(a.y, b.y, c.y, h.y) && axis(a.z, b.z, c.z, h.z);
}

}  // namespace

MarkPatch::MarkPatch(std::span<const sq::Vec3> rest, std::span<const std::uint32_t> triangles,
                     sq::Vec3 centre, const sq::Mat4& frame, MarkReach reach, float slack)
    : centre_(centre),
      frame_(frame),
      reach_(reach),
      slack_(slack),
      mesh_(std::make_shared<sq::Mesh>("Mark patch")) {
  mesh_->MarkDynamic();
  const sq::Vec3 h = HalfExtents(frame, reach, slack);
  const sq::Vec3 r0 = Row(frame, 0), r1 = Row(frame, 1), r2 = Row(frame, 2);
  std::vector<sq::Vec3> local(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const sq::Vec3 d = rest[i] - centre;
    local[i] = {sq::Dot(r0, d), sq::Dot(r1, d), sq::Dot(r2, d)};
  }
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a >= rest.size() || b >= rest.size() || c >= rest.size()) continue;
    if (Meets(local[a], local[b], local[c], h)) candidates_.insert(candidates_.end(), {a, b, c});
  }
  // Marking first and numbering second leaves source_ ascending and free of duplicates. A single
  // candidate 7, 2, 9 gives source_ 2, 7, 9 and becomes 1, 0, 2.
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> remap(rest.size(), kUnused);
  for (std::uint32_t v : candidates_) remap[v] = 0;
  for (std::uint32_t v = 0; v < remap.size(); ++v)
    if (remap[v] != kUnused) {
      remap[v] = static_cast<std::uint32_t>(source_.size());
      source_.push_back(v);
    }
  for (std::uint32_t& v : candidates_) v = remap[v];
}

bool MarkPatch::IsFor(sq::Vec3 centre, const sq::Mat4& frame) const {
  return centre.x == centre_.x && centre.y == centre_.y && centre.z == centre_.z &&
         SameFrame(frame, frame_);
}

// A patch built with slack 0.2 serves a request for 0.15, since the wider box holds every triangle
// of the narrower; 0.25 needs a new patch.
bool MarkPatch::Covers(sq::Vec3 centre, const sq::Mat4& frame, MarkReach reach, float slack) const {
  return IsFor(centre, frame) && reach.size == reach_.size && reach.depth == reach_.depth &&
         slack <= slack_;
}

void MarkPatch::Gather(std::span<const sq::Vec3> positions, std::span<const sq::Vec3> normals,
                       const sq::Bounds& bounds) {
  const sq::Vec3 h = HalfExtents(frame_, reach_, 0.0f);
  const sq::Vec3 r0 = Row(frame_, 0), r1 = Row(frame_, 1), r2 = Row(frame_, 2);
  const bool withNormals = normals.size() == positions.size();
  // A corner faces the mark unless its normal points away from the mark's normal (a zero normal
  // has no direction and counts as facing).
  const float away = -1e-3f * r2.Magnitude();
  const std::size_t n = source_.size();
  local_.resize(n);
  facing_.assign(n, 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t v = source_[i];
    // The positions must keep the vertex numbering of the rest mesh, because source_ holds indices
    // into that mesh.
    const sq::Vec3 d = positions[v] - centre_;
    local_[i] = {sq::Dot(r0, d), sq::Dot(r1, d), sq::Dot(r2, d)};
    if (withNormals) {
      const float length = normals[v].Magnitude();
      // Dividing by the normal's length puts the dot product on the same scale as away. With a
      // unit r2, a side-on normal gives 0 and faces the mark; -0.01 does not.
      if (length > 0.0f && sq::Dot(r2, normals[v]) / length <= away) facing_[i] = 0;
    }
  }
  constexpr std::uint32_t kUnused = std::numeric_limits<std::uint32_t>::max();
  outIndex_.assign(n, kUnused);
  std::vector<std::uint32_t> triangles;
  std::vector<sq::Vec3> outPositions;
  std::vector<sq::Vec3> outNormals;
  // Copies a vertex on first use, so triangles sharing a corner share one output vertex.
  auto place = [&](std::uint32_t i) {
    if (outIndex_[i] == kUnused) {
      outIndex_[i] = static_cast<std::uint32_t>(outPositions.size());
      outPositions.push_back(positions[source_[i]]);
      if (withNormals) outNormals.push_back(normals[source_[i]]);
    }
    triangles.push_back(outIndex_[i]);
  };
  for (std::size_t t = 0; t < candidates_.size(); t += 3) {
    const std::uint32_t a = candidates_[t], b = candidates_[t + 1], c = candidates_[t + 2];
    // One facing corner is enough, because the interpolated normal can face the mark over part of
    // the triangle.
    if (!(facing_[a] || facing_[b] || facing_[c])) continue;
    if (!Meets(local_[a], local_[b], local_[c], h)) continue;
    place(a);
    place(b);
    place(c);
  }
  mesh_->Clear();
  mesh_->SetVertices(std::move(outPositions));
  if (withNormals) mesh_->SetNormals(std::move(outNormals));
  mesh_->SetTriangles(std::move(triangles));
  mesh_->SetBounds(bounds);
}

float LargestMove(std::span<const sq::Vec3> rest, std::span<const sq::Vec3> current) {
  float largest = 0.0f;
  const std::size_t n = std::min(rest.size(), current.size());
  for (std::size_t i = 0; i < n; ++i)
    largest = std::max(largest, (current[i] - rest[i]).SqrMagnitude());
  return std::sqrt(largest);
}

}  // namespace Squeezer::detail
