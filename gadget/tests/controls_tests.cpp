// The switch drivers, the pressable 3D controls driven through the pointer dispatch, the loop's
// rhythm and stops, and the element-group switches.
#include <fmt/format.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/ui/controls.h"
#include "gadget/controls/element_switches.h"
#include "gadget/controls/loop.h"
#include "gadget/controls/physics_controls.h"
#include "gadget/switches/i_enablable_all_children.h"
#include "gadget/tests/gadget_fixture.h"

namespace gadget_test {

// Adds the test components to the global registry. The static's initializer runs on the first call
// only, so repeated calls do not register the same names twice.
void RegisterProbes() {
  static const bool once = [] {
    sq::TypeRegistry& r = sq::TypeRegistry::Global();
    sq::ComponentType<Probe>(r, "TestProbe")
        .Field("name", &Probe::name)
        .Method("Mark", &Probe::Mark)
        .Method("ToOn", &Probe::ToOn)
        .Method("ToOff", &Probe::ToOff);
    sq::ComponentType<EnablableProbe>(r, "TestEnablableProbe");
    sq::ComponentType<Relay>(r, "TestRelay").Field("target", &Relay::target);
    // ToOn is registered so that an event can be wired to it, besides the calls it gets as a
    // switch.
    sq::ComponentType<StateProbe>(r, "TestStateProbe").Method("ToOn", &StateProbe::ToOn);
    return true;
  }();
  (void)once;
}

namespace {

using Main::Scripts::PhisycsUI::PhysicsButton;
using Main::Scripts::PhisycsUI::PhysicsElement;
using Main::Scripts::PhisycsUI::PhysicsShift;
using Main::Scripts::PhisycsUI::PhysicsSlideButton;
using Main::Scripts::PhisycsUI::PhysicsToggle;

// ---- drivers ----

TEST_F(Gadget, ButtonClickDrivesItsOwnObjectsSwitchesOnThenOff) {
  // The rows cover all four flag combinations. The last one fixes the order of the two passes:
  // a:on, b:on, a:off, b:off, and not each switch on and off in turn.
  struct Row {
    bool enableOnClick, disableOnClick;
    Trace expected;
  };
  const Row rows[] = {
      {false, false, {}},
      {true, false, {"a:on", "b:on"}},
      {false, true, {"a:off", "b:off"}},
      {true, true, {"a:on", "b:on", "a:off", "b:off"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("enable {} disable {}", row.enableOnClick, row.disableOnClick));
    // Probe b comes after the driver in component order; the child's probe is not its own.
    sq::SceneObject& panel = Make(fmt::format(R"({{"object": {{"name": "Panel", "components": [
        {{"type": "Button"}}, {{"type": "TestProbe", "fields": {{"name": "a"}}}},
        {{"type": "SwitchUIButton", "fields": {{"buttton": ".", "enableOnClick": {},
                                               "disableOnClick": {}}}}},
        {{"type": "TestProbe", "fields": {{"name": "b"}}}}],
      "children": [{{"name": "Child", "components": [{{"type": "TestProbe"}}]}}]}}}})",
                                              row.enableOnClick, row.disableOnClick));
    EXPECT_EQ(Take(), Trace{}) << "creating the driver calls nothing";
    Get<sq::Button>(panel).Press();
    EXPECT_EQ(Take(), row.expected);
    Get<sq::Button>(panel).Press();
    EXPECT_EQ(Take(), row.expected) << "the button keeps no state";
  }
}

TEST_F(Gadget, ToggleChangesPushTheirValueToTheSwitchesGatheredAtCreation) {
  sq::SceneObject& panel = Make(R"({"object": {"name": "Panel", "components": [
      {"type": "Toggle", "fields": {"isOn": false}}, {"type": "TestProbe"},
      {"type": "SwitchUIToggle", "fields": {"toggle": "."}}]}})");
  EXPECT_EQ(Take(), Trace{}) << "the initial value is not pushed";
  // Added after the driver gathered its switches, so "late" must not show up in either trace
  // below.
  panel.AddComponent<Probe>().name = "late";
  auto& toggle = Get<sq::Toggle>(panel);
  toggle.SetIsOn(true);
  EXPECT_EQ(Take(), Trace{"Panel:on"});
  toggle.SetIsOn(false);
  EXPECT_EQ(Take(), Trace{"Panel:off"});
}

TEST_F(Gadget, EnablableGroupTakesItsActiveSubtreeOnceAtCreation) {
  sq::SceneObject& root = Make(R"({"object": {"name": "Root", "components": [
      {"type": "IEnablableAllChildren"}, {"type": "TestEnablableProbe"}],
    "children": [
      {"name": "A", "components": [{"type": "TestEnablableProbe"}]},
      {"name": "Off", "active": false, "components": [{"type": "TestEnablableProbe"}]},
      {"name": "Nested", "components": [{"type": "IEnablableAllChildren"}],
       "children": [{"name": "Leaf", "components": [{"type": "TestEnablableProbe"}]}]}]}})");
  // Off was inactive when the group gathered its subtree. Activating it now does not bring it in,
  // so it is missing from both traces below.
  root.FindChild("Off")->SetActive(true);
  auto& group = Get<IEnablableAllChildren>(root);
  group.Enable();
  // Itself left out; the nested group passes the call on, and its leaf gets it directly too.
  EXPECT_EQ(Take(), (Trace{"Root:enable", "A:enable", "Leaf:enable", "Leaf:enable"}));
  // Disabling reaches the same list in the same order, Leaf again twice.
  group.SetEnable(false);
  EXPECT_EQ(Take(), (Trace{"Root:disable", "A:disable", "Leaf:disable", "Leaf:disable"}));
}

// ---- pressable controls ----

// A control of `type` at `x` with a collider, a probe, and events marking "<name>+" and
// "<name>-"; `fields` adds to its fields. A nested one is a child of the template's root.
std::string Control(const char* name, const char* type, float x, const std::string& fields = "",
                    bool nested = false) {
  // The numbered slots are 0 the name, 1 the type, 2 the x position, 3 the extra fields and 4 the
  // event target. The comma after the extra fields is added here because onEnable follows, so
  // callers pass them without one. Targets are found from the template's root: "." reaches the
  // control when it is the root itself, but a nested control has to be named.
  return fmt::format(R"({{"name": "{0}", "transform": {{"position": [{2}, 0, 0]}}, "components": [
      {{"type": "BoxCollider"}}, {{"type": "TestProbe"}},
      {{"type": "{1}", "fields": {{{3}
        "onEnable": [{{"target": "{4}", "method": "Mark", "argument": "{0}+"}}],
        "onDisable": [{{"target": "{4}", "method": "Mark", "argument": "{0}-"}}]}}}}]}})",
                     name, type, x, fields.empty() ? "" : fields + ",", nested ? name : ".");
}

// A world point on the x axis, along which the controls of these tests are placed.
sq::Vec3 At(float x) {
  return {x, 0, 0};
}

TEST_F(Gadget, ButtonIsEnabledWhileHeldOnItsCollider) {
  auto& button =
      Get<PhysicsButton>(Make(R"({"object": )" + Control("B", "PhysicsButton", 0) + "}"));
  // If it had been gathered, it would add a "sees" line to the traces below.
  button.Object().AddComponent<StateProbe>();  // after creation: not among its switches
  Press(At(0));
  EXPECT_EQ(Take(), (Trace{"B:on", "B+"})) << "switches first, then the event";
  EXPECT_TRUE(button.IsEnabled());
  Release(At(0));
  EXPECT_EQ(Take(), (Trace{"B:off", "B-"}));
  EXPECT_FALSE(button.IsEnabled());

  // Sliding off disables it once; the later release finds it disabled.
  Press(At(0));
  Take();
  // Three units along x is off the collider, so the move alone ends the press, with the same calls
  // in the same order as a release.
  Move(At(3));
  EXPECT_EQ(Take(), (Trace{"B:off", "B-"}));
  Release(At(3));
  EXPECT_EQ(Take(), Trace{});
}

TEST_F(Gadget, SwitchesAndEventsStillSeeTheOldState) {
  auto& toggle = Get<PhysicsToggle>(Make(R"({"object": {"name": "T", "components": [
      {"type": "BoxCollider"}, {"type": "TestStateProbe"},
      {"type": "PhysicsToggle", "fields": {
        "onEnable": [{"target": ".", "component": "TestStateProbe", "method": "ToOn"}]}}]}})"));
  toggle.Enable();
  // The probe is called twice, once as one of the toggle's own switches and once through the
  // onEnable wiring. It reads off both times, so the state must change only after the switches and
  // the events have run.
  EXPECT_EQ(Take(), (Trace{"sees off", "sees off"}));
  toggle.Disable();
  // No onDisable is wired, so only the switch call is left, and it still reads the old state.
  EXPECT_EQ(Take(), (Trace{"sees on"}));
}

TEST_F(Gadget, LockedToggleIgnoresClicksButObeysItsGroupSwitch) {
  sq::SceneObject& toy = Make(R"({"object": {"name": "Toy", "children": [)" +
                              Control("T", "PhysicsToggle", 0, R"("isInteractable": false)", true) +
                              R"(, {"name": "Group", "components": [
      {"type": "MultiplePhysicsElementsSwitch", "fields": {"physicsElements": ["T"]}}]}]}})");
  auto& toggle = Get<PhysicsToggle>(toy, "T");
  Click(At(0));
  EXPECT_EQ(Take(), Trace{});
  // The group switch enables the element directly. The lock only holds back the pointer, so it
  // does not stop this.
  Get<MultiplePhysicsElementsSwitch>(toy, "Group").ToOn();
  EXPECT_EQ(Take(), (Trace{"T:on", "T+"}));
  EXPECT_TRUE(toggle.IsEnabled());
  toggle.SetInteractable(true);
  EXPECT_TRUE(toggle.IsEnabled()) << "unlocking changes nothing else";
  Click(At(0));
  // The click starts from the state the group switch set, so it turns the toggle off.
  EXPECT_EQ(Take(), (Trace{"T:off", "T-"}));
}

TEST_F(Gadget, ShifterCyclesThroughOffOnAndItsPositions) {
  // A step is a click, or "Disable" from elsewhere; each names what it makes happen.
  struct Step {
    bool click;
    Trace expected;
  };
  struct Row {
    const char* name;
    int positions;
    std::vector<Step> steps;
  };
  // With N positions the cycle has N + 2 states: off, on without a position, then each position in
  // turn. For N = 2 the fourth click leaves p2 and switches off, and the fifth starts again. A
  // Disable from elsewhere is different: no p2- comes with S-, and the position is remembered, so
  // after the next S+ a click goes from p2 to p3 instead of starting at p1.
  const Row rows[] = {
      {"two positions: N + 2 states, then around again",
       2,
       {{true, {"S:on", "S+"}},
        {true, {"p1+"}},
        {true, {"p1-", "p2+"}},
        {true, {"p2-", "S:off", "S-"}},
        {true, {"S:on", "S+"}},
        {true, {"p1+"}}}},
      {"disabled from elsewhere on position 2 of 3",
       3,
       {{true, {"S:on", "S+"}},
        {true, {"p1+"}},
        {true, {"p1-", "p2+"}},
        {false, {"S:off", "S-"}},
        {true, {"S:on", "S+"}},
        {true, {"p2-", "p3+"}}}},
      {"no positions: a toggle", 0, {{true, {"S:on", "S+"}}, {true, {"S:off", "S-"}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string positions;
    // Builds entries that mark p1+, p1- and so on. The comma goes before each entry but the first,
    // so the array is also valid with no positions.
    for (int i = 1; i <= row.positions; ++i)
      positions += fmt::format(
          R"({}{{"OnEnabled": [{{"target": ".", "method": "Mark", "argument": "p{}+"}}],
                "OnDisabled": [{{"target": ".", "method": "Mark", "argument": "p{}-"}}]}})",
          i > 1 ? "," : "", i, i);
    sq::SceneObject& o =
        Make(R"({"object": )" +
             Control("S", "PhysicsShift", 0, R"("shiftPosition": [)" + positions + "]") + "}");
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      SCOPED_TRACE(fmt::format("step {}", i + 1));
      if (row.steps[i].click)
        Click(At(0));
      else
        Get<PhysicsShift>(o).Disable();
      // Take empties the trace, so each step is checked for its own calls alone.
      EXPECT_EQ(Take(), row.steps[i].expected);
    }
    // The next row puts its control at the same point, where a control left over from this row
    // could receive the clicks.
    scene.DestroyImmediate(o);
  }
}

TEST_F(Gadget, SlideButtonChangesOnceAPressAfterItsDistanceAlongTheAxis) {
  // The trailing underscores keep these names from hiding the fixture's Press, Move and Release,
  // which the loop below calls.
  enum Kind { Press_, Move_, Release_ };
  // `along`: world distance from the press point in the direction of the control's local +Y.
  struct Step {
    Kind kind;
    float along;
    // The state expected after the step, whether or not the step changed it.
    bool enabled;
  };
  struct Row {
    const char* name;
    // Only y is tried here; x is 0 in each row.
    sq::Vec2 enableDistance;
    float eulerZ;
    float scale;
    std::vector<Step> steps;
  };
  // Worked through with a distance of 0.5: a move to 0.4 is too short, and 0.6 enables. Going to
  // -0.6 in the same press changes nothing, since a press allows one change. The second press
  // starts enabled, so 0.6 upwards has nothing to do, -0.6 disables, and returning to 0.6 cannot
  // enable again before a new press. Releasing leaves the state as it is.
  const std::vector<Step> slideBothWays = {
      {Press_, 0, false},      {Move_, 0.4f, false},   {Move_, 0.6f, true}, {Move_, -0.6f, true},
      {Release_, -0.6f, true}, {Press_, 0, true},      {Move_, 0.6f, true}, {Move_, -0.6f, false},
      {Move_, 0.6f, false},    {Release_, 0.6f, false}};
  // In the second row local +Y lies along the world's x axis, and the scale of 3 would stretch 0.5
  // to 1.5 if the distance were measured in local units; the move to 0.6 would then not be enough.
  // A distance of zero means that no move changes the control, not that the smallest one does.
  const Row rows[] = {
      {"upright", {0, 0.5f}, 0, 1, slideBothWays},
      {"turned and scaled: the distance stays in world units", {0, 0.5f}, 90, 3, slideBothWays},
      {"zero distance",
       {0, 0},
       0,
       1,
       {{Press_, 0, false}, {Move_, 0.6f, false}, {Move_, -0.6f, false}, {Release_, 0, false}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sq::SceneObject& o = Make(fmt::format(R"({{"object": {{"name": "Slide",
        "transform": {{"rotation": [0, 0, {}], "scale": [{}, {}, {}]}},
        "components": [{{"type": "BoxCollider"}}, {{"type": "TestProbe"}},
          {{"type": "PhysicsSlideButton", "fields": {{"enableDistance": [{}, {}]}}}}]}}}})",
                                          row.eulerZ, row.scale, row.scale, row.scale,
                                          row.enableDistance.x, row.enableDistance.y));
    Frames();  // the camera is taken before the first frame
    auto& slide = Get<PhysicsSlideButton>(o);
    // The direction is turned but not scaled. With the scale of 3 applied, a step of 0.4 would
    // reach 1.2 and enable too early.
    const sq::Vec3 up = o.GetTransform().TransformDirection({0, 1, 0});
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const Step& s = row.steps[i];
      SCOPED_TRACE(fmt::format("step {}", i + 1));
      // The control sits at the origin and each press is made there, so this point is also the
      // displacement from the press.
      const sq::Vec3 at = up * s.along;
      if (s.kind == Press_) Press(at);
      if (s.kind == Move_) Move(at);
      if (s.kind == Release_) Release(at);
      EXPECT_EQ(slide.IsEnabled(), s.enabled);
    }
    // Drops the probe's calls, which this test does not check, so that they do not pile up over
    // the rows.
    Take();
    scene.DestroyImmediate(o);
  }
}

// ---- loop ----

// Runs `frames` quarter-second frames with `actions` called at the start of the given frames,
// and returns every call with its time: "0.5 L:on".
struct LoopAction {
  int frame;
  // Enable and Disable call the loop itself, while Freeze sets the world's time scale to 0.
  enum { Enable, Disable, Freeze } what;
};

class LoopTest : public Gadget {
 protected:
  // Calls are collected twice a frame: after the actions, stamped with the frame's start, and
  // after the step, stamped with its end. A Disable in frame 1 is therefore listed at 0.25, and a
  // phase that ends during frame 1 at 0.5.
  Trace Run(const std::vector<LoopAction>& actions, int frames) {
    sq::SceneObject& o = Make(R"({"object": {"name": "L", "components": [
        {"type": "TestProbe"},
        {"type": "Loop", "fields": {"delay": 0.5, "enableTime": 1, "disableTime": 2,
          "OnEnable": [{"target": ".", "method": "Mark", "argument": "L+"}],
          "OnDisable": [{"target": ".", "method": "Mark", "argument": "L-"}]}}]}})");
    auto& loop = Get<Loop>(o);
    Trace timed;
    auto collect = [&](int frame) {
      // Quarter seconds are exact in binary, so the times print as 0.25 or 1, with no rounding
      // tail to upset the string comparison.
      for (const std::string& c : Take()) timed.push_back(fmt::format("{} {}", frame * kFrame, c));
    };
    for (int f = 0; f < frames; ++f) {
      // Actions of the same frame run in list order: Enable followed by Freeze in frame 0 starts
      // the loop first and then stops time.
      for (const LoopAction& a : actions) {
        if (a.frame != f) continue;
        if (a.what == LoopAction::Enable) loop.Enable();
        if (a.what == LoopAction::Disable) loop.Disable();
        if (a.what == LoopAction::Freeze) world.Time().SetTimeScale(0);
      }
      collect(f);
      Frames();
      collect(f + 1);
    }
    scene.DestroyImmediate(o);
    return timed;
  }
};

TEST_F(LoopTest, RhythmAndStops) {
  struct Row {
    const char* name;
    std::vector<LoopAction> actions;
    Trace expected;
  };
  // Enabled at 0, the loop goes on after the delay at 0.5, off at 1.5, on at 3.5 and off at 4.5;
  // the delay comes once, not in each round. Disabling a started loop calls off at once, even in
  // the delay or in an off phase, whereas an idle loop calls nothing. Enabling again at 1 s first
  // ends the on phase and then waits out the delay anew, so the next on is at 1.5.
  const Row rows[] = {
      {"delay 0.5, on 1, off 2",
       {{0, LoopAction::Enable}},
       {"0.5 L:on", "0.5 L+", "1.5 L:off", "1.5 L-", "3.5 L:on", "3.5 L+", "4.5 L:off", "4.5 L-"}},
      {"stopped while idle", {{1, LoopAction::Disable}}, {}},
      {"stopped in the delay",
       {{0, LoopAction::Enable}, {1, LoopAction::Disable}},
       {"0.25 L:off", "0.25 L-"}},
      {"started again in an on phase",
       {{0, LoopAction::Enable}, {4, LoopAction::Enable}},
       {"0.5 L:on", "0.5 L+", "1 L:off", "1 L-", "1.5 L:on", "1.5 L+", "2.5 L:off", "2.5 L-",
        "4.5 L:on", "4.5 L+"}},
      {"stopped in an off phase",
       {{0, LoopAction::Enable}, {8, LoopAction::Disable}},
       {"0.5 L:on", "0.5 L+", "1.5 L:off", "1.5 L-", "2 L:off", "2 L-"}},
      {"a time scale of 0", {{0, LoopAction::Enable}, {0, LoopAction::Freeze}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The last row leaves the scale at 0 in the world that the rows share, so each row sets it
    // back first.
    world.Time().SetTimeScale(1);
    // Twenty frames make 5 s, so the next on of the first row, due at 6.5, is not reached.
    EXPECT_EQ(Run(row.actions, 20), row.expected);
  }
}

// ---- element-group switches ----

// Two toggles, a button, and one group switch of each kind over all three.
constexpr const char* kGroups = R"("children": [
      {"name": "Multi", "components": [{"type": "MultiplePhysicsElementsSwitch",
        "fields": {"switchDisable": false, "physicsElements": ["T1", "T2", "B"]}}]},
      {"name": "Lock", "components": [{"type": "PhysicsElementInteractableSwitch",
        "fields": {"physicsElements": ["T1", "T2", "B"]}}]},
      {"name": "LockOff", "components": [{"type": "EnableInteractableDisableElementSwitch",
        "fields": {"physicsElements": ["T1", "T2", "B"]}}]},)";

class Groups : public Gadget {
 protected:
  void SetUp() override {
    Gadget::SetUp();
    // kGroups leaves its children array open and ends with a comma, and the controls complete it.
    // The group switches come before the controls they name, so their references have to resolve
    // whatever the order of the children. The controls stand 3 units apart, which keeps a click on
    // one from hitting its neighbour.
    toy = &Make(std::string(R"({"object": {"name": "Toy", )") + kGroups +
                Control("T1", "PhysicsToggle", -3, "", true) + "," +
                Control("T2", "PhysicsToggle", 0, "", true) + "," +
                Control("B", "PhysicsButton", 3, "", true) + "]}}");
  }
  // Looked up by the base class, so the same accessor serves the toggles and the button.
  PhysicsElement& E(const char* name) { return Get<PhysicsElement>(*toy, name); }
  template <typename T>
  T& S(const char* name) {
    return Get<T>(*toy, name);
  }
  // Set anew by SetUp for each test. The object belongs to the scene, not to the fixture.
  sq::SceneObject* toy = nullptr;
};

TEST_F(Groups, MultipleSwitchEnablesWhatIsOffAndLeavesTheRest) {
  E("T2").Enable();
  Take();
  S<MultiplePhysicsElementsSwitch>("Multi").ToOn();
  EXPECT_EQ(Take(), (Trace{"T1:on", "T1+", "B:on", "B+"})) << "T2 was on already";
  S<MultiplePhysicsElementsSwitch>("Multi").ToOff();
  EXPECT_EQ(Take(), Trace{}) << "switchDisable is false";
  // B is on although nothing is pressing it: a button enabled by a switch does not need the
  // pointer to stay on.
  EXPECT_TRUE(E("T1").IsEnabled() && E("T2").IsEnabled() && E("B").IsEnabled());
}

TEST_F(Groups, LockingAHeldButtonKeepsItOnAndIgnoresItsRelease) {
  Press(At(3));
  EXPECT_EQ(Take(), (Trace{"B:on", "B+"}));
  // Locks all three controls. It changes no state, so B stays on.
  S<PhysicsElementInteractableSwitch>("Lock").ToOff();
  Release(At(3));
  // The locked button does not take the release, so the usual B:off and B- do not come.
  EXPECT_EQ(Take(), Trace{});
  EXPECT_TRUE(E("B").IsEnabled());
  EXPECT_FALSE(E("T1").IsInteractable());
  S<PhysicsElementInteractableSwitch>("Lock").ToOn();
  EXPECT_TRUE(E("T1").IsInteractable() && E("B").IsInteractable());
  // Unlocking does not make up for the missed release: B is still on with nothing holding it.
  EXPECT_TRUE(E("B").IsEnabled());
}

TEST_F(Groups, LockAndDisableLeavesNoLockedControlOn) {
  Click(At(0));
  EXPECT_EQ(Take(), (Trace{"T2:on", "T2+"}));
  // Disables and locks all three controls. Only T2 was on, so only T2 makes calls.
  S<EnableInteractableDisableElementSwitch>("LockOff").ToOff();
  EXPECT_EQ(Take(), (Trace{"T2:off", "T2-"}));
  EXPECT_FALSE(E("T2").IsInteractable());
  Click(At(0));
  EXPECT_EQ(Take(), Trace{}) << "locked until the next ToOn";
  S<EnableInteractableDisableElementSwitch>("LockOff").ToOn();
  EXPECT_EQ(Take(), Trace{}) << "unlocking enables nothing";
  Click(At(0));
  EXPECT_EQ(Take(), (Trace{"T2:on", "T2+"}));
}

// ---- a toy from a template file ----

TEST_F(Gadget, ToyFromATemplateFileIsPlayedThroughThePointer) {
  // The power toggle unlocks the horn; holding the horn blinks the lamp.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / fmt::format("squish-gadget-{}", getpid());
  std::filesystem::create_directories(root / "templates");
  // Power carries both the toggle and the interactable switch, so turning the toggle on calls the
  // switch as one of its own, and that unlocks Horn. Horn's events then start and stop Lamp's
  // loop. The stream is a temporary that closes at the end of this statement, so the file is
  // complete before it is loaded.
  std::ofstream(root / "templates/toy.json") << R"({"object": {"name": "Toy", "children": [
    {"name": "Power", "transform": {"position": [-2, 0, 0]}, "components": [
      {"type": "BoxCollider"}, {"type": "TestProbe"}, {"type": "PhysicsToggle"},
      {"type": "PhysicsElementInteractableSwitch", "fields": {"physicsElements": ["Horn"]}}]},
    {"name": "Horn", "transform": {"position": [2, 0, 0]}, "components": [
      {"type": "BoxCollider"}, {"type": "TestProbe"},
      {"type": "PhysicsButton", "fields": {"isInteractable": false,
        "onEnable": [{"target": "Lamp", "method": "Enable"}],
        "onDisable": [{"target": "Lamp", "method": "Disable"}]}}]},
    {"name": "Lamp", "components": [{"type": "TestProbe"},
      {"type": "Loop", "fields": {"enableTime": 0.25, "disableTime": 0.25}}]}]}})";
  sq::AssetDatabase files(root);
  sq::Loaded<sq::Template> toy = files.Load<sq::Template>("templates/toy.json");
  ASSERT_TRUE(toy) << toy.error;
  toy->Instantiate(scene);
  // The toy is already built in the scene, and nothing below needs the files.
  std::filesystem::remove_all(root);

  Press(At(2));
  Release(At(2));
  EXPECT_EQ(Take(), Trace{}) << "the horn is locked";
  Click(At(-2));
  // Only the probe leaves a mark. The switch beside it unlocks the horn in the same pass without a
  // trace, which the next press shows.
  EXPECT_EQ(Take(), Trace{"Power:on"});
  Press(At(2));
  // No Lamp:on yet: enabling the loop calls nothing by itself, and the first on comes with the
  // next frame.
  EXPECT_EQ(Take(), Trace{"Horn:on"});
  Frames(3);
  // Each phase of 0.25 s lasts one frame, so three frames give on, off, on.
  EXPECT_EQ(Take(), (Trace{"Lamp:on", "Lamp:off", "Lamp:on"}));
  Release(At(2));
  EXPECT_EQ(Take(), (Trace{"Horn:off", "Lamp:off"}));
  // A loop still running would change phase in each of these frames.
  Frames(3);
  EXPECT_EQ(Take(), Trace{});
}

}  // namespace
}  // namespace gadget_test
