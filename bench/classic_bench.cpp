// The classic deformer on the largest shipped toy (its own jelly): building the neighbour lists
// by walking the triangle list once per vertex against one walk for all, and one frame with four
// presses.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "effects/classic/squeezer.h"
#include "engine/meshio/meshio.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/scene.h"

namespace {

// The world owns the toy, and the pointer refers to a component inside it, so it is valid only as
// long as this object lives.
struct Jelly {
  sq::World world;
  Squeezer::Squeezer* squeezer = nullptr;
  Jelly() {
    const sq::MeshImport mesh =
        sq::ImportObj(std::filesystem::path(SQUISH_SOURCE_DIR) / "assets/toys/jelly/jelly.obj");
    sq::SceneObject& toy = world.CurrentScene().CreateObject("Jelly");
    toy.AddComponent<sq::MeshFilter>().SetSharedMesh(sq::Mesh::FromData(mesh.mesh));
    squeezer = &toy.AddComponent<Squeezer::Squeezer>();
    // Runs the first frame here, outside the timed loops.
    world.Step(1.0 / 60.0);
  }
};

// Built on the first call and shared by all the benchmarks, so dents left by one carry over to
// whatever uses the toy next.
Jelly& Toy() {
  static Jelly toy;
  return toy;
}

void BM_NeighboursPerVertexWalk(benchmark::State& state) {
  Squeezer::Squeezer& s = *Toy().squeezer;
  const int count = static_cast<int>(s.Vertices().size());
  for (auto _ : state)
    for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(s.GetNeighbors(i));
}
// Fixed at one iteration, because a single pass already walks the whole triangle list once for
// every vertex.
BENCHMARK(BM_NeighboursPerVertexWalk)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NeighboursOneWalk(benchmark::State& state) {
  const sq::Mesh& mesh = *Toy().squeezer->GetMesh();
  // Fetched before the loop, so that only the neighbour walk is timed.
  const std::vector<std::uint32_t> triangles = mesh.AllTriangles();
  for (auto _ : state)
    benchmark::DoNotOptimize(Squeezer::Squeezer::AllNeighbors(triangles, mesh.VertexCount()));
}
BENCHMARK(BM_NeighboursOneWalk)->Unit(benchmark::kMillisecond);

void BM_FrameWithFourPresses(benchmark::State& state) {
  Jelly& toy = Toy();
  for (auto _ : state) {
    // The presses sit side by side at x = -0.15, -0.05, 0.05 and 0.15, and are added anew before
    // each step.
    for (int p = 0; p < 4; ++p)
      toy.squeezer->AddPressure({0.1f * static_cast<float>(p) - 0.15f, 0.0f, -0.45f}, {0, 0, 1});
    toy.world.Step(1.0 / 60.0);
  }
}
BENCHMARK(BM_FrameWithFourPresses)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
