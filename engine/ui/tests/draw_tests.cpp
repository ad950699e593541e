// Drawing: order and colours through the painter and the null device, camera canvases as
// immediate draws, and real pixels of a small panel from the offscreen OpenGL backend.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/meshio/meshio.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer.h"
#include "engine/render/camera.h"
#include "engine/render/gl/gl_device.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/null/null_device.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace sq {
namespace {

constexpr Color4 kRed{1, 0, 0, 1};
constexpr Color4 kGreen{0, 1, 0, 1};
constexpr Color4 kBlue{0, 0, 1, 1};

// The anchors sit at the parent's centre and the pivot keeps its central default, so position is
// the offset between the two centres. On a 400 x 200 canvas, (-50, 0) with size (100, 100) spans
// (100, 50) to (200, 150). The scene owns the object.
SceneObject& AddPanel(Scene& scene, SceneObject* parent, const std::string& name, Vec2 position,
                      Vec2 size, Color4 color) {
  SceneObject& o = scene.CreateObject(name, parent);
  o.AddComponent<RectTransform>().SetAnchored({0.5f, 0.5f}, position, size);
  o.AddComponent<UiImage>().color = color;
  return o;
}

// The colours of the painted quads, in painting order.
std::vector<Color4> QuadColors(const Painter2D& p) {
  std::vector<Color4> out;
  // A quad is four vertices in a row and the first one's colour stands for all of it, hence the
  // stride of 4: eight vertices give two colours, and an empty painter gives an empty list.
  for (std::size_t i = 0; i < p.Vertices().size(); i += 4) out.push_back(p.Vertices()[i].color);
  return out;
}

// Runs the UI against a device that records draws instead of showing them. Members are destroyed
// in reverse order, so ui goes before the renderer, and the renderer before the device and the
// world it refers to.
class Draw : public ::testing::Test {
 protected:
  Draw() {
    renderer.SetScreenSize(400, 200);
    // Built in the body, after the renderer exists, and held by pointer so that a test can destroy
    // it halfway and see what the renderer does alone.
    ui = std::make_unique<UiSystem>(world);
    canvas = &CreateCanvas(world.CurrentScene());
  }
  // The draw queue is reached through a static call and outlives the fixture, so draws left over
  // from one test could otherwise turn up in the next.
  ~Draw() override { Graphics::ClearQueue(); }
  // Calls the UI directly, without a world step or the renderer, so a change to the scene shows at
  // the next call. The painter is kept in last for tests that also need vertex positions.
  std::vector<Color4> Paint() {
    Painter2D p(400, 200);
    ui->PaintOverlay(p);
    last = p;
    return QuadColors(p);
  }

  World world;
  NullDevice device;
  Renderer renderer{world, device};
  std::unique_ptr<UiSystem> ui;
  SceneObject* canvas = nullptr;
  Painter2D last{400, 200};
};

TEST_F(Draw, ParentsComeBeforeChildrenAndLaterSiblingsAfterEarlierOnes) {
  Scene& s = world.CurrentScene();
  SceneObject& panel = AddPanel(s, canvas, "Panel", {0, 0}, {300, 150}, kRed);
  SceneObject& a = AddPanel(s, &panel, "A", {-50, 0}, {100, 100}, kGreen);
  SceneObject& b = AddPanel(s, &panel, "B", {50, 0}, {100, 100}, kBlue);
  EXPECT_EQ(Paint(), (std::vector<Color4>{kRed, kGreen, kBlue}));
  b.SetAsFirstSibling();
  EXPECT_EQ(Paint(), (std::vector<Color4>{kRed, kBlue, kGreen}));
  // Inactive objects, disabled graphics and fully transparent ones are not drawn.
  a.SetActive(false);
  EXPECT_EQ(Paint(), (std::vector<Color4>{kRed, kBlue}));
  b.GetComponent<UiImage>()->SetEnabled(false);
  panel.GetComponent<UiImage>()->color.a = 0;
  EXPECT_TRUE(Paint().empty());
}

TEST_F(Draw, CanvasesDrawInSortingOrderAndCreationOrder) {
  Scene& s = world.CurrentScene();
  AddPanel(s, canvas, "First", {0, 0}, {10, 10}, kRed);
  SceneObject& second = CreateCanvas(s, "Second");
  AddPanel(s, &second, "Second", {0, 0}, {10, 10}, kGreen);
  EXPECT_EQ(Paint(), (std::vector<Color4>{kRed, kGreen}));
  // A lower order is painted first and outweighs creation order, which decided above while both
  // canvases had the same default.
  second.GetComponent<Canvas>()->sortingOrder = -5;
  EXPECT_EQ(Paint(), (std::vector<Color4>{kGreen, kRed}));
}

TEST_F(Draw, QuadsArePaintedInPixelsFromTheTopWithTintAndGroupAlpha) {
  Scene& s = world.CurrentScene();
  SceneObject& box = AddPanel(s, canvas, "Box", {0, 0}, {100, 50}, {0.5f, 1, 1, 0.8f});
  // Anchor and pivot move to the top left, replacing the centred placement from AddPanel. Layout
  // has y up, so -20 means 20 pixels down from the top edge.
  box.GetComponent<RectTransform>()->SetAnchored({0, 1}, {10, -20}, {100, 50}, {0, 1});
  box.GetComponent<UiImage>()->SetTint({0.5f, 0.5f, 0.5f, 1});
  // The group scales alpha alone. Colour times tint gives red 0.5 * 0.5 = 0.25 and green 1 * 0.5 =
  // 0.5, while alpha becomes 0.8 * 1 * 0.5 = 0.4.
  canvas->AddComponent<CanvasGroup>().alpha = 0.5f;
  const std::vector<Color4> colors = Paint();
  ASSERT_EQ(colors.size(), 1u);
  EXPECT_FLOAT_EQ(colors[0].r, 0.25f);
  EXPECT_FLOAT_EQ(colors[0].g, 0.5f);
  EXPECT_FLOAT_EQ(colors[0].a, 0.4f);
  // Top-left corner 10 px from the left and 20 px from the top, y down in the painter.
  EXPECT_EQ(last.Vertices()[0].position, (Vec2{10, 20}));
  EXPECT_EQ(last.Vertices()[2].position, (Vec2{110, 70}));
}

TEST_F(Draw, TheRendererPaintsOverlayCanvasesInItsUiPass) {
  AddPanel(world.CurrentScene(), canvas, "Box", {0, 0}, {100, 50}, kRed);
  world.Step(1.0 / 60);
  int uiDraws = 0;
  for (const RecordedDraw& d : device.DrawsOfFrame(0))
    if (d.shaderName == "Squish/Sprite" && d.vertexCount == 4) ++uiDraws;
  EXPECT_EQ(uiDraws, 1);
  // Without the UI system nothing of the canvas is drawn.
  ui.reset();
  world.Step(1.0 / 60);
  for (const RecordedDraw& d : device.DrawsOfFrame(1)) EXPECT_NE(d.shaderName, "Squish/Sprite");
}

TEST_F(Draw, ACameraCanvasIsAPlaneInFrontOfItsCameraThatNearerCollidersBeat) {
  Scene& s = world.CurrentScene();
  SceneObject& camObject = s.CreateObject("Camera");
  Camera& cam = camObject.AddComponent<Camera>();
  cam.SetMain(true);
  Canvas& c = *canvas->GetComponent<Canvas>();
  c.renderMode = CanvasRenderMode::ScreenCamera;
  c.worldCamera = &cam;
  c.planeDistance = 50;
  SceneObject& background = s.CreateObject("Background", canvas);
  background.AddComponent<RectTransform>().SetStretch();
  background.AddComponent<UiImage>().color = kBlue;

  // Drawn by the camera as an immediate draw on the plane, not in the UI pass.
  EXPECT_TRUE(Paint().empty());
  world.Step(1.0 / 60);
  const std::vector<RecordedDraw> draws = device.DrawsOfFrame(0);
  const RecordedDraw* plane = nullptr;
  for (const RecordedDraw& d : draws)
    if (d.shaderName == "Squish/WorldUI") plane = &d;
  ASSERT_NE(plane, nullptr);
  EXPECT_TRUE(plane->material.GetShader()->State().depthTest);
  const Bounds b = plane->mesh->GetBounds();
  EXPECT_NEAR(b.center.z, 50, 1e-2f);
  // It fills the camera's view at that distance: 60 degrees of field of view vertically.
  EXPECT_NEAR(b.extents.y, 50 * std::tan(30 * kDeg2Rad), 1e-2f);
  // The screen is 400 x 200, so the plane is twice as wide as it is high: half extents of about
  // 57.74 and 28.87.
  EXPECT_NEAR(b.extents.x, b.extents.y * 2, 1e-2f);

  // Pointer: the plane is 50 units away along the ray from the near plane.
  const auto hit = ui->Raycast({200, 100});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 50 - cam.nearClipPlane, 1e-3f);
  Input input;
  input.Install(world);
  PointerDispatcher dispatcher;
  dispatcher.Install(world);
  dispatcher.SetRayProvider([&](Vec2 p) { return std::optional<Ray>(cam.ScreenPointToRay(p)); });
  // This dispatcher did not exist when the fixture built the UI, so the two are joined by hand.
  ui->AttachDispatcher(dispatcher);
  struct Pressed : Component, PointerPressHandler {
    int presses = 0;
    void OnPointerPress(const PointerEvent&) override { ++presses; }
  };
  Pressed& onCanvas = background.AddComponent<Pressed>();
  SceneObject& toy = s.CreateObject("Toy");
  // A ray through the screen's centre runs along z and meets the toy near 10, well before the
  // plane at 50. Through (20, 20) it passes about (-10.4, -4.6) at that depth, far from the toy.
  toy.GetTransform().SetPosition({0, 0, 10});
  toy.AddComponent<SphereCollider>();
  Pressed& onToy = toy.AddComponent<Pressed>();
  // Down and up get a step each, since touches are delivered while the world steps. The total must
  // still be 1: a release is not a second press.
  input.TouchDown(0, {200, 100});
  world.Step(1.0 / 60);
  input.TouchUp(0, {200, 100});
  world.Step(1.0 / 60);
  EXPECT_EQ(onToy.presses, 1);
  EXPECT_EQ(onCanvas.presses, 0);
  // Beside the toy the background takes the pointer.
  input.TouchDown(0, {20, 20});
  world.Step(1.0 / 60);
  EXPECT_EQ(onCanvas.presses, 1);
  // The dispatcher is a local and dies before the fixture's ui, so the link is cut while both
  // still exist.
  ui->DetachDispatcher();
}

TEST(UiLifetime, TheUiSystemMayOutliveTheWorldsRendererAndDispatcher) {
  struct Pressed : Component, PointerPressHandler {
    int presses = 0;
    void OnPointerPress(const PointerEvent&) override { ++presses; }
  };
  World world;
  NullDevice device;
  Input input;
  input.Install(world);
  input.SetScreenSize(400, 200);
  // Each successor is built in its predecessor's storage, so it has the same address.
  std::optional<Renderer> renderer;
  std::optional<PointerDispatcher> dispatcher;
  renderer.emplace(world, device);
  dispatcher.emplace().Install(world);
  auto ui = std::make_unique<UiSystem>(world);
  Scene& s = world.CurrentScene();
  SceneObject& panel = AddPanel(s, &CreateCanvas(s), "Panel", {0, 0}, {400, 200}, kRed);
  renderer.reset();
  dispatcher.reset();
  input.TouchDown(0, {200, 100});
  world.Step(1.0 / 60);  // the UI's frame hooks run without either
  input.TouchUp(0, {200, 100});
  world.Step(1.0 / 60);
  EXPECT_TRUE(ui->Raycast({200, 100})) << "hit tests still work";

  // The next renderer and dispatcher are not the UI's: its destructor leaves a pass and a
  // raycaster that others gave them in place.
  renderer.emplace(world, device).SetScreenSize(400, 200);
  int painted = 0;
  renderer->AddUiPass([&](Painter2D&) { ++painted; });
  dispatcher.emplace().Install(world);
  // Answers with the panel at distance 0 for any position, so the press below depends on this
  // raycaster still being set, not on the UI's own hit test.
  dispatcher->SetUiRaycaster(
      [&](Vec2) { return std::optional<UiPointerTarget>(UiPointerTarget{&panel, 0}); });
  Pressed& onPanel = panel.AddComponent<Pressed>();
  // Destroyed only now, with the successors already at the old addresses. A destructor that
  // compared addresses alone would take them for its own and clear the pass and the raycaster.
  ui.reset();
  input.TouchDown(0, {200, 100});
  world.Step(1.0 / 60);
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(onPanel.presses, 1) << "the dispatcher kept its raycaster";
}

TEST_F(Draw, ACameraCanvasWhoseCameraIsOffIsDrawnAsAnOverlay) {
  SceneObject& camObject = world.CurrentScene().CreateObject("Camera");
  Camera& cam = camObject.AddComponent<Camera>();
  Canvas& c = *canvas->GetComponent<Canvas>();
  c.renderMode = CanvasRenderMode::ScreenCamera;
  c.worldCamera = &cam;
  AddPanel(world.CurrentScene(), canvas, "Box", {0, 0}, {10, 10}, kRed);
  EXPECT_TRUE(Paint().empty());
  cam.SetEnabled(false);
  EXPECT_EQ(Paint(), (std::vector<Color4>{kRed}));
  // Turned on again so that the inactive object alone accounts for the last result.
  cam.SetEnabled(true);
  camObject.SetActive(false);
  EXPECT_EQ(Paint(), (std::vector<Color4>{kRed}));
}

// ---- Real pixels --------------------------------------------------------------------------------

constexpr int kW = 240;
constexpr int kH = 160;

// The pointers can still be null when set-up skips for lack of a context. GoogleTest then passes
// over the test body but still calls TearDown, where resetting a null pointer does nothing.
class GlPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    Graphics::ClearQueue();
    window_ = Window::Open(
        {.title = "ui_tests", .width = kW, .height = kH, .headless = true, .highDpi = false});
    if (!window_)
      GTEST_SKIP() << "No offscreen OpenGL context on this machine (SDL offscreen + EGL)";
    device_ = CreateGlDevice(*window_);
    if (!device_) GTEST_SKIP() << "OpenGL 3.3 core is not usable on this machine";
    renderer_ = std::make_unique<Renderer>(world_, *device_, window_.get());
    input_.Install(world_);
    input_.SetScreenSize(kW, kH);
    dispatcher_.Install(world_);
    ui_ = std::make_unique<UiSystem>(world_);

    // A grey panel with a title, and a button with a label below it.
    Scene& s = world_.CurrentScene();
    SceneObject& canvas = CreateCanvas(s);
    // Centred in 240 x 160, the panel spans (10, 10) to (230, 150) with y up. The sample points
    // and pixel bands in the tests follow from this layout, so moving anything here means
    // recomputing them.
    SceneObject& panel =
        AddPanel(s, &canvas, "Panel", {0, 0}, {220, 140}, {0.85f, 0.85f, 0.88f, 1});
    SceneObject& title = s.CreateObject("Title", &panel);
    // Hung from the panel's top edge: y from 142 down to 102, x from 20 to 220.
    title.AddComponent<RectTransform>().SetAnchored({0.5f, 1}, {0, -8}, {200, 40}, {0.5f, 1});
    Text& t = title.AddComponent<Text>();
    t.text = "Squish";
    t.fontSize = 28;
    t.color = {0.1f, 0.1f, 0.15f, 1};
    t.alignment = TextAnchor::MiddleCenter;
    SceneObject& b = AddPanel(s, &panel, "Button", {0, -30}, {160, 50}, {0.9f, 0.3f, 0.2f, 1});
    button_ = &b.AddComponent<Button>();
    SceneObject& label = s.CreateObject("Label", &b);
    label.AddComponent<RectTransform>().SetStretch();
    Text& l = label.AddComponent<Text>();
    l.text = "Play";
    l.fontSize = 24;
    l.color = Color4::White();
    l.alignment = TextAnchor::MiddleCenter;
  }
  // Users go before what they use: the UI, then the renderer, then the device, and last the window
  // with its context.
  void TearDown() override {
    ui_.reset();
    renderer_.reset();
    device_.reset();
    window_.reset();
    Graphics::ClearQueue();
  }
  // One step handles pending input and draws, so a touch set just before the call is already
  // visible in the returned image.
  Image Frame() {
    world_.Step(1.0 / 60);
    return renderer_->ReadFrame();
  }
  // Pixel at screen point (x, y up).
  static Color4 At(const Image& img, int x, int yUp) { return img.Pixel(x, kH - 1 - yUp); }

  World world_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<Renderer> renderer_;
  Input input_;
  PointerDispatcher dispatcher_;
  std::unique_ptr<UiSystem> ui_;
  Button* button_ = nullptr;
};

void ExpectColor(Color4 got, Color4 want, const char* where) {
  // About 0.0098, or two and a half steps of an 8-bit channel, to absorb rounding. Alpha is not
  // compared.
  constexpr float kTol = 2.5f / 255;
  EXPECT_NEAR(got.r, want.r, kTol) << where << " " << got;
  EXPECT_NEAR(got.g, want.g, kTol) << where << " " << got;
  EXPECT_NEAR(got.b, want.b, kTol) << where << " " << got;
}

TEST_F(GlPanel, AButtonShowsItsColourAndItsPressedTint) {
  Image img = Frame();
  ASSERT_FALSE(img.Empty());
  const std::filesystem::path png = std::filesystem::path(::testing::TempDir()) / "ui_panel.png";
  EXPECT_TRUE(img.SavePng(png));
  std::printf("panel written to %s\n", png.string().c_str());
  // Button: (40, 25) .. (200, 75) in screen pixels (y up); its left end has no label.
  ExpectColor(At(img, 50, 50), {0.9f, 0.3f, 0.2f, 1}, "button");
  ExpectColor(At(img, 5, 155), {0, 0, 0, 1}, "outside the panel");
  ExpectColor(At(img, 20, 100), {0.85f, 0.85f, 0.88f, 1}, "panel");
  input_.TouchDown(0, {50, 50});
  img = Frame();
  // Asserted first, so a touch that missed the button is reported as such and not as a wrong
  // colour.
  ASSERT_TRUE(button_->IsPressed());
  // The pressed tint multiplies the image's colour: 0.9 * 0.78 = 0.702 for red. It is in full
  // effect within the frame of the touch, and gone within the frame of the release.
  ExpectColor(At(img, 50, 50), {0.9f * 0.78f, 0.3f * 0.78f, 0.2f * 0.78f, 1}, "pressed button");
  input_.TouchUp(0, {50, 50});
  img = Frame();
  ExpectColor(At(img, 50, 50), {0.9f, 0.3f, 0.2f, 1}, "released button");
}

TEST_F(GlPanel, TextIsDrawnInsideItsRectangleOnly) {
  const Image img = Frame();
  ASSERT_FALSE(img.Empty());
  // The white label "Play" in the middle of the button: some pixels near white, within the
  // button; the button's ends stay plain.
  int white = 0;
  // Green tells text from button: 1 in the label against 0.3 in the fill, whereas red is 0.9 even
  // without text.
  for (int y = 25; y < 75; ++y)
    for (int x = 40; x < 200; ++x)
      if (At(img, x, y).g > 0.8f) ++white;
  EXPECT_GT(white, 40);
  // A third of the button's 8000 pixels, 2666 in whole numbers; more would mean filled blocks in
  // place of letters.
  EXPECT_LT(white, 160 * 50 / 3);
  for (int y = 30; y < 70; ++y) {
    EXPECT_LT(At(img, 45, y).g, 0.35f);
    EXPECT_LT(At(img, 195, y).g, 0.35f);
  }
  // The dark title above the button: dark pixels in its band, none in the empty band below it.
  int dark = 0;
  for (int y = 112; y < 142; ++y)
    for (int x = 30; x < 210; ++x)
      if (At(img, x, y).r < 0.4f) ++dark;
  EXPECT_GT(dark, 40);
  // Row 90 lies between the button's top at 75 and the title's lower edge at 102.
  for (int x = 20; x < 220; ++x) EXPECT_GT(At(img, x, 90).r, 0.8f) << x;
}

TEST_F(GlPanel, ACameraCanvasIsBehindTheSceneAndOverlaysAreInFront) {
  // A background canvas on the camera's plane 50 units away, a red ball 5 units away, and the
  // panel's overlay canvas moved to the left edge.
  Scene& s = world_.CurrentScene();
  SceneObject& camObject = s.CreateObject("Camera");
  Camera& cam = camObject.AddComponent<Camera>();
  cam.SetMain(true);
  cam.backgroundColor = Color4::Black();
  SceneObject& back = CreateCanvas(s, "Background");
  Canvas& canvas = *back.GetComponent<Canvas>();
  canvas.renderMode = CanvasRenderMode::ScreenCamera;
  canvas.worldCamera = &cam;
  canvas.planeDistance = 50;
  SceneObject& fill = s.CreateObject("Fill", &back);
  fill.AddComponent<RectTransform>().SetStretch();
  fill.AddComponent<UiImage>().color = {0.1f, 0.2f, 0.7f, 1};
  SceneObject& ball = s.CreateObject("Ball");
  ball.GetTransform().SetPosition({0, 0, 5});
  auto red = Material::Create("Squish/Unlit");
  red->SetMainColor({1, 0, 0, 1});
  ball.AddComponent<MeshFilter>().SetSharedMesh(Mesh::FromData(MakeGeodesicSphere(4, 1), "Ball"));
  ball.AddComponent<MeshRenderer>().SetSharedMaterial(red);
  // Shifts the panel to x from -160 to 60. Left where it was, it would cover the ball at the
  // centre; now (20, 100) is still panel, while the centre and the lower right corner are free.
  s.Find("Panel")->GetComponent<RectTransform>()->anchoredPosition = {-170, 0};

  const Image img = Frame();
  ASSERT_FALSE(img.Empty());
  EXPECT_TRUE(img.SavePng(std::filesystem::path(::testing::TempDir()) / "ui_layers.png"));
  ExpectColor(At(img, kW / 2, kH / 2), {1, 0, 0, 1}, "ball in front of the background");
  ExpectColor(At(img, kW - 10, 10), {0.1f, 0.2f, 0.7f, 1}, "background");
  ExpectColor(At(img, 20, 100), {0.85f, 0.85f, 0.88f, 1}, "overlay panel over the background");
}

}  // namespace
}  // namespace sq
