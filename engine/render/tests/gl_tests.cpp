// Real pixels from the OpenGL backend in a headless (offscreen) window.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "engine/log/log.h"
#include "engine/meshio/meshio.h"
#include "engine/render/bloom.h"
#include "engine/render/camera.h"
#include "engine/render/detail/builtin_shaders.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/overlay.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"

namespace sq {
namespace {

// Draws small scenes through the OpenGL backend into a 160 by 120 offscreen window, reads the
// frame back and compares chosen pixels with colours worked out beforehand. The fixture opens the
// window, then the device, then the renderer, and skips the test where no usable context exists.
// Tests fill the world with objects, which stay from frame to frame, or queue meshes with
// Graphics::DrawMesh, which last one frame; Frame() then steps the world and returns the image.
// Image rows count from the top, while screen points count from the bottom.
constexpr int kW = 160;
constexpr int kH = 120;
constexpr Color4 kClear{0.2f, 0.4f, 0.6f, 1.0f};

// The Rec. 709 weights add up to 1, so white gives 1 and kClear about 0.37.
float Luma(Color4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// Alpha is not compared. The usual tolerance of 1.5 / 255 allows a channel to be one 8-bit step
// off through rounding.
void ExpectColor(Color4 got, Color4 want, float tol, const char* where) {
  EXPECT_NEAR(got.r, want.r, tol) << where << " " << got;
  EXPECT_NEAR(got.g, want.g, tol) << where << " " << got;
  EXPECT_NEAR(got.b, want.b, tol) << where << " " << got;
}

class GlFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is static and shared by all tests, so draws left by an earlier one would show up
    // in this one's first frame.
    Graphics::ClearQueue();
    window_ = Window::Open({.title = "render_tests", .width = kW, .height = kH, .headless = true, .highDpi = false});
    // GTEST_SKIP returns from SetUp, so the device is never created from a null window. TearDown
    // still runs, and resetting empty pointers does nothing.
    if (!window_) GTEST_SKIP() << "No offscreen OpenGL context on this machine (SDL offscreen + EGL)";
    device_ = CreateGlDevice(*window_);
    if (!device_) GTEST_SKIP() << "OpenGL 3.3 core is not usable on this machine";
    renderer_ = std::make_unique<Renderer>(world_, *device_, window_.get());
    // The tests derive their pixel positions from kW and kH, so a target of another size would
    // make them meaningless.
    ASSERT_EQ(renderer_->ScreenWidth(), kW);
  }
  void TearDown() override {
    // Reverse order of creation: the renderer uses the device, and the device needs the window's
    // context to delete its GL objects. The world goes last, with the fixture, so meshes and
    // materials in it outlive the device.
    renderer_.reset();
    device_.reset();
    window_.reset();
    Graphics::ClearQueue();
  }

  // From z = -3 with a 60 degree view, the plane z = 0 is about 3.46 units high, so one unit there
  // covers about 35 pixels. The pixel offsets in the tests below rest on this scale.
  Camera& AddCamera(Vec3 pos = {0, 0, -3}) {
    SceneObject& o = world_.CurrentScene().CreateObject("Camera");
    o.GetTransform().SetPosition(pos);
    Camera& c = o.AddComponent<Camera>();
    c.SetMain(true);
    c.backgroundColor = kClear;
    c.fieldOfView = 60;
    return c;
  }
  void AddLight(Vec3 euler = {0, 0, 0}) {
    SceneObject& o = world_.CurrentScene().CreateObject("Light");
    o.GetTransform().SetEulerAngles(euler);  // (0, 0, 0): shining along +z, away from the camera
    o.AddComponent<Light>();
  }
  SceneObject& AddSphere(std::shared_ptr<Material> mat, float radius = 1) {
    SceneObject& o = world_.CurrentScene().CreateObject("Sphere");
    o.AddComponent<MeshFilter>().SetSharedMesh(Mesh::FromData(MakeGeodesicSphere(6, radius), "Sphere"));
    o.AddComponent<MeshRenderer>().SetSharedMaterial(std::move(mat));
    return o;
  }
  Image Frame() {
    world_.Step(1.0 / 60);
    // Size mismatches are reported with EXPECT because gtest's ASSERT macros only work in
    // functions returning void.
    Image img = renderer_->ReadFrame();
    EXPECT_EQ(img.width, kW);
    EXPECT_EQ(img.height, kH);
    return img;
  }

  World world_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(GlFrame, LitSphereAgainstTheClearColour) {
  AddCamera();
  AddLight();
  renderer_->ambientColor = {0.1f, 0.1f, 0.1f, 1};
  auto mat = Material::Create("Squish/Lit");
  mat->SetColor("_Color", {1, 0.5f, 0.25f, 1});
  // No gloss, so that the ambient and N.L terms of the expected colour are all there is.
  mat->SetFloat("_Glossiness", 0);
  AddSphere(mat);
  const Image img = Frame();
  ExpectColor(img.Pixel(0, 0), kClear, 1.5f / 255, "corner");
  ExpectColor(img.Pixel(kW - 1, kH - 1), kClear, 1.5f / 255, "corner");
  // Pixels across the sphere: albedo * (ambient + N.L), with N where the pixel's ray meets it.
  Camera& cam = *Camera::Main(world_.CurrentScene());
  // The unit sphere's outline lies about 36 pixels from the centre, so 33 is still on it and the
  // square root below stays real.
  for (int dx : {0, 12, 24, 33}) {
    // Half a pixel is added because a pixel is sampled at its centre.
    const Ray ray = cam.ScreenPointToRay(Vec2{kW / 2 + dx + 0.5f, kH / 2 + 0.5f});
    // Solves |origin + t * direction| = 1 for a unit direction, which is t^2 + 2bt + |origin|^2 -
    // 1 = 0. The smaller root is the side facing the camera.
    const float b = Dot(ray.origin, ray.direction);
    const float t = -b - std::sqrt(b * b - (ray.origin.SqrMagnitude() - 1));
    // On a unit sphere around the origin the hit point is also the normal.
    const Vec3 n = ray.GetPoint(t).Normalized();
    // The light shines along +z, so the direction towards it is -z. At the centre lit is about
    // 1.1, which is why red is clamped to 1 while green is about 0.55.
    const float lit = 0.1f + std::max(0.0f, Dot(n, Vec3{0, 0, -1}));
    // Image rows run from the top: the centre row is kH / 2 - 1 counted from the top.
    ExpectColor(img.Pixel(kW / 2 + dx, kH / 2 - 1), {std::min(1.0f, lit), 0.5f * lit, 0.25f * lit, 1}, 0.03f,
                "across");
  }
}

// Pixels along a white sphere's outline on the clear colour, in the row through its centre, that
// blend the two (partly covered).
int BlendedOutlinePixels(const Image& img) {
  int blended = 0;
  for (int x = 0; x < kW; ++x) {
    const float l = Luma(img.Pixel(x, kH / 2 - 1));
    // Counts luma between about 0.42 and 0.95, which leaves out both the plain background and full
    // white.
    if (l > Luma(kClear) + 0.05f && l < 0.95f) ++blended;
  }
  return blended;
}

TEST_F(GlFrame, OutlinesAreSmoothWithMultisamplingAndHardWithout) {
  AddCamera();
  // Unlit, so the inside is evenly white; shading would put pixels into the counted range away
  // from the outline.
  auto mat = Material::Create("Squish/Unlit");
  mat->SetColor("_Color", {1, 1, 1, 1});
  AddSphere(mat);
  EXPECT_GT(renderer_->samples, 1) << "multisampled by default";
  EXPECT_GE(BlendedOutlinePixels(Frame()), 2) << "both ends of the row are partly covered";
  renderer_->samples = 1;
  EXPECT_EQ(BlendedOutlinePixels(Frame()), 0) << "one sample: every pixel is in or out";
}

// A camera with a post effect draws its scene into a target of its own before the effect reads
// it; that target is multisampled as the frame is, or every outline behind an effect is hard.
TEST_F(GlFrame, OutlinesAreSmoothThroughAPostEffect) {
  Camera& cam = AddCamera();
  auto mat = Material::Create("Squish/Unlit");
  mat->SetColor("_Color", {1, 1, 1, 1});
  AddSphere(mat);
  Bloom& bloom = cam.Object().AddComponent<Bloom>();
  bloom.amount = 0;  // the effect passes the image through unchanged
  // Sample counts run 4, 1, 4, 1 over the loop, so going back up to multisampling is covered as
  // well.
  for (const CameraClear clear : {CameraClear::Color, CameraClear::Depth}) {
    cam.clear = clear;
    renderer_->samples = 4;
    EXPECT_GE(BlendedOutlinePixels(Frame()), 2) << "clear " << static_cast<int>(clear);
    renderer_->samples = 1;
    EXPECT_EQ(BlendedOutlinePixels(Frame()), 0) << "clear " << static_cast<int>(clear);
  }
}

TEST_F(GlFrame, BackFacesAreCulledAndFrontFacesDrawn) {
  Camera& cam = AddCamera();
  cam.GetTransform().SetPosition({0, 0, 0});  // inside the sphere: only back faces around
  AddLight();
  SceneObject& sphere = AddSphere(Material::Create("Squish/Lit"));
  ExpectColor(Frame().Pixel(kW / 2, kH / 2), kClear, 1.5f / 255, "inside");
  // The camera is still inside the sphere, which must not take part in the squares' frames.
  sphere.SetActive(false);

  // Two squares side by side: the left one wound clockwise as seen (its front), the right one
  // the other way round (its back).
  auto square = [](float x, bool front) {
    auto m = std::make_shared<Mesh>("Square");
    m->SetVertices(std::vector<Vec3>{{x - 0.5f, -0.5f, 3}, {x - 0.5f, 0.5f, 3}, {x + 0.5f, 0.5f, 3}, {x + 0.5f, -0.5f, 3}});
    // The corners go bottom left, top left, top right, bottom right, so 0, 1, 2 runs clockwise for
    // a camera looking along +z. Swapping the last two indices of each triangle reverses it.
    m->SetTriangles(front ? std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3} : std::vector<std::uint32_t>{0, 2, 1, 0, 3, 2});
    m->RecalculateBounds();
    return m;
  };
  const auto left = square(-0.8f, true), right = square(0.8f, false);
  // The camera now sits at the origin, so z = 3 keeps the scale of about 35 pixels a unit: columns
  // 52 and 107.
  const int lx = static_cast<int>(cam.WorldToScreenPoint({-0.8f, 0, 3}).x);
  const int rx = static_cast<int>(cam.WorldToScreenPoint({0.8f, 0, 3}).x);
  struct Case {
    const char* name;
    std::shared_ptr<Material> material;
    Color4 wantRight;
  };
  const Color4 red{1, 0, 0, 1};
  const Case cases[] = {
      {"culled", Material::Create("Squish/Unlit"), kClear},
      {"cull off", std::make_shared<Material>(std::make_shared<Shader>(
                       "NoCull", "#pragma squish cull off\n#pragma squish include unlit_body\n")),
       red},
  };
  for (const Case& c : cases) {
    c.material->SetColor("_Color", red);
    Graphics::DrawMesh(left, Mat4::Identity(), c.material, 0);
    Graphics::DrawMesh(right, Mat4::Identity(), c.material, 0);
    const Image img = Frame();
    // The left square must show in both cases; without it, a draw that failed altogether would
    // look like correct culling.
    ExpectColor(img.Pixel(lx, kH / 2), red, 1.5f / 255, c.name);
    ExpectColor(img.Pixel(rx, kH / 2), c.wantRight, 1.5f / 255, c.name);
  }
}

TEST_F(GlFrame, ImmediateDrawShowsItsMaterialProperties) {
  AddCamera();
  auto quad = std::make_shared<Mesh>("Quad");
  quad->SetVertices(std::vector<Vec3>{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  quad->SetTriangles({0, 1, 2, 0, 2, 3});
  quad->RecalculateBounds();
  auto mat = Material::Create("Squish/Unlit");
  mat->SetColor("_Color", {1, 0, 0, 1});
  Graphics::DrawMesh(quad, Mat4::Identity(), mat, 0);
  ExpectColor(Frame().Pixel(kW / 2, kH / 2), {1, 0, 0, 1}, 1.5f / 255, "red");

  mat->SetColor("_Color", {0, 0, 1, 1});
  // The square now spans x from -0.5 to 1.5, so its left edge moves from about column 45 to column
  // 63 while the centre stays covered.
  Graphics::DrawMesh(quad, Mat4::Translate({0.5f, 0, 0}), mat, 0);
  const Image img = Frame();
  ExpectColor(img.Pixel(kW / 2, kH / 2), {0, 0, 1, 1}, 1.5f / 255, "blue");
  // Moved right by its matrix: the left part of the old square is clear now.
  ExpectColor(img.Pixel(kW / 2 - 35, kH / 2), kClear, 1.5f / 255, "left");

  // Not submitted again: gone the next frame.
  ExpectColor(Frame().Pixel(kW / 2, kH / 2), kClear, 1.5f / 255, "next frame");
}

TEST_F(GlFrame, EachVertexArrayIsUploadedWhenItChangesAndKeptWhenOthersDo) {
  AddCamera();
  auto quad = std::make_shared<Mesh>("Quad");
  quad->MarkDynamic();
  const auto square = [](float x) {
    return std::vector<Vec3>{{x - 0.6f, -0.6f, 0}, {x - 0.6f, 0.6f, 0}, {x + 0.6f, 0.6f, 0}, {x + 0.6f, -0.6f, 0}};
  };
  quad->SetVertices(square(-0.7f));
  quad->SetColors(std::vector<Color4>(4, Color4{1, 0, 0, 1}));
  quad->SetTriangles({0, 1, 2, 0, 2, 3});
  quad->RecalculateBounds();
  SceneObject& o = world_.CurrentScene().CreateObject("Quad");
  o.AddComponent<MeshFilter>().SetSharedMesh(quad);
  o.AddComponent<MeshRenderer>().SetSharedMaterial(Material::Create("Squish/Unlit"));
  // Columns 50 and 110. The square around -0.7 covers only the first and the one around 0.7 only
  // the second, so each position has a pixel that must be clear.
  const int left = kW / 2 - 30, right = kW / 2 + 30;
  ExpectColor(Frame().Pixel(left, kH / 2), {1, 0, 0, 1}, 1.5f / 255, "first upload");

  // The steps run in order on one mesh and each relies on what the previous one left: the
  // colour-only steps expect the square to be still on the right.
  struct Step {
    const char* what;
    std::function<void()> change;
    int at, clearAt;
    Color4 colour;
  } steps[] = {
      {"positions only: the colours stay", [&] { quad->SetVertices(square(0.7f)); }, right, left,
       {1, 0, 0, 1}},
      {"colours only: the positions stay",
       [&] { quad->SetColors(std::vector<Color4>(4, Color4{0, 1, 0, 1})); }, right, left,
       {0, 1, 0, 1}},
      {"colours dropped: white", [&] { quad->SetColors(std::vector<Color4>{}); }, right, left,
       {1, 1, 1, 1}},
      {"both at once", [&] {
         // Both arrays change before the same frame, so neither upload may hide the other.
         quad->SetVertices(square(-0.7f));
         quad->SetColors(std::vector<Color4>(4, Color4{0, 0, 1, 1}));
       }, left, right, {0, 0, 1, 1}},
  };
  for (const Step& step : steps) {
    step.change();
    const Image img = Frame();
    ExpectColor(img.Pixel(step.at, kH / 2), step.colour, 1.5f / 255, step.what);
    // The other side must be clear, which shows that the positions really moved or really stayed.
    ExpectColor(img.Pixel(step.clearAt, kH / 2), kClear, 1.5f / 255, step.what);
  }
}

std::shared_ptr<Material> ToyMaterial() {
  // The shader is read from the source tree at run time; LoadFile gives nullptr when that fails,
  // so the material can end up without a shader.
  return std::make_shared<Material>(Shader::LoadFile(SQUISH_SOURCE_DIR "/assets/shaders/toy.glsl"));
}

// The lit surfaces of the game: the default one and the soft toys'.
const struct {
  const char* name;
  // A function rather than a ready material, so each test gets a fresh one and no shader is loaded
  // before a test asks for it.
  std::shared_ptr<Material> (*make)();
} kLitSurfaces[] = {{"lit", [] { return Material::Create("Squish/Lit"); }}, {"toy", ToyMaterial}};

TEST_F(GlFrame, EmissionSwitchBrightensTheLitSurfaces) {
  AddCamera();
  AddLight({180, 0, 0});  // shining towards the camera: the front is unlit
  renderer_->ambientColor = {0.05f, 0.05f, 0.05f, 1};
  for (const auto& surface : kLitSurfaces) {
    auto mat = surface.make();
    // Stops here when the toy shader could not be loaded, before anything is drawn with it.
    ASSERT_TRUE(mat->GetShader()) << surface.name;
    // Setting the colour alone must add nothing: the first frame still expects only the ambient
    // 0.05.
    mat->SetColor("_EmissionColor", {0, 0.8f, 0, 1});
    SceneObject& s = AddSphere(mat);
    const Color4 off = Frame().Pixel(kW / 2, kH / 2);
    s.GetComponent<MeshRenderer>()->InstanceMaterial()->SetFloat("_UseEmission", 1);
    const Color4 on = Frame().Pixel(kW / 2, kH / 2);
    EXPECT_NEAR(off.g, 0.05f, 0.02f) << surface.name;
    // Ambient 0.05 plus emission 0.8. The emission colour has no red, so that channel must not
    // move.
    EXPECT_NEAR(on.g, 0.85f, 0.02f) << surface.name;
    EXPECT_NEAR(on.r, off.r, 1.5f / 255) << surface.name;
    // Otherwise this sphere would overlap the next surface's, which stands in the same place.
    s.SetActive(false);
  }
}

TEST_F(GlFrame, EachPointLightLightsTheSurfaceNearItInItsColour) {
  Camera& cam = AddCamera();
  // No ambient light, so every colour on the wall comes from a lamp and the dark checks can be
  // near zero.
  renderer_->ambientColor = Color4::Black();
  // No directional light: only the two lamps, left red and right blue, just in front of a wall.
  auto lamp = [&](Vec3 pos, Color4 color) {
    SceneObject& o = world_.CurrentScene().CreateObject("Lamp");
    o.GetTransform().SetPosition(pos);
    Light& l = o.AddComponent<Light>();
    l.kind = LightKind::Point;
    l.color = color;
    // Each lamp is 0.3 from the wall point in front of it but about 2.4 from the other lamp's
    // point, beyond the range, so the colours must not mix.
    l.range = 1.5f;
  };
  lamp({-1.2f, 0, -0.3f}, {1, 0, 0, 1});
  lamp({1.2f, 0, -0.3f}, {0, 0, 1, 1});
  auto wall = std::make_shared<Mesh>("Wall");
  wall->SetVertices(std::vector<Vec3>{{-3, -3, 0}, {-3, 3, 0}, {3, 3, 0}, {3, -3, 0}});
  wall->SetTriangles({0, 1, 2, 0, 2, 3});
  // Lit shaders need normals for N.L; the unlit quads in the other tests go without.
  wall->RecalculateNormals();
  wall->RecalculateBounds();
  auto pixel = [&](const Image& img, Vec3 world) {
    const Vec3 p = cam.WorldToScreenPoint(world);
    // Screen y grows upwards and image rows downwards, so y is flipped: screen y 60 becomes row
    // 59.
    return img.Pixel(static_cast<int>(p.x), kH - 1 - static_cast<int>(p.y));
  };
  for (const auto& surface : kLitSurfaces) {
    auto mat = surface.make();
    mat->SetColor("_RimColor", Color4::Clear());  // the toy's silhouette light is not the lamps'
    Graphics::DrawMesh(wall, Mat4::Identity(), mat, 0);
    const Image img = Frame();
    const Color4 left = pixel(img, {-1.2f, 0, 0}), right = pixel(img, {1.2f, 0, 0});
    // About 2.0 from either lamp, outside both ranges.
    const Color4 far = pixel(img, {0, 1.6f, 0});
    EXPECT_GT(left.r, 0.5f) << surface.name << " " << left;
    EXPECT_LT(left.b, 2.0f / 255) << surface.name << " " << left;
    EXPECT_GT(right.b, 0.5f) << surface.name << " " << right;
    EXPECT_LT(right.r, 2.0f / 255) << surface.name << " " << right;
    EXPECT_LT(std::max({far.r, far.g, far.b}), 2.0f / 255) << surface.name << " " << far;
  }
}

TEST_F(GlFrame, BloomSpreadsBrightPixelsOnlyWhenOn) {
  Camera& cam = AddCamera({0, 0, -6});
  cam.backgroundColor = Color4::Black();
  auto mat = Material::Create("Squish/Unlit");
  mat->SetColor("_Color", {1, 1, 1, 1});
  AddSphere(mat, 0.5f);
  Bloom& bloom = cam.Object().AddComponent<Bloom>();
  // Lies between the white sphere's luma of 1, which must bloom, and the grey of 0.4 used at the
  // end, which must not.
  bloom.threshold = 0.5f;
  bloom.amount = 2.0f;
  bloom.blurAmount = 0.75f;
  // The first frame is the control: the same scene without the effect must be dark where the glow
  // is measured.
  bloom.SetEnabled(false);
  const Image off = Frame();
  bloom.SetEnabled(true);
  const Image on = Frame();
  // Outside the silhouette (radius about 11 pixels here) the glow lights the dark background.
  const int x = kW / 2 + 13, y = kH / 2;
  EXPECT_LT(Luma(off.Pixel(x, y)), 1.0f / 255);
  EXPECT_GT(Luma(on.Pixel(x, y)), 0.04f);
  // Far away it stays dark.
  EXPECT_LT(Luma(on.Pixel(2, 2)), 0.01f);
  // A below-threshold scene does not bloom.
  mat->SetColor("_Color", {0.4f, 0.4f, 0.4f, 1});
  // The sphere shares mat, so the new grey reaches it without being assigned again.
  EXPECT_LT(Luma(Frame().Pixel(x, y)), 1.0f / 255);
}

TEST_F(GlFrame, LineRendererDrawsItsStrip) {
  AddCamera();
  SceneObject& o = world_.CurrentScene().CreateObject("Arc");
  LineRenderer& line = o.AddComponent<LineRenderer>();
  line.SetWidth(0.2f);
  line.SetColor({1, 1, 0, 1});
  // The middle point is raised by a third of a pixel; the strip is about 7 pixels wide, so the
  // centre pixel is still covered.
  const std::vector<Vec3> pts{{-1, 0, 0}, {0, 0.01f, 0}, {1, 0, 0}};
  line.SetPositions(pts);
  Image img = Frame();
  ExpectColor(img.Pixel(kW / 2, kH / 2), {1, 1, 0, 1}, 2.0f / 255, "on the line");
  ExpectColor(img.Pixel(kW / 2, kH / 2 - 20), kClear, 1.5f / 255, "above the line");
  // With no points left, the strip of the last frame must vanish as well.
  line.SetPositionCount(0);
  ExpectColor(Frame().Pixel(kW / 2, kH / 2), kClear, 1.5f / 255, "empty line");
}

class TextOnOverlay : public Component {
 public:
  void OnOverlay(Overlay& overlay) override {
    // Small and in one corner, so a flipped vertical axis would move it to the other end of the
    // image.
    overlay.DrawRect({0, 0, 40, 20}, {0, 1, 0, 1});
    overlay.DrawText(Rect{0, 60, 160, 60}, "WWWW", 40, Color4::White(), TextAnchor::MiddleCenter);
  }
};

TEST_F(GlFrame, OverlayPaintsInTopLeftPixels) {
  // The text needs a font from the system, so the whole test is skipped without one.
  if (!Font::Default()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  Camera& cam = AddCamera();
  cam.backgroundColor = Color4::Black();
  world_.CurrentScene().CreateObject("Hud").AddComponent<TextOnOverlay>();
  const Image img = Frame();
  ExpectColor(img.Pixel(5, 5), {0, 1, 0, 1}, 1.5f / 255, "rect at the top left");
  // Row 115 would be green if y ran from the bottom, since the rectangle is 20 pixels high.
  ExpectColor(img.Pixel(5, kH - 5), Color4::Black(), 1.5f / 255, "bottom left");
  // Counts pixels with red above one half in the text's area. The background is black and the
  // green rectangle has no red, so only white glyphs add to it.
  int lit = 0;
  for (int y = 60; y < 120; ++y)
    for (int x = 0; x < 160; ++x) lit += img.Pixel(x, y).r > 0.5f;
  EXPECT_GT(lit, 200);  // the glyphs of "WWWW" at 40 pixels
}

TEST_F(GlFrame, ScreenshotWritesThePixelsOfTheFrame) {
  AddCamera();
  AddLight();
  AddSphere(Material::Create("Squish/Lit"));
  const Image frame = Frame();
  const std::string path = testing::TempDir() + "/render_screenshot.png";
  // A file left by an earlier run could otherwise pass for this one's result.
  std::filesystem::remove(path);
  ASSERT_TRUE(renderer_->SaveScreenshot(path));
  const Image back = Image::LoadPng(path);
  ASSERT_EQ(back.width, kW);
  ASSERT_EQ(back.height, kH);
  // PNG is lossless, so the bytes must match exactly, without a tolerance.
  EXPECT_EQ(back.rgba, frame.rgba);
  // Nothing may be left under the ".part" name beside the finished file.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(GlFrame, TextureSampledWithVZeroAtTheBottom) {
  AddCamera();
  Image img;
  img.width = 1;
  img.height = 2;
  // Rows are stored from the top, so red is the upper one and belongs to v = 1.
  img.rgba = {255, 0, 0, 255, /* bottom row: */ 0, 0, 255, 255};
  auto tex = std::make_shared<Texture>(img, "TwoRows");
  // Linear filtering would blend the two rows across the quad; nearest keeps each half one plain
  // colour.
  tex->SetFilter(TextureFilter::Nearest);
  auto quad = std::make_shared<Mesh>("Quad");
  quad->SetVertices(std::vector<Vec3>{{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
  // v is 0 at the lower corners and 1 at the upper ones, in the order of the vertices above.
  quad->SetUvs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  quad->SetTriangles({0, 1, 2, 0, 2, 3});
  auto mat = Material::Create("Squish/Unlit");
  mat->SetMainTexture(tex);
  Graphics::DrawMesh(quad, Mat4::Identity(), mat, 0);
  const Image out = Frame();
  ExpectColor(out.Pixel(kW / 2, kH / 2 - 20), {1, 0, 0, 1}, 1.5f / 255, "upper half");
  ExpectColor(out.Pixel(kW / 2, kH / 2 + 20), {0, 0, 1, 1}, 1.5f / 255, "lower half");
}

TEST_F(GlFrame, BrokenShaderIsLoggedAndSkipped) {
  AddCamera();
  auto bad = std::make_shared<Material>(std::make_shared<Shader>("Broken", "this is not glsl\n"));
  Graphics::DrawMesh(Mesh::FromData(MakeGeodesicSphere(2), "S"), Mat4::Identity(), bad, 0);
  // Compile errors appear at the first draw, not when the Shader is built, so the capture must be
  // in place before Frame().
  ScopedLogCapture capture;
  ExpectColor(Frame().Pixel(kW / 2, kH / 2), kClear, 1.5f / 255, "nothing drawn");
  bool named = false;
  for (const auto& l : capture.Lines()) named |= l.message.find("Shader 'Broken'") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(GlFrame, GpuCopiesOfDestroyedResourcesAreFreed) {
  AddCamera();
  auto mat = Material::Create("Squish/Unlit");
  Graphics::DrawMesh(Mesh::FromData(MakeGeodesicSphere(1, 0.1f)), Mat4::Identity(), mat, 0);
  // Drawing once first puts the compiled shader into the baseline; otherwise it would count as a
  // leftover below.
  Frame();  // the shader is compiled now, and the mesh is gone again
  const std::size_t base = device_->LiveResources();
  for (int i = 0; i < 50; ++i) {
    auto mesh = Mesh::FromData(MakeGeodesicSphere(1, 0.1f), "Temp");
    auto tex = Texture::Solid({1, 1, 1, 1}, "Temp");
    auto m = mat->Instantiate();
    m->SetMainTexture(tex);
    // mesh, tex and m go out of scope with each pass, so the queue keeps them alive until the
    // frame is drawn.
    Graphics::DrawMesh(mesh, Mat4::Translate({0, 0, static_cast<float>(i)}), m, 0);
  }
  Frame();  // drawn, then the queue lets go of them
  // mat is still in scope, so its shader stays counted while the 50 meshes and textures must be
  // gone.
  EXPECT_EQ(device_->LiveResources(), base);
}

// Every built-in shader body compiles and links as GLSL ES 3.00 too (Mesa's desktop contexts
// accept ES shaders through ARB_ES3_compatibility).
TEST_F(GlFrame, BuiltinShadersCompileAsGlslEs300) {
  // ES 3.00 shaders became part of desktop OpenGL with 4.3, so from there on the extension need
  // not be listed.
  if (!epoxy_has_gl_extension("GL_ARB_ES3_compatibility") && epoxy_gl_version() < 43)
    GTEST_SKIP() << "The context does not accept GLSL ES 3.00";
  for (const auto& b : detail::BuiltinShaders()) {
    const Shader s(std::string(b.file), std::string(b.source));
    GLuint prog = glCreateProgram();
    for (GLenum stage : {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER}) {
      // The version line must come before everything else. The defines pick the stage, since one
      // body holds both.
      const std::string src = std::string("#version 300 es\nprecision highp float;\nprecision highp int;\n") +
                              (stage == GL_VERTEX_SHADER ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n") + s.Body();
      GLuint sh = glCreateShader(stage);
      const char* text = src.c_str();
      glShaderSource(sh, 1, &text, nullptr);
      glCompileShader(sh);
      GLint ok = 0;
      glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
      char log[2048] = {};
      glGetShaderInfoLog(sh, sizeof log, nullptr, log);
      EXPECT_TRUE(ok) << b.file << ": " << log;
      // Attached even if compiling failed; the link then fails too, and the message above gives
      // the reason.
      glAttachShader(prog, sh);
      // An attached shader is only marked for deletion here and goes away with the program.
      glDeleteShader(sh);
    }
    glLinkProgram(prog);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked) << b.file;
    glDeleteProgram(prog);
  }
}

}  // namespace
}  // namespace sq
