/*
 * Checks colliders and ray casts through real scenes. A table of cases runs through ColliderCast,
 * where each case puts one collider on an object and states the expected distance and normal, or a
 * miss. The Nearest fixture lines up three spheres to test which collider wins by distance,
 * activity, layer and creation order. The last tests cover MeshCollider: shared trees, bad indices
 * and where its mesh comes from. Many expected distances follow from the default shapes, a sphere
 * of radius 0.5 and a unit cube.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/scene.h"

namespace sq {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Half the diagonal of a unit square, about 0.7071: how far the cube reaches along x once turned
// 45 degrees about y.
const float kR2 = std::sqrt(0.5f);

// A unit quad in the local x-y plane at z = 0, facing -z.
const std::vector<Vec3> kQuad = {
    {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
// The shared diagonal runs from (-0.5, -0.5) to (0.5, 0.5): triangle 0 lies below it, where x > y,
// and triangle 1 above. The mesh tests further down aim at one or the other by this.
const std::vector<std::uint32_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

struct Expected {
  float distance;
  Vec3 normal;
};

struct CastCase {
  const char* name;
  std::function<void(SceneObject&)> setup;
  Ray ray;
  float maxDistance;
  std::optional<Expected> expected;
};

void PrintTo(const CastCase& c, std::ostream* os) {
  *os << c.name;
}

class ColliderCast : public ::testing::TestWithParam<CastCase> {
 protected:
  World world;
};

TEST_P(ColliderCast, NearestEntry) {
  const CastCase& c = GetParam();
  SceneObject& o = world.CurrentScene().CreateObject("target");
  c.setup(o);
  const auto hit = Physics::Raycast(world.CurrentScene(), c.ray, c.maxDistance);
  ASSERT_EQ(hit.has_value(), c.expected.has_value());
  if (!hit) return;
  EXPECT_NEAR(hit->distance, c.expected->distance, 1e-4f);
  // Rebuilt from the expected distance, which gives the right point only if the ray's direction
  // has unit length; the angled box case passes (0, -1, 1).
  const Vec3 point = c.ray.origin + c.ray.direction * c.expected->distance;
  EXPECT_NEAR(Distance(hit->point, point), 0.0f, 1e-4f) << hit->point;
  EXPECT_NEAR(Distance(hit->normal, c.expected->normal.Normalized()), 0.0f, 1e-4f) << hit->normal;
  EXPECT_EQ(&hit->Object(), &o);
}

void Sphere(SceneObject& o) {
  o.AddComponent<SphereCollider>();
}  // radius 0.5
void Box(SceneObject& o) {
  o.AddComponent<BoxCollider>();
}  // unit cube
void Quad(SceneObject& o) {
  o.AddComponent<MeshCollider>(kQuad, kQuadIndices);
}

// x^2 + (z / 0.5)^2 = 1 on the ellipsoid of a 0.5 sphere scaled (2, 1, 1): at x = 0.9.
const float kEllipseZ = -0.5f * std::sqrt(1 - 0.81f);

INSTANTIATE_TEST_SUITE_P(
    Table, ColliderCast,
    ::testing::Values(
        CastCase{"sphere_front", Sphere, Ray({0, 0, -5}, {0, 0, 1}), kInf,
                 Expected{4.5f, {0, 0, -1}}},
        CastCase{"sphere_off_centre",
                 Sphere, Ray({0.3f, 0, -5}, {0, 0, 1}), kInf,
                 Expected{5 - 0.4f, {0.3f, 0, -0.4f}}},
        CastCase{"sphere_passes_beside", Sphere, Ray({0, 0.51f, -5}, {0, 0, 1}), kInf,
                 std::nullopt},
        CastCase{"sphere_behind_the_ray", Sphere, Ray({0, 0, 5}, {0, 0, 1}), kInf, std::nullopt},
        CastCase{"sphere_ray_starts_inside", Sphere, Ray({0, 0, 0.2f}, {0, 0, 1}), kInf,
                 std::nullopt},
        CastCase{"sphere_beyond_max_distance", Sphere, Ray({0, 0, -5}, {0, 0, 1}), 4.4f,
                 std::nullopt},
        CastCase{"sphere_within_max_distance", Sphere, Ray({0, 0, -5}, {0, 0, 1}), 4.6f,
                 Expected{4.5f, {0, 0, -1}}},
        // Scale (2, 1, 1) makes an ellipsoid; its normal is not the radial direction.
        CastCase{"sphere_scaled_ellipsoid",
                 [](SceneObject& o) {
                   // The x semi-axis becomes 1 and z stays 0.5, so at x = 0.9 the surface is at z
                   // = -0.218 and the distance is 4.782. The normal follows the gradient, about
                   // (1.8, 0, -1.74), far from the radial (0.9, 0, -0.218).
                   o.GetTransform().SetLocalScale({2, 1, 1});
                   Sphere(o);
                 },
                 Ray({0.9f, 0, -5}, {0, 0, 1}), kInf,
                 Expected{5 + kEllipseZ, {2 * 0.9f, 0, 2 * kEllipseZ / 0.25f}}},
        CastCase{"sphere_scaled_reaches_further",
                 [](SceneObject& o) {
                   // Unscaled, y = 0.6 would pass over the sphere. With a y semi-axis of 1 the
                   // surface there is at z = -0.5 * 0.8 = -0.4, so the hit is at 4.6.
                   o.GetTransform().SetLocalScale({1, 2, 1});
                   Sphere(o);
                 },
                 Ray({0, 0.6f, -5}, {0, 0, 1}), kInf,
                 Expected{5 - 0.5f * std::sqrt(1 - 0.36f), {0, 0.6f / 1, -0.5f * std::sqrt(1 - 0.36f) / 0.25f}}},
        // Centre (0, 1, 0) local, object at (3, 0, 0) scaled 2: a sphere of radius 1 at (3, 2, 0).
        CastCase{"sphere_offset_centre_in_scaled_parent",
                 [](SceneObject& o) {
                   SceneObject& parent = o.GetScene().CreateObject("parent");
                   parent.GetTransform().SetLocalPosition({3, 0, 0});
                   parent.GetTransform().SetLocalScale({2, 2, 2});
                   // Passing false lets the parent's position and scale act on the child, as the
                   // expected hit needs. The front of the sphere is then at z = -1, 9 from the
                   // ray's origin.
                   o.SetParent(&parent, false);
                   o.AddComponent<SphereCollider>(Vec3{0, 1, 0}, 0.5f);
                 },
                 Ray({3, 2, -10}, {0, 0, 1}), kInf, Expected{9, {0, 0, -1}}},
        CastCase{"box_face", Box, Ray({0, 0.4f, -5}, {0, 0, 1}), kInf,
                 Expected{4.5f, {0, 0, -1}}},
        CastCase{"box_from_above_at_an_angle", Box, Ray({0, 5, -4.8f}, Vec3{0, -1, 1}), kInf,
                 Expected{4.5f * std::sqrt(2.0f), {0, 1, 0}}},
        CastCase{"box_miss", Box, Ray({0.6f, 0, -5}, {0, 0, 1}), kInf, std::nullopt},
        CastCase{"box_ray_starts_inside", Box, Ray({0, 0, 0}, {1, 0, 0}), kInf, std::nullopt},
        // A parallel ray outside one slab never meets the box.
        CastCase{"box_parallel_outside", Box, Ray({0, 0.7f, -5}, {0, 0, 1}), kInf, std::nullopt},
        // Rotated 45 degrees about y the cube is the diamond |x| + |z| <= sqrt(0.5) in x-z.
        CastCase{"box_rotated",
                 [](SceneObject& o) {
                   // At z = 0.2 the diamond reaches x = -(0.7071 - 0.2) = -0.5071, so the hit is
                   // at about 4.493, on the face whose normal points to -x and +z.
                   o.GetTransform().SetLocalEulerAngles({0, 45, 0});
                   Box(o);
                 },
                 Ray({-5, 0, 0.2f}, {1, 0, 0}), kInf,
                 Expected{5 - (kR2 - 0.2f), {-1, 0, 1}}},
        // Rotated 90 degrees about z with scale (2, 1, 1): 1 wide in x, 2 tall in y.
        CastCase{"box_rotated_and_scaled_tall",
                 [](SceneObject& o) {
                   // Scale acts before rotation, so the doubled local x ends up along world y. y =
                   // 0.9 is inside the half height of 1 but would miss an unscaled box.
                   o.GetTransform().SetLocalEulerAngles({0, 0, 90});
                   o.GetTransform().SetLocalScale({2, 1, 1});
                   Box(o);
                 },
                 Ray({-5, 0.9f, 0}, {1, 0, 0}), kInf, Expected{4.5f, {-1, 0, 0}}},
        CastCase{"box_rotated_and_scaled_from_below",
                 [](SceneObject& o) {
                   // The bottom is at y = -1, hence 4; a scale applied along world axes would put
                   // it at -0.5 and give 4.5.
                   o.GetTransform().SetLocalEulerAngles({0, 0, 90});
                   o.GetTransform().SetLocalScale({2, 1, 1});
                   Box(o);
                 },
                 Ray({0.4f, -5, 0}, {0, 1, 0}), kInf, Expected{4, {0, -1, 0}}},
        CastCase{"box_rotated_and_scaled_miss",
                 [](SceneObject& o) {
                   o.GetTransform().SetLocalEulerAngles({0, 0, 90});
                   o.GetTransform().SetLocalScale({2, 1, 1});
                   Box(o);
                 },
                 Ray({0.6f, -5, 0}, {0, 1, 0}), kInf, std::nullopt},
        CastCase{"box_zero_scale_is_never_hit",
                 [](SceneObject& o) {
                   // A zero scale cannot be inverted, so there is no local ray to test; the cast
                   // must report a miss.
                   o.GetTransform().SetLocalScale({0, 0, 0});
                   Box(o);
                 },
                 Ray({0, 0, -5}, {0, 0, 1}), kInf, std::nullopt},
        CastCase{"mesh_front", Quad, Ray({0.2f, 0.1f, -3}, {0, 0, 1}), kInf,
                 Expected{3, {0, 0, -1}}},
        // Triangles are two-sided; the normal faces the ray.
        CastCase{"mesh_back", Quad, Ray({0.2f, 0.1f, 3}, {0, 0, -1}), kInf,
                 Expected{3, {0, 0, 1}}},
        CastCase{"mesh_miss", Quad, Ray({0.6f, 0, -3}, {0, 0, 1}), kInf, std::nullopt},
        CastCase{"mesh_parallel_miss", Quad, Ray({-3, 0, 0}, {1, 0, 0}), kInf, std::nullopt},
        CastCase{"mesh_scaled_rotated_moved",
                 [](SceneObject& o) {
                   o.GetTransform().SetLocalPosition({0, 0, 2});
                   o.GetTransform().SetLocalEulerAngles({0, 90, 0});  // now in the y-z plane
                   // Local x, now 4 long, lies along world z and covers 0 to 4 around the centre
                   // at 2. The ray at z = 3.5 meets the plane x = 0 after 5.
                   o.GetTransform().SetLocalScale({4, 1, 1});
                   Quad(o);
                 },
                 Ray({-5, 0.3f, 3.5f}, {1, 0, 0}), kInf, Expected{5, {-1, 0, 0}}},
        CastCase{"mesh_scaled_rotated_moved_miss",
                 [](SceneObject& o) {
                   o.GetTransform().SetLocalPosition({0, 0, 2});
                   o.GetTransform().SetLocalEulerAngles({0, 90, 0});
                   o.GetTransform().SetLocalScale({4, 1, 1});
                   Quad(o);
                 },
                 Ray({-5, 0.3f, 4.1f}, {1, 0, 0}), kInf, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Three spheres on the +z axis; the ray comes from -z.
class Nearest : public ::testing::Test {
 protected:
  World world;
  Scene& scene = world.CurrentScene();
  // Members are initialised in order of declaration, so scene must come before these. The farthest
  // is created first, which makes creation order the reverse of distance.
  SceneObject& far = Add("far", 8);
  SceneObject& mid = Add("mid", 5);
  SceneObject& near = Add("near", 2);
  const Ray ray{{0, 0, -10}, {0, 0, 1}};

  SceneObject& Add(const char* name, float z) {
    SceneObject& o = scene.CreateObject(name);
    o.GetTransform().SetLocalPosition({0, 0, z});
    // Radius 0.5 puts the fronts at z = 1.5, 4.5 and 7.5, at distances 11.5, 14.5 and 17.5 from
    // the ray's origin at -10.
    o.AddComponent<SphereCollider>();
    return o;
  }
  std::string HitName(std::uint32_t mask = kDefaultRaycastLayers, float max = kInf) const {
    auto hit = Physics::Raycast(scene, ray, max, mask);
    return hit ? hit->Object().Name() : "none";
  }
};

TEST_F(Nearest, NearestWinsWhateverTheCreationOrder) {
  EXPECT_EQ(HitName(), "near");
  EXPECT_FLOAT_EQ(Physics::Raycast(scene, ray)->distance, 11.5f);
  // 14 stops short of mid at 14.5, and 11 below stops short of near at 11.5.
  EXPECT_EQ(HitName(kDefaultRaycastLayers, 14.0f), "near");
  EXPECT_EQ(HitName(kDefaultRaycastLayers, 11.0f), "none");
}

TEST_F(Nearest, DisabledAndInactiveAreIgnored) {
  near.GetComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(HitName(), "mid");
  SceneObject& parent = scene.CreateObject("parent");
  mid.SetParent(&parent);
  parent.SetActive(false);  // inactive through an ancestor
  EXPECT_EQ(HitName(), "far");
  parent.SetActive(true);
  EXPECT_EQ(HitName(), "mid");
  near.GetComponent<Collider>()->SetEnabled(true);
  EXPECT_EQ(HitName(), "near");
}

TEST_F(Nearest, LayerMask) {
  near.SetLayer(5);
  EXPECT_EQ(HitName(), "near");
  EXPECT_EQ(HitName(~LayerBit(5)), "mid");
  EXPECT_EQ(HitName(LayerBit(5)), "near");
  EXPECT_EQ(HitName(LayerBit(kDefaultLayer)), "mid");
  near.SetLayer(kIgnoreRaycastLayer);  // out of the default mask
  EXPECT_EQ(HitName(), "mid");
  EXPECT_EQ(HitName(kAllLayers), "near");
  // LayerBit gives 0 for 40, so not even kAllLayers holds a bit for it.
  near.SetLayer(40);  // no such layer: never hit
  EXPECT_EQ(HitName(kAllLayers), "mid");
}

TEST_F(Nearest, RaycastAllNearestFirst) {
  const auto hits = Physics::RaycastAll(scene, ray);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].Object().Name(), "near");
  EXPECT_EQ(hits[1].Object().Name(), "mid");
  EXPECT_EQ(hits[2].Object().Name(), "far");
  EXPECT_EQ(Physics::RaycastAll(scene, ray, 15).size(), 2u);
}

TEST_F(Nearest, EqualDistanceGoesToTheEarlierCollider) {
  SceneObject& twin = scene.CreateObject("twin");
  twin.GetTransform().SetLocalPosition({0, 0, 2});
  twin.AddComponent<BoxCollider>();  // its front face is where the near sphere's front is
  // Both are met at 11.5, and twin was created after near.
  EXPECT_EQ(HitName(), "near");
}

TEST(MeshColliderShared, UpdatingOneCopyLeavesTheSharedTreeAlone) {
  World world;
  Scene& scene = world.CurrentScene();
  SceneObject& a = scene.CreateObject("a");
  SceneObject& b = scene.CreateObject("b");
  auto tree = std::make_shared<TriangleBvh>();
  ASSERT_TRUE(tree->Build(kQuad, kQuadIndices));
  auto& ca = a.AddComponent<MeshCollider>();
  auto& cb = b.AddComponent<MeshCollider>();
  ca.SetBvh(tree);
  cb.SetBvh(tree);
  b.GetTransform().SetLocalPosition({10, 0, 0});

  std::vector<Vec3> moved = kQuad;
  for (Vec3& p : moved) p.z = 1;  // the quad of `a` moves to z = 1
  // a's refit must copy the shared tree, not change b's.
  ASSERT_TRUE(ca.UpdatePositions(moved));
  // Three vertices against the tree's four: refused, and the earlier move to z = 1 stays, as the
  // next cast shows.
  EXPECT_FALSE(ca.UpdatePositions(std::vector<Vec3>(3)));
  EXPECT_NEAR(ca.Raycast(Ray({0, 0, -3}, {0, 0, 1}))->distance, 4, 1e-5f);
  EXPECT_NEAR(cb.Raycast(Ray({10, 0, -3}, {0, 0, 1}))->distance, 3, 1e-5f);
  // The shared tree still ends near z = 0; refitting it in place would have pushed its bound to 1.
  EXPECT_EQ(tree->Bounds().max.z < 0.01f, true);
  // Nothing is left at the old place.
  EXPECT_FALSE(ca.Raycast(Ray({0, 0, -3}, {0, 0, 1}), 3.5f));
}

TEST(MeshColliderShared, BadIndicesLeaveThoseTrianglesOut) {
  World world;
  SceneObject& o = world.CurrentScene().CreateObject("o");
  auto& c = o.AddComponent<MeshCollider>();
  const std::vector<std::uint32_t> indices = {0, 1, 9, 0, 2, 3};  // triangle 0 is bad
  EXPECT_FALSE(c.SetMesh(kQuad, indices));
  EXPECT_EQ(c.Bvh()->TriangleCount(), 1u);
  EXPECT_FALSE(c.Raycast(Ray({0.3f, -0.2f, -1}, {0, 0, 1})));  // where triangle 0 was
  const auto hit = c.Raycast(Ray({-0.3f, 0.2f, -1}, {0, 0, 1}));
  ASSERT_TRUE(hit);
  // The one triangle left keeps its number from the index list, 1, rather than being renumbered to
  // 0.
  EXPECT_EQ(hit->triangleIndex, 1);
}

TEST(MeshColliderFromMesh, SubmeshesAndTheObjectsMeshFilter) {
  auto mesh = std::make_shared<Mesh>("quad");
  mesh->SetVertices(kQuad);
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles({0, 1, 2}, 0);
  mesh->SetTriangles({0, 2, 3}, 1);

  World world;
  Scene& scene = world.CurrentScene();
  // Given the mesh: triangles numbered in submesh order.
  SceneObject& a = scene.CreateObject("a");
  auto& given = a.AddComponent<MeshCollider>(*mesh);
  EXPECT_EQ(given.Raycast(Ray({-0.3f, 0.2f, -1}, {0, 0, 1}))->triangleIndex, 1);

  // Given nothing: the mesh of the object's MeshFilter, when there is one by the first frame.
  SceneObject& b = scene.CreateObject("b");
  b.GetTransform().SetLocalPosition({5, 0, 0});
  auto& taken = b.AddComponent<MeshCollider>();
  // OnCreate found no MeshFilter, as it is added only on the next line.
  EXPECT_EQ(taken.Bvh(), nullptr);
  b.AddComponent<MeshFilter>().SetSharedMesh(mesh);
  // The first frame runs OnStart, the second chance to take the mesh.
  world.Step(1.0 / 60);
  ASSERT_NE(taken.Bvh(), nullptr);
  // In b's local space this is (0.3, -0.2), inside triangle 0.
  const auto hit = Physics::Raycast(scene, Ray({5.3f, -0.2f, -1}, {0, 0, 1}));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &taken);
  EXPECT_EQ(hit->triangleIndex, 0);
}

}  // namespace
}  // namespace sq
