#pragma once
// Colliders and ray casts.
//
// A collider is a component whose shape is given in its object's local space; the object's
// world transform (position, rotation and scale, also non-uniform) places it in the world, so a
// sphere collider on a scaled object is an ellipsoid. A collider takes part in ray casts while
// it is enabled and its object is active in the hierarchy. Its layer is its object's layer
// (SceneObject::Layer, 0 to 31; objects on other layers are never hit).
//
// Ray casts report surfaces the ray enters: a ray that starts inside a sphere or a box does not
// hit that collider. Mesh triangles are two-sided; the normal of a mesh hit faces the ray.
// Main thread only (they read the scene).

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/triangle_bvh.h"
#include "engine/scene/scene.h"
#include "math/ray.h"
#include "math/vec.h"

namespace sq {

class Collider;

// Layer masks: bit n stands for layer n.
constexpr std::uint32_t LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}
inline constexpr int kDefaultLayer = 0;
// Objects on this layer are left out of ray casts with the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = ~0u;
inline constexpr std::uint32_t kDefaultRaycastLayers = ~LayerBit(kIgnoreRaycastLayer);

struct RaycastHit {
  Vec3 point;          // world point where the ray meets the collider
  Vec3 normal;         // unit world normal of the surface there
  float distance = 0;  // from the ray's origin, world units
  Collider* collider = nullptr;
  int triangleIndex = -1;  // mesh colliders: the triangle's number in the mesh, else -1

  SceneObject& Object() const;
};

class Collider : public Component {
 public:
  // Nearest entry of a ray given in this collider's local space: the direction is the world
  // ray's unit direction carried into local space (not unit length), so t measures world
  // distance along the world ray. t in [0, maxT].
  struct LocalHit {
    float t = 0;
    Vec3 normal;  // local-space normal (any length); the caller transforms it
    int triangleIndex = -1;
  };
  virtual std::optional<LocalHit> IntersectLocal(Vec3 origin, Vec3 direction, float maxT) const = 0;

  // This collider alone, in world space; ignores its enabled flag, layer and activation.
  std::optional<RaycastHit> Raycast(const Ray& ray,
                                    float maxDistance = std::numeric_limits<float>::infinity());
};

class SphereCollider final : public Collider {
 public:
  SphereCollider() = default;
  SphereCollider(Vec3 center, float radius) : center_(center), radius_(radius) {}

  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 c) { center_ = c; }
  // Local units; a negative radius counts as its size.
  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }

  std::optional<LocalHit> IntersectLocal(Vec3 origin, Vec3 direction, float maxT) const override;

 private:
  Vec3 center_{};
  float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(Vec3 center, Vec3 size) : center_(center), size_(size) {}

  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 c) { center_ = c; }
  // Full edge lengths along the local axes; negative components count as their size.
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 s) { size_ = s; }

  std::optional<LocalHit> IntersectLocal(Vec3 origin, Vec3 direction, float maxT) const override;

 private:
  Vec3 center_{};
  Vec3 size_ = Vec3::One();
};

class Mesh;

// Triangles of a mesh, in local space, searched through a BVH. A mesh collider given no mesh
// takes the mesh its object's MeshFilter draws, when it is created or, if there is none yet,
// before its first frame.
class MeshCollider final : public Collider {
 public:
  MeshCollider() = default;
  explicit MeshCollider(const Mesh& mesh) { SetMesh(mesh); }
  MeshCollider(std::span<const Vec3> positions, std::span<const std::uint32_t> indices) {
    SetMesh(positions, indices);
  }

  // Builds the BVH over three indices a triangle. Returns false when some indices were bad
  // (those triangles are left out).
  bool SetMesh(std::span<const Vec3> positions, std::span<const std::uint32_t> indices);
  // The mesh's vertices and the triangles of all its submeshes (numbered in submesh order).
  bool SetMesh(const Mesh& mesh);
  // Shares a BVH built elsewhere (many copies of one toy).
  void SetBvh(std::shared_ptr<const TriangleBvh> bvh) { bvh_ = std::move(bvh); }
  // New positions of the same vertices (a mesh that deforms): the bounds are refitted, the tree
  // kept. A shared BVH is copied first. False when the vertex count differs.
  bool UpdatePositions(std::span<const Vec3> positions);
  const TriangleBvh* Bvh() const { return bvh_.get(); }

  std::optional<LocalHit> IntersectLocal(Vec3 origin, Vec3 direction, float maxT) const override;

 protected:
  void OnCreate() override { TakeFilterMesh(); }
  void OnStart() override { TakeFilterMesh(); }

 private:
  void TakeFilterMesh();
  std::shared_ptr<const TriangleBvh> bvh_;
};

class Physics {
 public:
  // The nearest collider the ray enters within maxDistance, among enabled colliders on active
  // objects of `scene` whose layer is in `layerMask`. On equal distances the collider created
  // first wins.
  static std::optional<RaycastHit> Raycast(
      const Scene& scene, const Ray& ray,
      float maxDistance = std::numeric_limits<float>::infinity(),
      std::uint32_t layerMask = kDefaultRaycastLayers);
  // Every collider the ray enters (its nearest entry), nearest first.
  static std::vector<RaycastHit> RaycastAll(
      const Scene& scene, const Ray& ray,
      float maxDistance = std::numeric_limits<float>::infinity(),
      std::uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace sq
