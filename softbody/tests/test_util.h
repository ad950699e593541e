#pragma once
// Shared helpers of the soft-body tests: small meshes, baked caches and a host that records
// the marks and sounds the deformer asks for.

#include <string>
#include <vector>

#include "engine/meshio/meshio.h"
#include "softbody/detail/toy_frame.h"
#include "softbody/squeezer_core.h"
#include "softbody/vertex_cache.h"

namespace Squeezer::testing {

inline VertexCacheFile Bake(const sq::MeshData& mesh) {
  VertexCacheFile file;
  const std::string err = BakeVertexCache(mesh, file);
  if (!err.empty()) throw std::runtime_error(err);
  return file;
}

// A straight chain of n vertices along +x, `spacing` apart, linked to both neighbours; mesh
// vertex i is cache entry i.
inline std::vector<VertexCache> Chain(int n, float spacing = 0.1f) {
  std::vector<VertexCache> cache(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    VertexCache& c = cache[static_cast<std::size_t>(i)];
    c.position = {static_cast<float>(i) * spacing, 0.0f, 0.0f};
    c.index = i;
    if (i > 0) c.neighboursCacheIndexes.push_back(i - 1);
    if (i + 1 < n) c.neighboursCacheIndexes.push_back(i + 1);
  }
  return cache;
}

struct RecordingHost : detail::ToyFrame {
  struct Mark {
    int id;
    Vec3 localPosition;
    Mat4 normalMatrix;
  };
  std::vector<Mark> added;
  std::vector<int> removed;
  std::vector<Vec2> pressSounds, releaseSounds;
  std::vector<float> decalSizes;

  void SetDecalSize(float size) override { decalSizes.push_back(size); }
  void AddDecal(int id, Vec3 p, const Mat4& m) override { added.push_back({id, p, m}); }
  void RemoveDecal(int id) override { removed.push_back(id); }
  void PlayPressSound(Vec2 s) override { pressSounds.push_back(s); }
  void PlayReleaseSound(Vec2 s) override { releaseSounds.push_back(s); }
};

}  // namespace Squeezer::testing
