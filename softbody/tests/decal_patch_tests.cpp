#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/shader.h"
#include "engine/scene/scene.h"
#include "softbody/decal_drawer.h"

namespace {

using sq::Mat4;
using sq::Vec3;

// The mark's frame at a point of the unit sphere: tangent, bitangent and the outward normal.
Mat4 FrameAt(Vec3 normal) {
  const Vec3 n = normal.Normalized();
  const Vec3 helper = std::abs(n.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  const Vec3 t = sq::Cross(helper, n).Normalized();
  const Vec3 b = sq::Cross(n, t);
  return Mat4::FromRows({t.x, t.y, t.z, 0}, {b.x, b.y, b.z, 0}, {n.x, n.y, n.z, 0}, {0, 0, 0, 1});
}

// What the mark shader shows, worked out on the CPU: whether any sampled point of the triangle
// (a, b, c with normals na, nb, nc) lies inside the mark and faces it.
bool MarkShows(const std::array<Vec3, 3>& p, const std::array<Vec3, 3>& n, Vec3 centre,
               const Mat4& frame, float size, float depth) {
  std::array<Vec3, 3> mark;
  std::array<float, 3> facing;
  for (int i = 0; i < 3; ++i) {
    mark[i] = frame.MultiplyVector(p[i] - centre);
    facing[i] = frame.MultiplyVector(n[i].Normalized()).z;
  }
  constexpr int kSteps = 24;
  for (int i = 0; i <= kSteps; ++i)
    for (int j = 0; i + j <= kSteps; ++j) {
      const float u = static_cast<float>(i) / kSteps, v = static_cast<float>(j) / kSteps;
      const float w = 1.0f - u - v;
      const Vec3 m = mark[0] * u + mark[1] * v + mark[2] * w;
      const float f = facing[0] * u + facing[1] * v + facing[2] * w;
      if (std::abs(m.x) <= 0.5f * size && std::abs(m.y) <= 0.5f * size &&
          std::abs(m.z) < depth * size && f > 0.0f)
        return true;
    }
  return false;
}

class DecalPatches : public ::testing::Test {
 protected:
  static constexpr float kSize = 0.3f;

  void SetUp() override {
    sq::SceneObject& toy = world_.CurrentScene().CreateObject("Toy");
    filter_ = &toy.AddComponent<sq::MeshFilter>();
    filter_->SetSharedMesh(sq::Mesh::FromData(sq::MakeGeodesicSphere(24), "Sphere"));
    drawer_ = &toy.AddComponent<DecalDrawer>();
    drawer_->decalShader = sq::Shader::LoadFile(SQUISH_SOURCE_DIR "/assets/shaders/decal.glsl");
    ASSERT_NE(drawer_->decalShader, nullptr);
    drawer_->SetSize(kSize);
  }
  void TearDown() override { sq::Graphics::ClearQueue(); }

  // Pushes the toy's own copy in by `depth` (fading out over `radius`) around `at`, as a finger
  // does, and sets its normals again.
  void Dent(Vec3 at, float depth, float radius) {
    sq::Mesh& copy = *filter_->InstanceMesh();
    std::vector<Vec3> positions = filter_->SharedMesh()->Vertices();
    for (Vec3& p : positions) {
      const float d = (p - at).Magnitude();
      if (d < radius) p = p - p.Normalized() * (depth * (1.0f - d / radius));
    }
    copy.SetVertices(std::move(positions));
    copy.RecalculateNormals();
  }

  // Submits one mark at `at` (on the unit sphere, toy-local) and returns its draw.
  sq::ImmediateDraw SubmitOne(Vec3 at) {
    drawer_->DrawDecal(at, FrameAt(at), 1.0f);
    drawer_->Submit();
    std::vector<sq::ImmediateDraw> draws = sq::Graphics::TakeQueue();
    EXPECT_EQ(draws.size(), 1u);
    return draws.empty() ? sq::ImmediateDraw{} : draws[0];
  }

  // Every triangle of the drawn toy mesh that shows part of the mark at `at` is in `patch`, with
  // the toy's current corners and normals.
  void ExpectCoversTheMark(const sq::Mesh& patch, Vec3 at) {
    const sq::Mesh& toy = *filter_->DrawnMesh();
    using Key = std::array<float, 9>;
    std::map<Key, std::array<Vec3, 3>> inPatch;
    const auto& pv = patch.Vertices();
    const auto& pn = patch.Normals();
    ASSERT_EQ(pn.size(), pv.size());
    const auto& pt = patch.Triangles();
    for (std::size_t t = 0; t < pt.size(); t += 3) {
      Key k;
      for (int i = 0; i < 3; ++i) {
        const Vec3 p = pv[pt[t + i]];
        k[3 * i] = p.x, k[3 * i + 1] = p.y, k[3 * i + 2] = p.z;
      }
      inPatch[k] = {pn[pt[t]], pn[pt[t + 1]], pn[pt[t + 2]]};
    }
    const auto& tv = toy.Vertices();
    const auto& tn = toy.Normals();
    const auto& tt = toy.Triangles();
    const Mat4 frame = FrameAt(at);
    int shown = 0;
    for (std::size_t t = 0; t < tt.size(); t += 3) {
      const std::array<Vec3, 3> p{tv[tt[t]], tv[tt[t + 1]], tv[tt[t + 2]]};
      const std::array<Vec3, 3> n{tn[tt[t]], tn[tt[t + 1]], tn[tt[t + 2]]};
      if (!MarkShows(p, n, at, frame, kSize, 4.0f)) continue;
      ++shown;
      Key k;
      for (int i = 0; i < 3; ++i) k[3 * i] = p[i].x, k[3 * i + 1] = p[i].y, k[3 * i + 2] = p[i].z;
      const auto it = inPatch.find(k);
      ASSERT_NE(it, inPatch.end()) << "triangle " << t / 3 << " shows the mark";
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(it->second[i].BitEquals(n[i])) << t / 3;
    }
    EXPECT_GT(shown, 10) << "the mark covers some triangles";
  }

  sq::ScopedLogCapture log_;
  sq::World world_;
  sq::MeshFilter* filter_ = nullptr;
  DecalDrawer* drawer_ = nullptr;
};

TEST_F(DecalPatches, AMarkDrawsOnlyThePatchItCovers) {
  struct Case {
    const char* label;
    Vec3 at;
    float dent;  // how far the toy is pushed in under the mark; 0: the toy at rest
  };
  for (const Case& c :
       {Case{"at rest", Vec3{0, 0, -1}, 0.0f}, Case{"on a dent", Vec3{0.6f, 0.0f, -0.8f}, 0.15f},
        Case{"near a pole", Vec3{0.0f, 1.0f, 0.0f}, 0.05f}}) {
    SCOPED_TRACE(c.label);
    if (c.dent > 0.0f) Dent(c.at, c.dent, 0.5f);
    const sq::ImmediateDraw draw = SubmitOne(c.at);
    ASSERT_NE(draw.mesh, nullptr);
    const std::size_t toyTriangles = filter_->DrawnMesh()->IndexCount() / 3;
    EXPECT_NE(draw.mesh, filter_->DrawnMesh());
    EXPECT_LT(draw.mesh->IndexCount() / 3, toyTriangles / 10);
    EXPECT_EQ(draw.mesh->GetBounds(), filter_->DrawnMesh()->GetBounds())
        << "the whole toy's bounds keep the transparent draw order";
    ExpectCoversTheMark(*draw.mesh, c.at);
  }
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(DecalPatches, APatchFollowsTheDentAsItDeepens) {
  const Vec3 at{0, 0, -1};
  SubmitOne(at);
  // Deeper each frame than any margin the first patch was cut with.
  for (float depth : {0.05f, 0.2f, 0.45f}) {
    SCOPED_TRACE(depth);
    Dent(at, depth, 0.6f);
    const sq::ImmediateDraw draw = SubmitOne(at);
    ASSERT_NE(draw.mesh, nullptr);
    ExpectCoversTheMark(*draw.mesh, at);
  }
  EXPECT_EQ(drawer_->PatchCount(), 1u) << "one patch for the one mark";
}

TEST_F(DecalPatches, PatchesAreKeptWhileRequestedAndDroppedAfterwards) {
  const Vec3 a{0, 0, -1}, b{1, 0, 0};
  const auto first = SubmitOne(a).mesh;
  EXPECT_EQ(SubmitOne(a).mesh, first) << "the same mark reuses its patch";
  SubmitOne(b);
  EXPECT_EQ(drawer_->PatchCount(), 2u);
  for (std::int64_t f = 0; f < DecalDrawer::kPatchFrames; ++f) SubmitOne(b);
  EXPECT_EQ(drawer_->PatchCount(), 1u) << "the mark at a is no longer drawn";
  for (std::int64_t f = 0; f <= DecalDrawer::kPatchFrames; ++f) drawer_->Submit();
  EXPECT_EQ(drawer_->PatchCount(), 0u);
}

TEST_F(DecalPatches, ADrawerWithItsOwnMeshDrawsItWhole) {
  drawer_->mesh = sq::Mesh::FromData(sq::MakeGeodesicSphere(2));
  EXPECT_EQ(SubmitOne({0, 0, -1}).mesh, drawer_->mesh);
  EXPECT_EQ(drawer_->PatchCount(), 0u);
}

}  // namespace
