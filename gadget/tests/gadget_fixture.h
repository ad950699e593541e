#pragma once
// What the gadget tests share: a probe switch that writes what it is told into one trace, and a
// world with a main camera, input and the pointer dispatch, in which JSON templates are built.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/json_template.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics/pointer.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "gadget/controls/physics_element.h"
#include "gadget/switches/i_enablable.h"
#include "gadget/switches/i_switch.h"

namespace gadget_test {

using Trace = std::vector<std::string>;

// Everything the probes of a test were told, in order.
inline Trace& Calls() {
  static Trace trace;
  return trace;
}

// A switch ("TestProbe") that writes "<name>:on" and "<name>:off"; its name is its object's
// unless set. Mark(text) writes the text (for designer-wired events).
class Probe : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  std::string name;
  void ToOn() override { Calls().push_back(Name() + ":on"); }
  void ToOff() override { Calls().push_back(Name() + ":off"); }
  void Mark(std::string text) { Calls().push_back(std::move(text)); }

 private:
  std::string Name() const { return name.empty() ? Object().Name() : name; }
};

// An enablable ("TestEnablableProbe") that writes "<object>:enable" and "<object>:disable".
class EnablableProbe : public sq::Component, public Main::Scripts::IEnablable::IEnablable {
 public:
  void Enable() override { Calls().push_back(Object().Name() + ":enable"); }
  void Disable() override { Calls().push_back(Object().Name() + ":disable"); }
};

// A switch ("TestStateProbe") that writes "sees on" or "sees off": the state of the control on
// its object at the moment it is told anything.
class StateProbe : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  void ToOn() override { See(); }
  void ToOff() override { See(); }

 private:
  void See() {
    auto* e = GetComponent<Main::Scripts::PhisycsUI::PhysicsElement>();
    Calls().push_back(e && e->IsEnabled() ? "sees on" : "sees off");
  }
};

// A switch ("TestRelay") that enables `target` on ToOn: wiring that only code knows about.
class Relay : public sq::Component, public Main::Scripts::ISwitch::ISwitch {
 public:
  sq::Ref<Main::Scripts::PhisycsUI::PhysicsElement> target;
  void ToOn() override {
    if (target) target->Enable();
  }
  void ToOff() override {}
};

// Registers the probes once (they are the tests' own types).
void RegisterProbes();

// Frames of a quarter second keep timings exact in binary floating point.
constexpr double kFrame = 0.25;

class Gadget : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    Calls().clear();
    input.Install(world);
    dispatcher.Install(world);
    sq::SceneObject& cam = scene.CreateObject("Camera");
    cam.GetTransform().SetLocalPosition({0, 0, -10});
    camera = &cam.AddComponent<sq::Camera>();
    camera->orthographic = true;
    camera->SetMain(true);
  }

  // Builds a template from its JSON text ({"object": ...}) into the scene.
  sq::SceneObject& Make(const std::string& json) {
    auto t = sq::JsonTemplate::FromJson(nlohmann::json::parse(json), "test.json", "test.json", db);
    templates.push_back(t);
    return t->Instantiate(scene);
  }
  template <typename T>
  T& Get(sq::SceneObject& root, const char* path = nullptr) {
    sq::SceneObject* o = path ? root.FindChild(path) : &root;
    EXPECT_NE(o, nullptr) << path;
    T* t = o ? o->GetComponent<T>() : nullptr;
    EXPECT_NE(t, nullptr);
    return *t;
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  sq::Vec2 Screen(sq::Vec3 at) const {
    const sq::Vec3 p = camera->WorldToScreenPoint(at);
    return {p.x, p.y};
  }
  // Pointer actions at world points (the camera looks along +z), one frame each.
  void Press(sq::Vec3 at) {
    input.TouchDown(0, Screen(at));
    Frames();
  }
  void Move(sq::Vec3 at) {
    input.TouchMove(0, Screen(at));
    Frames();
  }
  void Release(sq::Vec3 at) {
    input.TouchUp(0, Screen(at));
    Frames();
  }
  void Click(sq::Vec3 at) {
    Press(at);
    Release(at);
  }
  Trace Take() { return std::exchange(Calls(), {}); }

  sq::World world;
  sq::Scene& scene = world.CurrentScene();
  sq::Input input;
  sq::PointerDispatcher dispatcher;
  sq::Camera* camera = nullptr;
  sq::AssetDatabase db{std::filesystem::temp_directory_path()};
  std::vector<std::shared_ptr<sq::JsonTemplate>> templates;
};

}  // namespace gadget_test
