#pragma once
// A quad covering the whole target in clip space (-1..1), uvs 0..1 from the bottom-left.

#include "engine/render/mesh.h"

namespace sq::detail {

class ScreenQuad {
 public:
  ScreenQuad() : mesh_("ScreenQuad") {
    mesh_.SetVertices(std::vector<Vec3>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
    mesh_.SetUvs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    mesh_.SetTriangles({0, 3, 2, 0, 2, 1});
    mesh_.RecalculateBounds();
  }
  const sq::Mesh& Get() const { return mesh_; }

 private:
  sq::Mesh mesh_;
};

}  // namespace sq::detail
