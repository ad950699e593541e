#pragma once
// LineRenderer: draws a polyline through its points as a flat strip facing the camera.
//
// Points are world positions (useWorldSpace) or positions in the object's local space. The
// width is in world units, interpolated from startWidth at the first point to endWidth at the
// last; the colour likewise. Fewer than two points draw nothing.

#include <memory>
#include <span>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene.h"
#include "math/math.h"

namespace sq {

struct RenderAssetTypes;

class LineRenderer : public Component {
 public:
  LineRenderer();

  bool useWorldSpace = true;
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color4 startColor = Color4::White();
  Color4 endColor = Color4::White();
  // Defaults to the built-in vertex-colour shader; its "_Color" tints the line.
  std::shared_ptr<Material> material;

  void SetWidth(float w) { startWidth = endWidth = w; }
  void SetColor(Color4 c) { startColor = endColor = c; }

  int PositionCount() const { return static_cast<int>(points_.size()); }
  // Keeps the first n points; new points start at the origin.
  void SetPositionCount(int n);
  // Out-of-range indices are ignored (set) or read as the origin (get), with a logged error.
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const;
  // Replaces all points (the count becomes the span's length).
  void SetPositions(std::span<const Vec3> points);
  const std::vector<Vec3>& Positions() const { return points_; }

  // Fills `mesh` with the strip seen from a camera at `cameraPosition` (world); the mesh is in
  // world space. Returns false when there is nothing to draw.
  bool BuildMesh(Vec3 cameraPosition, Mesh& mesh) const;

 private:
  std::vector<Vec3> points_;
  friend struct RenderAssetTypes;  // template fields
};

}  // namespace sq
