/*
 * Runs scenarios written as JSON through the deformer simulation and checks the JSON that comes
 * back. Scenario tests hand SimulateScenario a text and a name; the result carries either an
 * output or one error line that starts with that name. The inputs come from a small baked sphere,
 * from the shipped toys pressed on their front for a second, or from short texts with one mistake
 * each, many built on a two-vertex cache. The last tests go through RunSimulate with real files in
 * a temporary directory, where the exit code and the two streams count as well.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/meshio/meshio.h"
#include "softbody/detail/json_read.h"
#include "softbody/simulate.h"
#include "softbody/tests/test_util.h"

namespace Squeezer {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A scenario on a small sphere: one finger presses, drags and lifts, finger 4 is refused.
json SphereScenario() {
  const sq::MeshData mesh = sq::MakeGeodesicSphere(6);
  const VertexCacheFile cache = testing::Bake(mesh);
  json s;
  s["vertices"] = VertexCacheEntriesToJson(cache.vertices);
  s["meshVertexCount"] = cache.meshVertexCount;
  s["triangles"] = mesh.indices;
  s["toy"] = {{"position", {0, 0.1, 0}}, {"eulerAngles", {0, 10, 0}}};
  s["settings"] = {{"pressureRadius", 0.3}};
  s["deformer"] = {{"rotationAngleLimit", {180, 60, 30}}, {"moveSpeedMult", 0.7}};
  // Asks for a state per frame under "everyFrame"; a scenario without this key gets none.
  s["record"] = "every";
  // Six frames: finger 0 lands while id 4 is refused, finger 0 drags alone, finger 1 joins, finger
  // 1 drags, a frame with no time and no touches passes, and both fingers lift with half a second
  // to settle. The tests index these frames by number, so a frame added in the middle shifts what
  // they check.
  s["frames"] = json::array({
      {{"dt", 0.02},
       {"touches",
        json::array(
            {{{"op", "start"}, {"id", 0}, {"point", {0, 0.1, -1}}, {"normal", {0, 0, -1}}},
             {{"op", "start"}, {"id", 4}, {"point", {0, 0, -1}}, {"normal", {0, 0, -1}}}})}},
      {{"dt", 0.02},
       {"touches", json::array({{{"op", "update"}, {"id", 0}, {"point", {0.05, 0.12, -1}}}})}},
      {{"dt", 0.02},
       {"touches",
        json::array(
            {{{"op", "start"}, {"id", 1}, {"point", {0.3, 0.3, -0.9}}, {"normal", {0, 0, -1}}}})}},
      {{"dt", 0.02},
       {"touches", json::array({{{"op", "update"}, {"id", 1}, {"point", {0.32, 0.3, -0.9}}}})}},
      {{"dt", 0.0}},
      {{"dt", 0.5},
       {"touches", json::array({{{"op", "stop"}, {"id", 0}}, {{"op", "stop"}, {"id", 1}}})}},
  });
  return s;
}

TEST(Simulate, WritesTheWholeOutputInTheDocumentedShape) {
  const SimulateResult r = SimulateScenario(SphereScenario().dump(), "s.json");
  ASSERT_TRUE(r.Ok()) << r.error;
  const json out = json::parse(r.output);
  std::vector<std::string> keys;
  for (const auto& [k, v] : out.items()) keys.push_back(k);
  // nlohmann::json sorts keys on parse; the written order is checked on the text below.
  EXPECT_LT(r.output.find("\"startLog\""), r.output.find("\"frames\""));
  EXPECT_LT(r.output.find("\"toyEulerAngles\""), r.output.find("\"touches\""));
  EXPECT_TRUE(out["startLog"].empty());
  ASSERT_EQ(out["frames"].size(), 6u);
  EXPECT_EQ(
      out["frames"][0]["log"],
      json::parse(R"([{"level":"warning","message":"Can't add touch with id more than 4"}])"));
  EXPECT_GT(out["frames"][0]["passes"].get<int>(), 1);
  EXPECT_EQ(out["frames"][5]["passes"], 1);
  const std::size_t cacheSize = SphereScenario()["vertices"].size();
  EXPECT_EQ(out["vertices"].size(), cacheSize);
  EXPECT_EQ(out["ringNumbers"].size(), cacheSize);
  // Vertices and ring numbers are counted per cache entry, but the mesh per mesh vertex, and the
  // two can differ: an entry can name several mesh vertices through duplicatedMeshIndexes.
  EXPECT_EQ(out["mesh"].size(), SphereScenario()["meshVertexCount"].get<std::size_t>());
  // One slot for each of ids 0 to 3, which is why id 4 was only logged. Slot 0 is inactive because
  // its finger lifted, slot 2 because it never had one.
  ASSERT_EQ(out["touches"].size(), 4u);
  EXPECT_EQ(out["touches"][0]["isActive"], false);
  EXPECT_EQ(out["touches"][2]["isActive"], false);
  EXPECT_EQ(out["everyFrame"].size(), 6u);
  // The lone finger turned the toy in frame 1 from its 10 degrees about y.
  EXPECT_NE(out["everyFrame"][1]["toyEulerAngles"], out["everyFrame"][0]["toyEulerAngles"]);
  EXPECT_EQ(out["toyEulerAngles"], out["everyFrame"][5]["toyEulerAngles"]);
  for (double a : out["toyEulerAngles"]) {
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 360.0);
  }
  // Floats are written in their shortest form that reads back unchanged.
  for (const json& v : out["vertices"])
    for (const json& c : v) {
      // Takes the number down to a float and writes it again; the result must be the number read.
      // For 0.1 the float is about 0.100000001, and an output that spelled out that longer value
      // would fail.
      const auto f = static_cast<float>(c.get<double>());
      EXPECT_EQ(detail::FloatToJson(f), c.get<double>()) << c;
    }
}

TEST(Simulate, IsTheSameToTheBitWhateverTheThreadsAndTheSchedule) {
  const std::string text = SphereScenario().dump();
  // One thread and the literal schedule give the reference; two and eight threads are then each
  // run with both schedules. The output texts are compared whole, so a difference in the last
  // digit of one coordinate is enough to fail.
  const SimulateResult reference = SimulateScenario(text, "s.json", {1, Schedule::Literal});
  ASSERT_TRUE(reference.Ok());
  for (int threads : {2, 8})
    for (Schedule schedule : {Schedule::Literal, Schedule::Ring})
      EXPECT_EQ(SimulateScenario(text, "s.json", {threads, schedule}).output, reference.output);
}

TEST(Simulate, AnEmptyCacheLogsTheMissingCacheLineAndStaysInert) {
  // An empty cache is no input error: the run succeeds, the complaint goes to startLog, and the
  // frame makes no relaxation pass even though the touch is registered as active.
  const SimulateResult r = SimulateScenario(
      R"({"vertices": [], "meshVertexCount": 0, "frames": [{"dt": 0.1, "touches": [
          {"op": "start", "id": 0, "point": [0, 0, 0], "normal": [0, 0, -1]}]}]})",
      "s.json");
  ASSERT_TRUE(r.Ok()) << r.error;
  const json out = json::parse(r.output);
  EXPECT_EQ(
      out["startLog"],
      json::parse(
          R"([{"level":"error","message":"Need to create cache in editor. Find script in inspector. Right click. Recreate cache"}])"));
  EXPECT_EQ(out["frames"][0]["passes"], 0);
  EXPECT_TRUE(out["mesh"].empty());
  EXPECT_EQ(out["touches"][0]["isActive"], true);
  EXPECT_FALSE(out.contains("everyFrame"));
}

// A shipped toy's mesh and cache, as the game loads them.
struct ShippedToy {
  sq::MeshData mesh;
  VertexCacheFile cache;
};
// ASSERT macros return without a value and cannot be used in a function that returns one, so a
// failed load is only reported here and the test goes on with whatever was loaded.
ShippedToy LoadShippedToy(const std::string& name) {
  const fs::path dir = fs::path(SQUISH_SOURCE_DIR) / "assets" / "toys" / name;
  ShippedToy toy;
  sq::MeshImport mesh = sq::ImportMesh(dir / (name + ".obj"));
  EXPECT_TRUE(mesh.Ok()) << mesh.error;
  toy.mesh = std::move(mesh.mesh);
  VertexCacheLoad cache = LoadVertexCache(dir / (name + ".cache.json"));
  EXPECT_TRUE(cache.Ok()) << cache.error;
  toy.cache = std::move(cache.cache);
  return toy;
}

// The deformer writes the vertices a cache names: each shipped cache is the bake of its mesh.
class ShippedCaches : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedCaches, AreTheBakesOfTheirMeshes) {
  const ShippedToy toy = LoadShippedToy(GetParam());
  VertexCacheFile baked = testing::Bake(toy.mesh);
  // The bake is given the mesh data alone, so the mesh field is taken over from the shipped file
  // and the comparison covers everything else.
  baked.mesh = toy.cache.mesh;
  EXPECT_EQ(VertexCacheToText(baked), VertexCacheToText(toy.cache)) << "rerun squish bake on the mesh";
}

INSTANTIATE_TEST_SUITE_P(Toys, ShippedCaches, ::testing::Values("strawberry", "ball", "bun", "softcube"));

// The front vertex of a shipped toy nearest to (x, y) seen from the front (-z), or null.
const VertexCache* FrontVertexAt(const ShippedToy& toy, float x, float y) {
  const VertexCache* front = nullptr;
  for (const VertexCache& v : toy.cache.vertices) {
    // Squared distance in the xy plane, compared with the square of 0.02 to save the root. Of the
    // vertices inside that circle the one with the lowest z wins, not the one closest to (x, y),
    // so a vertex on the toy's back loses to one on its front.
    const float off = (v.position.x - x) * (v.position.x - x) + (v.position.y - y) * (v.position.y - y);
    if (off < 0.02f * 0.02f && (!front || v.position.z < front->position.z)) front = &v;
  }
  return front;
}

// The output of a press on `at` straight into the toy's front, held for a second with the
// shipped tuning.
json HoldAPress(const ShippedToy& toy, Vec3 at) {
  json settings = json::parse(std::ifstream(fs::path(SQUISH_SOURCE_DIR) / "assets/settings/squeezer_settings.json"));
  settings.erase("class");
  json s;
  s["vertices"] = VertexCacheEntriesToJson(toy.cache.vertices);
  s["meshVertexCount"] = toy.cache.meshVertexCount;
  s["settings"] = settings;
  json start = json::object();
  start["op"] = "start", start["id"] = 0, start["point"] = {at.x, at.y, at.z}, start["normal"] = {0, 0, -1};
  json first = json::object();
  first["dt"] = 1.0 / 60, first["touches"] = json::array({start});
  // json::array states that this is an array of one; bare braces around a single json value can be
  // taken as a copy of that value.
  s["frames"] = json::array({first});
  // Fifty-nine more frames without touches make sixty in all, one second at 1/60 each. No stop is
  // sent, so the finger stays down to the end.
  for (int f = 1; f < 60; ++f) s["frames"].push_back({{"dt", 1.0 / 60}});
  const SimulateResult r = SimulateScenario(s.dump(), "press.json");
  EXPECT_TRUE(r.Ok()) << r.error;
  return r.Ok() ? json::parse(r.output) : json::object();
}

// The shipped toys under an ordinary press with the shipped tuning. The relaxation wave runs over
// every vertex it can reach from the pressed ones, one ring of links a pass, so the passes a
// frame takes grow with how many links the mesh puts across the toy; these toys' meshes are made
// so that a press anywhere on their front stays under the pass cap (and logs nothing).
class ShippedToys : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedToys, APressOnTheFrontStaysUnderThePassCap) {
  const ShippedToy toy = LoadShippedToy(GetParam());
  // Presses at the middle of the front and halfway to each side, each held for a second.
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {0.25f, 0.0f}, {-0.25f, 0.0f}, {0.0f, 0.25f}, {0.0f, -0.25f}}) {
    const VertexCache* front = FrontVertexAt(toy, x, y);
    ASSERT_NE(front, nullptr) << x << ", " << y;
    const json out = HoldAPress(toy, front->position);
    int most = 0;
    std::string logged;
    for (const json& frame : out["frames"]) {
      most = std::max(most, frame["passes"].get<int>());
      if (logged.empty() && !frame["log"].empty()) logged = frame["log"].dump();
    }
    EXPECT_EQ(logged, "") << GetParam() << " pressed at " << x << ", " << y;
    EXPECT_LE(most, SqueezerCore::maxPassIndex) << GetParam() << " pressed at " << x << ", " << y;
  }
}

// The relaxation pulls each vertex towards its neighbours nearer the press in links, so the dent
// spreads as far as the mesh's links reach: on a grid whose cell diagonals all run one way, further
// along that diagonal than along the other. The dent's outline (where the surface has sunk by a
// twentieth of the press's depth) is about as far from the press along each diagonal.
TEST_P(ShippedToys, ADentIsAsWideAlongBothDiagonals) {
  const ShippedToy toy = LoadShippedToy(GetParam());
  const VertexCache* front = FrontVertexAt(toy, 0.0f, 0.0f);
  ASSERT_NE(front, nullptr);
  const Vec3 press = front->position;
  const json out = HoldAPress(toy, press);
  ASSERT_EQ(out["vertices"].size(), toy.cache.vertices.size());
  std::vector<float> sunk(toy.cache.vertices.size());
  float deepest = 0.0f;
  for (std::size_t i = 0; i < sunk.size(); ++i) {
    const json& p = out["vertices"][i];
    // The press goes in along +z, so a vertex that moved inwards has a larger z than at rest and a
    // positive value here.
    sunk[i] = p[2].get<float>() - toy.cache.vertices[i].position.z;
    deepest = std::max(deepest, sunk[i]);
  }
  ASSERT_GT(deepest, 0.01f);
  // How far the outline lies from the press along the direction (dx, dy) on the front.
  auto reach = [&](float dx, float dy) {
    float far = 0.0f;
    for (std::size_t i = 0; i < sunk.size(); ++i) {
      const Vec3 q = toy.cache.vertices[i].position - press;
      // (dx, dy) must have length 1 for these to be distances: along is the dot product, across
      // the distance from the line. For the 45 degree direction and q = (0.20, 0.22) they are
      // about 0.297 and 0.014, so the vertex lies inside the 0.03 strip and can set the reach.
      const float along = q.x * dx + q.y * dy, across = std::abs(q.y * dx - q.x * dy);
      if (toy.cache.vertices[i].position.z < 0.0f && along > 0.0f && across < 0.03f &&
          sunk[i] > deepest / 20.0f)
        far = std::max(far, along);
    }
    return far;
  };
  const float d = std::sqrt(0.5f);
  const float up45 = reach(d, d), down315 = reach(d, -d), down225 = reach(-d, -d), up135 = reach(-d, d);
  EXPECT_GT(up45, 0.1f);
  // Each ratio sets one diagonal against the other on the same half, upper here and lower in the
  // next line. Reaches of 0.30 and 0.34 give 0.88 and pass; 0.30 and 0.36 give 0.83 and fail.
  EXPECT_NEAR(up45 / up135, 1.0f, 0.15f) << GetParam() << ": 45 degrees " << up45 << ", 135 degrees " << up135;
  EXPECT_NEAR(down315 / down225, 1.0f, 0.15f) << GetParam() << ": 315 degrees " << down315 << ", 225 degrees " << down225;
}

INSTANTIATE_TEST_SUITE_P(Toys, ShippedToys, ::testing::Values("strawberry", "ball", "bun", "softcube"));

struct BadScenario {
  // Becomes the end of the test's name, so it must be unique in the table and made of letters,
  // digits and underscores.
  const char* label;
  std::string text;
  std::string expected;  // after "s.json: "
};

// Wraps cache entries in a scenario with one good frame, so a refusal comes from the entries or
// from the count. The default count of 2 fits the two entries below, which name mesh vertices 0
// and 1.
std::string Cache3(const std::string& entries, int meshVertexCount = 2) {
  return R"({"meshVertexCount": )" + std::to_string(meshVertexCount) + R"(, "vertices": [)" +
         entries + R"(], "frames": [{"dt": 0.1}]})";
}
const std::string kEntryA =
    R"({"position": [0,0,0], "index": 0, "duplicatedMeshIndexes": [], "neighboursCacheIndexes": [1]})";
const std::string kEntryB =
    R"({"position": [1,0,0], "index": 1, "duplicatedMeshIndexes": [], "neighboursCacheIndexes": [0]})";

// Puts frames after a good two-entry cache. The length of this text is part of one expectation:
// 236 characters come before the frames, and in [{"dt": 1e400}] the number ends on the 13th, hence
// column 249. Rewording the entries or the keys moves that column.
std::string WithFrames(const std::string& frames) {
  return R"({"meshVertexCount": 2, "vertices": [)" + kEntryA + "," + kEntryB + R"(], "frames": )" +
         frames + "}";
}

std::string ManyFrames(int count) {
  std::string frames = "[";
  for (int i = 0; i < count; ++i) frames += i ? ",{}" : "{}";
  return frames + "]";
}

class BadScenarios : public ::testing::TestWithParam<BadScenario> {};

TEST_P(BadScenarios, AreRefusedWithOneLineNamingTheProblemAndItsPlace) {
  const SimulateResult r = SimulateScenario(GetParam().text, "s.json");
  EXPECT_EQ(r.error, "s.json: " + GetParam().expected);
  EXPECT_TRUE(r.output.empty());
}

// Cases close to a limit show which check answers. 1e300 is a valid double but no float, so the
// field is blamed; 1e400 overflows a double and already fails in the JSON parser. 3000 and 600
// seconds add up to exactly the 3600 allowed, so frame 2 is the one refused, and 216001 frames are
// one too many. A mesh count of two billion is reported at vertex 2, the first that no entry
// names.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarios,
    ::testing::Values(
        BadScenario{"malformed", "{\"frames\": [",
                    "malformed JSON at line 1, column 13: syntax error while parsing value - "
                    "unexpected end of input; expected '[', '{', or a literal"},
        BadScenario{"not_an_object", "[1, 2]", "the scenario: expected an object"},
        BadScenario{"missing_frames", R"({"meshVertexCount": 0, "vertices": []})",
                    "missing required key \"frames\""},
        BadScenario{"missing_vertices", R"({"meshVertexCount": 0, "frames": []})",
                    "missing required key \"vertices\""},
        BadScenario{
            "neighbour_outside",
            Cache3(
                kEntryA + "," +
                R"({"position": [1,0,0], "index": 1, "duplicatedMeshIndexes": [], "neighboursCacheIndexes": [0, 907]})"),
            "vertices[1].neighboursCacheIndexes[1]: 907 is outside the cache (2 entries)"},
        BadScenario{"mesh_index_outside", Cache3(kEntryA + "," + kEntryB, 1),
                    "vertices[1].index: 1 is outside the mesh (1 vertices)"},
        BadScenario{"named_by_none", Cache3(kEntryA + "," + kEntryB, 3),
                    "vertices: mesh vertex 2 is named by no entry"},
        BadScenario{
            "named_twice",
            Cache3(
                kEntryA + "," +
                R"({"position": [1,0,0], "index": 1, "duplicatedMeshIndexes": [0], "neighboursCacheIndexes": []})"),
            "vertices[1].duplicatedMeshIndexes[0]: mesh vertex 0 is already named by vertices[0]"},
        BadScenario{"negative_dt", WithFrames(R"([{"dt": 0.1}, {"dt": -0.01}])"),
                    "frames[1].dt: -0.01 is negative"},
        BadScenario{"huge_dt", WithFrames(R"([{"dt": 1e300}])"),
                    "frames[0].dt: is not a finite 32-bit float"},
        BadScenario{"number_out_of_range", WithFrames(R"([{"dt": 1e400}])"),
                    "malformed JSON at line 1, column 249: number overflow parsing '1e400'"},
        BadScenario{"huge_mesh_count", Cache3(kEntryA + "," + kEntryB, 2000000000),
                    "vertices: mesh vertex 2 is named by no entry"},
        BadScenario{
            "far_point",
            WithFrames(R"([{"dt": 0, "touches": [{"op": "update", "id": 0, "point": [0, 1e38, 0]}]}])"),
            "frames[0].touches[0].point[1]: 1e+38 is beyond ±1000000"},
        BadScenario{"too_long", WithFrames(R"([{"dt": 3000}, {"dt": 600}, {"dt": 0.5}])"),
                    "frames[2].dt: the frames run longer than the 3600 seconds a scenario may run"},
        BadScenario{"too_many_frames", WithFrames(ManyFrames(216001)),
                    "frames: 216001 frames are more than the 216000 a scenario may run"},
        BadScenario{"dt_type", WithFrames(R"([{"dt": "0.1"}])"), "frames[0].dt: expected a number"},
        BadScenario{"op_kind", WithFrames(R"([{"dt": 0, "touches": [{"op": "press", "id": 0}]}])"),
                    "frames[0].touches[0].op: \"press\" is not start, update or stop"},
        BadScenario{"op_id", WithFrames(R"([{"dt": 0, "touches": [{"op": "stop", "id": 1.5}]}])"),
                    "frames[0].touches[0].id: expected an integer"},
        BadScenario{
            "op_point",
            WithFrames(R"([{"dt": 0, "touches": [{"op": "update", "id": 0, "point": [1, 2]}]}])"),
            "frames[0].touches[0].point: expected an array of 3 numbers"},
        BadScenario{
            "start_normal",
            WithFrames(R"([{"dt": 0, "touches": [{"op": "start", "id": 0, "point": [1, 2, 3]}]}])"),
            "frames[0].touches[0]: missing required key \"normal\""},
        BadScenario{
            "unknown_field",
            R"({"meshVertexCount": 0, "vertices": [], "deformer": {"presureSpeed": 3}, "frames": []})",
            "deformer.presureSpeed: is not a field of the deformer"},
        BadScenario{"record",
                    R"({"meshVertexCount": 0, "vertices": [], "record": "all", "frames": []})",
                    "record: \"all\" is not \"last\" or \"every\""},
        BadScenario{"triangles",
                    R"({"meshVertexCount": 0, "vertices": [], "triangles": [0, 1], "frames": []})",
                    "triangles: 2 indices are not whole triangles"}),
    [](const auto& info) { return std::string(info.param.label); });

class SimulateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // One left behind by an earlier process with the same id is cleared first.
    dir_ = fs::temp_directory_path() / ("softbody_simulate_command_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path Write(const std::string& name, const std::string& text) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  fs::path dir_;
};

TEST_F(SimulateCommand, BadInputExitsWith2AndWritesNoFile) {
  std::ostringstream out, err;
  const fs::path in = Write("bad.json", WithFrames(R"([{"dt": -1}])"));
  EXPECT_EQ(RunSimulate(in.string(), (dir_ / "out.json").string(), {}, out, err), 2);
  EXPECT_EQ(err.str(), in.string() + ": frames[0].dt: -1 is negative\n");
  EXPECT_TRUE(out.str().empty());
  EXPECT_FALSE(fs::exists(dir_ / "out.json"));
  err.str("");
  EXPECT_EQ(RunSimulate((dir_ / "absent.json").string(), "", {}, out, err), 2);
  EXPECT_EQ(err.str(), (dir_ / "absent.json").string() + ": cannot be read\n");
}

TEST_F(SimulateCommand, GoodInputGoesToTheFileOrToStandardOutput) {
  std::ostringstream out, err;
  const fs::path in = Write("good.json", WithFrames(R"([{"dt": 0.1}])"));
  EXPECT_EQ(RunSimulate(in.string(), (dir_ / "out.json").string(), {}, out, err), 0);
  EXPECT_TRUE(err.str().empty());
  EXPECT_TRUE(out.str().empty());
  std::ifstream written(dir_ / "out.json");
  const std::string text((std::istreambuf_iterator<char>(written)),
                         std::istreambuf_iterator<char>());
  // An empty output path sends the result to the stream, and the text must match the file exactly.
  EXPECT_EQ(RunSimulate(in.string(), "", {}, out, err), 0);
  EXPECT_EQ(out.str(), text);
  EXPECT_EQ(json::parse(text)["frames"][0]["passes"], 1);
}

}  // namespace
}  // namespace Squeezer
