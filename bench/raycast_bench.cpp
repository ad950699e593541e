// Ray casts: building a mesh collider's BVH, one ray against it, and a scene ray cast over many
// colliders (what every pointer press costs).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/meshio/meshio.h"
#include "engine/physics/collider.h"
#include "engine/physics/triangle_bvh.h"
#include "engine/random/random.h"
#include "engine/scene/scene.h"

namespace {

// The seed is fixed, so every run casts the same rays and timings stay comparable. Each origin is
// a sphere point scaled to 5, and the ray aims at another sphere point scaled to 0.8; target minus
// origin, normalized, gives the direction.
std::vector<std::pair<sq::Vec3, sq::Vec3>> Rays(int count) {
  sq::Random rng(7);
  std::vector<std::pair<sq::Vec3, sq::Vec3>> rays(count);
  for (auto& r : rays) {
    const sq::Vec3 o = rng.OnUnitSphere() * 5.0f;
    r = {o, (rng.OnUnitSphere() * 0.8f - o).Normalized()};
  }
  return rays;
}

void BM_BvhBuild(benchmark::State& state) {
  const sq::MeshData mesh = sq::MakeGeodesicSphere(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Made anew in each iteration, so the time includes constructing and destroying the tree as
    // well as building it.
    sq::TriangleBvh bvh;
    bvh.Build(mesh.positions, mesh.indices);
    benchmark::DoNotOptimize(bvh.NodeCount());
  }
  state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
}
BENCHMARK(BM_BvhBuild)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_BvhRaycast(benchmark::State& state) {
  const sq::MeshData mesh = sq::MakeGeodesicSphere(static_cast<int>(state.range(0)));
  sq::TriangleBvh bvh;
  bvh.Build(mesh.positions, mesh.indices);
  const auto rays = Rays(1024);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index because 1024 is a power of two: i = 1024 gives 0 again. A different
    // ray count needs a matching mask.
    const auto& r = rays[i++ & 1023];
    benchmark::DoNotOptimize(bvh.Raycast(r.first, r.second, 1e30f));
  }
  state.counters["triangles"] = static_cast<double>(mesh.TriangleCount());
}
BENCHMARK(BM_BvhRaycast)->Arg(10)->Arg(40);

void BM_SceneRaycast(benchmark::State& state) {
  sq::World world;
  sq::Scene& scene = world.CurrentScene();
  // A fixed seed gives the same layout of colliders for a given count in every run.
  sq::Random rng(3);
  const auto count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    sq::SceneObject& o = scene.CreateObject("c");
    o.GetTransform().SetLocalPosition(
        {rng.Range(-4.0f, 4.0f), rng.Range(-4.0f, 4.0f), rng.Range(-4.0f, 4.0f)});
    // Odd indices get boxes and even ones spheres, so 16 objects make 8 of each.
    if (i % 2)
      o.AddComponent<sq::BoxCollider>();
    else
      o.AddComponent<sq::SphereCollider>();
  }
  const auto rays = Rays(1024);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& r = rays[i++ & 1023];
    benchmark::DoNotOptimize(sq::Physics::Raycast(scene, sq::Ray(r.first, r.second)));
  }
}
BENCHMARK(BM_SceneRaycast)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
