// Camera conversions between world, screen and viewport points, rays, and the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/null/null_device.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace sq {
namespace {

// Converts points between world, screen and viewport space for several camera set-ups and checks
// the results against each other, then against numbers worked out by hand. The parameterized tests
// take position, angles, field of view and projection from a CameraCase, on an 800 by 600 screen.
// The fixture tests build their own cameras, and a renderer only where they need one. Cameras get
// their pixel size from the renderer of their world, so it must exist and have its screen size
// before a conversion is checked.
struct CameraCase {
  const char* name;
  Vec3 position;
  Vec3 euler;
  float fov;
  bool ortho;
  Vec3 world;  // a visible point
};

class CameraConversions : public ::testing::TestWithParam<CameraCase> {
 protected:
  void SetUp() override {
    renderer_ = std::make_unique<Renderer>(world_, device_);
    renderer_->SetScreenSize(800, 600);
    SceneObject& o = world_.CurrentScene().CreateObject("Camera");
    const CameraCase& c = GetParam();
    o.GetTransform().SetPosition(c.position);
    o.GetTransform().SetEulerAngles(c.euler);
    cam_ = &o.AddComponent<Camera>();
    cam_->fieldOfView = c.fov;
    cam_->orthographic = c.ortho;
  }
  World world_;
  NullDevice device_;
  // Declared after world_ and device_, so it is destroyed before the two objects it was built on.
  std::unique_ptr<Renderer> renderer_;
  Camera* cam_ = nullptr;
};

TEST_P(CameraConversions, ScreenPointRoundTripsToTheSameWorldPoint) {
  const Vec3 s = cam_->WorldToScreenPoint(GetParam().world);
  // s.z carries the depth; with x and y alone the point could lie anywhere along a ray.
  const Vec3 back = cam_->ScreenToWorldPoint(s);
  EXPECT_NEAR(back.x, GetParam().world.x, 1e-3f);
  EXPECT_NEAR(back.y, GetParam().world.y, 1e-3f);
  EXPECT_NEAR(back.z, GetParam().world.z, 1e-3f);
}

TEST_P(CameraConversions, DepthIsTheDistanceAlongTheView) {
  const Vec3 p = GetParam().world;
  // Depth is the offset projected on the forward axis, not the straight distance: the first case's
  // point (1, 0.5, 5) has depth 5 but is about 5.12 away.
  const float along = Dot(p - cam_->GetTransform().Position(), cam_->GetTransform().Forward());
  EXPECT_NEAR(cam_->WorldToScreenPoint(p).z, along, 1e-4f);
}

TEST_P(CameraConversions, RayThroughTheScreenPointPassesThroughTheWorldPoint) {
  const Vec3 p = GetParam().world;
  const Vec3 s = cam_->WorldToScreenPoint(p);
  const Ray ray = cam_->ScreenPointToRay(Vec2{s.x, s.y});
  EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
  // The ray starts on the near plane, in front of the camera.
  EXPECT_NEAR(Dot(ray.origin - cam_->GetTransform().Position(), cam_->GetTransform().Forward()),
              cam_->nearClipPlane, 1e-4f);
  // With a unit direction the dot product is the distance along the ray to the point nearest p, so
  // the ray passes through p when GetPoint(t) equals p.
  const float t = Dot(p - ray.origin, ray.direction);
  EXPECT_GT(t, 0.0f);
  EXPECT_LT(Distance(ray.GetPoint(t), p), 1e-3f);
}

TEST_P(CameraConversions, ScreenCentreLiesOnTheViewAxis) {
  // (400, 300) is the middle of the 800 by 600 screen, so there is no sideways offset and the
  // point lies 7 units straight ahead.
  const Vec3 centre = cam_->ScreenToWorldPoint({400, 300, 7});
  const Vec3 expected = cam_->GetTransform().Position() + cam_->GetTransform().Forward() * 7.0f;
  EXPECT_LT(Distance(centre, expected), 1e-4f);
  EXPECT_EQ(cam_->ViewportToWorldPoint({0.5f, 0.5f, 7}), centre);
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, CameraConversions,
    ::testing::Values(
        CameraCase{"AtOriginLookingForward", {0, 0, 0}, {0, 0, 0}, 60, false, {1, 0.5f, 5}},
        CameraCase{"BehindTheToy", {0, 1, -10}, {10, 0, 0}, 40, false, {-0.7f, 0.2f, 0.3f}},
        CameraCase{"TurnedAndRolled", {3, -2, 4}, {20, 135, 15}, 75, false, {0.5f, -2.5f, 1.0f}},
        CameraCase{"WideAndClose", {0, 0, -1}, {0, 0, 0}, 110, false, {2.5f, -1.0f, 1.5f}},
        CameraCase{"Orthographic", {0, 0, -5}, {0, 30, 0}, 60, true, {1, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class CameraFixture : public ::testing::Test {
 protected:
  Camera& MakeCamera(const char* name, bool main) {
    SceneObject& o = world_.CurrentScene().CreateObject(name);
    Camera& c = o.AddComponent<Camera>();
    c.SetMain(main);
    return c;
  }
  World world_;
};

TEST_F(CameraFixture, KnownScreenPositions) {
  NullDevice device;
  Renderer renderer(world_, device);
  renderer.SetScreenSize(1000, 500);
  Camera& cam = MakeCamera("Camera", true);
  cam.fieldOfView = 90;  // tan(45) = 1: at depth d the view is 2d high and 4d wide
  EXPECT_EQ(cam.WorldToScreenPoint({0, 0, 3}), (Vec3{500, 250, 3}));
  EXPECT_EQ(cam.WorldToScreenPoint({0, 3, 3}), (Vec3{500, 500, 3}));   // top edge
  EXPECT_EQ(cam.WorldToScreenPoint({-6, -3, 3}), (Vec3{0, 0, 3}));     // bottom-left corner
  // At depth 3 the half width is 6, so x = 3 is halfway to the right edge: 500 + 250.
  EXPECT_EQ(cam.WorldToScreenPoint({3, 0, 3}), (Vec3{750, 250, 3}));   // x grows to the right
  EXPECT_EQ(cam.ScreenToWorldPoint({1000, 500, 2}), (Vec3{4, 2, 2}));
}

TEST_F(CameraFixture, PixelSizeComesFromTheTargetTextureThenTheRenderer) {
  Camera& cam = MakeCamera("Camera", true);
  EXPECT_EQ(cam.PixelWidth(), 1280);  // no renderer
  // The renderer comes after the camera here, so the first check sees the fallback width and the
  // later ones the renderer's size.
  NullDevice device;
  Renderer renderer(world_, device);
  renderer.SetScreenSize(1080, 1920);
  EXPECT_EQ(cam.PixelWidth(), 1080);
  EXPECT_EQ(cam.PixelHeight(), 1920);
  cam.targetTexture = std::make_shared<RenderTexture>(64, 32);
  EXPECT_EQ(cam.PixelWidth(), 64);
  EXPECT_FLOAT_EQ(cam.Aspect(), 2.0f);
}

TEST_F(CameraFixture, MainIsTheFirstActiveEnabledCameraMarkedMain) {
  EXPECT_EQ(Camera::Main(world_.CurrentScene()), nullptr);
  // Created first but not marked, to show that creation order alone does not make a camera the
  // main one.
  MakeCamera("Side", false);
  Camera& first = MakeCamera("First", true);
  Camera& second = MakeCamera("Second", true);
  EXPECT_EQ(Camera::Main(world_.CurrentScene()), &first);
  first.SetEnabled(false);
  EXPECT_EQ(Camera::Main(world_.CurrentScene()), &second);
  second.Object().SetActive(false);
  EXPECT_EQ(Camera::Main(world_.CurrentScene()), nullptr);
  // second is still on an inactive object, so first is the only candidate again.
  first.SetEnabled(true);
  EXPECT_EQ(Camera::Main(world_.CurrentScene()), &first);
}

}  // namespace
}  // namespace sq
