/*
 * Checks mesh import, geodesic spheres and recomputed vertex normals against values worked out by
 * hand or by a second route. The import tests build small glTF and OBJ texts in memory, write them
 * to a folder that is removed after the test, and read them back through ImportMesh; a broken glTF
 * is usually the one valid triangle with some part changed, so little but the fault can explain
 * its refusal. Several normal tests compare results bit for bit: one worker against eight, a
 * triangle alone against the same triangle in a run, and incremental updates against a full
 * recompute.
 */
#include <gtest/gtest.h>

#include "cmake/test_folder.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>

#include "engine/jobs/jobs.h"
#include "engine/meshio/meshio.h"
#include "engine/meshio/normals.h"

namespace {

namespace fs = std::filesystem;

// The folder is made before each test and removed with its contents after it, so a file written by
// one test cannot satisfy the next.
class MeshFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = TestFolder("squish-meshio");
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The stream is a temporary, so the file is flushed and closed before the path is returned and
  // the importer can open it at once. Binary mode keeps the bytes as given, which the raw buffers
  // need. Folders in `name` must exist already, since opening a stream creates none.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  fs::path dir_;
};

// Packs three bytes at a time into 24 bits and writes them as four 6-bit digits: "Man" is
// 0x4D616E, whose top six bits are 19, the letter T, and the whole gives "TWFu". One or two bytes
// left over are padded with = to a full group of four; empty input gives an empty string.
std::string Base64(const std::string& bytes) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size() - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts go through unsigned char because a plain char may be signed, and a byte of 0x80 or
    // more would then smear ones over the higher bits.
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    // The first digit needs no mask: v has 24 bits, so v >> 18 is at most 63.
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
  }
  if (bytes.size() - i == 1) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out += {k[v >> 18], k[(v >> 12) & 63], '=', '='};
  } else if (bytes.size() - i == 2) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
  }
  return out;
}

// A glTF with one triangle: positions (float vec3), uvs, 16-bit indices, under a node that
// moves it by (0, 0, 5).
std::string TriangleBin(int indexValue2 = 2) {
  std::string bin;
  const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float uv[6] = {0, 0, 1, 0, 0, 1};
  // The fourth index is only padding, which brings the index block to 8 bytes. The three blocks
  // thus take 36, 24 and 8 bytes, the offsets 0, 36 and 60 that TriangleGltf writes into its
  // buffer views.
  const std::uint16_t idx[4] = {0, 1, static_cast<std::uint16_t>(indexValue2), 0};
  bin.append(reinterpret_cast<const char*>(pos), sizeof pos);
  bin.append(reinterpret_cast<const char*>(uv), sizeof uv);
  bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
  return bin;
}

// Both parameters exist to break the file. `indexCount` changes only what the accessor claims, not
// the data: 40 would need 80 bytes of 16-bit indices where the view has 8. `indexValue2` changes
// the third index itself, so 7 names a vertex that is not among the three.
std::string TriangleGltf(int indexCount = 3, int indexValue2 = 2) {
  const std::string bin = TriangleBin(indexValue2);
  return std::string(R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
    "nodes":[{"mesh":0,"translation":[0,0,5]}],
    "meshes":[{"primitives":[{"attributes":{"POSITION":0,"TEXCOORD_0":1},"indices":2}]}],
    "buffers":[{"byteLength":)") +
         std::to_string(bin.size()) + R"(,"uri":"data:application/octet-stream;base64,)" +
         Base64(bin) + R"("}],
    "bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":24},
                   {"buffer":0,"byteOffset":60,"byteLength":8}],
    "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},
                 {"bufferView":1,"componentType":5126,"count":3,"type":"VEC2"},
                 {"bufferView":2,"componentType":5123,"count":)" +
         std::to_string(indexCount) + R"(,"type":"SCALAR"}]})";
}

TEST_F(MeshFiles, GltfTriangleIsMirroredIntoLeftHandedSpaceWithItsNodeTransform) {
  const sq::MeshImport r = sq::ImportMesh(Write("tri.gltf", TriangleGltf()));
  ASSERT_TRUE(r.Ok()) << r.error;
  ASSERT_EQ(r.mesh.positions.size(), 3u);
  // The node's translation comes first, then the mirror in x: (1, 0, 0) moves to (1, 0, 5) and
  // becomes (-1, 0, 5).
  EXPECT_EQ(r.mesh.positions[1], (sq::Vec3{-1, 0, 5}));
  EXPECT_EQ(r.mesh.positions[2], (sq::Vec3{0, 1, 5}));
  ASSERT_EQ(r.mesh.uvs.size(), 3u);
  // v = 0 at the top of the picture in the file is v = 1 here.
  EXPECT_EQ(r.mesh.uvs[1], (sq::Vec2{1, 1}));
  EXPECT_EQ(r.mesh.uvs[2], (sq::Vec2{0, 0}));
  // The file has no NORMAL attribute, and the importer is expected to leave the array empty rather
  // than fill it in.
  EXPECT_TRUE(r.mesh.normals.empty());
  // Counter-clockwise (0, 1, 2) seen from +z becomes clockwise after the mirror: (0, 2, 1).
  EXPECT_EQ(r.mesh.indices, (std::vector<std::uint32_t>{0, 2, 1}));
  ASSERT_EQ(r.mesh.submeshes.size(), 1u);
  EXPECT_EQ(r.mesh.submeshes[0].indexCount, 3u);
  EXPECT_EQ(sq::ValidateMesh(r.mesh), "");
}

TEST_F(MeshFiles, ObjCubeKeepsSeamCornersApartAndFacesTheSameWayAsTheGltf) {
  // A unit cube with one uv per face corner: 24 corners, 8 positions.
  std::string obj =
      "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
  // Corner numbers start at 1, as OBJ counts them, and each face runs counter-clockwise seen from
  // outside. The first, 1 4 3 2, goes up y and then along x, which by the right-hand rule faces
  // -z, out of the cube. Reversing one of them would make the outward test below fail.
  const int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                           {4, 8, 7, 3}, {1, 5, 8, 4}, {2, 3, 7, 6}};
  for (const auto& f : faces)
    obj += "f " + std::to_string(f[0]) + "/1 " + std::to_string(f[1]) + "/2 " +
           std::to_string(f[2]) + "/3 " + std::to_string(f[3]) + "/4\n";
  // The upper-case extension is deliberate test input: the format must be recognised whatever its
  // case.
  const sq::MeshImport r = sq::ImportMesh(Write("cube.OBJ", obj));
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(r.mesh.TriangleCount(), 12u);
  std::set<std::tuple<float, float, float>> distinct;
  for (sq::Vec3 p : r.mesh.positions) distinct.insert({p.x, p.y, p.z});
  EXPECT_EQ(distinct.size(), 8u);
  // Corners at one position with different uvs cannot share a vertex, so there must be more
  // vertices than the 8 distinct places.
  EXPECT_GT(r.mesh.positions.size(), 8u);
  EXPECT_EQ(r.mesh.uvs.size(), r.mesh.positions.size());
  // Recomputed normals point out of the cube (centre mirrored to x = -0.5).
  sq::NormalCalculator normals(r.mesh.indices, r.mesh.VertexCount());
  // Built from a vertex count and not from positions, so seam copies are not merged here; each
  // copy must face outwards from its own triangles alone.
  std::vector<sq::Vec3> n(r.mesh.VertexCount());
  normals.Compute(r.mesh.positions, n);
  for (std::size_t v = 0; v < n.size(); ++v)
    EXPECT_GT(sq::Dot(n[v], r.mesh.positions[v] - sq::Vec3{-0.5f, 0.5f, 0.5f}), 0.0f) << v;
}

// `text` with its first `from` replaced by `to`.
std::string Patched(std::string text, const std::string& from, const std::string& to) {
  // A pattern that is not found is reported as a failure; otherwise a change to TriangleGltf could
  // leave a case testing the unbroken file without anyone noticing. The bounds check then avoids
  // replacing at npos, which would throw.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The triangle glTF with its position accessor (count 3, no offset) changed.
std::string PositionAccessor(const std::string& fields) {
  // `fields` stands in place of the count as well, so it has to bring its own "count".
  return Patched(TriangleGltf(), R"("bufferView":0,"componentType":5126,"count":3)",
                 R"("bufferView":0,"componentType":5126,)" + fields);
}

// Swaps the embedded data for another uri. The 7 skips the characters of "uri":" with its quotes,
// and the next quote ends the value, since Base64 text contains none. The byteLength stays at 68,
// so a file named here must hold the bytes of TriangleBin to load.
std::string BufferUri(const std::string& uri) {
  const std::string gltf = TriangleGltf();
  const auto from = gltf.find(R"("uri":")") + 7;
  const auto to = gltf.find('"', from);
  return gltf.substr(0, from) + uri + gltf.substr(to);
}

std::string ObjPolygon(int corners) {
  std::string obj, face = "f";
  for (int i = 0; i < corners; ++i) {
    const double a = 6.283185307179586 * i / corners;
    obj += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
    face += " " + std::to_string(i + 1);
  }
  return obj + face + "\n";
}

struct BadFile {
  const char* name;
  // Empty means that no file is written at all, which is how the missing-file case is made.
  std::string text;
  const char* expected;  // part of the error after the file name
};

// Joins the folder fixture with the parameter, so each bad file is written and refused in a test
// of its own.
class BadMeshFiles : public MeshFiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadMeshFiles, AreRefusedWithOneLineNamingTheFile) {
  const BadFile& c = GetParam();
  const fs::path p = c.text.empty() ? dir_ / c.name : Write(c.name, c.text);
  const sq::MeshImport r = sq::ImportMesh(p);
  ASSERT_FALSE(r.Ok());
  // rfind with start 0 can match only at the very beginning, so this asks that the message starts
  // with the path and a colon.
  EXPECT_EQ(r.error.rfind(p.string() + ": ", 0), 0u) << r.error;
  EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
  EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  // A refused import must not hand back a half-filled mesh along with its error.
  EXPECT_TRUE(r.mesh.positions.empty());
}

// The large numbers are chosen so that careless 64-bit sums come out small. A byteOffset of 2^64 -
// 1 plus the 36 bytes of positions wraps to 35, and the view offset 2^64 - 16 plus 36 wraps to 20,
// both seemingly within the data; 2^62 elements of 12 bytes wrap to 0. The stride of 252 needs no
// overflow: three vertices reach 2 x 252 + 12 = 516 bytes, far past the 68 there are.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMeshFiles,
    ::testing::Values(
        BadFile{"missing.obj", "", "no such file"}, BadFile{"mesh.fbx", "x", "unknown mesh format"},
        BadFile{"broken.gltf", "{\"asset\": ", "not a readable glTF"},
        BadFile{"outside.gltf", TriangleGltf(3, 7), "outside the 3 vertices"},
        BadFile{"short.gltf", TriangleGltf(2), "not a multiple of 3"},
        BadFile{"past.gltf", TriangleGltf(40), "past"},
        BadFile{"bad.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", "outside"},
        BadFile{"empty.obj", "# nothing\n", "contains no triangles"},
        // Offsets and counts from the file are checked before they are used.
        BadFile{"offset.gltf", PositionAccessor(R"("count":3,"byteOffset":18446744073709551615)"),
                "past its buffer"},
        BadFile{"count62.gltf", PositionAccessor(R"("count":4611686018427387904)"),
                "elements, more than"},
        BadFile{"count31.gltf", PositionAccessor(R"("count":2147483648)"), "elements, more than"},
        BadFile{"stride.gltf",
                Patched(TriangleGltf(), R"("byteOffset":0,"byteLength":36})",
                        R"("byteOffset":0,"byteLength":36,"byteStride":252})"),
                "past its buffer"},
        BadFile{"view.gltf",
                Patched(TriangleGltf(), R"("byteOffset":0,"byteLength":36})",
                        R"("byteOffset":18446744073709551600,"byteLength":36})"),
                "past its buffer"},
        BadFile{"nul.gltf", BufferUri("%00"), "not a readable glTF"},
        BadFile{
            "draco.gltf",
            Patched(
                Patched(
                    TriangleGltf(), R"("asset":{"version":"2.0"})",
                    R"("asset":{"version":"2.0"},"extensionsUsed":["KHR_draco_mesh_compression"],"extensionsRequired":["KHR_draco_mesh_compression"])"),
                R"("indices":2)",
                R"("indices":2,"extensions":{"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0}}})"),
            ": Draco compression is not supported"},
        BadFile{
            "dracoprim.gltf",
            Patched(
                Patched(TriangleGltf(), R"({"bufferView":0,"componentType":5126,"count":3)",
                        R"({"componentType":5126,"count":3)"),
                R"("indices":2)",
                R"("indices":2,"extensions":{"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0}}})"),
            "mesh 0 primitive 0: Draco compression is not supported"},
        BadFile{"ext.gltf",
                Patched(TriangleGltf(), R"("asset":{"version":"2.0"})",
                        R"("asset":{"version":"2.0"},"extensionsRequired":["EXT_made_up"])"),
                "the extension EXT_made_up is required but not supported"},
        BadFile{"polygon.obj", ObjPolygon(100000),
                "line 100001: a face has more than 1024 corners"},
        BadFile{"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999\n",
                "line 4: a face index is beyond"},
        BadFile{"negative.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -2147483648\n",
                "line 4: a face index is beyond"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name and wants
      // each name once, so "bad.obj" becomes "bad_obj" and the file names above must stay distinct
      // after this replacement.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(MeshFiles, GltfBuffersAreReadOnlyFromTheModelsFolder) {
  fs::create_directories(dir_ / "model" / "data");
  // The file outside holds the same valid bytes as the one inside, so a refusal below can come
  // only from where it lies, not from what it contains.
  Write("outside.bin", TriangleBin());
  Write("model/data/tri.bin", TriangleBin());
  // The link's own name lies within the model's folder while its target does not, so comparing the
  // written paths alone would let it through.
  fs::create_symlink(dir_ / "outside.bin", dir_ / "model" / "link.bin");
  const sq::MeshImport inside = sq::ImportMesh(Write("model/in.gltf", BufferUri("data/tri.bin")));
  ASSERT_TRUE(inside.Ok()) << inside.error;
  EXPECT_EQ(inside.mesh.TriangleCount(), 1u);
  for (const std::string& uri :
       {std::string("../outside.bin"), std::string("link.bin"), (dir_ / "outside.bin").string()}) {
    // The three uris leave the folder in different ways: by a parent step, through the link, and
    // by an absolute path.
    const sq::MeshImport r = sq::ImportMesh(Write("model/out.gltf", BufferUri(uri)));
    EXPECT_FALSE(r.Ok()) << uri;
    EXPECT_NE(r.error.find("not a readable glTF"), std::string::npos) << r.error;
  }
}

TEST_F(MeshFiles, ObjMaterialLibrariesAreReadOnlyFromTheModelsFolder) {
  const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  Write("red.mtl", "newmtl red\nKd 1 0 0\n");
  // A device or a file outside the folder is skipped, as a missing library is: the mesh loads.
  for (const std::string lib : {"/dev/zero", "../../../../../dev/zero", "red.mtl"}) {
    // /dev/zero never reaches an end, so an importer that tried to read it as a library would hang
    // or run out of memory here instead of failing an expectation.
    const sq::MeshImport r = sq::ImportMesh(Write("m.obj", "mtllib " + lib + "\n" + triangle));
    ASSERT_TRUE(r.Ok()) << lib << ": " << r.error;
    EXPECT_EQ(r.mesh.TriangleCount(), 1u) << lib;
  }
  // The largest polygon allowed still triangulates.
  const sq::MeshImport big = sq::ImportMesh(Write("big.obj", ObjPolygon(1024)));
  ASSERT_TRUE(big.Ok()) << big.error;
  // A polygon of n corners splits into n - 2 triangles, hence 1022 for 1024.
  EXPECT_EQ(big.mesh.TriangleCount(), 1022u);
}

TEST(GeodesicSphere, HasTenFSquaredPlusTwoPlacesAndOutwardNormals) {
  const int f = 6;
  const sq::MeshData m = sq::MakeGeodesicSphere(f, 2.0f);
  EXPECT_EQ(sq::ValidateMesh(m), "");
  EXPECT_EQ(m.TriangleCount(), static_cast<std::size_t>(20 * f * f));
  // Counts vertices by place, as the mesh may hold several at one position. Coordinates are
  // rounded to steps of 1e-4, far finer than the spacing of the vertices, so copies that differ in
  // their last bits still fall together. For f = 6 there must be 10 x 36 + 2 = 362 places.
  std::map<std::tuple<long, long, long>, int> places;
  for (sq::Vec3 p : m.positions) {
    EXPECT_NEAR(p.Magnitude(), 2.0f, 1e-5f);
    ++places[{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}];
  }
  EXPECT_EQ(places.size(), static_cast<std::size_t>(10 * f * f + 2));
  sq::NormalCalculator normals(m.indices, m.VertexCount());
  std::vector<sq::Vec3> n(m.VertexCount());
  normals.Compute(m.positions, n);
  // The position has length 2 and the normal length 1, so a product above 1.9 means a cosine above
  // 0.95: the normal points outwards and nearly along the radius.
  for (std::size_t v = 0; v < n.size(); ++v) EXPECT_GT(sq::Dot(n[v], m.positions[v]), 1.9f) << v;
}

// Cross products of such small triangles are tiny, and a normalization that took short vectors for
// zero by a fixed limit would lose these normals. The test asks for full length as well as the
// right direction.
TEST(NormalCalculator, SmallMeshesStillGetUnitNormals) {
  sq::MeshData m = sq::MakeGeodesicSphere(4, 1e-3f);  // triangles of about 1e-7 square units
  sq::NormalCalculator normals(m.indices, m.VertexCount());
  std::vector<sq::Vec3> n(m.VertexCount());
  normals.Compute(m.positions, n);
  for (std::size_t v = 0; v < n.size(); ++v) {
    EXPECT_NEAR(n[v].Magnitude(), 1.0f, 1e-5f) << v;
    EXPECT_GT(sq::Dot(n[v], m.positions[v].Normalized()), 0.9f) << v;
  }
}

TEST(NormalCalculator, IsTheSameToTheBitAtAnyThreadCountAndZeroForUnusedVertices) {
  sq::MeshData m = sq::MakeGeodesicSphere(20);
  // Pushing out every seventh vertex makes the surface uneven, so the terms of a sum differ and a
  // change in the order of adding can show in the last bits.
  for (std::size_t i = 0; i < m.positions.size(); i += 7) m.positions[i] *= 1.1f;
  std::vector<std::uint32_t> indices = m.indices;
  indices.insert(indices.end(), {0, 1, 999999, 5});  // an out-of-range triangle and a stray index
  const std::size_t count = m.VertexCount() + 1;     // one vertex no triangle uses
  m.positions.push_back({3, 3, 3});
  sq::NormalCalculator calc(indices, count);
  // The second array starts with nines, so an entry that Compute failed to write would differ from
  // the first array, the unused vertex included.
  std::vector<sq::Vec3> a(count), b(count, sq::Vec3{9, 9, 9});
  sq::Jobs::SetWorkerCount(1);
  calc.Compute(m.positions, a);
  sq::Jobs::SetWorkerCount(8);
  calc.Compute(m.positions, b);
  sq::Jobs::SetWorkerCount(0);
  // Compares bytes and not values, so even 0 against -0 counts as a difference.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(sq::Vec3)), 0);
  EXPECT_TRUE(a.back().BitEquals(sq::Vec3{}));
}

// Triangles are computed several at a time: each one's normals must be its own, whatever sits
// beside it and wherever the run of triangles ends.
TEST(NormalCalculator, ATrianglesNormalsDoNotDependOnTheTrianglesComputedWithIt) {
  const std::vector<std::array<sq::Vec3, 3>> shapes = {
      {{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}},          // right angle, facing -z
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}},          // facing -y
      {{{0, 0, 0}, {2, 0.01f, 0}, {4, 0, 0}}},      // nearly flat, one corner close to 180 degrees
      {{{1, 1, 1}, {1, 1, 1}, {2, 0, 1}}},          // two corners at one point: no direction
      {{{0, 0, 0}, {1e-4f, 0, 0}, {0, 0, 1e-4f}}},  // tiny
      {{{-3, 2, 1}, {0.5f, -1, 2}, {1, 1, -2}}},    // oblique
      {{{0, 0, 5}, {0, 0, 5}, {0, 0, 5}}},          // a point
  };
  // Gives each triangle three vertices of its own and builds the calculator without positions, so
  // nothing is shared even where corners coincide. Entry 3 * k + c is therefore the normal of
  // triangle k alone, seen at its corner c.
  const auto normalsOf = [](const std::vector<std::array<sq::Vec3, 3>>& triangles) {
    std::vector<sq::Vec3> positions;
    std::vector<std::uint32_t> indices;
    for (const auto& t : triangles)
      for (const sq::Vec3& p : t) {
        indices.push_back(static_cast<std::uint32_t>(positions.size()));
        positions.push_back(p);
      }
    std::vector<sq::Vec3> n(positions.size());
    sq::NormalCalculator(indices, positions.size()).Compute(positions, n);
    return n;
  };
  for (std::size_t count = 1; count <= shapes.size(); ++count) {
    // The first `count` shapes, rotated so that each one also sits in other places of the run.
    for (std::size_t shift = 0; shift < count; ++shift) {
      std::vector<std::array<sq::Vec3, 3>> run;
      // With count 3 and shift 1 the run is shapes 1, 2, 0. Over all shifts each of the first
      // `count` shapes takes every place in the run once.
      for (std::size_t k = 0; k < count; ++k) run.push_back(shapes[(k + shift) % count]);
      const std::vector<sq::Vec3> together = normalsOf(run);
      for (std::size_t k = 0; k < count; ++k) {
        const std::vector<sq::Vec3> alone = normalsOf({run[k]});
        for (std::size_t c = 0; c < 3; ++c)
          EXPECT_TRUE(together[3 * k + c].BitEquals(alone[c]))
              << "shape " << (k + shift) % count << " corner " << c << " in a run of " << count;
      }
    }
  }
  // The directions themselves: the right angle faces -z (clockwise seen from the front), the
  // degenerate ones have none.
  const std::vector<sq::Vec3> n = normalsOf(shapes);
  EXPECT_TRUE(n[0] == (sq::Vec3{0, 0, -1}));
  EXPECT_TRUE(n[3] == (sq::Vec3{0, -1, 0}));
  // Corners 18 to 20 belong to the seventh shape, the single point.
  for (std::size_t c = 18; c < 21; ++c) EXPECT_TRUE(n[c].BitEquals(sq::Vec3{})) << c;
}

}  // namespace

TEST(NormalCalculator, UpdatingWhereTheMeshMovedGivesTheWholeRecomputeToTheBit) {
  const sq::MeshData m = sq::MakeGeodesicSphere(12);
  const std::span<const sq::Vec3> rest(m.positions);
  // Both are built from the rest positions, so vertices that coincide there share a normal for
  // good, even after one of them moves away on its own.
  sq::NormalCalculator incremental(m.indices, rest), whole(m.indices, rest);
  // A vertex with a copy at exactly its position: moving one copy must turn both normals.
  std::map<std::tuple<float, float, float>, std::vector<std::size_t>> at;
  // Groups by exact float equality, the same rule the calculator uses to find copies; rounding
  // could pick a pair that it does not treat as one.
  for (std::size_t v = 0; v < rest.size(); ++v) at[{rest[v].x, rest[v].y, rest[v].z}].push_back(v);
  std::size_t copied = rest.size();
  for (const auto& [place, copies] : at)
    if (copies.size() > 1) copied = copies.front();
  ASSERT_LT(copied, rest.size());

  std::vector<sq::Vec3> positions(rest.begin(), rest.end());
  std::vector<sq::Vec3> a(positions.size()), b(positions.size());
  // Recomputes everything into `b` and compares it with `a`. `a` is never refilled between steps,
  // so a normal that an Update wrongly passed over stays stale and shows up here.
  const auto same = [&] {
    whole.Compute(positions, b);
    return std::memcmp(a.data(), b.data(), a.size() * sizeof(sq::Vec3)) == 0;
  };
  incremental.Update(positions, a, {});  // nothing computed yet: everything is
  EXPECT_TRUE(same());
  // Dents around a point that wanders over the sphere, a step that moves nothing, and the lone
  // copy of a seam.
  for (int step = 0; step < 6; ++step) {
    std::vector<std::uint32_t> moved;
    const sq::Vec3 centre =
        sq::Vec3{std::sin(0.7f * step), 0.4f, std::cos(0.7f * step)}.Normalized();
    if (step != 3)
      for (std::size_t v = 0; v < positions.size(); ++v)
        if ((rest[v] - centre).SqrMagnitude() < 0.1f) {
          positions[v] = rest[v] * (0.9f - 0.01f * static_cast<float>(step));
          moved.push_back(static_cast<std::uint32_t>(v));
        }
    if (step == 5) {
      // Only this copy is moved and listed; its twin stays where it was, but its normal has to
      // change too because the group's triangles are summed together.
      positions[copied] = rest[copied] * 1.2f;
      moved.push_back(static_cast<std::uint32_t>(copied));
    }
    // Listed twice, and in reverse: neither may change what is redone.
    if (step == 4) moved.insert(moved.end(), moved.rbegin(), moved.rend());
    incremental.Update(positions, a, moved);
    EXPECT_TRUE(same()) << "step " << step;
  }
}
