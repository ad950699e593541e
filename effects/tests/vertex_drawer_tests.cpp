// VertexDrawer: one base draw a frame, one draw per marker added since, each with its own copy
// of the marker material carrying its position, normal and size.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "effects/vertex_drawer.h"
#include "engine/render/graphics.h"
#include "engine/render/shader.h"
#include "engine/scene/scene.h"

namespace {

class Markers : public ::testing::Test {
 protected:
  void SetUp() override {
    sq::Graphics::ClearQueue();
    sq::SceneObject& o = world_.CurrentScene().CreateObject("Markers");
    // Layer 5 is set before the component is added because OnCreate copies the object's layer
    // once; a later change would not reach the draws.
    o.SetLayer(5);
    drawer_ = &o.AddComponent<VertexDrawer>();
    drawer_->mesh = std::make_shared<sq::Mesh>();
    drawer_->initMaterial = sq::Material::Create("Squish/Unlit", "Base");
    drawer_->mat = sq::Material::Create("Squish/Unlit", "Marker");
  }
  void TearDown() override { sq::Graphics::ClearQueue(); }
  // Runs a frame and returns its draws.
  std::vector<sq::ImmediateDraw> Frame() {
    // Drops whatever was queued earlier, so the returned draws come from this one step alone.
    sq::Graphics::ClearQueue();
    world_.Step(1.0 / 60.0);
    return sq::Graphics::TakeQueue();
  }

  sq::World world_;
  VertexDrawer* drawer_ = nullptr;
};

// The first frame's two draws are OnStart's base draw and the one from the LateUpdate hook; later
// frames have only the hook's.
TEST_F(Markers, WithoutMarkersEachFrameDrawsOnlyTheBase) {
  // The first frame adds the draw made before it.
  ASSERT_EQ(Frame().size(), 2u);
  for (int i = 0; i < 3; ++i) {
    const auto draws = Frame();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].material, drawer_->initMaterial);
    EXPECT_EQ(draws[0].mesh, drawer_->mesh);
    EXPECT_EQ(draws[0].layer, 5);
    EXPECT_EQ(draws[0].matrix, sq::Mat4::Identity());
  }
}

TEST_F(Markers, MarkersDrawOnceEachWithTheirOwnPositionNormalAndSize) {
  // Uses up the first frame with its extra base draw, so the next one holds 1 base + 2 markers =
  // 3.
  Frame();
  // SetSize writes to the shared material and AddPressure copies it at once, so the first marker
  // must keep 0.1 after the size becomes 0.25.
  drawer_->SetSize(0.1f);
  drawer_->AddPressure({1, 2, 3}, {0, 0, -1});
  drawer_->SetSize(0.25f);
  drawer_->AddPressure({-1, 0, 0.5f}, {1, 0, 0});
  const auto draws = Frame();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].material, drawer_->initMaterial);
  struct Want {
    sq::Vec4 position, normal;
    float size;
  };
  const Want want[] = {{{1, 2, 3, 0}, {0, 0, -1, 0}, 0.1f}, {{-1, 0, 0.5f, 0}, {1, 0, 0, 0}, 0.25f}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // Draw 0 is the base, so marker i is at i + 1.
    const sq::ImmediateDraw& d = draws[static_cast<std::size_t>(i + 1)];
    ASSERT_NE(d.material, drawer_->mat) << "a copy, not the shared marker material";
    EXPECT_EQ(d.material->GetVector("_Position"), want[i].position);
    EXPECT_EQ(d.material->GetVector("_Normal"), want[i].normal);
    EXPECT_FLOAT_EQ(d.material->GetFloat("_DecalSize"), want[i].size);
    EXPECT_EQ(d.matrix, sq::Mat4::Identity());
    EXPECT_EQ(d.layer, 5);
  }
  EXPECT_NE(draws[1].material, draws[2].material);
  // Draw empties the marker list after queueing it, which leaves the base draw alone.
  EXPECT_EQ(Frame().size(), 1u) << "drawn markers are forgotten";
}

}  // namespace
