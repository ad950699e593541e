// Models written by the tests themselves (glTF, glb with an embedded picture, OBJ; tiny, huge,
// coarse, without indices) made into toys of a temporary assets tree, then checked the way the
// game reads them: the cache, the fitted size, the density, the dent, the texture's way up.
#include <gtest/gtest.h>

#include "cmake/test_folder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/app/session.h"
#include "engine/app/session_runner.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/scenes.h"
#include "engine/assets/validate.h"
#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/render/texture.h"
#include "softbody/detail/toy_frame.h"
#include "softbody/squeezer_core.h"
#include "softbody/squeezer_opt.h"
#include "softbody/toy_switcher.h"
#include "softbody/vertex_cache.h"
#include "toyimport/template_icons.h"
#include "toyimport/toy_import.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using sq::MeshData;
using sq::Vec2;
using sq::Vec3;

// The shipped tree, used as a source to read and copy from; the toys are added to a temporary
// tree.
const fs::path kSourceAssets = fs::path(SQUISH_SOURCE_DIR) / "assets";

// ---- Models as a modelling tool would write them ------------------------------------------

// A sphere of `radius` around `centre`, its texture coordinates running from the bottom (v = 0)
// to the top (v = 1) in our convention.
MeshData Sphere(float radius, Vec3 centre = {}) {
  MeshData m = sq::MakeGeodesicSphere(6, radius);
  for (Vec3& p : m.positions) {
    // Set from the height before the centre is added, or a moved sphere would get values outside
    // 0..1. With radius 2, y = -2 gives 0 and y = 2 gives 1; u stays at 0.5, since the test
    // picture varies just from top to bottom.
    m.uvs.push_back({0.5f, 0.5f + 0.5f * p.y / radius});
    p = p + centre;
  }
  return m;
}

// A box of 24 vertices (four a face), 1 × 0.5 × 0.8 units.
MeshData Box() {
  MeshData m;
  // Half the sides, so the largest side is 1.
  const Vec3 h{0.5f, 0.25f, 0.4f};
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a)
    for (float s : {-1.0f, 1.0f}) {
      const Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
      // Each face starts its own four vertices. Corners are therefore repeated between faces, as
      // in models with hard edges.
      const auto base = static_cast<std::uint32_t>(m.positions.size());
      // The corners go round from u towards v, and u × v points along the positive axis. Seen from
      // outside, the same list turns one way on the positive face and the other way on the
      // negative one, hence the two index orders below.
      for (auto [du, dv] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) {
        const Vec3 p = n + u * static_cast<float>(du) + v * static_cast<float>(dv);
        m.positions.push_back({p.x * h.x, p.y * h.y, p.z * h.z});
      }
      // Clockwise seen from outside (our front faces).
      if (s > 0)
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
      else
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  return m;
}

// Our space back to the files' (x mirrored, counter-clockwise winding).
Vec3 FileSpace(Vec3 p) {
  // The mirror undoes itself, and it also reverses the winding. Writers that use it must therefore
  // swap two corners of each triangle.
  return {-p.x, p.y, p.z};
}

std::string ObjText(const MeshData& m) {
  std::ostringstream out;
  // Nine significant digits are enough to bring a float back exactly from text.
  out.precision(9);
  for (const Vec3& p : m.positions) {
    const Vec3 f = FileSpace(p);
    out << "v " << f.x << ' ' << f.y << ' ' << f.z << '\n';
  }
  for (const Vec2& uv : m.uvs) out << "vt " << uv.x << ' ' << uv.y << '\n';
  const bool uvs = !m.uvs.empty();
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    out << 'f';
    // Second and third corners swapped, to match the mirrored positions.
    for (std::uint32_t i : {m.indices[t], m.indices[t + 2], m.indices[t + 1]}) {
      // OBJ counts vertices from 1, so index 0 is written as 1.
      out << ' ' << i + 1;
      // Position and texture coordinate share an index, because the mesh has one of each per
      // vertex.
      if (uvs) out << '/' << i + 1;
    }
    out << '\n';
  }
  return out.str();
}

// Adds the values' raw bytes and pads the buffer to a multiple of four, so the next block starts
// aligned.
template <typename T>
void Append(std::string& bin, const std::vector<T>& values) {
  bin.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  while (bin.size() % 4) bin.push_back('\0');
}

// What varies between the glTF models of these tests; the defaults give an indexed mesh with no
// picture and no scaling.
struct GltfOptions {
  bool indices = true;
  std::string png;  // a picture to embed as the base colour texture
  // The node's scale: the file's vertices are stored divided by it.
  float nodeScale = 1.0f;
};

// The glTF JSON and its binary buffer: positions, texture coordinates (v = 0 at the top of the
// picture, the format's own convention) and, unless asked not to, 32-bit indices.
std::pair<json, std::string> Gltf(const MeshData& m, const GltfOptions& o) {
  std::vector<float> pos, uv;
  std::vector<std::uint32_t> idx;
  // Writes one vertex into both streams. It reads a texture coordinate for each position, so the
  // mesh must have them; the spheres do, and Box goes through ObjText instead.
  auto vertex = [&](std::uint32_t i) {
    // Dividing here and scaling by the node cancel out. A sphere of radius 16 with scale 8 is
    // stored with radius 2 and must come back as 16.
    const Vec3 f = FileSpace(m.positions[i]) * (1.0f / o.nodeScale);
    pos.insert(pos.end(), {f.x, f.y, f.z});
    uv.insert(uv.end(), {m.uvs[i].x, 1.0f - m.uvs[i].y});
  };
  if (o.indices) {
    for (std::uint32_t i = 0; i < m.positions.size(); ++i) vertex(i);
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
      idx.insert(idx.end(), {m.indices[t], m.indices[t + 2], m.indices[t + 1]});
  } else {
    // Without indices each triangle writes out its three corners, so no vertex is shared and the
    // reader must take them three at a time.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
      for (std::uint32_t i : {m.indices[t], m.indices[t + 2], m.indices[t + 1]}) vertex(i);
  }
  std::string bin;
  json views = json::array();
  // Describes the block just appended by counting back from the buffer's end. It must be called
  // right after the append, before any padding, or the offset would point into the wrong place.
  auto view = [&](std::size_t bytes) {
    views.push_back({{"buffer", 0}, {"byteOffset", bin.size() - bytes}, {"byteLength", bytes}});
    return static_cast<int>(views.size()) - 1;
  };
  // Starts inverted, so the first vertex sets both ends. The format requires these bounds on the
  // position accessor.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (std::size_t i = 0; i < pos.size(); i += 3) {
    lo = {std::min(lo.x, pos[i]), std::min(lo.y, pos[i + 1]), std::min(lo.z, pos[i + 2])};
    hi = {std::max(hi.x, pos[i]), std::max(hi.y, pos[i + 1]), std::max(hi.z, pos[i + 2])};
  }
  Append(bin, pos);
  const int posView = view(pos.size() * 4);
  Append(bin, uv);
  const int uvView = view(uv.size() * 4);
  // Accessor 0 holds positions and 1 texture coordinates, the numbers that the primitive's
  // attributes refer to.
  json accessors = {{{"bufferView", posView},
                     {"componentType", 5126},
                     {"count", pos.size() / 3},
                     {"type", "VEC3"},
                     {"min", {lo.x, lo.y, lo.z}},
                     {"max", {hi.x, hi.y, hi.z}}},
                    {{"bufferView", uvView},
                     {"componentType", 5126},
                     {"count", uv.size() / 2},
                     {"type", "VEC2"}}};
  json primitive = {{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 1}}}};
  if (o.indices) {
    Append(bin, idx);
    // The third accessor, hence the index 2 given to the primitive below. The indices were
    // appended just before, as view needs.
    accessors.push_back({{"bufferView", view(idx.size() * 4)},
                         {"componentType", 5125},
                         {"count", idx.size()},
                         {"type", "SCALAR"}});
    primitive["indices"] = 2;
  }
  json g = {{"asset", {{"version", "2.0"}}},
            {"scene", 0},
            {"scenes", {{{"nodes", {0}}}}},
            {"nodes", {{{"mesh", 0}, {"scale", {o.nodeScale, o.nodeScale, o.nodeScale}}}}},
            {"accessors", accessors}};
  if (!o.png.empty()) {
    // The picture goes in unchanged and its view is made before the padding, so the recorded
    // length is exactly the PNG's own.
    bin += o.png;
    const int imageView = view(o.png.size());
    while (bin.size() % 4) bin.push_back('\0');
    g["images"] = {{{"bufferView", imageView}, {"mimeType", "image/png"}}};
    g["textures"] = {{{"source", 0}}};
    g["materials"] = {{{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}};
    primitive["material"] = 0;
  }
  // Written last, once the primitive has its optional indices and material and the views list is
  // complete.
  g["meshes"] = {{{"primitives", {primitive}}}};
  g["bufferViews"] = views;
  // The JSON still lacks its "buffers" entry; the two callers add it, since text and binary files
  // refer to the bytes differently.
  return {g, bin};
}

// Turns three bytes at a time into four characters. A lone "M" (77) gives the indices 19 and 16,
// so it becomes "TQ==", with '=' filling the places that have no data.
std::string Base64(const std::string& bytes) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to unsigned char keeps bytes of 128 and more from being sign-extended over the
    // other bits.
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += k[v >> 18];
    out += k[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? k[v & 63] : '=';
  }
  return out;
}

// One self-contained text file: the buffer sits in the JSON as a base64 data URI, so no second
// file is needed.
std::string GltfText(const MeshData& m, const GltfOptions& o) {
  auto [g, bin] = Gltf(m, o);
  g["buffers"] = {
      {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}};
  return g.dump();
}

std::string GlbBytes(const MeshData& m, const GltfOptions& o) {
  auto [g, bin] = Gltf(m, o);
  // A buffer without a URI refers to the file's own binary chunk.
  g["buffers"] = {{{"byteLength", bin.size()}}};
  // Chunks must be multiples of four bytes long. Spaces are harmless after JSON, and Gltf has
  // already padded the binary part.
  std::string text = g.dump();
  while (text.size() % 4) text.push_back(' ');
  std::string out;
  // Copies the number in the machine's byte order; the format wants little-endian.
  auto u32 = [&out](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  u32(0x46546C67);
  u32(2);
  // The whole file's length: a 12-byte header and an 8-byte header for each of the two chunks,
  // plus their contents. With 100 bytes of text and 400 of binary it is 528.
  u32(static_cast<std::uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
  u32(static_cast<std::uint32_t>(text.size()));
  u32(0x4E4F534A);
  out += text;
  u32(static_cast<std::uint32_t>(bin.size()));
  u32(0x004E4942);
  out += bin;
  return out;
}

// A picture whose top half is red and bottom half blue.
std::string TopRedPng(const fs::path& dir) {
  // Built as an image and saved to a file so that the real PNG encoder makes the bytes, which are
  // then read back for embedding.
  sq::Image img;
  img.width = img.height = 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(y < 8 ? 230 : 20), 20,
                                       static_cast<std::uint8_t>(y < 8 ? 20 : 230), 255});
  // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that returns
  // a value.
  EXPECT_TRUE(img.SavePng(dir / "top.png"));
  std::ifstream in(dir / "top.png", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// ---- A temporary assets tree ----------------------------------------------------------------

class ToyImport : public ::testing::Test {
 protected:
  // Clears what an interrupted run may have left, then builds the smallest tree these tests need:
  // empty folders and the shared squeezer settings. The order matters, as remove_all would take
  // the new folders too.
  void SetUp() override {
    dir_ = TestFolder("squish-toyimport");
    assets_ = dir_ / "assets";
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "models");
    fs::create_directories(assets_ / "toys");
    fs::create_directories(assets_ / "settings");
    fs::copy_file(kSourceAssets / "settings" / "squeezer_settings.json",
                  assets_ / "settings" / "squeezer_settings.json");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Model(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / "models" / name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the importer opens it.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Imports into the temporary tree, with no progress callback.
  sq::toys::AddResult Add(const fs::path& model, const std::string& name = "") {
    return sq::toys::AddToy({.model = model, .name = name, .assets = assets_, .progress = {}});
  }
  // The catalogue's template paths in order. A read problem fails the test but still returns a
  // list to compare.
  std::vector<std::string> Catalogue() {
    std::vector<std::string> toys;
    EXPECT_EQ(sq::toys::ReadCatalogue(assets_, toys), "");
    return toys;
  }

  fs::path dir_, assets_;
};

// The toy's written mesh and cache, as the game reads them.
struct WrittenToy {
  // Both halves come from the files on disk, not from the importer's memory, so a writing fault
  // shows up too.
  sq::MeshImport mesh;
  Squeezer::VertexCacheLoad cache;
};

WrittenToy ReadToy(const fs::path& assets, const std::string& name) {
  const fs::path folder = assets / "toys" / name;
  return {sq::ImportMesh(folder / (name + ".obj")),
          Squeezer::LoadVertexCache(folder / (name + ".cache.json"))};
}

// The deepest dent a finger pressing the front of the toy makes in `frames` frames, with the
// tree's shared settings, as a fraction of the toy's size.
float FrontDent(const WrittenToy& toy, int frames) {
  // The same settings are used for each toy, so differences in the dent come from the toy's mesh
  // and cache.
  Squeezer::SqueezerSettings settings;
  settings.pressureSpeed.SetValue(4);
  settings.returnSpeed.SetValue(2);
  settings.pressureRadius.SetValue(0.15f);
  settings.pressureDeep.SetValue(0.2f);
  settings.pressureDeepAttenuation.SetValue(0.1f);
  settings.maxMoveDistance.SetValue(0.25f);
  settings.toVertex.SetValue(16);
  settings.toVertexCurrentInitWeight.SetValue(0.6f);
  Squeezer::detail::ToyFrame host;
  Squeezer::SqueezerCore core;
  // Keeps log output quiet until the function returns.
  sq::ScopedLogMute mute;
  EXPECT_TRUE(core.Start(toy.cache.cache.vertices,
                         static_cast<int>(toy.cache.cache.meshVertexCount), toy.mesh.mesh.indices,
                         host));
  // The front is the side of lowest z. Starting at 0 is enough because the toys are centred on the
  // origin.
  float front = 0;
  for (const auto& v : toy.cache.cache.vertices) front = std::min(front, v.position.z);
  // One finger at the middle of the front, with a direction facing out along -z. It is never
  // lifted, so the press builds up over all the frames.
  core.StartTouch(0, {0, 0, front}, {0, 0, -1});
  for (int f = 0; f < frames; ++f) {
    // The three calls form one frame at 60 a second: the job moves the vertices first, then its
    // results are taken over into the mesh.
    core.UpdateJob(settings, 1.0f / 60.0f);
    core.UpdateVertecies();
    core.UpdateMesh();
  }
  float dent = 0, lo = 1e30f, hi = -1e30f;
  for (const auto& r : core.Vertices()) {
    // Inward is +z here. A vertex that moves from -0.5 to -0.4 counts as a dent of 0.1, and one
    // pushed outward doesn't count.
    dent = std::max(dent, r.current.z - r.init.z);
    // One range over the three axes together, which for a centred toy is its largest side.
    // Dividing by it makes the dent comparable between toys.
    lo = std::min({lo, r.init.x, r.init.y, r.init.z});
    hi = std::max({hi, r.init.x, r.init.y, r.init.z});
  }
  return dent / (hi - lo);
}

// One model to import and what the import must report about it. The bytes come from a function, so
// a model is built when its case runs.
struct ModelCase {
  const char* name;
  const char* file;
  std::function<std::string()> bytes;
  float originalSize;  // the model's largest side
  bool coarse;         // subdivided at import
};

class Models : public ToyImport, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(Models, BecomeFittedDenseToysWithASoundCacheAndACatalogueEntry) {
  const ModelCase& c = GetParam();
  // The parameter's name is also the toy's name, which fixes the folder and files looked up below.
  const sq::toys::AddResult r = Add(Model(c.file, c.bytes()), c.name);
  ASSERT_TRUE(r.Ok()) << r.error;
  // The tolerance is a thousandth of the size, as the cases run from 0.15 to 743 units; a fixed
  // one would be too loose for the small or too tight for the large.
  EXPECT_NEAR(r.originalSize, c.originalSize, c.originalSize * 1e-3f);
  EXPECT_EQ(r.splits > 0, c.coarse);
  const WrittenToy toy = ReadToy(assets_, c.name);
  ASSERT_TRUE(toy.mesh.Ok()) << toy.mesh.error;
  ASSERT_TRUE(toy.cache.Ok()) << toy.cache.error;
  // The cache belongs to exactly this mesh: a different vertex count would make its entries point
  // at the wrong vertices.
  EXPECT_EQ(toy.cache.cache.meshVertexCount,
            static_cast<std::int64_t>(toy.mesh.mesh.VertexCount()));
  EXPECT_EQ(
      Squeezer::ValidateVertexCache(toy.cache.cache.vertices, toy.cache.cache.meshVertexCount),
      std::nullopt);
  // Centred, largest side the toys' size.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Vec3& p : toy.mesh.mesh.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  EXPECT_NEAR(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), sq::toys::kToySize, 1e-4f);
  // lo + hi is twice the centre, so the centre itself must be within 0.00005 of zero on each axis.
  for (float centre : {lo.x + hi.x, lo.y + hi.y, lo.z + hi.z}) EXPECT_NEAR(centre, 0.0f, 1e-4f);
  // Dense enough for a press to reach several vertices; a welded closed surface.
  EXPECT_LE(sq::toys::MedianEdge(toy.mesh.mesh), sq::toys::kPressRadius / 4.0f);
  // The tree started without toys, so the catalogue must hold this one entry and nothing else.
  EXPECT_EQ(Catalogue(), std::vector<std::string>{r.templatePath});
  for (const char* suffix :
       {".json", ".preview.json", ".material.json", ".settings.json", ".icon.png", ".locked.png"})
    EXPECT_TRUE(fs::is_regular_file(assets_ / "toys" / c.name / (std::string(c.name) + suffix)))
        << suffix;
}

// The cases differ in file format, size, position, indexing and vertex density, and each must end
// up as the same kind of toy.
INSTANTIATE_TEST_SUITE_P(
    Cases, Models,
    ::testing::Values(ModelCase{"tiny", "tiny.gltf",
                                [] {
                                  // Off-centre and unindexed: each triangle brings its own three
                                  // vertices, and the expected size is twice the radius, 0.15.
                                  return GltfText(Sphere(0.075f, {3, 1, 0}),
                                                  {.indices = false, .png = {}, .nodeScale = 1});
                                },
                                0.15f, true},
                      ModelCase{"huge", "huge.obj",
                                [] {
                                  // Far from the origin and almost 5000 times the size of the tiny
                                  // one, which exercises the fitting.
                                  return ObjText(Sphere(371.5f, {-200, 0, 50}));
                                },
                                743.0f, true},
                      ModelCase{"box", "box.obj", [] { return ObjText(Box()); }, 1.0f, true},
                      ModelCase{"scaled", "scaled.glb",
                                [] {
                                  // The expected 32 proves that the node's scale is applied: the
                                  // stored vertices alone would measure 4.
                                  return GlbBytes(Sphere(16.0f),
                                                  {.indices = true, .png = {}, .nodeScale = 8.0f});
                                },
                                32.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ToyImport, TheSameShapeDentsAlikeAtAnySizeAndLikeAShippedToy) {
  // The same sphere at two sizes, 0.075 and 371.5 in radius. After fitting, both should be
  // practically the same toy.
  ASSERT_TRUE(Add(Model("tiny.obj", ObjText(Sphere(0.075f))), "tiny").Ok());
  ASSERT_TRUE(Add(Model("huge.obj", ObjText(Sphere(371.5f))), "huge").Ok());
  // 40 frames are two thirds of a second of pressing.
  const float tiny = FrontDent(ReadToy(assets_, "tiny"), 40);
  const float huge = FrontDent(ReadToy(assets_, "huge"), 40);
  const float ball =
      FrontDent({sq::ImportMesh(kSourceAssets / "toys/ball/ball.obj"),
                 Squeezer::LoadVertexCache(kSourceAssets / "toys/ball/ball.cache.json")},
                40);
  // Guards the comparisons below: if nothing dented at all, three zeros would agree with each
  // other.
  ASSERT_GT(ball, 0.01f);
  // Within a tenth of the dent itself, since the meshes needn't match vertex for vertex.
  EXPECT_NEAR(tiny, huge, 0.1f * huge);
  EXPECT_NEAR(tiny, ball, 0.1f * ball);
}

TEST_F(ToyImport, AThousandFramesOfHardPressesStayFinite) {
  ASSERT_TRUE(Add(Model("huge.obj", ObjText(Sphere(371.5f))), "huge").Ok());
  const WrittenToy toy = ReadToy(assets_, "huge");
  // Authored past the panel's ranges, as an asset may be.
  Squeezer::SqueezerSettings hard;
  // Set as default values rather than through SetValue, which FrontDent uses for ordinary
  // settings.
  hard.pressureSpeed.SetDefaultValue(60);
  hard.pressureDeep.SetDefaultValue(5);
  hard.maxMoveDistance.SetDefaultValue(5);
  hard.toVertex.SetDefaultValue(60);
  // Confirms that the extreme value was kept. If it had been limited, the test would run with mild
  // settings and prove little.
  ASSERT_EQ(hard.pressureDeep.Value(), 5.0f);
  Squeezer::detail::ToyFrame host;
  Squeezer::SqueezerCore core;
  sq::ScopedLogMute mute;
  ASSERT_TRUE(core.Start(toy.cache.cache.vertices,
                         static_cast<int>(toy.cache.cache.meshVertexCount), toy.mesh.mesh.indices,
                         host));
  // A fixed seed, so a failure happens again at the same frame.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-0.4f, 0.4f);
  for (int f = 0; f < 1000; ++f) {
    // Fingers 0 to 3 take turns. In each round of 40 frames, frames 0 to 3 put all four down,
    // frames 4 to 38 move them, and frame 39 lifts finger 3, as 39 % 4 = 3. The others are started
    // again in the next round while still down.
    const int id = f % 4;
    if (f % 40 < 4)
      core.StartTouch(id, {at(rng), at(rng), -0.5f}, {0, 0, -1});
    else if (f % 40 == 39)
      core.StopTouch(id);
    else
      core.UpdateTouch(id, {at(rng), at(rng), -0.5f});
    core.UpdateJob(hard, 1.0f / 60.0f);
    core.UpdateVertecies();
    core.UpdateMesh();
    // Checked after each frame, so the message names the first frame that went wrong rather than
    // the end of the run.
    for (const Vec3& p : core.VerticesPositions())
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << f;
  }
}

// The glb's texture marks the top of a ball red and its bottom blue; the toy shows it so.
TEST_F(ToyImport, AnEmbeddedTextureIsKeptTheRightWayUp) {
  const sq::toys::AddResult r =
      Add(Model("marked.glb",
                GlbBytes(Sphere(2.0f), {.indices = true, .png = TopRedPng(dir_), .nodeScale = 1})),
          "marked");
  // Fatal, because the checks below read files that a failed import wouldn't have written.
  ASSERT_TRUE(r.Ok()) << r.error;
  const fs::path folder = assets_ / "toys" / "marked";
  std::ifstream material(folder / "marked.material.json");
  const json m = json::parse(material);
  // The path is relative to the assets tree, which is how materials refer to their pictures.
  EXPECT_EQ(m["properties"]["_MainTex"], "toys/marked/marked.png");
  EXPECT_FALSE(sq::Image::LoadPng(folder / "marked.png").Empty());
  // The icon: the toy seen from the front, its top in the upper half of the picture.
  const sq::Image icon = sq::Image::LoadPng(folder / "marked.icon.png");
  // Checked before the pixels are read, as the positions below are chosen for a 256-pixel icon.
  ASSERT_EQ(icon.width, 256);
  // Both points lie on the middle column, one well above the centre and one well below, away from
  // the boundary between the colours.
  const sq::Color4 top = icon.Pixel(128, 70), bottom = icon.Pixel(128, 190);
  // Compares the two channels instead of exact colours, because shading changes the brightness; a
  // flipped texture would reverse the sign.
  EXPECT_GT(top.r, top.b + 0.2f);
  EXPECT_GT(bottom.b, bottom.r + 0.2f);
}

// One refused addition. The label names the test case, since names such as ".." can't appear in a
// test's name.
struct BadAdd {
  const char* label;
  std::string name;
  const char* expected;
};

class BadAdds : public ToyImport, public ::testing::WithParamInterface<BadAdd> {};

TEST_P(BadAdds, AreRefusedInOneLineAndWriteNothing) {
  // A toy that is already there serves two ends: it makes the "taken" name clash, and it must
  // survive the refused additions untouched.
  ASSERT_TRUE(Add(Model("first.obj", ObjText(Box())), "first").Ok());
  const BadAdd& c = GetParam();
  // A good model for the name cases, so the name is the one thing that can be refused.
  fs::path model = Model("box.obj", ObjText(Box()));
  // Here the name is fine and the model is at fault: it requires an extension that the importer
  // must reject with a message of its own.
  if (c.name == "draco")
    model = Model("draco.gltf",
                  R"({"asset":{"version":"2.0"},"extensionsRequired":["KHR_draco_mesh_compression"],
      "meshes":[{"primitives":[{"attributes":{"POSITION":0},"extensions":{"KHR_draco_mesh_compression":{"bufferView":0,"attributes":{"POSITION":0}}}}]}],
      "accessors":[{"componentType":5126,"count":3,"type":"VEC3"}]})");
  const sq::toys::AddResult r = Add(model, c.name);
  ASSERT_FALSE(r.Ok());
  EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
  // The error must fit on one line, with no line break inside.
  EXPECT_EQ(r.error.find('\n'), std::string::npos);
  // Lists the toys folder itself, so a half-written folder left by the refused toy would show up
  // as an extra name.
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(assets_ / "toys"))
    left.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"catalogue.json", "first"}));
  EXPECT_EQ(Catalogue(), std::vector<std::string>{"toys/first/first.json"});
}

// The first four names must be refused for their form, before any path is built from them; the
// last two are well-formed and fail for other reasons.
INSTANTIATE_TEST_SUITE_P(Cases, BadAdds,
                         ::testing::Values(BadAdd{"parent", "..", "is not a toy name"},
                                           BadAdd{"separator", "a/b", "is not a toy name"},
                                           BadAdd{"escape", "../../x", "is not a toy name"},
                                           BadAdd{"dash", "-rf", "is not a toy name"},
                                           BadAdd{"taken", "first", "already exists"},
                                           BadAdd{"draco", "draco",
                                                  "Draco compression is not supported"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ToyImport, RemoveTakesTheToyOutOfTheCatalogueAndItsFolderAway) {
  // Two toys, so the test can see that removing one leaves the other's entry and folder alone.
  ASSERT_TRUE(Add(Model("a.obj", ObjText(Box())), "a").Ok());
  ASSERT_TRUE(Add(Model("b.obj", ObjText(Box())), "b").Ok());
  EXPECT_EQ(sq::toys::RemoveToy(assets_, "a"), "");
  EXPECT_FALSE(fs::exists(assets_ / "toys" / "a"));
  EXPECT_EQ(Catalogue(), std::vector<std::string>{"toys/b/b.json"});
  // Removing it a second time must be an error that names the toy, not a silent success.
  EXPECT_NE(sq::toys::RemoveToy(assets_, "a").find("no toy named 'a'"), std::string::npos);
  // The game's catalogue keeps its other entries (an empty one too) and loses only the toy's.
  fs::create_directories(assets_ / "settings" / "soft");
  // Written by hand with a foreign entry and a null, neither of which belongs to a toy made here.
  // Both must stay in their places.
  std::ofstream(assets_ / sq::toys::kGameCatalogue)
      << R"({"class": "ItemsCollection", "itemsSettings": ["x.json", null]})";
  ASSERT_TRUE(Add(Model("c.obj", ObjText(Box())), "c").Ok());
  // Reads the file again at each call, so each comparison sees what is on disk at that moment.
  auto game = [&] {
    std::ifstream in(assets_ / sq::toys::kGameCatalogue);
    return json::parse(in)["itemsSettings"];
  };
  // The new entry goes at the end and refers to the toy's item file, whereas the other catalogue
  // lists its template.
  EXPECT_EQ(game(), json::parse(R"(["x.json", null, "toys/c/c.item.json"])"));
  EXPECT_EQ(sq::toys::RemoveToy(assets_, "c"), "");
  EXPECT_EQ(game(), json::parse(R"(["x.json", null])"));
  // Removal checks the name as adding does, so a name with a path in it is turned away and the toy
  // b stays.
  EXPECT_NE(sq::toys::RemoveToy(assets_, "../b").find("is not a toy name"), std::string::npos);
  EXPECT_TRUE(fs::exists(assets_ / "toys" / "b"));
}

// ---- The whole path: a copy of the shipped tree, a model added, a session that squeezes it --

TEST_F(ToyImport, AnAddedToyIsShownInPlayAndDentsUnderAFinger) {
  // The fixture's small tree isn't enough to play in, so it gives way to a full copy. Changes
  // still land in the temporary folder.
  fs::remove_all(assets_);
  fs::copy(kSourceAssets, assets_, fs::copy_options::recursive);
  const sq::toys::AddResult added =
      Add(Model("marked.glb",
                GlbBytes(Sphere(40.0f), {.indices = true, .png = TopRedPng(dir_), .nodeScale = 1})),
          "marked");
  ASSERT_TRUE(added.Ok()) << added.error;
  // The new toy must come last: the session below reaches it by stepping left from the first.
  ASSERT_EQ(Catalogue().back(), "toys/marked/marked.json");
  // The game's catalogue lists it too, with its icons and game template, and every file it
  // wrote (the entry, the preview) loads.
  std::vector<sq::toys::CatalogueIcon> entries;
  // The import has to leave a complete entry, since this reader refuses one without a template, an
  // icon or a locked icon.
  ASSERT_EQ(sq::toys::ReadCatalogueIcons(assets_, sq::toys::kGameCatalogue, entries), "");
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().gameTemplate, "toys/marked/marked.json");
  EXPECT_EQ(entries.back().icon, "toys/marked/marked.icon.png");
  EXPECT_EQ(entries.back().lockedIcon, "toys/marked/marked.locked.png");
  // Checks the whole copied tree, so references from the new files to others are covered as well.
  const sq::AssetReport report = sq::ValidateAssets(assets_);
  EXPECT_TRUE(report.Ok()) << (report.Ok() ? "" : report.errors.front());

  json script = {{"scene", "scenes/play.json"}, {"steps", json::array()}};
  // A reference into the script, so the steps pushed below land in the document that is saved.
  json& s = script["steps"];
  // A few frames for the scene to start before the key arrives.
  s.push_back({{"frames", 3}});
  s.push_back({{"key", "Left"}});  // from the first toy back round to the last, the new one
  s.push_back({{"frames", 3}});
  s.push_back({{"screenshot", "rest.png"}});
  // The finger goes down here and stays down through the next screenshot; the matching "up" comes
  // after it, at the same point.
  s.push_back({{"down", {270, 330}}});
  s.push_back({{"seconds", 0.5}});
  s.push_back({{"screenshot", "pressed.png"}});
  s.push_back({{"up", {270, 330}}});
  // Two seconds of rest for the surface to return before the last picture.
  s.push_back({{"seconds", 2.0}});
  s.push_back({{"screenshot", "released.png"}});
  std::ofstream(dir_ / "session.json") << script.dump();

  // The script goes through a file and the normal loader, so a mistake in it is reported here and
  // not halfway through the session.
  const sq::SessionParse parsed = sq::LoadSessionScript(dir_ / "session.json");
  ASSERT_TRUE(parsed) << parsed.error;
  std::string error;
  // No window, no sound device and storage in memory, so the run needs no desktop and leaves no
  // saved state behind.
  auto app = sq::App::Create({.title = "Squish toy add",
                              .width = parsed.script->width,
                              .height = parsed.script->height,
                              .headless = true,
                              .nullAudio = true,
                              .memoryStorage = true,
                              .assetsRoot = assets_},
                             &error);
  // Without an offscreen context there are no pictures to compare, so the test is skipped rather
  // than failed.
  if (!app) GTEST_SKIP() << "no offscreen OpenGL here: " << error;
  ASSERT_TRUE(app->Scenes().LoadScene(parsed.script->scene));
  const sq::SessionResult result = sq::RunSessionSteps(*app, *parsed.script, dir_ / "shots");
  ASSERT_TRUE(result.ok) << result.error;
  auto* switcher = app->GetWorld().CurrentScene().FindComponent<ToySwitcher>();
  ASSERT_TRUE(switcher && switcher->Current());
  // Confirms that the key really led to the new toy; otherwise the pictures below would be judged
  // on a different one.
  EXPECT_EQ(switcher->Current()->Name(), "marked");

  const sq::Image rest = sq::Image::LoadPng(dir_ / "shots" / "rest.png");
  const sq::Image pressed = sq::Image::LoadPng(dir_ / "shots" / "pressed.png");
  const sq::Image released = sq::Image::LoadPng(dir_ / "shots" / "released.png");
  ASSERT_FALSE(rest.Empty() || pressed.Empty() || released.Empty());
  // Its top is red and its bottom blue, as the texture marks them.
  const sq::Color4 top = rest.Pixel(270, 250), bottom = rest.Pixel(270, 510);
  // Shading and lighting alter the colours, so one channel need just exceed the other by a clear
  // margin.
  EXPECT_GT(top.r, top.b + 0.15f) << top.r << " " << top.b;
  EXPECT_GT(bottom.b, bottom.r + 0.15f) << bottom.r << " " << bottom.b;
  // The press changes the picture around the finger; released, it springs back.
  auto difference = [](const sq::Image& a, const sq::Image& b) {
    // The mean difference per channel, on a scale of 0 to 1, over the 100 × 100 pixels centred on
    // the finger at (270, 330). A smaller window could miss the dent, and the full picture would
    // dilute it.
    double sum = 0;
    for (int y = 280; y < 380; ++y)
      for (int x = 220; x < 320; ++x) {
        const sq::Color4 p = a.Pixel(x, y), q = b.Pixel(x, y);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      }
    // 100 × 100 pixels with three channels each, so the sum is divided by 30000.
    return sum / (100 * 100 * 3);
  };
  EXPECT_GT(difference(rest, pressed), 0.01);
  // Measured against the press itself instead of a fixed limit: if pressing changed the window by
  // 0.04, the released picture must be within 0.02 of the first.
  EXPECT_LT(difference(rest, released), difference(rest, pressed) / 2);
}

}  // namespace
