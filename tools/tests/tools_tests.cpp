// The content tools regenerate the committed assets, and the assets keep their invariants.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/meshio/meshio.h"
#include "engine/meshio/normals.h"
#include "tools/common/png.h"
#include "tools/marktex/marktex.h"
#include "tools/uitex/uitex.h"
#include "tools/sounds/sounds.h"
#include "tools/toymesh/toymesh.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

namespace fs = std::filesystem;
using sq::Vec3;

const fs::path kSource = SQUISH_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("squish_tools_") + info->test_suite_name() + "_" + info->name() +
                       "_" + std::to_string(::getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    path_ = fs::temp_directory_path() / name;
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// --- meshes -----------------------------------------------------------------------------------

using PosKey = std::array<std::uint32_t, 3>;
PosKey KeyOf(Vec3 p) {
  PosKey k{};
  const float c[3] = {p.x == 0.0f ? 0.0f : p.x, p.y == 0.0f ? 0.0f : p.y, p.z == 0.0f ? 0.0f : p.z};
  std::memcpy(k.data(), c, sizeof c);
  return k;
}

// The shape of a mesh once vertices at the same position are joined.
struct Welded {
  std::vector<std::uint32_t> group;  // per vertex, its welded position
  std::size_t positions = 0;
  std::size_t sharedPositions = 0;   // positions that several vertices use
  std::size_t edges = 0;
  std::size_t openOrNonManifoldEdges = 0;  // not used by exactly two triangles
  std::size_t misorientedEdges = 0;        // used twice in the same direction
  std::size_t degenerateTriangles = 0;
  std::size_t components = 0;
};

Welded Weld(const sq::MeshData& mesh) {
  Welded w;
  std::map<PosKey, std::uint32_t> ids;
  std::vector<int> uses;
  for (const Vec3& p : mesh.positions) {
    const auto [it, added] = ids.emplace(KeyOf(p), static_cast<std::uint32_t>(ids.size()));
    if (added) uses.push_back(0);
    ++uses[it->second];
    w.group.push_back(it->second);
  }
  w.positions = ids.size();
  w.sharedPositions = static_cast<std::size_t>(std::count_if(uses.begin(), uses.end(), [](int n) { return n > 1; }));

  std::vector<std::uint32_t> parent(w.positions);
  std::iota(parent.begin(), parent.end(), 0u);
  auto find = [&](std::uint32_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t v[3] = {w.group[mesh.indices[t]], w.group[mesh.indices[t + 1]],
                                w.group[mesh.indices[t + 2]]};
    if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2]) {
      ++w.degenerateTriangles;
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      ++directed[{v[k], v[(k + 1) % 3]}];
      parent[find(v[k])] = find(v[(k + 1) % 3]);
    }
  }
  for (const auto& [edge, count] : directed) {
    const auto back = directed.find({edge.second, edge.first});
    const int reverse = back == directed.end() ? 0 : back->second;
    if (edge.first < edge.second || reverse == 0) ++w.edges;
    if (count + reverse != 2) ++w.openOrNonManifoldEdges;
    if (count != 1) ++w.misorientedEdges;
  }
  for (std::uint32_t x = 0; x < w.positions; ++x)
    if (find(x) == x) ++w.components;
  return w;
}

void Bounds(const sq::MeshData& mesh, Vec3& lo, Vec3& hi) {
  lo = hi = mesh.positions.front();
  for (const Vec3& p : mesh.positions)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
}

sq::MeshData Import(const fs::path& path) {
  sq::MeshImport r = sq::ImportObj(path);
  EXPECT_TRUE(r.Ok()) << r.error;
  return std::move(r.mesh);
}

fs::path CommittedToy(const std::string& name) {
  return kSource / "assets" / "toys" / name / (name + ".obj");
}

class ToyMeshes : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    toys_ = new std::vector<sq::tools::ToyMesh>(sq::tools::MakeAllToys());
  }
  static void TearDownTestSuite() {
    delete toys_;
    toys_ = nullptr;
  }
  static const sq::tools::ToyMesh& Toy(const std::string& name) {
    for (const auto& toy : *toys_)
      if (toy.name == name) return toy;
    throw std::runtime_error("no toy " + name);
  }
  static std::vector<sq::tools::ToyMesh>* toys_;
};
std::vector<sq::tools::ToyMesh>* ToyMeshes::toys_ = nullptr;

// Rerunning the tool gives the committed mesh: same counts, bounds and positions (compared as
// read back, so a last-digit difference of another maths library does not matter).
void ExpectRegenerates(const sq::tools::ToyMesh& mesh, const fs::path& committed) {
  TempDir dir;
  const fs::path fresh = dir.Path() / (mesh.name + ".obj");
  ASSERT_EQ(sq::tools::WriteObj(mesh, fresh), "");
  EXPECT_FALSE(fs::exists(fs::path(fresh).concat(".part")));
  const sq::MeshData a = Import(fresh);
  const sq::MeshData b = Import(committed);
  ASSERT_EQ(a.VertexCount(), b.VertexCount()) << "rerun toymesh and commit " << committed;
  ASSERT_EQ(a.indices, b.indices);
  EXPECT_EQ(a.VertexCount(), mesh.vertices.size());
  Vec3 alo, ahi, blo, bhi;
  Bounds(a, alo, ahi);
  Bounds(b, blo, bhi);
  EXPECT_LT((alo - blo).Magnitude(), 1e-5f);
  EXPECT_LT((ahi - bhi).Magnitude(), 1e-5f);
  float worst = 0.0f;
  for (std::size_t v = 0; v < a.VertexCount(); ++v)
    worst = std::max(worst, (a.positions[v] - b.positions[v]).Magnitude());
  EXPECT_LT(worst, 1e-5f);
}

TEST_P(ToyMeshes, RegeneratesTheCommittedFile) {
  ExpectRegenerates(Toy(GetParam()), CommittedToy(GetParam()));
}

TEST_P(ToyMeshes, GeneratingTwiceGivesTheSameText) {
  const auto& toy = Toy(GetParam());
  const std::map<std::string, sq::tools::ToyMesh (*)()> makers{
      {"strawberry", &sq::tools::MakeStrawberry}, {"ball", &sq::tools::MakeBall},
      {"bun", &sq::tools::MakeBun},               {"softcube", &sq::tools::MakeSoftCube},
      {"jelly", &sq::tools::MakeJelly}};
  const sq::tools::ToyMesh again = makers.at(GetParam())();
  EXPECT_EQ(sq::tools::ObjText(again), sq::tools::ObjText(toy));
}

// The committed file as the engine reads it: one closed, consistently wound surface with seams.
TEST_P(ToyMeshes, CommittedMeshIsOneClosedSurfaceWithSeams) {
  const sq::MeshData mesh = Import(CommittedToy(GetParam()));
  ASSERT_FALSE(mesh.positions.empty());
  EXPECT_GE(mesh.VertexCount(), 2000u);
  EXPECT_LE(mesh.VertexCount(), 20000u);
  EXPECT_EQ(mesh.normals.size(), mesh.VertexCount());
  EXPECT_EQ(mesh.uvs.size(), mesh.VertexCount());
  EXPECT_EQ(mesh.colors.size(), mesh.VertexCount());

  const Welded w = Weld(mesh);
  EXPECT_EQ(w.degenerateTriangles, 0u);
  EXPECT_EQ(w.openOrNonManifoldEdges, 0u) << "every welded edge belongs to exactly two triangles";
  EXPECT_EQ(w.misorientedEdges, 0u) << "each welded edge is used once in each direction";
  EXPECT_EQ(w.components, 1u);
  // A closed surface of genus 0: V - E + F = 2.
  EXPECT_EQ(static_cast<long>(w.positions) - static_cast<long>(w.edges) +
                static_cast<long>(mesh.TriangleCount()),
            2);
  EXPECT_GT(w.sharedPositions, 0u);
  EXPECT_LT(w.positions, mesh.VertexCount());

  Vec3 lo, hi;
  Bounds(mesh, lo, hi);
  const Vec3 size = hi - lo;
  EXPECT_NEAR(std::max({size.x, size.y, size.z}), 1.0f, 1e-4f);
  EXPECT_LT(((lo + hi) * 0.5f).Magnitude(), 1e-4f);
  for (const sq::Vec2 uv : mesh.uvs) {
    ASSERT_GE(uv.x, 0.0f);
    ASSERT_LE(uv.x, 1.0f);
    ASSERT_GE(uv.y, 0.0f);
    ASSERT_LE(uv.y, 1.0f);
  }
}

// The winding survives the importer: the normals the engine recomputes from the triangles (its
// clockwise convention) agree with the file's normals, and they point out of the toy.
TEST_P(ToyMeshes, EngineNormalsPointOutward) {
  const sq::MeshData mesh = Import(CommittedToy(GetParam()));
  ASSERT_EQ(mesh.normals.size(), mesh.VertexCount());
  sq::NormalCalculator calculator(mesh.indices, mesh.VertexCount());
  std::vector<Vec3> normals(mesh.VertexCount());
  calculator.Compute(mesh.positions, normals);
  // Seam vertices have only part of their triangles, so compare by welded position.
  const Welded w = Weld(mesh);
  std::vector<Vec3> sums(w.positions);
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) sums[w.group[v]] += normals[v];
  std::size_t zero = 0, disagree = 0, inward = 0;
  for (const Vec3& n : normals)
    if (n.SqrMagnitude() < 0.5f) ++zero;  // a triangle fan too small for the calculator
  Vec3 centroid;
  for (const Vec3& p : mesh.positions) centroid += p / static_cast<float>(mesh.VertexCount());
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    const Vec3 n = sums[w.group[v]].Normalized();
    if (sq::Dot(n, mesh.normals[v]) < 0.9f) ++disagree;
    if (sq::Dot(n, mesh.positions[v] - centroid) <= 0.0f) ++inward;
  }
  EXPECT_EQ(zero, 0u);
  EXPECT_EQ(disagree, 0u);
  EXPECT_LT(inward, mesh.VertexCount() / 200) << "nearly every normal faces away from the middle";
}

INSTANTIATE_TEST_SUITE_P(Toys, ToyMeshes,
                         ::testing::Values("strawberry", "ball", "bun", "softcube", "jelly"),
                         [](const auto& info) { return info.param; });

// From a few thousand vertices to about ten thousand: the toys the ring-by-ring deformer shapes
// stay coarse enough that a press's wave crosses them within its pass cap.
TEST(ToyMeshSet, SpansTheVertexBudget) {
  std::vector<std::size_t> counts;
  for (const auto& toy : sq::tools::MakeAllToys()) counts.push_back(toy.vertices.size());
  ASSERT_EQ(counts.size(), 5u);
  EXPECT_GE(*std::max_element(counts.begin(), counts.end()), 9000u);
  EXPECT_LE(*std::min_element(counts.begin(), counts.end()), 4000u);
}

// --- squeeze mark -------------------------------------------------------------------------------

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint8_t Alpha(int x, int y) const { return rgba[static_cast<std::size_t>((y * width + x) * 4 + 3)]; }
};

Image LoadPng(const fs::path& path) {
  Image image;
  int channels = 0;
  stbi_uc* data = stbi_load(path.string().c_str(), &image.width, &image.height, &channels, 4);
  EXPECT_NE(data, nullptr) << path;
  if (!data) return image;
  image.rgba.assign(data, data + static_cast<std::size_t>(image.width * image.height * 4));
  stbi_image_free(data);
  return image;
}

const fs::path kMark = kSource / "assets" / "textures" / "squeeze_mark.png";

// The generated textures: each tool's pixels written afresh give the committed file.
struct TextureCase {
  const char* file;  // in assets/, written by `tool`
  const char* tool;
  int width, height;
  std::vector<std::uint8_t> (*make)();
};
class Textures : public ::testing::TestWithParam<TextureCase> {};

TEST_P(Textures, RegeneratesTheCommittedFileByteForByte) {
  const TextureCase& c = GetParam();
  TempDir dir;
  const fs::path fresh = dir.Path() / fs::path(c.file).filename();
  ASSERT_EQ(sq::tools::WritePng(fresh, c.width, c.height, 4, c.make()), "");
  EXPECT_FALSE(fs::exists(fs::path(fresh).concat(".part")));
  const std::string a = ReadFile(fresh), b = ReadFile(kSource / "assets" / c.file);
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(a == b) << "rerun " << c.tool << " and commit assets/" << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Generated, Textures,
    ::testing::Values(
        TextureCase{"textures/squeeze_mark.png", "marktex", sq::tools::kMarkSize, sq::tools::kMarkSize,
                    &sq::tools::MakeSqueezeMark},
        TextureCase{"textures/jelly_press.png", "marktex", sq::tools::kPressSize, sq::tools::kPressSize,
                    &sq::tools::MakeJellyPress},
        TextureCase{"textures/light_on.png", "uitex", sq::tools::kLightIconSize, sq::tools::kLightIconSize,
                    &sq::tools::MakeLightOn},
        TextureCase{"textures/light_off.png", "uitex", sq::tools::kLightIconSize, sq::tools::kLightIconSize,
                    &sq::tools::MakeLightOff},
        TextureCase{"textures/backdrop.png", "uitex", sq::tools::kBackdropSize, sq::tools::kBackdropSize,
                    &sq::tools::MakeBackdrop},
        TextureCase{"toys/bun/bun.png", "toymesh", sq::tools::kBunTextureWidth, sq::tools::kBunTextureHeight,
                    &sq::tools::MakeBunTexture},
        TextureCase{"toys/softcube/softcube.png", "toymesh", sq::tools::kSoftCubeTextureWidth,
                    sq::tools::kSoftCubeTextureHeight, &sq::tools::MakeSoftCubeTexture}),
    [](const auto& info) { return fs::path(info.param.file).stem().string(); });

// The strawberry reads as one: a green crown on top, a red body, yellow seeds (its texture seen at
// its vertices' UVs).
TEST(ToyMeshSet, StrawberryIsRedWithSeedsAndAGreenTop) {
  const sq::MeshData mesh = Import(CommittedToy("strawberry"));
  const Image image = LoadPng(kSource / "assets" / "toys" / "strawberry" / "strawberry.png");
  ASSERT_FALSE(image.rgba.empty());
  auto colorAt = [&](sq::Vec2 uv) {
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(image.width)), 0, image.width - 1);
    const int y = std::clamp(static_cast<int>((1.0f - uv.y) * static_cast<float>(image.height)), 0, image.height - 1);
    const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
    return sq::Color4{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f};
  };
  std::size_t top = 0, bottom = 0, seeds = 0, red = 0;
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    if (mesh.positions[v].y > mesh.positions[top].y) top = v;
    if (mesh.positions[v].y < mesh.positions[bottom].y) bottom = v;
    const sq::Color4 c = colorAt(mesh.uvs[v]);
    if (c.r > 0.85f && c.g > 0.6f && c.b < 0.5f) ++seeds;
    if (c.r > 0.6f && c.g < 0.2f && c.b < 0.2f) ++red;
  }
  EXPECT_GT(colorAt(mesh.uvs[top]).g, colorAt(mesh.uvs[top]).r);
  EXPECT_GT(colorAt(mesh.uvs[bottom]).r, 2.0f * colorAt(mesh.uvs[bottom]).g);
  EXPECT_GT(seeds, 100u);
  EXPECT_GT(red, mesh.VertexCount() / 2);
}

// A textured toy's colours are in its texture, not in its vertices: the mesh is white, and every
// edge in the texture (the bun's eyes, the cube's pips) runs over at least three texels, which
// filtering and mipmaps keep smooth at any size (colours at the vertices step once a vertex).
class ToyTextures : public ::testing::TestWithParam<sq::tools::ToyTexture> {};

TEST_P(ToyTextures, HoldTheColoursWithSoftEdges) {
  const std::string toy = GetParam().toy;
  const sq::MeshData mesh = Import(CommittedToy(toy));
  for (const sq::Color4 c : mesh.colors) ASSERT_EQ(c, sq::Color4::White());
  const Image image = LoadPng(kSource / "assets" / "toys" / toy / (toy + ".png"));
  ASSERT_EQ(image.width, GetParam().width);
  ASSERT_EQ(image.height, GetParam().height);
  auto red = [&](int x, int y) { return int{image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)]}; };
  int lo = 255, hi = 0, step = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      lo = std::min(lo, red(x, y)), hi = std::max(hi, red(x, y));
      if (x > 0) step = std::max(step, std::abs(red(x, y) - red(x - 1, y)));
      if (y > 0) step = std::max(step, std::abs(red(x, y) - red(x, y - 1)));
    }
  EXPECT_GE(hi - lo, 100) << "the marks stand out";
  EXPECT_LE(step * 5, (hi - lo) * 2) << "no step between two texels is more than 40% of the contrast";
}

INSTANTIATE_TEST_SUITE_P(Toys, ToyTextures, ::testing::ValuesIn(sq::tools::kToyTextures),
                         [](const auto& info) { return std::string(info.param.toy); });

// The screens' buttons and icons, written afresh, give the committed files.
TEST(UiPictures, RegenerateTheCommittedFilesByteForByte) {
  TempDir dir;
  for (const sq::tools::UiPicture& p : sq::tools::UiPictures()) {
    const fs::path fresh = dir.Path() / p.file;
    ASSERT_EQ(sq::tools::WritePng(fresh, p.width, p.height, 4, p.make()), "");
    const std::string a = ReadFile(fresh), b = ReadFile(kSource / "assets" / "textures" / p.file);
    ASSERT_FALSE(b.empty()) << p.file;
    EXPECT_TRUE(a == b) << "rerun uitex and commit assets/textures/" << p.file;
  }
}

// The jelly's dent: pushed in at the middle, a lip that lifts the surface just inside the rim,
// the rest depth (the grey nearest 0.5) on and outside the rim, the same in every direction.
TEST(JellyPress, IsARoundDentWithALipAndRestsAtTheRim) {
  const Image image = LoadPng(kSource / "assets" / "textures" / "jelly_press.png");
  ASSERT_EQ(image.width, sq::tools::kPressSize);
  ASSERT_EQ(image.height, sq::tools::kPressSize);
  const int n = image.width, half = n / 2;
  auto red = [&](int x, int y) { return int(image.rgba[static_cast<std::size_t>((y * n + x) * 4)]); };
  EXPECT_GE(red(half, half), 235);
  int lowest = 255;
  for (int x = half; x < n; ++x) lowest = std::min(lowest, red(x, half));
  EXPECT_LE(lowest, 118) << "a lip below the rest depth";
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(red(k, 0), 128);
    EXPECT_EQ(red(0, k), 128);
    EXPECT_EQ(red(n - 1 - k, n - 1), 128);
  }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      ASSERT_EQ(red(x, y), red(n - 1 - x, y)) << x << "," << y;
      ASSERT_EQ(red(x, y), red(y, x)) << x << "," << y;
    }
}

// White everywhere, the shape in alpha: clear at the border, fullest in the middle, falling off
// outwards with one faint ring before the rim.
TEST(SqueezeMark, IsAWhiteSoftBlotWithARing) {
  const Image image = LoadPng(kMark);
  ASSERT_EQ(image.width, 256);
  ASSERT_EQ(image.height, 256);
  for (std::size_t p = 0; p < image.rgba.size(); p += 4)
    ASSERT_TRUE(image.rgba[p] == 255 && image.rgba[p + 1] == 255 && image.rgba[p + 2] == 255) << p / 4;
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(image.Alpha(k, 0), 0);
    EXPECT_EQ(image.Alpha(k, 255), 0);
    EXPECT_EQ(image.Alpha(0, k), 0);
    EXPECT_EQ(image.Alpha(255, k), 0);
  }
  const int centre = image.Alpha(128, 128);
  EXPECT_GE(centre, 150);
  EXPECT_LE(centre, 235);
  // Along each of the four half-axes: mostly falling, with a dip and then a ring (a local
  // maximum) in the outer half, and much fainter than the middle there.
  const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const auto& d : dirs) {
    std::vector<int> a;
    for (int r = 0; r < 127; ++r) a.push_back(image.Alpha(128 + d[0] * r, 128 + d[1] * r));
    int ringAt = -1;
    for (int r = 60; r + 1 < 127; ++r)
      if (a[static_cast<std::size_t>(r)] > a[static_cast<std::size_t>(r - 1)] &&
          a[static_cast<std::size_t>(r)] >= a[static_cast<std::size_t>(r + 1)])
        ringAt = r;
    ASSERT_GT(ringAt, 0) << "no ring along (" << d[0] << ", " << d[1] << ")";
    EXPECT_LT(a[static_cast<std::size_t>(ringAt)], centre / 2);
    EXPECT_GT(a[static_cast<std::size_t>(ringAt)], 20);
    EXPECT_GT(a[30], a[60]);
  }
}

// --- sounds -------------------------------------------------------------------------------------

using SoundCase = sq::tools::NamedSound;

const std::vector<SoundCase> kSounds = sq::tools::SoftToySounds();

struct Wav {
  SF_INFO info{};
  std::vector<double> samples;  // full scale is 1
};

Wav ReadWav(const fs::path& path) {
  Wav wav;
  SNDFILE* in = sf_open(path.string().c_str(), SFM_READ, &wav.info);
  EXPECT_NE(in, nullptr) << path;
  if (!in) return wav;
  std::vector<short> raw(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
  sf_read_short(in, raw.data(), static_cast<sf_count_t>(raw.size()));
  sf_close(in);
  for (short s : raw) wav.samples.push_back(s / 32768.0);
  return wav;
}

double ZeroCrossingsPerSecond(const std::vector<double>& x) {
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i)
    if ((x[i - 1] < 0.0) != (x[i] < 0.0)) ++crossings;
  return crossings / (static_cast<double>(x.size()) / sq::tools::kSoundRate);
}

class Sounds : public ::testing::TestWithParam<SoundCase> {};

TEST_P(Sounds, RegeneratesTheCommittedFileByteForByte) {
  TempDir dir;
  const fs::path fresh = dir.Path() / GetParam().file;
  ASSERT_EQ(sq::tools::WriteWav(GetParam().make(), fresh), "");
  EXPECT_FALSE(fs::exists(fs::path(fresh).concat(".part")));
  const std::string a = ReadFile(fresh), b = ReadFile(kSource / "assets" / "sounds" / GetParam().file);
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(a == b) << "rerun sounds and commit assets/sounds/" << GetParam().file;
}

// Short, mono 16-bit at 44.1 kHz, peaking at -6 dBFS, starting and ending in silence with no
// step anywhere (a click is a jump between neighbouring samples).
TEST_P(Sounds, IsShortSoftAndClickFree) {
  const Wav wav = ReadWav(kSource / "assets" / "sounds" / GetParam().file);
  ASSERT_FALSE(wav.samples.empty());
  EXPECT_EQ(wav.info.samplerate, 44100);
  EXPECT_EQ(wav.info.channels, 1);
  EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const double seconds = static_cast<double>(wav.samples.size()) / wav.info.samplerate;
  EXPECT_GE(seconds, 0.15);
  EXPECT_LE(seconds, 0.35);
  double peak = 0.0, jump = 0.0;
  for (std::size_t i = 0; i < wav.samples.size(); ++i) {
    peak = std::max(peak, std::abs(wav.samples[i]));
    if (i > 0) jump = std::max(jump, std::abs(wav.samples[i] - wav.samples[i - 1]));
  }
  EXPECT_NEAR(20.0 * std::log10(peak), -6.0, 0.1);
  EXPECT_LT(jump, 0.15);  // a step at -6 dBFS would be about 0.3
  EXPECT_EQ(wav.samples.front(), 0.0);
  for (std::size_t i = wav.samples.size() - 32; i < wav.samples.size(); ++i)
    EXPECT_LT(std::abs(wav.samples[i]), 0.005) << "sample " << i << " of the fade-out";
  double early = 0.0;  // the first millisecond: still rising
  for (std::size_t i = 0; i < 44; ++i) early = std::max(early, std::abs(wav.samples[i]));
  EXPECT_LT(early, 0.3 * peak);
}

INSTANTIATE_TEST_SUITE_P(Clips, Sounds, ::testing::ValuesIn(kSounds), [](const auto& info) {
  const std::string file = info.param.file;
  return file.substr(0, file.find('.'));
});

// The press is the longer, lower sound; the release the shorter, higher one.
TEST(SoundPair, PressIsLowerAndLongerThanRelease) {
  const Wav press = ReadWav(kSource / "assets" / "sounds" / "press.wav");
  const Wav release = ReadWav(kSource / "assets" / "sounds" / "release.wav");
  ASSERT_FALSE(press.samples.empty());
  ASSERT_FALSE(release.samples.empty());
  EXPECT_GT(press.samples.size(), release.samples.size());
  EXPECT_LT(ZeroCrossingsPerSecond(press.samples), 0.8 * ZeroCrossingsPerSecond(release.samples));
}

// --- gadget parts and sounds ---------------------------------------------------------------------

class GadgetParts : public ::testing::TestWithParam<std::string> {
 protected:
  static sq::tools::ToyMesh Part(const std::string& name) {
    for (sq::tools::ToyMesh& part : sq::tools::MakeGadgetParts())
      if (part.name == name) return std::move(part);
    throw std::runtime_error("no part " + name);
  }
  static fs::path Committed(const std::string& name) {
    return kSource / "assets" / "gadgets" / "parts" / (name + ".obj");
  }
};

TEST_P(GadgetParts, RegeneratesTheCommittedFile) {
  ExpectRegenerates(Part(GetParam()), Committed(GetParam()));
}

// One closed, outward-wound surface of genus 0, centred, largest side 1, as the engine reads it;
// on a convex part every normal also faces away from the middle.
void ExpectClosedOutwardPart(const fs::path& committed, bool convex) {
  const sq::MeshData mesh = Import(committed);
  ASSERT_FALSE(mesh.positions.empty());
  const Welded w = Weld(mesh);
  EXPECT_EQ(w.degenerateTriangles, 0u);
  EXPECT_EQ(w.openOrNonManifoldEdges, 0u);
  EXPECT_EQ(w.misorientedEdges, 0u);
  EXPECT_EQ(w.components, 1u);
  EXPECT_EQ(static_cast<long>(w.positions) - static_cast<long>(w.edges) +
                static_cast<long>(mesh.TriangleCount()),
            2);
  Vec3 lo, hi;
  Bounds(mesh, lo, hi);
  EXPECT_NEAR(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), 1.0f, 1e-4f);
  EXPECT_LT(((lo + hi) * 0.5f).Magnitude(), 1e-4f);
  if (!convex) return;
  std::size_t inward = 0;
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v)
    if (sq::Dot(mesh.normals[v], mesh.positions[v]) <= 0.0f) ++inward;
  EXPECT_EQ(inward, 0u) << "every normal of these convex parts faces away from the middle";
}

TEST_P(GadgetParts, IsOneClosedOutwardSurface) { ExpectClosedOutwardPart(Committed(GetParam()), true); }

INSTANTIATE_TEST_SUITE_P(Parts, GadgetParts,
                         ::testing::Values("radio_case", "tall_case", "plate", "key", "bar", "cap",
                                           "knob", "lamp", "reel"),
                         [](const auto& info) { return info.param; });

// The grille's slots are dark and sunk into the front face (-z, which the importer keeps), on
// one half of it only; the rest of the case stays white.
TEST(GadgetParts, RadioGrilleIsDarkSlotsOnOneHalfOfTheFront) {
  const sq::MeshData mesh = Import(kSource / "assets" / "gadgets" / "parts" / "radio_case.obj");
  ASSERT_EQ(mesh.colors.size(), mesh.VertexCount());
  Vec3 lo, hi;
  Bounds(mesh, lo, hi);
  int dark = 0, darkLeft = 0, darkOffFront = 0;
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    if (mesh.colors[v].r > 0.5f) continue;
    ++dark;
    if (mesh.positions[v].x < 0.0f) ++darkLeft;
    if (mesh.positions[v].z > lo.z + 0.02f) ++darkOffFront;
  }
  EXPECT_GT(dark, 200);
  EXPECT_TRUE(darkLeft == 0 || darkLeft == dark) << "the grille keeps to one half";
  EXPECT_EQ(darkOffFront, 0);
}

const std::vector<SoundCase> kGadgetSounds = sq::tools::GadgetSounds();

class GadgetSounds : public ::testing::TestWithParam<SoundCase> {
 protected:
  static fs::path Committed(const char* file) { return kSource / "assets" / "gadgets" / "sounds" / file; }
  static bool IsLoop(const std::string& file) { return file == "hum.wav" || file.starts_with("station_"); }
};

TEST_P(GadgetSounds, RegeneratesTheCommittedFileByteForByte) {
  TempDir dir;
  const fs::path fresh = dir.Path() / GetParam().file;
  ASSERT_EQ(sq::tools::WriteWav(GetParam().make(), fresh), "");
  const std::string a = ReadFile(fresh), b = ReadFile(Committed(GetParam().file));
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(a == b) << "rerun sounds --gadgets and commit assets/gadgets/sounds/" << GetParam().file;
}

// Mono 16-bit at 44.1 kHz with no click anywhere: one-shots start and end in silence; a loop's
// last sample runs on into its first as smoothly as any two neighbours inside it.
TEST_P(GadgetSounds, HasNoClickAndLoopsWithoutASeam) {
  const Wav wav = ReadWav(Committed(GetParam().file));
  ASSERT_GT(wav.samples.size(), 1000u);
  EXPECT_EQ(wav.info.samplerate, 44100);
  EXPECT_EQ(wav.info.channels, 1);
  double peak = 0.0, jump = 0.0;
  for (std::size_t i = 0; i < wav.samples.size(); ++i) {
    peak = std::max(peak, std::abs(wav.samples[i]));
    if (i > 0) jump = std::max(jump, std::abs(wav.samples[i] - wav.samples[i - 1]));
  }
  EXPECT_GT(peak, 0.3);
  EXPECT_LE(peak, 0.51);
  const double seam = std::abs(wav.samples.back() - wav.samples.front());
  if (IsLoop(GetParam().file)) {
    EXPECT_LE(seam, 1.5 * jump + 1e-4) << "the loop's end leads into its start";
  } else {
    EXPECT_EQ(wav.samples.front(), 0.0);
    EXPECT_LT(std::abs(wav.samples.back()), 0.005);
    EXPECT_LT(static_cast<double>(wav.samples.size()) / wav.info.samplerate, 0.25) << "a one-shot is short";
  }
}

INSTANTIATE_TEST_SUITE_P(Clips, GadgetSounds, ::testing::ValuesIn(kGadgetSounds), [](const auto& info) {
  const std::string file = info.param.file;
  return file.substr(0, file.find('.'));
});

// The three stations are different tunes, and each differs from the hum.
TEST(GadgetSoundSet, StationsAreDistinctTunes) {
  std::vector<Wav> clips;
  for (const char* file : {"hum.wav", "station_1.wav", "station_2.wav", "station_3.wav"})
    clips.push_back(ReadWav(kSource / "assets" / "gadgets" / "sounds" / file));
  for (std::size_t a = 0; a < clips.size(); ++a)
    for (std::size_t b = a + 1; b < clips.size(); ++b) {
      const std::size_t n = std::min(clips[a].samples.size(), clips[b].samples.size());
      ASSERT_GT(n, 0u);
      double diff = 0.0;
      for (std::size_t i = 0; i < n; ++i) diff += std::abs(clips[a].samples[i] - clips[b].samples[i]);
      EXPECT_GT(diff / static_cast<double>(n), 0.02) << a << " and " << b;
    }
}

// --- the new-toy screen's gift box and the menu music -----------------------------------------------

class GiftParts : public ::testing::TestWithParam<std::string> {
 protected:
  static sq::tools::ToyMesh Part(const std::string& name) {
    for (sq::tools::ToyMesh& part : sq::tools::MakeGiftParts())
      if (part.name == name) return std::move(part);
    throw std::runtime_error("no part " + name);
  }
  static fs::path Committed(const std::string& name) {
    return kSource / "assets" / "items" / "meshes" / (name + ".obj");
  }
};

TEST_P(GiftParts, RegeneratesTheCommittedFile) { ExpectRegenerates(Part(GetParam()), Committed(GetParam())); }

TEST_P(GiftParts, IsOneClosedOutwardSurface) {
  ExpectClosedOutwardPart(Committed(GetParam()), GetParam() != "gift_bow");
}

INSTANTIATE_TEST_SUITE_P(Parts, GiftParts, ::testing::Values("gift_box", "gift_lid", "gift_bow"),
                         [](const auto& info) { return info.param; });

// The wrapping is red with a gold ribbon crossing the top: both colours are there, and the
// ribbon runs over the middle of the top face.
TEST(GiftParts, BoxIsRedWrappingWithAGoldRibbonAcrossTheTop) {
  const sq::MeshData mesh = Import(kSource / "assets" / "items" / "meshes" / "gift_box.obj");
  ASSERT_EQ(mesh.colors.size(), mesh.VertexCount());
  int red = 0, gold = 0, topMiddleGold = 0, topMiddle = 0;
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    const sq::Color4 c = mesh.colors[v];
    const bool isGold = c.g > 0.7f && c.r > 0.9f, isRed = c.r > 0.8f && c.g < 0.25f;
    gold += isGold;
    red += isRed;
    const Vec3 p = mesh.positions[v];
    if (p.y > 0.39f && std::abs(p.x) < 0.05f && std::abs(p.z) < 0.3f) {
      ++topMiddle;
      topMiddleGold += isGold;
    }
  }
  EXPECT_GT(red, gold) << "mostly wrapping";
  EXPECT_GT(gold, 100);
  ASSERT_GT(topMiddle, 0);
  EXPECT_EQ(topMiddleGold, topMiddle);
}

TEST(MenuMusic, RegeneratesTheCommittedFileByteForByte) {
  TempDir dir;
  const fs::path fresh = dir.Path() / "menu_loop.wav";
  ASSERT_EQ(sq::tools::WriteWav(sq::tools::MakeMenuMusic(), fresh), "");
  const std::string a = ReadFile(fresh), b = ReadFile(kSource / "assets" / "music" / "menu_loop.wav");
  ASSERT_FALSE(b.empty());
  EXPECT_TRUE(a == b) << "rerun sounds --music and commit assets/music/menu_loop.wav";
}

// A small mono loop of 8 to 16 s at 22.05 kHz, not too loud, whose end leads into its start as
// smoothly as any two neighbours inside it, and which is never silent for long.
TEST(MenuMusic, IsASmallSeamlessLoop) {
  const Wav wav = ReadWav(kSource / "assets" / "music" / "menu_loop.wav");
  ASSERT_FALSE(wav.samples.empty());
  EXPECT_EQ(wav.info.samplerate, 22050);
  EXPECT_EQ(wav.info.channels, 1);
  const double seconds = static_cast<double>(wav.samples.size()) / wav.info.samplerate;
  EXPECT_GE(seconds, 8.0);
  EXPECT_LE(seconds, 16.0);
  double peak = 0.0, jump = 0.0;
  for (std::size_t i = 0; i < wav.samples.size(); ++i) {
    peak = std::max(peak, std::abs(wav.samples[i]));
    if (i > 0) jump = std::max(jump, std::abs(wav.samples[i] - wav.samples[i - 1]));
  }
  EXPECT_NEAR(20.0 * std::log10(peak), -9.0, 0.2);
  EXPECT_LE(std::abs(wav.samples.back() - wav.samples.front()), 1.5 * jump + 1e-4);
  const std::size_t window = static_cast<std::size_t>(wav.info.samplerate) / 4;
  for (std::size_t at = 0; at + window <= wav.samples.size(); at += window) {
    double loudest = 0.0;
    for (std::size_t i = at; i < at + window; ++i) loudest = std::max(loudest, std::abs(wav.samples[i]));
    EXPECT_GT(loudest, 0.02) << "silent a quarter second at " << at;
  }
}

}  // namespace

