// The soft-toy deformer's frame on an icosphere-like closed toy of about 100 000 welded
// vertices, four fingers pressing and dragging at the tuning defaults. The argument of each case
// is the number of worker threads. Each frame case also reports the milliseconds a frame spends
// in each step (pressure pass, relaxation, ring collection, mesh write, normals). After the run
// the ratios the deformer is held to are printed (on standard error when the output format is
// not the console's).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/jobs/jobs.h"
#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "softbody/detail/toy_frame.h"
#include "softbody/squeezer_core.h"
#include "softbody/vertex_cache.h"

namespace {

using namespace Squeezer;

// The cap is reached every frame on a toy this size; its error line is not what is measured.
class DiscardSink final : public sq::LogSink {
 public:
  void Write(const sq::LogLine&) override {}
};

struct BakedToy {
  sq::MeshData mesh;
  VertexCacheFile cache;
};

const BakedToy& Toy(int frequency) {
  static std::map<int, std::unique_ptr<BakedToy>> toys;
  auto& toy = toys[frequency];
  if (!toy) {
    toy = std::make_unique<BakedToy>();
    toy->mesh = sq::MakeGeodesicSphere(frequency);
    BakeVertexCache(toy->mesh, toy->cache);
  }
  return *toy;
}

// A started deformer with four fingers down on the side facing the camera.
struct Squeeze {
  detail::ToyFrame host;
  SqueezerSettings settings;
  SqueezerCore core;
  int frame = 0;
  static constexpr Vec3 kPoints[4] = {
      {0.0f, 0.0f, -1.0f}, {0.45f, 0.3f, -0.84f}, {-0.45f, 0.3f, -0.84f}, {0.05f, -0.5f, -0.86f}};

  Squeeze(const BakedToy& toy, Schedule schedule) {
    core.SetSchedule(schedule);
    core.Start(toy.cache.vertices, static_cast<int>(toy.cache.meshVertexCount), toy.mesh.indices,
               host);
    for (int id = 0; id < 4; ++id) core.StartTouch(id, kPoints[id], {0, 0, -1});
    for (int i = 0; i < 20; ++i) Frame();  // a dent in its steady shape
  }
  // One frame: the fingers' moves, parameter refresh, all passes, mesh write and normals.
  void Frame() {
    const float a = 0.15f * static_cast<float>(frame++);
    const Vec3 drag{0.03f * std::sin(a), 0.03f * std::cos(a), 0.0f};
    for (int id = 0; id < 4; ++id) core.UpdateTouch(id, kPoints[id] + drag);
    core.UpdateJob(settings, 1.0f / 60.0f);
    benchmark::DoNotOptimize(core.UpdateVertecies());
    core.UpdateMesh();
    benchmark::ClobberMemory();
  }
};

constexpr int k100k = 100;  // 10 f^2 + 2 = 100 002 welded vertices
constexpr int k10k = 32;    // 10 242

void RunFrames(benchmark::State& state, int frequency, Schedule schedule) {
  sq::Jobs::SetWorkerCount(static_cast<int>(state.range(0)));
  Squeeze squeeze(Toy(frequency), schedule);
  PhaseTimes times;
  squeeze.core.SetPhaseTimes(&times);
  for (auto _ : state) squeeze.Frame();
  squeeze.core.SetPhaseTimes(nullptr);
  state.counters["vertices"] = static_cast<double>(squeeze.core.Vertices().size());
  const double perFrame = times.frames > 0 ? 1e3 / times.frames : 0.0;
  state.counters["press_ms"] = times.pressure * perFrame;
  state.counters["relax_ms"] = times.relaxation * perFrame;
  state.counters["collect_ms"] = times.collection * perFrame;
  state.counters["mesh_ms"] = times.meshWrite * perFrame;
  state.counters["normals_ms"] = times.normals * perFrame;
  sq::Jobs::SetWorkerCount(0);
}

void BM_FrameLiteral(benchmark::State& state) {
  RunFrames(state, k100k, Schedule::Literal);
}
void BM_FrameRing(benchmark::State& state) {
  RunFrames(state, k100k, Schedule::Ring);
}
void BM_FrameRing10k(benchmark::State& state) {
  RunFrames(state, k10k, Schedule::Ring);
}

// A started deformer on the 100k toy, for the streaming baselines.
struct Arrays {
  detail::ToyFrame host;
  SqueezerCore core;
  Arrays() {
    const BakedToy& toy = Toy(k100k);
    core.Start(toy.cache.vertices, static_cast<int>(toy.cache.meshVertexCount), toy.mesh.indices,
               host);
  }
};

// The sum of an array read as 64-bit words (every array here is a whole number of them).
std::uint64_t SumWords(const void* data, std::size_t bytes) {
  const auto* w = static_cast<const std::uint64_t*>(data);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < bytes / sizeof(std::uint64_t); ++i) sum += w[i];
  return sum;
}

// One read, on one thread, of every array a frame must touch: vertex records, links and the mesh
// positions.
void BM_StreamRead(benchmark::State& state) {
  const Arrays arrays;
  const SqueezerCore& core = arrays.core;
  const std::size_t bytes = core.Vertices().size_bytes() + core.Connections().size_bytes() +
                            core.VerticesPositions().size_bytes();
  for (auto _ : state) {
    std::uint64_t sum = SumWords(core.Vertices().data(), core.Vertices().size_bytes());
    sum += SumWords(core.Connections().data(), core.Connections().size_bytes());
    sum += SumWords(core.VerticesPositions().data(), core.VerticesPositions().size_bytes());
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

// One streaming copy of the same arrays.
void BM_StreamCopy(benchmark::State& state) {
  const Arrays arrays;
  const SqueezerCore& core = arrays.core;
  const std::size_t vertexBytes = core.Vertices().size_bytes();
  const std::size_t linkBytes = core.Connections().size_bytes();
  const std::size_t meshBytes = core.VerticesPositions().size_bytes();
  std::vector<unsigned char> vertices(vertexBytes), links(linkBytes), mesh(meshBytes);
  for (auto _ : state) {
    std::memcpy(vertices.data(), core.Vertices().data(), vertexBytes);
    std::memcpy(links.data(), core.Connections().data(), linkBytes);
    std::memcpy(mesh.data(), core.VerticesPositions().data(), meshBytes);
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(links.data());
    benchmark::DoNotOptimize(mesh.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(vertexBytes + linkBytes + meshBytes));
}

BENCHMARK(BM_FrameLiteral)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRing)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRing10k)->Arg(1)->Unit(benchmark::kMillisecond);

// Passes everything to the reporter the flags chose and keeps each case's real time.
class RatioReporter final : public benchmark::BenchmarkReporter {
 public:
  explicit RatioReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner)
      : inner_(std::move(inner)) {}
  bool ReportContext(const Context& context) override {
    inner_->SetOutputStream(&GetOutputStream());
    inner_->SetErrorStream(&GetErrorStream());
    return inner_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    // Each case's time: its run, or with repetitions the median of them (reported after them).
    for (const Run& r : runs)
      if (!r.error_occurred && (r.run_type == Run::RT_Iteration || r.aggregate_name == "median"))
        milliseconds_[r.run_name.str()] =
            r.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
    inner_->ReportRuns(runs);
  }
  void Finalize() override { inner_->Finalize(); }
  const std::map<std::string, double>& Milliseconds() const { return milliseconds_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> inner_;
  std::map<std::string, double> milliseconds_;
};

void PrintRatios(const std::map<std::string, double>& ms, std::FILE* out) {
  auto get = [&](const char* name) {
    const auto it = ms.find(name);
    return it == ms.end() ? 0.0 : it->second;
  };
  auto line = [&](const char* what, double num, double den, const char* target) {
    if (num <= 0 || den <= 0) return;
    std::fprintf(out, "%-52s %7.2fx", what, num / den);
    std::fprintf(out, *target ? "  (%s)\n" : "%s\n", target);
  };
  const double literal = get("BM_FrameLiteral/1"), ring1 = get("BM_FrameRing/1"),
               ring2 = get("BM_FrameRing/2"), read = get("BM_StreamRead");
  std::fprintf(out, "ratios (real time; the medians when repeated)\n");
  line("literal / ring schedule, 1 thread", literal, ring1, "target >= 10");
  line("ring 1 thread / ring 2 threads", ring1, ring2, "target >= 1.6 on 2+ cores");
  for (const int threads : {1, 2, 4, 8}) {
    const std::string name = "BM_FrameRing/" + std::to_string(threads);
    const std::string what =
        "100k frame, ring " + std::to_string(threads) + " thread(s) / streaming read";
    line(what.c_str(), get(name.c_str()), read, threads == 1 ? "target <= 2.5" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string format = "console";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) format = argv[i] + 19;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  sq::Log::SetConsole(false);
  sq::Log::AddSink(std::make_shared<DiscardSink>());
  std::unique_ptr<benchmark::BenchmarkReporter> inner;
  if (format == "json")
    inner = std::make_unique<benchmark::JSONReporter>();
  else
    inner = std::make_unique<benchmark::ConsoleReporter>();
  RatioReporter reporter(std::move(inner));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(reporter.Milliseconds(), format == "console" ? stdout : stderr);
  return 0;
}
