/*
 * Drives a World frame by frame and compares what its objects, components, references, routines,
 * templates and frame hooks do with exact expectations. Recorder components append each hook to a
 * trace shared through the fixture, so the order of calls across objects becomes a plain list of
 * strings. Lifecycle orders are checked as a table of cases; the other tests each build a small
 * tree and query it before and after frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/scene/scene.h"

namespace sq {
namespace {

using Trace = std::vector<std::string>;

// Records every hook as "name:Hook".
class Recorder : public Component {
 public:
  Recorder(Trace& trace, std::string name) : trace_(trace), name_(std::move(name)) {}
  // Runs after the update is recorded, so a test can change the scene from inside the frame and
  // see the consequences behind that entry in the trace.
  std::function<void()> onUpdate;

 protected:
  void OnCreate() override { trace_.push_back(name_ + ":Create"); }
  void OnEnable() override { trace_.push_back(name_ + ":Enable"); }
  void OnStart() override { trace_.push_back(name_ + ":Start"); }
  void OnUpdate() override {
    trace_.push_back(name_ + ":Update");
    if (onUpdate) onUpdate();
  }
  void OnDisable() override { trace_.push_back(name_ + ":Disable"); }
  void OnDestroy() override { trace_.push_back(name_ + ":Destroy"); }

 private:
  Trace& trace_;
  std::string name_;
};

// A fresh world for each test, stepped by a fixed 1/60 s so that delays can be counted in frames
// rather than measured.
struct SceneFixture : ::testing::Test {
  Trace trace;  // outlives the world, whose teardown still records hooks
  World world;
  Scene& scene = world.CurrentScene();
  void Frame() { world.Step(1.0 / 60); }
  // Hands over the entries so far and leaves the trace empty, so the next comparison sees only
  // later hooks.
  Trace Take() { return std::exchange(trace, {}); }
};

// One row of the table: `run` acts on a fresh fixture, and `expected` is the whole trace at the
// moment it returns. Hooks from the world's teardown come after the comparison and do not belong
// in it.
struct LifecycleCase {
  const char* name;
  std::function<void(SceneFixture&)> run;
  Trace expected;
};

class Lifecycle : public SceneFixture, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, HookOrder) {
  GetParam().run(*this);
  EXPECT_EQ(trace, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Lifecycle,
    ::testing::Values(
        LifecycleCase{"create_start_update",
                      [](SceneFixture& f) {
                        // Create and Enable are recorded while the component is added; Start waits
                        // for the first frame, where it comes right before the first Update, and
                        // is not repeated in the second.
                        f.scene.CreateObject("o").AddComponent<Recorder>(f.trace, "a");
                        f.Frame();
                        f.Frame();
                      },
                      {"a:Create", "a:Enable", "a:Start", "a:Update", "a:Update"}},
        LifecycleCase{"deactivate_reactivate_destroy",
                      [](SceneFixture& f) {
                        SceneObject& o = f.scene.CreateObject("o");
                        o.AddComponent<Recorder>(f.trace, "a");
                        f.Frame();
                        o.SetActive(false);
                        f.Frame();  // no update while inactive
                        o.SetActive(true);
                        // Destroy only marks the object: the next frame still updates it, then
                        // disables and destroys it at its end. The reactivation before it brings a
                        // second Enable but no second Start, and the last frame adds nothing.
                        f.scene.Destroy(o);
                        f.Frame();  // still updated in the frame it was destroyed
                        f.Frame();
                      },
                      {"a:Create", "a:Enable", "a:Start", "a:Update", "a:Disable", "a:Enable",
                       "a:Update", "a:Disable", "a:Destroy"}},
        LifecycleCase{"inactive_object_creates_on_first_activation",
                      [](SceneFixture& f) {
                        SceneObject& o = f.scene.CreateObject("o");
                        // Deactivated before the component is added, so that not even Create runs.
                        // The "--" entry proves it by standing first in the trace, ahead of the
                        // hooks that the activation sets off.
                        o.SetActive(false);
                        o.AddComponent<Recorder>(f.trace, "a");
                        f.Frame();
                        f.trace.push_back("--");
                        o.SetActive(true);
                        f.Frame();
                      },
                      {"--", "a:Create", "a:Enable", "a:Start", "a:Update"}},
        LifecycleCase{"disabled_component_creates_but_does_not_enable",
                      [](SceneFixture& f) {
                        SceneObject& o = f.scene.CreateObject("o");
                        auto& a = o.AddComponent<Recorder>(f.trace, "a");
                        // The component was enabled on being added, so this records Disable after
                        // Create and Enable. Start is held back over the disabled frame and comes
                        // in the first frame that finds the component enabled.
                        a.SetEnabled(false);
                        f.Frame();
                        a.SetEnabled(true);
                        f.Frame();
                      },
                      {"a:Create", "a:Enable", "a:Disable", "a:Enable", "a:Start", "a:Update"}},
        LifecycleCase{"created_during_update_starts_next_frame",
                      [](SceneFixture& f) {
                        auto& a = f.scene.CreateObject("o").AddComponent<Recorder>(f.trace, "a");
                        a.onUpdate = [&f, &a] {
                          a.onUpdate = nullptr;
                          f.scene.CreateObject("p").AddComponent<Recorder>(f.trace, "b");
                        };
                        // The first frame creates and enables "b" in the middle of a's update but
                        // neither starts nor updates it. The second runs b:Start before a:Update,
                        // which shows that pending starts are handled ahead of the updates.
                        f.Frame();
                        f.Frame();
                      },
                      {"a:Create", "a:Enable", "a:Start", "a:Update", "b:Create", "b:Enable",
                       "b:Start", "a:Update", "b:Update"}},
        LifecycleCase{"destroyed_during_update_goes_at_frame_end_children_too",
                      [](SceneFixture& f) {
                        SceneObject& p = f.scene.CreateObject("p");
                        SceneObject& c = f.scene.CreateObject("c", &p);
                        // Added before the parent's component, which is why c:Update precedes
                        // p:Update although the parent object was created first.
                        c.AddComponent<Recorder>(f.trace, "c");
                        auto& a = p.AddComponent<Recorder>(f.trace, "p");
                        f.Frame();
                        f.trace.clear();
                        // Destroying the parent takes the child along. At the end of the frame
                        // both are disabled, parent first, before either is destroyed, so a
                        // Destroy hook here finds no part of the tree still enabled.
                        a.onUpdate = [&f, &p] { f.scene.Destroy(p); };
                        f.Frame();
                        f.Frame();
                      },
                      {"c:Update", "p:Update", "p:Disable", "c:Disable", "p:Destroy",
                       "c:Destroy"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneFixture, RefReadsEmptyOnceDestroyedAtFrameEnd) {
  SceneObject& o = scene.CreateObject("o");
  auto& r = o.AddComponent<Recorder>(trace, "a");
  Ref<SceneObject> objectRef = o;
  Ref<Recorder> componentRef = r;
  // A reference to the base type, made from one to the derived type, has to empty together with
  // it.
  Ref<Component> baseRef = componentRef;
  scene.Destroy(o);
  EXPECT_TRUE(objectRef);  // deferred: still there during the frame
  EXPECT_TRUE(o.IsDestroyPending());
  Frame();
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_FALSE(baseRef);
  EXPECT_EQ(componentRef.Get(), nullptr);
  EXPECT_EQ(scene.ObjectCount(), 0u);
}

TEST_F(SceneFixture, DestroyAfterDelayAndSingleComponent) {
  SceneObject& o = scene.CreateObject("o");
  auto& a = o.AddComponent<Recorder>(trace, "a");
  auto& b = o.AddComponent<Recorder>(trace, "b");
  Ref<Recorder> refA = a;
  // Removing a single component is deferred to the end of the frame as well; the object and its
  // other Recorder stay.
  scene.Destroy(b);
  // The delay is counted in stepped time: 29 frames make about 0.483 s, so the object is still
  // there, and the 30th reaches 0.5 s and removes it.
  scene.Destroy(o, 0.5f);
  Frame();
  EXPECT_TRUE(refA);
  EXPECT_EQ(o.GetComponents<Recorder>().size(), 1u);
  for (int i = 0; i < 28; ++i) Frame();  // 29/60 s
  EXPECT_TRUE(refA);
  Frame();  // 30/60 s
  EXPECT_FALSE(refA);
}

TEST_F(SceneFixture, ComponentLookupAndFindIncludingInactive) {
  struct Marker : Component {
    int id;
    explicit Marker(int i) : id(i) {}
  };
  SceneObject& root = scene.CreateObject("root");
  SceneObject& mid = scene.CreateObject("mid", &root);
  SceneObject& leaf = scene.CreateObject("leaf", &mid);
  SceneObject& hidden = scene.CreateObject("hidden", &root);
  root.AddComponent<Marker>(1);
  leaf.AddComponent<Marker>(3);
  leaf.AddComponent<Marker>(4);
  hidden.AddComponent<Marker>(5);
  hidden.SetActive(false);
  // Two markers sit on this object; the single lookup gives the one added first.
  EXPECT_EQ(leaf.GetComponent<Marker>()->id, 3);
  // The object itself has no marker, so the search goes on upwards to the root, and in the next
  // check downwards to the leaf.
  EXPECT_EQ(mid.GetComponentInParent<Marker>()->id, 1);
  EXPECT_EQ(mid.GetComponentInChildren<Marker>()->id, 3);
  std::vector<int> ids;
  // The search includes the root itself and lists parents before children, with components of one
  // object in the order they were added. Marker 5 is left out because its object is inactive;
  // passing true brings the count to 4.
  for (Marker* m : root.GetComponentsInChildren<Marker>()) ids.push_back(m->id);
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(true).size(), 4u);
  EXPECT_EQ(hidden.GetComponentInParent<Marker>()->id, 1);  // skips the inactive object itself
  EXPECT_EQ(hidden.GetComponentInParent<Marker>(true)->id, 5);
  // Lookup by name finds inactive objects, while FindComponents below counts only the three
  // markers on active ones.
  EXPECT_EQ(scene.Find("hidden"), &hidden);
  EXPECT_EQ(scene.FindComponents<Marker>().size(), 3u);
  EXPECT_FALSE(hidden.ActiveInHierarchy());
  root.SetActive(false);
  EXPECT_FALSE(leaf.ActiveInHierarchy());
  // Deactivating an ancestor changes the state in the hierarchy but leaves the object's own flag
  // set.
  EXPECT_TRUE(leaf.ActiveSelf());
}

TEST_F(SceneFixture, SiblingOrder) {
  SceneObject& p = scene.CreateObject("p");
  SceneObject& a = scene.CreateObject("a", &p);
  SceneObject& b = scene.CreateObject("b", &p);
  SceneObject& c = scene.CreateObject("c", &p);
  // Moves a from first to last, giving b, c, a; index 0 for c then gives c, b, a, with the others
  // keeping their relative order.
  a.SetAsLastSibling();
  EXPECT_EQ(p.Children(), (std::vector<SceneObject*>{&b, &c, &a}));
  c.SetSiblingIndex(0);
  EXPECT_EQ(p.Children(), (std::vector<SceneObject*>{&c, &b, &a}));
  EXPECT_EQ(a.SiblingIndex(), 2);
  // A null parent turns the object into a root, placed after the existing ones.
  c.SetParent(nullptr);
  EXPECT_EQ(scene.Roots().back(), &c);
}

TEST_F(SceneFixture, TransformConversionsBothWays) {
  SceneObject& parent = scene.CreateObject("parent");
  parent.GetTransform().SetLocalPosition({1, 2, 3});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  SceneObject& child = scene.CreateObject("child", &parent);
  child.GetTransform().SetLocalPosition({0, 0, 1});
  const Transform& t = child.GetTransform();
  // The local point (0,0,1) is scaled to (0,0,2), turned to (2,0,0) and moved by (1,2,3), which
  // gives (3,2,3).
  EXPECT_EQ(t.Position(), (Vec3{3, 2, 3}));  // +z turned to +x, doubled
  EXPECT_EQ(t.Forward(), (Vec3{1, 0, 0}));
  EXPECT_EQ(t.TransformPoint({0, 0, 1}), (Vec3{5, 2, 3}));
  EXPECT_EQ(t.InverseTransformPoint({5, 2, 3}), (Vec3{0, 0, 1}));
  // Vectors take scale and rotation but no position, so the length doubles; directions below take
  // the rotation alone and keep their length.
  EXPECT_EQ(t.TransformVector({0, 1, 0}), (Vec3{0, 2, 0}));
  EXPECT_EQ(t.InverseTransformVector({0, 2, 0}), (Vec3{0, 1, 0}));
  EXPECT_EQ(t.TransformDirection({0, 0, 1}), (Vec3{1, 0, 0}));
  EXPECT_EQ(t.InverseTransformDirection({1, 0, 0}), (Vec3{0, 0, 1}));
  EXPECT_EQ(t.LocalToWorldMatrix().MultiplyPoint({0, 0, 1}), (Vec3{5, 2, 3}));
  EXPECT_EQ(t.WorldToLocalMatrix().MultiplyPoint({5, 2, 3}), (Vec3{0, 0, 1}));
  // Re-parenting keeps the world pose.
  child.SetParent(nullptr);
  EXPECT_EQ(child.GetTransform().Position(), (Vec3{3, 2, 3}));
  // The child's own scale was 1; the former parent's factor of 2 moves into it to keep the world
  // size.
  EXPECT_EQ(child.GetTransform().LocalScale(), (Vec3{2, 2, 2}));
}

TEST_F(SceneFixture, RoutinesEndWithComponentOrDeactivationButNotDisable) {
  SceneObject& o = scene.CreateObject("o");
  auto& a = o.AddComponent<Recorder>(trace, "a");
  int steps = 0;
  // The counter is a parameter, so the reference to it is kept in the coroutine's own frame; a
  // capture would live in the lambda object instead.
  auto loop = [](int& n) -> Routine {
    for (;;) {
      ++n;
      co_await NextFrame{};
    }
  };
  a.StartRoutine(loop(steps));
  Frame();
  a.SetEnabled(false);
  Frame();
  // One step at the start, one in the first frame and one in the second, although the component is
  // disabled by then.
  EXPECT_EQ(steps, 3);
  a.SetEnabled(true);
  o.SetActive(false);
  Frame();
  EXPECT_EQ(steps, 3);
  o.SetActive(true);
  // Reactivating the object does not revive the old routine, so this start makes step 4 and the
  // frame below step 5.
  a.StartRoutine(loop(steps));
  scene.Destroy(o);
  Frame();  // resumed once more before the end-of-frame destroy
  Frame();
  EXPECT_EQ(steps, 5);
  EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST_F(SceneFixture, StartRoutineOnInactiveObjectLogsAndDoesNothing) {
  ScopedLogCapture capture;
  SceneObject& o = scene.CreateObject("o");
  auto& a = o.AddComponent<Recorder>(trace, "a");
  o.SetActive(false);
  bool ran = false;
  auto r = [](bool& flag) -> Routine {
    flag = true;
    co_return;
  };
  // Calling r only creates the routine. The flag would be set once its body runs, so it staying
  // false shows that the refused routine was never resumed.
  EXPECT_FALSE(a.StartRoutine(r(ran)));
  EXPECT_FALSE(ran);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
}

TEST_F(SceneFixture, TemplatesInstantiateFreshTreesAndHookRunsBeforeCreate) {
  CodeTemplate toy("Toy", [this](SceneObject& root) {
    root.AddComponent<Recorder>(trace, "root");
    SceneObject& part = root.GetScene().CreateObject("Part", &root);
    part.GetTransform().SetLocalPosition({0, 1, 0});
    part.AddComponent<Recorder>(trace, "part");
  });
  SceneObject& first = toy.Instantiate(scene, nullptr, [this](SceneObject&) {
    trace.push_back("hook");
  });
  SceneObject& second = toy.Instantiate(scene);
  EXPECT_NE(&first, &second);
  EXPECT_EQ(first.Name(), "Toy");
  ASSERT_NE(second.FindChild("Part"), nullptr);
  EXPECT_NE(first.FindChild("Part"), second.FindChild("Part"));
  // The hook comes before root:Create although the template adds its components first: their hooks
  // are held back until the tree is built and the caller's hook has run.
  EXPECT_EQ(Take(), (Trace{"hook", "root:Create", "root:Enable", "part:Create", "part:Enable",
                           "root:Create", "root:Enable", "part:Create", "part:Enable"}));
  // The template's function runs anew for each instance, so changing one tree leaves the other as
  // built.
  first.FindChild("Part")->GetTransform().SetLocalPosition({5, 5, 5});
  EXPECT_EQ(second.FindChild("Part")->GetTransform().LocalPosition(), (Vec3{0, 1, 0}));
}

TEST_F(SceneFixture, KeptObjectSurvivesSceneChange) {
  SceneObject& kept = scene.CreateObject("kept");
  kept.AddComponent<Recorder>(trace, "kept");
  scene.CreateObject("gone").AddComponent<Recorder>(trace, "gone");
  world.KeepAcrossSceneChange(kept);
  Frame();
  Take();
  Scene& next = world.ReplaceScene("Main");
  // The kept object sees neither Disable nor Destroy during the change, and its next frame brings
  // only an Update, with no second Enable or Start.
  EXPECT_EQ(Take(), (Trace{"gone:Disable", "gone:Destroy"}));
  EXPECT_EQ(&world.CurrentScene(), &next);
  EXPECT_EQ(next.Find("kept"), &kept);
  EXPECT_EQ(&kept.GetScene(), &next);
  EXPECT_EQ(next.Find("gone"), nullptr);
  Frame();
  EXPECT_EQ(Take(), (Trace{"kept:Update"}));
}

TEST_F(SceneFixture, FrameHooksRunInFrameOrder) {
  scene.CreateObject("o").AddComponent<Recorder>(trace, "a");
  // Registered out of frame order on purpose: the trace must follow the phases, not the order of
  // these calls.
  world.AddFrameHook(FramePhase::Render, [this] { trace.push_back("render"); });
  world.AddFrameHook(FramePhase::LateUpdate, [this] { trace.push_back("late"); });
  world.AddFrameHook(FramePhase::Input, [this] { trace.push_back("input"); });
  const auto id = world.AddFrameHook(FramePhase::Pointer, [this] { trace.push_back("pointer"); });
  Take();
  Frame();
  // The id names just this hook, so "pointer" is missing from the second frame while the others go
  // on.
  world.RemoveFrameHook(id);
  Frame();
  EXPECT_EQ(trace, (Trace{"input", "pointer", "a:Start", "a:Update", "late", "render", "input",
                          "a:Update", "late", "render"}));
}

}  // namespace
}  // namespace sq
