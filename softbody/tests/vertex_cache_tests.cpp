/*
 * Checks the vertex cache on its whole way from a mesh through JSON text to a file and back. The
 * baker tests count the welded entries and follow their links in both directions. The parser tests
 * damage one small valid text and expect an exact message and an empty cache. The file test saves
 * a baked cache, loads it and compares the two field by field. Baking and saving report errors as
 * text, with an empty string for success.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "engine/meshio/meshio.h"
#include "softbody/tests/test_util.h"
#include "softbody/vertex_cache.h"

namespace Squeezer {
namespace {

namespace fs = std::filesystem;
using testing::Bake;

bool Lists(const VertexCache& c, std::int32_t n) {
  return std::find(c.neighboursCacheIndexes.begin(), c.neighboursCacheIndexes.end(), n) !=
         c.neighboursCacheIndexes.end();
}

// Together the checks say that every mesh vertex belongs to exactly one entry and that every link
// has its counterpart.
TEST(Baker, WeldsTheSphereSeamsAndLinksEdgesOnBothSides) {
  const sq::MeshData mesh = sq::MakeGeodesicSphere(4);
  const VertexCacheFile cache = Bake(mesh);
  EXPECT_EQ(cache.meshVertexCount, static_cast<std::int64_t>(mesh.VertexCount()));
  // A sphere with each icosahedron edge cut into n parts has 10n² + 2 distinct points, so 162 for
  // n = 4. Twelve of them are the original corners with 5 neighbours, and the other 150 have 6.
  ASSERT_EQ(cache.vertices.size(), 10u * 16u + 2u);
  EXPECT_EQ(ValidateVertexCache(cache.vertices, cache.meshVertexCount), std::nullopt);
  std::size_t duplicates = 0;
  for (std::size_t i = 0; i < cache.vertices.size(); ++i) {
    const VertexCache& c = cache.vertices[i];
    duplicates += c.duplicatedMeshIndexes.size();
    for (std::int32_t d : c.duplicatedMeshIndexes) {
      EXPECT_GT(d, c.index) << "the first mesh vertex at a place is the entry's index";
      EXPECT_EQ(mesh.positions[static_cast<std::size_t>(d)], c.position);
    }
    // Icosphere valence: 5 at the 12 corners, 6 elsewhere; sorted, no self-links.
    EXPECT_TRUE(c.neighboursCacheIndexes.size() == 5 || c.neighboursCacheIndexes.size() == 6) << i;
    EXPECT_TRUE(std::is_sorted(c.neighboursCacheIndexes.begin(), c.neighboursCacheIndexes.end()));
    for (std::int32_t n : c.neighboursCacheIndexes) {
      EXPECT_NE(n, static_cast<std::int32_t>(i));
      // A link stored on one side only would let a neighbour be reached from here but not the
      // other way round.
      EXPECT_TRUE(Lists(cache.vertices[static_cast<std::size_t>(n)], static_cast<std::int32_t>(i)));
    }
  }
  // Each entry stands for its own mesh vertex plus its duplicates, so the sum matches the mesh
  // only if none is lost or counted twice.
  EXPECT_EQ(duplicates + cache.vertices.size(), mesh.VertexCount());
}

TEST(Baker, LinksOnlyTriangleEdgesAndRefusesNonFinitePositions) {
  // Two triangles sharing the edge 1-2 with a split copy of vertex 2 (index 4).
  sq::MeshData mesh;
  // Vertices 2 and 4 share the place {0, 1, 0}, so five mesh vertices give four entries and the
  // corner 4 of the second triangle counts as entry 2. Entries 0 and 3 are in no common triangle
  // and must not be linked.
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.indices = {0, 1, 2, 1, 3, 4};
  const VertexCacheFile cache = Bake(mesh);
  ASSERT_EQ(cache.vertices.size(), 4u);
  EXPECT_EQ(cache.vertices[2].duplicatedMeshIndexes, std::vector<std::int32_t>{4});
  EXPECT_EQ(cache.vertices[0].neighboursCacheIndexes, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(cache.vertices[1].neighboursCacheIndexes, (std::vector<std::int32_t>{0, 2, 3}));
  EXPECT_EQ(cache.vertices[3].neighboursCacheIndexes, (std::vector<std::int32_t>{1, 2}));
  mesh.positions[3].y = std::numeric_limits<float>::quiet_NaN();
  VertexCacheFile out;
  EXPECT_EQ(BakeVertexCache(mesh, out), "mesh vertex 3 has a non-finite position");
  // Far coordinates would leave the weld grid's integer range (and put every vertex in one cell).
  for (float far : {1e15f, -1e38f}) {
    // Both values are finite floats, so they pass the check for NaN and infinity and have to be
    // caught by the range check.
    mesh.positions[3].y = far;
    EXPECT_EQ(BakeVertexCache(mesh, out), "mesh vertex 3 has a coordinate beyond ±1000000");
  }
  // Exactly on the limit, which is still allowed.
  mesh.positions[3].y = 1e6f;
  EXPECT_EQ(BakeVertexCache(mesh, out), "");
}

struct BrokenCache {
  const char* label;
  std::string text;
  std::string expected;  // the error after "<file>: "
};

// Entry 0 names mesh vertices 0 and 2, entry 1 names vertex 1, so all three are named once. The
// line breaks count: some expected messages quote a line and column.
const std::string kGood =
    R"({"format":"squish-vertex-cache","version":1,"meshVertexCount":3,"vertices":[
{"position":[0,0,0],"index":0,"duplicatedMeshIndexes":[2],"neighboursCacheIndexes":[1]},
{"position":[1,0,0],"index":1,"duplicatedMeshIndexes":[],"neighboursCacheIndexes":[0]}]})";

// Changes the first match only. `"index":1` therefore hits entry 1, as entry 0 has index 0, and
// `[0]}]` fits only the end of the last entry. A `from` that does not occur makes
// std::string::replace throw.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  s.replace(s.find(from), from.size(), to);
  return s;
}

class BrokenCaches : public ::testing::TestWithParam<BrokenCache> {};

// The empty cache matters as much as the message: entries read before the bad one must not reach
// the caller.
TEST_P(BrokenCaches, AreRefusedWholeWithTheEntryNamed) {
  const VertexCacheLoad r = ParseVertexCache(GetParam().text, "toy.cache.json");
  EXPECT_EQ(r.error, "toy.cache.json: " + GetParam().expected);
  EXPECT_TRUE(r.cache.vertices.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenCaches,
    ::testing::Values(
        BrokenCache{"neighbour", Replace(kGood, "[0]}]", "[7]}]"),
                    "vertices[1].neighboursCacheIndexes[0]: 7 is outside the cache (2 entries)"},
        BrokenCache{"negative_neighbour", Replace(kGood, "[0]}]", "[-1]}]"),
                    "vertices[1].neighboursCacheIndexes[0]: -1 is outside the cache (2 entries)"},
        BrokenCache{"mesh_index", Replace(kGood, "\"index\":1", "\"index\":3"),
                    "vertices[1].index: 3 is outside the mesh (3 vertices)"},
        BrokenCache{"named_twice", Replace(kGood, "\"index\":1", "\"index\":2"),
                    "vertices[1].index: mesh vertex 2 is already named by vertices[0]"},
        BrokenCache{"named_by_none",
                    Replace(kGood, "\"meshVertexCount\":3", "\"meshVertexCount\":4"),
                    "vertices: mesh vertex 3 is named by no entry"},
        BrokenCache{"wrong_type", Replace(kGood, "\"index\":1", "\"index\":1.5"),
                    "vertices[1].index: expected an integer"},
        BrokenCache{"position", Replace(kGood, "[1,0,0]", "[1,0]"),
                    "vertices[1].position: expected an array of 3 numbers"},
        BrokenCache{"missing", Replace(kGood, "\"duplicatedMeshIndexes\":[],", ""),
                    "vertices[1]: missing required key \"duplicatedMeshIndexes\""},
        BrokenCache{"format", Replace(kGood, "squish-vertex-cache", "mesh"),
                    "format: \"mesh\" is not \"squish-vertex-cache\""},
        BrokenCache{"version", Replace(kGood, "\"version\":1", "\"version\":2"),
                    "version: 2 is not supported (this build reads 1)"},
        BrokenCache{"far_position", Replace(kGood, "[1,0,0]", "[1e15,0,0]"),
                    "vertices[1].position[0]: 1e+15 is beyond ±1000000"},
        // A count from the file is checked against the entries before anything is allocated.
        BrokenCache{"huge_count",
                    Replace(kGood, "\"meshVertexCount\":3", "\"meshVertexCount\":2000000000"),
                    "vertices: mesh vertex 3 is named by no entry"},
        BrokenCache{"number_out_of_range", Replace(kGood, "\"version\":1", "\"version\":1e400"),
                    "malformed JSON at line 1, column 47: number overflow parsing '1e400'"},
        BrokenCache{"too_deep", Replace(kGood, "[2]", std::string(100000, '[')),
                    "malformed JSON: /vertices/0/duplicatedMeshIndexes/0/0/0/0/0/...: nested "
                    "deeper than 256 levels"},
        BrokenCache{"truncated", kGood.substr(0, 120),
                    "malformed JSON at line 2, column 44: syntax error while parsing object key - "
                    "invalid string: missing closing quote; last read: '\"duplicatedMe'; expected "
                    "string literal"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CacheFile, SavesAndLoadsTheSameCacheAndNeverLeavesAPartialFile) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("softbody_cache_file_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  VertexCacheFile cache = Bake(sq::MakeGeodesicSphere(3));
  cache.mesh = "sphere.glb";
  cache.vertices[5].position = {0.1f, 1.0f / 3.0f, -7e-8f};  // floats that need 9 digits
  ASSERT_EQ(SaveVertexCache(cache, dir / "sphere.cache.json"), "");
  const VertexCacheLoad loaded = LoadVertexCache(dir / "sphere.cache.json");
  ASSERT_TRUE(loaded.Ok()) << loaded.error;
  EXPECT_EQ(loaded.cache.mesh, "sphere.glb");
  EXPECT_EQ(loaded.cache.meshVertexCount, cache.meshVertexCount);
  ASSERT_EQ(loaded.cache.vertices.size(), cache.vertices.size());
  for (std::size_t i = 0; i < cache.vertices.size(); ++i) {
    // Compared by bits, since a float written with too few digits would come back as a near but
    // different value.
    EXPECT_TRUE(loaded.cache.vertices[i].position.BitEquals(cache.vertices[i].position)) << i;
    EXPECT_EQ(loaded.cache.vertices[i].index, cache.vertices[i].index);
    EXPECT_EQ(loaded.cache.vertices[i].duplicatedMeshIndexes,
              cache.vertices[i].duplicatedMeshIndexes);
    EXPECT_EQ(loaded.cache.vertices[i].neighboursCacheIndexes,
              cache.vertices[i].neighboursCacheIndexes);
  }
  // A folder that does not exist: an error, and nothing written anywhere.
  EXPECT_NE(SaveVertexCache(cache, dir / "no" / "x.json"), "");
  // The one entry is sphere.cache.json. A temporary file left by the first save, or a folder "no"
  // made by the second, would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_EQ(LoadVertexCache(dir / "absent.json").error,
            (dir / "absent.json").string() + ": cannot be read");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Squeezer
