/*
 * Finds where rays meet sphere, box and triangle mesh colliders. Collider::Raycast carries the ray
 * into the object's local space, lets the shape's IntersectLocal find the entry there, and turns
 * the result back into a world hit. The local direction is not normalized, so the ray parameter t
 * means the same in both spaces and needs no conversion. The Physics functions run this over the
 * scene's colliders that pass the layer mask, for the nearest hit or for one from each collider.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"

namespace sq {

// The hit keeps only the address of its collider, so call this while that collider still exists.
SceneObject& RaycastHit::Object() const {
  return collider->Object();
}

std::optional<RaycastHit> Collider::Raycast(const Ray& ray, float maxDistance) {
  // Written as negated comparisons so that NaN is refused along with negative distances and zero
  // directions.
  if (!(maxDistance >= 0) || !(ray.direction.SqrMagnitude() > 0)) return std::nullopt;
  const Mat4 toLocal = GetTransform().WorldToLocalMatrix();
  const Vec3 origin = toLocal.MultiplyPoint(ray.origin);
  const Vec3 direction = toLocal.MultiplyVector(ray.direction);
  // A zero scale leaves no inverse (the zero matrix): nothing to hit.
  if (!(direction.SqrMagnitude() > 0)) return std::nullopt;
  // At scale 2, a ray from z = -10 along +z becomes local origin -5 and direction 0.5; a sphere of
  // local radius 0.5 is met at t = 9, just where its world radius of 1 puts it.
  const auto local = IntersectLocal(origin, direction, maxDistance);
  if (!local) return std::nullopt;
  // Normals are carried by the inverse transpose, so they stay normal under non-uniform scale.
  Vec3 normal = toLocal.Transposed().MultiplyVector(local->normal).Normalized();
  // A triangle's normal follows its winding, so it is turned against the ray. Spheres and boxes
  // pass index -1 and keep their outward normals.
  if (local->triangleIndex >= 0 && Dot(normal, ray.direction) > 0) normal = -normal;
  return RaycastHit{.point = ray.GetPoint(local->t),
                    .normal = normal,
                    .distance = local->t,
                    .collider = this,
                    .triangleIndex = local->triangleIndex};
}

// Solves a t^2 + 2 b t + c = 0 for the smaller root. From z = -3 towards a unit sphere at the
// origin: a = 1, b = -3, c = 8, disc = 1, so t = 2. The normal is left unnormalized for Raycast to
// finish.
std::optional<Collider::LocalHit> SphereCollider::IntersectLocal(Vec3 o, Vec3 d, float maxT) const {
  const float r = std::fabs(radius_);
  const Vec3 oc = o - center_;
  const float c = oc.SqrMagnitude() - r * r;
  if (c < 0) return std::nullopt;  // starts inside
  const float a = d.SqrMagnitude();
  const float b = Dot(oc, d);
  if (b > 0) return std::nullopt;  // pointing away
  const float disc = b * b - a * c;
  if (disc < 0) return std::nullopt;
  const float t = (-b - std::sqrt(disc)) / a;
  if (t < 0 || t > maxT) return std::nullopt;
  return LocalHit{t, o + d * t - center_, -1};
}

// Clips the ray to the three pairs of faces; the latest entry is the hit, and its axis names the
// face. With half size 0.5, a ray from z = -2 along +z enters at 1.5 and leaves at 2.5.
std::optional<Collider::LocalHit> BoxCollider::IntersectLocal(Vec3 o, Vec3 d, float maxT) const {
  const Vec3 half{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f, std::fabs(size_.z) * 0.5f};
  const Vec3 lo = center_ - half, hi = center_ + half;
  float tEnter = -std::numeric_limits<float>::infinity();
  float tExit = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces never crosses them, and dividing could give 0 / 0, so only its
    // position between them counts.
    if (d[i] == 0) {
      if (o[i] < lo[i] || o[i] > hi[i]) return std::nullopt;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i];
    float t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > tEnter) {
      tEnter = t1;
      axis = i;
    }
    tExit = std::min(tExit, t2);
    if (tEnter > tExit) return std::nullopt;
  }
  // Starting inside (or on a face, leaving) is no entry.
  if (axis < 0 || tEnter < 0 || tEnter > maxT) return std::nullopt;
  Vec3 normal{};
  normal[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  return LocalHit{tEnter, normal, -1};
}

// Builds a new tree rather than changing the old one, which other holders of the shared pointer
// may still use.
bool MeshCollider::SetMesh(std::span<const Vec3> positions,
                           std::span<const std::uint32_t> indices) {
  auto bvh = std::make_shared<TriangleBvh>();
  const bool ok = bvh->Build(positions, indices);
  bvh_ = std::move(bvh);
  return ok;
}

bool MeshCollider::SetMesh(const Mesh& mesh) {
  const std::vector<std::uint32_t> indices = mesh.AllTriangles();
  return SetMesh(mesh.Vertices(), indices);
}

// A tree already set takes precedence over the filter's mesh.
void MeshCollider::TakeFilterMesh() {
  if (bvh_) return;
  if (const auto* filter = GetComponent<MeshFilter>())
    if (const auto& mesh = filter->DrawnMesh()) SetMesh(*mesh);
}

// Refits a private copy and swaps it in only on success; after a false return the previous tree,
// if there was one, still answers raycasts.
bool MeshCollider::UpdatePositions(std::span<const Vec3> positions) {
  if (!bvh_) return false;
  auto own = std::make_shared<TriangleBvh>(*bvh_);
  if (!own->Refit(positions)) return false;
  bvh_ = std::move(own);
  return true;
}

std::optional<Collider::LocalHit> MeshCollider::IntersectLocal(Vec3 o, Vec3 d, float maxT) const {
  if (!bvh_) return std::nullopt;
  const auto hit = bvh_->Raycast(o, d, maxT);
  if (!hit) return std::nullopt;
  Vec3 a, b, c;
  bvh_->Triangle(hit->triangle, a, b, c);
  return LocalHit{hit->t, Cross(b - a, c - a), static_cast<int>(hit->triangle)};
}

namespace {

bool Casts(const Collider& c, std::uint32_t layerMask) {
  return c.IsActiveAndEnabled() && (LayerBit(c.Object().Layer()) & layerMask) != 0;
}

}  // namespace

std::optional<RaycastHit> Physics::Raycast(const Scene& scene, const Ray& ray, float maxDistance,
                                           std::uint32_t layerMask) {
  std::optional<RaycastHit> best;
  for (Collider* c : scene.FindComponents<Collider>()) {
    if (!Casts(*c, layerMask)) continue;
    // Only nearer hits matter from here on; an equal one loses to the earlier collider.
    auto hit = c->Raycast(ray, best ? best->distance : maxDistance);
    // The shapes accept t equal to the limit, so the strict comparison is needed to keep the
    // earlier collider on a tie.
    if (hit && (!best || hit->distance < best->distance)) best = hit;
  }
  return best;
}

std::vector<RaycastHit> Physics::RaycastAll(const Scene& scene, const Ray& ray, float maxDistance,
                                            std::uint32_t layerMask) {
  std::vector<RaycastHit> hits;
  for (Collider* c : scene.FindComponents<Collider>())
    if (Casts(*c, layerMask))
      if (auto hit = c->Raycast(ray, maxDistance)) hits.push_back(*hit);
  // Stable, so hits at equal distance keep the scene's order, the same preference Raycast has.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

}  // namespace sq
