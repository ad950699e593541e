#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/pointer.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"

namespace sq {
namespace {

using Trace = std::vector<std::string>;

// Writes "name:event" for every pointer event it gets.
class Recorder : public Component,
                 public PointerPressHandler,
                 public PointerReleaseHandler,
                 public PointerLeaveHandler,
                 public PointerClickHandler,
                 public ColliderPressHandler {
 public:
  Recorder(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  void OnPointerPress(const PointerEvent& e) override { Add("press", e); }
  void OnPointerRelease(const PointerEvent& e) override {
    Add(e.cancelled ? "release(cancelled)" : "release", e);
  }
  void OnPointerLeave(const PointerEvent& e) override { Add("leave", e); }
  void OnPointerClick(const PointerEvent& e) override { Add("click", e); }
  void OnColliderPress(const PointerEvent& e) override { Add("colliderPress", e); }
  PointerEvent last;

 private:
  void Add(const char* what, const PointerEvent& e) {
    trace_.push_back(name_ + ":" + what);
    last = e;
  }
  Trace& trace_;
  std::string name_;
};

// Only a collider-press handler, like a component that reacts to taps on its own collider.
class PressOnly : public Component, public ColliderPressHandler {
 public:
  explicit PressOnly(Trace& trace) : trace_(trace) {}
  void OnColliderPress(const PointerEvent&) override {
    trace_.push_back("pressOnly:colliderPress");
  }

 private:
  Trace& trace_;
};

// A stand-in for the UI module: rectangles in screen pixels, the last one listed on top; a
// rectangle catches input while it says so and its group is interactable.
struct FakeUi {
  struct Graphic {
    SceneObject* object;
    Vec2 min, max;
    bool catchesInput = true;
    bool* groupInteractable = nullptr;
    float distance = 0;  // 0: a screen overlay
  };
  std::vector<Graphic> graphics;

  std::optional<UiPointerTarget> Raycast(Vec2 p) const {
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
      if (!it->catchesInput || (it->groupInteractable && !*it->groupInteractable)) continue;
      if (p.x >= it->min.x && p.x <= it->max.x && p.y >= it->min.y && p.y <= it->max.y)
        return UiPointerTarget{it->object, it->distance};
    }
    return std::nullopt;
  }
};

// Screen pixels map to world x and y in hundredths; the camera ray looks along +z from z = -10.
class Dispatch : public ::testing::Test {
 protected:
  World world;
  Scene& scene = world.CurrentScene();
  Input input;
  PointerDispatcher dispatcher;
  FakeUi ui;
  Trace trace;

  void SetUp() override {
    input.Install(world);
    dispatcher.Install(world);
    dispatcher.SetRayProvider([](Vec2 p) -> std::optional<Ray> {
      return Ray({p.x / 100, p.y / 100, -10}, {0, 0, 1});
    });
    dispatcher.SetUiRaycaster([this](Vec2 p) { return ui.Raycast(p); });
  }

  // A unit box centred at world (x, y, z) with a recorder.
  SceneObject& Box(const char* name, float x, float y, float z = 0) {
    SceneObject& o = scene.CreateObject(name);
    o.GetTransform().SetLocalPosition({x, y, z});
    o.AddComponent<BoxCollider>();
    o.AddComponent<Recorder>(trace, name);
    return o;
  }
  SceneObject& Graphic(const char* name, Vec2 min, Vec2 max, bool* interactable = nullptr) {
    SceneObject& o = scene.CreateObject(name);
    o.AddComponent<Recorder>(trace, name);
    ui.graphics.push_back({&o, min, max, true, interactable});
    return o;
  }
  Trace Frame() {
    world.Step(1.0 / 60);
    return std::exchange(trace, {});
  }
};

TEST_F(Dispatch, UiInFrontWinsButTheColliderIsStillNotified) {
  Box("cube", 0, 0);
  Graphic("button", {-50, -50}, {50, 50});
  input.TouchDown(0, {10, 10});
  EXPECT_EQ(Frame(), (Trace{"button:press", "cube:colliderPress"}));
  EXPECT_EQ(dispatcher.PressedTarget(0), scene.Find("button"));
  const PointerEvent& pressed = scene.Find("button")->GetComponent<Recorder>()->last;
  EXPECT_TRUE(pressed.overUi);
  EXPECT_FALSE(pressed.hit);
  // The notification carries the collider hit.
  const PointerEvent& notified = scene.Find("cube")->GetComponent<Recorder>()->last;
  ASSERT_TRUE(notified.hit);
  EXPECT_EQ(notified.hit->point, (Vec3{0.1f, 0.1f, -0.5f}));
  EXPECT_FALSE(notified.overUi);

  input.TouchMove(0, {20, 10});
  EXPECT_EQ(Frame(), (Trace{}));
  input.TouchUp(0, {20, 10});
  EXPECT_EQ(Frame(), (Trace{"button:release", "button:click"}));
  EXPECT_EQ(dispatcher.PressedTarget(0), nullptr);
}

TEST_F(Dispatch, CanvasGroupThatStopsCatchingLetsTheColliderWin) {
  bool interactable = false;
  Box("cube", 0, 0);
  Graphic("button", {-50, -50}, {50, 50}, &interactable);
  input.TouchDown(0, {10, 10});
  EXPECT_EQ(Frame(), (Trace{"cube:press", "cube:colliderPress"}));
  const PointerEvent& e = scene.Find("cube")->GetComponent<Recorder>()->last;
  EXPECT_FALSE(e.overUi);
  ASSERT_TRUE(e.hit);
  EXPECT_EQ(e.target, scene.Find("cube"));
  input.TouchUp(0, {10, 10});
  EXPECT_EQ(Frame(), (Trace{"cube:release", "cube:click"}));

  // Interactable again: the UI catches the next press.
  interactable = true;
  input.TouchDown(0, {10, 10});
  EXPECT_EQ(Frame(), (Trace{"button:press", "cube:colliderPress"}));
}

TEST_F(Dispatch, UiGraphicWithoutHandlersStillBlocksTheColliders) {
  Box("cube", 0, 0);
  SceneObject& panel = scene.CreateObject("panel");
  ui.graphics.push_back({&panel, {-50, -50}, {50, 50}});
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"cube:colliderPress"}));
  input.TouchUp(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{}));
}

TEST_F(Dispatch, WorldCanvasLosesToANearerCollider) {
  Box("cube", 0, 0);  // front face 9.5 along the ray
  Graphic("sign", {-50, -50}, {50, 50});
  ui.graphics.back().distance = 12;  // behind the cube
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"cube:press", "cube:colliderPress"}));
  input.TouchUp(0, {0, 0});
  Frame();
  ui.graphics.back().distance = 9;  // in front of it
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"sign:press", "cube:colliderPress"}));
}

TEST_F(Dispatch, NearestColliderWins) {
  Box("far", 0, 0, 5);
  Box("near", 0, 0, 2);
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"near:press", "near:colliderPress"}));
}

TEST_F(Dispatch, LeaveOnceEachTimeThePointerGoesOff) {
  Box("a", 0, 0);
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"a:press", "a:colliderPress"}));
  EXPECT_EQ(Frame(), (Trace{}));  // held still over it
  input.TouchMove(0, {200, 0});   // off the box
  EXPECT_EQ(Frame(), (Trace{"a:leave"}));
  input.TouchMove(0, {300, 0});
  EXPECT_EQ(Frame(), (Trace{}));
  input.TouchMove(0, {10, 0});  // back over it: nothing, and no second press
  EXPECT_EQ(Frame(), (Trace{}));
  input.TouchMove(0, {-200, 0});
  EXPECT_EQ(Frame(), (Trace{"a:leave"}));
  input.TouchUp(0, {-200, 0});  // released off it: no click
  EXPECT_EQ(Frame(), (Trace{"a:release"}));
}

TEST_F(Dispatch, ClickOnlyWhenReleasedOverThePressedTarget) {
  Box("a", 0, 0);
  Box("b", 3, 0);
  input.TouchDown(0, {0, 0});
  Frame();
  input.TouchMove(0, {300, 0});  // onto b
  EXPECT_EQ(Frame(), (Trace{"a:leave"}));
  input.TouchUp(0, {300, 0});  // b gets nothing: it was not pressed
  EXPECT_EQ(Frame(), (Trace{"a:release"}));

  // Off and back on before the release: still a click.
  input.TouchDown(0, {0, 0});
  Frame();
  input.TouchMove(0, {300, 0});
  Frame();
  input.TouchMove(0, {0, 10});
  Frame();
  input.TouchUp(0, {0, 10});
  EXPECT_EQ(Frame(), (Trace{"a:release", "a:click"}));
}

TEST_F(Dispatch, PressOnNothingThenSlidingOntoATargetDoesNothing) {
  Box("a", 0, 0);
  input.TouchDown(0, {500, 500});
  EXPECT_EQ(Frame(), (Trace{}));
  input.TouchMove(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{}));
  input.TouchUp(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{}));
}

TEST_F(Dispatch, CancelledTouchReleasesWithoutClick) {
  Box("a", 0, 0);
  input.TouchDown(0, {0, 0});
  Frame();
  input.TouchCancel(0);
  EXPECT_EQ(Frame(), (Trace{"a:release(cancelled)"}));
}

TEST_F(Dispatch, PointersAreIndependentAndTheMouseIsOne) {
  Box("a", 0, 0);
  Box("b", 3, 0);
  input.TouchDown(0, {0, 0});
  input.MouseDown({300, 0});
  EXPECT_EQ(Frame(), (Trace{"a:press", "a:colliderPress", "b:press", "b:colliderPress"}));
  EXPECT_TRUE(scene.Find("b")->GetComponent<Recorder>()->last.isMouse);
  EXPECT_EQ(scene.Find("b")->GetComponent<Recorder>()->last.fingerId, kMouseFingerId);
  input.MouseUp({300, 0});
  EXPECT_EQ(Frame(), (Trace{"b:release", "b:click"}));
  input.TouchUp(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"a:release", "a:click"}));
}

TEST_F(Dispatch, HandlersOnAnAncestorOfTheCollider) {
  SceneObject& control = scene.CreateObject("control");
  control.AddComponent<Recorder>(trace, "control");
  SceneObject& part = scene.CreateObject("part", &control);
  part.AddComponent<BoxCollider>();
  part.AddComponent<PressOnly>(trace);  // collider press goes to the collider's own object
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"control:press", "pressOnly:colliderPress"}));
  const PointerEvent& e = control.GetComponent<Recorder>()->last;
  EXPECT_EQ(e.target, &control);
  EXPECT_EQ(e.hitObject, &part);
  input.TouchUp(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"control:release", "control:click"}));
}

TEST_F(Dispatch, DisabledHandlersInactiveAndDestroyedTargets) {
  SceneObject& a = Box("a", 0, 0);
  a.GetComponent<Recorder>()->SetEnabled(false);
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{}));  // no live handler: not a target, and no notification
  input.TouchUp(0, {0, 0});
  Frame();

  a.GetComponent<Recorder>()->SetEnabled(true);
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"a:press", "a:colliderPress"}));
  scene.Destroy(a);
  EXPECT_EQ(Frame(), (Trace{}));
  input.TouchUp(0, {0, 0});  // the pressed target is gone: nothing, and no crash
  EXPECT_EQ(Frame(), (Trace{}));

  // A collider on an inactive object is not under the pointer.
  SceneObject& b = Box("b", 0, 0);
  b.SetActive(false);
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{}));
}

TEST_F(Dispatch, ColliderOnIgnoredLayerIsNotUnderThePointer) {
  Box("back", 0, 0, 5);
  Box("glass", 0, 0).SetLayer(kIgnoreRaycastLayer);
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{"back:press", "back:colliderPress"}));
}

TEST_F(Dispatch, UninstalledDispatcherSendsNothing) {
  Box("a", 0, 0);
  EXPECT_EQ(PointerDispatcher::Of(world), &dispatcher);
  dispatcher.Uninstall();
  EXPECT_EQ(PointerDispatcher::Of(world), nullptr);
  input.TouchDown(0, {0, 0});
  EXPECT_EQ(Frame(), (Trace{}));
}

// Without a ray provider the ray comes from the scene's main camera.
TEST(DispatchCamera, RayFromTheMainCameraThroughThePointer) {
  World world;
  Scene& scene = world.CurrentScene();
  Input input;
  PointerDispatcher dispatcher;
  input.Install(world);
  dispatcher.Install(world);
  Trace trace;
  SceneObject& cube = scene.CreateObject("cube");
  cube.AddComponent<BoxCollider>();
  cube.AddComponent<Recorder>(trace, "cube");

  input.TouchDown(0, {640, 360});  // the middle of the default 1280 x 720 target
  world.Step(1.0 / 60);
  EXPECT_EQ(trace, (Trace{}));  // no main camera: no 3D targets
  input.TouchUp(0, {640, 360});
  world.Step(1.0 / 60);

  SceneObject& eye = scene.CreateObject("camera");
  eye.GetTransform().SetLocalPosition({0, 0, -10});
  eye.AddComponent<Camera>().SetMain(true);
  input.TouchDown(0, {640, 360});
  world.Step(1.0 / 60);
  EXPECT_EQ(trace, (Trace{"cube:press", "cube:colliderPress"}));
  const PointerEvent& e = cube.GetComponent<Recorder>()->last;
  ASSERT_TRUE(e.hit);
  EXPECT_NEAR(Distance(e.hit->point, {0, 0, -0.5f}), 0, 1e-3f);
  trace.clear();
  input.TouchMove(0, {5, 5});  // a corner of the screen: off the cube
  world.Step(1.0 / 60);
  EXPECT_EQ(trace, (Trace{"cube:leave"}));
}

}  // namespace
}  // namespace sq
