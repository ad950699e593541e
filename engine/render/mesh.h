#pragma once
// Mesh: vertex arrays and triangle lists, the shape a renderer draws.
//
// Positions are in the mesh's local space. normals, uvs, colors and tangents are either empty
// or hold one entry a vertex. Triangles are three vertex indices each, wound clockwise seen from
// the front (left-handed space); a mesh has one or more submeshes, each its own triangle list
// drawn with its own material. Every setter marks the mesh changed, and the device uploads it
// again before its next draw.
//
//   auto mesh = sq::Mesh::FromData(sq::MakeGeodesicSphere(4), "Sphere");
//   mesh->MarkDynamic();                    // rewritten every frame: streaming buffer
//   mesh->SetVertices(std::move(positions));
//   mesh->RecalculateNormals();

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/meshio/meshio.h"
#include "engine/render/resource.h"
#include "math/math.h"

namespace sq {

class NormalCalculator;

// An axis-aligned box by centre and half size.
struct Bounds {
  Vec3 center;
  Vec3 extents;

  static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const { return extents * 2.0f; }
  bool Contains(Vec3 p) const;
  // Grows the box to hold p.
  void Encapsulate(Vec3 p);
  // The box around this box after transforming it by m (its eight corners).
  Bounds Transformed(const Mat4& m) const;
  bool operator==(const Bounds&) const = default;
};

// The vertex arrays of a mesh, in the order a device lays them out.
enum class VertexAttribute { Position, Normal, Uv, Color, Tangent };
inline constexpr std::size_t kVertexAttributeCount = 5;

class Mesh final : public RenderResource {
 public:
  explicit Mesh(std::string name = "Mesh");
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  ~Mesh() override;

  // A mesh with the arrays of `data` (one submesh a run), bounds computed; tangents too when it
  // has normals and uvs.
  static std::shared_ptr<Mesh> FromData(const MeshData& data, std::string name = "Mesh");

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  std::size_t VertexCount() const { return positions_.size(); }
  const std::vector<Vec3>& Vertices() const { return positions_; }
  const std::vector<Vec3>& Normals() const { return normals_; }
  const std::vector<Vec2>& Uvs() const { return uvs_; }
  const std::vector<Color4>& Colors() const { return colors_; }
  // xyz the tangent direction, w = +-1 the sign of the bitangent (cross(normal, tangent) * w).
  const std::vector<Vec4>& Tangents() const { return tangents_; }

  // Replaces every position in one assignment. A different vertex count clears the other
  // vertex arrays when their length no longer matches, and (with a logged error) the triangle
  // lists that name vertices beyond the new count: set the vertices first, then the triangles.
  void SetVertices(std::vector<Vec3> positions);
  void SetVertices(std::span<const Vec3> positions);
  void SetNormals(std::vector<Vec3> normals);
  void SetNormals(std::span<const Vec3> normals);
  void SetUvs(std::vector<Vec2> uvs);
  void SetColors(std::vector<Color4> colors);
  void SetTangents(std::vector<Vec4> tangents);

  // Submeshes: at least one (possibly empty) triangle list.
  int SubMeshCount() const { return static_cast<int>(triangles_.size()); }
  void SetSubMeshCount(int count);
  // The triangle list of one submesh (submesh 0 by default).
  const std::vector<std::uint32_t>& Triangles(int submesh = 0) const;
  // Indices outside the vertex range are refused with a logged error and leave the list as it
  // was; a length that is not a multiple of 3 drops the trailing indices.
  void SetTriangles(std::vector<std::uint32_t> indices, int submesh = 0);
  // Every submesh's triangles, concatenated in submesh order.
  std::vector<std::uint32_t> AllTriangles() const;
  std::size_t IndexCount() const;

  // Removes every vertex and triangle (one empty submesh remains).
  void Clear();

  const Bounds& GetBounds() const { return bounds_; }
  void SetBounds(Bounds b) { bounds_ = b; }
  // Smooth normals from the triangles (angle weighted; vertices at the same position when this
  // is first called after a change of the triangles share one normal).
  void RecalculateNormals();
  void RecalculateBounds();
  // Tangents from positions, normals and uvs; needs both, else logs an error and does nothing.
  void RecalculateTangents();

  // The mesh is rewritten often (every frame): the device keeps it in a streaming buffer.
  void MarkDynamic() { dynamic_ = true; }
  bool IsDynamic() const { return dynamic_; }

  // Changes counted by part, so a device re-uploads only what changed: VertexVersion rises with
  // any vertex array, AttributeVersion with that one array (set, cleared or recalculated).
  std::uint64_t VertexVersion() const { return vertexVersion_; }
  std::uint64_t AttributeVersion(VertexAttribute a) const {
    return attributeVersions_[static_cast<std::size_t>(a)];
  }
  std::uint64_t IndexVersion() const { return indexVersion_; }

 private:
  // Raises VertexVersion and the version of each array named (of all of them when none is).
  void VerticesChanged(std::initializer_list<VertexAttribute> changed = {});
  void IndicesChanged();
  void FitOtherArrays();

  std::string name_;
  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<Color4> colors_;
  std::vector<Vec4> tangents_;
  std::vector<std::vector<std::uint32_t>> triangles_{1};
  Bounds bounds_{};
  bool dynamic_ = false;
  std::uint64_t vertexVersion_ = 1;
  std::array<std::uint64_t, kVertexAttributeCount> attributeVersions_{1, 1, 1, 1, 1};
  std::uint64_t indexVersion_ = 1;
  std::unique_ptr<NormalCalculator> normalCalc_;  // built from the triangles on demand
  std::uint64_t normalCalcIndexVersion_ = 0;
};

}  // namespace sq
