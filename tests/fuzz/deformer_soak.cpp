// A soak of the deformer on every shipped toy: random scripts of one to four fingers that press,
// drag, lift and press again, with frame times from 1/240 to 1/15 s, then every finger released.
// No value the deformer holds or writes may ever be non-finite, and 2 s after the release every
// vertex must be back within kRestTolerance of its rest position.
//
//   deformer_soak [SECONDS]    (default: $SQUISH_SOAK_SECONDS, else 3)
//
// Runs cases, toy after toy, until the time is up (at least one case a toy). A failure names
// the toy and the case's seed; `deformer_soak --case TOY SEED` runs that one case again.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/random/random.h"
#include "softbody/detail/toy_frame.h"
#include "softbody/squeezer_core.h"
#include "softbody/vertex_cache.h"
#include "tests/fuzz/fuzz_target.h"

namespace fs = std::filesystem;
using nlohmann::json;
using sq::Vec3;

namespace {

// Largest distance of any vertex from its rest position 2 s after the last finger lifts, in the
// toy's local units (the toys are about 1 unit across). Measured: at most 3.7e-3 on each shipped
// toy over a hundred cases.
constexpr float kRestTolerance = 0.01f;
constexpr float kSettleSeconds = 2.0f;

struct Toy {
  std::string name;
  std::vector<Squeezer::VertexCache> cache;
  std::int64_t meshVertexCount = 0;
  std::vector<std::uint32_t> triangles;
  Squeezer::SqueezerFields fields;
  Squeezer::SqueezerSettings settings;
  sq::Quat rotation;
  Vec3 scale = Vec3::One();
};

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

// The deformer's per-frame values from the settings asset the toys name.
void ReadSettings(const json& j, Squeezer::SqueezerSettings& s) {
  const std::pair<const char*, Squeezer::SerializableFloat Squeezer::SqueezerSettings::*> keys[] = {
      {"pressureSpeed", &Squeezer::SqueezerSettings::pressureSpeed},
      {"returnSpeed", &Squeezer::SqueezerSettings::returnSpeed},
      {"pressureRadius", &Squeezer::SqueezerSettings::pressureRadius},
      {"pressureDeep", &Squeezer::SqueezerSettings::pressureDeep},
      {"pressureDeepAttenuation", &Squeezer::SqueezerSettings::pressureDeepAttenuation},
      {"maxMoveDistance", &Squeezer::SqueezerSettings::maxMoveDistance},
      {"toVertex", &Squeezer::SqueezerSettings::toVertex},
      {"toVertexCurrentInitWeight", &Squeezer::SqueezerSettings::toVertexCurrentInitWeight}};
  for (const auto& [key, member] : keys) {
    if (j.contains(key)) (s.*member).SetDefaultValue(j[key].get<float>());
  }
}

// The deformer component's fields as the toy's template sets them.
void ReadFields(const json& fields, Squeezer::SqueezerFields& f) {
  const std::pair<const char*, float Squeezer::SqueezerFields::*> keys[] = {
      {"pressureSpeed", &Squeezer::SqueezerFields::pressureSpeed},
      {"returnSpeed", &Squeezer::SqueezerFields::returnSpeed},
      {"pressureRadius", &Squeezer::SqueezerFields::pressureRadius},
      {"moveRadiusMult", &Squeezer::SqueezerFields::moveRadiusMult},
      {"pressureDeep", &Squeezer::SqueezerFields::pressureDeep},
      {"pressureDeepAttenuation", &Squeezer::SqueezerFields::pressureDeepAttenuation},
      {"maxMoveDistance", &Squeezer::SqueezerFields::maxMoveDistance},
      {"toVertex", &Squeezer::SqueezerFields::toVertex},
      {"toVertexCurrentInitWeight", &Squeezer::SqueezerFields::toVertexCurrentInitWeight},
      {"vertexStretchDamping", &Squeezer::SqueezerFields::vertexStretchDamping},
      {"moveSpeedMult", &Squeezer::SqueezerFields::moveSpeedMult}};
  for (const auto& [key, member] : keys) {
    if (fields.contains(key)) f.*member = fields[key].get<float>();
  }
}

// The first object in the tree with a deformer: its fields and its mesh.
void FindDeformer(const json& object, std::string& mesh, std::optional<json>& deformer) {
  for (const json& c : object.value("components", json::array())) {
    const json fields = c.value("fields", json::object());
    if (c.value("type", "") == "MeshFilter") mesh = fields.value("mesh", "");
    if (c.value("type", "") == "SqueezerOpt") deformer = fields;
  }
  for (const json& child : object.value("children", json::array())) {
    if (deformer) return;
    FindDeformer(child, mesh, deformer);
  }
}

// Every toy template under assets/toys with a deformer, with its cache, mesh and settings.
std::vector<Toy> LoadToys() {
  const fs::path assets = sq::fuzz::SourceAssets();
  std::vector<fs::path> templates;
  for (const auto& entry : fs::recursive_directory_iterator(assets / "toys")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".json" && name.find('.') == name.rfind('.')) {
      templates.push_back(entry.path());
    }
  }
  std::sort(templates.begin(), templates.end());
  std::vector<Toy> toys;
  for (const fs::path& file : templates) {
    const json root = ReadJson(file);
    if (!root.contains("object")) continue;  // a settings asset (the catalogue), not a template
    const json& object = root.at("object");
    std::string mesh;
    std::optional<json> deformer;
    FindDeformer(object, mesh, deformer);
    if (!deformer) continue;
    Toy toy;
    toy.name = file.stem().string();
    // The toy's own turn and size, which the deformer's object shares.
    const json transform = object.value("transform", json::object());
    if (transform.contains("rotation")) {
      const auto r = transform["rotation"].get<std::vector<float>>();
      toy.rotation = sq::Quat::Euler(r.at(0), r.at(1), r.at(2));
    }
    if (transform.contains("scale")) {
      const auto k = transform["scale"].get<std::vector<float>>();
      toy.scale = {k.at(0), k.at(1), k.at(2)};
    }
    const auto cache = Squeezer::LoadVertexCache(assets / deformer->value("verticesCache", ""));
    const sq::MeshImport imported = sq::ImportMesh(assets / mesh);
    if (!cache.Ok() || !imported.Ok()) {
      std::fprintf(stderr, "soak: %s: %s%s\n", toy.name.c_str(), cache.error.c_str(),
                   imported.error.c_str());
      std::exit(2);
    }
    toy.cache = cache.cache.vertices;
    toy.meshVertexCount = cache.cache.meshVertexCount;
    toy.triangles = imported.mesh.indices;
    ReadFields(*deformer, toy.fields);
    ReadSettings(ReadJson(assets / deformer->value("squeezerSettings", "")), toy.settings);
    toys.push_back(std::move(toy));
  }
  return toys;
}

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// "" when every value the deformer holds is finite, else what is not.
std::string NonFinite(const Squeezer::SqueezerCore& core, const Squeezer::detail::ToyFrame& host) {
  for (const auto& v : core.Vertices()) {
    if (!Finite(v.current)) return "a vertex position";
  }
  for (Vec3 p : core.VerticesPositions()) {
    if (!Finite(p)) return "a mesh position";
  }
  for (Vec3 n : core.Normals()) {
    if (!Finite(n)) return "a normal";
  }
  const sq::Quat q = host.rotation;
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
    return "the toy's rotation";
  }
  return "";
}

struct CaseResult {
  std::string failure;   // "" when the case passed
  float restError = 0;   // largest distance from rest after settling
  int frames = 0;
};

// One random script on `toy`, from `seed`.
CaseResult RunCase(const Toy& toy, std::uint64_t seed) {
  sq::Random random(seed);
  Squeezer::detail::ToyFrame host;
  host.rotation = toy.rotation;
  host.scale = toy.scale;
  Squeezer::SqueezerCore core;
  core.Fields() = toy.fields;
  CaseResult result;
  if (!core.Start(toy.cache, static_cast<int>(toy.meshVertexCount), toy.triangles, host)) {
    result.failure = "the deformer did not start";
    return result;
  }
  auto frame = [&](float dt) {
    core.UpdateJob(toy.settings, dt);
    core.UpdateVertecies();
    core.UpdateMesh();
    ++result.frames;
    if (result.failure.empty()) {
      const std::string bad = NonFinite(core, host);
      if (!bad.empty()) result.failure = bad + " is not finite at frame " +
                                         std::to_string(result.frames);
    }
  };
  auto frameTime = [&] { return random.Range(1.0f / 240.0f, 1.0f / 15.0f); };
  // A finger touches where a ray from the camera would hit: a point of the toy's surface, with
  // the surface facing away from the centre.
  auto surfacePoint = [&](Vec3& point, Vec3& normal) {
    const auto& v = toy.cache[static_cast<std::size_t>(
        random.Range(0, static_cast<int>(toy.cache.size())))];
    point = host.TransformPoint(v.position);
    normal = (point - host.TransformPoint(Vec3{})).Normalized();
  };

  const int fingers = random.Range(1, 5);
  std::vector<bool> down(static_cast<std::size_t>(fingers), false);
  std::vector<Vec3> at(down.size());
  const int frames = random.Range(10, 120);
  for (int f = 0; f < frames && result.failure.empty(); ++f) {
    for (int id = 0; id < fingers; ++id) {
      const float roll = random.Value();
      Vec3 normal;
      if (!down[id] && roll < 0.3f) {
        surfacePoint(at[id], normal);
        core.StartTouch(id, at[id], normal);
        down[id] = true;
      } else if (down[id] && roll < 0.08f) {
        core.StopTouch(id);
        down[id] = false;
      } else if (down[id] && roll < 0.7f) {
        at[id] = at[id] + random.InsideUnitSphere() * 0.05f;  // a drag, sometimes off the toy
        core.UpdateTouch(id, at[id]);
      }
    }
    frame(frameTime());
  }
  for (int id = 0; id < fingers; ++id) {
    if (down[id]) core.StopTouch(id);
  }
  for (float t = 0; t < kSettleSeconds && result.failure.empty();) {
    const float dt = frameTime();
    frame(dt);
    t += dt;
  }
  for (const auto& v : core.Vertices()) {
    result.restError = std::max(result.restError, sq::Distance(v.current, v.init));
  }
  if (result.failure.empty() && !(result.restError <= kRestTolerance)) {
    result.failure = "a vertex is " + std::to_string(result.restError) + " from rest after " +
                     std::to_string(kSettleSeconds) + " s";
  }
  return result;
}

double SecondsToRun(int argc, char** argv) {
  if (argc > 1) return std::atof(argv[1]);
  if (const char* env = std::getenv("SQUISH_SOAK_SECONDS")) return std::atof(env);
  return 3.0;
}

}  // namespace

int main(int argc, char** argv) {
  sq::fuzz::QuietLog();
  const std::vector<Toy> toys = LoadToys();
  if (toys.empty()) {
    std::fprintf(stderr, "soak: no toys found\n");
    return 2;
  }
  if (argc == 4 && std::string(argv[1]) == "--case") {
    for (const Toy& toy : toys) {
      if (toy.name != argv[2]) continue;
      const CaseResult r = RunCase(toy, std::strtoull(argv[3], nullptr, 10));
      std::printf("soak: %s case %s: %s (rest error %g)\n", argv[2], argv[3],
                  r.failure.empty() ? "passed" : r.failure.c_str(), r.restError);
      return r.failure.empty() ? 0 : 1;
    }
    std::fprintf(stderr, "soak: no toy %s\n", argv[2]);
    return 2;
  }

  const double seconds = SecondsToRun(argc, argv);
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<float> worst(toys.size(), 0.0f);
  long cases = 0, frames = 0;
  int failures = 0;
  for (std::uint64_t seed = 1; seed <= toys.size() || elapsed() < seconds; ++seed) {
    const std::size_t t = (seed - 1) % toys.size();
    const CaseResult r = RunCase(toys[t], seed);
    ++cases;
    frames += r.frames;
    worst[t] = std::max(worst[t], r.restError);
    if (!r.failure.empty()) {
      ++failures;
      std::printf("soak: FAILED %s case %llu: %s\n", toys[t].name.c_str(),
                  static_cast<unsigned long long>(seed), r.failure.c_str());
    }
  }
  std::printf("soak: %ld cases, %ld frames in %.1f s (%.1f cases/s); tolerance %g\n", cases,
              frames, elapsed(), cases / elapsed(), kRestTolerance);
  for (std::size_t t = 0; t < toys.size(); ++t) {
    std::printf("soak: %s: %zu vertices, largest distance from rest 2 s after release %g\n",
                toys[t].name.c_str(), toys[t].cache.size(), worst[t]);
  }
  return failures == 0 ? 0 : 1;
}
