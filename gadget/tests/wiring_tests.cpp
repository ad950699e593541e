// Wiring that would enter a control again while its own switches run is found when the controls
// are created, logged once, and refused when it is driven.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "gadget/controls/loop.h"
#include "gadget/controls/physics_controls.h"
#include "gadget/tests/gadget_fixture.h"

namespace gadget_test {
namespace {

using Main::Scripts::PhisycsUI::PhysicsElement;

// A toggle at `x` with a probe, `extra` components after it and `fields` for the toggle.
std::string Toggle(const char* name, float x, const std::string& extra,
                   const std::string& fields = "") {
  return fmt::format(R"({{"name": "{}", "transform": {{"position": [{}, 0, 0]}}, "components": [
      {{"type": "BoxCollider"}}, {{"type": "TestProbe"}},
      {{"type": "PhysicsToggle", "fields": {{{}}}}}{}]}})",
                     name, x, fields, extra.empty() ? "" : "," + extra);
}

std::string Group(const char* elements, bool enable = true, bool disable = true) {
  return fmt::format(R"({{"type": "MultiplePhysicsElementsSwitch", "fields": {{
      "switchEnable": {}, "switchDisable": {}, "physicsElements": [{}]}}}})",
                     enable, disable, elements);
}

struct Row {
  const char* name;
  std::string children;
  std::vector<std::string> errors;
  // What one click on A and then one on B write, in order.
  Trace clickA, clickB;
};

std::vector<sq::LogLine> Errors(const std::vector<std::string>& texts) {
  std::vector<sq::LogLine> out;
  for (const std::string& t : texts) out.push_back({sq::LogLevel::Error, t});
  return out;
}

constexpr const char* kRefusal =
    "Cyclic wiring refused: {}; a control called again while its own call runs does nothing";

TEST_F(Gadget, CyclicWiringIsRefusedAtCreationAndDrivenWithoutReentry) {
  const Row rows[] = {
      {"two toggles enabling each other through group switches",
       Toggle("A", -2, Group(R"("B")")) + "," + Toggle("B", 2, Group(R"("A")")),
       {fmt::format(kRefusal, "A.Enable -> B.Enable -> A.Enable")},
       {"A:on", "B:on"},
       {"B:off", "A:off"}},
      {"an event wired to a control that switches it back",
       Toggle("A", -2, "", R"("onEnable": [{"target": "B", "method": "Enable"}])") + "," +
           Toggle("B", 2, Group(R"("A")", true, false)),
       {fmt::format(kRefusal, "A.Enable -> B.Enable -> A.Enable")},
       {"A:on", "B:on"},
       {"B:off"}},
      {"a chain without a way back",
       Toggle("A", -2, Group(R"("B")")) + "," + Toggle("B", 2, Group(R"("C")")) + "," +
           Toggle("C", 6, ""),
       {},
       {"A:on", "B:on", "C:on"},
       {"B:off", "C:off"}},
      {"enabling one way and disabling the other",
       Toggle("A", -2, Group(R"("B")", true, false)) + "," +
           Toggle("B", 2, Group(R"("A")", false, true)),
       {},
       {"A:on", "B:on"},
       {"B:off", "A:off"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sq::ScopedLogCapture log;
    sq::SceneObject& toy =
        Make(R"({"object": {"name": "Toy", "children": [)" + row.children + "]}}");
    EXPECT_EQ(log.Sink().Take(), Errors(row.errors));
    Click({-2, 0, 0});
    EXPECT_EQ(Take(), row.clickA);
    Click({2, 0, 0});
    EXPECT_EQ(Take(), row.clickB);
    EXPECT_EQ(log.Lines(), std::vector<sq::LogLine>{}) << "refused without another line";
    scene.DestroyImmediate(toy);
  }
}

TEST_F(Gadget, LoopThatRestartsItselfWhenStoppedIsRefusedOnce) {
  sq::ScopedLogCapture log;
  sq::SceneObject& o = Make(R"({"object": {"name": "L", "components": [{"type": "TestProbe"},
      {"type": "Loop", "fields": {"delay": 0.25, "enableTime": 0.25, "disableTime": 0.25,
        "OnDisable": [{"target": ".", "method": "Enable"}]}}]}})");
  EXPECT_EQ(log.Sink().Take(), Errors({fmt::format(kRefusal, "L.Enable -> L.Enable")}));
  auto& loop = Get<Loop>(o);
  loop.Enable();
  Frames(1);
  EXPECT_EQ(Take(), Trace{"L:on"});
  // The off phase's OnDisable restarts it: one stop (the switches off again) and a new delay.
  Frames(1);
  EXPECT_EQ(Take(), (Trace{"L:off", "L:off"}));
  Frames(1);
  EXPECT_EQ(Take(), Trace{"L:on"});
  loop.Disable();
  EXPECT_EQ(Take(), Trace{"L:off"});
  EXPECT_FALSE(loop.Running());
  EXPECT_EQ(log.Lines(), std::vector<sq::LogLine>{});
}

TEST_F(Gadget, CycleThroughASwitchTheCheckCannotFollowIsRefusedWhenItComesBack) {
  // B's relay enables A from inside B's own Enable, in a way the check does not know.
  sq::ScopedLogCapture log;
  Make(R"({"object": {"name": "Toy", "children": [)" + Toggle("A", -2, Group(R"("B")")) + "," +
       Toggle("B", 2, R"({"type": "TestRelay", "fields": {"target": "A"}})") + "]}}");
  EXPECT_EQ(log.Sink().Take(), std::vector<sq::LogLine>{});
  Click({-2, 0, 0});
  EXPECT_EQ(Take(), (Trace{"A:on", "B:on"}));
  EXPECT_EQ(log.Sink().Take(),
            Errors({"Cyclic wiring refused: A.Enable was called again while its own call ran"}));
}

}  // namespace
}  // namespace gadget_test
