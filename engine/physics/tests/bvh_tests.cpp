#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "engine/physics/triangle_bvh.h"
#include "engine/random/random.h"

namespace sq {
namespace {

struct Soup {
  std::vector<Vec3> positions;
  std::vector<std::uint32_t> indices;
};

// Small triangles scattered through a cube, with shared vertices, some long thin slivers and a
// run of identical triangles (equal distances), so the tree has deep, overlapping nodes.
Soup RandomSoup(Random& rng, int triangles) {
  Soup s;
  for (int i = 0; i < triangles; ++i) {
    const Vec3 c{rng.Range(-2.0f, 2.0f), rng.Range(-2.0f, 2.0f), rng.Range(-2.0f, 2.0f)};
    const float size = i % 10 == 0 ? 1.5f : 0.2f;
    const auto base = static_cast<std::uint32_t>(s.positions.size());
    for (int k = 0; k < 3; ++k) s.positions.push_back(c + rng.OnUnitSphere() * size);
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
    if (i % 7 == 0) s.indices.insert(s.indices.end(), {base + 2, base + 1, base});  // repeat
  }
  return s;
}

// Every triangle tried; nearest t, then the lower triangle number.
std::optional<TriangleHit> BruteForce(const Soup& s, Vec3 o, Vec3 d, float maxT) {
  std::optional<TriangleHit> best;
  for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3) {
    auto hit = IntersectRayTriangle(o, d, s.positions[s.indices[i]], s.positions[s.indices[i + 1]],
                                    s.positions[s.indices[i + 2]], maxT);
    if (hit && (!best || hit->t < best->t)) {
      hit->triangle = static_cast<std::uint32_t>(i / 3);
      best = hit;
    }
  }
  return best;
}

void ExpectSameAsBruteForce(const TriangleBvh& bvh, const Soup& soup, Random& rng, int rays) {
  int hits = 0;
  for (int r = 0; r < rays; ++r) {
    // From outside the cube towards a point inside it, some with a limited length, some with
    // axis-parallel directions (zero components).
    const Vec3 o = rng.OnUnitSphere() * 6.0f;
    Vec3 target{rng.Range(-2.0f, 2.0f), rng.Range(-2.0f, 2.0f), rng.Range(-2.0f, 2.0f)};
    Vec3 d = (target - o).Normalized();
    if (r % 5 == 0) d = Vec3{0, 0, o.z > 0 ? -1.0f : 1.0f};
    // Unnormalised directions as a collider's local space gives them.
    if (r % 3 == 0) d = d * 2.5f;
    const float maxT = r % 4 == 0 ? rng.Range(1.0f, 8.0f) : std::numeric_limits<float>::infinity();
    const auto expected = BruteForce(soup, o, d, maxT);
    const auto got = bvh.Raycast(o, d, maxT);
    ASSERT_EQ(got.has_value(), expected.has_value()) << "ray " << r;
    if (!got) continue;
    ++hits;
    EXPECT_EQ(got->t, expected->t) << "ray " << r;
    EXPECT_EQ(got->triangle, expected->triangle) << "ray " << r;
  }
  EXPECT_GT(hits, rays / 4);  // the rays do meet the mesh, so the comparison means something
}

TEST(TriangleBvh, SameNearestHitAsBruteForce) {
  Random rng(12345);
  const Soup soup = RandomSoup(rng, 3000);
  TriangleBvh bvh;
  ASSERT_TRUE(bvh.Build(soup.positions, soup.indices));
  EXPECT_EQ(bvh.TriangleCount(), soup.indices.size() / 3);
  EXPECT_GT(bvh.NodeCount(), 100u);
  ExpectSameAsBruteForce(bvh, soup, rng, 3000);
}

TEST(TriangleBvh, RefitFollowsMovedVertices) {
  Random rng(777);
  Soup soup = RandomSoup(rng, 1000);
  TriangleBvh bvh;
  ASSERT_TRUE(bvh.Build(soup.positions, soup.indices));
  // Move every vertex far enough that the old bounds would lose hits.
  for (Vec3& p : soup.positions) p = p * 0.5f + rng.OnUnitSphere() * 0.7f;
  ASSERT_TRUE(bvh.Refit(soup.positions));
  ExpectSameAsBruteForce(bvh, soup, rng, 2000);
  EXPECT_FALSE(bvh.Refit(std::vector<Vec3>(soup.positions.size() + 1)));
}

TEST(TriangleBvh, FlatMeshAndDegenerateCases) {
  // A flat grid in y = 0: every box has zero height.
  Soup grid;
  const int n = 20;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) grid.positions.push_back({float(x), 0, float(z)});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      const auto i = static_cast<std::uint32_t>(z * (n + 1) + x);
      grid.indices.insert(grid.indices.end(), {i, i + n + 1, i + 1, i + 1, i + n + 1, i + n + 2});
    }
  TriangleBvh bvh;
  ASSERT_TRUE(bvh.Build(grid.positions, grid.indices));
  const auto hit = bvh.Raycast({3.3f, 5, 7.6f}, {0, -1, 0}, 100);
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->t, 5);
  EXPECT_EQ(hit->triangle, BruteForce(grid, {3.3f, 5, 7.6f}, {0, -1, 0}, 100)->triangle);
  // A ray in the grid's plane meets no triangle.
  EXPECT_FALSE(bvh.Raycast({-1, 0, 5.5f}, {1, 0, 0}, 100));
  // Zero direction, empty tree, only degenerate triangles.
  EXPECT_FALSE(bvh.Raycast({3, 5, 7}, {0, 0, 0}, 100));
  TriangleBvh empty;
  EXPECT_FALSE(empty.Raycast({0, 0, 0}, {1, 0, 0}, 100));
  const std::vector<Vec3> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<std::uint32_t> tri = {0, 1, 2};
  ASSERT_TRUE(empty.Build(line, tri));
  EXPECT_FALSE(empty.Raycast({1, 1, 0}, {0, -1, 0}, 100));
}

}  // namespace
}  // namespace sq
