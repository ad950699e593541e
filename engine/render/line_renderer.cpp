/*
 * Turns a polyline into a flat triangle strip facing one camera. Points are stored as given;
 * BuildMesh() moves them to world space, measures the distance along the line and puts one vertex
 * on either side of each point. The result depends on the camera position, so a mesh built for one
 * camera doesn't suit another.
 */
#include "engine/render/line_renderer.h"

#include "engine/log/log.h"

namespace sq {

LineRenderer::LineRenderer() : material(Material::Create("Squish/VertexColor", "Line")) {}

void LineRenderer::SetPositionCount(int n) { points_.resize(static_cast<std::size_t>(n < 0 ? 0 : n)); }

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer: position index {0} out of range (count {1})", index, PositionCount());
    return;
  }
  points_[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer: position index {0} out of range (count {1})", index, PositionCount());
    return {};
  }
  return points_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vec3> points) { points_.assign(points.begin(), points.end()); }

bool LineRenderer::BuildMesh(Vec3 cameraPosition, Mesh& mesh) const {
  const std::size_t n = points_.size();
  if (n < 2) return false;
  std::vector<Vec3> world(n);
  const Mat4 toWorld = useWorldSpace ? Mat4::Identity() : GetTransform().LocalToWorldMatrix();
  // Converted before measuring, so lengths and widths stay in world units even when the object is
  // scaled.
  for (std::size_t i = 0; i < n; ++i) world[i] = toWorld.MultiplyPoint(points_[i]);

  std::vector<float> along(n, 0.0f);
  for (std::size_t i = 1; i < n; ++i) along[i] = along[i - 1] + Distance(world[i], world[i - 1]);
  const float total = along[n - 1];

  std::vector<Vec3> pos;
  std::vector<Color4> col;
  std::vector<Vec2> uv;
  pos.reserve(n * 2);
  col.reserve(n * 2);
  uv.reserve(n * 2);
  Vec3 lastSide = Vec3::Right();
  for (std::size_t i = 0; i < n; ++i) {
    // An end point stands in for its missing neighbour. An inner point uses the line between its
    // two neighbours, so both segments share one vertex pair at the bend.
    const Vec3 prev = world[i > 0 ? i - 1 : i];
    const Vec3 next = world[i + 1 < n ? i + 1 : i];
    const Vec3 dir = (next - prev).Normalized();
    Vec3 side = Cross(dir, (cameraPosition - world[i]).Normalized()).Normalized();
    if (side.SqrMagnitude() == 0) side = lastSide;  // segment pointing at the camera
    lastSide = side;
    // Points 0, 1 and 4 units along the line get t = 0, 0.25 and 1. If all points coincide, the
    // index gives t and avoids a division by zero.
    const float t = total > 0 ? along[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
    const float half = (startWidth + (endWidth - startWidth) * t) * 0.5f;
    const Color4 c = Lerp(startColor, endColor, t);
    pos.push_back(world[i] - side * half);
    pos.push_back(world[i] + side * half);
    col.push_back(c);
    col.push_back(c);
    uv.push_back({t, 0});
    uv.push_back({t, 1});
  }
  std::vector<std::uint32_t> tris;
  tris.reserve((n - 1) * 6);
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    const std::uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
    tris.insert(tris.end(), {a, c, b, b, c, d});
  }
  mesh.MarkDynamic();
  // Old triangles go first, as SetVertices() logs an error when they use vertices beyond a smaller
  // new count. The new ones come last because their indices are checked against the new vertices.
  mesh.SetTriangles({}, 0);
  mesh.SetVertices(std::move(pos));
  mesh.SetColors(std::move(col));
  mesh.SetUvs(std::move(uv));
  mesh.SetTriangles(std::move(tris), 0);
  mesh.RecalculateBounds();
  return true;
}

}  // namespace sq
