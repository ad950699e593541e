/*
 * Keeps vertex arrays and per-submesh index lists consistent with each other, and counts changes
 * to them. An optional vertex array is either empty or as long as the positions, and stored
 * indices stay below the vertex count; the setters reject or clear what would break this.
 * Positions therefore have to be set before the other arrays and the triangles. Changes raise
 * version counters for vertices, single attributes and indices, and the cached normal calculator
 * relies on the index one. Bounds, normals and tangents are not updated by the setters, so callers
 * recalculate them after moving vertices.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log/log.h"
#include "engine/meshio/normals.h"

namespace sq {

bool Bounds::Contains(Vec3 p) const {
  const Vec3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Grows from the current box, so its existing extent is always kept. To enclose a set of points,
// start from a box placed on one of them.
void Bounds::Encapsulate(Vec3 p) {
  Vec3 lo = Min(), hi = Max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = FromMinMax(lo, hi);
}

// Returns the axis-aligned box around the eight transformed corners, which can be larger than the
// original: extents (1, 1, 1) turned 45 degrees about y become about (1.41, 1, 1.41).
Bounds Bounds::Transformed(const Mat4& m) const {
  const Vec3 c = m.MultiplyPoint(center);
  Bounds out{c, {}};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign on x, y and z; i = 5 gives +x, -y, +z.
    const Vec3 corner{center.x + ((i & 1) ? extents.x : -extents.x),
                      center.y + ((i & 2) ? extents.y : -extents.y),
                      center.z + ((i & 4) ? extents.z : -extents.z)};
    out.Encapsulate(m.MultiplyPoint(corner));
  }
  return out;
}

Mesh::Mesh(std::string name) : name_(std::move(name)) {}

// The normal calculator and version counters are left out: the copy starts its own counts and
// builds a calculator when it first needs one.
Mesh::Mesh(const Mesh& o)
    : RenderResource(o),
      name_(o.name_),
      positions_(o.positions_),
      normals_(o.normals_),
      uvs_(o.uvs_),
      colors_(o.colors_),
      tangents_(o.tangents_),
      triangles_(o.triangles_),
      bounds_(o.bounds_),
      dynamic_(o.dynamic_) {}

Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  RenderResource::operator=(o);
  name_ = o.name_;
  positions_ = o.positions_;
  normals_ = o.normals_;
  uvs_ = o.uvs_;
  colors_ = o.colors_;
  tangents_ = o.tangents_;
  triangles_ = o.triangles_;
  bounds_ = o.bounds_;
  dynamic_ = o.dynamic_;
  // Raising the versions, rather than copying them, marks the new content as changed. The index
  // bump also makes RecalculateNormals() drop a calculator built for the old triangles.
  VerticesChanged();
  IndicesChanged();
  return *this;
}

// Defined here, where NormalCalculator is a complete type, as the unique_ptr needs to delete it.
Mesh::~Mesh() = default;

std::shared_ptr<Mesh> Mesh::FromData(const MeshData& data, std::string name) {
  auto mesh = std::make_shared<Mesh>(std::move(name));
  // Positions go in first because SetTriangles() checks indices against them. Optional arrays of
  // the wrong length are dropped without a log message.
  mesh->positions_ = data.positions;
  if (data.normals.size() == data.positions.size()) mesh->normals_ = data.normals;
  if (data.uvs.size() == data.positions.size()) mesh->uvs_ = data.uvs;
  if (data.colors.size() == data.positions.size()) mesh->colors_ = data.colors;
  if (data.submeshes.empty()) {
    mesh->SetTriangles(data.indices, 0);
  } else {
    mesh->SetSubMeshCount(static_cast<int>(data.submeshes.size()));
    for (std::size_t s = 0; s < data.submeshes.size(); ++s) {
      const SubMesh& sm = data.submeshes[s];
      // Ranges are clamped to the index list. With 100 indices, a submesh starting at 90 with 30
      // indices gets 90 to 99, and SetTriangles() then trims those 10 to 9.
      const std::size_t first = std::min<std::size_t>(sm.firstIndex, data.indices.size());
      const std::size_t last = std::min<std::size_t>(first + sm.indexCount, data.indices.size());
      mesh->SetTriangles({data.indices.begin() + static_cast<std::ptrdiff_t>(first),
                          data.indices.begin() + static_cast<std::ptrdiff_t>(last)},
                         static_cast<int>(s));
    }
  }
  mesh->RecalculateBounds();
  // Normals must exist before tangents, which are built perpendicular to them.
  if (mesh->normals_.empty()) mesh->RecalculateNormals();
  if (!mesh->uvs_.empty()) mesh->RecalculateTangents();
  // The arrays above were assigned directly, so every attribute is marked as changed here.
  mesh->VerticesChanged();
  return mesh;
}

// An empty list means all attributes changed. The overall vertex version rises once per call,
// however many attributes are named.
void Mesh::VerticesChanged(std::initializer_list<VertexAttribute> changed) {
  ++vertexVersion_;
  if (changed.size() == 0)
    for (std::uint64_t& v : attributeVersions_) ++v;
  for (VertexAttribute a : changed) ++attributeVersions_[static_cast<std::size_t>(a)];
  Touch();
}

void Mesh::IndicesChanged() {
  ++indexVersion_;
  Touch();
}

// Restores the array rules after the vertex count changed. Going from 8 to 4 vertices clears a
// submesh that uses index 7 but keeps one whose highest index is 3. The index version is raised
// without Touch(), since both callers go on to VerticesChanged().
void Mesh::FitOtherArrays() {
  const std::size_t n = positions_.size();
  for (std::size_t s = 0; s < triangles_.size(); ++s) {
    auto& tris = triangles_[s];
    if (!tris.empty() && *std::max_element(tris.begin(), tris.end()) >= n) {
      Log::Error("Mesh '{0}': submesh {1} uses vertices beyond the new count {2}; its triangles are cleared",
                 name_, s, n);
      tris.clear();
      ++indexVersion_;
    }
  }
  if (normals_.size() != n) normals_.clear();
  if (uvs_.size() != n) uvs_.clear();
  if (colors_.size() != n) colors_.clear();
  if (tangents_.size() != n) tangents_.clear();
}

void Mesh::SetVertices(std::vector<Vec3> positions) {
  const bool sameCount = positions.size() == positions_.size();
  positions_ = std::move(positions);
  // With an equal count the other arrays and the triangles still fit, so they stay and only
  // positions are marked as changed.
  if (!sameCount) FitOtherArrays();
  if (sameCount)
    VerticesChanged({VertexAttribute::Position});
  else
    VerticesChanged();
}

void Mesh::SetVertices(std::span<const Vec3> positions) {
  if (positions.size() == positions_.size()) {
    // Copying in place reuses the storage, which suits meshes deformed repeatedly.
    std::copy(positions.begin(), positions.end(), positions_.begin());
    VerticesChanged({VertexAttribute::Position});
  } else {
    positions_.assign(positions.begin(), positions.end());
    FitOtherArrays();
    VerticesChanged();
  }
}

namespace {
template <typename T>
bool FitsVertexCount(const std::vector<T>& v, std::size_t n, const std::string& mesh,
                     const char* what) {
  // An empty array is accepted, which is how a caller removes an attribute.
  if (v.empty() || v.size() == n) return true;
  Log::Error("Mesh '{0}': {1} has {2} entries for {3} vertices; ignored", mesh, what, v.size(), n);
  return false;
}
}  // namespace

void Mesh::SetNormals(std::vector<Vec3> normals) {
  if (!FitsVertexCount(normals, positions_.size(), name_, "normals")) return;
  normals_ = std::move(normals);
  VerticesChanged({VertexAttribute::Normal});
}

void Mesh::SetNormals(std::span<const Vec3> normals) {
  // Matching the current normals implies matching the vertex count, so the values can be copied in
  // place. Any other length goes through the checked overload.
  if (normals.size() != normals_.size()) {
    SetNormals(std::vector<Vec3>(normals.begin(), normals.end()));
    return;
  }
  std::copy(normals.begin(), normals.end(), normals_.begin());
  VerticesChanged({VertexAttribute::Normal});
}

void Mesh::SetUvs(std::vector<Vec2> uvs) {
  if (!FitsVertexCount(uvs, positions_.size(), name_, "uvs")) return;
  uvs_ = std::move(uvs);
  VerticesChanged({VertexAttribute::Uv});
}

void Mesh::SetColors(std::vector<Color4> colors) {
  if (!FitsVertexCount(colors, positions_.size(), name_, "colors")) return;
  colors_ = std::move(colors);
  VerticesChanged({VertexAttribute::Color});
}

void Mesh::SetTangents(std::vector<Vec4> tangents) {
  if (!FitsVertexCount(tangents, positions_.size(), name_, "tangents")) return;
  tangents_ = std::move(tangents);
  VerticesChanged({VertexAttribute::Tangent});
}

void Mesh::SetSubMeshCount(int count) {
  // At least one submesh is kept, even for zero or negative counts. Shrinking discards the last
  // submeshes; added ones are empty.
  triangles_.resize(static_cast<std::size_t>(std::max(1, count)));
  IndicesChanged();
}

const std::vector<std::uint32_t>& Mesh::Triangles(int submesh) const {
  // Static, so the reference returned for an invalid submesh stays valid.
  static const std::vector<std::uint32_t> kEmpty;
  if (submesh < 0 || submesh >= SubMeshCount()) return kEmpty;
  return triangles_[static_cast<std::size_t>(submesh)];
}

void Mesh::SetTriangles(std::vector<std::uint32_t> indices, int submesh) {
  if (submesh < 0 || submesh >= SubMeshCount()) {
    Log::Error("Mesh '{0}': submesh {1} out of range (count {2})", name_, submesh, SubMeshCount());
    return;
  }
  const std::size_t n = positions_.size();
  // All indices are checked before anything is stored, so one bad index leaves the old triangles
  // in place.
  for (std::uint32_t i : indices) {
    if (i >= n) {
      Log::Error("Mesh '{0}': triangle index {1} out of range ({2} vertices); triangles not set",
                 name_, i, n);
      return;
    }
  }
  // Drops an incomplete last triangle: 7 indices become 6.
  indices.resize(indices.size() - indices.size() % 3);
  triangles_[static_cast<std::size_t>(submesh)] = std::move(indices);
  IndicesChanged();
}

std::vector<std::uint32_t> Mesh::AllTriangles() const {
  std::vector<std::uint32_t> all;
  all.reserve(IndexCount());
  for (const auto& t : triangles_) all.insert(all.end(), t.begin(), t.end());
  return all;
}

std::size_t Mesh::IndexCount() const {
  std::size_t n = 0;
  for (const auto& t : triangles_) n += t.size();
  return n;
}

void Mesh::Clear() {
  positions_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  tangents_.clear();
  // One empty submesh remains, so SetTriangles(..., 0) works straight away. The name and dynamic
  // flag are kept.
  triangles_.assign(1, {});
  bounds_ = {};
  VerticesChanged();
  IndicesChanged();
}

void Mesh::RecalculateNormals() {
  // The calculator is reused while the triangles and vertex count stay the same, so moving
  // vertices only costs the Compute() call. It spans all submeshes.
  if (!normalCalc_ || normalCalcIndexVersion_ != indexVersion_ ||
      normalCalc_->VertexCount() != positions_.size()) {
    normalCalc_ = std::make_unique<NormalCalculator>(AllTriangles(), std::span<const Vec3>(positions_));
    normalCalcIndexVersion_ = indexVersion_;
  }
  normals_.resize(positions_.size());
  normalCalc_->Compute(positions_, normals_);
  VerticesChanged({VertexAttribute::Normal});
}

void Mesh::RecalculateBounds() {
  if (positions_.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a vertex rather than zero keeps the origin out of the box of a mesh that lies
  // away from it.
  Vec3 lo = positions_[0], hi = positions_[0];
  for (const Vec3& p : positions_) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

// Sums each triangle's u and v directions at its corners, then makes the u direction perpendicular
// to the normal and stores handedness in w.
void Mesh::RecalculateTangents() {
  const std::size_t n = positions_.size();
  if (normals_.size() != n || uvs_.size() != n) {
    Log::Error("Mesh '{0}': tangents need normals and uvs", name_);
    return;
  }
  std::vector<Vec3> tan(n), bitan(n);
  for (const auto& tris : triangles_) {
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      const std::uint32_t a = tris[t], b = tris[t + 1], c = tris[t + 2];
      const Vec3 e1 = positions_[b] - positions_[a], e2 = positions_[c] - positions_[a];
      const Vec2 d1 = uvs_[b] - uvs_[a], d2 = uvs_[c] - uvs_[a];
      const float det = d1.x * d2.y - d2.x * d1.y;
      // A triangle with almost no uv area has no defined direction, and dividing by det would blow
      // up.
      if (std::fabs(det) < 1e-12f) continue;
      const float r = 1.0f / det;
      // Solves the two edges for the directions in which u and v grow. Edges (1,0,0) and (0,1,0)
      // with uv steps (1,0) and (0,1) give det = 1, sdir = (1,0,0) and tdir = (0,1,0).
      const Vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
      const Vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
      for (std::uint32_t v : {a, b, c}) {
        tan[v] += sdir;
        bitan[v] += tdir;
      }
    }
  }
  tangents_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec3 nrm = normals_[i];
    Vec3 t = (tan[i] - nrm * Dot(nrm, tan[i])).Normalized();
    // The fallback axis switches to Right when the normal is nearly vertical, because its cross
    // product with Up would vanish.
    if (t.SqrMagnitude() == 0) {
      // No usable uv gradient: any direction perpendicular to the normal.
      t = Cross(std::fabs(nrm.y) < 0.99f ? Vec3::Up() : Vec3::Right(), nrm).Normalized();
    }
    // Mirrored uvs give -1. With normal +z and v along +y, a tangent of +x yields w = 1, while u
    // running along -x yields w = -1.
    const float w = Dot(Cross(nrm, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
    tangents_[i] = {t.x, t.y, t.z, w};
  }
  VerticesChanged({VertexAttribute::Tangent});
}

}  // namespace sq
