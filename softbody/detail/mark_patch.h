#pragma once
// MarkPatch: the part of a toy mesh that one squeeze mark can cover, kept as a small mesh of its
// own so the mark is drawn over a few hundred triangles instead of the whole toy.
//
// The mark shader shows a fragment only inside the box of the mark's frame (rows of its normal
// matrix, centred on the mark): half a mark size across both tangents, `depth` mark sizes along
// the normal, and only where the surface faces the mark's normal. A patch is built once from the
// mesh at rest with the box widened by `slack` (the farthest any vertex may have moved from
// rest): its candidates are the triangles whose rest extent in the mark's frame meets the widened
// box, in the mesh's own order. While no vertex has moved farther than `slack` from rest, every
// triangle the mark reaches on the deformed mesh is a candidate. Each frame the patch keeps, from
// the current positions and normals of the deformed mesh, the candidates that meet the box and
// face the mark at one corner at least, and becomes a small mesh of just those (their vertices'
// positions and normals copied, their order kept): the triangles it leaves out show no fragment
// of the mark.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/render/mesh.h"
#include "math/math.h"

namespace Squeezer::detail {

// The box a mark can cover, in its own frame.
struct MarkReach {
  float size = 0.0f;   // mark width, mesh units
  float depth = 0.0f;  // reach along the normal, in mark sizes; zero or less: unbounded
};

class MarkPatch {
 public:
  // Builds the patch for the mark at `centre` with `frame` (rows: tangent, bitangent, normal).
  // `rest` and `triangles` are the mesh at rest (indices into `rest`).
  MarkPatch(std::span<const sq::Vec3> rest, std::span<const std::uint32_t> triangles,
            sq::Vec3 centre, const sq::Mat4& frame, MarkReach reach, float slack);

  // Whether this patch was built for the mark at `centre` with `frame`.
  bool IsFor(sq::Vec3 centre, const sq::Mat4& frame) const;
  // Whether this patch was built for the mark at `centre` with `frame` and `reach`, and still
  // holds every candidate when vertices are up to `slack` from rest.
  bool Covers(sq::Vec3 centre, const sq::Mat4& frame, MarkReach reach, float slack) const;

  // Rebuilds the patch mesh from the deformed mesh's current `positions` and `normals` (one a
  // vertex, or empty: then facing is not tested and the patch has no normals), and gives it
  // `bounds`.
  void Gather(std::span<const sq::Vec3> positions, std::span<const sq::Vec3> normals,
              const sq::Bounds& bounds);

  const std::shared_ptr<sq::Mesh>& PatchMesh() const { return mesh_; }
  // The candidate triangles, as indices into the source mesh.
  std::size_t CandidateCount() const { return candidates_.size() / 3; }

  std::int64_t lastUsedFrame = 0;
  std::int64_t gatheredFrame = -1;

 private:
  sq::Vec3 centre_;
  sq::Mat4 frame_;
  MarkReach reach_;
  float slack_ = 0.0f;
  std::vector<std::uint32_t> source_;      // candidate vertices in the source mesh, ascending
  std::vector<std::uint32_t> candidates_;  // candidate triangles, indices into source_
  std::shared_ptr<sq::Mesh> mesh_;
  // Per candidate vertex, reused each frame.
  std::vector<sq::Vec3> local_;
  std::vector<std::uint8_t> facing_;
  std::vector<std::uint32_t> outIndex_;
};

// The farthest any vertex of `current` is from its place in `rest` (same length).
float LargestMove(std::span<const sq::Vec3> rest, std::span<const sq::Vec3> current);

}  // namespace Squeezer::detail
