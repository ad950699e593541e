// The classic deformer on small hand-made meshes: its build, the pressure pass and the passes
// after it, the mark fades and the panned sound.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/classic/squeezer.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/null/null_audio_device.h"
#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene/scene.h"
#include "softbody/decal_drawer.h"

namespace {

using Squeezer::Squeezer;
using sq::Vec3;
using Decal = Squeezer::Squeezer::Decal;

constexpr float kDt = 0.125f;  // binary fractions keep the arithmetic exact
const Vec3 kInto{0, 0, 1};     // presses go along +z, into a surface that faces -z

// A texture of red values (0 to 255), `columns` wide, one row a vector, rows from the top.
std::shared_ptr<sq::Texture> RedTexture(const std::vector<std::vector<int>>& rows) {
  sq::Image image;
  image.height = static_cast<int>(rows.size());
  image.width = static_cast<int>(rows.front().size());
  for (const auto& row : rows)
    for (const int red : row)
      image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(red), 0, 0, 255});
  return std::make_shared<sq::Texture>(std::move(image));
}

// A flat strip of vertices on z = 0 facing -z: vertex i at (xs[i], 0, 0) and its twin at
// (xs[i], 1, 0), two triangles between neighbouring pairs.
sq::MeshData Strip(const std::vector<float>& xs) {
  sq::MeshData m;
  for (const float x : xs) m.positions.push_back({x, 0, 0});
  for (const float x : xs) m.positions.push_back({x, 1, 0});
  const auto n = static_cast<std::uint32_t>(xs.size());
  for (std::uint32_t i = 0; i + 1 < n; ++i)
    m.indices.insert(m.indices.end(), {i, n + i, i + 1, i + 1, n + i, n + i + 1});
  m.normals.assign(m.positions.size(), {0, 0, -1});
  return m;
}

class Classic : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_ = std::make_unique<sq::Audio>(world_, std::make_unique<sq::NullAudioDevice>());
    sq::SceneObject& cam = world_.CurrentScene().CreateObject("Camera");
    camera_ = &cam.AddComponent<sq::Camera>();
    camera_->SetMain(true);
    camera_->targetTexture = std::make_shared<sq::RenderTexture>(1000, 500, false);
  }
  void TearDown() override { sq::Graphics::ClearQueue(); }

  // A toy with the given mesh and pressure texture; the passes after the pressure pass are
  // switched off unless a test turns them on.
  Squeezer& MakeToy(const sq::MeshData& mesh, std::shared_ptr<sq::Texture> texture) {
    sq::SceneObject& toy = world_.CurrentScene().CreateObject("Toy");
    toy.AddComponent<sq::MeshFilter>().SetSharedMesh(sq::Mesh::FromData(mesh, "Toy"));
    drawer_ = &toy.AddComponent<DecalDrawer>();
    drawer_->mesh = sq::Mesh::FromData(mesh);
    auto& s = toy.AddComponent<Squeezer>();
    s.pressureTexture = sq::AssetRef<sq::Texture>("", std::move(texture));
    s.decalDrawer = drawer_;
    s.returnSpeed = 0;
    s.toNeighborVertexElasity = 0;
    s.maxMoveDistance = 10;
    return s;
  }
  Squeezer& StripToy(std::vector<float> xs, std::vector<std::vector<int>> red = {{255}}) {
    return MakeToy(Strip(xs), RedTexture(red));
  }
  void Frame() { world_.Step(kDt); }
  static float Depth(const Squeezer& s, int v) {
    const auto& r = s.Vertices()[static_cast<std::size_t>(v)];
    return r.current.z - r.init.z;
  }

  sq::ScopedLogCapture log_;
  sq::World world_;
  std::unique_ptr<sq::Audio> audio_;
  sq::Camera* camera_ = nullptr;
  DecalDrawer* drawer_ = nullptr;
};

// ---- Build -----------------------------------------------------------------------------------

TEST_F(Classic, BuildReadsTheGridLinksNeighboursAndSizesTheMarks) {
  Squeezer& s = StripToy({0, 0.5f}, {{255, 0, 128}, {64, 255, 255}});
  s.pressureDeep = 0.5f;
  s.pressureRadius = 0.25f;
  s.decalSizeMult = 3;
  Frame();
  ASSERT_EQ(s.PressurePowerLenght(), (std::array<std::int32_t, 2>{3, 2}));
  EXPECT_FLOAT_EQ(s.PressurePower(0, 0), 0.25f);   // (1 - 0.5) x deep
  EXPECT_FLOAT_EQ(s.PressurePower(1, 0), -0.25f);  // column 1, top row
  EXPECT_NEAR(s.PressurePower(2, 0), 0.0f, 1e-3f);
  EXPECT_NEAR(s.PressurePower(0, 1), (64 / 255.0f - 0.5f) * 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(drawer_->Size(), 0.75f) << "press radius times decalSizeMult";

  ASSERT_EQ(s.Vertices().size(), 4u);
  const auto& v0 = s.Vertices()[0];
  EXPECT_EQ(v0.index, 0);
  ASSERT_EQ(v0.connections.size(), 2u);
  EXPECT_EQ(v0.connections[0].other, 2);  // the triangle (0, 2, 1) names 2 first
  EXPECT_EQ(v0.connections[1].other, 1);
  EXPECT_EQ(v0.connections[1].initDistance, (Vec3{0.5f, 0, 0}));
}

// The one-pass lists are GetNeighbors' lists, order included, also for a degenerate triangle, a
// repeated triangle and an unused vertex.
TEST_F(Classic, OnePassNeighbourListsMatchTheWalkPerVertex) {
  sq::MeshData mesh = sq::MakeGeodesicSphere(2);
  mesh.indices.insert(mesh.indices.end(), {0, 0, 5, 7, 3, 9, 7, 3, 9});
  mesh.positions.push_back({9, 9, 9});
  mesh.normals.push_back({0, 1, 0});
  Squeezer& s = MakeToy(mesh, RedTexture({{128}}));
  Frame();
  for (std::size_t i = 0; i < s.Vertices().size(); ++i) {
    std::vector<std::int32_t> built;
    for (const auto& c : s.Vertices()[i].connections) built.push_back(c.other);
    ASSERT_EQ(built, s.GetNeighbors(static_cast<int>(i))) << "vertex " << i;
  }
  EXPECT_TRUE(s.Vertices().back().connections.empty());
}

// ---- Presses -----------------------------------------------------------------------------------

// A frame without presses still pulls back, limits and rewrites the mesh.
TEST_F(Classic, AFrameWithoutPressesReturnsAndRewritesTheMesh) {
  Squeezer& s = StripToy({0});
  s.pressureSpeed = 4;  // half the gap a frame
  Frame();
  s.AddPressure({0, 0, 0}, kInto);
  Frame();
  ASSERT_FLOAT_EQ(Depth(s, 0), 0.1f);
  s.returnSpeed = 2;  // a quarter of the way back a frame
  const std::uint64_t version = s.GetMesh()->VertexVersion();
  Frame();
  EXPECT_FLOAT_EQ(Depth(s, 0), 0.075f);
  EXPECT_GT(s.GetMesh()->VertexVersion(), version);
  EXPECT_FLOAT_EQ(s.GetMesh()->Vertices()[0].z, 0.075f);
}

struct DepthCase {
  const char* name;
  std::vector<std::vector<int>> red;  // the texture
  float speed;
  std::vector<float> pressX;  // one press a frame, at (x, 0, 0); the vertex sits at x = 0
  float maxMove;
  float depth;  // of the vertex after the last frame, along the press
};

class ClassicDepth : public Classic, public ::testing::WithParamInterface<DepthCase> {};

// With R = 0.25 and two columns, a press at x = +0.1 reads column 0 for the vertex, at -0.1
// column 1. Cells: 255 gives +0.2 (deep 0.4), 0 gives -0.2, 128 gives 0.2 / 255.
TEST_P(ClassicDepth, MovesTheVertexAlongThePressTowardsTheCell) {
  const DepthCase& c = GetParam();
  Squeezer& s = StripToy({0}, c.red);
  s.pressureRadius = 0.25f;
  s.pressureSpeed = c.speed;
  s.maxMoveDistance = c.maxMove;
  Frame();
  for (const float x : c.pressX) {
    s.AddPressure({x, 0, 0}, kInto);
    Frame();
  }
  EXPECT_NEAR(Depth(s, 0), c.depth, 1e-6f);
  EXPECT_EQ(s.Vertices()[0].current.x, 0.0f) << "only along the press";
}

const float kGrey = (128 / 255.0f - 0.5f) * 0.4f;
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassicDepth,
    ::testing::Values(
        DepthCase{"HalfWayIntoAWhiteCell", {{255, 255}}, 4, {0.1f}, 10, 0.1f},
        DepthCase{"OutOfABlackCell", {{0, 0}}, 4, {0.1f}, 10, -0.1f},
        DepthCase{"OvershootsWhenSpeedTimesFrameIsAboveOne", {{255, 255}}, 12, {0.1f}, 10, 0.3f},
        DepthCase{"MidGreyDrawsBackToTheRestDepth", {{255, 128}}, 4, {0.1f, -0.1f}, 10,
                  0.1f + (kGrey - 0.1f) * 0.5f},
        DepthCase{"MidGreyMakesNoDent", {{128, 128}}, 4, {0.1f, 0.1f, 0.1f}, 10,
                  kGrey * (1 - 0.125f)},
        DepthCase{"LimitedToMaxMoveDistance", {{255, 255}}, 12, {0.1f}, 0.25f, 0.25f},
        DepthCase{"ExactlyAtTheLimitStays", {{255, 255}}, 4, {0.1f}, 0.1f, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Classic, AFifthPressInOneFrameIsDropped) {
  Squeezer& s = StripToy({0, 1, 2, 3, 4});
  s.pressureRadius = 0.25f;
  s.pressureSpeed = 4;
  Frame();
  for (float x = 0; x < 5; ++x) s.AddPressure({x, 0, 0}, kInto);
  EXPECT_EQ(s.PressureIndex(), 4);
  Frame();
  EXPECT_EQ(s.PressureIndex(), 0) << "the frame's presses are consumed";
  for (int v = 0; v < 4; ++v) EXPECT_FLOAT_EQ(Depth(s, v), 0.1f) << v;
  EXPECT_EQ(Depth(s, 4), 0.0f);
}

// Presses on one vertex apply one after another, in call order: each starts where the last left
// the vertex, so a white then a black cell differs from a black then a white one.
TEST_F(Classic, PressesOnOneVertexApplyInCallOrder) {
  Squeezer& s = StripToy({0}, {{255, 0}});
  s.pressureRadius = 0.25f;
  s.pressureSpeed = 4;
  Frame();
  s.AddPressure({0.1f, 0, 0}, kInto);   // white: 0 -> 0.1
  s.AddPressure({-0.1f, 0, 0}, kInto);  // black: 0.1 -> -0.05
  Frame();
  EXPECT_FLOAT_EQ(Depth(s, 0), -0.05f);
}

struct FacingCase {
  Vec3 normal;
  bool pressed;
};
class ClassicFacing : public Classic, public ::testing::WithParamInterface<FacingCase> {};

// Before the first mesh update the mesh's own normals decide.
TEST_P(ClassicFacing, OnlyVerticesFacingThePressAreMoved) {
  sq::MeshData mesh = Strip({0});
  mesh.normals[0] = GetParam().normal;
  Squeezer& s = MakeToy(mesh, RedTexture({{255}}));
  s.pressureSpeed = 4;
  s.AddPressure({0, 0, 0}, kInto);
  Frame();
  EXPECT_EQ(Depth(s, 0) != 0.0f, GetParam().pressed);
}

INSTANTIATE_TEST_SUITE_P(Normals, ClassicFacing,
                         ::testing::Values(FacingCase{{0, 0, -1}, true},
                                           FacingCase{{1, 0, 0}, true},   // exactly perpendicular
                                           FacingCase{{0, 1, 0}, true},
                                           FacingCase{{1, 0, 1e-4f}, false},
                                           FacingCase{{0, 0, 1}, false}));

TEST_F(Classic, TheRadiusIsInclusiveAndTheEdgeCellIsClampedIntoTheGrid) {
  // The vertex at exactly R reads column W (one past the end), clamped to the last column.
  Squeezer& s = StripToy({-0.25f, 0, 0.25f, 0.2501f}, {{0, 128, 255}});
  s.pressureRadius = 0.25f;
  s.pressureSpeed = 4;
  Frame();
  s.AddPressure({0, 0, 0}, kInto);
  Frame();
  EXPECT_FLOAT_EQ(Depth(s, 0), -0.1f) << "at -R: the first column, black";
  EXPECT_FLOAT_EQ(Depth(s, 2), 0.1f) << "at +R: the last column, white";
  EXPECT_EQ(Depth(s, 3), 0.0f) << "beyond R";
}

// A press on a turned, moved and scaled toy works in its object space.
TEST_F(Classic, PressesAreConvertedIntoObjectSpace) {
  Squeezer& s = StripToy({0});
  s.pressureSpeed = 4;
  sq::Transform& t = s.GetTransform();
  t.SetLocalPosition({5, 0, 0});
  t.SetLocalRotation(sq::Quat::Euler({0, 90, 0}));  // object +z is world +x
  t.SetLocalScale({2, 2, 2});
  Frame();
  s.AddPressure(t.TransformPoint({0, 0, 0}), t.TransformDirection(kInto));
  Frame();
  EXPECT_NEAR(Depth(s, 0), 0.1f, 1e-6f);
}

TEST_F(Classic, TheRelaxationCarriesAPressToTheNeighbours) {
  Squeezer& s = StripToy({0, 0.5f, 1.0f});
  s.pressureRadius = 0.25f;
  s.pressureSpeed = 4;
  s.toNeighborVertexElasity = 4;  // half of the neighbour's lead a frame
  Frame();
  s.AddPressure({0, 0, 0}, kInto);
  Frame();
  // Vertex 0 alone is pressed, to 0.1; its neighbour 1 follows by half of its lead, then 2 by
  // half of 1's.
  EXPECT_FLOAT_EQ(Depth(s, 0), 0.1f);
  EXPECT_FLOAT_EQ(Depth(s, 1), 0.05f);
  EXPECT_FLOAT_EQ(Depth(s, 2), 0.025f);
  s.AddPressure({5, 0, 0}, kInto);  // presses nothing: the relaxation has no start
  Frame();
  EXPECT_FLOAT_EQ(Depth(s, 2), 0.025f);
}

// ---- Marks -------------------------------------------------------------------------------------

struct FadeCase {
  const char* name;
  float appear, disappear;
  int removeAfter;  // frames after AddDecal; -1: never
  std::vector<float> powers;  // right after AddDecal, then after each frame
  bool listedAtEnd;
};
class ClassicFade : public Classic, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(ClassicFade, FollowsTheFadeTimes) {
  const FadeCase& c = GetParam();
  Squeezer& s = StripToy({0});
  s.decalAppearTime = c.appear;
  s.decalDisappearTime = c.disappear;
  s.decalMaxAlpha = 0.5f;
  Frame();
  auto decal = std::make_shared<const Decal>(Decal{{0, 0, 0}, {0, 0, -1}});
  s.AddDecal(decal);
  ASSERT_EQ(s.Decals().size(), 1u);
  const auto record = s.Decals().front();
  std::vector<float> powers{record->power};
  for (std::size_t f = 1; f < c.powers.size(); ++f) {
    if (static_cast<int>(f) - 1 == c.removeAfter) {
      s.RemoveDecal(decal);
      powers.back() = record->power;  // the fade-out's first step runs at once
      EXPECT_FALSE(record->fadeIn) << "the fade-in is stopped";
    }
    Frame();
    powers.push_back(record->power);
  }
  EXPECT_EQ(powers, c.powers);
  EXPECT_EQ(!s.Decals().empty(), c.listedAtEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassicFade,
    ::testing::Values(
        FadeCase{"FadesInLinearly", 0.5f, 0.5f, -1, {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.5f}, true},
        FadeCase{"NoAppearTimeIsFullAtOnce", 0, 0.5f, -1, {0.5f, 0.5f}, true},
        FadeCase{"FadesOutFromFullAndIsDropped", 0, 0.25f, 0, {0.5f, 0.25f, 0.25f}, false},
        // Removed at 0.25 of 0.5: a fade-out of half its time, from the strength reached.
        FadeCase{"RemovedDuringTheFadeIn", 0.5f, 0.5f, 2, {0, 0.125f, 0.25f, 0.125f, 0.125f},
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Classic, RemoveFindsTheRecordByIdentityAndMarksAreDrawnEveryFrame) {
  Squeezer& s = StripToy({0});
  s.decalAppearTime = 0;
  s.GetTransform().SetLocalPosition({1, 2, 3});
  Frame();
  auto decal = std::make_shared<const Decal>(Decal{{1, 2, 2}, {0, 0, -1}});
  s.AddDecal(decal);
  EXPECT_EQ(s.Decals().front()->position, (Vec3{0, 0, -1})) << "object space";
  s.RemoveDecal(std::make_shared<const Decal>(*decal));  // equal, but another mark
  s.RemoveDecal(nullptr);
  sq::Graphics::ClearQueue();
  Frame();
  ASSERT_EQ(s.Decals().size(), 1u);
  const auto draws = sq::Graphics::TakeQueue();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].material->GetFloat("_DecalPower", -1), 1.0f);
  EXPECT_EQ(draws[0].material->GetVector("_MousePosition").z, -1.0f);
  // Two removes: two fade-outs on one record; the first to end drops it.
  s.RemoveDecal(decal);
  s.RemoveDecal(decal);
  for (int f = 0; f < 5; ++f) Frame();
  EXPECT_TRUE(s.Decals().empty());
}

// ---- Sound -------------------------------------------------------------------------------------

struct PanCase {
  float x, power, pan;
};
class ClassicPan : public Classic, public ::testing::WithParamInterface<PanCase> {};

TEST_P(ClassicPan, PansByTheScreenX) {
  Squeezer& s = StripToy({0});
  const sq::ClipPtr clip =
      sq::MakeAudioClip("squish", std::vector<float>(4800, 0.1f), 1, 48000).clip;
  s.soundPrefab = sq::AssetRef<sq::Template>(
      "", std::make_shared<sq::CodeTemplate>("Sound", [clip](sq::SceneObject& root) {
        root.AddComponent<sq::AudioSource>(sq::AudioSourceSettings{.clip = clip});
      }));
  s.soundStereoPower = GetParam().power;
  Frame();
  s.AddSoundAtScreenPosition({GetParam().x, 100});
  auto& device = static_cast<sq::NullAudioDevice&>(audio_->Device());
  ASSERT_EQ(device.Played().size(), 1u);
  EXPECT_FLOAT_EQ(device.Played()[0].params.pan, GetParam().pan);
  EXPECT_EQ(device.Played()[0].clip, clip);
  const std::size_t objects = world_.CurrentScene().ObjectCount();
  for (int f = 0; f < 2; ++f) Frame();  // the clip is 0.1 s long
  EXPECT_LT(world_.CurrentScene().ObjectCount(), objects) << "the copy is gone";
}

// The camera renders 1000 pixels wide.
INSTANTIATE_TEST_SUITE_P(Pans, ClassicPan,
                         ::testing::Values(PanCase{0, 1, -0.5f}, PanCase{500, 1, 0},
                                           PanCase{1000, 1, 0.5f}, PanCase{250, 3, -0.75f},
                                           PanCase{750, 2, 0.5f}));

}  // namespace
